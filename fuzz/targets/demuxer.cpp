/*
 * Drives the demuxer with fuzz input in three ways: demux_file opens the input as a file,
 * load_index opens a known clip with the input as its index, and demux_feed announces the input
 * piece by piece in stream mode. A Script made from the input supplies both the choices and the
 * content, so the order in which choices are read decides what a given input does. The first two
 * hand an open demuxer to exercise, where a Playback owns one parser and its outputs, delivers
 * data and disturbs it between deliveries. Outputs have to outlive the parser or demuxer that
 * writes to them.
 */
#include <bit>

#include "engine/index/file_format.h"
#include "fuzz/targets/rig.h"
#include "fuzz/targets/targets.h"
#include "tests/support/bit_writer.h"
#include "tests/support/temp_folder.h"

namespace fuzz {
namespace {

using test::Delivery;
using Demuxer = std::unique_ptr<mp2dmux_instance_t, decltype(&mp2DemuxFree)>;

// Stream numbers are tried up to this limit whether or not the program has them. Playback takes
// their delivery modes from one byte, shifted by the stream number, so the limit should stay
// within 8.
constexpr int32_t kMaxStreams = 6;

Demuxer make_demuxer(const mp2dmux_settings& settings) {
    // Static, because the provider hands out its address after make_demuxer has returned.
    // Inverting the bytes keeps their length and needs no key.
    static ts_decryptor_struct inverter{.decrypt = [](void*, uint8_t* data, uint32_t length) {
        for (uint8_t& byte : std::span(data, length)) byte ^= 0xFF;
    }};
    const mp2dmux_aux_callbacks_struct aux{
        .decryptor_provider = [](void*, const auto*, const auto*) { return &inverter; }};
    return {mp2DemuxNew(&kCallbacks, &aux, &settings), mp2DemuxFree};
}

void watch_packets(Script& script, mp2dmux_instance_t* demuxer, int32_t parser, uint32_t pid) {
    // Each optional part takes a flag of its own, so an input can go without the watch or have
    // records without data.
    if (!script.flag()) return;
    mp2dmux_psi_callback_settings watch{.parser = parser, .pid = pid, .flags = script.flag()};
    watch.record_callback = [](void*, const mp2dmux_ts_packet_info_struct*) { return 0; };
    if (script.flag())
        watch.data_callback = [](void*, const uint8_t* bytes, int32_t length) {
            test::checksum({bytes, bytes + length});
        };
    // Adding the callback must succeed for whatever PID was asked. The fuzzer sets
    // break_on_failure, so a failed expectation stops the run at once.
    EXPECT_EQ(mp2DemuxAddPSICallback(demuxer, &watch), 0);
}

/// One parser with the streams of one program.
class Playback {
public:
    Playback(Script& script, mp2dmux_instance_t* demuxer) : script_(script), demuxer_(demuxer) {
        mp2DemuxGetFileInfo(demuxer, &file_);
        // The maximum avoids a division by zero when the file has no programs; program 0 is then
        // tried anyway.
        program_ = static_cast<int32_t>(script.byte() % std::max(uint32_t{file_.program_count}, 1U));
        // Buffer sizes run from 0 to 15555 in steps of 61. Braced initialisers are evaluated in
        // order, so moving a field here would change which script value it gets.
        const mp2dmux_parser_settings settings{.file_buffer_size = script.byte() * 61U,
                                               .sample_format_output = script.flag(),
                                               .pcm_conversion = !script.flag(),
                                               .keep_aes3_payload = script.flag()};
        parser_ = mp2DemuxNewParser(demuxer, &settings);
        const mp2dmux_stream_settings choice{.program_index = program_,
                                             .mvc_combine = !script.flag(),
                                             .pes_output = script.flag(),
                                             .unparsed = script.flag()};
        // Neighbouring streams share bits of this byte: with 6, streams 0 and 1 get mode 0 and
        // stream 2 gets mode 1.
        const uint8_t modes = script.byte();
        for (int32_t index = 0; index < kMaxStreams; ++index)
            add_stream(choice, index, static_cast<Delivery>((modes >> index) % 3));
    }
    // The body runs before the members are destroyed, so the parser is gone before the outputs it
    // holds pointers to.
    ~Playback() { mp2DemuxFreeParser(demuxer_, parser_); }

    // Outputs in pull mode are read first, then the parser pushes. `most` bounds each of these
    // loops separately, so that exercise can stop midway and disturb a parser that still has data.
    void deliver(size_t most = SIZE_MAX) {
        for (Drain& output : outputs_) repeat([&] { return output.delivery == Delivery::pull && output.pull(); }, most);
        repeat([&] { return mp2DemuxPush(demuxer_, parser_) > 0; }, most);
    }

