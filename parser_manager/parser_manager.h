#pragma once

#include "parser_manager/attachment/attachment.h"
#include "parser_manager/ring_buffer.h"

namespace parser_manager {

/// Turns the pieces of one stream's payload into access units. It keeps the bytes until the engine releases them.
class demux_mp2_CParserManager : public demux_mp2_CRingBufferBase {
public:
    /// The subscriber's hooks run inside FeedParser and Flush.
    demux_mp2_CParserManager(CEventSubscriber subscriber, const parser_manager_settings_struct& settings);
    demux_mp2_CParserManager(const demux_mp2_CParserManager&) = delete;
    demux_mp2_CParserManager& operator=(const demux_mp2_CParserManager&) = delete;

    /// Stores a piece. False when the buffer is at its limit, and then nothing is stored.
    [[nodiscard]] bool PutData(const es_data_info_struct& piece, common::Bytes bytes) {
        const int64_t position = GetWritePosition();
        if (!Append(bytes)) return false;
        lists_.Record(piece, position);
        return true;
    }

    /// Parses what has been stored since the last call, or probes it while the format is not known.
    void FeedParser() {
        if (is_parsing_) {
            Parse();
        } else {
            FeedBeforeParsing();
        }
    }

    /// The stream has ended: publishes its last units.
    void Flush();
    /// Drops all that is stored, before a seek or after an overflow. The format stays attached.
    void Reset();

    /// A parser runs, whose units do not depend on how many pieces it is fed at once.
    bool IsParsing() const { return is_parsing_; }
    bool HasConsumer() const { return static_cast<bool>(pair_); }

private:
    void Parse() {
        pair_.processor->Process(consumed_position_, From(consumed_position_), /*discontinuity=*/false);
        Consume();
    }
    /// The same, for the last time before the end of the stream.
    void ParseToEnd() {
        pair_.processor->Finish(consumed_position_, From(consumed_position_));
        Consume();
    }
    void Consume() {
        consumed_position_ += static_cast<int64_t>(pair_.processor->GetConsumedBytes());
        if (settings_.describe_only) ReleaseBytes(consumed_position_);
    }

    void FeedBeforeParsing();
    void CreateParserForFormat();
    bool AttachParser(bool has_ended);
    void Adopt(ParserPair pair);
    bool SyncAudioStart();
    const std::vector<Attachment>& GetAttachments();

    CEventSubscriber subscriber_;
    parser_manager_settings_struct settings_;
    SideLists lists_;
    init_struct format_;
    /// Made when they are needed, and anew after a reset. Once a pair is attached there is only its own.
    std::vector<Attachment> attachments_;
    ParserPair pair_;
    /// A processor is attached, and the stream's start has been found.
    bool is_parsing_ = false;
    /// The first byte that the processor still needs.
    int64_t consumed_position_ = 0;
};

}  // namespace parser_manager
