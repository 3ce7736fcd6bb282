#pragma once

#include <array>

#include "container/discovery/transport_stream.h"
#include "container/input/pushed_input.h"
#include "splitter/parser.h"

namespace splitter {

/// Streaming mode: splits the bytes that the host announces, inside the call that announces them.
class Streaming {
public:
    /// Without a type, the container is told from the first bytes.
    Streaming(const common::Host& host, bufstream& input, std::optional<common::SystemType> type);

    /// Takes the record of an announcement. False when the bytes cannot be used or delivered.
    bool sm_announce(const void* record);
    /// The settings have an output, and ids within their ranges. A failure has been reported.
    bool sm_add_stream(const mpgdmux_sm_stream_settings& settings);
    void sm_flush();
    /// Delivers what is pending, since nothing more will come.
    void sm_done();

    bool has_failed() const { return parser_ && parser_->has_failed(); }

private:
    enum class State { detect, confirm, run };

    using Verdict = container::TsPacketSizeSearch::Verdict;

    bool sm_detect_system_type();
    Verdict confirm_packet_size();
    void settle_packet_size();
    void take_packet_size();
    void start_parser();
    size_t bytes_per_step() const;

    const common::Host& host_;
    container::PushedInput input_;
    State state_;
    container::TsPacketSizeSearch packet_sizes_;
    Media media_;
    std::array<stream_struct, kMaxStreams> streams_;
    size_t stream_count_ = 0;
    /// There is one once the container is known in full.
    common::HostPtr<parser_struct> parser_;
};

}  // namespace splitter
