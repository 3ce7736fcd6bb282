/*
 * Works out which audio and subpicture streams a title has. list_title_streams joins what the
 * program chains offer with the IFO's attributes, and find_streams_in_title then strikes out those
 * whose packets do not turn up in the cells soon enough. Streams are matched by their StreamIds,
 * so the ids built here must equal what ids_of makes of a packet.
 */
#include "container/dvd/title_streams.h"

#include <algorithm>

namespace container {
namespace {

using common::StreamClass;

// The first byte holds the coding in its top three bits and the language type in bits 2 and 3:
// 0x84 is LPCM with a language, in bytes 2 and 3. Codings 1 and 5 give nothing.
std::optional<TitleStream> audio_stream(common::Bytes attributes, uint8_t number) {
    enum Coding : uint8_t { ac3 = 0, mpeg1 = 2, mpeg2 = 3, lpcm = 4, dts = 6, mode_7 = 7 };
    const bool has_language = (attributes[0] >> 2 & 3) == 1;
    const common::Bytes language = attributes.subspan(2, has_language ? 2 : 0);
    const auto substream = [&](StreamClass stream_class, uint8_t first) {
        return TitleStream{stream_class, {kPrivateStream1, static_cast<uint8_t>(first + number)}, language};
    };
    switch (attributes[0] >> 5) {
        case ac3: return substream(StreamClass::ac3, kFirstAc3Substream);
        case mpeg1:
        // MPEG audio has stream ids of its own; the other codings share private stream 1 and need
        // a substream id.
        case mpeg2: return TitleStream{StreamClass::audio, {static_cast<uint8_t>(kFirstAudioId + number)}, language};
        case lpcm: return substream(StreamClass::lpcm, kFirstLpcmSubstream);
        case dts: return substream(StreamClass::dts, kFirstDtsSubstream);
        case mode_7: return substream(StreamClass::dvd_audio_mode_7, kFirstMode7Substream);
        default: return std::nullopt;
    }
}

std::optional<TitleStream> find_audio(const Ifo& ifo, const Title& title, size_t index) {
    // The first chain that offers the stream decides, even when its coding then turns out to be
    // unknown.
    for (const ProgramChain& chain : title.chains)
        if (const std::optional<uint8_t> number = chain.audio_number(index))
            return audio_stream(ifo.audio_attributes(index), *number);
    return std::nullopt;
}

std::optional<TitleStream> find_subpicture(const Title& title, size_t index) {
    for (const ProgramChain& chain : title.chains) {
        if (const std::optional<uint8_t> number = chain.subpicture_number(index))
            return TitleStream{.stream_class = StreamClass::subpicture,
                               .ids = {kPrivateStream1, static_cast<uint8_t>(kFirstSubpictureSubstream + *number)},
                               .palette = chain.palette()};
    }
    return std::nullopt;
}

/// The first subtitle of a film can be minutes away.
int64_t scan_window(const TitleStream& stream, int32_t scan_size_mb) {
    constexpr int32_t kAudioWindow = 10, kSubpictureWindow = 500;
    const int32_t by_class = stream.stream_class == StreamClass::subpicture ? kSubpictureWindow : kAudioWindow;
    // A positive size replaces both windows: 20 means 20 MiB for audio and subpictures alike.
    return (scan_size_mb > 0 ? scan_size_mb : by_class) * int64_t{common::kMiB};
}

}  // namespace

bool check_unscrambled(const common::Host& host, Reader& reader) {
    const std::optional<SystemPacket> video = find_packet(
        reader, 0, kNoLimit, [](const SystemPacket& packet) { return packet.stream_id() == kFirstVideoId; });
    return (video && pes_scrambling_of(video->bytes) == 0) || host.refuse("Encrypted files are not supported");
}

std::vector<TitleStream> list_title_streams(const Ifo& ifo, const Title& title) {
    std::vector<TitleStream> streams;
    const auto add = [&](const std::optional<TitleStream>& stream) {
        // Two indices may lead to the same packets; the first keeps its place and its language.
        if (stream && std::ranges::count(streams, stream->ids, &TitleStream::ids) == 0) streams.push_back(*stream);
    };
    for (size_t index = 0; index < ifo.audio_count(); ++index) add(find_audio(ifo, title, index));
    for (size_t index = 0; index < ifo.subpicture_count(); ++index) add(find_subpicture(title, index));
    return streams;
}

bool find_streams_in_title(Reader& reader, const CellList& cells, int32_t scan_size_mb,
                           std::vector<TitleStream>& streams) {
    // This copy shrinks as streams are found or their windows run out, and the scan ends once it
    // is empty.
    std::vector<TitleStream> sought = streams;
    std::vector<StreamIds> found;
    int64_t size_before = 0;
    for (auto cell = cells.begin(); cell != cells.end() && !sought.empty(); size_before += (cell++)->size()) {
        find_packet(reader, cell->first_byte, cell->last_byte, [&](const SystemPacket& packet) {
            // Distance runs along the title: 5 MiB into the second cell, after a first of 6 MiB,
            // is 11 MiB and past the audio window.
            const int64_t distance = size_before + packet.position - cell->first_byte;
            const StreamIds ids = ids_of(packet);
            // Windows close before the match, so a packet exactly at the limit no longer counts.
            std::erase_if(sought, [&](const auto& stream) { return distance >= scan_window(stream, scan_size_mb); });
            if (std::erase_if(sought, [&](const auto& stream) { return stream.ids == ids; }) > 0) found.push_back(ids);
            return sought.empty();
        });
    }
    std::erase_if(streams, [&](const TitleStream& stream) { return std::ranges::count(found, stream.ids) == 0; });
    // After a failed read the list has already been cut down, so it is only meaningful when the
    // answer is true.
    return !reader.failed();
}

}  // namespace container
