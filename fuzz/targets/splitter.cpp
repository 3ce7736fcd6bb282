/*
 * Drives the mpegDemux family in two ways: as a file in memory behind the host I/O callbacks, and
 * as a feed announced in pieces in streaming mode. An opened file goes to exercise, which reads it
 * to the end, then seeks, sleeps, wakes and removes streams, and builds an index last. Exercise
 * closes the instance but leaves freeing it to its caller. The script's choices are used in the
 * order of the calls, so moving a call changes what an existing input does.
 */
#include "fuzz/targets/rig.h"
#include "fuzz/targets/targets.h"

namespace fuzz {
namespace {

using test::Delivery;
using test::MemoryFile;
using Splitter = std::unique_ptr<mpgdmux_instance_t, decltype(&mpegDemuxFree)>;

// The deleter frees the instance at the end of the caller's scope. Whatever the instance points to
// must be declared before it, as the file, feed and output are below.
Splitter make_splitter(const mpgdmux_settings& settings) {
    return {mpegDemuxNew(&kCallbacks, nullptr, &settings), mpegDemuxFree};
}

void read_navigation(void*, const uint8_t* bytes, int32_t length) {
    test::checksum({bytes, bytes + length});
}

void build_index(Script& script, mpgdmux_instance_t* splitter, int32_t program) {
    if (mpegDemuxCreateIndex(splitter, !script.flag()) != 0) return;
    index_entry_struct entry{};
    // An empty index must not get as far as the entry check, because count - 1 would wrap to
    // 4,294,967,295.
    if (const int32_t count = mpegDemuxGetIndexCount(splitter, program, 0); count > 0) {
        EXPECT_EQ(mpegDemuxGetIndexEntry(splitter, program, 0, &entry, static_cast<uint32_t>(count - 1)), 0);
    }
}

}  // namespace

void exercise(Script& script, mpgdmux_instance_t* splitter) {
    mpgdmux_file_info_struct file{};
    mpegDemuxGetFileInfo(splitter, &file);
    const mpgdmux_parser_settings settings{.buffer_size = script.byte() * 61U,
                                           .pci_callback = read_navigation,
                                           .dsi_callback = read_navigation,
                                           .reread_after_seek = script.flag()};
    const int32_t parser = mpegDemuxNewParser(splitter, &settings);
    // The lower bound of 1 keeps the remainder defined when the file reports no programs.
    mpgdmux_stream_settings stream{.program_index = script.byte() % std::max(int32_t{file.program_count}, 1)};
    // The splitter pulls from an output that asks for no chunks.
    Drain pulled(Delivery::push_direct);
    Drain pushed(Delivery::push);
    bool pulls = script.flag();
    for (; stream.stream_index < 6; ++stream.stream_index) {
        stream.output = pulls && stream.stream_index == 0 ? &pulled.stream : &pushed.stream;
        // The library writes the pull handler only when it accepts the stream, so a refused stream
        // 0 switches to pushing. Other refusals are ignored, since the program may have fewer than
        // six streams.
        if (mpegDemuxAddStream(splitter, parser, &stream) != 0 && stream.stream_index == 0) pulls = false;
    }
    const auto step = [&] { return pulls ? pulled.pull() : mpegDemuxPush(splitter, parser) > 0; };

    repeat(step);
    for (int round = 0; round < 3; ++round) {
        // For a size of 1,000 and a choice of 0 the share is 128, so the position is 4 * 128 =
        // 512. Shares above 250 land past the end, and a size below 250 leaves only 0 and the two
        // extremes.
        mpegDemuxSeek(splitter, parser, script.within(0, file.file_size));
        repeat(step, script.byte() % 16 + 2);
        mpegDemuxSleepParser(splitter, parser);
        mpegDemuxWakeParser(splitter, parser);
        stream.stream_index = script.byte() % 8;
        // A pull handler must not be called once its stream is removed, so streams are removed
        // only when pushing. Indices 6 and 7 were never added.
        if (!pulls && script.flag()) mpegDemuxRemoveStream(splitter, parser, &stream);
        repeat(step, 4);
    }
    build_index(script, splitter, stream.program_index);
    // The outputs are locals of this function while the instance outlives it, so it is closed
    // before they go.
    mpegDemuxClose(splitter);
}

void split_file(common::Bytes input) {
    constexpr const char* kNames[] = {"a", "a.vob", "a.vro", "a.h263"};
    Script script(input);
    MemoryFile file({script.content.begin(), script.content.end()});
    const Splitter splitter = make_splitter({.stream_mask = script.byte() % 8,
                                             .external_io = 1,
                                             .external_open_callback = MemoryFile::open,
                                             .external_seek_callback = MemoryFile::seek,
                                             .external_read_callback = MemoryFile::read,
                                             .external_close_callback = MemoryFile::close,
                                             .external_context = &file,
                                             .external_file_size = file.size() + script.flag() * 1000});
    if (mpegDemuxOpen(splitter.get(), nullptr, kNames[script.byte() % std::size(kNames)]) == 0)
        exercise(script, splitter.get());
}

void split_feed(common::Bytes input) {
    constexpr mpgdmux_sm_stream_settings kStreams[] = {
        {.pid = 0x100},
        {.pid = 0x101},
        {.pid = 0x1100},
        {.pid = 1},
        {.pid = 2},
        {.stream_id = 0xE0},
        {.stream_id = 0xC0},
        {.stream_id = 0xBD, .substream_id = 0x80},
        {.stream_id = 0xBD, .substream_id = 0xA0},
        {.stream_id = 0xBF, .substream_id = 1},
        {.stream_id = 0xBD},
    };
    Script script(input);
    const uint8_t window = script.byte();
    // A window choice of 10 allows 100 bytes at once, and 255 allows 65,025.
    test::Fifo feed(test::Fifo::Role::source, window == 0 ? INT32_MAX : window * window);
    Drain output(Delivery::push);
    const Splitter splitter = make_splitter({});
    const mpgdmux_sm_init_settings settings{.system_stream_type = script.byte() % 7 - 1, .input = &feed.stream};
    if (mpegDemuxStreamModeInit(splitter.get(), &settings) != 0) return;
    for (mpgdmux_sm_stream_settings stream : kStreams) {
        stream.output = &output.stream;
        if (!script.flag()) mpegDemuxStreamModeAddStream(splitter.get(), &stream);
    }
    // The answer to each announcement is ignored, so the feed goes on after a failure.
    announce_in_pieces(script, feed, [&](int32_t) {
        if (script.byte() == 0xFF) mpegDemuxStreamModeFlush(splitter.get());
    });
    mpegDemuxStreamModeDone(splitter.get(), script.flag());
}

}  // namespace fuzz
