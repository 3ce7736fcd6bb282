// Runs the fuzz targets on the inputs in fuzz/cases/TARGET, each of which once showed a fault.
#include <gtest/gtest.h>

#include <map>

#include "fuzz/targets/targets.h"
#include "tests/support/hosts.h"

namespace fuzz {
namespace {

TEST(FuzzCases, AreAllHandled) {
    const std::map<std::string, void (*)(common::Bytes)> targets{
        {"demux_file", demux_file},     {"split_file", split_file}, {"demux_feed", demux_feed},
        {"split_feed", split_feed},     {"load_index", load_index}, {"open_folder", open_folder},
        {"parse_stream", parse_stream},
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::data_path("../../fuzz/cases"))) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        targets.at(entry.path().parent_path().filename().string())(test::read_file(entry));
    }
}

}  // namespace
}  // namespace fuzz
