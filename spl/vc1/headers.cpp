/*
 * Reads the sequence, entry point and picture headers of VC-1, bit by bit in the order of the
 * stream. Each Parse first sets its fields back to their defaults, so a field that is absent keeps
 * its default, and leaves the verdict to Conclude. The sequence layer has to be parsed first,
 * because its flags and counts decide which bits the other two contain. Fields of no interest are
 * still skipped at their exact width, or all that follows would be misread.
 */
#include "spl/vc1/headers.h"

#include <iterator>

namespace SPL_VC1 {
namespace {

using common::Bytes;
using SPL::BitstreamReader;

/// Annex E prevents the emulation of start codes in the way of H.264.
BitstreamReader Enter(Bytes unit, StartCode start_code) {
    return SPL::EnterUnit(unit, start_code, BitstreamReader::Escaping::nal_unit);
}

}  // namespace

bool VC1HdrSequenceLayer::Parse(Bytes unit) {
    *this = {};
    BitstreamReader reader = Enter(unit, StartCode::sequence);
    profile = static_cast<Profile>(reader.ReadBits(2));
    // A failed requirement does not end the reading here; a reserved profile still goes through
    // ReadStructC, and the verdict comes at the end.
    reader.Require(profile != Profile::reserved);
    if (profile == Profile::advanced) {
        ReadAdvanced(reader);
    } else {
        ReadStructC(reader);
    }
    return Conclude(reader);
}

double VC1HdrSequenceLayer::GetFrameRate() const {
    constexpr double kNumerators[] = {0, 24000, 25000, 30000, 50000, 60000, 48000, 72000};
    // In steps of 1/32 frame: a framerateexp of 799 gives 800 / 32 = 25.
    if (framerateind) return (framerateexp + 1) / 32.0;
    // A rate that is not stated leaves frameratedr at 0 and ends here too.
    if (frameratenr >= std::size(kNumerators) || frameratedr < 1 || frameratedr > 2) return 0;
    // Codes 3 and 2 give 30000 / 1001, about 29.97. Code 0 gives 0 through its numerator.
    return kNumerators[frameratenr] / (frameratedr == 1 ? 1000 : 1001);
}

uint32_t VC1HdrSequenceLayer::GetWidth() const {
    if (profile != Profile::advanced) return 0;
    // The display size is stored less one, the coded size in pairs of pixels less one: 1919 and
    // 959 both stand for 1920.
    return display_ext ? disp_horiz_size + 1 : 2 * max_coded_width + 2;
}

uint32_t VC1HdrSequenceLayer::GetHeight() const {
    if (profile != Profile::advanced) return 0;
    return display_ext ? disp_vert_size + 1 : 2 * max_coded_height + 2;
}

// Annex J.2, behind the first two bits of PROFILE.
void VC1HdrSequenceLayer::ReadStructC(BitstreamReader& reader) {
    // Parse has taken two of the four bits of PROFILE, so two are left. The whole structure makes
    // 32 bits.
    reader.SkipBits(2 + 3 + 5 + 1);      // PROFILE, FRMRTQ_POSTPROC, BITRTQ_POSTPROC, LOOPFILTER
    reader.Require(!reader.ReadFlag());  // Reserved3
    reader.SkipBits(1);                  // MULTIRES
    reader.Require(reader.ReadFlag());   // Reserved4
    reader.SkipBits(1 + 1 + 2 + 1);      // FASTUVMC, EXTENDED_MV, DQUANT, VSTRANSFORM
    reader.Require(!reader.ReadFlag());  // Reserved5
    reader.SkipBits(1 + 1);              // OVERLAP, SYNCMARKER
    rangered = reader.ReadFlag();
    maxbframes = reader.ReadBits(3);
    reader.SkipBits(2);  // QUANTIZER
    finterpflag = reader.ReadFlag();
    reader.Require(reader.ReadFlag());  // Reserved6
}

void VC1HdrSequenceLayer::ReadAdvanced(BitstreamReader& reader) {
    constexpr uint32_t kYuv420 = 1;

    level = reader.ReadBits(3);
    // Three bits could hold up to 7; levels 5 to 7 are refused.
    reader.Require(level <= kMaxLevel);
    reader.Require(reader.ReadBits(2) == kYuv420);  // COLORDIFF_FORMAT
    reader.SkipBits(3 + 5 + 1);                     // FRMRTQ_POSTPROC, BITRTQ_POSTPROC, POSTPROCFLAG
    max_coded_width = reader.ReadBits(12);
    max_coded_height = reader.ReadBits(12);
    pulldown = reader.ReadFlag();
    interlace = reader.ReadFlag();
    tfcntrflag = reader.ReadFlag();
    finterpflag = reader.ReadFlag();
    reader.SkipBits(1);  // reserved
    psf = reader.ReadFlag();
    display_ext = reader.ReadFlag();
    if (display_ext) ReadDisplayExtension(reader);
    // The flag lies behind the display extension, so that must be read to its last bit even where
    // its values are not kept.
    if (reader.ReadFlag()) ReadHrdParameters(reader);
}

void VC1HdrSequenceLayer::ReadDisplayExtension(BitstreamReader& reader) {
    disp_horiz_size = reader.ReadBits(14);
    disp_vert_size = reader.ReadBits(14);
    aspect_ratio_flag = reader.ReadFlag();
    if (aspect_ratio_flag) aspect_ratio = reader.ReadBits(4);
    // Code 15 alone is followed by the two explicit bytes.
    if (aspect_ratio_flag && aspect_ratio == kExplicitAspect) {
        aspect_horiz_size = reader.ReadBits(8);
        aspect_vert_size = reader.ReadBits(8);
    }
    if (reader.ReadFlag()) {  // FRAMERATE_FLAG
        framerateind = reader.ReadFlag();
        if (framerateind) {
            framerateexp = reader.ReadBits(16);
        } else {
            frameratenr = reader.ReadBits(8);
            frameratedr = reader.ReadBits(4);
        }
    }
    if (reader.ReadFlag()) reader.SkipBits(3 * 8);  // COLOR_PRIM, TRANSFER_CHAR, MATRIX_COEF
}

void VC1HdrSequenceLayer::ReadHrdParameters(BitstreamReader& reader) {
    hrd_num_leaky_buckets = reader.ReadBits(5);
    bit_rate_exponent = reader.ReadBits(4);
    reader.SkipBits(4);  // BUFFER_SIZE_EXPONENT
    // Peeked and not read, so that the skip below can count the first bucket along with the rest:
    // 2 buckets take 64 bits.
    if (hrd_num_leaky_buckets != 0) hrd_rate = reader.PeekBits(16);
    reader.SkipBits(uint64_t{hrd_num_leaky_buckets} * (16 + 16));  // HRD_RATE, HRD_BUFFER
}

bool VC1HdrEntryPoint::Parse(Bytes unit, const VC1HdrSequenceLayer& sequence) {
    *this = {};
    BitstreamReader reader = Enter(unit, StartCode::entry_point);
    reader.Require(sequence.IsValid());
    broken_link = reader.ReadFlag();
    closed_entry = reader.ReadFlag();
    reader.SkipBits(4);  // PANSCAN_FLAG, REFDIST_FLAG, LOOPFILTER, FASTUVMC
    // Kept because EXTENDED_DMV, which depends on it, comes after the coded size.
    const bool extended_mv = reader.ReadFlag();
    reader.SkipBits(2 + 1 + 1 + 2);                                 // DQUANT, VSTRANSFORM, OVERLAP, QUANTIZER
    // One byte for each bucket of the sequence header; a wrong count there would shift all the
    // fields below.
    reader.SkipBits(uint64_t{sequence.hrd_num_leaky_buckets} * 8);  // HRD_FULLNESS
    coded_size_flag = reader.ReadFlag();
    if (coded_size_flag) {
        coded_width = reader.ReadBits(12);
        coded_height = reader.ReadBits(12);
    }
    if (extended_mv) reader.SkipBits(1);        // EXTENDED_DMV
    if (reader.ReadFlag()) reader.SkipBits(3);  // RANGE_MAPY
    if (reader.ReadFlag()) reader.SkipBits(3);  // RANGE_MAPUV
    return Conclude(reader);
}

bool VC1HdrPictureLayer::Parse(Bytes unit, const VC1HdrSequenceLayer& sequence) {
    *this = {};
    BitstreamReader reader = Enter(unit, StartCode::frame);
    reader.Require(sequence.IsValid());
    if (sequence.profile == Profile::advanced) {
        ReadAdvanced(reader, sequence);
    } else {
        // These bits lie before the picture type and exist only when the sequence header announces
        // them.
        if (sequence.finterpflag) reader.SkipBits(1);  // INTERPFRM
        reader.SkipBits(2);                            // FRMCNT
        if (sequence.rangered) reader.SkipBits(1);     // RANGEREDFRM
        picture_type = ReadPictureType(reader, sequence);
    }
    return Conclude(reader);
}

void VC1HdrPictureLayer::ReadAdvanced(BitstreamReader& reader, const VC1HdrSequenceLayer& sequence) {
    // The code is 0 for progressive, 10 for frame interlace and 11 for field interlace; without
    // `interlace` in the sequence it takes no bits. It has to be known before ReadPictureType,
    // which reads field pictures differently.
    if (sequence.interlace && reader.ReadFlag())
        fcm = reader.ReadFlag() ? FrameCodingMode::field_interlace : FrameCodingMode::frame_interlace;
    picture_type = ReadPictureType(reader, sequence);
    // Skipped pictures have one too.
    if (sequence.tfcntrflag) tfcntr = reader.ReadBits(8);
    // Without pull-down no repeat bits follow, and tff stays true, rff false and rptfrm 0.
    if (!sequence.pulldown) return;
    if (sequence.IsShownAsFields()) {
        tff = reader.ReadFlag();
        rff = reader.ReadFlag();
    } else {
        rptfrm = reader.ReadBits(2);
    }
}

PictureType VC1HdrPictureLayer::ReadPictureType(BitstreamReader& reader, const VC1HdrSequenceLayer& sequence) const {
    using enum PictureType;
    if (sequence.profile != Profile::advanced) {
        if (reader.ReadFlag()) return p;
        return sequence.maxbframes == 0 || reader.ReadFlag() ? i : b;
    }
    if (fcm == FrameCodingMode::field_interlace) {
        constexpr PictureType kFirstFieldOfFptype[] = {i, i, p, p, b, b, bi, bi};
        // Three bits cover exactly the eight places of the table. Code 5 gives b, the type of the
        // first field, and the second field's type is dropped.
        return kFirstFieldOfFptype[reader.ReadBits(3)];
    }
    // PTYPE has one more leading 1 for each of these.
    for (PictureType type : {p, b, i, bi})
        if (!reader.ReadFlag()) return type;
    // Four ones. The codes before it are 0 for p, 10 for b, 110 for i and 1110 for bi, so the
    // order of the list above is part of the syntax.
    return skipped;
}

}  // namespace SPL_VC1
