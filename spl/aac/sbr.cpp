/*
 * Walks an SBR payload to find out whether parametric stereo follows, which is told only after all
 * the SBR data. The header yields the band counts, the grid the number of envelopes, and the
 * direction flags the kind of code; together they fix how many codewords to pass. Header and band
 * counts are kept in the caller's state, since a payload may come without a header and then relies
 * on the last one.
 */
#include "spl/aac/sbr.h"

#include <bit>

#include "spl/aac/sbr_tables.h"

namespace SPL_AAC {
namespace {

using SPL::BitstreamReader;

// The most a grid can give: 1 << 3 = 8 with fixed borders, and 3 + 3 + 1 = 7 with both ends
// variable.
constexpr size_t kMaxEnvelopes = 8;
constexpr size_t kMaxNoiseFloors = 2;

// Cast straight from a 2-bit field, so the order is that of the coded values.
enum class FrameClass : uint8_t { fix_fix, fix_var, var_fix, var_var };

struct SbrChannel {
    uint32_t bs_num_env = 0;
    bool bs_amp_res = false;
    bool is_balance = false;
    std::array<bool, kMaxEnvelopes> bs_freq_res{};
    std::array<bool, kMaxEnvelopes> bs_df_env{};
    std::array<bool, kMaxNoiseFloors> bs_df_noise{};

