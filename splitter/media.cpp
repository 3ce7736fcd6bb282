/*
 * Turns what is known of an input into the plain structures of the public interface, and builds up
 * its programs and streams. Memory comes from the host that the containers' allocators carry, so
 * the structures need not keep it themselves. The info structures point to the descriptors instead
 * of copying them, and so hold good only while their owner keeps those unchanged.
 */
#include "splitter/media.h"

namespace splitter {

Output output_to(bufstream& stream) {
    const int32_t chunk_size = stream.chunk_size(&stream);
    // One answer selects among three ways. Zero means pulled, with the default chunk size. A
    // positive value is the chunk size. A negative one also keeps the default, but turns down the
    // bytes of packets without a length.
    Output output{&stream, chunk_size == 0};
    if (chunk_size > 0) output.chunk_size = static_cast<size_t>(chunk_size);
    output.takes_no_unbounded_bytes = chunk_size < 0;
    return output;
}

stream_info_struct stream_struct::info() const {
    return {.stream_type = static_cast<uint32_t>(stream_type),
            .stream_kind = static_cast<uint32_t>(kind),
            .pid = pid,
            .stream_id = stream_id,
            .substream_id = substream_id,
            .descriptor_length = static_cast<uint32_t>(descriptors.size()),
            .descriptors = descriptors.data(),
            .pes_scrambling = pes_scrambling,
            .ts_scrambling = ts_scrambling,
            .mpeg1_stream = is_mpeg1};
}

void program_struct::add_stream(stream_struct stream, const char* no_memory_message) {
    const common::Host& host = *streams.get_allocator().host;
    if (streams.size() < kMaxStreams) streams.push_back(host.make<stream_struct>(no_memory_message, std::move(stream)));
}

program_info_struct program_struct::info() const {
    return {.program_number = program_number,
            .pmt_pid = pmt_pid,
            .pcr_pid = pcr_pid,
            .stream_count = static_cast<int32_t>(streams.size()),
            .section_syntax_indicator = section_syntax_indicator,
            .private_indicator = private_indicator,
            .program_info_length = static_cast<uint32_t>(descriptors.size()),
            .program_descriptors = descriptors.data()};
}

program_struct& Media::add_program(const char* no_memory_message) {
    const common::Host& host = *programs.get_allocator().host;
    // The vector holds pointers, so this reference stays valid when more programs are added.
    return *programs.emplace_back(host.make<program_struct>(no_memory_message, host));
}

program_struct& Media::add_single_program(stream_struct stream) {
    program_struct& program = add_program("Unable to allocate %d bytes for a program structure");
    program.add_stream(std::move(stream), kNoStreamMessage);
    return program;
}

void Media::set_data_bounds(int64_t start, int64_t end) {
    // `end` is exclusive but stored as the last position: 1000 is kept as 999, and data_end()
    // gives 1000 again. A start of 1200 would be drawn back to 1000, which leaves an empty range.
    files.data_start = std::min(start, end);
    files.data_end = end - 1;
}

mpgdmux_file_info_struct Media::info() const {
    return {.program_count = static_cast<int32_t>(programs.size()),
            .system_stream_type = static_cast<int32_t>(system_type),
            .title_count = title_count,
            .angle_count = angle_count,
            .file_size = files.total_size(),
            .ts_packet_size = static_cast<int32_t>(ts_packet_size),
            .flags = prefixed_ac3 ? KV_FILE_AC3_PREFIXED : 0,
            .data_start = files.data_start,
            .data_end = data_end()};
}

}  // namespace splitter
