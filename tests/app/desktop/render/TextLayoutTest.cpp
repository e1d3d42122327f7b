/*
 * Runs StripMarkup and WrapLines over tables of inputs and expected results. Each test reuses one
 * output buffer for its whole table, so content left from an earlier case shows up as a mismatch.
 */
#include "app/desktop/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::StripMarkup;
using desktop::WrapLines;

TEST(TextLayout, StripsMarkupTagsAndLeavesOtherBrackets) {
    const std::pair<std::string, std::string> cases[] = {
        {"<b>Bold</b> and <i>it</i>", "Bold and it"},
        {"<color=#FF0000>red</color> <size=40>big</size>", "red big"},
        {"<material=2>m</material>", "m"},
        {"a < b > c", "a < b > c"},
        {"<unknown>x</unknown>", "<unknown>x</unknown>"},
        {"<size=>x", "<size=>x"},
        {"open <b unclosed", "open <b unclosed"},
        {"", ""},
    };
    // Not empty at the start, so even the first case fails if StripMarkup appends instead of
    // replacing.
    std::string out = "left over";
    for (const auto& [in, want] : cases) {
        StripMarkup(in, out);
        EXPECT_EQ(out, want) << in;
    }
}

TEST(TextLayout, WrapsAtSpacesAndBreaksAtNewlines) {
    // One pixel per byte.
    auto measure = [](std::string_view s) { return static_cast<int>(s.size()); };
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    // Width 0 turns wrapping off, yet newlines still split. The limit is inclusive: "one two"
    // measures 7 and fits in 7. Spaces at a break are dropped, and empty text still gives one
    // empty line.
    const Case cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", 100, {"one two three"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 3, {"one", "two", "three"}},  // a word wider than the line stands alone
        {"a\nb c\n\nd", 0, {"a", "b c", "", "d"}},
        {"aaa bbb\r\nccc ddd", 3, {"aaa", "bbb", "ccc", "ddd"}},
        {"x    y", 1, {"x", "y"}},
        {"", 5, {""}},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        WrapLines(c.text, c.width, measure, lines);
        EXPECT_EQ(lines, c.lines) << c.text << " at " << c.width;
    }
}

}  // namespace
