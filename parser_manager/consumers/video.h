#pragma once

#include <vector>

#include "common/ring_queue.h"
#include "parser_manager/consumers/base.h"

namespace parser_manager {

/// How a format tells the order in which its pictures are shown.
enum class PictureOrder : uint8_t {
    /// B pictures come before the I or P picture that precedes them in the stream.
    by_picture_type = 0,
    /// By `temporal_ref`, of which this many bits count.
    by_temporal_reference = 10,
    by_order_count = 16,
};

/// The base of the video consumers. It holds back an I or P picture and the B pictures behind it until the next such
/// group begins, so that missing times can be filled in in the order of presentation. The first group, while it has
/// no time, also holds the groups after it until one has, up to the next I picture; later, groups that begin without
/// a PES time stamp wait for the next one, up to half a second of pictures.
class demux_mp2_CEventConsumerVideo : public demux_mp2_CEventConsumerBase {
public:
    void Flush(int64_t end) override;
    void Reset() override;

protected:
    /// Headers of a higher class come earlier in a unit. This is the class while there has been none.
    static constexpr int kNoHeaderClass = 100;

    demux_mp2_CEventConsumerVideo(SideLists& lists, PictureOrder order)
        : demux_mp2_CEventConsumerBase(lists), order_(order) {}

    /// Notes a header, and closes the open unit before it when the last header's class is below `threshold`.
    void OnHeaderOfClass(int64_t position, int threshold, int header_class);
    /// Notes a header of a format without classes, where every header that follows a picture begins a unit.
    void CloseUnitBefore(int64_t position) {
        NoteHeader(position);
        EmitAccessUnit(position);
    }

    void EmitAccessUnit(int64_t end) override;
    void UpdateTimestamps(au_struct& unit) override;
    /// In ticks, with repeated fields and frames.
    virtual double GetFrameDuration(const au_struct& /*unit*/) const { return frame_duration_; }

    /// AU_SEQUENCE_START and AU_GOP_START, as far as the open unit's headers call for them.
    uint32_t pending_flags_ = 0;
    /// The stream position of the open unit's picture header or first slice.
    int64_t picture_header_position_ = 0;
    int header_class_ = kNoHeaderClass;

private:
    using UnitQueue = common::RingQueue<au_struct>;

    /// One of the two times of a unit.
    struct TimeField {
        int64_t au_struct::*time;
        bool (*is_stated)(const au_struct&);
    };
    static const TimeField kPts;
    static const TimeField kTimecode;

    void Enqueue(const au_struct& unit);
    bool IsFirstGroupUntimed(const au_struct& next) const;
    size_t GetLeadInLimit() const;
    /// Hands the queue's units on to be timed and published, or holds them until a time stamp comes.
    void FlushReorderQueue(UnitQueue& queue);
    void ReleaseHeldUnits();
    void CountBackFromStamp();
    const std::vector<size_t>& GetPresentationOrder(const UnitQueue& queue);
    void RepairGroupTimestamps(const TimeField& field);
    au_struct& Backfill(UnitQueue& queue, const TimeField& field);
    void Extrapolate(au_struct& unit, const TimeField& field, double& running_time);

    PictureOrder order_;
    /// The units before the first I picture, and those of the current group.
    UnitQueue lead_in_;
    UnitQueue group_;
    /// Groups that wait for a time stamp, and the places of their units in the order of presentation.
    UnitQueue held_;
    std::vector<size_t> held_order_;
    /// How many of the held units are the first group and the pictures before it, which wait for a time stamp as long
    /// as the pictures after them may.
    size_t first_group_held_ = 0;
    std::vector<size_t> presentation_order_;
    bool first_i_picture_seen_ = false;
    bool lead_in_repaired_ = false;
    double previous_duration_ = 0;
    double last_timecode_ = -1;
};

}  // namespace parser_manager
