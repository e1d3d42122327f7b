#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/JsonRead.h"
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

// Temp files of `path` ("<name>.tmp", "<name>.tmp.<pid>.<n>"). Taken under the folder lock, a writer
// holds none: any found was left by a writer that was killed.
void RemoveStaleTemps(const fs::path& path) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".tmp";
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            (name.size() == prefix.size() || name[prefix.size()] == '.'))
            stale.push_back(it->path());
    }
    for (const fs::path& p : stale) fs::remove(p, ec);
}

// The next temp file name of this process for `path`.
fs::path TempName(const fs::path& path) {
    static std::atomic<unsigned long> counter{0};
    fs::path temp = path;
    temp += fmt::format(".tmp.{}.{}", static_cast<long>(::getpid()), counter++);
    return temp;
}

// The write itself, with the folder lock `held` (else temp files of others are left alone: they may be
// in use).
bool WriteLocked(const fs::path& path, const std::string& content, bool held) {
    const fs::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return WriteFailed(path, "cannot create the folder", ec.message());
    }
    if (held) RemoveStaleTemps(path);

    const fs::path temp = TempName(path);
    std::FILE* file = std::fopen(temp.c_str(), "wbx");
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

fs::path FolderOf(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

namespace detail {
void SetAtomicWriteFaultForTests(FaultPoint point) {
    g_fault = point;
}
}  // namespace detail

FolderLock::FolderLock(const fs::path& folder) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);  // a file system without locks: write unlocked rather than not at all
        fd_ = -1;
        return;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

bool WriteFileAtomic(const fs::path& path, const std::string& content) {
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    FolderLock lock(FolderOf(path));
    return WriteLocked(path, content, lock.held());
}

std::optional<nlohmann::json> ReadJsonObjectFile(const fs::path& path, std::string& error, size_t maxBytes) {
    std::string text;
    switch (ReadFileText(path, maxBytes, text, error)) {
        case FileRead::Missing: return std::nullopt;
        case FileRead::Failed: return std::nullopt;
        case FileRead::Ok: break;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        error = "the file is empty";
        return std::nullopt;
    }
    JsonReadError failure;
    std::optional<nlohmann::json> value = ParseJson(text, failure, {kJsonMaxDepth, maxBytes});
    if (!value) {
        error = failure.keyPath.empty() ? failure.reason : failure.keyPath + ": " + failure.reason;
        return std::nullopt;
    }
    if (!value->is_object()) {
        error = fmt::format("the top-level value is {}, not an object", value->type_name());
        return std::nullopt;
    }
    return value;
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

JsonObjectFile::JsonObjectFile(fs::path file, std::string owner, Stamp stamp)
    : path_(std::move(file)), owner_(std::move(owner)), stamp_(std::move(stamp)) {}

std::string JsonObjectFile::Unstorable(const nlohmann::json& value) {
    // Inside the file's top-level object.
    if (JsonDepth(value, kJsonMaxDepth) >= kJsonMaxDepth)
        return fmt::format("the value is nested deeper than {} levels", kJsonMaxDepth - 1);
    std::vector<const nlohmann::json*> pending{&value};
    while (!pending.empty()) {
        const nlohmann::json* at = pending.back();
        pending.pop_back();
        if (at->is_number_float() && !std::isfinite(at->get<double>()))
            return "the value holds a number that is not finite";
        if (at->is_structured())
            for (const auto& item : *at) pending.push_back(&item);
    }
    return {};
}

JsonObjectFile::Seen JsonObjectFile::Look() const {
    struct stat st {};
    Seen seen;
    if (::stat(path_.c_str(), &st) != 0) return seen;
    seen.present = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.size = static_cast<unsigned long long>(st.st_size);
    seen.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return seen;
}

bool JsonObjectFile::MoveAside(const std::string& reason) const {
    const std::string base = path_.string() + ".bad-" + (stamp_ ? stamp_() : std::string("unknown"));
    fs::path copy = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(copy, ec)) && n < 1000; ++n)
        copy = base + "-" + std::to_string(n);
    fs::rename(path_, copy, ec);
    if (ec) {
        blocked_ = true;
        Log::Error(
            fmt::format("{}: cannot load {}: {}; it cannot be moved aside ({}), so nothing is saved "
                        "over it; using defaults",
                        owner_, path_.string(), reason, ec.message()));
        return false;
    }
    // Only the newest few copies are kept. Stamps sort as their times do.
    const std::string prefix = path_.filename().string() + ".bad-";
    std::vector<fs::path> copies;
    for (fs::directory_iterator it(FolderOf(path_), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0)
            copies.push_back(it->path());
    std::sort(copies.begin(), copies.end());
    for (size_t i = 0; i + kBadCopiesKept < copies.size(); ++i) fs::remove_all(copies[i], ec);
    Log::Error(fmt::format("{}: cannot load {}: {}; moved it to {} and using defaults", owner_,
                           path_.string(), reason, copy.string()));
    return true;
}

