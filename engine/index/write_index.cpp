#include "engine/index/write_index.h"

#include "common/bufstream_output.h"
#include "engine/index/file_format.h"

namespace engine {
namespace {

using namespace index_file;
using common::Bytes;

SystemCode system_code_of(SystemType type) {
    switch (type) {
        case SystemType::mpeg1_system: return SystemCode::mpeg1_system;
        case SystemType::program_stream: return SystemCode::program_stream;
        case SystemType::transport_stream: return SystemCode::transport_stream;
        case SystemType::pva: return SystemCode::pva;
        default: return SystemCode::elementary;
    }
}

/// With its terminator, as far as a length field reaches.
Bytes bytes_of_name(const container::Path& name) {
    return std::visit(
        []<typename Char>(const Char* text) {
            const size_t count = std::min(std::char_traits<Char>::length(text) + 1, UINT16_MAX / sizeof(Char));
            return Bytes(reinterpret_cast<const uint8_t*>(text), count * sizeof(Char));
        },
        name.view());
}

struct FormatBlockLayout {
    uint16_t size;
    const char* failure_message;
};

FormatBlockLayout layout_of(MediaKind kind) {
    switch (kind) {
        case MediaKind::video: return {104, "Unable to write video stream format data to bufstream"};
        case MediaKind::audio: return {52, "Unable to write audio stream format data to bufstream"};
        case MediaKind::subtitle: return {80, "Unable to write subtitle stream format data to bufstream"};
        default: return {64, "Unable to write private stream format data to bufstream"};
    }
}

kvidx_au_entry_t stored_entry(const au_index_entry_struct& entry, bool is_video) {
    uint32_t flags = kIn27MHz;
    const auto stored_time = [&](int64_t time, EntryFlag presence) {
        if (!common::is_time(time)) return int64_t{0};
        flags |= presence;
        return time;
    };
    const int64_t pts = stored_time(entry.pts, kHasPts);
    const int64_t presentation_time = stored_time(entry.presentation_time, kHasPresentationTime);
    if (entry.has(AU_DISCONTINUITY)) flags |= kIsDiscontinuity;
    for (size_t bit = 0; is_video && bit < kPictureFlags.size(); ++bit)
        if (entry.has(kPictureFlags[bit])) flags |= 1U << bit;
    return {flags, entry.offset, entry.position, pts, presentation_time};
}

class IndexWriter {
public:
    IndexWriter(const common::Host& host, const Media& media, bufstream& output)
        : host_(host), media_(media), output_(output) {}

    bool write_file_header() {
        // A stream that programs share has a block under each of them.
        size_t block_count = 0;
        for (const auto& program : media_.programs)
            for (const stream_struct* stream : program->streams) block_count += stream->index ? 1 : 0;

        const container::Path& path = media_.files[0].name;
        const Bytes name = bytes_of_name(path);
        const index_file_header_struct header{
            .flags = path.is_wide() ? kWideName : 0,
            .system_code = system_code_of(media_.system_type),
            .block_count = static_cast<uint16_t>(block_count),
            .name_length = static_cast<uint16_t>(name.size()),
        };
        return write_record(header, "Unable to write index file header to bufstream") &&
               write(name, "Unable to write index filename to bufstream");
    }

    bool write_stream_index_block(const program_struct& program, const stream_struct& stream,
                                  const StreamIndex& index) {
        const FormatBlockLayout layout = layout_of(stream.kind);
        const Bytes config = stream.format.Config();
        stream_index_header_struct header = identify(program, stream);
        header.entry_count = index.entries.size();
        header.format_size = layout.size;
        header.config_length = static_cast<uint16_t>(config.size());

        const auto write_entry = [&](const au_index_entry_struct& entry) {
            kvidx_au_entry_t stored = stored_entry(entry, stream.is_video());
            if (media_.is_elementary()) stored.offset = 0;
            return write_record(stored, "Unable to write index entry to bufstream");
        };
        return write_record(header, "Unable to write stream index header to bufstream") &&
               write(Bytes(stream.format_block.bytes, layout.size), layout.failure_message) &&
               (config.empty() || write(config, "Unable to write stream decoder config data to bufstream")) &&
               std::ranges::all_of(index.entries, write_entry);
    }

private:
    stream_index_header_struct identify(const program_struct& program, const stream_struct& stream) const {
        stream_index_header_struct header{
            .identification = kByStreamId, .format_code = stream.format_code, .stream_id = stream.stream_id};
        if (media_.system_type == SystemType::transport_stream) {
            header.identification |= kByProgram | kByPid;
            header.program_number = program.program_number;
            header.pid = stream.pid;
        } else if (stream.substream_id != 0) {
            header.identification |= kBySubstreamId;
            header.substream_id = stream.substream_id;
        }
        return header;
    }

    bool write(Bytes bytes, const char* failure_message) {
        return common::write_bytes(output_, bytes) || host_.refuse(failure_message);
    }

    template <typename Record>
    bool write_record(const Record& record, const char* failure_message) {
        return write({reinterpret_cast<const uint8_t*>(&record), sizeof record}, failure_message);
    }

    const common::Host& host_;
    const Media& media_;
    bufstream& output_;
};

}  // namespace

bool write_index(const common::Host& host, const Media& media, bufstream& output) {
    IndexWriter writer(host, media, output);
    if (!writer.write_file_header()) return false;
    for (const auto& program : media.programs)
        for (const stream_struct* stream : program->streams)
            if (stream->index && !writer.write_stream_index_block(*program, *stream, *stream->index)) return false;
    return true;
}

}  // namespace engine
