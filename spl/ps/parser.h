// Cuts a row of PES packets, with or without the rest of a program stream between them, into headers and payload.
#pragma once

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/base/scanner.h"
#include "spl/ps/headers.h"

namespace SPL_PS {

/// Finds every start code. They delimit nothing, since a packet's payload has start codes of its own.
struct PSProgramStreamParser : SPL::BaseParserSimple<PSProgramStreamParser> {
    static constexpr size_t kSyncLength = common::kStartCodeSize;
    static constexpr bool kDelimitsUnits = false;
    static size_t Find(common::Bytes bytes) { return SPL::FindStartCode(bytes); }
};

/// Listeners see only the first two.
enum class E_PESStreamState : uint8_t { pes_header, payload, pack_header, system_header, program_stream_map };

class PSProgramStreamParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit);

private:
    template <typename Table>
    SPL::BaseEvent* RecogniseTable(SPL::BaseEventParser<Table>& table, int64_t position, common::Bytes unit);

    SPL::BaseEventParser<PSPackHeader> pack_header_{E_PESStreamState::pack_header};
    SPL::BaseEventParser<PSPesPacket> pes_header_{E_PESStreamState::pes_header};
    SPL::BaseEventParser<PSHdrSysPack> system_header_{E_PESStreamState::system_header};
    SPL::BaseEventParser<PSMap> map_{E_PESStreamState::program_stream_map};
};

/// Announces each packet's header, and then its payload in as many parts as it arrives in.
class PSPESStream final : public SPL::BaseStream,
                          public SPL::BaseEventConsumer,
                          public SPL::StreamState<E_PESStreamState> {
public:
    void OnEvent(const SPL::BaseEvent& event, SPL::ParseContinuation& continuation) override;
    void OnData(int64_t position, common::Bytes data, SPL::ParseContinuation& continuation,
                bool discontinuity) override;

private:
    void OnPesPacket(const SPL::BaseEvent& event, SPL::ParseContinuation& continuation);

    SPL::BaseEvent payload_{E_PESStreamState::payload};
};

using PSProcessor = SPL::ParserProcessor<PSProgramStreamParser, PSProgramStreamParserConsumer, PSPESStream>;

}  // namespace SPL_PS
