/*
 * Feeds one stream's payload to the parser manager twice. The first pass probes for the format,
 * starting from settings that the script chooses. If it finds one, the second pass delivers the
 * same content with that format set from the start. Both passes draw on one script, so the second
 * goes on with later choices and cuts the content differently.
 */
#include "fuzz/targets/rig.h"
#include "fuzz/targets/targets.h"
#include "tests/support/dts_crc.h"
#include "tests/support/manager_feed.h"

namespace fuzz {
namespace {

using test::ManagerFeed;

/// As a container would: some pieces have a time, and in PCM some begin with a private header, taken from the content.
void feed_in_pieces(Script& script, ManagerFeed& feed, bool has_private_headers) {
    // Growing with the content, this keeps the number of pieces to 256 at most.
    const size_t smallest = script.content.size() / 256 + 1;
    for (common::ByteCursor cursor(script.content); cursor.left() > 0;) {
        const size_t choice = script.byte() ^ 0x20;
        parser_manager::es_data_info_struct piece{.marker = choice % 16 == 1};
        if (choice % 4 == 0) piece.pts = script.byte() * int64_t{9'000'000'000};
        if (has_private_headers && choice % 2 == 0) {
            // Here choice is even, so a remainder of 0 gives 4 bytes and 2 gives 7. The cursor
            // moves past them, which keeps them out of the payload.
            piece.private_header.count = choice % 4 == 0 ? 4 : 7;
            common::copy_bytes(cursor.bytes(piece.private_header.count), piece.private_header.bytes.data());
            piece.payload_length = script.flag() ? script.byte() : static_cast<uint32_t>(smallest + choice * choice);
        }
        if (const common::Bytes bytes = cursor.bytes(smallest + choice * choice); !bytes.empty())
            feed.put(bytes, piece);
        if (choice == 0xFF) feed.manager.Reset();
    }
    feed.manager.Flush();
}

}  // namespace

void parse_stream(common::Bytes input) {
    // Hardly any changed header would get past its check value.
    const test::Data sealed = test::with_dts_header_crcs({input.begin(), input.end()});
    // An input of 1,001 bytes goes in unchanged, one of 1,000 with its check values renewed. The
    // script only views the bytes, so the sealed copy must outlive it.
    Script script(input.size() % 4 == 1 ? input : sealed);
    const uint32_t high_byte = script.byte() % 2;
    ManagerFeed::Settings settings =
        ManagerFeed::probing(static_cast<common::FormatCode>(high_byte << 8 | script.byte()));
    settings.stream_class = static_cast<common::StreamClass>(script.byte() % 16);
    settings.stream_type = static_cast<common::StreamType>(script.byte());
    settings.pes_output = script.flag();
    settings.es_input = script.flag();
    const bool is_pcm = common::is_pcm(settings.format.format) || settings.stream_class == common::StreamClass::aes3;

    ManagerFeed probing(settings);
    feed_in_pieces(script, probing, is_pcm);
    if (!probing.format) return;

    settings.defer_attach = false;
    settings.format = *probing.format;
    ManagerFeed delivering(settings);
    feed_in_pieces(script, delivering, is_pcm);
}

}  // namespace fuzz
