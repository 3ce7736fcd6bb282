// Lets every allocation, read, seek and write of a trial fail in turn. A call must then report the failure, or the
// trial must deliver just what it does otherwise, and nothing may be left behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/compiler.h"
#include "kv_demux/mp2demux.h"
#include "kv_demux/mpegdemux.h"
#include "tests/support/dvd_writer.h"
#include "tests/support/hosts.h"
#include "tests/support/quick_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ts_writer.h"

namespace test {
namespace {

// The kinds of call a trial can make fail. Allocations are counted in callbacks.allocate and
// operator new, output in copy_bytes, while MemoryFile counts input by itself.
enum class Fault { host_allocation, global_allocation, input, output };

/// A host that allocates nothing for itself while a trial runs.
struct Trial : Pinned {
    // The buffers get their room here, before g_trial is set. Growing one during a run would go
    // through operator new, where the test's own allocation would be counted and failed like the
    // library's.
    Trial(const Data& content, Fault kind, size_t number) : file(content), fault(kind), calls_left(number) {
        if (kind == Fault::input) file.failing_call = number;
        saved.bytes.reserve(content.size());
        loaded.bytes.reserve(content.size());
        feed.bytes.reserve(content.size());
    }

    // Both callbacks.context and bufstream.state hold the trial's address, so it must not move
    // while an instance uses it.
    static Trial& of(void* context) { return *static_cast<Trial*>(context); }
    // Only calls of the chosen kind count down, as the comparison comes first. With number 2, two
    // calls pass and the third strikes; calls_left then wraps to SIZE_MAX, so there is no second
    // strike.
    bool strikes(Fault kind) { return kind == fault && calls_left-- == 0 && (has_struck = true); }
    // Depends on the order: from 0, noting 1 then 2 gives 33, but 2 then 1 gives 63.
    void note(uint64_t value) { digest = digest * 31 + value; }

    bufstream output() {
        return {.copy_bytes =
                    [](bufstream* self, uint8_t* bytes, uint32_t count) {
                        // Size and last byte stand for the data, so nothing has to be stored: 188
                        // bytes ending in 0x47 note 259. An empty write has no last byte and notes
                        // 0.
                        of(self->state).note(count > 0 ? count + bytes[count - 1] : 0);
                        return of(self->state).strikes(Fault::output) ? 0 : count;
                    },
                .chunk_size = [](bufstream*) { return 1 << 16; },
                .exchange_info =
                    [](bufstream* self, uint64_t, uint32_t id, void* record, uint32_t) {
                        if (id == KV_INFO_PAYLOAD) of(self->state).note(static_cast<payload_info_struct*>(record)->pts);
                        return 0;
                    },
                .state = this};
    }

    MemoryFile file;
    Fifo saved{Fifo::Role::sink};
    Fifo loaded;
    Fifo feed;
    bufstream pushed = output();
    demux_callbacks_struct callbacks{
        .context = this,
        .allocate = [](void* context, uint64_t size) -> void* {
            // Checked before the count goes up, since a refused block is never released.
            if (of(context).strikes(Fault::host_allocation)) return nullptr;
            ++of(context).blocks;
            return quick_allocate(context, size);
        },
        .release =
            [](void* context, void* memory) {
                --of(context).blocks;
                quick_release(context, memory);
            },
    };

