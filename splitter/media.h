// What is known of an input: its files, its container, its programs and their streams.
#pragma once

#include <optional>

#include "common/host_memory.h"
#include "common/stream_codes.h"
#include "container/dvd/navigator.h"
#include "container/input/file_list.h"
#include "container/mpeg/elementary_framer.h"
#include "kv_demux/mpegdemux.h"
#include "splitter/index/stream_index.h"

namespace splitter {

constexpr size_t kMaxPrograms = 32;
constexpr size_t kMaxStreams = 64;

constexpr const char* kNoMemoryMessage = "Unable to allocate %d bytes";
constexpr const char* kNoStreamMessage = "Unable to allocate %d bytes for a stream structure";

enum class StreamKind : uint32_t {
    unknown = KV_KIND_UNKNOWN,
    video = KV_KIND_VIDEO,
    audio = KV_KIND_AUDIO,
    ac3 = KV_KIND_AC3,
    lpcm = KV_KIND_LPCM,
    aes3_pcm = KV_KIND_AES3_PCM,
    dts = KV_KIND_DTS,
    dvd_mode7_audio = KV_KIND_DVD_MODE7_AUDIO,
    dvd_subpicture = KV_KIND_DVD_SUBPICTURE,
    hdmv_lpcm = KV_KIND_HDMV_LPCM,
    dvd_pci = KV_KIND_DVD_PCI,
    dvd_dsi = KV_KIND_DVD_DSI,
    eac3 = KV_KIND_EAC3,
    vc1 = KV_KIND_VC1,
    aes3_non_pcm = KV_KIND_AES3_NON_PCM,
    hevc = KV_KIND_HEVC,
};

/// Where a stream's payloads go, whichever parser cuts them.
struct Output {
    bufstream* stream = nullptr;
    bool is_pulled = false;
    /// The most that is delivered at once of a PES packet without a length.
    size_t chunk_size = INT32_MAX;
    /// Asked for by a negative `chunk_size`: such a packet comes as an empty record, and its bytes are passed over.
    bool takes_no_unbounded_bytes = false;
};

/// Asks a bufstream how it wants to be served.
Output output_to(bufstream& stream);

struct stream_struct {
    StreamKind kind = StreamKind::unknown;
    common::StreamType stream_type = common::StreamType::none;
    uint16_t pid = 0;
    uint8_t stream_id = 0;
    uint8_t substream_id = 0;
    uint8_t pes_scrambling = 0;
    uint8_t ts_scrambling = 0;
    bool is_mpeg1 = false;
    common::HostBuffer descriptors;

    Output output;
    /// Null until the stream has an entry.
    common::HostPtr<StreamIndex> index;

    stream_info_struct info() const;
};

struct program_struct {
    explicit program_struct(const common::Host& host) : streams({host, kNoMemoryMessage}) {}

    /// Does nothing when the program is full.
    void add_stream(stream_struct stream, const char* no_memory_message = kNoMemoryMessage);
    program_info_struct info() const;

    uint16_t program_number = 0;
    uint16_t pmt_pid = 0;
    uint16_t pcr_pid = 0;
    bool section_syntax_indicator = false;
    bool private_indicator = false;
    common::HostBuffer descriptors;
    common::HostVector<common::HostPtr<stream_struct>> streams;
};

struct Media {
    explicit Media(const common::Host& host) : files(host), programs({host, kNoMemoryMessage}) {}

    program_struct& add_program(const char* no_memory_message = kNoMemoryMessage);
    /// Makes the one program of an input that begins with this stream.
    program_struct& add_single_program(stream_struct stream);
    /// Readers stop before `end`.
    void set_data_bounds(int64_t start, int64_t end);
    int64_t data_end() const { return files.data_end + 1; }
    bool is_dvd_title() const { return !cells.empty(); }
    mpgdmux_file_info_struct info() const;

    template <typename Visit>
    void for_each_stream(Visit&& visit) {
        for (const auto& program : programs)
            for (const auto& stream : program->streams) visit(*stream);
    }

    /// Pushed input has none.
    container::FileList files;
    container::CellList cells;
    int32_t title_count = 0;
    int32_t angle_count = 0;

    common::SystemType system_type = common::SystemType::elementary;
    size_t ts_packet_size = 0;
    /// Pushed input: where the sync byte of the first packet lies. A file's first packet is looked for as after a
    /// seek.
    std::optional<size_t> ts_first_sync;
    std::optional<container::PrefixedAc3> prefixed_ac3;
    /// Private streams 1 and 2 hold the substreams of a DVD.
    bool is_vob = false;
    /// There are PES packets but no packs.
    bool is_raw_pes = false;
    /// A PES packet of length 0 runs up to the next of its stream.
    bool has_zero_length_pes = false;

    common::HostVector<common::HostPtr<program_struct>> programs;
};

}  // namespace splitter
