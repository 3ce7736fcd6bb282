/*
 * Connects the JPEG 2000 header to the generic scanning classes: J2kParser locates codestreams by
 * their first two markers, and the consumer passes each unit to its single recogniser.
 */
#pragma once

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"
#include "spl/j2k/headers.h"

namespace SPL_J2K {

struct J2kParser : SPL::BaseParserSimple<J2kParser> {
    static constexpr size_t kSyncLength = 4;
    static constexpr bool kDelimitsUnits = true;
    // Reads four bytes, so kSyncLength of them must be available.
    static bool IsSync(const uint8_t* bytes) { return common::read_be32(bytes) == kSocAndSiz; }
    // 0xFF is the first byte of kSocAndSiz in stream order.
    static size_t Find(common::Bytes bytes) { return SPL::FindSyncWord<J2kParser>(bytes, 0xFF); }
};

enum class E_J2kStreamState : uint8_t { siz };

class J2kParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit) { return Recognise(siz_, position, unit); }

private:
    SPL::BaseEventParser<J2kHdrSIZ> siz_{E_J2kStreamState::siz};
};

using J2kStream = SPL::HeaderStream<E_J2kStreamState>;
using J2kProcessor = SPL::ParserProcessor<J2kParser, J2kParserConsumer, J2kStream>;

}  // namespace SPL_J2K
