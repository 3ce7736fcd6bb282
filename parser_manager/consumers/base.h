#pragma once

#include <limits>

#include "parser_manager/side_lists.h"
#include "parser_manager/subscriber.h"

namespace parser_manager {

/// Listens to a format's headers, decides where its access units begin and end, and publishes them in stream order.
/// Units lie end to end: each begins where the one before was closed.
class demux_mp2_CEventConsumerBase : public SPL::BaseNotify, public SPL::StreamState<E_GenericParserState> {
public:
    explicit demux_mp2_CEventConsumerBase(SideLists& lists) : lists_(lists) {}

    /// For a format without a parser, in place of headers: the stream now reaches up to `end`.
    virtual void OnPayload(int64_t /*end*/) {}
    /// The stream ends at `end`: publishes whatever is still held.
    virtual void Flush(int64_t end);
    /// Before a seek. Stream positions start at 0 again.
    virtual void Reset();

    void SendInitEvent(const init_struct& format);

protected:
    /// To be called for every header that a unit can begin with. What precedes the first is no part of any unit.
    void NoteHeader(int64_t position);
    bool HasSeenHeader() const { return first_header_seen_; }

    /// Closes the open unit at `end`. One that FillAccessUnit cannot describe stays open and joins the next.
    virtual void EmitAccessUnit(int64_t end);
    /// Fills in what the format's headers say about the open unit. False when they say too little.
    virtual bool FillAccessUnit(au_struct& unit) = 0;
    /// Completes the unit's time and duration.
    virtual void UpdateTimestamps(au_struct& unit);

    /// The first half of EmitAccessUnit: announces leading bytes, and has the format describe the open unit.
    bool DescribeUnit(au_struct& unit, int64_t end);
    /// The second half: gives the unit what the container said about its bytes, and opens the next unit.
    void LocateUnit(au_struct& unit);
    void Publish(const au_struct& unit);
    /// Has the engine drop the bytes from the start of the open unit up to a position, where it then begins.
    void PublishLeadingBytes(int64_t end);

    SideLists& lists_;
    /// The stream position at which the open unit begins.
    int64_t pending_start_ = 0;
    /// In ticks; 0 while unknown.
    double frame_duration_ = 0;
    /// Below any time that a stream can have.
    static constexpr double kNoRunningTime = -std::numeric_limits<double>::infinity();
    /// The running time that units without a time stamp are given; kNoRunningTime while unknown. The video consumer,
    /// whose running time never lies before 0, takes any negative value for unknown.
    double last_pts_ = kNoRunningTime;

private:
    SPL::BaseEventParser<au_struct> unit_event_{E_GenericParserState::access_unit};
    bool first_header_seen_ = false;
    int64_t first_header_ = 0;
    int64_t last_packet_file_pos_ = common::kNoPosition;
    uint32_t units_in_packet_ = 0;
};

}  // namespace parser_manager
