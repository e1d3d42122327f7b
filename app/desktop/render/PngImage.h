#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

// An 8-bit RGBA image, rows from the top, 4 bytes a pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    // The pixel at (x, y), y from the top; no bounds check beyond the caller's.
    const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Decodes a PNG file of any colour type into RGBA. False with `error` set when it cannot.
bool ReadPng(const std::filesystem::path& path, RgbaImage& out, std::string& error);

// Writes RGBA pixels as a PNG. `bottomUp` says the rows run from the bottom (as OpenGL reads them).
// False with `error` set when the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgba, bool bottomUp,
              std::string& error);

}  // namespace desktop
