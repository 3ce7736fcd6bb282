#pragma once

#include <optional>

#include "container/input/reader.h"

namespace container {

/// Formats that are recognised only to be refused, since the scans would find false streams in them.
enum class ForeignFormat : uint8_t { gxf, real_audio, real_media, riff, dvd_ifo, dts_hd_file };

std::optional<ForeignFormat> find_foreign_signature(Reader& reader, int64_t start);

}  // namespace container
