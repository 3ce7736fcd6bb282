#pragma once

#include "common/ring_queue.h"
#include "parser_manager/records.h"

namespace parser_manager {

struct private_header_entry_struct {
    int64_t stream_pos;
    uint32_t payload_length;
    PrivateHeader header;
};

/// What the container said about a stream's bytes, kept by stream position until a unit claims it. Units ask in
/// stream order, and every entry up to the position asked for is used up.
class SideLists {
public:
    using PrivateHeaderList = common::RingQueue<private_header_entry_struct>;

    void Record(const es_data_info_struct& piece, int64_t stream_pos) {
        if (common::is_time(piece.pts) || piece.pcr.ticks >= 0)
            timestamps_.push_back({stream_pos, piece.pts, piece.pcr});
        if (piece.private_header.count != 0)
            private_headers_.push_back({stream_pos, piece.payload_length, piece.private_header});
        if (piece.marker) markers_.push_back(stream_pos);
        positions_.push_back({stream_pos, piece.file_pos, piece.packet_file_pos});
    }

    /// Gives the unit the last time stamp and the first clock up to its picture header.
    void PopTimestamps(au_struct& unit);
    /// Gives the unit its two positions in the file.
    void MapFilePosition(au_struct& unit);
    /// Gives the unit the last private header up to its start.
    void PopPrivateHeader(au_struct& unit);
    /// Takes the markers before a position.
    uint32_t CountMarkers(int64_t end);

    PrivateHeaderList& GetPrivateHeaders() { return private_headers_; }
    void Clear();

private:
    struct timestamp_entry_struct {
        int64_t stream_pos;
        int64_t pts;
        PacketClock pcr;
    };

    struct position_entry_struct {
        int64_t stream_pos;
        int64_t file_pos;
        int64_t packet_file_pos;
    };

    using TimestampList = common::RingQueue<timestamp_entry_struct>;
    using PositionMapList = common::RingQueue<position_entry_struct>;
    /// Stream positions.
    using MarkerList = common::RingQueue<int64_t>;

    TimestampList timestamps_;
    PositionMapList positions_;
    PrivateHeaderList private_headers_;
    MarkerList markers_;
    position_entry_struct last_position_{};
};

}  // namespace parser_manager
