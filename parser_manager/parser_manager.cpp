/*
 * Feeds stored payload to a processor and its consumer, after choosing that pair either from the
 * format in the settings or by probing the data. Probing goes through the attachments until one
 * yields a pair, which then stays across Flush and Reset. Until a start is found, each feed comes
 * through FeedBeforeParsing; afterwards FeedParser goes straight to Parse. All steps share
 * `consumed_position_`, from which the next window is taken.
 */
#include "parser_manager/parser_manager.h"

namespace parser_manager {

demux_mp2_CParserManager::demux_mp2_CParserManager(CEventSubscriber subscriber,
                                                   const parser_manager_settings_struct& settings)
    : subscriber_(std::move(subscriber)), settings_(settings), format_(settings.format) {
    if (!settings_.defer_attach) CreateParserForFormat();
}

void demux_mp2_CParserManager::Flush() {
    FeedParser();
    if (!HasConsumer() && !AttachParser(/*has_ended=*/true)) {
        // A delivered stream whose frames never confirmed the format that its container gave goes out by that
        // format, as it does once Open has settled it. A scan describes only what the data confirms.
        if (!settings_.describe_only) CreateParserForFormat();
        if (!HasConsumer()) return;
    }
    if (pair_.processor) {
        // Too few frames were left to confirm the first, which is no reason to lose them.
        if (!is_parsing_) Parse();
        ParseToEnd();
    }
    // The processor must finish first: the consumer closes its last unit at the write position.
    pair_.consumer->Flush(GetWritePosition());
    if (pair_.processor) pair_.processor->Reset();
    consumed_position_ = GetWritePosition();
    attachments_.clear();
}

void demux_mp2_CParserManager::Reset() {
    demux_mp2_CRingBufferBase::Reset();
    lists_.Clear();
    attachments_.clear();
    if (pair_.consumer) pair_.consumer->Reset();
    if (pair_.processor) pair_.processor->Reset();
    is_parsing_ = false;
    // Positions count from 0 again, so an old value would point past the new bytes.
    consumed_position_ = 0;
}

void demux_mp2_CParserManager::FeedBeforeParsing() {
    if (!HasConsumer() && !AttachParser(/*has_ended=*/false)) return;
    if (!pair_.processor) {
        // Without a processor `is_parsing_` stays false, so every later piece comes through here
        // too.
        pair_.consumer->OnPayload(GetWritePosition());
    } else if (SyncAudioStart()) {
        is_parsing_ = true;
        Parse();
    }
}

void demux_mp2_CParserManager::CreateParserForFormat() {
    if (format_.format == common::FormatCode::unknown && !settings_.pes_output) return;
    Adopt(GetAttachments().front()->Create(format_));
}

bool demux_mp2_CParserManager::AttachParser(bool has_ended) {
    const common::Bytes window = From(consumed_position_);
    if (window.empty()) return false;
    for (size_t index = 0; index < GetAttachments().size(); ++index) {
        // Fresh for each candidate, so a failed probe leaves nothing behind in `format_`.
        init_struct format{.format = format_.format};
        FormatAttachment& attachment = *attachments_[index];
        ParserPair pair = has_ended ? attachment.AttachAtEnd(window, format) : attachment.Attach(window, format);
        if (!pair) continue;

        format_ = format;
        Adopt(std::move(pair));
        // The winner moves to the front, where SyncAudioStart looks for it.
        std::swap(attachments_.front(), attachments_[index]);
        attachments_.resize(1);
        if (format_.format != common::FormatCode::unknown) pair_.consumer->SendInitEvent(format_);
        return true;
    }
    return false;
}

void demux_mp2_CParserManager::Adopt(ParserPair pair) {
    // The subscriber joins before AttachParser sends the init event, or it would miss it.
    if (pair) pair.consumer->AddListener(subscriber_);
    pair_ = std::move(pair);
}

bool demux_mp2_CParserManager::SyncAudioStart() {
    const std::optional<size_t> start = GetAttachments().front()->SyncAudioStart(From(consumed_position_), format_);
    // A start at offset 96 moves position 0 to 96. Without one the position stays, and the next
    // feed searches the same bytes and the new ones.
    consumed_position_ += static_cast<int64_t>(start.value_or(0));
    return start.has_value();
}

const std::vector<Attachment>& demux_mp2_CParserManager::GetAttachments() {
    if (attachments_.empty()) attachments_ = ChooseAttachments({settings_, lists_}, format_.format);
    return attachments_;
}

}  // namespace parser_manager
