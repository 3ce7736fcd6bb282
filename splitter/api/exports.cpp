// The mpegDemux functions: the checks of their arguments, in order, and their result codes.
#include <string_view>

#include "container/input/file_name.h"
#include "container/mpeg/ts_packet.h"
#include "kv_demux/mpegdemux.h"
#include "splitter/api/instance.h"
#include "splitter/index/ts_index.h"
#include "splitter/open/open.h"

namespace {

using Instance = mpgdmux_instance_t;
using splitter::parser_struct;
using splitter::Step;
using splitter::stream_struct;

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;
// Lets mpegDemuxSeek tell the end of the data from a failure.
constexpr int32_t kAtEnd = 2;

/// Runs the body of an export that answers with a number.
template <typename Body>
int32_t result_of(Instance* instance, int32_t failure, Body&& body) {
    // A null instance has no host to run the body under, so it is answered before anything is
    // touched.
    return instance ? common::guarded(instance->host, failure, [&]() -> int32_t { return body(*instance); }) : failure;
}

/// Runs the body of an export that succeeds or fails.
template <typename Body>
int32_t status_of(Instance* instance, Body&& body) {
    return result_of(instance, kFailure, [&](Instance& self) { return body(self) ? kSuccess : kFailure; });
}

// Looks the parser up first; a number that find_parser does not know fails without running the
// body.
template <typename Body>
int32_t status_of(Instance* instance, int32_t parser_number, Body&& body) {
    return status_of(instance, [&](Instance& self) {
        parser_struct* parser = self.find_parser(parser_number);
        return parser && body(self, *parser);
    });
}

template <typename Char>
bool check_name(const common::Host& host, const Char* name) {
    // An empty name counts as a missing one.
    if (!name || *name == 0) return host.refuse("Invalid filename parameter");
    // The length is counted in units of Char, and a name of exactly kMaxNameLength still passes.
    return std::basic_string_view(name).size() <= container::kMaxNameLength ||
           host.refuse("Unable to handle filename length");
}

// Refuses while something is still open, so that an open input is not replaced. After a failed
// open the media pointer is null, which mpegDemuxFreeParser and mpegDemuxFreeIndex test before
// they go on.
bool open(Instance& self, platform::PathView name) {
    if (!self.check_closed()) return false;
    self.media = splitter::open_input(self.host, self.settings, self.access, name);
    return self.media != nullptr;
}

// The checks stop at the first failure, so only that one is reported: stream mode, then the
// missing record, then the missing input.
bool check_getter(const Instance& self, const void* record, const char* message) {
    return self.check_not_streaming() && (record || self.host.refuse(message)) && self.check_open();
}

/// The getters, unlike the other functions, quote the number that they refuse.
template <typename List>
bool check_number(const Instance& self, int32_t number, const List& list, const char* message) {
    // Signed like the caller's number, so that a negative number is not turned into a large one by
    // the comparison. A list of three accepts 0 to 2.
    const auto count = static_cast<int32_t>(list.size());
    return (number >= 0 && number < count) || self.host.refuse(message, number, count);
}

// Reads the program list through media, so the caller must have passed check_open first, as the
// getters do by way of check_getter.
bool check_program(const Instance& self, int32_t program) {
    return check_number(self, program, self.media->programs, "Invalid program number %d, range is 0 .. %d");
}

// Null means failure, whether the settings are missing or the stream is not found. Of the settings
// only the two index fields are read.
stream_struct* find_stream(const Instance& self, const mpgdmux_stream_settings* settings) {
    if (settings) return self.find_stream(settings->program_index, settings->stream_index);
    self.host.error("Invalid mpgdmux_stream_settings parameter");
    return nullptr;
}

// The ids must fit the stream's own fields: 255 passes as a stream id and 256 does not.
bool has_legal_ids(const mpgdmux_sm_stream_settings& settings) {
    return settings.pid < container::kPidCount && settings.stream_id <= UINT8_MAX && settings.substream_id <= UINT8_MAX;
}

}  // namespace

mpgdmux_instance_t* mpegDemuxNew(const demux_callbacks_struct* callbacks, void*, const mpgdmux_settings* settings) {
    // Built before the settings are checked, so that their absence can be reported.
    const common::Host host(callbacks);
    if (!settings) {
        host.error("Invalid settings parameter");
        return nullptr;
    }
    // There is no instance yet for result_of to work with, so the guard is used directly. The
    // caller owns the released pointer and gives it back with mpegDemuxFree.
    return common::guarded<Instance*>(host, nullptr,
                                      [&] { return host.try_make<Instance>(host, *settings).release(); });
}

void mpegDemuxFree(mpgdmux_instance_t* instance) {
    // The instance was made through its host, so the deleter comes from that host too. Null is
    // ignored.
    if (instance) instance->host.deleter()(instance);
}

int32_t mpegDemuxOpen(mpgdmux_instance_t* instance, void*, const char* name) {
    return status_of(instance, [&](Instance& self) {
        if (!self.check_not_streaming()) return false;
        // With split reading the name is not looked at and may be null; an empty one is passed on.
        return self.access.is_split_read() ? open(self, "") : check_name(self.host, name) && open(self, name);
    });
}