    // A second noise floor exists only where there is more than one envelope.
    uint32_t NoiseFloors() const { return bs_num_env > 1 ? 2 : 1; }
};

SbrHeader ParseSbrHeader(BitstreamReader& reader) {
    // Starts from the defaults, so fields of an absent extra part do not carry over from the
    // header before.
    SbrHeader header;
    header.bs_amp_res = reader.ReadFlag();
    header.bs_start_freq = reader.ReadBits(4);
    header.bs_stop_freq = reader.ReadBits(4);
    header.bs_xover_band = reader.ReadBits(3);
    reader.SkipBits(2);  // bs_reserved
    const bool bs_header_extra_1 = reader.ReadFlag();
    const bool bs_header_extra_2 = reader.ReadFlag();
    if (bs_header_extra_1) {
        header.bs_freq_scale = reader.ReadBits(2);
        header.bs_alter_scale = reader.ReadFlag();
        header.bs_noise_bands = reader.ReadBits(2);
    }
    if (bs_header_extra_2) reader.SkipBits(6);  // bs_limiter_bands to bs_smoothing_mode
    return header;
}

SbrChannel ParseSbrGrid(BitstreamReader& reader, const SbrHeader& header) {
    SbrChannel channel{.bs_amp_res = header.bs_amp_res};
    const auto frame_class = static_cast<FrameClass>(reader.ReadBits(2));
    if (frame_class == FrameClass::fix_fix) {
        channel.bs_num_env = 1U << reader.ReadBits(2);
        // A single envelope with fixed borders uses the fine amplitude step, whatever the header
        // says; this selects the codebooks in SkipSbrEnvelope.
        if (channel.bs_num_env == 1) channel.bs_amp_res = false;
        channel.bs_freq_res.fill(reader.ReadFlag());
        return channel;
    }
    const bool both_ends_vary = frame_class == FrameClass::var_var;
    reader.SkipBits(both_ends_vary ? 4 : 2);  // bs_var_bord
    uint32_t bs_num_rel = reader.ReadBits(2);
    if (both_ends_vary) bs_num_rel += reader.ReadBits(2);
    channel.bs_num_env = bs_num_rel + 1;
    // Two bits for each relative border, then a pointer wide enough for 0 to bs_num_env. Three
    // borders make four envelopes, hence 6 + 3 = 9 bits.
    reader.SkipBits(2 * bs_num_rel + std::bit_width(channel.bs_num_env));  // bs_rel_bord, bs_pointer
    // With only the end variable the flags come last envelope first, so they are stored in
    // reverse.
    for (uint32_t env = 0; env < channel.bs_num_env; ++env)
        channel.bs_freq_res[frame_class == FrameClass::fix_var ? bs_num_rel - env : env] = reader.ReadFlag();
    return channel;
}

void ParseSbrDtdf(BitstreamReader& reader, SbrChannel& channel) {
    for (uint32_t env = 0; env < channel.bs_num_env; ++env) channel.bs_df_env[env] = reader.ReadFlag();
    for (uint32_t noise = 0; noise < channel.NoiseFloors(); ++noise) channel.bs_df_noise[noise] = reader.ReadFlag();
}

void SkipSbrInvf(BitstreamReader& reader, const SbrBandCounts& bands) {
    reader.SkipBits(2 * uint64_t{bands.noise});
}

// Coded along frequency, the first value is a plain number and the others are codewords; along
// time all are codewords. For 10 bands that is one number and 9 codewords, or 10 codewords.
void SkipValues(BitstreamReader& reader, const SbrCodebook& codebook, bool along_time, uint32_t count) {
    if (!along_time) reader.SkipBits(codebook.first_value_bits);
    for (uint32_t band = along_time ? 0 : 1; band < count; ++band)
        ReadCodeword(reader, along_time ? codebook.time : codebook.frequency);
}

void SkipSbrEnvelope(BitstreamReader& reader, const SbrChannel& channel, const SbrBandCounts& bands) {
    // The amplitude resolution and the balance flag both change the code, so a wrong choice of
    // either would lose the position in the payload.
    const SbrCodebooks& codebooks = channel.bs_amp_res ? kSbrCoarseEnvelope : kSbrFineEnvelope;
    for (uint32_t env = 0; env < channel.bs_num_env; ++env) {
        SkipValues(reader, channel.is_balance ? codebooks.balance : codebooks.level, channel.bs_df_env[env],
                   channel.bs_freq_res[env] ? bands.high : bands.low);
    }
}

void SkipSbrNoise(BitstreamReader& reader, const SbrChannel& channel, const SbrBandCounts& bands) {
    for (uint32_t noise = 0; noise < channel.NoiseFloors(); ++noise)
        SkipValues(reader, channel.is_balance ? kSbrNoise.balance : kSbrNoise.level, channel.bs_df_noise[noise],
                   bands.noise);
}

void SkipSbrSinusoidalCoding(BitstreamReader& reader, const SbrBandCounts& bands) {
    // One flag per band of the high resolution, whatever resolution the envelopes use.
    if (reader.ReadFlag()) reader.SkipBits(bands.high);  // bs_add_harmonic
}

void ParseSbrSingleChannel(BitstreamReader& reader, const SbrHeader& header, const SbrBandCounts& bands) {
    if (reader.ReadFlag()) reader.SkipBits(4);  // bs_data_extra
    SbrChannel channel = ParseSbrGrid(reader, header);
    ParseSbrDtdf(reader, channel);
    SkipSbrInvf(reader, bands);
    SkipSbrEnvelope(reader, channel, bands);
    SkipSbrNoise(reader, channel, bands);
    SkipSbrSinusoidalCoding(reader, bands);
}

void ParseSbrChannelPair(BitstreamReader& reader, const SbrHeader& header, const SbrBandCounts& bands) {
    if (reader.ReadFlag()) reader.SkipBits(8);  // bs_data_extra
    const bool bs_coupling = reader.ReadFlag();
    SbrChannel first = ParseSbrGrid(reader, header);
    // Coupled channels share one grid. The copy is taken before ParseSbrDtdf, as each channel
    // still reads direction flags of its own.
    SbrChannel second = bs_coupling ? first : ParseSbrGrid(reader, header);
    // The second of two coupled channels holds the balance between them, for which there are
    // separate codebooks.
    second.is_balance = bs_coupling;
    ParseSbrDtdf(reader, first);
    ParseSbrDtdf(reader, second);
    SkipSbrInvf(reader, bands);
    // The order differs, not just the amount: coupled data finishes the first channel before the
    // second and has one set of inverse filtering modes, while uncoupled data sends both sets,
    // both envelopes and then both noise parts.
    if (bs_coupling) {
        SkipSbrEnvelope(reader, first, bands);
        SkipSbrNoise(reader, first, bands);
        SkipSbrEnvelope(reader, second, bands);
    } else {
        SkipSbrInvf(reader, bands);
        SkipSbrEnvelope(reader, first, bands);
        SkipSbrEnvelope(reader, second, bands);
        SkipSbrNoise(reader, first, bands);
    }
    SkipSbrNoise(reader, second, bands);
    SkipSbrSinusoidalCoding(reader, bands);
    SkipSbrSinusoidalCoding(reader, bands);
}

bool ExtendedDataBeginsWithPs(BitstreamReader& reader) {
    constexpr uint32_t kSizeEscape = 15;
    constexpr uint32_t kExtensionIdPs = 2;
    if (!reader.ReadFlag()) return false;
    const uint32_t bs_extension_size = reader.ReadBits(4);
    if (bs_extension_size == kSizeEscape) reader.SkipBits(8);  // bs_esc_count
    // A size of 0 leaves no room for an identifier. Only the first extension is looked at.
    return bs_extension_size > 0 && reader.ReadBits(2) == kExtensionIdPs;
}

}  // namespace

bool ParseSbrExtension(sbr_state_t& state, const SbrPayload& payload, uint32_t output_rate) {
    // A reader of its own, so that running out of bits here does not fail the raw data block
    // around it.
    BitstreamReader reader(payload.bytes);
    reader.SkipBits(4);                        // extension_type
    if (payload.has_crc) reader.SkipBits(10);  // bs_sbr_crc_bits
    if (reader.ReadFlag()) {
        state.header = ParseSbrHeader(reader);
        // Bands are cleared when the header is cut short or yields no tables, so later payloads
        // are passed over until a usable header comes.
        state.bands = reader.IsOk() ? BuildSbrDerivedTables(state.header, output_rate) : std::nullopt;
        if (!state.bands) return false;
    }
    // Without band counts nothing here can be measured; a stream joined between headers is no
    // error.
    if (!state.bands) return true;
    if (payload.is_pair) {
        ParseSbrChannelPair(reader, state.header, *state.bands);
    } else {
        ParseSbrSingleChannel(reader, state.header, *state.bands);
    }
    if (ExtendedDataBeginsWithPs(reader)) state.ps_found = true;
    return true;
}

}  // namespace SPL_AAC
