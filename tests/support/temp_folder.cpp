/*
 * Makes a uniquely named folder, and on destruction offers its files as a seed before deleting
 * them.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "tests/support/seeds.h"

namespace test {

TempFolder::TempFolder() {
    std::random_device random;
    // create_directory returns false for a folder that exists, so a name already taken leads to
    // another draw.
    do {
        path_ = std::filesystem::temp_directory_path() / ("kv_demux_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
}

TempFolder::~TempFolder() {
    keep_folder_as_seed(path_);
    // With an error code, remove_all reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::filesystem::path& name, std::string_view content) const {
    std::filesystem::path file = path_ / name;
    EXPECT_TRUE(std::ofstream(file, std::ios::binary) << content << std::flush) << file;
    return file;
}

}  // namespace test
