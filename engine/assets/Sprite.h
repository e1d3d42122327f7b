#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"

namespace eng {

struct AssetFile;

// The header facts of a PNG image (from its IHDR chunk).
struct PngInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colorType = 0;
};

// Reads a PNG's size from the start of its bytes: the signature, then the IHDR chunk (length 13,
// CRC checked, width and height 1 .. 2^31-1). False with `error` set when the bytes are not a PNG's.
bool ReadPngInfo(std::span<const unsigned char> bytes, PngInfo& out, std::string& error);

// An image asset from a PNG file (extension ".png"). Only the header is read: headless nothing is
// drawn, and the desktop player decodes the file by path.
class Sprite final : public Asset {
public:
    // A sprite of that pixel size (negative sizes count as 0), read from `path` if any.
    Sprite(int width, int height, std::filesystem::path path = {});
    ~Sprite() override;

    // Pixel width and height.
    int width() const { return width_; }
    int height() const { return height_; }
    // Size in pixels.
    glm::vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // The file the sprite was read from (empty for sprites made in code).
    const std::filesystem::path& path() const { return path_; }

    float pixelsPerUnit = 100.0f;  // pixels per world unit when shown in the scene

    // A sprite made in code (tests, generated images).
    static std::shared_ptr<Sprite> Make(std::string name, int width, int height);
    // The asset loader of the sprite kind.
    static std::shared_ptr<Sprite> Load(const AssetFile& file, std::string& error);
    // Registers the sprite kind with the asset store (".png"). Safe to call more than once.
    static void RegisterAssetKind();

private:
    int width_;
    int height_;
    std::filesystem::path path_;
};

}  // namespace eng
