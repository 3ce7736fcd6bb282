/*
 * Splits video data into units at start codes and turns the units into typed header events.
 * VESParser finds the units, VESParserConsumer recognises them, and VESProcessor joins both with a
 * stream type keyed by the same states.
 */
#pragma once

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"
#include "spl/ves/headers.h"

namespace SPL_VES {

/// Finds 00 00 01, for this format and for others that use the same start codes.
struct VESParser : SPL::BaseParserSimple<VESParser> {
    static constexpr size_t kSyncLength = common::kStartCodeSize;
    static constexpr bool kDelimitsUnits = true;
    static size_t Find(common::Bytes bytes) { return SPL::FindStartCode(bytes); }
};

// Each value labels one parser in VESParserConsumer. A receiver such as VESStreamDetector reads it
// first to know which header type to ask the event for.
enum class E_VESStreamState : uint8_t {
    sequence_header,
    sequence_extension,
    gop,
    picture_header,
    picture_coding_extension,
    sequence_display_extension,
    user_data,
    sequence_end,
};

class VESParserConsumer : public SPL::BaseParserConsumer {
public:
    /// With `strict` a GOP header needs a well-formed time code.
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit, bool strict = true);

private:
    // Handles the start code that several headers share.
    SPL::BaseEvent* OnExtension(int64_t position, common::Bytes unit);

    // State and header type must stay paired as they are here: a receiver picks the type for
    // GetHeader by the state alone.
    SPL::BaseEventParser<VESSeqHdr> sequence_header_{E_VESStreamState::sequence_header};
    SPL::BaseEventParser<VESSeqExt> sequence_extension_{E_VESStreamState::sequence_extension};
    SPL::BaseEventParser<VESGop> gop_{E_VESStreamState::gop};
    SPL::BaseEventParser<VESPictureHdr> picture_header_{E_VESStreamState::picture_header};
    SPL::BaseEventParser<VESPictureCodingExt> coding_extension_{E_VESStreamState::picture_coding_extension};
    SPL::BaseEventParser<VESHdrSeqDisplayExt> display_extension_{E_VESStreamState::sequence_display_extension};
    SPL::BaseEventParser<VESHdrUserData> user_data_{E_VESStreamState::user_data};
    SPL::BaseEventParser<VESSeqEnd> sequence_end_{E_VESStreamState::sequence_end};
};

using VESStream = SPL::HeaderStream<E_VESStreamState>;
using VESProcessor = SPL::ParserProcessor<VESParser, VESParserConsumer, VESStream>;

}  // namespace SPL_VES