bool JsonObjectFile::ReadLocked(nlohmann::json& into) const {
    std::string error;
    std::optional<nlohmann::json> read = ReadJsonObjectFile(path_, error);
    into = read ? std::move(*read) : nlohmann::json::object();
    if (!read && !error.empty() && !MoveAside(error)) return false;
    seen_ = Look();
    return true;
}

void JsonObjectFile::EnsureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    // Under the lock, so a file another process is replacing is never taken for a bad one.
    FolderLock lock(FolderOf(path_));
    nlohmann::json read;
    ReadLocked(read);
    values_ = std::move(read);
}

const nlohmann::json* JsonObjectFile::Find(const std::string& key) const {
    EnsureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

bool JsonObjectFile::Set(const std::string& key, nlohmann::json value) {
    EnsureLoaded();
    if (std::string why = Unstorable(value); !why.empty()) {
        Log::Error(fmt::format("{}: cannot save key '{}': {}", owner_, key, why));
        return false;
    }
    values_[key] = std::move(value);
    dirty_.insert(key);
    warned_.erase(key);
    return Write();
}

bool JsonObjectFile::Erase(const std::string& key) {
    EnsureLoaded();
    warned_.erase(key);
    if (values_.erase(key) == 0) return true;
    dirty_.insert(key);
    return Write();
}

bool JsonObjectFile::Clear() {
    EnsureLoaded();
    values_ = nlohmann::json::object();
    dirty_.clear();
    clearPending_ = true;
    warned_.clear();
    return Write();
}

bool JsonObjectFile::Write() const {
    EnsureLoaded();
    if (blocked_) return false;  // said once, when the file could not be moved aside
    std::error_code ec;
    if (!path_.parent_path().empty()) fs::create_directories(path_.parent_path(), ec);
    FolderLock lock(FolderOf(path_));
    if (const Seen now = Look(); now != seen_ && now.present) {
        // Another process wrote the file since: start from its keys, with this one's changes over them.
        // (A file that went away leaves nothing to merge: these values make it again.)
        nlohmann::json merged;
        if (!ReadLocked(merged)) return false;
        if (clearPending_) merged = nlohmann::json::object();
        for (const std::string& key : dirty_) {
            auto it = values_.find(key);
            if (it != values_.end())
                merged[key] = *it;
            else
                merged.erase(key);
        }
        values_ = std::move(merged);
    }
    // Invalid UTF-8 in a string is replaced rather than thrown on: a save must not fail over a name.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    if (text.size() > kStoreFileMaxBytes) {
        Log::Error(fmt::format("Cannot save {}: the file would be larger than {} bytes", path_.string(),
                               kStoreFileMaxBytes));
        return false;
    }
    if (!WriteLocked(path_, text, lock.held())) return false;
    seen_ = Look();
    dirty_.clear();
    clearPending_ = false;
    return true;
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
