/*
 * Finds out what kind of input the reader holds and fills the Media with its streams. The Detector
 * first bounds the data, turns down foreign formats and skips an ID3 tag, then tests for formats
 * at the start of the data, and searches further in only if none claims it there. A claim and the
 * presence of streams are kept apart, so a recognized container without streams ends the search.
 * Once the system type is known, trim_data_end can move the end of the data.
 */
#include "engine/open/detection.h"

#include "container/discovery/data_bounds.h"
#include "container/discovery/last_packet.h"
#include "container/discovery/program_stream.h"
#include "container/discovery/pva_scan.h"
#include "container/discovery/signatures.h"
#include "container/discovery/transport_stream.h"
#include "container/mpeg/pva.h"
#include "engine/open/pack_discovery.h"
#include "engine/open/records.h"
#include "engine/open/single_stream.h"
#include "engine/open/transport_discovery.h"

namespace engine {
namespace {

using container::Reader;

/// Whether the bytes begin with a PES or PVA packet, and end before the header of the next is whole.
bool ends_in_first_packet(common::Bytes bytes) {
    using namespace container;
    if (bytes.size() < kPvaHeaderSize) return false;
    if (has_pva_sync(bytes)) return bytes.size() < pva_packet_size(bytes) + kPvaHeaderSize;
    // Without a start code prefix the id becomes 0, which is neither an audio nor a video id, so
    // the answer is false.
    const uint8_t stream_id = common::has_start_code_prefix(bytes) ? stream_id_of(bytes) : 0;
    return (is_audio_id(stream_id) || is_video_id(stream_id)) && bytes.size() <= packet_size_of(bytes) + kPesPrefixSize;
}

/// Tries the formats in turn. The first that claims the input decides, whether or not it then finds a stream.
class Detector {
public:
    Detector(const common::Host& host, Media& media, Reader& reader, const DetectionOptions& options)
        : host_(host), media_(media), reader_(reader), options_(options) {}

    OpenResult run() {
        // The order matters: the signature check reads from the start that find_data sets, and the
        // ID3 tag is skipped only afterwards, which moves the start for all the tests below.
        if (!find_data() || !check_signature()) return OpenResult::failed;
        media_.files.data_start = container::skip_id3_tag(reader_, start());

        // The parentheses let has_streams_ judge the claim of either stage. If test_start claims
        // the input without finding a stream, scan does not run.
        const bool has_streams = (test_start() || scan()) && has_streams_;
        // A failed read outweighs streams already found, since they may rest on incomplete data.
        if (reader_.failed()) return OpenResult::failed;
        if (has_streams) return OpenResult::opened;
        return may_grow_into_scan(media_, options_) ? OpenResult::too_short : OpenResult::failed;
    }

private:
    using Sniffer = container::Sniffed (*)(Reader&, const container::SniffOptions&);
    using PacketSizeSearch = std::optional<size_t> (*)(Reader&, int64_t start, int64_t short_input_size);

    int64_t start() const { return media_.files.data_start; }
    int64_t limit() const { return options_.scan_size; }
    /// Weak detection makes do with fewer packets when there are no more.
    int64_t short_input_size() const { return options_.weak ? limit() : container::kNoLimit; }

    bool find_data() {
        container::FileList& files = media_.files;
        files.data_start = 0;
        // The end is the offset of the last byte, not one past it: 1000 bytes give 999.
        files.data_end = files.total_size() - 1;
        if (!reader_.seek(0)) return false;
        // These kinds skip the search for bounds and keep the whole input, provided that it has at
        // least one byte.
        if (common::is_one_of(media_.kind, InputKind::vro, InputKind::mzl)) return !reader_.peek(1).empty();

        const std::optional<container::DataBounds> data =
            container::find_data_bounds(reader_, files.total_size(), limit());
        if (!data) return false;
        files.data_start = data->start;
        // The end only ever moves down here. The buffer was filled under the old end and could
        // still hold bytes beyond the new one, so it is dropped.
        if (data->end < files.data_end) {
            files.data_end = data->end;
            reader_.discard_buffer();
        }
        return true;
    }

    bool check_signature() {
        const std::optional<container::ForeignFormat> format = container::find_foreign_signature(reader_, start());
        if (format == container::ForeignFormat::gxf) return host_.refuse("Unsupported stream format (GXF container)");
        return !format || host_.refuse("Unknown file type");
    }

