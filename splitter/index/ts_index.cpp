/*
 * Reads a transport stream once from end to end and notes where the PES packets of each listed PID
 * begin, with their times. Each PID has a small state machine: a unit start leads to gathering the
 * PES header, and a valid header either yields an entry at once or, for analysed video, holds it
 * back until a picture is found. An entry held back is lost if the next PES header comes first.
 * Streams that share a PID are served by one indexer, and each receives its own copy of the entry.
 */
#include "splitter/index/ts_index.h"

#include <algorithm>
#include <vector>

#include "common/start_code.h"
#include "container/mpeg/header_assembler.h"
#include "container/mpeg/ts_framer.h"
#include "splitter/index/picture_scanner.h"

namespace splitter {
namespace {

using common::Bytes;
using common::Host;

/// Makes the entries of one PID, which several programs may list.
class PidIndexer {
public:
    PidIndexer(const Host& host, const container::FileList& files, bool analyses)
        : host_(host), files_(files), analyses_(analyses), unscanned_({host, kNoIndexMessage}) {}

    void add_stream(stream_struct& stream) { streams_.push_back(&stream); }

    /// False when a picture lies too far behind its headers.
    bool take(const container::TsPacket& packet, int64_t position) {
        if (packet.payload_unit_start_indicator()) {
            state_ = State::header;
            header_.clear();
            // The entry points to the packet in which the PES packet starts, even if its header is
            // completed in a later one.
            position_ = position;
        }
        Bytes payload = state_ == State::idle ? Bytes{} : packet.payload();
        if (state_ == State::header) read_header(payload);
        // Tests the state anew, since read_header may just have changed it: the packet that
        // completes the header can already hold the picture.
        return state_ != State::picture || append_index_payload(payload);
    }

private:
    enum class State { idle, header, picture };

    void read_header(Bytes& payload) {
        // The state stays `header` until enough has been gathered, so a PES header may be spread
        // over several packets.
        if (!header_.gather(payload, container::pes_header_size)) return;
        const Bytes bytes = header_.bytes();
        const auto header =
            common::has_start_code_prefix(bytes) ? container::parse_mpeg2_pes_header(bytes) : std::nullopt;
        state_ = header && analyses_ ? State::picture : State::idle;
        if (!header) return;
        const auto on_time_line = [&](int64_t time) {
            // A negative time passes unchanged. Others are shifted by the offset that holds where
            // the PES packet starts: 900 with an offset of 5000 becomes 5900.
            return time < 0 ? time : time + files_.time_offset_at(position_);
        };
        pending_ = index_entry_struct{position_, on_time_line(header->pts), on_time_line(header->dts)};
        scanned_since_headers_ = 0;
        // Without analysis the entry keeps the defaults of Picture: type 0, order 0xFFFF and no
        // flags.
        if (!analyses_) store({});
    }

    bool append_index_payload(Bytes payload) {
        constexpr size_t kMaxHeadersSize = 128 * common::kKiB;
        // What an earlier PES packet left unscanned is still in front, so a start code divided
        // between two packets is found.
        unscanned_.insert(unscanned_.end(), payload.begin(), payload.end());
        if (!scanner_ && !choose_scanner()) return true;
        ScanResult result;
        do {
            result = scanner_->scan(unscanned_);
            // Storing empties `pending_`, so a PES packet gets one entry, for its first picture.
            // Later pictures are only scanned past.
            if (result.picture && pending_) store(*result.picture);
            const size_t done = result.is_finished ? unscanned_.size() : result.consumed;
            unscanned_.erase(unscanned_.begin(), unscanned_.begin() + static_cast<std::ptrdiff_t>(done));
        } while (result.picture && !result.is_finished);

        if (result.is_finished) state_ = State::idle;
        // Counts whole payloads, and only while sequence or group headers wait for their picture.
        // Each PES header resets the count. At 131072 bytes the result is false, which ends the
        // indexing of the whole input.
        if (scanner_->awaits_picture()) scanned_since_headers_ += payload.size();
        return scanned_since_headers_ < kMaxHeadersSize;
    }

