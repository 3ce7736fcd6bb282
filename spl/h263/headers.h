// The picture header of ITU-T H.263 5.1, as far as it tells the picture's type, size and clock.
#pragma once

#include "spl/base/header.h"

namespace SPL_H263 {

/// `custom` occurs only in OPPTYPE, and `extended`, which announces PLUSPTYPE, only in PTYPE.
enum class SourceFormat : uint8_t { none, sub_qcif, qcif, cif, cif4, cif16, custom, extended };
enum class PictureType : uint8_t { reserved, i, p, improved_pb, b, ei, ep };

struct H263HdrPicture : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);

    /// The 22 bits of the picture start code.
    static bool IsSyncWord(const uint8_t* bytes) { return bytes[0] == 0 && bytes[1] == 0 && (bytes[2] & 0xFC) == 0x80; }

    /// False when the picture leaves its size and clock as an earlier one stated them.
    bool StatesFormat() const { return source_format != SourceFormat::extended || ufep == 1; }
    /// 0 when it is not stated.
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    /// The period of the picture clock in units of 100 ns; that of 29.97 Hz unless another is stated.
    int64_t GetFrameDuration() const;

    uint8_t tr = 0;
    /// That of PTYPE.
    SourceFormat source_format = SourceFormat::none;
    PictureType picture_type = PictureType::reserved;
    uint32_t ufep = 0;
    bool clock_conversion_code = false;
    /// 0 without a custom clock.
    uint32_t clock_divisor = 0;

private:
    void ReadPlusPtype(SPL::BitstreamReader& reader);
    void ReadCustomFormat(SPL::BitstreamReader& reader);
    void SetStandardSize(SourceFormat format);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

}  // namespace SPL_H263