    // These answer whether a format has claimed the input.

    bool test_start() {
        // The order is the priority, and the first claim stops the chain. H.263 is tried here only
        // on a hint, while scan() tries it last without one.
        return try_single_stream(container::sniff_elementary) || try_single_stream(sniff_vc1) ||
               (options_.h263_hint && try_single_stream(container::sniff_h263)) ||
               (container::starts_with_pack(reader_, start()) && try_packs(start())) ||
               detect_transport_stream(container::detect_ts_packet_size) || try_pva();
    }

    bool scan() {
        // Containers go before bare streams, because the payload inside a container could pass for
        // a bare stream.
        return try_packs(container::scan_for_pack(reader_, start(), limit())) ||
               detect_transport_stream(container::scan_for_ts_packet_size) ||
               (!awaits_more_packets() &&
                (try_single_stream(container::scan_for_single_stream) || try_single_stream(container::sniff_h263)));
    }

    /// The payload of a container's first packets, which are too few to confirm it, would pass for a bare stream.
    bool awaits_more_packets() {
        // Only pushed input can still grow. With files, scan() goes straight on to the search for
        // a single stream.
        return media_.is_pushed && (container::may_begin_transport_stream(reader_, start()) ||
                                    ends_in_first_packet(container::peek_at(reader_, start(), 1)));
    }

    bool try_single_stream(Sniffer sniff) {
        container::Sniffed found = sniff(reader_, {start(), limit()});
        if (!found) return false;
        // Works on the sniffer's result before adopt_single_stream takes that over into the Media.
        detect_views(reader_, *found);
        adopt_single_stream(host_, media_, *found);
        has_streams_ = true;
        return true;
    }

    bool try_packs(std::optional<int64_t> first_pack) {
        // Empty when scan_for_pack has found nothing. Any position, even 0, is a claim, whatever
        // the scan then finds.
        if (!first_pack) return false;
        has_streams_ = scan_program_stream(host_, media_, reader_, *first_pack, options_);
        return true;
    }

    bool detect_transport_stream(PacketSizeSearch search) {
        const std::optional<size_t> packet_size = search(reader_, start(), short_input_size());
        // A packet size is all that the claim needs. The streams are looked for only after it, and
        // their absence does not reopen the search.
        if (!packet_size) return false;
        has_streams_ = scan_transport_stream(host_, media_, reader_, *packet_size, options_);
        return true;
    }

    bool try_pva() {
        if (!container::starts_with_pva(reader_, start())) return false;
        create_scanned_program(host_, media_, container::scan_pva(reader_, start(), limit()));
        media_.system_type = SystemType::pva;
        // Read from the Media, because create_scanned_program adds the streams there.
        has_streams_ = !media_.streams.empty();
        return true;
    }

    const common::Host& host_;
    Media& media_;
    Reader& reader_;
    const DetectionOptions& options_;
    bool has_streams_ = false;
};

bool is_pack_id(uint8_t stream_id) {
    return stream_id == container::kPackHeaderId;
}

}  // namespace

// A new Detector each time, so no claim is carried over from an earlier try.
OpenResult detect_file_type(const common::Host& host, Media& media, Reader& reader, const DetectionOptions& options) {
    return Detector(host, media, reader, options).run();
}

bool trim_data_end(Media& media, Reader& reader) {
    switch (media.system_type) {
        // A bare stream has no packets to align its end to, so the end stays as it is.
        case SystemType::elementary: return true;
        case SystemType::transport_stream:
            return container::trim_transport_stream_end(reader, media.files, media.ts_packet_size);
        case SystemType::pva: return container::trim_pva_end(reader, media.files);
        case SystemType::mpeg1_system:
        case SystemType::program_stream: break;
    }
    // With pack headers, the end is sought by the id of a pack. Without them the packets
    // themselves have to serve, audio or video according to the first stream.
    if (!media.pes_only) return container::trim_program_stream_end(reader, media.files, is_pack_id);
    // Relies on at least one stream being present when pes_only is set, as front() of an empty
    // list is undefined.
    const bool is_audio = media.streams.front()->stream_class == StreamClass::audio;
    return container::trim_program_stream_end(reader, media.files,
                                              is_audio ? container::is_audio_id : container::is_video_id);
}

}  // namespace engine
