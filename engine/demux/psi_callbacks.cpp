/*
 * Keeps the host's packet requests in two lists, one for whole packets and one for payloads, and
 * shows packets to them. Requests are copied when added and found by a linear search for their
 * PID. A request with a data callback gets plain bytes; otherwise a record is filled from the
 * packet header and, for payload requests, from the adaptation field. The decoding helpers pass a
 * cursor along that is bounded by that field.
 */
#include "engine/demux/psi_callbacks.h"

namespace engine {
namespace {

using common::ByteCursor;
using common::Bytes;
using container::ClockReference;
using PacketInfo = mp2dmux_ts_packet_info_struct;

bool wants_whole_packets(const PsiCallbacks::Settings& settings) {
    return (settings.flags & KV_PSI_WHOLE_PACKETS) != 0;
}

// Index 0 is the lowest bit, and the shift binds before the mask: bit(0x50, 4) is 5 & 1, which is
// 1.
constexpr uint8_t bit(uint32_t value, int index) {
    return value >> index & 1;
}

// The overrun can be asked for only after the read that causes it. A field that is too short
// yields a clock made from zero bytes, so the constructor has kSize bytes in either case.
ClockReference read_clock_reference(ByteCursor& field) {
    constexpr std::array<uint8_t, ClockReference::kSize> kZero{};
    const Bytes bytes = field.bytes(ClockReference::kSize);
    return ClockReference(field.overrun() ? kZero.data() : bytes.data());
}

void decode_adaptation_field_extension(PacketInfo& info, ByteCursor extension) {
    const uint8_t flags = extension.u8();
    info.ltw_flag = bit(flags, 7);
    info.piecewise_rate_flag = bit(flags, 6);
    info.seamless_splice_flag = bit(flags, 5);
    if (info.ltw_flag) {
        const uint16_t ltw = extension.u16();
        info.ltw_valid_flag = bit(ltw, 15);
        info.ltw_offset = ltw & 0x7FFF;
    }
    if (info.piecewise_rate_flag) info.piecewise_rate = extension.u24() & 0x3FFFFF;
    if (info.seamless_splice_flag) {
        // A marker bit ends each part of the time stamp, and the shifts by one drop it. A first
        // byte of 0x2B gives splice type 2 and top bits 5.
        const uint8_t first = extension.u8();
        info.splice_type = first >> 4;
        info.dts_next_au_32_30 = first >> 1 & 7;
        info.dts_next_au_29_15 = extension.u16() >> 1;
        info.dts_next_au_14_0 = extension.u16() >> 1;
    }
}

/// A part whose length does not fit in the field counts as absent, and so do those after it.
void decode_sized_parts(PacketInfo& info, ByteCursor field, uint8_t flags) {
    // `flags` is the flag byte of the adaptation field. The record's own flag is set after the
    // length has been checked, so a host that sees it set finds the part filled in.
    if (bit(flags, 1)) {
        info.transport_private_data_length = field.u8();
        const Bytes data = field.bytes(info.transport_private_data_length);
        if (field.overrun()) return;
        info.transport_private_data_flag = 1;
        common::copy_bytes(data, info.private_data_byte);
    }
    if (bit(flags, 0)) {
        const Bytes extension = field.bytes(field.u8());
        if (field.overrun()) return;
        info.adaptation_field_extension_flag = 1;
        info.adaptation_field_extension_length = static_cast<uint8_t>(extension.size());
        decode_adaptation_field_extension(info, ByteCursor(extension));
    }
}

void decode_adaptation_field(PacketInfo& info, ByteCursor field) {
    info.adaptation_field_length = static_cast<uint8_t>(field.left());
    const uint8_t flags = field.u8();
    info.discontinuity_indicator = bit(flags, 7);
    info.random_access_indicator = bit(flags, 6);
    info.elementary_stream_priority_indicator = bit(flags, 5);
    info.pcr_flag = bit(flags, 4);
    info.opcr_flag = bit(flags, 3);
    info.splicing_point_flag = bit(flags, 2);
    // The reads follow the order of the field, and a part whose flag is clear takes no bytes.
    // Flags of 0x50 mean random access and a PCR, which then comes right after the flag byte.
    if (info.pcr_flag) {
        const ClockReference pcr = read_clock_reference(field);
        info.program_clock_reference_base = pcr.base;
        info.program_clock_reference_extension = pcr.extension;
    }
    if (info.opcr_flag) {
        const ClockReference opcr = read_clock_reference(field);
        info.original_program_clock_reference_base = opcr.base;
        info.original_program_clock_reference_extension = opcr.extension;
    }
    if (info.splicing_point_flag) info.splice_countdown = field.u8();
    decode_sized_parts(info, field, flags);
}

}  // namespace

PsiCallbacks::PsiCallbacks(const common::Host& host)
    : host_(host),
      full_({host, "Unable to create a full psi callback list"}),
      partial_({host, "Unable to create a partial psi callback list"}) {}

// The caller's struct may go after this, but what its context points to must last as long as the
// entry. A second request for the same PID is kept too, and find() returns the one added first.
void PsiCallbacks::add_psi_callback(const Settings& settings) {
    auto copy = host_.make<Settings>("Unable to allocate %d bytes for a callback settings instance", settings);
    (wants_whole_packets(settings) ? full_ : partial_).push_back(std::move(copy));
}

// Clears the PID from both lists, duplicates included, which ends the life of pointers that the
// find functions returned for it.
void PsiCallbacks::remove_psi_callback(uint32_t pid) {
    for (List* list : {&full_, &partial_}) std::erase_if(*list, [&](const auto& entry) { return entry->pid == pid; });
}

const PsiCallbacks::Settings* PsiCallbacks::find(const List& list, uint32_t pid) {
    for (const auto& entry : list)
        if (entry->pid == pid) return entry.get();
    return nullptr;
}

// The stream id is looked up as if it were a PID, among the payload requests alone. One without a
// data callback is passed over, as no record is made here.
void PsiCallbacks::report_payload(uint8_t stream_id, Bytes payload) const {
    const Settings* callback = find_partial_psi_callback(stream_id);
    if (callback && callback->data_callback)
        callback->data_callback(callback->context, payload.data(), static_cast<int32_t>(payload.size()));
}

bool report_ts_packet(const PsiCallbacks::Settings& callback, const container::TsPacket& packet,
                      const parser_manager::PacketClock& clock) {
    const bool is_whole = wants_whole_packets(callback);
    const Bytes data = is_whole ? packet.bytes() : packet.payload();
    if (callback.data_callback) {
        callback.data_callback(callback.context, data.data(), static_cast<int32_t>(data.size()));
        return true;
    }
    // Members not named here start as zero, so the record of a whole packet has no adaptation
    // field details. It lives on the stack, so the host must copy what it wants to keep.
    PacketInfo info{
        .transport_error_indicator = packet.transport_error_indicator(),
        .payload_unit_start_indicator = packet.payload_unit_start_indicator(),
        .transport_priority = packet.transport_priority(),
        .pid = packet.pid(),
        .transport_scrambling_control = packet.transport_scrambling_control(),
        .adaptation_field_control = packet.adaptation_field_control(),
        .continuity_counter = packet.continuity_counter(),
        .data = data.data(),
        .data_length = static_cast<uint32_t>(is_whole ? container::kTsMaxPayloadSize : data.size()),
        .clock = clock.ticks,
        .clock_estimated = clock.estimated,
    };
    if (!is_whole) decode_adaptation_field(info, ByteCursor(packet.adaptation_field()));
    return callback.record_callback(callback.context, &info) == 0;
}

}  // namespace engine
