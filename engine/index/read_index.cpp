#include "engine/index/read_index.h"

#include "engine/index/file_format.h"
#include "engine/index/finalize.h"
#include "engine/index/legacy_index.h"

namespace engine {
namespace {

using namespace index_file;

constexpr const char* kUnknownBlockMessage = "Unknown index identifier";
constexpr const char* kNewerVersionMessage = "Cannot handle the index format version";

int64_t ticks_of(int64_t stored, uint32_t flags, EntryFlag presence) {
    using namespace common;
    // Times before 0 are those of streams that begin before the time line of their play list or title.
    if ((flags & presence) == 0 || !is_time(stored)) return kNoTime;
    if ((flags & kIn27MHz) != 0) return std::clamp(stored, -kMaxStoredValue, kMaxStoredValue);
    if ((flags & kIn90kHz) != 0) {
        constexpr int64_t kMaxTimestamp = kMaxStoredValue / kTicksPerTimestamp;
        return std::clamp(stored, -kMaxTimestamp, kMaxTimestamp) * kTicksPerTimestamp;
    }
    const double ticks = static_cast<double>(stored) * (double{kTicksPerSecond} / kReferenceUnitsPerSecond);
    return ticks < 0 ? -rounded(-ticks) : rounded(ticks);
}

au_index_entry_struct entry_from(const stream_struct& stream, const kvidx_au_entry_t& stored) {
    uint32_t flags = (stored.flags & kIsDiscontinuity) != 0 ? AU_DISCONTINUITY : 0U;
    for (size_t bit = 0; stream.is_video() && bit < kPictureFlags.size(); ++bit)
        if ((stored.flags >> bit & 1) != 0) flags |= kPictureFlags[bit];
    if (stream.is_random_access(flags)) flags |= AU_RANDOM_ACCESS;
    return {.position = bounded_position(stored.position),
            .offset = stored.offset,
            .flags = flags,
            .pts = ticks_of(stored.pts, stored.flags, kHasPts),
            .presentation_time = ticks_of(stored.presentation_time, stored.flags, kHasPresentationTime),
            .duration = static_cast<double>(stream.get_au_duration(flags))};
}

/// The bytes of a block after its header; more than any file has when the header's counts overflow.
uint64_t body_size(const stream_index_header_struct& header) {
    const uint64_t prefix = uint64_t{header.format_size} + header.config_length;
    if (header.entry_size != 0 && header.entry_count > (UINT64_MAX - prefix) / header.entry_size) return UINT64_MAX;
    return prefix + header.entry_count * header.entry_size;
}

class IndexFileReader {
public:
    IndexFileReader(const common::Host& host, Media& media) : host_(host), media_(media) {}

    bool read_index_file(IndexInput& input) {
        index_file_header_struct header;
        if (!read_index_file_header(input, header)) return false;
        for (int block = 0; block < header.block_count; ++block) {
            const std::optional<Tag> tag = input.peek<Tag>();
            if (!tag) return host_.refuse("Unexpected EOF while reading from index bufstream");
            if (tag != kStreamTag && tag != kExternalTag) return host_.refuse(kUnknownBlockMessage);
            if (!(tag == kStreamTag ? read_stream_index_block(input, /*is_external=*/false)
                                    : read_external_index(input)))
                return false;
        }
        return true;
    }

private:
    bool read_index_file_header(IndexInput& input, index_file_header_struct& header) {
        if (!input.read(header)) return host_.refuse("Unable to read the file header from the index bufstream");
        if (header.version > kVersion) return host_.refuse(kNewerVersionMessage);
        has_offsets_ = header.system_code != SystemCode::elementary;
        // The media may have been renamed or moved, so its name does not count.
        return header.name_length == 0 ||
               read_name(input, header.name_length, "Unable to allocate %d bytes for a media name buffer");
    }

    /// The name with a terminator that serves both widths.
    std::optional<common::HostBuffer> read_name(IndexInput& input, size_t length, const char* no_memory_message) {
        std::optional<std::vector<uint8_t>> name = input.read_counted(length);
        if (!name) {
            host_.error("Unable to read media name from index bufstream");
            return std::nullopt;
        }
        name->resize(length + sizeof(char16_t));
        return common::HostBuffer(host_, *name, no_memory_message);
    }