    /// H.264 is told by its long start code, unless the PMT says that this is a stuffing byte of MPEG video.
    bool choose_scanner() {
        using enum common::StreamType;
        // Too few bytes to decide: they stay in `unscanned_` and the choice is tried again with
        // the next payload. Once made, it holds for the PID.
        if (unscanned_.size() < common::kStartCodeSize) return false;
        // 00 00 00 01 reads as 1 and suggests H.264, while 00 00 01 B3 reads as 0x1B3 and selects
        // the MPEG-2 scanner.
        const bool is_h264 = common::read_be32(unscanned_.data()) == 1 &&
                             !common::is_one_of(streams_.front()->stream_type, mpeg1_video, mpeg2_video);
        scanner_ = is_h264 ? make_h264_scanner(host_) : make_mpeg2_scanner(host_);
        return true;
    }

    void store(const Picture& picture) {
        // Needs a pending entry. One caller has just set it, the other tests for it.
        index_entry_struct entry = *std::exchange(pending_, std::nullopt);
        entry.picture_type = picture.type;
        entry.temporal_reference = picture.order;
        entry.flags = picture.flags;
        for (stream_struct* stream : streams_) {
            if (!stream->index) stream->index = host_.make<StreamIndex>(kNoIndexMessage, host_);
            stream->index->add_index_entry(entry);
        }
    }

    const Host& host_;
    const container::FileList& files_;
    bool analyses_;
    std::vector<stream_struct*> streams_;

    State state_ = State::idle;
    int64_t position_ = 0;
    container::HeaderAssembler header_;
    /// The entry of the present PES packet, until it is stored.
    std::optional<index_entry_struct> pending_;

    common::HostPtr<PictureScanner> scanner_;
    common::HostVector<uint8_t> unscanned_;
    size_t scanned_since_headers_ = 0;
};

bool build_ts_index(const Host& host, container::Reader& reader, Media& media, bool analyse_pictures) {
    std::vector<common::HostPtr<PidIndexer>> indexers(container::kPidCount);
    media.for_each_stream([&](stream_struct& stream) {
        const bool analyses = analyse_pictures && stream.kind == StreamKind::video;
        auto& indexer = indexers[stream.pid];
        // The first stream listed for a PID decides whether its pictures are analysed. Later ones
        // only join it.
        if (!indexer) indexer = host.make<PidIndexer>(kNoIndexMessage, host, media.files, analyses);
        indexer->add_stream(stream);
    });

    const auto total_size = static_cast<double>(media.files.total_size());
    int reported = -1;
    container::TsFramer framer(media.ts_packet_size);
    while (const std::optional<container::TsPacket> packet = framer.next(reader)) {
        const auto& indexer = indexers[packet->pid()];
        if (indexer && packet->is_sound() && !indexer->take(*packet, framer.position())) return false;
        // Measured at the end of the packet, so that the last one can reach 100. With 188-byte
        // packets, the first of 18800 bytes gives 1 percent.
        const double done = static_cast<double>(framer.position()) + static_cast<double>(media.ts_packet_size);
        const int percent = std::min(100, common::truncated<int>(100 * done / total_size));
        // Starting from -1, this reports the first value even if it is 0, and after that only
        // changes.
        if (std::exchange(reported, percent) != percent) host.progress(percent, "index %d percent complete");
    }
    // The loop ends in the same way at the end of the input and on a read error. Only the reader
    // can tell them apart.
    return !reader.failed();
}

}  // namespace

bool create_index(const Host& host, const FileAccess& access, Media& media, bool analyse_pictures) {
    if (media.system_type != common::SystemType::transport_stream) return host.refuse("Not yet implemented");
    bool has_hevc = false;
    // Every stream is checked before reading starts, so a refusal for HEVC leaves no entries
    // behind.
    media.for_each_stream([&](const stream_struct& stream) { has_hevc |= stream.kind == StreamKind::hevc; });
    if (has_hevc) return host.refuse("Indexing of HEVC video stream not yet implemented");

    container::Reader reader = access.make_reader(media.files, container::file_buffer_size(0, false));
    if (!reader.open()) return false;
    return common::guarded(host, false, [&] { return build_ts_index(host, reader, media, analyse_pictures); }) ||
           host.refuse("Unable to create transport stream index");
}

}  // namespace splitter