    Fault fault;
    size_t calls_left;
    bool has_struck = false;
    // Blocks handed out and not yet released. It has to be 0 again once the instance is freed.
    int blocks = 0;
    uint64_t digest = 0;
};

// Operator new takes no context, so it finds the trial here. While this is null, allocations are
// neither counted nor failed.
Trial* g_trial = nullptr;
int g_messages = 0;

void count_message(void*, const char*, ...) {
    ++g_messages;
}

using Demuxer = std::unique_ptr<mp2dmux_instance_t, decltype(&mp2DemuxFree)>;
using Splitter = std::unique_ptr<mpgdmux_instance_t, decltype(&mpegDemuxFree)>;

// Pushes as long as the result is positive and hands back what ended it: 0 at the end of the
// input, -2 when a growing file has no more for now, or another failure.
template <typename Instance>
int32_t push_all(Instance* instance, int32_t (*push)(Instance*, int32_t)) {
    for (;;)
        if (const int32_t result = push(instance, 1); result <= 0) return result;
}

// Sends every stream to the same output, so the digest also covers the order in which their data
// arrives.
bool attach_all(Trial& trial, mp2dmux_instance_t* demuxer) {
    const mp2dmux_parser_settings settings{.file_buffer_size = 4000, .sample_format_output = 1, .pcm_conversion = 1};
    mp2dmux_program_info_struct program{};
    if (mp2DemuxGetProgramInfo(demuxer, &program, 0) != 0 || mp2DemuxNewParser(demuxer, &settings) != 1) return false;
    for (int32_t index = 0; index < static_cast<int32_t>(program.stream_count); ++index) {
        const mp2dmux_stream_settings stream{.stream_index = index, .output = &trial.pushed};
        if (mp2DemuxAddStream(demuxer, 1, &stream) != 0) return false;
    }
    return true;
}

// Seeks to the middle and pushes the rest: a first_pts of 9000 with a duration of 180000 gives
// 99000. Noting the duration makes a wrong one show in the digest.
bool seek_and_push(Trial& trial, mp2dmux_instance_t* demuxer) {
    mp2dmux_stream_format_struct format{};
    mp2DemuxGetStreamFormat(demuxer, &format, 0, 0);
    trial.note(format.duration);
    mp2dmux_seek_settings seek{.parser = 1, .target_time = format.first_pts + format.duration / 2};
    return mp2DemuxSeekTime(demuxer, &seek) == 0 && push_all(demuxer, mp2DemuxPush) == 0;
}

/// Without a name, the input is the trial's file.
bool demux(Trial& trial, const char* name) {
    const external_io_settings io = trial.file.external_io();
    const mp2dmux_settings settings{.external_io = name == nullptr, .external_io_settings_ptr = &io};
    // Frees the instance on every way out, before the caller looks at trial.blocks. If creation
    // failed, the pointer is null and the deleter does not run.
    const Demuxer owner(mp2DemuxNew(&trial.callbacks, nullptr, &settings), mp2DemuxFree);
    mp2dmux_instance_t* demuxer = owner.get();
    name = name ? name : "input";
    if (mp2DemuxOpen(demuxer, nullptr, name) != 0 || !attach_all(trial, demuxer) ||
        push_all(demuxer, mp2DemuxPush) != 0 || !seek_and_push(trial, demuxer) || mp2DemuxCreateIndex(demuxer) != 0 ||
        mp2DemuxSaveIndex(demuxer, &trial.saved.stream) != 0)
        return false;
    mp2DemuxClose(demuxer);
    // saved is a sink, so the index goes to a second Fifo for reading. The copy needs no
    // allocation as long as the index is no larger than the content.
    trial.loaded.bytes = trial.saved.bytes;
    return mp2DemuxOpen(demuxer, &trial.loaded.stream, name) == 0 && attach_all(trial, demuxer) &&
           seek_and_push(trial, demuxer);
}

// Opens the file 2000 bytes short, reads to that end, then states the full size and reads on. Both
// passes end with -2 and not 0, as a growing file may still get longer.
bool demux_growing(Trial& trial, const char*) {
    external_io_settings io = trial.file.external_io();
    io.file_size -= 2000;
    const mp2dmux_settings settings{.external_io = 1, .external_io_settings_ptr = &io, .growing_file = 1};
    const Demuxer demuxer(mp2DemuxNew(&trial.callbacks, nullptr, &settings), mp2DemuxFree);
    return mp2DemuxOpen(demuxer.get(), nullptr, "input") == 0 && attach_all(trial, demuxer.get()) &&
           push_all(demuxer.get(), mp2DemuxPush) == -2 &&
           mp2DemuxUpdateFilesize(demuxer.get(), 0, trial.file.size()) == 0 &&
           push_all(demuxer.get(), mp2DemuxPush) == -2;
}

// The stream is added between the two pieces of input, so 9000 bytes must be enough to add it. The
// content has to be at least that long for first(9000).
bool demux_feed(Trial& trial, const char*) {
    const mp2dmux_settings settings{};
    const mp2dmux_sm_init_settings init{.input = &trial.feed.stream};
    const mp2dmux_sm_stream_settings stream{.output = &trial.pushed};
    const Demuxer demuxer(mp2DemuxNew(&trial.callbacks, nullptr, &settings), mp2DemuxFree);
    const std::span bytes(trial.file.bytes);
    return mp2DemuxStreamModeInit(demuxer.get(), &init) == 0 && trial.feed.announce(bytes.first(9000)) == 0 &&
           mp2DemuxStreamModeAddStream(demuxer.get(), &stream) == 0 && trial.feed.announce(bytes.subspan(9000)) == 0 &&
           mp2DemuxStreamModeDone(demuxer.get(), 0) == 0;
}

bool split(Trial& trial, const char* name) {
    const mpgdmux_settings settings{.external_io = name == nullptr,
                                    .external_open_callback = MemoryFile::open,
                                    .external_seek_callback = MemoryFile::seek,
                                    .external_read_callback = MemoryFile::read,
                                    .external_close_callback = MemoryFile::close,
                                    .external_context = &trial.file,
                                    .external_file_size = trial.file.size()};
    const mpgdmux_parser_settings parser_settings{.buffer_size = 4000};
    const mpgdmux_stream_settings stream{.output = &trial.pushed};
    const Splitter owner(mpegDemuxNew(&trial.callbacks, nullptr, &settings), mpegDemuxFree);
    mpgdmux_instance_t* splitter = owner.get();
    if (mpegDemuxOpen(splitter, nullptr, name ? name : "input") != 0 ||
        mpegDemuxNewParser(splitter, &parser_settings) != 1 || mpegDemuxAddStream(splitter, 1, &stream) != 0 ||
        push_all(splitter, mpegDemuxPush) != 0 || mpegDemuxSeek(splitter, 1, 2048) != 0 ||
        push_all(splitter, mpegDemuxPush) != 0)
        return false;
    // Inputs opened by name stop here; only the trial's own file goes on to the index.
    if (name) return true;
    if (mpegDemuxCreateIndex(splitter, 1) != 0) return false;
    trial.note(mpegDemuxGetIndexCount(splitter, 0, 0));
    return true;
}

bool split_feed(Trial& trial, const char*) {
    const mpgdmux_settings settings{};
    const mpgdmux_sm_init_settings init{.system_stream_type = KV_SYSTEM_DETECT, .input = &trial.feed.stream};
    const mpgdmux_sm_stream_settings stream{.pid = 0x100, .output = &trial.pushed};
    const Splitter splitter(mpegDemuxNew(&trial.callbacks, nullptr, &settings), mpegDemuxFree);
    trial.feed.chunk_size = 100;
    return mpegDemuxStreamModeInit(splitter.get(), &init) == 0 &&
           mpegDemuxStreamModeAddStream(splitter.get(), &stream) == 0 && trial.feed.announce(trial.file.bytes) == 0 &&
           mpegDemuxStreamModeDone(splitter.get(), 0) == 0;
}

// Runs once without a fault for the digest to expect, then fails call 0, 1, 2 and so on of each
// kind until a run ends before the chosen call. With three writes, trials 0 to 2 strike and trial
// 3 ends the loop. This reaches every call only if a run makes the same calls each time up to the
// fault.
void fail_each_in_turn(bool (*run)(Trial&, const char*), const Data& content, const char* name = nullptr) {
    Trial sound(content, Fault::output, SIZE_MAX);
    ASSERT_TRUE(run(sound, name));
    for (const Fault fault : {Fault::host_allocation, Fault::global_allocation, Fault::input, Fault::output}) {
        for (size_t number = 0;; ++number) {
            Trial trial(content, fault, number);
            trial.callbacks.error = count_message;
            g_messages = 0;
            // Armed just around the run: building the trial and the trace message may allocate
            // too, and must not be hit.
            g_trial = &trial;
            const bool succeeded = run(trial, name);
            g_trial = nullptr;

            SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(fault) << " at call " << number);
            ASSERT_EQ(trial.blocks, 0);
            ASSERT_TRUE(!succeeded || trial.digest == sound.digest);
            // Without an instance there is nobody to tell yet, and a failed read has no message.
            const bool is_silent = (fault == Fault::host_allocation && number == 0) || fault == Fault::input;
            ASSERT_TRUE(succeeded || is_silent || g_messages > 0);
            // strikes is never asked about input, so the file's own count tells whether the
            // failing call was reached: with 5 calls, numbered 0 to 4, number 5 is the first to go
            // unused. Leaving only here means that the last trial is checked too.
            if (fault == Fault::input ? trial.file.calls <= number : !trial.has_struck) break;
        }
    }
}

Data clip(const char* name) {
    return read_file(data_path(name));
}

TEST(FailingHost, TheDemuxerOnFiles) {
    for (const char* name : {"h264_aac.ts", "hevc_eac3.ts", "mpeg2_mp2.mpg", "h264.h264", "aes3.ts"}) {
        SCOPED_TRACE(name);
        fail_each_in_turn(demux, clip(name));
    }
}

TEST(FailingHost, TheDemuxerOnLiveInput) {
    fail_each_in_turn(demux_feed, clip("h264_aac.ts"));
    VobWriter vobs;
    vobs.cell({.name = 'a', .vobus = 14});
    fail_each_in_turn(demux_feed, vobs.data);
    TsWriter ts;
    ts.program({{2, 0x100}});
    for (int number = 0; number < 180; ++number)
        ts.unit(0x100, pes(0xE0, picture_of({'a'}, number), {.pts = 9000 + number * kFramePeriod}));
    fail_each_in_turn(demux_growing, ts.data());
}

TEST(FailingHost, TheSplitter) {
    fail_each_in_turn(split, clip("h264_aac.ts"));
    fail_each_in_turn(split_feed, clip("h264_aac.ts"));
}

TEST(FailingHost, TitlesAndLists) {
    const TempFolder folder;
    const auto write = [&](const char* name, const Data& data) {
        return folder.write(name, std::string(data.begin(), data.end())).string();
    };
    VobWriter vobs;
    // Braces evaluate from left to right, so cell a is written before cell b, and vobs.data is
    // complete only after this line.
    const Data ifo = title_set_ifo({{.cells = {vobs.cell({'a'}), vobs.cell({'b'})}}});
    write("VTS_01_1.VOB", vobs.data);
    write("a.mpg", clip("mpeg2_mp2.mpg"));
    for (const std::string& name : {write("VTS_01_0.IFO", ifo), write("list.mzl", ascii("DZMP\na.mpg;\na.mpg;\n"))}) {
        SCOPED_TRACE(name);
        // A name turns external_io off, so the content mainly sets the size of the trial's
        // buffers.
        fail_each_in_turn(demux, vobs.data, name.c_str());
        fail_each_in_turn(split, vobs.data, name.c_str());
    }
}

void* allocate(size_t size) {
    // g_trial starts out null, so allocations made before the first trial pass through here
    // unharmed.
    if (g_trial && g_trial->strikes(Fault::global_allocation)) return nullptr;
    // malloc may answer a size of 0 with null, which would look like a failed allocation.
    return std::malloc(std::max<size_t>(size, 1));
}

}  // namespace
}  // namespace test

// All forms are replaced, since a sanitizer brings its own for any that is not.

KV_NOINLINE void* operator new(size_t size) {
    if (void* memory = test::allocate(size)) return memory;
    throw std::bad_alloc();
}
// Goes through the plain form, so an array counts as one allocation.
void* operator new[](size_t size) {
    return operator new(size);
}
// Hands on the null of a struck call, where the plain form throws.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return test::allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return test::allocate(size);
}
KV_NOINLINE void operator delete(void* memory) noexcept {
    std::free(memory);
}
KV_NOINLINE void operator delete[](void* memory) noexcept {
    std::free(memory);
}
KV_NOINLINE void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
KV_NOINLINE void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}
