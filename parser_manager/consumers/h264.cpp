/*
 * Groups H.264 headers and slices into access units, one for each picture, or for each base view
 * picture where dependent views are combined. Headers that come before a picture gather in next_;
 * the first slice of a new picture completes that record, closes the unit in current_ and moves
 * next_ into its place. What a header says about timing waits in the record until its unit is
 * filled in, so that the unit still open is not affected. Frame durations come from the opening
 * rate, a fixed rate in a parameter set, or measured removal delays.
 */
#include "parser_manager/consumers/h264.h"

#include "spl/h264/parser.h"

namespace parser_manager {
namespace {

using namespace SPL_H264;

// Asked about the first slice of a picture, which stands for the whole of it. A type that is not
// matched here gives 0, so the unit carries no picture type.
uint32_t PictureTypeOf(const H264HdrSlice& slice) {
    using enum H264HdrSlice::Type;
    if (common::is_one_of(slice.slice_type, i, all_i, all_si)) return AU_I_PICTURE;
    if (common::is_one_of(slice.slice_type, p, all_p, all_sp)) return AU_P_PICTURE;
    return slice.Is(b) ? uint32_t{AU_B_PICTURE} : 0;
}

/// The flags of a frame whose stream does not state pic_struct.
uint32_t ImpliedScanOf(const H264HdrSeqParSet& sps) {
    return sps.frame_mbs_only_flag ? AU_TOP_FIELD_FIRST | AU_PROGRESSIVE : uint32_t{AU_TOP_FIELD_FIRST};
}

// ITU-T H.264 table D-1.
uint32_t ScanOf(uint8_t pic_struct) {
    constexpr uint32_t kFlags[PicTiming::kPicStructCount] = {
        AU_PROGRESSIVE,
        AU_INTERLACED | AU_TOP_FIELD_FIRST,
        AU_INTERLACED,
        AU_INTERLACED | AU_TOP_FIELD_FIRST,
        AU_INTERLACED,
        AU_INTERLACED | AU_TOP_FIELD_FIRST | AU_REPEAT_FIELD,
        AU_INTERLACED | AU_REPEAT_FIELD,
        AU_PROGRESSIVE | AU_REPEAT_FIELD,
        AU_PROGRESSIVE | AU_TOP_FIELD_FIRST | AU_REPEAT_FIELD,
    };
    // pic_struct is the index and must be below kPicStructCount. Value 5 gives interlaced, top
    // field first and a repeated field, which GetFrameDuration turns into 1.5 frames.
    return kFlags[pic_struct];
}

void DescribePicture(const H264HdrSlice& slice, au_struct& unit) {
    unit.flags |= PictureTypeOf(slice);
    if (slice.nal_unit_type == NalType::idr_slice) unit.flags |= AU_IDR;
    unit.frame_num = slice.frame_num;
    // Such a stream gets its scan flags from OnPicTiming, and the implied ones must not be mixed
    // in.
    if (slice.sps->vui.pic_struct_present_flag) return;
    unit.structure = !slice.field_pic_flag     ? PictureStructure::frame
                     : slice.bottom_field_flag ? PictureStructure::bottom_field
                                               : PictureStructure::top_field;
    if (!slice.bottom_field_flag) unit.flags |= ImpliedScanOf(*slice.sps);
}

/// The time that the unit's clock timestamp stands for; negative when it lies before 0.
int64_t TimecodeOf(const au_struct& unit, double frame_duration, uint32_t num_units_in_tick) {
    constexpr uint8_t kDropFrameCounting = 4;
    constexpr int64_t kFilmFrameDuration = 1'126'125;

    const double frame_rate = common::kTicksPerSecond / frame_duration;
    const auto seconds = static_cast<double>(unit.tc.whole_seconds());
    const bool repeats_frames = unit.has(AU_PROGRESSIVE) && unit.has(AU_REPEAT_FIELD);
    // Time codes normally count a whole number of frames per second, but repeated frames are
    // counted at the true rate. At 29.97 frames per second, 100 seconds are 3000 frames in the
    // usual case and 2997 in the other.
    const int64_t frames = common::rounded(repeats_frames ? seconds * frame_rate
                                                          : seconds * static_cast<double>(common::rounded(frame_rate)));
    // Counts in fields, two to a frame. The signed divisor lets a negative offset count backwards;
    // an offset of 2500 with 1001 units in a tick adds 2 fields.
    int64_t fields = unit.tc_offset / int64_t{num_units_in_tick} + 2 * (frames + unit.tc.frames);
    if (unit.tc_counting_type == kDropFrameCounting)
        fields -= unit.tc.dropped_frames() * (common::rounded(frame_duration) == kFilmFrameDuration ? 1 : 2);
    if (fields < 0) return common::kNoTime;
    return common::truncated((frame_duration / 2 + 0.5) * static_cast<double>(fields));
}

void DescribeClock(const ClockTimestamp& clock, const VuiParameters& vui, double frame_duration, au_struct& unit) {
    unit.tc = {clock.hours_value, clock.minutes_value, clock.seconds_value, clock.n_frames};
    unit.tc_offset = clock.time_offset;
    unit.tc_counting_type = clock.counting_type;
    // The raw clock values above are kept in either case. The conversion needs a full time stamp,
    // and it divides by both the frame duration and the units in a tick.
    if (!clock.full_timestamp_flag || frame_duration <= 0 || vui.num_units_in_tick == 0) return;
    unit.timecode = TimecodeOf(unit, frame_duration, vui.num_units_in_tick);
    if (unit.timecode >= 0) unit.flags |= AU_TIMECODE;
}

}  // namespace

void demux_mp2_CEventConsumerH264::InitFromDescriptor(const H264StreamDescriptor& probe, double frame_rate) {
    // A rate given by the caller goes before the one in the parameter set.
    frame_duration_ = common::period_of(frame_rate > 0 ? frame_rate : probe.sps.vui.GetFrameRate());
}

void demux_mp2_CEventConsumerH264::Notify(const SPL::StreamStateHelper& source) {
    using State = E_H264StreamState;
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    const auto state = event.GetState<State>();
    if (state == State::slice) return OnSlice(event.GetHeader<H264HdrSlice>(), event.GetPosition());
    // A view delimiter opens the headers of a dependent view. They are passed over until another
    // kind of delimiter or a slice arrives, so they neither start a unit nor change its flags.
    if (state == State::delimiter && mvc_combined_)
        in_dependent_headers_ = event.GetHeader<H264HdrAccessUD>().nal_unit_type == NalType::view_delimiter;
    // Filler and end of sequence open no record, so their bytes stay with the unit before.
    if (in_dependent_headers_ || state == State::filler || state == State::end_of_sequence) return;

    UnitRecord& record = OpenAURecord(event.GetPosition());
    if (state == State::sps) OnSequenceParameterSet(*event.GetHeader<const H264HdrSeqParSet*>(), record);
    if (state == State::sei) OnSEI(event.GetHeader<H264HdrSEI>(), record);
}

void demux_mp2_CEventConsumerH264::Reset() {
    demux_mp2_CEventConsumerVideo::Reset();
    in_dependent_headers_ = false;
    slices_.Reset();
    current_.reset();
    next_.reset();
    cpb_removal_delay_.reset();
    measured_clock_.reset();
}

demux_mp2_CEventConsumerH264::UnitRecord& demux_mp2_CEventConsumerH264::OpenAURecord(int64_t position) {
    NoteHeader(position);
    // The first header fixes where the unit starts. With a delimiter at 1000, a parameter set at
    // 1006 and a slice at 1050, start is 1000 and first_slice becomes 1050.
    if (!next_) next_ = UnitRecord{.unit = {}, .start = position};
    return *next_;
}

void demux_mp2_CEventConsumerH264::OnSequenceParameterSet(const H264HdrSeqParSet& sps, UnitRecord& record) {
    record.unit.flags |= AU_SEQUENCE_START;
    // A rate that is not fixed may be no rate of pictures at all; the one that the stream was opened with stays.
    const double rate = sps.vui.GetFrameRate();
    // Kept in the record and not in frame_duration_, because the picture before this parameter set
    // has yet to be published.
    if (rate > 0 && sps.vui.fixed_frame_rate_flag) record.frame_duration = common::period_of(rate);
}

void demux_mp2_CEventConsumerH264::OnSEI(const H264HdrSEI& sei, UnitRecord& record) {
    if (sei.pic_timing) OnPicTiming(*sei.pic_timing, *sei.sps, record);
    // A count of 0 means that the output is right from this picture on; a later recovery does not
    // make it an entry point.
    if (sei.recovery_point && sei.recovery_point->recovery_frame_cnt == 0) record.unit.flags |= AU_RECOVERY_POINT;
}

void demux_mp2_CEventConsumerH264::OnPicTiming(const PicTiming& timing, const H264HdrSeqParSet& sps,
                                               UnitRecord& record) {
    // Stored ahead of the early return, so that the next message is compared with this one in
    // either case.
    const std::optional<uint32_t> previous_delay = std::exchange(cpb_removal_delay_, timing.cpb_removal_delay);
    if (!sps.vui.pic_struct_present_flag) {
        record.unit.flags |= ImpliedScanOf(sps);
        return;
    }
    // The delay starts afresh at a buffering period, so only a rise measures a distance. Delays of
    // 4 and 6 are 2 ticks apart, which at 50 ticks per second means 25 pictures per second; 48
    // followed by 2 is skipped.
    if (!sps.vui.fixed_frame_rate_flag && previous_delay && timing.cpb_removal_delay > *previous_delay)
        MeasureFrameDuration(timing.cpb_removal_delay - *previous_delay, sps.vui, record);
    record.unit.pic_struct = timing.pic_struct;
    // Must precede DescribeClock, which reads the progressive and repeat flags to convert the time
    // code.
    record.unit.flags |= ScanOf(timing.pic_struct);
    if (timing.clock_timestamp) DescribeClock(*timing.clock_timestamp, sps.vui, frame_duration_, record.unit);
}

/// Without a fixed frame rate, the first distance between two pictures on each clock stands for the frame duration.
void demux_mp2_CEventConsumerH264::MeasureFrameDuration(uint32_t ticks, const VuiParameters& vui, UnitRecord& record) {
    const Clock clock{vui.time_scale, vui.num_units_in_tick};
    if (vui.GetTickRate() <= 0 || measured_clock_ == clock) return;
    // The first measurement applies at once, even to the unit still open. One on a changed clock
    // waits in the record for its own picture.
    double& duration = measured_clock_ ? record.frame_duration : frame_duration_;
    duration = common::period_of(vui.GetTickRate() / ticks);
    measured_clock_ = clock;
}

void demux_mp2_CEventConsumerH264::OnSlice(const H264HdrSlice& slice, int64_t position) {
    in_dependent_headers_ = false;
    const bool joins_base_view = mvc_combined_ && slice.IsDependent();
    // Slices of a dependent view are kept from slices_, so picture boundaries and order counts
    // follow the base view. The update must come before IsNewPicture and GetPicOrderCnt are asked.
    if (!joins_base_view) slices_.UpdateAccessUnit(slice);
    if (joins_base_view || (current_ && !slices_.IsNewPicture())) {
        // Headers found between slices of one picture belong to the open unit. Were their record
        // kept, the next unit would begin there, inside this picture.
        if (current_) next_.reset();
        return;
    }
    UnitRecord& record = OpenAURecord(position);
    record.first_slice = position;
    record.unit.temporal_ref = static_cast<int16_t>(slices_.GetPicOrderCnt());
    DescribePicture(slice, record.unit);
    // FillAccessUnit reads current_, so the old unit has to go out before the new record replaces
    // it. It ends where the new picture's first header starts, not at the slice.
    if (current_) EmitAccessUnit(record.start);
    current_ = std::exchange(next_, std::nullopt);
}

bool demux_mp2_CEventConsumerH264::FillAccessUnit(au_struct& unit) {
    if (!current_) return false;
    unit = current_->unit;
    picture_header_position_ = current_->first_slice;
    // Takes effect with the unit whose headers stated it, and holds for later units until another
    // record brings a new one.
    if (current_->frame_duration > 0) frame_duration_ = current_->frame_duration;
    // With the record gone, a further call returns false until another picture has begun.
    current_.reset();
    return true;
}

double demux_mp2_CEventConsumerH264::GetFrameDuration(const au_struct& unit) const {
    // A repeated field adds half a frame. For a progressive picture the flag means whole frames:
    // pic_struct 7 lasts two frames, and 8, which also carries the top field flag, lasts three.
    if (!unit.has(AU_REPEAT_FIELD)) return frame_duration_;
    if (!unit.has(AU_PROGRESSIVE)) return 1.5 * frame_duration_;
    return (unit.has(AU_TOP_FIELD_FIRST) ? 3 : 2) * frame_duration_;
}

}  // namespace parser_manager
