#include "parser_manager/consumers/video.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace parser_manager {
namespace {

/// No real stream reorders this many pictures. One that seems to is not held back any longer.
constexpr size_t kMaxQueueSize = 1024;

}  // namespace

const demux_mp2_CEventConsumerVideo::TimeField demux_mp2_CEventConsumerVideo::kPts{
    &au_struct::pts, [](const au_struct& unit) { return unit.pts >= 0; }};
const demux_mp2_CEventConsumerVideo::TimeField demux_mp2_CEventConsumerVideo::kTimecode{
    &au_struct::timecode, [](const au_struct& unit) { return unit.has(AU_TIMECODE); }};

void demux_mp2_CEventConsumerVideo::Flush(int64_t end) {
    EmitAccessUnit(end);
    FlushReorderQueue(lead_in_);
    FlushReorderQueue(group_);
    ReleaseHeldUnits();
}

void demux_mp2_CEventConsumerVideo::Reset() {
    demux_mp2_CEventConsumerBase::Reset();
    pending_flags_ = 0;
    picture_header_position_ = 0;
    header_class_ = kNoHeaderClass;
    lead_in_.clear();
    group_.clear();
    held_.clear();
    held_order_.clear();
    first_group_held_ = 0;
    first_i_picture_seen_ = lead_in_repaired_ = false;
    previous_duration_ = 0;
    last_timecode_ = -1;
}

void demux_mp2_CEventConsumerVideo::OnHeaderOfClass(int64_t position, int threshold, int header_class) {
    NoteHeader(position);
    if (header_class_ < threshold) EmitAccessUnit(position);
    header_class_ = header_class;
}

void demux_mp2_CEventConsumerVideo::EmitAccessUnit(int64_t end) {
    au_struct unit;
    if (!DescribeUnit(unit, end)) return;
    if (picture_header_position_ > unit.stream_pos && picture_header_position_ < end)
        unit.header_offset = static_cast<uint32_t>(picture_header_position_ - unit.stream_pos);
    unit.flags |= std::exchange(pending_flags_, 0);
    LocateUnit(unit);
    Enqueue(unit);
}

void demux_mp2_CEventConsumerVideo::Enqueue(const au_struct& unit) {
    if (!first_i_picture_seen_ && !unit.has(AU_I_PICTURE)) {
        lead_in_.push_back(unit);
        if (lead_in_.size() > GetLeadInLimit()) {
            au_struct oldest = lead_in_.take_front();
            UpdateTimestamps(oldest);
            Publish(oldest);
        }
        return;
    }
    if (first_i_picture_seen_ && (unit.has(AU_I_PICTURE | AU_P_PICTURE) || group_.size() == kMaxQueueSize)) {
        if (!lead_in_repaired_ && IsFirstGroupUntimed(unit)) {
            group_.push_back(unit);
            return;
        }
        if (!std::exchange(lead_in_repaired_, true) && !group_.empty()) {
            RepairGroupTimestamps(kPts);
            RepairGroupTimestamps(kTimecode);
            first_group_held_ = lead_in_.size() + group_.size();
            FlushReorderQueue(lead_in_);
        }
        FlushReorderQueue(group_);
    }
    first_i_picture_seen_ = true;
    group_.push_back(unit);
}

/// The first group waits for the pictures after it while neither it nor the lead-in has a time to count back from,
/// up to the next I picture, so that its I picture need not go without a time. A group that began a stream is as long
/// as its encoder made it; only one longer than any queue may be waits no longer.
bool demux_mp2_CEventConsumerVideo::IsFirstGroupUntimed(const au_struct& next) const {
    if (next.has(AU_I_PICTURE) || group_.size() >= kMaxQueueSize) return false;
    for (const UnitQueue* queue : {&lead_in_, &group_})
        for (const au_struct& unit : *queue)
            if (kPts.is_stated(unit) || kTimecode.is_stated(unit)) return false;
    return true;
}

/// Half a second of pictures.
size_t demux_mp2_CEventConsumerVideo::GetLeadInLimit() const {
    constexpr size_t kLimitAtUnknownRate = 15;
    if (frame_duration_ <= 0) return kLimitAtUnknownRate;
    return std::min(common::truncated<size_t>(common::kTicksPerSecond / frame_duration_ / 2), kMaxQueueSize);
}

void demux_mp2_CEventConsumerVideo::FlushReorderQueue(UnitQueue& queue) {
    if (queue.empty()) return;
    const std::vector<size_t>& order = GetPresentationOrder(queue);
    if (held_.empty() && queue[order.front()].has_pes_pts) {
        for (size_t index : order) UpdateTimestamps(queue[index]);
        while (!queue.empty()) Publish(queue.take_front());
        return;
    }
    const size_t first = held_.size();
    for (size_t index : order) held_order_.push_back(first + index);
    bool has_pes_pts = false;
    while (!queue.empty()) {
        has_pes_pts |= queue.front().has_pes_pts;
        held_.push_back(queue.take_front());
    }
    // Pictures without a time stamp wait a while for one that has, which tells whether they run on from the pictures
    // before them, or gives them a time at the start of the stream. A first group without one waits as long as the
    // pictures after it.
    if (has_pes_pts || held_.size() > first_group_held_ + GetLeadInLimit()) ReleaseHeldUnits();
}