    // Adding the round varies the action even when the script keeps giving the same byte: with
    // zeros, rounds 0 to 7 reach each case, four of them as seeks by time.
    void disturb(size_t round) {
        const auto stream = static_cast<int32_t>((script_.byte() + round) % std::max<size_t>(outputs_.size(), 1));
        switch ((script_.byte() + round) % 8) {
            case 2: mp2DemuxSeekPos(demuxer_, parser_, script_.within(0, file_.file_size)); break;
            case 3: build_index(stream); break;
            case 6:
                mp2DemuxSleepParser(demuxer_, parser_);
                mp2DemuxWakeParser(demuxer_, parser_);
                break;
            case 7: script_.flag() ? mp2DemuxFreeIndex(demuxer_) : remove_stream(stream); break;
            default: seek_time(stream);
        }
    }

private:
    void add_stream(mp2dmux_stream_settings settings, int32_t index, Delivery delivery) {
        mp2dmux_stream_format_struct format{};
        if (mp2DemuxGetStreamFormat(demuxer_, &format, program_, index) != 0) return;
        test::checksum({format.config, format.config_length});
        test::checksum({format.descriptors, format.descriptor_length});
        if (index == 0 && parser_ != 0) watch_packets(script_, demuxer_, parser_, format.pid != 0 ? format.pid : 0xBC);
        // The output is created before the call that needs its address. A deque leaves its
        // elements in place when it grows at the end, so the addresses given to earlier streams
        // stay valid.
        Drain& output = outputs_.emplace_back(delivery);
        settings.stream_index = index;
        settings.output = &output.stream;
        settings.pull = delivery == Delivery::pull;
        // A stream that was not added must not be pulled, so its output falls back to push, which
        // deliver passes over.
        if (mp2DemuxAddStream(demuxer_, parser_, &settings) != 0) output.delivery = Delivery::push;
    }

    void remove_stream(int32_t index) {
        const mp2dmux_stream_settings settings{.program_index = program_, .stream_index = index};
        // The program may list the stream twice, and its handler must not be called any more.
        for (Drain& output : outputs_)
            if (output.delivery == Delivery::pull) return;
        // The output stays in outputs_, so a later round can pick the same stream and remove it
        // again.
        mp2DemuxRemoveStream(demuxer_, parser_, &settings);
    }

    void seek_time(int32_t stream) {
        // Zeroed, so that the range for the target time is defined even when the stream does not
        // exist.
        mp2dmux_stream_format_struct format{};
        mp2DemuxGetStreamFormat(demuxer_, &format, program_, stream);
        // One byte holds four choices. With 0xDF the low four bits are 15 and ask for the next key
        // frame, bits 4 and 5 give seek option 1, and the top two give angle 3.
        const uint8_t how = script_.byte();
        mp2dmux_seek_settings seek{.parser = parser_,
                                   .program_index = program_,
                                   .stream_index = stream,
                                   .target_time = script_.within(format.first_pts, format.duration),
                                   .next_key_frame = how % 16 == 15,
                                   .previous_key_frame = how % 16 == 14,
                                   .seek_option = static_cast<uint8_t>(how >> 4 & 3),
                                   .dvd_angle = static_cast<uint8_t>(how >> 6)};
        mp2DemuxSeekTime(demuxer_, &seek);
    }

    void build_index(int32_t stream) {
        if (mp2DemuxCreateIndex(demuxer_) != 0) return;
        index_entry_struct entry{};
        // A positive count promises that its last entry, number count - 1, can be read.
        if (const int32_t count = mp2DemuxGetIndexCount(demuxer_, program_, stream); count > 0) {
            EXPECT_EQ(mp2DemuxGetIndexEntry(demuxer_, program_, stream, &entry, static_cast<uint32_t>(count - 1)), 0);
        }
        test::Fifo saved(test::Fifo::Role::sink);
        mp2DemuxSaveIndex(demuxer_, &saved.stream);
    }

