#pragma once

#include "common/host_memory.h"
#include "container/mpeg/ts_packet.h"
#include "kv_demux/mp2demux.h"
#include "parser_manager/records.h"

namespace engine {

/// The host's requests to be shown the packets of certain PIDs.
class PsiCallbacks {
public:
    using Settings = mp2dmux_psi_callback_settings;

    explicit PsiCallbacks(const common::Host& host);

    void add_psi_callback(const Settings& settings);
    void remove_psi_callback(uint32_t pid);

    bool empty() const { return full_.empty() && partial_.empty(); }
    /// Null when there is none.
    const Settings* find_full_psi_callback(uint32_t pid) const { return find(full_, pid); }
    const Settings* find_partial_psi_callback(uint32_t pid) const { return find(partial_, pid); }

    /// Program streams: shows the payload of a packet to whoever asked for its stream id.
    void report_payload(uint8_t stream_id, common::Bytes payload) const;

private:
    using List = common::HostVector<common::HostPtr<Settings>>;

    static const Settings* find(const List& list, uint32_t pid);

    const common::Host& host_;
    List full_;
    List partial_;
};

/// Shows a packet, or its payload, to a callback. False when that answers with a failure.
bool report_ts_packet(const PsiCallbacks::Settings& callback, const container::TsPacket& packet,
                      const parser_manager::PacketClock& clock);

}  // namespace engine
