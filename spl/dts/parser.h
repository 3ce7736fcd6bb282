/*
 * Connects the DTS and DTS-HD formats to the generic parser and processor templates. The parsers
 * find sync words, the consumers turn the bytes from there on into a frame event, and the streams
 * announce it and pass its skip on to the processor. The two formats have an enumeration each,
 * which keeps their stream types distinct.
 */
#pragma once

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"
#include "spl/dts/frame.h"

namespace SPL_DTS {

/// The sync words of this family have no first byte in common, so every offset is tested.
template <typename Format>
struct SyncWordParser : SPL::BaseParserSimple<Format> {
    static constexpr size_t kSyncLength = kSyncWordSize;
    static constexpr bool kDelimitsUnits = false;

    static size_t Find(common::Bytes bytes) {
        // The bound keeps the four-byte read inside the data. Without a match, or with fewer than
        // four bytes, the result is the size, so a caller can still cut there.
        for (size_t at = 0; at + kSyncLength <= bytes.size(); ++at)
            if (Format::IsSync(&bytes[at])) return at;
        return bytes.size();
    }
};

struct DTSParser : SyncWordParser<DTSParser> {
    static bool IsSync(const uint8_t* bytes) { return DTSHdr::IsSyncWord(bytes); }
};

struct DTSHDParser : SyncWordParser<DTSHDParser> {
    static bool IsSync(const uint8_t* bytes) {
        return DTSHdr::IsSyncWord(bytes) || DTSHDSubStreamHeader::IsSyncWord(bytes);
    }
};

enum class E_DTSStreamState : uint8_t { frame };
enum class E_DTSHDStreamState : uint8_t { frame };

using DTSParserConsumer = SPL::FrameParserConsumer<DTSHdr, E_DTSStreamState::frame>;

/// A frame takes a hundred transport packets to arrive, and is not parsed again for each of them.
class DTSHDParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit) {
        // If a core of 2012 bytes was seen, units of 184 or 368 bytes return here at once, and
        // parsing resumes at 2012.
        if (frame_.header.NeedMoreData() && unit.size() < awaited_size_) return &need_more_data_;
        SPL::BaseEvent* event = Recognise(frame_, position, unit, DTSHDFrame::Extent::first_substream);
        awaited_size_ = frame_.header.GetFrameSize();
        // The size is known only after parsing; the stream hands this skip to the processor, which
        // then steps over the frame.
        frame_.SetSkip(awaited_size_);
        return event;
    }

    void Reset() { frame_.header.Reset(); }

private:
    SPL::BaseEventParser<DTSHDFrame> frame_{E_DTSHDStreamState::frame};
    size_t awaited_size_ = 0;
};

using DTSStream = SPL::HeaderStream<E_DTSStreamState>;
using DTSHDStream = SPL::HeaderStream<E_DTSHDStreamState>;
using DTSProcessor = SPL::ParserProcessor<DTSParser, DTSParserConsumer, DTSStream>;
using DTSHDProcessor = SPL::ParserProcessor<DTSHDParser, DTSHDParserConsumer, DTSHDStream>;

}  // namespace SPL_DTS
