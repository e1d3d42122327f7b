/*
 * Prepares a string for rasterising: one function drops the markup tags it recognises, the other
 * cuts text into lines that fit a pixel width. Neither keeps state between calls, and each clears
 * the caller's output first, so the same buffers can be reused. Widths come solely from the
 * caller's measure function, so nothing here depends on a font.
 */
#include "app/desktop/render/TextLayout.h"

#include <array>

namespace desktop {
namespace {

// Whether `tag` (the text inside the brackets) is one of the markup tags.
bool IsMarkup(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
    static constexpr std::array<std::string_view, 2> kPlain = {"b", "i"};
    for (std::string_view p : kPlain)
        if (tag == p) return true;
    static constexpr std::array<std::string_view, 3> kValued = {"size", "color", "material"};
    for (std::string_view v : kValued) {
        if (tag == v) return true;  // a closing tag
        // At least one character must follow the '=': "size=4" counts as a tag while "size=" stays
        // as text. The value itself is not checked.
        if (tag.size() > v.size() + 1 && tag.substr(0, v.size()) == v && tag[v.size()] == '=') return true;
    }
    return false;
}

}  // namespace

void StripMarkup(std::string_view in, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] == '<') {
            const size_t close = in.find('>', i + 1);
            if (close != std::string_view::npos && IsMarkup(in.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        // A '<' that opens no known tag is copied alone and the scan resumes right after it, so
        // "a<<b>c" gives "a<c".
        out += in[i++];
    }
}

void WrapLines(std::string_view text, int maxWidth, const MeasureLine& measure,
               std::vector<std::string>& lines) {
    lines.clear();
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (maxWidth <= 0 || measure(paragraph) <= maxWidth) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            size_t pos = 0;
            while (pos < paragraph.size()) {
                // The next word and the spaces before it.
                size_t wordStart = paragraph.find_first_not_of(' ', pos);
                if (wordStart == std::string_view::npos) break;
                size_t wordEnd = paragraph.find(' ', wordStart);
                if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
                std::string candidate = line;
                if (!line.empty()) candidate.append(paragraph.substr(pos, wordStart - pos));
                candidate.append(paragraph.substr(wordStart, wordEnd - wordStart));
                // With 10-pixel characters and a width of 50, "aa bb cc" becomes "aa bb" (50) and
                // "cc", as the three words together measure 80.
                if (line.empty() || measure(candidate) <= maxWidth) {
                    line = std::move(candidate);
                } else {
                    lines.push_back(std::move(line));
                    line.assign(paragraph.substr(wordStart, wordEnd - wordStart));
                }
                pos = wordEnd;
            }
            // A too wide paragraph of spaces alone ends up here with an empty line, so its row is
            // kept.
            lines.push_back(std::move(line));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace desktop
