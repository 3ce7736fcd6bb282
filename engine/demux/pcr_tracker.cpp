/*
 * Keeps the last clock reference of each PCR PID and estimates how many ticks a transport packet
 * lasts. The constructor links every PID of a program to the state of that program's clock, so
 * packets of any of its streams can find it. These links are plain pointers into `states_`, whose
 * elements must therefore stay in place.
 */
#include "engine/demux/pcr_tracker.h"

#include <map>

namespace engine {
namespace {

constexpr const char* kNoListMessage = "Unable to create a pcr manager list";

}  // namespace

PcrTracker::PcrTracker(const common::Host& host, const Media& media)
    : states_({host, kNoListMessage}), state_by_pid_(container::kPidCount, nullptr, {host, kNoListMessage}) {
    // Pushed input gets no states, and every PID's entry stays null.
    if (media.is_pushed) return;
    // Of programs that share a PCR PID, the last has the clock.
    std::map<uint16_t, int32_t> program_by_pcr_pid;
    for (const auto& program : media.programs) program_by_pcr_pid[program->pcr_pid] = program->program_number;

    std::map<int32_t, const pcr_state_struct*> state_by_program;
    // Pointers to the elements are taken while the list is filled, so it must not reallocate.
    states_.reserve(program_by_pcr_pid.size());
    for (const auto& [pcr_pid, program_number] : program_by_pcr_pid) {
        states_.push_back({pcr_pid});
        state_by_program.emplace(program_number, &states_.back());
    }
    for (size_t pid = 0; pid < std::min<size_t>(media.pid_programs.size(), container::kNullPid); ++pid) {
        const auto found = state_by_program.find(media.pid_programs[pid]);
        if (found != state_by_program.end()) state_by_pid_[pid] = found->second;
    }
}

void PcrTracker::reset() {
    // The states are overwritten in place, which keeps the table's pointers valid.
    for (pcr_state_struct& state : states_) state = {state.pcr_pid};
    last_pcr_ = kNoTime;
}

void PcrTracker::take_pcr(pcr_state_struct& state, int64_t pcr, int64_t position) {
    // A rate needs an earlier reference at a lower position; otherwise the last rate stays. 27000
    // ticks over 1880 bytes, or 10 packets, give 2700 for each. A clock that runs backwards counts
    // as 0 ticks.
    if (state.last_pcr >= 0 && position > state.last_position) {
        const auto ticks = static_cast<double>(std::max<int64_t>(pcr - state.last_pcr, 0));
        ticks_per_packet_ = ticks * container::kTsPacketSize / static_cast<double>(position - state.last_position);
    }
    state = {state.pcr_pid, pcr, position, static_cast<double>(pcr)};
}

}  // namespace engine
