/*
 * Finds out what kind of container an input has and fills in the media accordingly. The data
 * bounds are settled first, then known foreign formats are turned away, and only then are the
 * supported formats tried, first at the start of the data and then by scanning further in. A
 * format changes the media only once it has claimed the input, so a failed attempt leaves nothing
 * for the next one to undo. Success also takes at least one program and a reader without errors.
 */
#include "splitter/open/detection.h"

#include "container/discovery/data_bounds.h"
#include "container/discovery/program_stream.h"
#include "container/discovery/pva_scan.h"
#include "container/discovery/signatures.h"
#include "container/discovery/sniffer.h"
#include "container/discovery/transport_stream.h"
#include "splitter/open/classification.h"
#include "splitter/open/discovery.h"

namespace splitter {
namespace {

using common::SystemType;
using container::Reader;

/// Tries the formats in turn. The first that claims the input decides, whether or not it then finds a stream.
class Detector {
public:
    Detector(const common::Host& host, Media& media, Reader& reader, const DetectionOptions& options)
        : host_(host), media_(media), reader_(reader), options_(options) {}

    bool run() {
        if (!find_data() || !check_signature()) return false;
        // The signature is looked for before the tag is skipped, the formats after it. data_end()
        // is exclusive, as set_data_bounds expects, so only the start moves.
        media_.set_data_bounds(container::skip_id3_tag(reader_, start()), media_.data_end());
        // A claim stops the search even if no program came of it. The input then fails here
        // instead of being tried as another format.
        return (test_start() || scan()) && !media_.programs.empty() && !reader_.failed();
    }

private:
    using Sniffer = container::Sniffed (*)(Reader&, const container::SniffOptions&);

    // Read afresh at each call, because the bounds change while run() is at work.
    int64_t start() const { return media_.files.data_start; }

    bool find_data() {
        // The bounds that the media came with are kept, and no search for data is made.
        if (!options_.trims_padding) return true;
        const auto data = container::find_data_bounds(reader_, media_.files.total_size(), options_.limit);
        if (data) media_.set_data_bounds(data->start, data->end);
        return data.has_value();
    }

    bool check_signature() {
        using enum container::ForeignFormat;
        const std::optional<container::ForeignFormat> format = container::find_foreign_signature(reader_, start());
        if (format == gxf) return host_.refuse("Unsupported stream format (GXF container)");
        if (format == real_audio) return host_.refuse("Unsupported stream format (RealAudio)");
        if (format == real_media) return host_.refuse("Unsupported stream format (RealMedia)");
        // A foreign format without a message of its own still gives false, and the caller then
        // reports an unknown file type.
        return !format;
    }

    // These answer whether a format has claimed the input.

    bool test_start() {
        // The order decides between formats that could both match, as the first true ends the
        // chain. H.263 is tried this early only when the file name suggests it.
        return try_single_stream(container::sniff_elementary) ||
               (options_.h263_hint && try_single_stream(container::sniff_h263)) ||
               (container::starts_with_pack(reader_, start()) && try_packs(start())) ||
               try_transport_stream(container::detect_ts_packet_size(reader_, start())) || try_pva();
    }

    bool scan() {
        // Reached when nothing was recognised at the start. H.263 comes last and needs no hint
        // here, since all other formats have been ruled out by then.
        return try_packs(container::scan_for_pack(reader_, start(), options_.limit)) ||
               try_transport_stream(container::scan_for_ts_packet_size(reader_, start())) ||
               try_single_stream(container::scan_for_single_stream) || try_single_stream(container::sniff_h263);
    }

    bool try_single_stream(Sniffer sniff) {
        constexpr int kAdtsHeaders = 3;
        const container::Sniffed found =
            sniff(reader_, {start(), options_.limit, kAdtsHeaders, options_.h264_without_sps});
        if (!found) return false;
        // Holds for an MPEG-1 elementary stream, and for a video stream id inside an MPEG-1 system
        // stream. Audio in such a system stream is not marked.
        const bool is_mpeg1_video =
            found->format == common::FormatCode::mpeg1_video ||
            (found->system_type == SystemType::mpeg1_system && container::is_video_id(found->stream_id));
        media_.add_single_program({.kind = classify_single_stream(*found),
                                   .stream_type = found->stream_type,
                                   .stream_id = found->stream_id,
                                   .substream_id = found->substream_id,
                                   .is_mpeg1 = is_mpeg1_video});
        media_.system_type = found->system_type;
        media_.is_raw_pes = found->is_pes();
        media_.has_zero_length_pes = found->unbounded_video;
        media_.prefixed_ac3 = found->prefixed_ac3;
        return true;
    }

    bool try_packs(std::optional<int64_t> first_pack) {
        if (first_pack) scan_program_stream(host_, media_, reader_, *first_pack, options_);
        // Tells whether a pack was found, not whether the scan behind it met any stream. The
        // transport stream below is treated alike.
        return first_pack.has_value();
    }

    bool try_transport_stream(std::optional<size_t> packet_size) {
        if (packet_size) scan_transport_stream(host_, media_, reader_, *packet_size, options_);
        return packet_size.has_value();
    }

    bool try_pva() {
        if (!container::starts_with_pva(reader_, start())) return false;
        media_.system_type = SystemType::pva;
        add_scanned_program(media_, container::scan_pva(reader_, start(), options_.limit));
        return true;
    }

    const common::Host& host_;
    Media& media_;
    Reader& reader_;
    const DetectionOptions& options_;
};

}  // namespace

bool detect_file_type(const common::Host& host, const FileAccess& access, Media& media,
                      const DetectionOptions& options) {
    const auto detect = [&] {
        // Made inside the guarded function, so that a failure while making or opening the reader
        // takes the same way out as one during detection.
        Reader reader = access.make_reader(media.files, container::file_buffer_size(0, false));
        return reader.open() && Detector(host, media, reader, options).run();
    };
    return common::guarded(host, false, detect) || host.refuse("Unknown file type");
}

}  // namespace splitter
