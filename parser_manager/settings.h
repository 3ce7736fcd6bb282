#pragma once

#include "common/host.h"
#include "parser_manager/records.h"

namespace parser_manager {

struct parser_manager_settings_struct {
    const common::Host* host = nullptr;
    /// The input is this stream alone, without a container.
    bool es_input = false;
    /// For messages.
    int32_t program_index = 0;
    int32_t stream_index = 0;
    common::StreamClass stream_class = common::StreamClass::other;
    common::StreamType stream_type = common::StreamType::none;
    /// The format is to be learnt from the data, and `format` holds at most its code.
    bool defer_attach = false;
    /// Units are whole PES packets.
    bool pes_output = false;
    /// Nobody will ask for the bytes of the units, so they are let go as soon as they are parsed.
    bool describe_only = false;
    init_struct format;
};

}  // namespace parser_manager
