// The functions that make, feed and move parsers.
#include <cstring>

#include "engine/api/instance.h"
#include "engine/demux/attachment.h"
#include "engine/demux/delivery.h"
#include "engine/seek/seek.h"

using namespace engine;

namespace {

// Numbers handed to the host start at 1, which leaves 0 free to mean that no parser was made.
constexpr int32_t kNoParser = 0;

/// The two numbers that a record begins with, of which a host need not pass more.
std::array<int32_t, 2> leading_numbers(const void* record) {
    // Copies eight bytes and touches nothing behind them, so the pointer may lead to a record
    // shorter than the settings type it is declared as.
    std::array<int32_t, 2> numbers{};
    std::memcpy(numbers.data(), record, sizeof numbers);
    return numbers;
}

bool check_record(const Instance& instance, const void* record) {
    return record != nullptr || instance.host.refuse("Invalid parameter");
}

/// In streaming mode there is only one parser, which has no number.
parser_struct* check_psi_parser(Instance& instance, int32_t number) {
    // The number is ignored in streaming mode. Otherwise it must name an existing parser, or null
    // comes back after a report.
    return instance.streaming ? &instance.streaming->parser() : instance.check_parser_number(number);
}

}  // namespace

// Gives out the lowest free number, so a freed one is used again: with parsers 1 and 3 in place,
// the new one is 2.
int32_t mp2DemuxNewParser(mp2dmux_instance_t* instance, const mp2dmux_parser_settings* settings) {
    return answer(instance, kNoParser, [&] {
        if (!instance->check_file_mode() || !check_record(*instance, settings)) return kNoParser;
        // The loop ends without a bound of its own, because parser_at answers null beyond
        // kMaxParsers. With all 64 in use it stops at 65, which the next check catches.
        int32_t number = 1;
        while (instance->parser_at(number)) ++number;
        if (number > Instance::kMaxParsers) {
            instance->host.error("The maximum (%d) number or parsers have been created", Instance::kMaxParsers);
            return kNoParser;
        }
        // init_parser can come back empty. The slot then stays free, and the answer is kNoParser.
        instance->parsers[number - 1] = init_parser(instance->setup, instance->media, *settings);
        return instance->parser_at(number) ? number : kNoParser;
    });
}

// Has no result to give. Without an instance or an open file it does nothing and reports nothing,
// which covers streaming mode too, while check_parser_number reports a bad number.
void mp2DemuxFreeParser(mp2dmux_instance_t* instance, int32_t parser) {
    if (instance && instance->is_open && instance->check_parser_number(parser)) instance->parsers[parser - 1].reset();
}

int32_t mp2DemuxAddStream(mp2dmux_instance_t* instance, int32_t parser, const mp2dmux_stream_settings* settings) {
    return status(instance, [&] {
        parser_struct* found = instance->check_parser(parser);
        return found && check_record(*instance, settings) && add_stream(*found, *settings);
    });
}

int32_t mp2DemuxRemoveStream(mp2dmux_instance_t* instance, int32_t parser, const mp2dmux_stream_settings* settings) {
    return status(instance, [&] {
        parser_struct* found = instance->check_parser(parser);
        if (!found || !check_record(*instance, settings)) return false;
        // Only the program and stream numbers at the head of the record count here; its output and
        // flags are not read.
        const auto [program_index, stream_index] = leading_numbers(settings);
        return remove_stream(*found, program_index, stream_index);
    });
}

// Passes on what push_step answers: a positive number for progress, or one of the kPush codes.
int32_t mp2DemuxPush(mp2dmux_instance_t* instance, int32_t parser) {
    return answer(instance, kPushFailed, [&] {
        parser_struct* found = instance->check_parser(parser);
        return found ? push_step(*found) : kPushFailed;
    });
}

// The seek's own result goes to the host as a number, not reduced to success or failure.
int32_t mp2DemuxSeekPos(mp2dmux_instance_t* instance, int32_t parser, int64_t position) {
    return answer(instance, kFailure, [&] {
        parser_struct* found = instance->check_parser(parser);
        return found ? static_cast<int32_t>(seek_parser(*found, position)) : kFailure;
    });
}

int32_t mp2DemuxSeekTime(mp2dmux_instance_t* instance, mp2dmux_seek_settings* settings) {
    return answer(instance, kFailure, [&] {
        if (!settings || !instance->check_file_mode()) return kFailure;
        // Uses parser_at instead of check_parser, so that a bad number is reported in words that
        // fit a seek.
        parser_struct* found = instance->parser_at(settings->parser);
        if (!found) instance->host.error("Invalid parser number for seek operation");
        return found ? static_cast<int32_t>(seek_time(*found, *settings)) : kFailure;
    });
}

int32_t mp2DemuxSleepParser(mp2dmux_instance_t* instance, int32_t parser) {
    return status(instance, [&] {
        parser_struct* found = instance->check_parser(parser);
        if (found) found->sleep_parser();
        return found != nullptr;
    });
}

int32_t mp2DemuxWakeParser(mp2dmux_instance_t* instance, int32_t parser) {
    return status(instance, [&] {
        parser_struct* found = instance->check_parser(parser);
        return found && found->wake_parser();
    });
}

int32_t mp2DemuxAddPSICallback(mp2dmux_instance_t* instance, const mp2dmux_psi_callback_settings* settings) {
    return status(instance, [&] {
        // Must come before the fields are read, among them the parser number that check_psi_parser
        // needs.
        if (!check_record(*instance, settings)) return false;
        // One of the two callbacks is enough.
        if (!settings->data_callback && !settings->record_callback)
            return instance->host.refuse("Invalid callback pointer");
        parser_struct* found = check_psi_parser(*instance, settings->parser);
        if (found) found->psi_callbacks.add_psi_callback(*settings);
        return found != nullptr;
    });
}

int32_t mp2DemuxRemovePSICallback(mp2dmux_instance_t* instance, const mp2dmux_psi_callback_settings* settings) {
    return status(instance, [&] {
        if (!check_record(*instance, settings)) return false;
        // A callback is removed by its pid alone. The callback pointers in the record are not
        // looked at.
        const auto [parser, pid] = leading_numbers(settings);
        parser_struct* found = check_psi_parser(*instance, parser);
        if (found) found->psi_callbacks.remove_psi_callback(static_cast<uint32_t>(pid));
        return found != nullptr;
    });
}
