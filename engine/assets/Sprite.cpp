/*
 * Checks the first 33 bytes of a PNG file and makes a sprite from the size found there, without
 * decoding pixels. Load reads the header and passes it to ReadPngInfo, which tests the signature,
 * the length, the chunk type and the checksum before it trusts the dimensions. The asset store
 * reaches Load through the loader registered for ".png".
 */
#include "engine/assets/Sprite.h"

#include <algorithm>
#include <array>
#include <fstream>

#include <fmt/format.h>

#include "engine/assets/Assets.h"

namespace eng {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, IHDR length and type, its 13 data bytes and its CRC.
constexpr size_t kHeaderBytes = 8 + 8 + 13 + 4;

uint32_t ReadBigEndian(const unsigned char* p) {
    // Each byte is widened before the shift, since a byte promoted to int could shift into the
    // sign bit. The bytes 00 00 01 00 give 256.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The CRC-32 PNG chunks carry (polynomial 0xEDB88320), over a chunk's type and data.
uint32_t Crc32(const unsigned char* data, size_t size) {
    // Built once, on the first call. Entry n is the remainder of the byte n after eight shift
    // steps, which lets the loop below take a byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The CRC starts with all bits set and is inverted at the end, as PNG requires.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

bool ReadPngInfo(std::span<const unsigned char> bytes, PngInfo& out, std::string& error) {
    // The signature is tested before the full length, so a short file of another type is called
    // "not a PNG" and not truncated.
    if (bytes.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        error = "not a PNG file (bad signature)";
        return false;
    }
    if (bytes.size() < kHeaderBytes) {
        error = "truncated PNG header";
        return false;
    }
    // From the start of the file, the length is at byte 8, the type at 12, the data at 16 and the
    // checksum at 29.
    const unsigned char* chunk = bytes.data() + 8;
    if (ReadBigEndian(chunk) != 13 ||
        std::string_view(reinterpret_cast<const char*>(chunk + 4), 4) != "IHDR") {
        error = "PNG does not start with an IHDR chunk";
        return false;
    }
    const unsigned char* data = chunk + 8;
    // The checksum covers the type and the 13 data bytes but not the length field.
    if (Crc32(chunk + 4, 4 + 13) != ReadBigEndian(data + 13)) {
        error = "PNG header is corrupt (IHDR checksum mismatch)";
        return false;
    }
    uint32_t w = ReadBigEndian(data), h = ReadBigEndian(data + 4);
    // The upper bound also lets Load cast both values to int without loss.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) {
        error = fmt::format("PNG size {} x {} is out of range", w, h);
        return false;
    }
    // out is written only after every check has passed, so a failure leaves it untouched.
    out.width = w;
    out.height = h;
    out.bitDepth = data[8];
    out.colorType = data[9];
    return true;
}

Sprite::Sprite(int width, int height, std::filesystem::path path)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), path_(std::move(path)) {}

Sprite::~Sprite() = default;

std::shared_ptr<Sprite> Sprite::Make(std::string name, int width, int height) {
    auto s = std::make_shared<Sprite>(width, height);
    s->SetName(std::move(name));
    return s;
}

std::shared_ptr<Sprite> Sprite::Load(const AssetFile& file, std::string& error) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    std::array<unsigned char, kHeaderBytes> header{};
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    PngInfo info;
    // Only the bytes really read are passed on, so the zero padding of a short file is never
    // parsed.
    if (!ReadPngInfo(std::span<const unsigned char>(header.data(), static_cast<size_t>(in.gcount())), info,
                     error))
        return nullptr;
    return std::make_shared<Sprite>(static_cast<int>(info.width), static_cast<int>(info.height), file.path);
}

void Sprite::RegisterAssetKind() {
    Assets::RegisterKind<Sprite>(".png",
                                 [](const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
                                     return Load(file, error);
                                 });
}

}  // namespace eng
