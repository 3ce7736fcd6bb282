// The records that tell an output about a unit.
#pragma once

#include "engine/demux/input_stream.h"

namespace engine {

/// `length` counts the bytes that are delivered. The record has no `data` yet.
payload_info_ex_struct fill_au_info(const input_stream_struct& input, const au_struct& unit, size_t length);

/// `duration` is 0 when it is unknown. The record has no clock yet.
timing_info_struct timing_of(const payload_info_struct& payload, int64_t duration);

/// Sends the three records to every output. When one refuses, the parser fails and the answer is false.
bool send_au_info(input_stream_struct& input, payload_info_ex_struct& record, const au_struct& unit);

}  // namespace engine
