#include "engine/index/legacy_index.h"

namespace engine {
namespace {

using Entry = au_index_entry_struct;
using Tag = std::array<char, 4>;

constexpr Tag kVideoTag{'V', 'I', 'N', 'F'};
constexpr Tag kAudioTag{'A', 'I', 'N', 'F'};
/// From this mode on, a header names its stream by the PID.
constexpr int32_t kTransportMode = 3;

#pragma pack(push, 1)

struct legacy_video_index_header_struct {
    Tag tag;
    uint32_t size;
    int32_t mode;
    uint32_t stream_id;
    uint32_t pid;
    std::array<uint8_t, 234> unused;
};
static_assert(sizeof(legacy_video_index_header_struct) == 254);

struct LegacyVideoEntry {
    int64_t position;
    uint8_t ordinal;
    uint8_t picture_type;
    int16_t order;
    std::array<uint8_t, 12> unused;
    int64_t time;
};
static_assert(sizeof(LegacyVideoEntry) == 32);

struct legacy_audio_index_header_struct {
    Tag tag;
    uint32_t size;
    int32_t mode;
    uint32_t stream_id;
    int32_t substream_id;
    uint32_t pid;
    std::array<uint8_t, 184> unused;
};
static_assert(sizeof(legacy_audio_index_header_struct) == 208);

struct LegacyAudioEntry {
    int64_t position;
    uint32_t ordinal;
    int64_t time;
};
static_assert(sizeof(LegacyAudioEntry) == 20);

#pragma pack(pop)

template <typename Stored>
Entry entry_from(const stream_struct& stream, const Stored& stored, uint32_t flags) {
    const int64_t time = std::clamp(int64_t{stored.time}, kNoTime, kMaxStoredValue);
    return {.position = bounded_position(stored.position),
            .offset = stored.ordinal,
            .flags = flags,
            .pts = time,
            .presentation_time = time,
            .duration = static_cast<double>(stream.get_au_duration(flags))};
}

std::vector<Entry>& begin_legacy_index(stream_struct& stream) {
    return stream.index.emplace(StreamIndex{.is_legacy = true}).entries;
}

std::pair<int64_t, uint32_t> place_of(const Entry& entry) {
    return {entry.position, entry.offset};
}

void insert_pending_b_entries(std::vector<Entry>& entries, std::vector<Entry>& pending) {
    std::ranges::stable_sort(pending, {}, place_of);
    entries.insert(entries.end(), pending.begin(), pending.end());
    pending.clear();
}

/// The block lists B pictures as they are presented; the index has them as the stream does.
void read_legacy_video_entries(stream_struct& stream, IndexInput& input) {
    std::vector<Entry>& entries = begin_legacy_index(stream);
    std::vector<Entry> pending;
    bool has_i_picture = false;
    for (LegacyVideoEntry stored{}; input.read(stored);) {
        uint32_t flags = 0;
        if (stored.picture_type == KV_PICTURE_I) {
            const bool is_first = !std::exchange(has_i_picture, true);
            flags = is_first || !stream.has_nal_units() ? AU_I_PICTURE | AU_IDR : AU_I_PICTURE;
        }
        if (stored.picture_type == KV_PICTURE_P) flags = AU_P_PICTURE;
        if (stored.picture_type == KV_PICTURE_B) flags = AU_B_PICTURE;
        Entry entry = entry_from(stream, stored, flags);
        entry.order = stored.order;

        if (entry.has(AU_B_PICTURE)) {
            stream.has_b_pictures = true;
            pending.push_back(entry);
            continue;
        }
        if (!pending.empty() && place_of(pending.front()) < place_of(entry)) insert_pending_b_entries(entries, pending);
        entries.push_back(entry);
        insert_pending_b_entries(entries, pending);
    }
    insert_pending_b_entries(entries, pending);
}

bool read_legacy_video(const common::Host& host, Media& media, IndexInput& input) {
    legacy_video_index_header_struct header{};
    if (!input.read(header)) return host.refuse("Unable to read an video header from the index bufstream");
    if (header.size != sizeof header) return host.refuse("Unkown video index header size");
    stream_struct* stream = header.mode >= kTransportMode ? media.find_stream_by_pid(header.pid)
                                                          : media.find_stream_by_id(header.stream_id);
    if (!stream) return host.refuse("Unknown video index stream");
    read_legacy_video_entries(*stream, input);
    return true;
}

stream_struct* find_audio_stream(const Media& media, const legacy_audio_index_header_struct& header) {
    if (header.mode >= kTransportMode) return media.find_stream_by_pid(header.pid);
    if (header.substream_id <= 0) return media.find_stream_by_id(header.stream_id);
    return media.find_stream_by_substream(header.stream_id, static_cast<uint32_t>(header.substream_id));
}

bool read_legacy_audio(const common::Host& host, Media& media, IndexInput& input) {
    legacy_audio_index_header_struct header{};
    if (!input.read(header)) return host.refuse("Unable to read an audio header from the index bufstream");
    if (header.size != sizeof header) return host.refuse("Unkown audio index header size");
    stream_struct* stream = find_audio_stream(media, header);
    if (!stream) return host.refuse("Unknown audio index stream");
    std::vector<Entry>& entries = begin_legacy_index(*stream);
    for (LegacyAudioEntry stored{}; input.read(stored);) entries.push_back(entry_from(*stream, stored, 0));
    return true;
}

}  // namespace

bool read_legacy_index(const common::Host& host, Media& media, IndexInput input) {
    const std::optional<Tag> tag = input.peek<Tag>();
    if (tag != kVideoTag && tag != kAudioTag) return host.refuse(kUnknownIndexMessage);
    return common::reporting(host, kNoIndexVectorMessage, [&] {
        return tag == kVideoTag ? read_legacy_video(host, media, input) : read_legacy_audio(host, media, input);
    });
}

}  // namespace engine
