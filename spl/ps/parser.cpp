#include "spl/ps/parser.h"

namespace SPL_PS {
namespace {

using common::Bytes;
using common::kStartCodeSize;
using SPL::ParseContinuation;

/// How many bytes at the end of the data may turn out to be the start of a packet or a pack.
size_t CountUndecidedBytes(Bytes data) {
    if (data.size() < kStartCodeSize) return data.size();
    const Bytes last = data.last(kStartCodeSize);
    const bool is_pack_code = common::has_start_code_prefix(last) && StreamIdOf(last) == StreamId::pack;
    return is_pack_code ? kStartCodeSize : common::kStartCodePrefixSize;
}

/// The front of the data that belongs to a packet with `pending` bytes to come, which are counted down.
Bytes TakePayload(Bytes data, size_t& pending) {
    if (pending != ParseContinuation::kUnbounded) {
        data = common::take(data, pending);
        pending -= data.size();
        return data;
    }
    const std::optional<size_t> end = FindNextPesOrPackStart(data);
    if (!end) return data.first(data.size() - CountUndecidedBytes(data));
    pending = 0;
    return data.first(*end);
}

}  // namespace

SPL::BaseEvent* PSProgramStreamParserConsumer::OnUnit(int64_t position, Bytes unit) {
    const StreamId id = StreamIdOf(unit);
    if (id == StreamId::pack) return Recognise(pack_header_, position, unit);
    if (id == StreamId::system_header) return RecogniseTable(system_header_, position, unit);
    SPL::BaseEvent* event = Recognise(pes_header_, position, unit, /*strict=*/true);
    return !event && id == StreamId::program_stream_map ? RecogniseTable(map_, position, unit) : event;
}

/// A table with a damaged length must not hold up the packets behind it.
template <typename Table>
SPL::BaseEvent* PSProgramStreamParserConsumer::RecogniseTable(SPL::BaseEventParser<Table>& table, int64_t position,
                                                              Bytes unit) {
    SPL::BaseEvent* event = Recognise(table, position, unit);
    return event == &need_more_data_ && FindNextPesOrPackStart(unit.subspan(kStartCodeSize)) ? nullptr : event;
}

void PSPESStream::OnEvent(const SPL::BaseEvent& event, ParseContinuation& continuation) {
    if (event.GetState<E_PESStreamState>() == E_PESStreamState::pes_header) OnPesPacket(event, continuation);
}

void PSPESStream::OnPesPacket(const SPL::BaseEvent& event, ParseContinuation& continuation) {
    NotifyAll(event);

    const auto& header = event.GetHeader<PSPesPacket>();
    const size_t packet_size = header.GetPacketSize();
    const size_t header_size =
        packet_size == 0 ? header.GetHeaderSize() : std::min(header.GetHeaderSize(), packet_size);
    continuation.target = this;
    continuation.pending = packet_size == 0 ? ParseContinuation::kUnbounded : packet_size - header_size;
    OnData(event.GetPosition() + static_cast<int64_t>(header_size), event.GetData().subspan(header_size), continuation,
           event.IsDiscontinuity());
    continuation.skip += header_size;
}

void PSPESStream::OnData(int64_t position, Bytes data, ParseContinuation& continuation, bool discontinuity) {
    payload_.Set(position, TakePayload(data, continuation.pending));
    if (discontinuity) payload_.MarkDiscontinuity();
    continuation.skip = payload_.GetData().size();
    NotifyAll(payload_);
}

}  // namespace SPL_PS