int32_t mpegDemuxOpenW(mpgdmux_instance_t* instance, void*, const uint16_t* name) {
    return status_of(instance, [text = reinterpret_cast<const char16_t*>(name)](Instance& self) {
        // Unlike in mpegDemuxOpen, the name is checked before split reading is considered, so one
        // has to be given even though it is then replaced by an empty one.
        if (!self.check_not_streaming() || !check_name(self.host, text)) return false;
        return open(self, self.access.is_split_read() ? u"" : text);
    });
}

void mpegDemuxClose(mpgdmux_instance_t* instance) {
    // File mode and stream mode end through the same close, here without abort.
    mpegDemuxStreamModeDone(instance, 0);
}

int32_t mpegDemuxGetFileInfo(mpgdmux_instance_t* instance, mpgdmux_file_info_struct* info) {
    return status_of(instance, [&](Instance& self) {
        // Must come before the copy, because media can only be used once an input is open.
        if (!check_getter(self, info, "Invalid file_info_struct paramater")) return false;
        *info = self.media->info();
        return true;
    });
}

int32_t mpegDemuxGetProgramInfo(mpgdmux_instance_t* instance, program_info_struct* info, int32_t program) {
    return status_of(instance, [&](Instance& self) {
        // The program number is checked last, as its range is known only from the open input.
        if (!check_getter(self, info, "Invalid program_info_struct paramater") || !check_program(self, program))
            return false;
        *info = self.media->programs[program]->info();
        return true;
    });
}

int32_t mpegDemuxGetStreamInfo(mpgdmux_instance_t* instance, stream_info_struct* info, int32_t program,
                               int32_t stream) {
    return status_of(instance, [&](Instance& self) {
        if (!check_getter(self, info, "Invalid stream_info_struct paramater") || !check_program(self, program))
            return false;
        // Streams are numbered from 0 within each program, so stream 0 of program 1 is the first
        // entry of that program's own list.
        const auto& streams = self.media->programs[program]->streams;
        if (!check_number(self, stream, streams, "Invalid stream number %d, range is 0 .. %d")) return false;
        *info = streams[stream]->info();
        return true;
    });
}

int32_t mpegDemuxNewParser(mpgdmux_instance_t* instance, const mpgdmux_parser_settings* settings) {
    // The answer is a parser number, with 0 for failure. Numbers count from 1: parser 1 sits in
    // slot 0, as mpegDemuxFreeParser shows.
    return result_of(instance, 0, [&](Instance& self) {
        const bool is_allowed = self.check_not_streaming() && self.check_open() &&
                                (settings || self.host.refuse("Invalid mpgdmux_parser_settings parameter"));
        return is_allowed ? self.new_parser(*settings) : 0;
    });
}

void mpegDemuxFreeParser(mpgdmux_instance_t* instance, int32_t parser) {
    // The slot is emptied and not erased, so the other parsers keep their numbers. find_parser has
    // to accept the number before it is used as an index.
    if (instance && instance->media && instance->find_parser(parser)) instance->parsers[parser - 1].reset();
}

int32_t mpegDemuxAddStream(mpgdmux_instance_t* instance, int32_t parser, const mpgdmux_stream_settings* settings) {
    return status_of(instance, parser, [&](Instance& self, parser_struct& chosen) {
        stream_struct* stream = find_stream(self, settings);
        if (!stream) return false;
        // The stream is selected before the refusal, so a call without an output fails but still
        // changes the parser's selection.
        if (!settings->output) {
            chosen.loop().select(*stream);
            return self.host.refuse("Invalid output bufstream field");
        }
        chosen.add_stream(*stream, splitter::output_to(*settings->output));
        return true;
    });
}

int32_t mpegDemuxRemoveStream(mpgdmux_instance_t* instance, int32_t parser, const mpgdmux_stream_settings* settings) {
    return status_of(instance, parser, [&](Instance& self, parser_struct& chosen) {
        stream_struct* stream = find_stream(self, settings);
        // Only the program and stream index matter here; the output field is not read.
        if (stream) chosen.remove_stream(*stream);
        return stream != nullptr;
    });
}

int32_t mpegDemuxPush(mpgdmux_instance_t* instance, int32_t parser) {
    // Here 0 is not the failure value: -1 stands for a null instance or an unknown parser, and
    // other answers come unchanged from push_step.
    return result_of(instance, -1, [&](Instance& self) {
        parser_struct* chosen = self.find_parser(parser);
        return chosen ? chosen->push_step() : -1;
    });
}

int32_t mpegDemuxSeek(mpgdmux_instance_t* instance, int32_t parser, int64_t position) {
    return result_of(instance, kFailure, [&](Instance& self) {
        parser_struct* chosen = self.find_parser(parser);
        // An unknown parser is treated as a failed step, so that one mapping covers each outcome.
        const Step step = chosen ? chosen->seek_parser(position) : Step::error;
        return step == Step::done ? kSuccess : step == Step::end_of_data ? kAtEnd : kFailure;
    });
}

