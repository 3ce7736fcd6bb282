/*
 * Writes test inputs to disk as fuzzer seeds, with both special forms packed first and then handed
 * to keep_as_seed, which does nothing unless the environment variable is set.
 */
#include "tests/support/seeds.h"

#include <cstdlib>
#include <fstream>

#include "tests/support/bit_writer.h"
#include "tests/support/hosts.h"

namespace test {
namespace {

const char* seed_folder() {
    return std::getenv("KV_DEMUX_SEEDS");
}

}  // namespace

void keep_as_seed(const std::string& kind, const Data& content, Data choices) {
    constexpr size_t kMaxSize = 128 << 10;
    if (!seed_folder() || content.empty() || content.size() > kMaxSize) return;
    // Pads with zeros to 48 bytes, or cuts a longer list, so the choices can be found from the end
    // of the seed.
    choices.resize(kFuzzChoiceCount);
    const Data seed = join({content, choices});
    const std::filesystem::path folder = std::filesystem::path(seed_folder()) / kind;
    std::filesystem::create_directories(folder);
    // Named by checksum, so an identical seed overwrites its file instead of adding another.
    std::ofstream(folder / std::to_string(checksum(seed)), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::ssize(seed));
}

void keep_stream_as_seed(common::FormatCode format, const Data& content) {
    keep_as_seed("stream", content, BitWriter().u16(static_cast<uint32_t>(format)).data());
}

void keep_folder_as_seed(const std::filesystem::path& folder) {
    if (!seed_folder()) return;
    Data packed;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The size field has three bytes, so files of 16 MiB or more are left out.
        if (!entry.is_regular_file() || entry.file_size() >> 24 != 0) continue;
        const Data name = ascii(entry.path().filename().string());
        packed += join({BitWriter().u8(name.size()).bytes(name).bits(24, entry.file_size()).data(), read_file(entry)});
    }
    keep_as_seed("folder", packed);
}

}  // namespace test
