#pragma once

#include <array>
#include <vector>

#include "common/ring_queue.h"
#include "container/mpeg/header_assembler.h"
#include "container/mpeg/ts_packet.h"
#include "engine/demux/frame_clock.h"
#include "engine/demux/pcm_conversion.h"
#include "engine/stream.h"
#include "parser_manager/parser_manager.h"

namespace engine {

class parser_struct;
struct input_stream_struct;

using UnitQueue = common::RingQueue<au_struct>;

enum class DeliveryMode : uint8_t { none, pull, push_normal, push_direct };

/// What the transport loop remembers about one stream from packet to packet.
struct TransportState {
    static constexpr int kNoCounter = -1;
    static constexpr size_t kUnbounded = SIZE_MAX;

    int continuity_counter = kNoCounter;
    /// Packets were lost, and no piece has said so yet.
    bool has_gap = false;
    /// PCM has no sync words, so it can only be taken up where a PES packet begins.
    bool waits_for_unit_start = false;
    /// The position of the packet that began the PES header which is being gathered; kNoPosition when none is.
    int64_t header_position = kNoPosition;
    /// What the length of the present PES packet leaves of its payload. Counted down from kUnbounded, it stays far
    /// beyond any packet until the next unit start. 0 once the length has ended with a transport packet.
    size_t payload_left = kUnbounded;
    /// Nothing after the length is payload, up to the next unit start: it is that of a padding packet, or of a picture
    /// that lost packets.
    bool drops_after_length = false;
    std::array<uint8_t, container::kTsPacketSize> last_packet{};
    container::HeaderAssembler header;

    /// The payload runs to the next unit start, whatever a length said.
    void follow_unit_start() {
        payload_left = kUnbounded;
        drops_after_length = false;
    }
};

/// The links by which an H.264 base view and its dependent views are delivered as one.
struct ViewLinks {
    input_stream_struct* base = nullptr;
    /// By view index.
    std::vector<input_stream_struct*> dependents;
    /// The base view's units whose dependent units have not all come yet.
    UnitQueue waiting;
};

/// One stream as one parser reads it.
struct input_stream_struct {
    input_stream_struct(parser_struct& owner, stream_struct& source,
                        const parser_manager::parser_manager_settings_struct& settings);

    /// Forgets all that has been read.
    void reset();
    /// Forgets the units that wait and the bytes that are stored, also in the views that they go with.
    void drop_buffered();
    /// Switches between whole units and pieces of payload.
    void set_unparsed(bool wanted);

    /// Lets go of the bytes up to the end of a unit.
    void release(const au_struct& unit) { manager.ReleaseBytes(unit.stream_pos + unit.lead_bytes + unit.size); }
    /// The same for a unit that is not delivered, unless earlier ones still wait for their bytes.
    void discard(const au_struct& unit) {
        if (queue.empty() && views.waiting.empty()) release(unit);
    }

    parser_struct& parser;
    stream_struct& stream;
    int32_t program_index;
    bool pes_output;
    bool unparsed = false;
    /// The most that is taken at once from an input without packet lengths.
    size_t max_piece_size;

    DeliveryMode mode = DeliveryMode::none;
    common::HostVector<bufstream*> outputs;
    /// Of the unit that was pulled last.
    timing_info_struct pulled_timing{};
    /// How many units are dropped before the one that a seek asked for.
    uint32_t skip_count = 0;
    /// Of elementary audio, which is timed by its frames.
    FrameClock frame_clock;

    TransportState transport;
    parser_manager::demux_mp2_CParserManager manager;
    UnitQueue queue;
    ViewLinks views;
    PartialGroup partial_group;
};

/// A parser's streams, in the order in which they were added. A lookup gives the first match, or null.
class InputStreams {
public:
    explicit InputStreams(const common::Host& host);

    /// After this, adding `count` streams cannot fail.
    void reserve(size_t count);
    input_stream_struct& add(common::HostPtr<input_stream_struct> input);
    void remove(const input_stream_struct& input);
    void clear();

    input_stream_struct* find_input_stream_by_pid(uint16_t pid) const { return empty() ? nullptr : by_pid_[pid]; }
    input_stream_struct* find_input_stream_by_id(uint8_t stream_id) const;
    input_stream_struct* find_input_stream_by_substream(uint8_t stream_id, uint8_t substream_id) const;
    input_stream_struct* find_input_stream_by_stream(const stream_struct& stream) const;

    bool empty() const { return list_.empty(); }
    input_stream_struct& front() const { return *list_.front(); }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    template <typename Matches>
    input_stream_struct* find(Matches&& matches) const;

    common::HostVector<common::HostPtr<input_stream_struct>> list_;
    common::HostVector<input_stream_struct*> by_pid_;
};

}  // namespace engine