    stream_struct* find_stream(const stream_index_header_struct& header) const {
        if ((header.identification & kByPid) != 0) return media_.find_stream_by_pid(header.pid);
        if ((header.identification & kBySubstreamId) == 0) return media_.find_stream_by_id(header.stream_id);
        return media_.find_stream_by_substream(header.stream_id, header.substream_id);
    }

    bool read_stream_index_block(IndexInput& input, bool is_external) {
        stream_index_header_struct header;
        if (!input.read(header)) return host_.refuse("Unable to read the index header from index bufstream");
        if (header.tag != kStreamTag) return host_.refuse(kUnknownBlockMessage);
        if (header.version > kVersion) return host_.refuse(kNewerVersionMessage);
        const bool has_units = header.entry_kind == kAccessUnitEntries;
        if (has_units && header.entry_version > kVersion)
            return host_.refuse("Cannot handle the index au format version");

        stream_struct* stream = has_units ? find_stream(header) : nullptr;
        if (!stream) return is_external || input.skip_index_bytes(host_, body_size(header));
        return input.skip_index_bytes(host_, uint64_t{header.format_size} + header.config_length) &&
               common::reporting(host_, kNoIndexVectorMessage,
                                 [&] { return read_index_entries(input, *stream, header.entry_count); });
    }

    bool read_index_entries(IndexInput& input, stream_struct& stream, uint64_t count) {
        std::vector<au_index_entry_struct>& entries = stream.index.emplace(StreamIndex{}).entries;
        while (entries.size() < count) {
            kvidx_au_entry_t stored;
            if (!input.read(stored))
                return host_.refuse("Unable to read a kvidx_au_entry_t structure from index bufstream");
            if (!has_offsets_) stored.offset = 0;
            stream.has_b_pictures |= entries.emplace_back(entry_from(stream, stored)).has(AU_B_PICTURE);
        }
        return true;
    }

    bool read_external_index(IndexInput& input) {
        constexpr const char* kCannotOpenMessage = "Unable to open external index file";
        external_index_header_struct header{};
        if (!input.read(header)) return host_.refuse("Unable to read the external header from index bufstream");
        if (header.version > kVersion) return host_.refuse("Cannot handle the external index format version");
        if (header.name_length == 0) return host_.refuse("Invalid external name length");
        const std::optional<common::HostBuffer> name =
            read_name(input, header.name_length, "Unable to allocate %d bytes for an external index name buffer");
        if (!name) return false;

        platform::PathView path = reinterpret_cast<const char*>(name->data());
        if ((header.flags & kWideName) != 0) {
            // Half a character would push the terminator out of the buffer.
            if (header.name_length % sizeof(char16_t) != 0) name->data()[header.name_length - 1] = 0;
            path = reinterpret_cast<const char16_t*>(name->data());
        }
        const auto file =
            common::reporting(host_, kCannotOpenMessage, [] { return std::make_unique<index_file_reader_struct>(); });
        if (!file->open(path)) return host_.refuse(kCannotOpenMessage);
        IndexInput external(file->stream());
        return read_stream_index_block(external, /*is_external=*/true);
    }

    const common::Host& host_;
    Media& media_;
    bool has_offsets_ = false;
};

bool read_entries(const Setup& setup, Media& media, IndexInput input) {
    const std::optional<Tag> tag = input.peek<Tag>();
    if (!tag) return setup.host.refuse(kUnknownIndexMessage);
    if (tag == kFileTag) return IndexFileReader(setup.host, media).read_index_file(input);
    bufstream* second = setup.settings.legacy_index_bs;
    return read_legacy_index(setup.host, media, input) &&
           (!second || read_legacy_index(setup.host, media, IndexInput(*second)));
}

void remove_streams_without_entries(Media& media) {
    const auto has_none = [](const auto& stream) { return !stream->index || stream->index->entries.empty(); };
    for (const auto& program : media.programs) std::erase_if(program->streams, has_none);
    std::erase_if(media.streams, has_none);
}

}  // namespace

bool read_index(const Setup& setup, Media& media, bufstream& source) {
    setup.host.info("Reading index...");
    if (!read_entries(setup, media, IndexInput(source))) return false;
    remove_streams_without_entries(media);
    common::reporting(setup.host, kNoTemporaryIndexMessage, [&] {
        for (const auto& stream : media.streams)
            if (std::optional<StreamIndex>& index = stream->index) finalize_loaded_index(*stream, *index);
    });
    media.index_built = true;
    return true;
}

}  // namespace engine
