#include "engine/media.h"

#include <algorithm>

namespace engine {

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
    return index >= 0 && index < std::ssize(programs) ? programs[index].get() : nullptr;
}

stream_struct* Media::stream_at(int32_t program_index, int32_t stream_index) const {
    const program_struct* program = program_at(program_index);
    if (!program || stream_index < 0 || stream_index >= std::ssize(program->streams)) return nullptr;
    return program->streams[stream_index];
}

void Media::update_program_durations() {
    for (const auto& program : programs) {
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
