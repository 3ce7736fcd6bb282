#pragma once

#include "container/input/pushed_input.h"
#include "engine/demux/parser.h"

namespace engine {

/// Streaming mode: demultiplexes the bytes that the host announces, inside the call that announces them.
class Streaming {
public:
    /// The media is a new one, and is filled in by detection. It and the setup must outlive this.
    Streaming(const Setup& setup, Media& media, const mp2dmux_sm_init_settings& settings);

    /// Takes the record of an announcement. False while the input is not detected, and when it cannot be delivered.
    bool sm_announce(const void* record);
    /// A refusal has been reported.
    bool sm_add_stream(const mp2dmux_sm_stream_settings& settings);
    void sm_flush();
    /// Delivers what is pending and the last units, since nothing more will come. False when some could not be.
    bool sm_done();

    /// Whether this is the bufstream that the bytes come through.
    bool reads(const bufstream& input) const { return &input == settings_.input; }
    parser_struct& parser() { return parser_; }

private:
    /// Every try at detection starts from the first byte. This spaces the tries out once they have become costly, so
    /// that a feed of tiny pieces takes linear time.
    class DetectionPace {
    public:
        bool is_due(size_t size, size_t max_size) const;
        void note_try(size_t size);

    private:
        size_t last_size_ = 0;
        size_t total_size_ = 0;
    };

    bool detect();
    bool describe_input(common::Bytes head);
    bool sm_process();
    Step step();

    const mp2dmux_sm_init_settings settings_;
    container::PushedInput input_;
    parser_struct parser_;
    DetectionPace pace_;
    bool is_detected_ = false;
};

}  // namespace engine
