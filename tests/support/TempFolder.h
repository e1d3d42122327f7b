#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace test {

// A folder of its own under the system temp folder, empty when made and removed afterwards. The
// process id and a counter keep parallel test processes and several folders in one test apart.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether a temp file of an atomic write of `file` ("<file>.tmp...") lies in its folder.
inline bool HasTempFile(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

// Fixture with one temporary folder per test, as dir_.
class TempFolderTest : public ::testing::Test {
protected:
    TempFolder folder_;
    const std::filesystem::path& dir_ = folder_.path();
    static void WriteText(const std::filesystem::path& p, const std::string& t) { test::WriteText(p, t); }
    static std::string ReadText(const std::filesystem::path& p) { return test::ReadText(p); }
};

}  // namespace test
