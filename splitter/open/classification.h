// The `stream_kind` of a stream, by what its container says about it.
#pragma once

#include "container/discovery/program_tables.h"
#include "container/discovery/sniffer.h"
#include "splitter/media.h"

namespace splitter {

StreamKind classify_psm_stream(common::StreamType type, common::Bytes descriptors);
StreamKind classify_ts_stream(common::StreamType type, common::Bytes descriptors, container::TsFlavour ts_flavour);
StreamKind classify_single_stream(const container::SingleStream& found);
/// For the classes that a scan of packets tells apart.
StreamKind kind_of(common::StreamClass stream_class);

/// Whether a stream of this type counts as present only once a PES packet of it begins.
bool is_pes_probed(common::StreamType type, container::TsFlavour ts_flavour);

}  // namespace splitter
