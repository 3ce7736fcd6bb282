/*
 * Reads the headers of MPEG-1 and MPEG-2 video from a unit into plain fields. Each Parse enters
 * the unit by its start code, reads the fields it needs in stream order and returns what Conclude
 * makes of the reader. The order of the reads is the bit layout, so moving or dropping one shifts
 * every field after it. Frame rate, profile and level are worked out later from the stored codes.
 */
#include "spl/ves/headers.h"

#include <iterator>

#include "common/stream_codes.h"

namespace SPL_VES {
namespace {

using common::Bytes;
using SPL::BitstreamReader;
using SPL::EnterUnit;

// All extensions share one start code, so the four bits after it tell them apart. The reader is
// left behind those bits, where the caller's first field begins.
BitstreamReader EnterExtension(Bytes unit, ExtensionId id) {
    BitstreamReader reader = EnterUnit(unit, StartCode::extension);
    reader.Require(reader.ReadBits(4) == static_cast<uint8_t>(id));
    return reader;
}

// When this bit of profile_and_level_indication is set, the code has to be looked up as a whole
// instead of being split into a profile and a level.
constexpr uint32_t kEscapeBit = 0x80;

}  // namespace

double FrameRateOf(uint32_t frame_rate_code) {
    // The leading 0 keeps the index equal to the code: 4 gives 30000 / 1001, about 29.97, while 9
    // lies past the nine entries and gives 0.
    constexpr double kRates[] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    return frame_rate_code < std::size(kRates) ? kRates[frame_rate_code] : 0;
}

bool VESSeqHdr::Parse(Bytes unit) {
    BitstreamReader reader = EnterUnit(unit, StartCode::sequence_header);
    horizontal_size_value = reader.ReadBits(12);
    vertical_size_value = reader.ReadBits(12);
    aspect_ratio_information = reader.ReadBits(4);
    // Of the sixteen values that four bits can hold, 0 and 15 fail the header.
    reader.Require(aspect_ratio_information >= 1 && aspect_ratio_information <= 14);
    frame_rate_code = reader.ReadBits(4);
    bit_rate_value = reader.ReadBits(18);
    reader.Require(reader.ReadFlag());  // marker_bit
    vbv_buffer_size_value = reader.ReadBits(10);
    constrained_parameters_flag = reader.ReadFlag();
    load_intra_quantiser_matrix = reader.ReadFlag();
    // The 64 one-byte entries are not kept, but they must be skipped to reach the next flag.
    if (load_intra_quantiser_matrix) reader.SkipBits(64 * 8);
    load_non_intra_quantiser_matrix = reader.ReadFlag();
    return Conclude(reader);
}

double VESSeqHdr::GetFrameRate() const {
    return frame_rate_code > 8 ? 25 : FrameRateOf(frame_rate_code);
}

bool VESSeqExt::Parse(Bytes unit) {
    BitstreamReader reader = EnterExtension(unit, ExtensionId::sequence);
    profile_and_level_indication = reader.ReadBits(8);
    progressive_sequence = reader.ReadFlag();
    chroma_format = reader.ReadBits(2);
    // These are the bits above the 12-bit sizes of VESSeqHdr and are kept apart here: an extension
    // of 1 with a size value of 0 means 4096.
    horizontal_size_extension = reader.ReadBits(2);
    vertical_size_extension = reader.ReadBits(2);
    bit_rate_extension = reader.ReadBits(12);
    reader.Require(reader.ReadFlag());  // marker_bit
    vbv_buffer_size_extension = reader.ReadBits(8);
    low_delay = reader.ReadFlag();
    // Both are stored as coded. ExtendFrameRate adds 1 to each, so 0 and 0 leave the rate as it
    // is, and 1 and 0 double it.
    frame_rate_extension_n = reader.ReadBits(2);
    frame_rate_extension_d = reader.ReadBits(5);
    return Conclude(reader);
}

// ISO/IEC 13818-2 tables 8-2 to 8-4.
Profile VESSeqExt::GetProfile() const {
    const uint32_t code = profile_and_level_indication;
    if (common::is_one_of(code, 0x80U, 0x82U, 0x85U)) return Profile::yuv422;
    if (common::is_one_of(code, 0x8AU, 0x8BU, 0x8DU, 0x8EU)) return Profile::multi_view;
    // The known escape codes have been matched above, so whatever still has the bit set has no
    // named profile.
    if ((code & kEscapeBit) != 0) return Profile::other;
    if ((code & 15) == 5) return Profile::main;
    // The profile is in the upper four bits: 0x48 gives 4, main, while 0x60 gives 6, which is
    // above simple and becomes other.
    return code >> 4 <= static_cast<uint32_t>(Profile::simple) ? static_cast<Profile>(code >> 4) : Profile::other;
}

Level VESSeqExt::GetLevel() const {
    const uint32_t code = profile_and_level_indication;
    if (common::is_one_of(code, 0x82U, 0x8AU)) return Level::high;
    if (code == 0x8B) return Level::high_1440;
    if (common::is_one_of(code, 0x85U, 0x8DU)) return Level::main;
    if (code == 0x8E) return Level::low;
    // Without the escape bit the level is in the low four bits: 0x48 gives 8, main. A value
    // without a name, such as 5, ends up as other.
    const auto level = static_cast<Level>(code & 15);
    const bool is_named = common::is_one_of(level, Level::high, Level::high_1440, Level::main, Level::low);
    return (code & kEscapeBit) == 0 && is_named ? level : Level::other;
}

bool VESHdrSeqDisplayExt::Parse(Bytes unit, bool strict) {
    BitstreamReader reader = EnterExtension(unit, ExtensionId::sequence_display);
    video_format = reader.ReadBits(3);
    colour_description = reader.ReadFlag();
    // The three colour bytes are present only when the flag is set; otherwise the display size
    // follows at once.
    if (colour_description) {
        colour_primaries = reader.ReadBits(8);
        transfer_characteristics = reader.ReadBits(8);
        matrix_coefficients = reader.ReadBits(8);
    }
    display_horizontal_size = reader.ReadBits(14);
    // ReadFlag comes first so that the bit is consumed even when its value does not matter.
    reader.Require(reader.ReadFlag() || !strict);  // marker_bit
    display_vertical_size = reader.ReadBits(14);
    return Conclude(reader);
}

bool VESGop::Parse(Bytes unit, bool strict) {
    BitstreamReader reader = EnterUnit(unit, StartCode::group);
    drop_frame_flag = reader.ReadFlag();
    time_code_hours = reader.ReadBits(5);
    time_code_minutes = reader.ReadBits(6);
    // Kept for the check at the end, because only strict parsing insists on it.
    const bool marker_bit = reader.ReadFlag();
    time_code_seconds = reader.ReadBits(6);
    time_code_pictures = reader.ReadBits(6);
    closed_gop = reader.ReadFlag();
    broken_link = reader.ReadFlag();
    if (strict)
        reader.Require(marker_bit && time_code_minutes < 60 && time_code_seconds < 60 && time_code_pictures < 60);
    return Conclude(reader);
}

bool VESPictureHdr::Parse(Bytes unit) {
    *this = {};
    BitstreamReader reader = EnterUnit(unit, StartCode::picture);
    temporal_reference = reader.ReadBits(10);
    picture_coding_type = static_cast<PictureType>(reader.ReadBits(3));
    // The three bits can also hold 0 and 5 to 7, which are refused.
    reader.Require(picture_coding_type >= PictureType::i && picture_coding_type <= PictureType::d);
    vbv_delay = reader.ReadBits(16);
    if (picture_coding_type == PictureType::p || picture_coding_type == PictureType::b) {
        full_pel_forward_vector = reader.ReadFlag();
        forward_f_code = reader.ReadBits(3);
    }
    if (picture_coding_type == PictureType::b) {
        full_pel_backward_vector = reader.ReadFlag();
        backward_f_code = reader.ReadBits(3);
    }
    return Conclude(reader);
}

bool VESPictureCodingExt::Parse(Bytes unit) {
    BitstreamReader reader = EnterExtension(unit, ExtensionId::picture_coding);
    // Sixteen bits: the forward pair comes before the backward pair, each horizontal first.
    for (auto& direction : f_code)
        for (uint32_t& code : direction) code = reader.ReadBits(4);
    intra_dc_precision = reader.ReadBits(2);
    picture_structure = reader.ReadBits(2);
    top_field_first = reader.ReadFlag();
    frame_pred_frame_dct = reader.ReadFlag();
    concealment_motion_vectors = reader.ReadFlag();
    q_scale_type = reader.ReadFlag();
    intra_vlc_format = reader.ReadFlag();
    alternate_scan = reader.ReadFlag();
    repeat_first_field = reader.ReadFlag();
    chroma_420_type = reader.ReadFlag();
    progressive_frame = reader.ReadFlag();
    composite_display_flag = reader.ReadFlag();
    // Twenty more bits follow only when the flag is set.
    if (composite_display_flag) {
        v_axis = reader.ReadFlag();
        field_sequence = reader.ReadBits(3);
        sub_carrier = reader.ReadFlag();
        burst_amplitude = reader.ReadBits(7);
        sub_carrier_phase = reader.ReadBits(8);
    }
    return Conclude(reader);
}

bool VESHdrUserData::Parse(Bytes unit) {
    return Conclude(EnterUnit(unit, StartCode::user_data));
}

bool VESSeqEnd::Parse(Bytes unit) {
    return Conclude(EnterUnit(unit, StartCode::sequence_end));
}

}  // namespace SPL_VES
