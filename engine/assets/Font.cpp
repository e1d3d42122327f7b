/*
 * Recognises a font file by its first four bytes and keeps only its path and outline format. The
 * asset store calls Load through the registered lambda, and Load leaves the decision to
 * ReadFormat.
 */
#include "engine/assets/Font.h"

#include <array>
#include <fstream>

#include "engine/assets/Assets.h"

namespace eng {
Font::Font(std::filesystem::path path, FontFormat format) : path_(std::move(path)), format_(format) {}

Font::~Font() = default;

std::shared_ptr<Font> Font::MakeBuiltin(std::string name) {
    // The empty path marks a font without a file; TrueType merely fills the format field.
    auto f = std::make_shared<Font>(std::filesystem::path(), FontFormat::TrueType);
    f->SetName(std::move(name));
    return f;
}

bool Font::ReadFormat(std::span<const unsigned char> header, FontFormat& out, std::string& error) {
    if (header.size() < 4) {
        error = "not a font file (too short)";
        return false;
    }
    std::string_view tag(reinterpret_cast<const char*>(header.data()), 4);
    // The length is given explicitly because the tag starts with a zero byte, which would
    // otherwise end the string at once.
    if (tag == std::string_view("\0\1\0\0", 4) || tag == "true")
        out = FontFormat::TrueType;
    else if (tag == "OTTO")
        out = FontFormat::OpenType;
    else if (tag == "ttcf")
        out = FontFormat::Collection;
    else {
        error = "not a font file (unknown outline tag)";
        return false;
    }
    return true;
}

std::shared_ptr<Font> Font::Load(const AssetFile& file, std::string& error) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    std::array<unsigned char, 4> header{};
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // Left unset on purpose: ReadFormat writes it whenever it returns true, and it is not read
    // otherwise.
    FontFormat format;
    // gcount passes on the bytes really read, so a two-byte file is reported as too short and not
    // judged by the zero padding.
    if (!ReadFormat(std::span<const unsigned char>(header.data(), static_cast<size_t>(in.gcount())), format,
                    error))
        return nullptr;
    return std::make_shared<Font>(file.path, format);
}

void Font::RegisterAssetKind() {
    // The store takes one ending per kind: ".ttf". OpenType-outline files (.otf) need a second ending
    // in the store; until then they load when renamed to .ttf (the header tells the format anyway).
    Assets::RegisterKind<Font>(".ttf",
                               [](const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
                                   return Load(file, error);
                               });
}

}  // namespace eng
