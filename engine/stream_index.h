#pragma once

#include <optional>
#include <vector>

#include "parser_manager/records.h"

namespace engine {

struct au_index_entry_struct {
    /// Of the packet that carried the unit's first byte; in an elementary input, of that byte itself.
    int64_t position = 0;
    /// From there to the unit's first byte. In a legacy index, the unit's ordinal in the packet instead.
    uint32_t offset = 0;
    uint32_t flags = 0;
    /// As the stream has it.
    int64_t pts = common::kNoTime;
    /// The time stamp on a time line that does not wrap, or for a unit without one, the time that follows from the
    /// units presented before it.
    int64_t presentation_time = common::kNoTime;
    /// In ticks. After the fix-up, the time until the next entry is presented.
    double duration = 0;
    /// The temporal reference, or the low bits of the picture order count.
    int16_t order = 0;
    /// How far the time stamp lies ahead of the program's clock as the unit's packet had it, in units of 90 kHz, and
    /// bounded; kNoLead without either.
    int32_t clock_lead = kNoLead;

    static constexpr int32_t kNoLead = INT32_MIN;

    /// Whether any of the flags is set.
    constexpr bool has(uint32_t any_of) const { return (flags & any_of) != 0; }
    constexpr int64_t unit_position() const { return position + offset; }
};

/// Where the fix-up of a stream's times stands, so that it can go on when a growing file has gained more.
struct RunningTime {
    /// Of the last unit, in the order of the stream, that has a time stamp; with the turns of the clock before it.
    /// Before the first, the stamp on whose turn the stream begins, if any.
    int64_t last_stamp = common::kNoTime;
    bool has_stamps = false;
    /// The segment of its program's time line that the stream is in, and where the time that its units hold there
    /// ends, as their stamps read.
    std::optional<size_t> segment;
    int64_t held_end = common::kNoTime;
    /// The time stamp, as the stream has it, of the last unit presented that has one.
    int64_t previous_stamp = common::kNoTime;
    /// When the last unit presented ends: the time of the next, unless that has a time stamp.
    std::optional<double> next_time;
};

/// The time line of one program, on which the times of all its streams lie: the first time stamp, and the stretches
/// of the time line between two jumps of the clock. Each stretch is moved as a whole where it starts over on time
/// that an earlier one holds.
struct ProgramTimeLine {
    struct Segment {
        /// As the stamps of its units read, with the turns of the clock before them.
        int64_t earliest = 0;
        int64_t end = 0;
        /// What is added to those, once known.
        std::optional<int64_t> shift;
    };

    /// The first time stamp of the program that is too long a run to be damage.
    int64_t origin = common::kNoTime;
    std::vector<Segment> segments;
};

/// The access units of one stream.
struct StreamIndex {
    /// The presentation time of the entry that stands for a unit; kNoTime when there is none. Of the entries of a DVD
    /// cell that plays more than once, that counts which is nearest to the unit's time stamp, or else to `near_time`.
    int64_t time_of(const parser_manager::au_struct& unit, int64_t near_time) const;
    int64_t time_for_position(int64_t position, int64_t near_time) const;
    int64_t time_for_packet_offset(int64_t packet_position, uint32_t ordinal) const;
    /// The number of the entry that is being presented at a time.
    std::optional<size_t> find_entry_by_time(int64_t time) const;
    /// Makes `position_order`, if the entries need one.
    void sort_positions();

    /// In the order of the stream.
    std::vector<au_index_entry_struct> entries;
    /// The numbers of the entries whose times are final, by those times. They are the first of `entries`.
    std::vector<uint32_t> presentation_order;
    /// The numbers of the entries by their positions; empty unless a DVD title's cells make that another order.
    std::vector<uint32_t> position_order;
    RunningTime running_time;
    /// The entries come from a "VINF" or "AINF" block.
    bool is_legacy = false;
    /// The entries are those of the base view, since this dependent view has no I pictures to start an index with.
    bool is_borrowed = false;
};

}  // namespace engine
