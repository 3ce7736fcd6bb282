// Brings units to the host: by push, push direct and pull.
#pragma once

#include "engine/demux/input_stream.h"

namespace engine {

/// The results of mp2DemuxPush other than an advance.
constexpr int32_t kPushEnded = 0;
constexpr int32_t kPushFailed = -1;
constexpr int32_t kPushAwaitsGrowth = -2;

/// A parser's usual hook: gives the unit its time, then writes it to the outputs or queues it.
void deliver_access_unit(input_stream_struct& input, const au_struct& published);

/// Gives a unit of an elementary input the time that its timecode, or its place among the frames, implies.
void estimate_es_pts(input_stream_struct& input, au_struct& unit);

/// Writes bytes and their records to every output. When one refuses, the parser fails and the answer is false.
bool push_unit(input_stream_struct& input, const au_struct& unit, common::Bytes bytes);

/// Delivers the base view's units whose dependent units have all come.
void deliver_combined_views(input_stream_struct& base);

/// Delivers the earliest of the units that wait for push-direct outputs. False when none waits.
bool deliver_queued_au(parser_struct& parser);

/// The whole of mp2DemuxPush.
int32_t push_step(parser_struct& parser);

/// The `exchange_info` of a pull output, whose `hook_context` is its input stream.
int32_t pull_info_hook(bufstream* output, uint64_t offset, uint32_t id, void* record, uint32_t size);

}  // namespace engine
