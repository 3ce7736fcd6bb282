#pragma once

#include "splitter/split/delivery.h"
#include "splitter/split/split_loop.h"

namespace splitter {

/// Reads an input from a position of its own, and delivers the pieces of the streams that were chosen for it.
class parser_struct {
public:
    /// The media's container must be known, and the media must outlive the parser.
    parser_struct(const common::Host& host, const Media& media, container::Reader reader,
                  const mpgdmux_parser_settings& settings);
    parser_struct(const parser_struct&) = delete;
    parser_struct& operator=(const parser_struct&) = delete;

    container::Reader& reader() { return cursor_.reader; }
    SplitLoop& loop() { return *loop_; }

    /// Opens the first file, and moves to the first cell of a DVD title. A failure has been reported.
    bool open();

    /// Chooses a stream, and makes a pull output fetch from this parser.
    void add_stream(stream_struct& stream, const Output& output);
    void remove_stream(stream_struct& stream);

    /// Delivers the next piece. One of a pulled stream goes into `lent`, or is dropped when that is null.
    Step split(payload_info_struct* lent = nullptr);
    /// The bytes advanced, 0 at the end of the data, or -1.
    int32_t push_step();

    /// No packet that begins after this position will be read.
    void stop_after(int64_t position) { cursor_.last = position; }
    /// The step tells whether there is data at the position.
    Step seek_parser(int64_t position);
    /// Forgets a failure, the end of the data and all that was under way.
    void reset();
    /// Reading or writing has failed, which lasts until the next seek.
    bool has_failed() const { return has_failed_; }

private:
    static int32_t pull_info_hook(bufstream* output, uint64_t offset, uint32_t id, void* record, uint32_t size);

    bool is_awake() const;
    bool deliver(const Piece& piece, payload_info_struct* lent);
    void report_navigation(const Piece& piece) const;
    Step advance(payload_info_struct* lent);
    bool pull(payload_info_struct& record);

    const common::Host& host_;
    mpgdmux_parser_settings settings_;
    Courier courier_;
    Cursor cursor_;
    common::HostPtr<SplitLoop> loop_;
    bool has_failed_ = false;
    bool is_at_end_ = false;
};

}  // namespace splitter
