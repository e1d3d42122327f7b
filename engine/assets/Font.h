#pragma once
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/assets/Asset.h"

namespace eng {

struct AssetFile;

// Where text sits inside its box.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The outline format a font file declares in its first four bytes.
enum class FontFormat { TrueType, OpenType, Collection };

// A font asset: a reference to a TrueType/OpenType file (".ttf"). Headless nothing is rasterised; the
// desktop player opens the file by path. A file whose header is not a font's loads as null with the
// asset store's error line.
class Font final : public Asset {
public:
    // A font read from `path` in `format`.
    Font(std::filesystem::path path, FontFormat format);
    ~Font() override;

    // The file the font was read from (empty for fonts made in code).
    const std::filesystem::path& path() const { return path_; }
    // The outline format its header declares.
    FontFormat format() const { return format_; }

    // A font made in code with no file behind it (tests, the default UI font).
    static std::shared_ptr<Font> MakeBuiltin(std::string name);
    // The format from a font file's first bytes; false with `error` set when they are not a font's.
    static bool ReadFormat(std::span<const unsigned char> header, FontFormat& out, std::string& error);
    // The asset loader of the font kind.
    static std::shared_ptr<Font> Load(const AssetFile& file, std::string& error);
    // Registers the font kind with the asset store (".ttf"). Safe to call more than once.
    static void RegisterAssetKind();

private:
    std::filesystem::path path_;
    FontFormat format_;
};

}  // namespace eng
