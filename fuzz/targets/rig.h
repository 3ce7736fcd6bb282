#pragma once

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "kv_demux/mp2demux.h"
#include "kv_demux/mpegdemux.h"
#include "tests/support/hosts.h"
#include "tests/support/quick_memory.h"
#include "tests/support/seeds.h"

namespace fuzz {

/// An input, taken as its content and the choices at its end. All zero, they make a plain and thorough host.
class Script {
public:
    explicit Script(common::Bytes input)
        : content(input.first(input.size() - std::min(input.size(), test::kFuzzChoiceCount))),
          choices_(input.subspan(content.size())) {}

    /// The choices start over, a little changed, when they are used up.
    uint8_t byte() {
        const size_t round = next_ / test::kFuzzChoiceCount;
        const size_t index = next_++ % test::kFuzzChoiceCount;
        return static_cast<uint8_t>((index < choices_.size() ? choices_[index] : 0) + round * index);
    }
    /// Rarely true, so that most inputs are not spent on an odd setting.
    bool flag() { return byte() % 4 == 1; }
    /// Between `first` and `first + span`, or now and then far outside.
    int64_t within(int64_t first, int64_t span) {
        const uint8_t share = byte() ^ 0x80;
        if (share >= 254) return share == 254 ? INT64_MIN : INT64_MAX;
        return first + span / 250 * share;
    }

    const common::Bytes content;

private:
    common::Bytes choices_;
    size_t next_ = 0;
};

constexpr demux_callbacks_struct kCallbacks{.allocate = test::quick_allocate, .release = test::quick_release};

/// Calls `step` while it answers true, which for an input of a fuzzer's size cannot be for long.
template <typename Step>
void repeat(Step&& step, size_t most = SIZE_MAX) {
    constexpr size_t kEndless = 20'000'000;
    for (size_t count = 0; count < most && step(); ++count) ASSERT_LT(count, kEndless);
}

/// An output that keeps only its latest units.
struct Drain : test::Output {
    explicit Drain(test::Delivery how) : Output(how) { kept = 4; }
};

/// Announces the content in pieces, and calls `between` with each answer.
template <typename Between>
void announce_in_pieces(Script& script, test::Fifo& input, Between&& between) {
    const size_t smallest = script.content.size() / 256 + 1;
    for (common::Bytes rest = script.content; !rest.empty();) {
        const size_t choice = script.byte() ^ 0x40;
        const common::Bytes piece = common::take(rest, smallest + choice * choice);
        rest = rest.subspan(piece.size());
        between(input.announce(piece));
    }
}

mp2dmux_settings choose_demuxer_settings(Script& script);
/// Delivers, seeks in and indexes an open input.
void exercise(Script& script, mp2dmux_instance_t* demuxer);
void exercise(Script& script, mpgdmux_instance_t* splitter);

}  // namespace fuzz
