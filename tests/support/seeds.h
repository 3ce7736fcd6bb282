// While KV_DEMUX_SEEDS names a folder, the tests leave their fixtures there as seeds for the fuzzers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/stream_codes.h"

namespace test {

/// A fuzzer's input ends with this many bytes that say what to do with the rest.
constexpr size_t kFuzzChoiceCount = 48;

/// `kind` names a subfolder. The choices that are not given are 0.
void keep_as_seed(const std::string& kind, const std::vector<uint8_t>& content, std::vector<uint8_t> choices = {});

/// A stream's payload, to be probed for a format.
void keep_stream_as_seed(common::FormatCode format, const std::vector<uint8_t>& content);

/// Each file is kept as the length of its name in one byte, the name, its size in three bytes and its content.
void keep_folder_as_seed(const std::filesystem::path& folder);

}  // namespace test
