/*
 * Walks the elements of one raw data block in order and picks out the program configuration and
 * the SBR payloads. Channel elements are decoded only to find where they end. The flags are set
 * anew for each block, while the SBR state and the last program configuration stay in the object
 * for the blocks that follow.
 */
#include "spl/aac/raw_block.h"

#include "spl/aac/channel_stream.h"

namespace SPL_AAC {
namespace {

using SPL::BitstreamReader;

void SkipDataStreamElement(BitstreamReader& reader) {
    constexpr uint32_t kCountEscape = 255;
    reader.SkipBits(4);  // element_instance_tag
    const bool data_byte_align_flag = reader.ReadFlag();
    uint64_t count = reader.ReadBits(8);
    // A count of 255 adds a second byte: 255 then 10 is 265 bytes, and 510 is the most.
    if (count == kCountEscape) count += reader.ReadBits(8);
    if (data_byte_align_flag) reader.ByteAlign();
    reader.SkipBits(8 * count);
}

}  // namespace

bool AACRaw::ParseRawDataBlock(common::Bytes block, AudioObjectType object_type, uint32_t sampling_frequency_index) {
    constexpr unsigned kIdBits = 3;
    const ChannelSyntax syntax{object_type, kBandLayouts[sampling_frequency_index]};
    BitstreamReader reader(block);
    sbr_present = ps_present = false;
    // No channel element has come yet, so a fill element at the start cannot pass for SBR.
    Element previous = Element::end;
    for (bool goes_on = true; goes_on && reader.IsOk() && reader.BitsLeft() > kIdBits;) {
        const auto id_syn_ele = static_cast<Element>(reader.ReadBits(kIdBits));
        switch (id_syn_ele) {
            case Element::sce:
            case Element::lfe: goes_on = SkipSingleChannelElement(reader, syntax); break;
            case Element::cpe: goes_on = SkipChannelPairElement(reader, syntax); break;
            case Element::dse: SkipDataStreamElement(reader); break;
            // The block starts at bit 0 of this reader, and the element aligns to that.
            case Element::pce: pce.Parse(reader, /*origin=*/0); break;
            case Element::fil: ParseFillElement(reader, previous, kSampleRates[sampling_frequency_index]); break;
            case Element::cce:
            case Element::end: goes_on = false; break;
        }
        previous = id_syn_ele;
    }
    return reader.IsOk() ? Accept() : Refuse();
}

void AACRaw::ParseFillElement(BitstreamReader& reader, Element previous, uint32_t core_rate) {
    constexpr uint32_t kCountEscape = 15;
    constexpr uint32_t kSbrData = 13;
    constexpr uint32_t kSbrDataCrc = 14;
    constexpr size_t kMaxSbrSize = 127;
    size_t count = reader.ReadBits(4);
    // The escape byte adds to 14, not 15: an escape of 0 gives 14 bytes and 255 gives 269.
    if (count == kCountEscape) count = count + reader.ReadBits(8) - 1;
    if (count == 0) return;

    // Only peeked at, because these four bits are part of the counted bytes and ParseSbrExtension
    // skips them itself.
    const uint32_t extension_type = reader.PeekBits(4);
    // SBR extends the channel element directly before it, so after any other element the payload
    // is just skipped. The size limit also keeps the copy within `storage`.
    const bool is_sbr = (extension_type == kSbrData || extension_type == kSbrDataCrc) &&
                        (previous == Element::sce || previous == Element::cpe) && count <= kMaxSbrSize;
    if (!is_sbr) return reader.SkipBits(8 * count);

    std::array<uint8_t, kMaxSbrSize> storage{};
    const common::MutableBytes bytes = std::span(storage).first(count);
    // Copied through the reader, as the payload need not begin on a byte boundary.
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(reader.ReadBits(8));
    ParseSbrExtension(sbr_,
                      {.is_pair = previous == Element::cpe, .has_crc = extension_type == kSbrDataCrc, .bytes = bytes},
                      2 * core_rate);
    sbr_present = true;
    ps_present = sbr_.ps_found;
}

}  // namespace SPL_AAC
