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
    /// Whether two valid frames have the version, the layer and the sample rate of one stream.
    static bool IsSameFormat(const AESHdr& a, const AESHdr& b);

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

/// Takes a frame of another version, layer or sample rate than the one before, or one behind bytes that are no frame,
/// only where the next header follows at its size and is of its kind: a lone header, as a tag after the frames may
/// hold, is no frame of the stream. At the end of the data, a whole frame of its kind behind such bytes counts.
class AESParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit);
    void MarkEnded() { has_ended_ = true; }
    void Reset() {
        last_ = {};
        last_end_ = 0;
        has_ended_ = false;
    }

private:
    SPL::BaseEventParser<AESHdr> frame_{E_AESStreamState::frame};
    /// The last frame taken since the start or a move, and the stream position where it ends.
    AESHdr last_;
    int64_t last_end_ = 0;
    bool has_ended_ = false;
};

using AESStream = SPL::HeaderStream<E_AESStreamState>;
using AESProcessor = SPL::ParserProcessor<AESParser, AESParserConsumer, AESStream>;

}  // namespace SPL_AES
