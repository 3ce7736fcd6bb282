/*
 * Reads the element counts of a program configuration, adds up the channels they stand for and
 * steps over the rest, comment included.
 */
#include "spl/aac/program_config.h"

namespace SPL_AAC {

bool AACProgramConfigElement::Parse(SPL::BitstreamReader& reader, uint64_t origin) {
    constexpr uint64_t kTagBits = 4;
    reader.SkipBits(kTagBits + 2 + 4);  // element_instance_tag, object_type, sampling_frequency_index
    const uint32_t num_front_channel_elements = reader.ReadBits(4);
    const uint32_t num_side_channel_elements = reader.ReadBits(4);
    const uint32_t num_back_channel_elements = reader.ReadBits(4);
    const uint32_t num_lfe_channel_elements = reader.ReadBits(2);
    const uint32_t num_assoc_data_elements = reader.ReadBits(3);
    const uint32_t num_valid_cc_elements = reader.ReadBits(4);
    if (reader.ReadFlag()) reader.SkipBits(kTagBits);  // mono_mixdown_element_number
    if (reader.ReadFlag()) reader.SkipBits(kTagBits);  // stereo_mixdown_element_number
    if (reader.ReadFlag()) reader.SkipBits(2 + 1);     // matrix_mixdown_idx, pseudo_surround_enable

    // An LFE element is one channel and has no pair flag, so it is counted before the loop. One
    // LFE, a single and a pair in front and a pair at the back make 1 + 1 + 2 + 2 = 6.
    channels = num_lfe_channel_elements;
    const uint32_t elements = num_front_channel_elements + num_side_channel_elements + num_back_channel_elements;
    for (uint32_t element = 0; element < elements; ++element) {
        channels += reader.ReadFlag() ? 2 : 1;  // element_is_cpe
        reader.SkipBits(kTagBits);
    }
    reader.SkipBits((num_lfe_channel_elements + num_assoc_data_elements) * kTagBits);
    reader.SkipBits(num_valid_cc_elements * (1 + kTagBits));

    // The unsigned difference wraps, and modulo 8 gives the bits up to the next boundary: 13 bits
    // past `origin` it skips 3.
    reader.SkipBits((origin - reader.BitPosition()) % 8);
    // An element that ends before its comment length is accepted.
    if (reader.BitsLeft() >= 8) reader.SkipBits(8 * uint64_t{reader.ReadBits(8)});  // comment_field_data
    return Conclude(reader);
}

}  // namespace SPL_AAC
