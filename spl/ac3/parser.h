// AC-3 (ATSC A/52) and E-AC-3 (its annex E), also with the two bytes of every 16-bit word exchanged.
#pragma once

#include "spl/base/header.h"
#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"

namespace SPL_AC3 {

/// The syncinfo and the bsi of a sync frame. What the frame does not carry is 0.
struct AC3Hdr : SPL::BaseHeaderSimple {
    /// How many values a substreamid has.
    static constexpr size_t kSubstreams = 8;

    bool Parse(common::Bytes unit);

    static bool IsSyncWord(const uint8_t* bytes);
    /// Whether two frames can be of one stream.
    static bool Matches(const AC3Hdr& a, const AC3Hdr& b);

    bool IsEAC3() const { return bsid >= 11 && bsid <= 16; }
    bool IsDependentSubstream() const { return strmtyp == 1; }
    size_t GetFrameSize() const { return frame_size; }
    /// In ticks.
    double GetDuration() const;

    /// The frame begins 0B 77 and not 77 0B.
    bool natural_byte_order = false;
    uint32_t sample_rate = 0;
    /// Of each channel.
    uint32_t samples = 0;
    /// With the LFE channel.
    uint32_t channels = 0;
    uint32_t frame_size = 0;
    /// What frames of this size come to, which at 44.1 kHz is not the nominal rate.
    uint32_t bit_rate = 0;

    uint8_t fscod = 0;
    uint8_t bsid = 0;
    uint8_t bsmod = 0;
    uint8_t acmod = 0;
    uint8_t dsurmod = 0;
    bool lfeon = false;
    uint8_t dialnorm = 0;
    bool compre = false;
    uint8_t compr = 0;

    // AC-3 only.
    uint16_t crc1 = 0;
    uint8_t frmsizecod = 0;
    uint8_t cmixlev = 0;
    uint8_t surmixlev = 0;
    bool langcode = false;
    uint8_t langcod = 0;

    // E-AC-3 only.
    uint8_t strmtyp = 0;
    uint8_t substreamid = 0;
    uint8_t fscod2 = 0;
    uint8_t numblkscod = 0;
    uint8_t dialnorm2 = 0;
    bool compr2e = false;
    uint8_t compr2 = 0;
    bool chanmape = false;
    uint16_t chanmap = 0;
    bool mixmdate = false;
    bool pgmscle = false;
    bool extpgmscle = false;
    uint8_t mixdef = 0;
    bool paninfoe = false;
    bool infomdate = false;

private:
    bool ParseNaturalOrder(common::Bytes unit);
    void ReadAC3(SPL::BitstreamReader& reader);
    void ReadEAC3(SPL::BitstreamReader& reader);
    void ReadLevels(SPL::BitstreamReader& reader);
    void ReadMixingMetadata(SPL::BitstreamReader& reader);
    void ReadProgramMixing(SPL::BitstreamReader& reader);

    bool HasThreeFrontChannels() const { return (acmod & 1) != 0 && acmod != 1; }
    bool HasSurroundChannel() const { return (acmod & 4) != 0; }
};

struct AC3Parser : SPL::BaseParserSimple<AC3Parser> {
    static constexpr size_t kSyncLength = 2;
    static constexpr bool kDelimitsUnits = false;
    static bool IsSync(const uint8_t* bytes) { return AC3Hdr::IsSyncWord(bytes); }
    static size_t Find(common::Bytes bytes);
};

enum class E_AC3StreamState : uint8_t { sync_frame };

using AC3ParserConsumer = SPL::FrameParserConsumer<AC3Hdr, E_AC3StreamState::sync_frame>;
using AC3Stream = SPL::HeaderStream<E_AC3StreamState>;
using AC3Processor = SPL::ParserProcessor<AC3Parser, AC3ParserConsumer, AC3Stream>;

}  // namespace SPL_AC3
