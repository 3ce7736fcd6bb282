// The headers of VC-1 video behind start codes: SMPTE 421M clauses 6, 7.1 and 9.1, and annex E.
#pragma once

#include "spl/base/header.h"

namespace SPL_VC1 {

enum class StartCode : uint8_t { frame = 0x0D, entry_point = 0x0E, sequence = 0x0F };

constexpr StartCode StartCodeOf(common::Bytes unit) {
    return static_cast<StartCode>(unit[3]);
}

enum class Profile : uint8_t { simple = 0, main = 1, reserved = 2, advanced = 3 };

/// Keeps what describes the stream and what the syntax of the other headers depends on.
struct VC1HdrSequenceLayer : SPL::BaseHeaderSimple {
    static constexpr uint32_t kMaxLevel = 4;
    // As aspect_ratio: a shape that is not known, and the one that aspect_horiz_size and aspect_vert_size state.
    static constexpr uint32_t kUnspecifiedAspect = 0;
    static constexpr uint32_t kExplicitAspect = 15;

    bool Parse(common::Bytes unit);
    /// Frames per second; 0 when it is not stated, or with a reserved code.
    double GetFrameRate() const;
    /// The size to display; 0 in the Simple and Main profiles, whose header has none.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    /// Pull-down repeats fields, and not frames.
    bool IsShownAsFields() const { return interlace && !psf; }

    Profile profile = Profile::simple;
    bool finterpflag = false;

    // The Simple and Main profiles.
    bool rangered = false;
    uint32_t maxbframes = 0;

    // The Advanced profile.
    uint32_t level = 0;
    uint32_t max_coded_width = 0;
    uint32_t max_coded_height = 0;
    bool pulldown = false;
    bool interlace = false;
    bool tfcntrflag = false;
    bool psf = false;
    bool display_ext = false;
    uint32_t disp_horiz_size = 0;
    uint32_t disp_vert_size = 0;
    bool aspect_ratio_flag = false;
    uint32_t aspect_ratio = 0;
    uint32_t aspect_horiz_size = 0;
    uint32_t aspect_vert_size = 0;
    bool framerateind = false;
    uint32_t frameratenr = 0;
    uint32_t frameratedr = 0;
    uint32_t framerateexp = 0;
    uint32_t hrd_num_leaky_buckets = 0;
    uint32_t bit_rate_exponent = 0;
    /// Of the first bucket.
    uint32_t hrd_rate = 0;

private:
    void ReadStructC(SPL::BitstreamReader& reader);
    void ReadAdvanced(SPL::BitstreamReader& reader);
    void ReadDisplayExtension(SPL::BitstreamReader& reader);
    void ReadHrdParameters(SPL::BitstreamReader& reader);
};

struct VC1HdrEntryPoint : SPL::BaseHeaderSimple {
    /// Invalid unless the sequence layer is valid.
    bool Parse(common::Bytes unit, const VC1HdrSequenceLayer& sequence);

    bool broken_link = false;
    bool closed_entry = false;
    bool coded_size_flag = false;
    uint32_t coded_width = 0;
    uint32_t coded_height = 0;
};

enum class FrameCodingMode : uint8_t { progressive = 0, frame_interlace = 2, field_interlace = 3 };
enum class PictureType : uint8_t { none = 0, i = 1, p = 2, b = 3, bi = 4, skipped = 5 };

struct VC1HdrPictureLayer : SPL::BaseHeaderSimple {
    /// Invalid unless the sequence layer is valid.
    bool Parse(common::Bytes unit, const VC1HdrSequenceLayer& sequence);

    FrameCodingMode fcm = FrameCodingMode::progressive;
    /// Of two field pictures, the first's.
    PictureType picture_type = PictureType::none;
    uint8_t tfcntr = 0;
    uint8_t rptfrm = 0;
    /// Set unless the picture says otherwise.
    bool tff = true;
    bool rff = false;

private:
    void ReadAdvanced(SPL::BitstreamReader& reader, const VC1HdrSequenceLayer& sequence);
    PictureType ReadPictureType(SPL::BitstreamReader& reader, const VC1HdrSequenceLayer& sequence) const;
};

}  // namespace SPL_VC1
