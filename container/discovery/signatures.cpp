#include "container/discovery/signatures.h"

#include "container/discovery/scan.h"

namespace container {

std::optional<ForeignFormat> find_foreign_signature(Reader& reader, int64_t start) {
    using common::fourcc;
    using common::is_one_of;
    constexpr size_t kSignatureSize = 16;
    constexpr uint32_t kGxfTrailer = 0x0000E1E2;  // SMPTE 360M: the end of a packet header

    common::ByteCursor head(peek_at(reader, start, kSignatureSize));
    const uint32_t words[] = {head.u32(), head.u32(), head.u32(), head.u32()};
    if (words[0] == 0 && words[1] >> 24 == 1 && (words[2] & 0xFFFF) == 0 && words[3] == kGxfTrailer)
        return ForeignFormat::gxf;
    if (words[0] == fourcc(".ra\xFD") && is_one_of(words[1] >> 16, 3U, 4U, 5U)) return ForeignFormat::real_audio;
    if (words[0] == fourcc(".RMF") && is_one_of(words[1], 16U, 18U)) return ForeignFormat::real_media;
    if (words[0] == fourcc("RIFF") && is_one_of(words[2], fourcc("WAVE"), fourcc("AVI "))) return ForeignFormat::riff;
    if (words[0] == fourcc("DVDV") && words[1] == fourcc("IDEO")) return ForeignFormat::dvd_ifo;
    // The chunks of a DTS-HD file, whose big-endian sizes are rich in zero bytes.
    if (words[0] == fourcc("DTSH") && words[1] == fourcc("DHDR")) return ForeignFormat::dts_hd_file;
    return std::nullopt;
}

}  // namespace container