int32_t mpegDemuxSleepParser(mpgdmux_instance_t* instance, int32_t parser) {
    return status_of(instance, parser, [](Instance& self, parser_struct& chosen) {
        // A split-read parser has no file to close.
        if (!self.access.is_split_read()) chosen.reader().sleep();
        return true;
    });
}

int32_t mpegDemuxWakeParser(mpgdmux_instance_t* instance, int32_t parser) {
    // The status is whatever the reader answers, with no exception for split reading as in
    // mpegDemuxSleepParser.
    return status_of(instance, parser, [](Instance&, parser_struct& chosen) { return chosen.reader().wake(); });
}

int32_t mpegDemuxUpdateFilesize(mpgdmux_instance_t* instance, int32_t parser, int64_t size) {
    return status_of(instance, parser,
                     [&](Instance& self, parser_struct& chosen) { return self.update_file_size(chosen, size); });
}

int32_t mpegDemuxSetFirstSplitRead(mpgdmux_instance_t* instance, int32_t parser, void* context) {
    return status_of(instance, parser, [&](Instance& self, parser_struct& chosen) {
        // The reader has to drop the position it remembers, because the source is restarted with a
        // new context.
        chosen.reader().forget_source_position();
        self.access.restart_split_read(context);
        return true;
    });
}

int32_t mpegDemuxStreamModeInit(mpgdmux_instance_t* instance, const mpgdmux_sm_init_settings* settings) {
    return status_of(instance, [&](Instance& self) {
        // The settings are checked before their input field, which could not be read through a
        // null pointer.
        if (!settings) return self.host.refuse("Invalid mpgdmux_sm_init_settings paramater");
        if (!settings->input) return self.host.refuse("Invalid input bufstream parameter");
        return self.sm_init(*settings);
    });
}

int32_t mpegDemuxStreamModeAddStream(mpgdmux_instance_t* instance, const mpgdmux_sm_stream_settings* settings) {
    return status_of(instance, [&](Instance& self) {
        // Guards the use of streaming further down, so it has to stay the first check.
        if (!self.check_streaming()) return false;
        // The null test must come first, since has_legal_ids reads through the pointer.
        if (!settings || !has_legal_ids(*settings))
            return self.host.refuse("Invalid mpgdmux_sm_stream_settings paramater");
        if (!settings->output) return self.host.refuse("Invalid output bufstream parameter");
        return self.streaming->sm_add_stream(*settings);
    });
}

int32_t mpegDemuxStreamModeFlush(mpgdmux_instance_t* instance) {
    return status_of(instance, [](Instance& self) {
        if (!self.check_streaming()) return false;
        // Returns nothing to pass on, so the call succeeds once streaming is on and the flush
        // completes.
        self.streaming->sm_flush();
        return true;
    });
}

// Also serves mpegDemuxClose, so it does not ask for stream mode to be on. Any abort value other
// than 0 counts as true.
int32_t mpegDemuxStreamModeDone(mpgdmux_instance_t* instance, uint32_t abort) {
    // The instance ends up closed even when the last pieces cannot be delivered, which has been reported.
    status_of(instance, [&](Instance& self) {
        self.close(abort != 0);
        return true;
    });
    return instance ? kSuccess : kFailure;
}

int32_t mpegDemuxCreateIndex(mpgdmux_instance_t* instance, uint32_t analyse_pictures) {
    return status_of(instance, [&](Instance& self) {
        // The input must be open, since media is dereferenced for the call. Any value of
        // analyse_pictures other than 0 asks for the analysis.
        return self.check_open() && splitter::create_index(self.host, self.access, *self.media, analyse_pictures != 0);
    });
}

int32_t mpegDemuxGetIndexCount(mpgdmux_instance_t* instance, int32_t program, int32_t stream) {
    return result_of(instance, 0, [&](Instance& self) {
        const stream_struct* found = self.check_open() ? self.find_stream(program, stream) : nullptr;
        // A failed lookup, a stream without an index and an empty index all give 0;
        // mpegDemuxGetIndexEntry reports a missing index separately.
        return found && found->index ? static_cast<int32_t>(found->index->count()) : 0;
    });
}

int32_t mpegDemuxGetIndexEntry(mpgdmux_instance_t* instance, int32_t program, int32_t stream, index_entry_struct* entry,
                               uint32_t number) {
    return status_of(instance, [&](Instance& self) {
        if (!self.check_open()) return false;
        if (!entry) return self.host.refuse("Invalid parameter");
        const stream_struct* found = self.find_stream(program, stream);
        if (!found) return false;
        if (!found->index) return self.host.refuse("No index has been created");
        // The number is unsigned, so the upper bound is the only test needed: with a count of 5,
        // entries 0 to 4 can be read.
        if (number >= found->index->count())
            return self.host.refuse("Invalid index number, range is 0 .. %u", found->index->count());
        *entry = found->index->get_index_entry(number);
        return true;
    });
}

void mpegDemuxFreeIndex(mpgdmux_instance_t* instance) {
    // Only the indexes go; the input stays open. A null instance or one without media is left
    // alone.
    if (instance && instance->media)
        instance->media->for_each_stream([](stream_struct& stream) { stream.index.reset(); });
}
