#pragma once
// What the fuzz targets share: a scratch folder of their own, a quiet log, and the file write.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

// A folder under the temp folder for this process, emptied for every input.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("ms-fuzz-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(p);
        eng::Log::SetConsoleOutput(false);
        return p;
    }();
    return folder;
}

// Empties the scratch folder and returns it.
inline const std::filesystem::path& FreshScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    return Scratch();
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
