// Times the library, through its C interface and with default settings, on the files that are named.
#include <benchmark/benchmark.h>
#include <kv_demux/mp2demux.h>
#include <kv_demux/mpegdemux.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>

namespace {

using Demuxer = std::unique_ptr<mp2dmux_instance_t, decltype(&mp2DemuxFree)>;
using Splitter = std::unique_ptr<mpgdmux_instance_t, decltype(&mpegDemuxFree)>;

/// Takes everything and keeps nothing. A chunk size of 0 asks for push direct.
template <int32_t kChunkSize>
constexpr bufstream kDrain{
    .copy_bytes = [](bufstream*, uint8_t*, uint32_t count) { return count; },
    .chunk_size = [](bufstream*) { return kChunkSize; },
    .exchange_info = [](bufstream*, uint64_t, uint32_t, void*, uint32_t) { return 0; },
};

/// Null when the file cannot be opened.
Demuxer open(const std::string& path, const mp2dmux_settings& settings) {
    Demuxer demuxer(mp2DemuxNew(nullptr, nullptr, &settings), mp2DemuxFree);
    if (mp2DemuxOpen(demuxer.get(), nullptr, path.c_str()) != 0) demuxer.reset();
    return demuxer;
}

/// A parser that gives every stream of the first program to the output.
int32_t new_parser(const Demuxer& demuxer, bufstream& output) {
    const mp2dmux_parser_settings settings{};
    const int32_t parser = mp2DemuxNewParser(demuxer.get(), &settings);
    // Asks for stream 0, 1, 2 and so on until a call answers non-zero. With three streams the call
    // for index 3 does so, and that is the normal end, not an error.
    for (mp2dmux_stream_settings stream{.output = &output}; mp2DemuxAddStream(demuxer.get(), parser, &stream) == 0;)
        ++stream.stream_index;
    return parser;
}

template <int32_t kChunkSize>
bool deliver(const std::string& path) {
    // kDrain is constant while the streams take a pointer to an output that is not, hence the
    // copy. Being declared before the demuxer, it is destroyed after it, so the pointer stays
    // valid until mp2DemuxFree has run.
    bufstream output = kDrain<kChunkSize>;
    const Demuxer demuxer = open(path, {.skip_index = 1});
    const int32_t parser = new_parser(demuxer, output);
    int32_t result = 0;
    // A positive answer asks for another call, 0 ends the loop as success and a negative one as
    // failure.
    while ((result = mp2DemuxPush(demuxer.get(), parser)) > 0) {
    }
    return result == 0;
}

bool split(const std::string& path) {
    bufstream output = kDrain<1>;
    const mpgdmux_settings settings{};
    const mpgdmux_parser_settings parser_settings{};
    const Splitter splitter(mpegDemuxNew(nullptr, nullptr, &settings), mpegDemuxFree);
    if (mpegDemuxOpen(splitter.get(), nullptr, path.c_str()) != 0) return false;
    const int32_t parser = mpegDemuxNewParser(splitter.get(), &parser_settings);
    for (mpgdmux_stream_settings stream{.output = &output}; mpegDemuxAddStream(splitter.get(), parser, &stream) == 0;)
        ++stream.stream_index;
    int32_t result = 0;
    while ((result = mpegDemuxPush(splitter.get(), parser)) > 0) {
    }
    return result == 0;
}

bool build_index(const std::string& path) {
    return mp2DemuxCreateIndex(open(path, {.skip_index = 1}).get()) == 0;
}

/// With the analysis of pictures.
bool build_split_index(const std::string& path) {
    const mpgdmux_settings settings{};
    const Splitter splitter(mpegDemuxNew(nullptr, nullptr, &settings), mpegDemuxFree);
    return mpegDemuxOpen(splitter.get(), nullptr, path.c_str()) == 0 && mpegDemuxCreateIndex(splitter.get(), 1) == 0;
}

/// Runs a job that reads the whole file.
void time_reading(benchmark::State& state, const std::string& path, bool (*job)(const std::string&)) {
    // The job opens and frees its own instance, so every round starts afresh and includes both
    // costs.
    for ([[maybe_unused]] auto round : state)
        if (!job(path)) return state.SkipWithError("failed");
    // The number of rounds is final only after the loop. Ten rounds over a file of 50 MB count as
    // 500 MB, from which the library works out the throughput.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}

void time_open(benchmark::State& state, const std::string& path) {
    // Under this policy a file that calls for an index fails to open, so no building of an index
    // slips into the time. The demuxer dies within the condition, so freeing it is timed as well.
    for ([[maybe_unused]] auto round : state)
        if (!open(path, {.index_policy = KV_INDEX_POLICY_FAIL})) return state.SkipWithError("failed");
}

void time_seeks(benchmark::State& state, const std::string& path, bool with_index) {
    bufstream output = kDrain<1>;
    const Demuxer demuxer = open(path, {.index_policy = KV_INDEX_POLICY_FAIL, .index_in_use = with_index});
    mp2dmux_stream_format_struct format{};
    if (mp2DemuxGetStreamFormat(demuxer.get(), &format, 0, 0) != 0) return state.SkipWithError("failed");
    const int32_t parser = new_parser(demuxer, output);
    // The fixed seed gives the runs with and without an index the same sequence of targets, so
    // their times can be compared.
    std::mt19937 random(1);
    // Targets stay within the first nine tenths of the duration, both ends included: a first_pts
    // of 1000 and a duration of 500 give 1000 to 1450.
    std::uniform_int_distribution<int64_t> times(format.first_pts, format.first_pts + format.duration * 9 / 10);
    for ([[maybe_unused]] auto round : state) {
        mp2dmux_seek_settings seek{.parser = parser, .target_time = times(random)};
        if (mp2DemuxSeekTime(demuxer.get(), &seek) != 0) return state.SkipWithError("failed");
    }
}

void time_decryption(benchmark::State& state) {
    constexpr std::array<uint8_t, 16> kKey{1, 2, 3};
    ts_decryptor_struct* decryptor = mp2DemuxCreateStaticTSDecryptor(
        KV_DECRYPT_MODE_AES128_CBC, KV_DECRYPT_TERMINATION_RESIDUAL, kKey.data(), 16, kKey.data(), 16, kKey.data(), 16);
    if (!decryptor) return state.SkipWithError("no cipher");
    // What a 188-byte transport packet holds after its 4-byte header. That is eleven AES blocks of
    // 16 bytes and 8 bytes more, so each round also meets an incomplete last block.
    std::array<uint8_t, 184> payload{};
    for ([[maybe_unused]] auto round : state) decryptor->decrypt(decryptor->context, payload.data(), payload.size());
    state.SetBytesProcessed(state.iterations() * std::ssize(payload));
    mp2DemuxDestroyStaticTSDecryptor(decryptor);
}

void register_jobs(const std::string& path) {
    const std::string file = std::filesystem::path(path).filename().string();
    // The library stores copies of the path and the arguments. It has to, as the string that main
    // passes in is gone by the time the benchmarks run.
    const auto add = [&](const std::string& job, auto function, auto... arguments) {
        const std::string name = file + '/' + job;
        benchmark::RegisterBenchmark(name.c_str(), function, path, arguments...)->Unit(benchmark::kMillisecond);
    };
    add("push", time_reading, deliver<1>);
    add("push_direct", time_reading, deliver<0>);
    add("split", time_reading, split);
    add("index", time_reading, build_index);
    add("split_index", time_reading, build_split_index);
    add("seek_with_index", time_seeks, true);
    // Where its time stamps call for an index, Open builds one, which the index job times already.
    if (open(path, {.index_policy = KV_INDEX_POLICY_FAIL})) {
        add("open", time_open);
        add("seek_without_index", time_seeks, false);
    } else {
        std::cout << file << " calls for an index, so open and seek_without_index are not timed on it\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Removes the options it knows from argv, so this must come before argc is tested and the rest
    // is taken for files.
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE... [--benchmark_OPTION...]\n";
        return 2;
    }
    for (int index = 1; index < argc; ++index) register_jobs(argv[index]);
    benchmark::RegisterBenchmark("decrypt", time_decryption);
    benchmark::RunSpecifiedBenchmarks();
}
