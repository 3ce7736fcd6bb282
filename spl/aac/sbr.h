// Spectral band replication (ISO/IEC 14496-3 4.4.2.8), read only to reach the parametric stereo at its end.
#pragma once

#include "common/bytes.h"
#include "spl/aac/sbr_bands.h"

namespace SPL_AAC {

/// What lasts from one sbr_header to the next.
struct sbr_state_t {
    SbrHeader header;
    /// Nothing until a legal header has come. Without them the data cannot be read.
    std::optional<SbrBandCounts> bands;
    bool ps_found = false;
};

struct SbrPayload {
    /// It belongs to a channel_pair_element.
    bool is_pair;
    bool has_crc;
    /// The whole extension_payload, from its extension_type on.
    common::Bytes bytes;
};

/// False when the payload has a header that is not legal at that rate.
bool ParseSbrExtension(sbr_state_t& state, const SbrPayload& payload, uint32_t output_rate);

}  // namespace SPL_AAC
