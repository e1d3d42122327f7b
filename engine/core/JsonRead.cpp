#include "engine/core/JsonRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace eng {
namespace {

using nlohmann::json;

// "[json.exception.parse_error.101] parse error at line 2, ..." without the bracketed prefix.
std::string WithoutPrefix(std::string s) {
    if (!s.empty() && s[0] == '[') {
        size_t close = s.find("] ");
        if (close != std::string::npos) s.erase(0, close + 2);
    }
    return s;
}

// nlohmann's reason quotes the token it stopped at ("...; last read: '<token>'; expected ..."), which
// can be megabytes of a bad number or string: cut it to a prefix.
std::string ShortenLastRead(std::string reason) {
    static constexpr std::string_view kMark = "last read: '";
    const size_t at = reason.find(kMark);
    if (at == std::string::npos) return reason;
    const size_t begin = at + kMark.size();
    size_t end = reason.find("'; expected", begin);
    if (end == std::string::npos) end = reason.rfind('\'');
    if (end == std::string::npos || end < begin) return reason;
    return reason.substr(0, at) +
           "last read: " + QuotePrefix(std::string_view(reason).substr(begin, end - begin)) +
           reason.substr(end + 1);
}

// Builds the DOM from SAX events as nlohmann's own builder does, with the depth bound, the repeated
// key check and the key path kept for messages.
class BoundedBuilder {
public:
    BoundedBuilder(std::string_view text, const JsonLimits& limits, JsonReadError& error)
        : text_(text), limits_(limits), error_(error) {}

    json& result() { return root_; }

