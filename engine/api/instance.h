// The instance behind the mp2Demux functions, and the checks that they share.
#pragma once

#include <array>
#include <optional>

#include "engine/index/indexer.h"
#include "engine/live/streaming.h"

struct mp2dmux_instance_t {
    static constexpr int32_t kMaxParsers = 64;

    explicit mp2dmux_instance_t(const engine::Setup& given) : setup(given) {}
    mp2dmux_instance_t(const mp2dmux_instance_t&) = delete;
    mp2dmux_instance_t& operator=(const mp2dmux_instance_t&) = delete;

    /// Lets go of the input and of all that was made for it. Pushed input that is still pending is not delivered.
    void close();

    // These report what is wrong, and then answer false or null.

    bool check_open() const { return is_open || host.refuse("A file is not open"); }
    bool check_not_streaming() const { return !streaming || host.refuse("Not allowed in streaming mode"); }
    bool check_file_mode() const { return check_not_streaming() && check_open(); }
    /// There are programs and streams to describe.
    bool check_has_input() const { return streaming || check_open(); }
    engine::parser_struct* check_parser_number(int32_t number) const;
    /// Both checks that a function on a parser begins with.
    engine::parser_struct* check_parser(int32_t number) const {
        return check_file_mode() ? check_parser_number(number) : nullptr;
    }

    /// Null when there is none with that number.
    engine::parser_struct* parser_at(int32_t number) const {
        return number >= 1 && number <= kMaxParsers ? parsers[number - 1].get() : nullptr;
    }

    engine::Setup setup;
    const common::Host& host = setup.host;
    engine::Media media{host};
    engine::Indexer indexer{setup, media};
    std::array<engine::ParserPtr, kMaxParsers> parsers;
    /// A file is open. That is never so in streaming mode.
    bool is_open = false;
    std::optional<engine::Streaming> streaming;
};

namespace engine {

using Instance = mp2dmux_instance_t;

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;

/// Runs the body of an export, whose result is `failure` without an instance and after a failed allocation.
template <typename Body>
int32_t answer(Instance* instance, int32_t failure, Body&& body) {
    return instance ? common::guarded(instance->host, failure, std::forward<Body>(body)) : failure;
}

/// The same for an export that only tells success from failure, as its body does by true and false.
template <typename Body>
int32_t status(Instance* instance, Body&& body) {
    return answer(instance, kFailure, [&] { return body() ? kSuccess : kFailure; });
}

}  // namespace engine
