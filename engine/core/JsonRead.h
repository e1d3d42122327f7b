#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The one JSON reader of the engine and its executables. Every file or line read as JSON goes through
// ParseJson, so every read has the same bounds: a nesting depth, a size, no key given twice in one
// object. Nothing read can be deeper than the depth limit, so code that walks or writes a read value
// by recursion (nlohmann's dump among it) stays within a known depth.
namespace eng {

// Arrays and objects nested deeper than this are refused (a top-level object is depth 1).
inline constexpr size_t kJsonMaxDepth = 256;
// The largest authored data file (scene, template, asset) read.
inline constexpr size_t kDataFileMaxBytes = size_t{64} << 20;
// The most characters of an outside value quoted in a message.
inline constexpr size_t kQuoteMax = 40;

// Bounds of one read.
struct JsonLimits {
    size_t maxDepth = kJsonMaxDepth;
    size_t maxBytes = kDataFileMaxBytes;
};

// Why a read failed: the key path inside the value where it failed ("objects[3].children[0]", empty
// at the top) and the reason ("key 'name' appears twice", "parse error at line 2, column 5: ...").
struct JsonReadError {
    std::string keyPath;
    std::string reason;
};

// Parses the whole of `text` as one JSON value. Fails (nullopt, `error` set) on invalid JSON, a number
// beyond the double range, text longer than limits.maxBytes, nesting deeper than limits.maxDepth, or a
// key repeated in one object (a JSON reader would silently keep one of the two). Linear in the text:
// repeated keys are found by the object's own index as it is built. Messages quote at most a short
// prefix of a bad value.
std::optional<nlohmann::json> ParseJson(std::string_view text, JsonReadError& error,
                                        const JsonLimits& limits = {});

// How reading a file's bytes went.
enum class FileRead { Ok, Missing, Failed };

// Reads the regular file at `path` whole into `text`, refusing one larger than `maxBytes`. Missing
// (no such file) sets no error; Failed gives the reason in `error` (not a regular file, a symbolic
// link loop, no permission, a read error, too large). Never blocks on a pipe or a device.
FileRead ReadFileText(const std::filesystem::path& path, size_t maxBytes, std::string& text,
                      std::string& error);

// `text` in single quotes, cut to its first `max` characters (then "..." follows the closing quote).
std::string QuotePrefix(std::string_view text, size_t max = kQuoteMax);

// A short text for a JSON value in messages: a number or literal as written, a string quoted and cut
// to a prefix, an array or object by its kind and size ("an array of 3"). Never walks into a value.
std::string JsonPreview(const nlohmann::json& value, size_t max = kQuoteMax);

// The nesting depth of `value` (a scalar is 0, [] and {} are 1), counted without recursion; stops
// counting at `stopAt` and returns it, so a huge value costs no more than it must.
size_t JsonDepth(const nlohmann::json& value, size_t stopAt = kJsonMaxDepth + 1);

}  // namespace eng
