// AAC in its two transports, ADTS and LOAS. Delivery reads the frames' headers and nothing of their audio.
#pragma once

#include "spl/aac/adts.h"
#include "spl/aac/loas.h"
#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"

namespace SPL_AAC {

// Tells the two transports apart; each consumer below is bound to one value.
enum class E_AACStreamState : uint8_t { adts_frame, loas_frame };

struct AACParser : SPL::BaseParserSimple<AACParser> {
    static constexpr size_t kSyncLength = 2;
    // The sync pattern can also occur within coded audio, so it cannot mark where a frame ends.
    // The consumer is given GetFrameLength for that.
    static constexpr bool kDelimitsUnits = false;
    static bool IsSync(const uint8_t* bytes) { return AACHdr::IsSyncWord(bytes); }
    static size_t Find(common::Bytes bytes) { return SPL::FindSyncWord<AACParser>(bytes, 0xFF); }
};

using AACParserConsumer = SPL::FrameParserConsumer<AACHdr, E_AACStreamState::adts_frame, &AACHdr::GetFrameLength>;
using AACStream = SPL::HeaderStream<E_AACStreamState>;
using AACProcessor = SPL::ParserProcessor<AACParser, AACParserConsumer, AACStream>;

// The LOAS counterpart of AACParser, with the same set of static members.
struct LOASParser : SPL::BaseParserSimple<LOASParser> {
    // IsSyncWord reads two bytes, so IsSync must be given at least as many.
    static constexpr size_t kSyncLength = 2;
    static constexpr bool kDelimitsUnits = false;
    static bool IsSync(const uint8_t* bytes) { return LOASAudioSyncStreamHdr::IsSyncWord(bytes); }
    // This byte has to agree with the first one that IsSyncWord tests, or the search would look
    // for bytes with which no frame begins.
    static size_t Find(common::Bytes bytes) { return SPL::FindSyncWord<LOASParser>(bytes, 0x56); }
};

using LOASParserConsumer = SPL::FrameParserConsumer<LOASAudioSyncStreamHdr, E_AACStreamState::loas_frame,
                                                    &LOASAudioSyncStreamHdr::GetFrameLength>;
using LOASStream = SPL::HeaderStream<E_AACStreamState>;
using LOASProcessor = SPL::ParserProcessor<LOASParser, LOASParserConsumer, LOASStream>;

}  // namespace SPL_AAC
