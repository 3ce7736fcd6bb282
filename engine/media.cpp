/*
 * Looks up programs and streams in what is known about one input, and fills the records that the
 * host gets. A program lists its streams as plain pointers into the one list that the Media owns,
 * so several programs can list the same stream. Lookups by index go through a program's list,
 * while those by pid or id search the owned list and know nothing of programs.
 */
#include "engine/media.h"

#include <algorithm>
#include <unordered_set>

namespace engine {
namespace {

template <typename Matches>
stream_struct* find_stream(const Media& media, Matches&& matches) {
    // The pointer returned is borrowed: the Media still owns the stream.
    for (const auto& stream : media.streams)
        if (matches(*stream)) return stream.get();
    return nullptr;
}

}  // namespace

mp2dmux_program_info_struct program_struct::describe() const {
    return {
        .program_number = program_number,
        .pmt_pid = pmt_pid,
        .pcr_pid = pcr_pid,
        .stream_count = static_cast<uint32_t>(streams.size()),
        .angle_count = static_cast<uint32_t>(angles.size()),
        .section_syntax_indicator = section_syntax_indicator,
        .private_indicator = private_indicator,
        .program_info_length = static_cast<uint32_t>(descriptors.size()),
        .program_descriptors = descriptors.data(),
        .duration = duration,
    };
}

program_struct* Media::program_at(int32_t index) const {
    // std::ssize is signed, so a negative index is compared as it stands instead of turning into a
    // huge unsigned number.
    return index >= 0 && index < std::ssize(programs) ? programs[index].get() : nullptr;
}

stream_struct* Media::stream_at(int32_t program_index, int32_t stream_index) const {
    const program_struct* program = program_at(program_index);
    if (!program || stream_index < 0 || stream_index >= std::ssize(program->streams)) return nullptr;
    return program->streams[stream_index];
}

StreamAddress Media::check_stream(const common::Host& host, int32_t program_index, int32_t stream_index) const {
    stream_struct* stream = stream_at(program_index, stream_index);
    // The program is tested first, because the message about the stream reads the program's list.
    // The address keeps the host's indices even when its stream is null.
    if (const program_struct* program = program_at(program_index); !program) {
        host.error("Invalid program number, range is 0 .. %d", common::message_size(programs.size()));
    } else if (!stream) {
        host.error("Invalid stream number, range is 0 .. %d", common::message_size(program->streams.size()));
    }
    return {stream, program_index, stream_index};
}

stream_struct* Media::find_stream_by_pid(uint32_t pid) const {
    return find_stream(*this, [&](const stream_struct& stream) { return stream.pid == pid; });
}

stream_struct* Media::find_stream_by_id(uint32_t stream_id) const {
    return find_stream(*this, [&](const stream_struct& stream) { return stream.stream_id == stream_id; });
}

stream_struct* Media::find_stream_by_substream(uint32_t stream_id, uint32_t substream_id) const {
    return find_stream(*this, [&](const stream_struct& stream) {
        return stream.stream_id == stream_id && stream.substream_id == substream_id;
    });
}

std::vector<StreamAddress> Media::addresses() const {
    std::vector<StreamAddress> found;
    std::unordered_set<const stream_struct*> seen;
    for (int32_t program = 0; program < std::ssize(programs); ++program) {
        for (int32_t index = 0; stream_struct * stream : programs[program]->streams) {
            // The index moves on for a repeated stream too, since it is a position in the
            // program's list. With programs {A, B} and {B, C}, the result is A at (0, 0), B at (0,
            // 1) and C at (1, 1).
            if (seen.insert(stream).second) found.push_back({stream, program, index});
            ++index;
        }
    }
    return found;
}

void Media::update_program_durations() {
    for (const auto& program : programs) {
        // Starting from 0 drops the result of an earlier call, so durations can also shrink. A
        // program without streams ends with 0.
        program->duration = 0;
        for (const stream_struct* stream : program->streams)
            program->duration = std::max(program->duration, stream->extent.duration);
    }
}

mp2dmux_file_info_struct Media::describe() const {
    return {
        .program_count = static_cast<uint32_t>(programs.size()),
        .system_stream_type = static_cast<uint32_t>(system_type),
        .file_size = files.total_size(),
        .ts_packet_size = ts_packet_size,
        .flags = (prefixed_ac3 ? KV_FILE_AC3_PREFIXED : 0) | (index_built ? KV_FILE_INDEXED : 0),
    };
}

}  // namespace engine