void demux_mp2_CEventConsumerVideo::ReleaseHeldUnits() {
    CountBackFromStamp();
    for (size_t index : held_order_) UpdateTimestamps(held_[index]);
    while (!held_.empty()) Publish(held_.take_front());
    held_order_.clear();
    first_group_held_ = 0;
}

/// Before the first time stamp of the stream, the held pictures without one are counted back from the first that has
/// one. Later, where they do not run on to it, a gap or a new start of the clock lies before the last key picture
/// among them, and from there on they are counted back.
void demux_mp2_CEventConsumerVideo::CountBackFromStamp() {
    // Far more than the frame rate of a stream is ever off, and far less than a gap.
    constexpr double kSlack = common::kTicksPerSecond / 2.0;
    const auto stamp = std::ranges::find_if(held_order_, [&](size_t index) { return held_[index].has_pes_pts; });
    if (stamp == held_order_.begin() || stamp == held_order_.end()) return;
    const auto stamp_place = static_cast<size_t>(stamp - held_order_.begin());
    const auto stamped_time = static_cast<double>(held_[*stamp].pts);

    size_t key = 0;
    if (last_pts_ >= 0) {
        double run_end = last_pts_ + (previous_duration_ != 0 ? previous_duration_ : GetFrameDuration(held_[*stamp]));
        for (auto place = held_order_.begin(); place != stamp; ++place) run_end += GetFrameDuration(held_[*place]);
        if (std::abs(run_end - stamped_time) <= kSlack) return;
        key = stamp_place;
        for (size_t place = 0; place < stamp_place; ++place)
            if (held_[held_order_[place]].has(AU_I_PICTURE | AU_IDR)) key = place;
    }
    double time = stamped_time;
    for (size_t place = stamp_place; place-- > key;) {
        time -= GetFrameDuration(held_[held_order_[place]]);
        if (time >= 0) held_[held_order_[place]].pts = common::truncated(time);
    }
}

const std::vector<size_t>& demux_mp2_CEventConsumerVideo::GetPresentationOrder(const UnitQueue& queue) {
    std::vector<size_t>& order = presentation_order_;
    order.resize(queue.size());
    std::iota(order.begin(), order.end(), 0);
    if (order_ == PictureOrder::by_picture_type) {
        for (size_t at = 1; at < order.size(); ++at)
            if (queue[at].has(AU_B_PICTURE) && !queue[order[at - 1]].has(AU_B_PICTURE))
                std::swap(order[at - 1], order[at]);
        return order;
    }
    // The counters wrap around, so they are compared by their distance from the first.
    const int unused_bits = 32 - static_cast<int>(order_);
    const auto key = [&](size_t index) {
        return std::pair((queue[index].temporal_ref - queue.front().temporal_ref) << unused_bits, index);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    return order;
}

void demux_mp2_CEventConsumerVideo::UpdateTimestamps(au_struct& unit) {
    Extrapolate(unit, kPts, last_pts_);
    Extrapolate(unit, kTimecode, last_timecode_);
    previous_duration_ = GetFrameDuration(unit);
    unit.duration = previous_duration_ > 0 ? previous_duration_ : -1;
}

void demux_mp2_CEventConsumerVideo::Extrapolate(au_struct& unit, const TimeField& field, double& running_time) {
    if (field.is_stated(unit) || (running_time < 0 && unit.*field.time >= 0)) {
        running_time = static_cast<double>(unit.*field.time);
    } else if (frame_duration_ != 0) {
        if (running_time < 0) {
            unit.*field.time = common::kNoTime;
            return;
        }
        running_time += previous_duration_ != 0 ? previous_duration_ : GetFrameDuration(unit);
        unit.*field.time = common::truncated(running_time);
    }
}

/// Counts back from the first time that the stream states to the first picture that is shown.
void demux_mp2_CEventConsumerVideo::RepairGroupTimestamps(const TimeField& field) {
    if (lead_in_.empty()) {
        Backfill(group_, field);
        return;
    }
    au_struct& first = Backfill(lead_in_, field);
    if (field.is_stated(first)) return;
    const au_struct& first_of_group = Backfill(group_, field);
    if (!field.is_stated(first_of_group)) return;
    double lead_in_duration = 0;
    for (const au_struct& unit : lead_in_)
        lead_in_duration += static_cast<double>(common::truncated(GetFrameDuration(unit)));
    first.*field.time = std::max(first_of_group.*field.time - common::truncated(lead_in_duration), common::kNoTime);
}

/// Gives the queue's first picture in presentation order a time from a later one, and returns it.
au_struct& demux_mp2_CEventConsumerVideo::Backfill(UnitQueue& queue, const TimeField& field) {
    const std::vector<size_t>& order = GetPresentationOrder(queue);
    au_struct& first = queue[order.front()];
    double elapsed = 0;
    for (size_t index : order) {
        if (field.is_stated(queue[index])) {
            const double time = static_cast<double>(queue[index].*field.time) - elapsed;
            if (time >= 0) first.*field.time = common::truncated(time);
            break;
        }
        elapsed += GetFrameDuration(queue[index]);
    }
    return first;
}

}  // namespace parser_manager
