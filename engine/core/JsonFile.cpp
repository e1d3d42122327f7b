#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

detail::FaultPoint g_fault = detail::FaultPoint::None;

detail::FaultPoint TakeFault() {
    detail::FaultPoint fault = g_fault;
    g_fault = detail::FaultPoint::None;
    return fault;
}

bool WriteFailed(const fs::path& path, std::string_view what, std::string_view reason) {
    Log::Error(fmt::format("Cannot save {}: {} ({})", path.string(), what, reason));
    return false;
}

// Makes the rename itself durable: without this a power cut can bring back the old directory entry.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// True when every number inside `value` is finite: JSON text cannot hold NaN or infinity.
bool AllFinite(const nlohmann::json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& item : value)
            if (!AllFinite(item)) return false;
    }
    return true;
}

}  // namespace

namespace detail {
void SetAtomicWriteFaultForTests(FaultPoint point) {
    g_fault = point;
}
}  // namespace detail

bool WriteFileAtomic(const fs::path& path, const std::string& content) {
    const fs::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return WriteFailed(path, "cannot create the folder", ec.message());
    }

    fs::path temp = path;
    temp += ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return WriteFailed(path, "cannot create the temp file", std::strerror(errno));

    const detail::FaultPoint fault = TakeFault();
    const size_t size = fault == detail::FaultPoint::MidTempWrite ? content.size() / 2 : content.size();
    bool ok = std::fwrite(content.data(), 1, size, file) == size && std::fflush(file) == 0 &&
              ::fsync(::fileno(file)) == 0;
    int error = errno;
    if (fault != detail::FaultPoint::None) {  // simulated kill: no cleanup, no log
        std::fclose(file);
        return false;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        fs::remove(temp, ec);
        return WriteFailed(path, "cannot write the temp file", std::strerror(error));
    }

    fs::rename(temp, path, ec);
    if (ec) {
        std::string reason = ec.message();
        fs::remove(temp, ec);
        return WriteFailed(path, "cannot replace the file", reason);
    }
    SyncFolder(folder);
    return true;
}

std::optional<nlohmann::json> ReadJsonObjectFile(const fs::path& path, std::string& error) {
    error.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }

    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        error = "read error";
        return std::nullopt;
    }
    if (text.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }

    try {
        nlohmann::json value = nlohmann::json::parse(text);
        if (!value.is_object()) {
            error = fmt::format("the top-level value is {}, not an object", value.type_name());
            return std::nullopt;
        }
        return value;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

fs::path DefaultDataFolder(const std::string& appName) {
    // XDG says to ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / appName;
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / appName;
    return fs::path(appName);
}

std::optional<int> JsonAsInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto n = value.get<uint64_t>();
        if (n <= static_cast<uint64_t>(INT_MAX)) return static_cast<int>(n);
    } else if (value.is_number_integer()) {
        auto n = value.get<int64_t>();
        if (n >= INT_MIN && n <= INT_MAX) return static_cast<int>(n);
    }
    return std::nullopt;
}

std::optional<float> JsonAsFloat(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    auto d = value.get<double>();
    // Checked before the cast (an out-of-range conversion is undefined). The bound is halfway between
    // FLT_MAX and the next power of two: anything below rounds to a finite float, such as the text
    // 3.4028235e38 that FLT_MAX is written as.
    constexpr double kRoundsToFinite = 0x1.ffffffp127;
    if (!(std::fabs(d) < kRoundsToFinite)) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<bool> JsonAsBool(const nlohmann::json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<std::string> JsonAsString(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

nlohmann::json JsonFromFloat(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    // The shortest text that reads back as this float, parsed as a double, dumps as that same text.
    std::string text = fmt::format("{}", value);
    double d = value;
    std::from_chars(text.data(), text.data() + text.size(), d);
    // Guards the rare double rounding (decimal -> double -> float) that could land on a neighbour.
    return static_cast<float>(d) == value ? d : static_cast<double>(value);
}

JsonObjectFile::JsonObjectFile(fs::path file, std::string owner)
    : path_(std::move(file)), owner_(std::move(owner)) {}

void JsonObjectFile::EnsureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    std::string error;
    if (std::optional<nlohmann::json> read = ReadJsonObjectFile(path_, error)) {
        values_ = std::move(*read);
    } else if (!error.empty()) {
        Log::Error(fmt::format("{}: cannot load {}: {}; using defaults", owner_, path_.string(), error));
    }
}

const nlohmann::json* JsonObjectFile::Find(const std::string& key) const {
    EnsureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

bool JsonObjectFile::Set(const std::string& key, nlohmann::json value) {
    EnsureLoaded();
    if (!AllFinite(value)) {
        Log::Error(fmt::format("{}: cannot save key '{}': the value holds a number that is not finite",
                               owner_, key));
        return false;
    }
    values_[key] = std::move(value);
    warned_.erase(key);
    return Write();
}

bool JsonObjectFile::Erase(const std::string& key) {
    EnsureLoaded();
    warned_.erase(key);
    if (values_.erase(key) == 0) return true;
    return Write();
}

bool JsonObjectFile::Clear() {
    EnsureLoaded();
    values_ = nlohmann::json::object();
    warned_.clear();
    return Write();
}

bool JsonObjectFile::Write() const {
    EnsureLoaded();
    // Invalid UTF-8 in a string is replaced rather than thrown on: a save must not fail over a name.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    return WriteFileAtomic(path_, text);
}

void JsonObjectFile::WarnOnce(const std::string& key, std::string_view expected) const {
    if (!warned_.insert(key).second) return;
    Log::Warning(fmt::format("{}: key '{}' in {} is not {}; using the default", owner_, key, path_.string(),
                             expected));
}

std::vector<std::string> JsonObjectFile::Keys() const {
    EnsureLoaded();
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (auto it = values_.begin(); it != values_.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace eng
