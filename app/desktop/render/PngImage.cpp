#include "app/desktop/render/PngImage.h"

#include <cstring>

#include <png.h>

namespace desktop {
namespace {

// Images past this would not fit a texture anyway; refusing them keeps a bad file from asking for
// gigabytes.
// Larger images are refused: 4096 x 4096 RGBA is 64 MiB, far beyond any sprite of the game, and
// within every GPU's texture limit.
constexpr uint32_t kMaxSide = 4096;

}  // namespace

bool ReadPng(const std::filesystem::path& path, RgbaImage& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const std::string file = path.string();
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        error = "image size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " is out of range";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the image";
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return true;
}

bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgba, bool bottomUp,
              std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "nothing to write";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A negative stride tells libpng that the bottom row comes first in memory.
    const png_int_32 stride = static_cast<png_int_32>(width) * 4;
    const std::string file = path.string();
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgba, bottomUp ? -stride : stride, nullptr)) {
        error = image.message;
        return false;
    }
    return true;
}

}  // namespace desktop
