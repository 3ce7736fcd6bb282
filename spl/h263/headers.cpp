/*
 * Reads an H.263 picture header from the start code to the picture's type, size and clock. Parse
 * reads a plain PTYPE itself and leaves an extended one to ReadPlusPtype, which takes the size
 * from ReadCustomFormat or from the table in SetStandardSize. They all advance one shared reader,
 * so the calls must keep the order of the fields in the stream. Require marks bad values on the
 * way, and Conclude judges the reader at the end.
 */
#include "spl/h263/headers.h"

#include "common/clock.h"

namespace SPL_H263 {
namespace {

using SPL::BitstreamReader;

constexpr uint32_t kPictureStartCode = 0x20;

void SkipContinuousPresence(BitstreamReader& reader) {
    if (reader.ReadFlag()) reader.SkipBits(2);  // CPM, PSBI
}

// The code is one less than the enumerator: 0 becomes 1, i, and 5 becomes 6, ep. Codes 6 and 7
// land beyond ep and turn into reserved.
PictureType ReadMpptype(BitstreamReader& reader) {
    const auto type = static_cast<PictureType>(reader.ReadBits(3) + 1);
    reader.SkipBits(3);  // resampling, reduced resolution, rounding type
    reader.Require(reader.ReadBits(3) == 0b001);
    return type <= PictureType::ep ? type : PictureType::reserved;
}

}  // namespace

bool H263HdrPicture::Parse(common::Bytes unit) {
    *this = {};
    BitstreamReader reader(unit);
    reader.Require(reader.ReadBits(22) == kPictureStartCode);
    tr = reader.ReadBits(8);
    reader.Require(reader.ReadBits(2) == 0b10);
    reader.SkipBits(3);  // split screen, document camera, freeze release
    source_format = static_cast<SourceFormat>(reader.ReadBits(3));
    reader.Require(source_format != SourceFormat::none && source_format != SourceFormat::custom);
    if (source_format == SourceFormat::extended) {
        ReadPlusPtype(reader);
    } else {
        SetStandardSize(source_format);
        picture_type = reader.ReadFlag() ? PictureType::p : PictureType::i;
        reader.SkipBits(4 + 5);  // the optional modes, PQUANT
        SkipContinuousPresence(reader);
    }
    return Conclude(reader);
}

// Clause 5.1.7.
int64_t H263HdrPicture::GetFrameDuration() const {
    constexpr int64_t kBaseFrequency = 1'800'000;
    constexpr int64_t kStandardDivisor = 60 * 1001;
    const int64_t divisor = int64_t{clock_divisor} * (clock_conversion_code ? 1001 : 1000);
    // Multiplying before dividing keeps the precision. A clock_divisor of 60 with the factor 1000
    // gives 60000 / 1800000 s, or 333333 units; without a custom clock 60060 gives 333666.
    return common::kReferenceUnitsPerSecond * (divisor != 0 ? divisor : kStandardDivisor) / kBaseFrequency;
}

void H263HdrPicture::ReadPlusPtype(BitstreamReader& reader) {
    SourceFormat format = SourceFormat::none;
    bool custom_pcf = false;
    ufep = reader.ReadBits(3);
    if (StatesFormat()) {
        format = static_cast<SourceFormat>(reader.ReadBits(3));
        custom_pcf = reader.ReadFlag();
        reader.SkipBits(10);  // the optional modes
        reader.Require(reader.ReadBits(4) == 0b1000);
    }
    picture_type = ReadMpptype(reader);
    SkipContinuousPresence(reader);
    if (format == SourceFormat::custom) {
        ReadCustomFormat(reader);
    } else {
        // Unless ufep is 1, format is still none here, and the size becomes 0 x 0, which stands
        // for not stated.
        SetStandardSize(format);
    }
    if (custom_pcf) {
        clock_conversion_code = reader.ReadFlag();
        clock_divisor = reader.ReadBits(7);
    }
}

void H263HdrPicture::ReadCustomFormat(BitstreamReader& reader) {
    constexpr uint32_t kExtendedPar = 15;

    const uint32_t pixel_aspect_ratio_code = reader.ReadBits(4);
    // Only the width code is one too low: 179 gives 720, while a height code of 144 gives 576.
    width_ = (reader.ReadBits(9) + 1) * 4;
    reader.Require(reader.ReadFlag());  // prevents the emulation of a start code
    height_ = reader.ReadBits(9) * 4;
    if (pixel_aspect_ratio_code == kExtendedPar) reader.SkipBits(8 + 8);  // EPAR
}

void H263HdrPicture::SetStandardSize(SourceFormat format) {
    constexpr uint16_t kSizes[8][2] = {{0, 0}, {128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    width_ = kSizes[static_cast<size_t>(format)][0];
    height_ = kSizes[static_cast<size_t>(format)][1];
}

}  // namespace SPL_H263
