#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Removes rich-text markup tags (<b>, </b>, <i>, </i>, <size=N>, </size>, <color=...>, </color>,
// <material=...>, </material>) from `in` into `out` (cleared first). Anything else between angle
// brackets stays as written, as a text renderer without those tags shows it.
void StripMarkup(std::string_view in, std::string& out);

// Measures a line of text in pixels.
using MeasureLine = std::function<int(std::string_view)>;

// Breaks `text` into lines: at every '\n', and, when `maxWidth` is above 0, greedily between words
// (at spaces) so that no line is wider than `maxWidth` as `measure` says. A word wider than
// `maxWidth` stands on a line of its own. Spaces at a wrap point are dropped.
void WrapLines(std::string_view text, int maxWidth, const MeasureLine& measure,
               std::vector<std::string>& lines);

}  // namespace desktop
