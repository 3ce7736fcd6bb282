#pragma once

#include <functional>

#include "container/dvd/navigator.h"
#include "container/input/search.h"
#include "engine/demux/frame_buffer.h"
#include "engine/demux/input_stream.h"
#include "engine/demux/psi_callbacks.h"
#include "engine/demux/split_loop.h"
#include "engine/media.h"
#include "engine/setup.h"

namespace engine {

/// One independent reading of the input: a position, the streams that are taken from there, and where their units go.
class parser_struct {
public:
    using UnitHook = std::function<void(input_stream_struct&, const au_struct&)>;
    using FormatHook = std::function<void(stream_struct&, const init_struct&)>;

    /// The setup and the media must outlive the parser. It cannot step before `set_split_functions`.
    parser_struct(const Setup& host_setup, Media& input, const mp2dmux_parser_settings& parser_settings,
                  container::Reader source);
    parser_struct(const parser_struct&) = delete;
    parser_struct& operator=(const parser_struct&) = delete;

    /// Chooses the container loop, once the media's system type is known.
    void set_split_functions();

    /// Reads until a piece of payload has been handed on. After the end or a failure, it only repeats that result.
    Step step();
    /// Steps until `is_done()`, the end of the data or a failure.
    template <typename IsDone>
    Step run_until(IsDone&& is_done) {
        Step result = Step::done;
        while (result == Step::done && !is_done()) result = step();
        return result;
    }
    Step run_to_end() {
        return run_until([] { return false; });
    }

    /// Reads on along the cells of an angle of a DVD title.
    void follow_angle(const program_struct& title, size_t wanted);
    /// Forgets all that has been read, a failure and the end too, and moves. False on a failure.
    bool seek_position(int64_t position);
    /// The same without moving.
    void reset_parse_state();
    /// Has the streams publish their last units, unless they have, or more input may follow.
    void flush_streams_at_eof();
    /// More input has come: steps may go on from the end.
    void resume() { ended_ = flushed_ = false; }

    /// Stops the parser until the next seek.
    void fail() { failed_ = true; }
    template <typename... Args>
    void fail(const char* format, Args... args) {
        host.error(format, args...);
        fail();
    }
    /// Lets steps go on after a failure, with all that the streams have stored.
    void forget_failure() { failed_ = false; }
    bool failed() const { return failed_; }
    bool ended() const { return ended_; }
    /// A sleeping parser has no open file and no file buffer, but keeps its position and all that its streams hold.
    void sleep_parser() { reader.sleep(); }
    /// False when the file cannot be opened, which has been reported.
    bool wake_parser() { return reader.wake(); }
    /// False when the parser sleeps, which is reported.
    bool check_awake() const { return !reader.is_asleep() || host.refuse("Sleep mode is active"); }

    /// Runs work that a failed allocation would leave half done, and fails the parser in that case.
    template <typename Work>
    auto failing_on_exception(Work&& work) {
        try {
            return work();
        } catch (...) {
            fail();
            throw;
        }
    }

    /// A time stamp of the packet at `position`, on the time line of the title or list.
    int64_t on_time_line(int64_t pts, int64_t position) const;

    /// How far the parser is from the start of the input, or along the cells of its DVD title.
    int64_t distance() const { return navigator.distance_to(reader.position()); }
    /// The index knows nothing of a DVD title's further angles.
    bool uses_index() const { return media.index_in_use && angle == 0; }

    const Setup& setup;
    const common::Host& host;
    Media& media;
    const mp2dmux_parser_settings settings;

    container::Reader reader;
    /// No packet that begins beyond this position is read.
    int64_t stop_position = container::kNoLimit;
    container::Navigator navigator;
    /// DVD titles: from 0.
    size_t angle = 0;
    /// Where a title plays the same bytes more than once, a move is to the cell that is nearest to this one.
    size_t near_cell = 0;

    InputStreams streams;
    PsiCallbacks psi_callbacks;
    FrameBuffer frame_buffer;

    /// Takes every unit that a stream publishes: `deliver_access_unit`, unless a scan has put its own here.
    UnitHook on_unit;
    /// Takes the formats that the streams find in their data. It may be empty.
    FormatHook on_format;

private:
    std::unique_ptr<SplitLoop> loop_;
    bool failed_ = false;
    bool ended_ = false;
    bool flushed_ = false;
};

using ParserPtr = common::HostPtr<parser_struct>;

/// A parser at the start of the media's files. Null when the first cannot be opened, which has been reported.
ParserPtr init_parser(const Setup& setup, Media& media, const mp2dmux_parser_settings& settings = {});

}  // namespace engine
