#pragma once

#include <optional>

#include "container/mpeg/ts_packet.h"
#include "engine/media.h"

namespace engine {

/// Runs every program's clock on between its PCRs, by the time that a packet took between the last two.
class PcrTracker {
public:
    /// Pushed input gets no clocks but the PCRs themselves.
    PcrTracker(const common::Host& host, const Media& media);

    /// Before a seek. The time that a packet takes stays known.
    void reset();

    /// To be called for every packet, with its PCR or kNoTime.
    void track_pcr(uint16_t pid, int64_t pcr, int64_t position) {
        for (pcr_state_struct& state : states_) {
            if (pcr >= 0 && state.pcr_pid == pid) {
                take_pcr(state, pcr, position);
            } else if (state.current >= 0) {
                state.current += ticks_per_packet_;
            }
        }
        last_pid_ = pid;
        last_pcr_ = pcr;
    }

    /// The clock at the packet that was tracked last.
    parser_manager::PacketClock clock() const {
        if (last_pcr_ >= 0) return {last_pcr_, false};
        if (!last_pid_) return {kNoTime, false};
        const pcr_state_struct* state = state_by_pid_[*last_pid_];
        return {state ? static_cast<int64_t>(std::min(state->current, kLatestClock)) : kNoTime, true};
    }

private:
    /// Where a clock stops that runs on at an absurd rate.
    static constexpr double kLatestClock = 0x1p59;

    struct pcr_state_struct {
        uint16_t pcr_pid = 0;
        int64_t last_pcr = kNoTime;
        int64_t last_position = kNoPosition;
        double current = kNoTime;
    };

    void take_pcr(pcr_state_struct& state, int64_t pcr, int64_t position);

    /// By PCR PID.
    common::HostVector<pcr_state_struct> states_;
    common::HostVector<const pcr_state_struct*> state_by_pid_;
    /// 0 while it is unknown, and after the clock has gone back.
    double ticks_per_packet_ = 0;
    /// None before the first packet.
    std::optional<uint16_t> last_pid_;
    int64_t last_pcr_ = kNoTime;
};

}  // namespace engine
