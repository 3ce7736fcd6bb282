// MPEG audio of all three layers. The namespace stands for "audio elementary stream", not for AES3 or the cipher.
#pragma once

#include "common/mpeg_audio_header.h"
#include "spl/base/header.h"
#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"

namespace SPL_AES {

/// A frame header. Free format is refused.
struct AESHdr : SPL::BaseHeaderSimple, common::MpegAudioHeader {
    bool Parse(common::Bytes unit);

    static bool IsSyncWord(const uint8_t* bytes) { return bytes[0] == 0xFF && bytes[1] >= 0xE0; }
    /// Whether two frames cannot be of one stream. The rates and the mode may change from frame to frame.
    static bool Differs(const AESHdr& a, const AESHdr& b);

    size_t GetFrameSize() const { return frame_size(); }
    /// In ticks.
    double GetDuration() const;
};

struct AESParser : SPL::BaseParserSimple<AESParser> {
    static constexpr size_t kSyncLength = 2;
    static constexpr bool kDelimitsUnits = false;
    static bool IsSync(const uint8_t* bytes) { return AESHdr::IsSyncWord(bytes); }
    static size_t Find(common::Bytes bytes) { return SPL::FindSyncWord<AESParser>(bytes, 0xFF); }
};

enum class E_AESStreamState : uint8_t { frame };

using AESParserConsumer = SPL::FrameParserConsumer<AESHdr, E_AESStreamState::frame>;
using AESStream = SPL::HeaderStream<E_AESStreamState>;
using AESProcessor = SPL::ParserProcessor<AESParser, AESParserConsumer, AESStream>;

}  // namespace SPL_AES
