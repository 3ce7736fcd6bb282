#pragma once

#include <optional>
#include <vector>

#include "container/dvd/navigator.h"
#include "container/input/file_list.h"
#include "container/mpeg/elementary_framer.h"
#include "engine/stream.h"

namespace engine {

struct program_struct {
    uint16_t program_number = 0;
    uint16_t pmt_pid = 0;
    uint16_t pcr_pid = 0;
    bool section_syntax_indicator = false;
    bool private_indicator = false;
    common::HostBuffer descriptors;
    int64_t duration = 0;
    /// In the order of discovery. The Media owns them, since programs can share a stream.
    std::vector<stream_struct*> streams;
    /// DVD titles: the cells of each angle.
    std::vector<container::CellList> angles;

    /// The record that the host gets. Its pointer leads into this program.
    mp2dmux_program_info_struct describe() const;
};

/// A stream, and one of the pairs of indices by which a host can name it.
struct StreamAddress {
    stream_struct* stream = nullptr;
    int32_t program_index = 0;
    int32_t stream_index = 0;
};

/// What the name that was opened stands for.
enum class InputKind : uint8_t { plain, vro, ifo, mzl };

/// All that is known about one input. Every Open starts from a new one.
struct Media {
    explicit Media(const common::Host& host) : files(host) {}

    InputKind kind = InputKind::plain;
    container::FileList files;

    SystemType system_type = SystemType::elementary;
    /// The distance between the sync bytes of a transport stream.
    uint32_t ts_packet_size = 0;
    std::optional<container::PrefixedAc3> prefixed_ac3;
    /// By its name or by its content, the input is a DVD's VOB file.
    bool is_vob = false;
    /// PES packets without pack headers, and among those, video packets of length 0.
    bool pes_only = false;
    bool unbounded_video = false;
    /// Times can only be estimated without an index.
    bool timing_estimated = false;

    /// The input is pushed by the host, and has no files.
    bool is_pushed = false;

    bool index_in_use = false;
    bool index_built = false;

    std::vector<common::HostPtr<program_struct>> programs;
    /// Every stream of every program, once.
    std::vector<common::HostPtr<stream_struct>> streams;
    /// Transport streams: for every PID the number of the program that lists it, or -1.
    std::vector<int32_t> pid_programs;

    bool is_elementary() const { return system_type == SystemType::elementary; }
    /// Whether the private streams hold DVD-Video's substreams and navigation packets.
    bool has_dvd_substreams() const { return is_vob || kind == InputKind::ifo; }

    /// Null when there is none at that index.
    program_struct* program_at(int32_t index) const;
    stream_struct* stream_at(int32_t program_index, int32_t stream_index) const;
    /// For a host's indices: the address has no stream when they name none, which has been reported.
    StreamAddress check_stream(const common::Host& host, int32_t program_index, int32_t stream_index) const;
    /// The first that matches, or null.
    stream_struct* find_stream_by_pid(uint32_t pid) const;
    stream_struct* find_stream_by_id(uint32_t stream_id) const;
    stream_struct* find_stream_by_substream(uint32_t stream_id, uint32_t substream_id) const;
    /// Every stream once, under the first program that lists it.
    std::vector<StreamAddress> addresses() const;

    /// Gives every program the duration of its longest stream.
    void update_program_durations();
    mp2dmux_file_info_struct describe() const;
};

}  // namespace engine