    Script& script_;
    mp2dmux_instance_t* demuxer_;
    mp2dmux_file_info_struct file_{};
    int32_t program_ = 0;
    int32_t parser_ = 0;
    std::deque<Drain> outputs_;
};

// Returns null when the file does not open. The settings carry the address of `io`, not a copy, so
// the caller keeps it alive as long as the demuxer.
Demuxer open_through_host(mp2dmux_settings settings, const external_io_settings& io, const char* name,
                          bufstream* index = nullptr) {
    settings.external_io = 1;
    settings.external_io_settings_ptr = &io;
    Demuxer demuxer = make_demuxer(settings);
    if (mp2DemuxOpen(demuxer.get(), index, name) != 0) demuxer.reset();
    return demuxer;
}

// Copies the record as it lies in memory, padding and byte order included; bit_cast accepts only
// trivially copyable types.
template <typename Record>
test::Data bytes_of(const Record& record) {
    const auto bytes = std::bit_cast<std::array<uint8_t, sizeof record>>(record);
    return {bytes.begin(), bytes.end()};
}

/// An index whose only block is an external file, which holds what follows the file header of the one given.
test::Data move_block_out(common::Bytes index, const test::TempFolder& folder) {
    using namespace engine::index_file;
    const size_t tag_at = std::string(index.begin(), index.end()).find("KVIDX_INDX");
    const common::Bytes block = common::drop(index, tag_at);
    // The block's own file is named in the index, so `folder` has to exist until the index has
    // been read.
    const test::Data name = test::ascii(folder.write("block", std::string(block.begin(), block.end())).string());
    const index_file_header_struct header{.system_code = SystemCode::transport_stream, .block_count = 1};
    const external_index_header_struct external{kExternalTag, kVersion, 0, static_cast<uint16_t>(name.size())};
    return test::join({bytes_of(header), bytes_of(external), name});
}

}  // namespace

mp2dmux_settings choose_demuxer_settings(Script& script) {
    const uint8_t choice = script.byte();
    // The ranges overlap on purpose of the arithmetic: 229 leaves 5 modulo 32, so it sets stream
    // mask 5 and, being at least 224, index_in_use too. Remainders 9 and 10 choose the other two
    // modes, with a mask of 0.
    return {.stream_mask = choice % 32 < 8 ? choice % 8U : 0U,
            .skip_index = script.flag(),
            .skip_tail_scan = script.flag(),
            .index_in_use = choice >= 224,
            .ifo_as_menu = choice % 32 == 9,
            .es_needs_index = choice % 32 == 10};
}

// The first delivery runs without a limit, so the disturbances start from a parser that has worked
// through its input. Each later one makes at most 2 to 17 steps per loop.
void exercise(Script& script, mp2dmux_instance_t* demuxer) {
    Playback playback(script, demuxer);
    playback.deliver();
    for (size_t round = 0; round < 8; ++round) {
        playback.disturb(round);
        playback.deliver(script.byte() % 16 + 2);
    }
}

void demux_file(common::Bytes input) {
    constexpr const char* kNames[] = {"a", "a.vob", "a.vro", "a.h263"};
    Script script(input);
    test::MemoryFile file({script.content.begin(), script.content.end()});
    external_io_settings io = file.external_io();
    mp2dmux_settings settings = choose_demuxer_settings(script);
    settings.growing_file = script.flag();
    // A growing file opens with a quarter of its size held back, then is raised to seven eighths
    // and to the whole: 600, 700 and 800 bytes for a file of 800.
    if (settings.growing_file) io.file_size -= io.file_size / 4;

    const Demuxer demuxer = open_through_host(settings, io, kNames[script.byte() % std::size(kNames)]);
    if (!demuxer) return;
    if (settings.growing_file) {
        // This scope frees the first parser before exercise makes its own.
        Playback playback(script, demuxer.get());
        for (const int64_t size : {file.size() - file.size() / 8, file.size()}) {
            playback.deliver();
            mp2DemuxUpdateFilesize(demuxer.get(), 0, size);
        }
    }
    exercise(script, demuxer.get());
}

void load_index(common::Bytes input) {
    constexpr const char* kClips[] = {"h264_aac.ts",   "mpeg2_mp2.ts", "mpeg2_ac3.vob",
                                      "mpeg1_mp2.mpg", "h264.h264",    "layer3.mp3"};
    Script script(input);
    test::MemoryFile file(test::read_file(test::data_path(kClips[script.byte() % std::size(kClips)])));
    // The second argument runs from -7 to 1778, so byte 0 gives a negative value and byte 1 gives
    // 0.
    test::Fifo index(test::Fifo::Role::source, script.byte() * 7 - 7);
    index.bytes.assign(script.content.begin(), script.content.end());
    // Declared before the demuxer, so the folder and the block file in it are removed only after
    // the demuxer is freed.
    const test::TempFolder folder;
    if (script.flag()) index.bytes = move_block_out(script.content, folder);
    if (const Demuxer demuxer = open_through_host({}, file.external_io(), "a", &index.stream))
        exercise(script, demuxer.get());
}

void demux_feed(common::Bytes input) {
    Script script(input);
    const uint8_t window = script.byte();
    // Byte 0 gives the largest window; the others are squared, which favours small windows but
    // still reaches 65025.
    test::Fifo feed(test::Fifo::Role::source, window == 0 ? INT32_MAX : window * window);
    // Declared before the demuxer, so the outputs are destroyed after it.
    std::deque<Drain> outputs;
    const Demuxer demuxer = make_demuxer({});
    const mp2dmux_sm_init_settings settings{.input = &feed.stream, .flags = script.flag()};
    ASSERT_EQ(mp2DemuxStreamModeInit(demuxer.get(), &settings), 0);
    watch_packets(script, demuxer.get(), 0, 0x100);

    announce_in_pieces(script, feed, [&](int32_t answer) {
        if (script.byte() == 0xFF) mp2DemuxStreamModeFlush(demuxer.get());
        // Streams are added once, at the first answer of 0; after that, `outputs` is no longer
        // empty.
        if (answer != 0 || !outputs.empty()) return;
        mp2dmux_sm_stream_settings stream{
            .mvc_combine = !script.flag(), .pes_output = script.flag(), .unparsed = script.flag()};
        for (; stream.stream_index < kMaxStreams; ++stream.stream_index) {
            stream.output = &outputs.emplace_back(script.flag() ? Delivery::push_direct : Delivery::push).stream;
            mp2DemuxStreamModeAddStream(demuxer.get(), &stream);
        }
    });
    mp2DemuxStreamModeDone(demuxer.get(), script.flag());
}

}  // namespace fuzz
