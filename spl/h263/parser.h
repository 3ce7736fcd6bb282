/*
 * Fits H.263 into the generic parser framework: H263Parser recognises the picture start codes that
 * delimit the units, and H263ParserConsumer tries each unit as a picture header, the one kind of
 * event in E_H263StreamState. H263Processor joins the two with H263Stream.
 */
#pragma once

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"
#include "spl/h263/headers.h"

namespace SPL_H263 {

struct H263Parser : SPL::BaseParserSimple<H263Parser> {
    static constexpr size_t kSyncLength = 4;
    static constexpr bool kDelimitsUnits = true;
    // Looks at three bytes, which must all be readable.
    static bool IsSync(const uint8_t* bytes) { return H263HdrPicture::IsSyncWord(bytes); }
    static size_t Find(common::Bytes bytes) { return SPL::FindSyncWord<H263Parser>(bytes, 0); }
};

enum class E_H263StreamState : uint8_t { picture_header };

class H263ParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit) { return Recognise(picture_, position, unit); }

private:
    SPL::BaseEventParser<H263HdrPicture> picture_{E_H263StreamState::picture_header};
};

using H263Stream = SPL::HeaderStream<E_H263StreamState>;
using H263Processor = SPL::ParserProcessor<H263Parser, H263ParserConsumer, H263Stream>;

}  // namespace SPL_H263