    bool null() { return Add(nullptr); }
    bool boolean(bool v) { return Add(v); }
    bool number_integer(json::number_integer_t v) { return Add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
    bool number_float(json::number_float_t v, const std::string&) { return Add(v); }
    bool string(json::string_t& v) { return Add(std::move(v)); }
    bool binary(json::binary_t&) { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return Open(json::value_t::object); }
    bool start_array(std::size_t) { return Open(json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(json::string_t& k) {
        auto& object = stack_.back()->get_ref<json::object_t&>();
        auto [it, inserted] = object.emplace(std::move(k), nullptr);
        if (!inserted) {
            levels_.back().key = &it->first;
            return Fail("key " + QuotePrefix(it->first) + " appears twice");
        }
        levels_.back().key = &it->first;  // map nodes never move: the pointer stays good
        member_ = &it->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) {
        auto [line, column] = LineAndColumn(position);
        std::string reason;
        if (ex.id == 406)  // out_of_range.406: a number beyond the double range
            reason = "number out of range: " + QuotePrefix(lastToken);
        else {
            reason = WithoutPrefix(ex.what());
            // The parser's own position prefix is replaced by ours (always line and column).
            if (reason.rfind("parse error", 0) == 0) {
                const size_t colon = reason.find(": ");
                if (colon != std::string::npos) reason.erase(0, colon + 2);
            }
            reason = ShortenLastRead(std::move(reason));
        }
        error_.keyPath = Path();
        error_.reason = fmt::format("parse error at line {}, column {}: {}", line, column, reason);
        return false;
    }

private:
    struct Level {
        bool object;
        size_t count = 0;                  // elements begun so far (arrays)
        const std::string* key = nullptr;  // the member being read (objects)
    };

    template <class V>
    json* Place(V&& value) {
        if (stack_.empty()) {
            root_ = json(std::forward<V>(value));
            return &root_;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            auto& array = parent.get_ref<json::array_t&>();
            array.emplace_back(std::forward<V>(value));
            ++levels_.back().count;
            return &array.back();
        }
        *member_ = json(std::forward<V>(value));
        return member_;
    }
    template <class V>
    bool Add(V&& value) {
        Place(std::forward<V>(value));
        return true;
    }
    bool Open(json::value_t type) {
        if (stack_.size() >= limits_.maxDepth) {
            // Counted as begun, so the path names the element that goes too deep.
            if (!levels_.empty() && !levels_.back().object) ++levels_.back().count;
            return Fail(fmt::format("nested deeper than {} levels", limits_.maxDepth));
        }
        // A parent array grows only after this child closes, so the pointer stays good while open.
        stack_.push_back(Place(json(type)));
        levels_.push_back({type == json::value_t::object});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        levels_.pop_back();
        return true;
    }
    bool Fail(std::string reason) {
        error_.keyPath = Path();
        error_.reason = std::move(reason);
        return false;
    }

    // The key path, kept short for messages: long keys cut to a prefix, and a deep path shown by its
    // first and last steps.
    std::string Path() const {
        static constexpr size_t kHead = 4, kTail = 4;
        std::string out;
        const size_t n = levels_.size();
        for (size_t i = 0; i < n; ++i) {
            if (n > kHead + kTail + 1 && i == kHead) {
                out += fmt::format("...({} levels)...", n - kHead - kTail);
                i = n - kTail - 1;
                continue;
            }
            const Level& l = levels_[i];
            if (l.object) {
                if (!l.key) break;
                if (!out.empty()) out += '.';
                out += l.key->size() <= kQuoteMax ? *l.key : l.key->substr(0, kQuoteMax) + "...";
            } else {
                if (l.count == 0) break;
                out += fmt::format("[{}]", l.count - 1);
            }
        }
        return out;
    }

    std::pair<size_t, size_t> LineAndColumn(size_t position) const {
        position = std::min(position, text_.size());
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < position; ++i)
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        return {line, position - lineStart};
    }

    std::string_view text_;
    const JsonLimits& limits_;
    JsonReadError& error_;
    json root_;
    std::vector<json*> stack_;
    std::vector<Level> levels_;
    json* member_ = nullptr;
};

}  // namespace

std::optional<json> ParseJson(std::string_view text, JsonReadError& error, const JsonLimits& limits) {
    error = {};
    if (text.size() > limits.maxBytes) {
        error.reason = fmt::format("the text is longer than {} bytes", limits.maxBytes);
        return std::nullopt;
    }
    BoundedBuilder builder(text, limits, error);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {  // not expected from the SAX parser; kept as a failure
        error.reason = WithoutPrefix(e.what());
        return std::nullopt;
    }
    if (!ok) {
        if (error.reason.empty()) error.reason = "invalid JSON";
        return std::nullopt;
    }
    return std::move(builder.result());
}

FileRead ReadFileText(const std::filesystem::path& path, size_t maxBytes, std::string& text,
                      std::string& error) {
    text.clear();
    error.clear();
    // Non-blocking open: a pipe or a device in place of the file must not hang the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        error = std::strerror(errno);
        return FileRead::Failed;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return FileRead::Failed;
    }
    auto tooLarge = [&] {
        error = fmt::format("the file is larger than {} bytes", maxBytes);
        text.clear();
        return FileRead::Failed;
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge();
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = fmt::format("read error ({})", std::strerror(errno));
            text.clear();
            return FileRead::Failed;
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(got) > maxBytes) return tooLarge();
        text.append(buffer, static_cast<size_t>(got));
    }
    return FileRead::Ok;
}

std::string QuotePrefix(std::string_view text, size_t max) {
    if (text.size() <= max) return "'" + std::string(text) + "'";
    // Not cut inside a UTF-8 sequence: back up over continuation bytes.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "'" + std::string(text.substr(0, cut)) + "'...";
}

std::string JsonPreview(const json& value, size_t max) {
    switch (value.type()) {
        case json::value_t::string: return QuotePrefix(value.get_ref<const std::string&>(), max);
        case json::value_t::array:
            return value.empty() ? "an empty array" : fmt::format("an array of {}", value.size());
        case json::value_t::object:
            return value.empty() ? "an empty object" : fmt::format("an object of {} keys", value.size());
        case json::value_t::binary: return "binary data";
        case json::value_t::discarded: return "nothing";
        default: return value.dump();  // null, booleans and numbers are short
    }
}

size_t JsonDepth(const json& value, size_t stopAt) {
    size_t deepest = 0;
    std::vector<std::pair<const json*, size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at->is_structured()) continue;
        ++depth;
        if (depth > deepest) deepest = depth;
        if (deepest >= stopAt) return stopAt;
        for (const json& child : *at)
            if (child.is_structured()) pending.emplace_back(&child, depth);
    }
    return deepest;
}

}  // namespace eng
