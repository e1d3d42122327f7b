/*
 * Ties a folder on disk to an object's lifetime, named after the running gtest test.
 */
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <atomic>

namespace test {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Parameterized test names hold slashes, which would nest folders: A/B.C/0 becomes A_B.C_0.
    for (char& c : name)
        if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() /
            ("ms-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Passing ec keeps a failed removal from throwing, which in a destructor would terminate the
    // process.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace test
