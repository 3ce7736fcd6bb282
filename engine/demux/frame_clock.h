#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace engine {

/// Times elementary audio by counting its frames, each for its own samples at its own rate, so that a stream whose
/// rate changes, as one joined from several files, stays on time. A run of frames of one duration is counted from the
/// run's start, which keeps its frames whole durations apart.
class FrameClock {
public:
    /// Durations of frames of other rates or other numbers of samples lie thousands of ticks apart.
    static bool is_same_duration(double one, double other) { return std::abs(one - other) < 1; }

    bool is_placed() const { return run_.has_value(); }
    /// The next frame is `frames` frames of `duration` ticks from the stream's start.
    void place(double frames, double duration) { run_ = Run{.frames = frames, .duration = duration}; }
    /// Until the next placing, frames are counted on from the frame that is placed by its position.
    void forget() { run_.reset(); }

    /// The time of the next frame, which lasts `duration`, or as long as the one before where it does not tell. The
    /// clock has to be placed.
    double count(double duration) {
        Run& run = *run_;
        if (duration > 0 && !is_same_duration(duration, run.duration))
            run = Run{.start = run.start + run.frames * run.duration, .duration = duration};
        const double time = run.start + run.frames * run.duration;
        ++run.frames;
        return time;
    }

private:
    struct Run {
        double start = 0;
        double frames = 0;
        double duration = 0;
    };
    std::optional<Run> run_;
};

}  // namespace engine
