/*
 * Steps through single and paired channel elements, decoding just as much as is needed to know how
 * long each part is. The window grouping and band count come first, the section data then gives
 * each band a codebook, and that table decides which code the scale factor and spectrum walks use.
 * Calls follow the order of the bitstream, so one wrong width puts everything after it out of
 * step. The helpers record illegal syntax in the shared reader instead of returning it, and
 * ParseIcs turns that into a result at the end.
 */
#include "spl/aac/channel_stream.h"

#include <optional>
#include <utility>

namespace SPL_AAC {
namespace {

using SPL::BitstreamReader;

constexpr uint32_t kShortWindows = 8;
// Row length of BandCodebooks. ParseIcsInfo bounds max_sfb only by the offset table, so this must
// not be less than the band count of the longest table.
constexpr size_t kMaxBands = 51;

// The values of sect_cb that name no spectrum codebook.
constexpr uint8_t kZeroCodebook = 0;
constexpr uint8_t kReservedCodebook = 12;
// A noise band has an energy among the scale factors but no codewords in the spectrum.
constexpr uint8_t kNoiseCodebook = 13;
// Both 14 and 15, the top of the 4-bit range, mean intensity, hence the comparisons with >=.
constexpr uint8_t kFirstIntensityCodebook = 14;

// The defaults describe a long window: one group that holds one window. With max_sfb at 0 they
// also make every later loop over bands empty, which is why a refused ics_info is returned in this
// form.
struct IcsInfo {
    bool is_eight_short = false;
    uint32_t max_sfb = 0;
    std::span<const uint16_t> swb_offset;
    uint32_t num_window_groups = 1;
    std::array<uint8_t, kShortWindows> window_group_length{1};
};

/// The sect_cb of each band, by window group.
using BandCodebooks = std::array<std::array<uint8_t, kMaxBands>, kShortWindows>;

// The reset group number takes 5 bits but must be 1 to 30, so 0 and 31 are marked illegal. The
// flags that follow number one per band, up to the limit set for the sampling frequency.
void SkipPrediction(BitstreamReader& reader, uint32_t max_sfb, const BandLayout& bands) {
    constexpr uint32_t kResetGroups = 30;
    if (reader.ReadFlag()) {
        const uint32_t predictor_reset_group_number = reader.ReadBits(5);
        reader.Require(predictor_reset_group_number >= 1 && predictor_reset_group_number <= kResetGroups);
    }
    reader.SkipBits(std::min<uint32_t>(max_sfb, bands.pred_sfb_max));  // prediction_used
}

void SkipLtpData(BitstreamReader& reader, uint32_t max_sfb) {
    constexpr uint32_t kMaxLtpLongSfb = 40;
    if (reader.ReadFlag())
        reader.SkipBits(11 + 3 + std::min(max_sfb, kMaxLtpLongSfb));  // ltp_lag, ltp_coef, ltp_long_used
}

// With a common window a second LTP block, with a presence flag of its own, follows for the other
// channel; `common_window` is needed for that alone.
IcsInfo ParseIcsInfo(BitstreamReader& reader, const ChannelSyntax& syntax, bool common_window) {
    constexpr uint32_t kEightShortSequence = 2;
    IcsInfo info;
    reader.Require(!reader.ReadFlag());  // ics_reserved_bit
    // Of the four window sequences only this one changes the syntax; the other three share the
    // long-window layout.
    info.is_eight_short = reader.ReadBits(2) == kEightShortSequence;
    reader.SkipBits(1);  // window_shape
    info.swb_offset = info.is_eight_short ? syntax.bands.short_offsets : syntax.bands.long_offsets;
    info.max_sfb = reader.ReadBits(info.is_eight_short ? 4 : 6);
    // Strictly less, because band b ends at swb_offset[b + 1]: the last band reads the entry at
    // index max_sfb itself.
    if (!reader.Require(info.max_sfb < info.swb_offset.size())) return {};

    if (info.is_eight_short) {
        for (uint32_t window = 1; window < kShortWindows; ++window) {
            // A 1 keeps the window in the current group and a 0 opens a new one. Bits 1101001 for
            // windows 1 to 7 give four groups of 3, 2, 1 and 2 windows; the lengths add up to 8.
            if (!reader.ReadFlag()) ++info.num_window_groups;  // scale_factor_grouping
            ++info.window_group_length[info.num_window_groups - 1];
        }
    } else if (reader.ReadFlag()) {  // predictor_data_present
        if (syntax.object_type == AudioObjectType::main) {
            SkipPrediction(reader, info.max_sfb, syntax.bands);
        } else {
            SkipLtpData(reader, info.max_sfb);
            if (common_window) SkipLtpData(reader, info.max_sfb);
        }
    }
    return info;
}

// The largest value of the field means that another increment follows. With 3 bits, 7 then 2 is a
// length of 9, and a length of exactly 7 is sent as 7 then 0. The check of the reader ends the
// loop should reads go on giving the escape after a failure.
uint32_t ReadSectionLength(BitstreamReader& reader, unsigned bits) {
    const uint32_t sect_esc_val = (1U << bits) - 1;
    for (uint32_t length = 0;;) {
        const uint32_t sect_len_incr = reader.ReadBits(bits);
        length += sect_len_incr;
        if (sect_len_incr != sect_esc_val || !reader.IsOk()) return length;
    }
}

BandCodebooks ParseSectionData(BitstreamReader& reader, const IcsInfo& info, bool allows_intensity) {
    BandCodebooks codebooks{};
    for (uint32_t group = 0; group < info.num_window_groups; ++group) {
        for (uint32_t band = 0; band < info.max_sfb;) {
            const auto sect_cb = static_cast<uint8_t>(reader.ReadBits(4));
            // Only the second channel of a pair may use intensity codebooks, since they refer to
            // the first.
            reader.Require(sect_cb != kReservedCodebook && (sect_cb < kFirstIntensityCodebook || allows_intensity));
            const uint32_t sect_len = ReadSectionLength(reader, info.is_eight_short ? 3 : 5);
            // Must come before the fill, which would otherwise write past the group's bands. The
            // empty table returned marks every band as zero, so the later walks read nothing for
            // them.
            if (!reader.Require(band + sect_len <= info.max_sfb)) return {};
            std::fill_n(codebooks[group].begin() + band, sect_len, sect_cb);
            band += sect_len;
        }
    }
    return codebooks;
}

/// Scale factors, noise energies and intensity positions each run on from a start of their own (ISO/IEC 14496-3,
/// the decoding of scale_factor_data), and none of them may pass 255.
void SkipScaleFactorData(BitstreamReader& reader, const IcsInfo& info, const BandCodebooks& codebooks,
                         int global_gain) {
    constexpr int kMaxScaleFactor = 255;
    constexpr int kNoiseOffset = 90;
    constexpr int kNoiseEnergyBias = 256;
    int scale_factor = global_gain;
    int noise_energy = global_gain - kNoiseOffset;
    int intensity_position = 0;
    // Stays outside the loops: only the first noise band of the whole stream is sent as a plain
    // number, not the first of each group.
    bool noise_pcm_flag = true;
    for (uint32_t group = 0; group < info.num_window_groups; ++group) {
        for (const uint8_t sect_cb : std::span(codebooks[group]).first(info.max_sfb)) {
            if (sect_cb == kZeroCodebook) continue;
            // A reference, so that the delta below lands in the running total of the band's own
            // kind and leaves the other two alone.
            int& total = sect_cb == kNoiseCodebook            ? noise_energy
                         : sect_cb >= kFirstIntensityCodebook ? intensity_position
                                                              : scale_factor;
            // The exchange runs only for noise bands, so others do not use up the flag. With a
            // global_gain of 140 the noise total starts at 50, and a field of 300 takes it to 50 +
            // 300 - 256 = 94.
            if (sect_cb == kNoiseCodebook && std::exchange(noise_pcm_flag, false)) {
                total += static_cast<int>(reader.ReadBits(9)) - kNoiseEnergyBias;  // dpcm_noise_nrg
            } else {
                total += kScalefactorCodebook.deltas[ReadCodeword(reader, kScalefactorCodebook.code)];
            }
            reader.Require(total <= kMaxScaleFactor);
        }
    }
}

void SkipPulseData(BitstreamReader& reader, const IcsInfo& info) {
    reader.Require(!info.is_eight_short);
    const uint64_t pulses = reader.ReadBits(2) + 1;
    reader.SkipBits(6 + pulses * (5 + 4));  // pulse_start_sfb, pulse_offset, pulse_amp
}

void SkipTnsData(BitstreamReader& reader, const IcsInfo& info) {
    const bool is_short = info.is_eight_short;
    for (uint32_t window = 0; window < (is_short ? kShortWindows : 1); ++window) {
        const uint32_t n_filt = reader.ReadBits(is_short ? 1 : 2);
        // One resolution bit serves all filters of a window and is absent when there are none.
        const uint32_t coef_res = n_filt != 0 ? reader.ReadBit() : 0;
        for (uint32_t filter = 0; filter < n_filt; ++filter) {
            reader.SkipBits(is_short ? 4 : 6);  // length
            const uint64_t order = reader.ReadBits(is_short ? 3 : 5);
            // A filter of order 0 ends here, with neither direction nor coefficients.
            if (order == 0) continue;
            reader.SkipBits(1);  // direction
            const uint32_t coef_compress = reader.ReadBit();
            // Each coefficient takes 3 or 4 bits, less one if compressed. Order 12 with coef_res 1
            // and no compression skips 48 bits.
            reader.SkipBits(order * (coef_res + 3 - coef_compress));
        }
    }
}

// A run of n ones, closed by a zero that the loop also consumes, announces n + 4 further bits:
// after 110 come 6. A ninth one is illegal.
void SkipEscapeSequence(BitstreamReader& reader) {
    constexpr unsigned kMaxPrefix = 8;
    unsigned prefix = 0;
    while (reader.ReadFlag() && reader.Require(prefix < kMaxPrefix)) ++prefix;
    reader.SkipBits(prefix + 4);
}

void SkipCoefficients(BitstreamReader& reader, const SpectrumCodebook& codebook, int count) {
    for (; count > 0 && reader.IsOk(); count -= codebook.dimension) {
        const size_t codeword = ReadCodeword(reader, codebook.code);
        // Sign bits for the whole codeword come before any of its escape sequences, so the two
        // steps cannot be swapped.
        if (!codebook.sign_bits.empty()) reader.ReadBits(codebook.sign_bits[codeword]);
        if (codebook.escapes.empty()) continue;
        for (int escape = 0; escape < codebook.escapes[codeword]; ++escape) SkipEscapeSequence(reader);
    }
}

void SkipSpectralData(BitstreamReader& reader, const IcsInfo& info, const BandCodebooks& codebooks) {
    for (uint32_t group = 0; group < info.num_window_groups; ++group) {
        for (uint32_t band = 0; band < info.max_sfb; ++band) {
            const uint8_t sect_cb = codebooks[group][band];
            if (sect_cb == kZeroCodebook || sect_cb > kSpectrumCodebookCount) continue;
            const int width = info.swb_offset[band + 1] - info.swb_offset[band];
            // The windows of a group send a band together. A band 4 wide in a group of 3 windows
            // holds 12 coefficients, which is 3 codewords of dimension 4 or 6 of dimension 2.
            SkipCoefficients(reader, kSpectrumCodebooks[sect_cb - 1], width * info.window_group_length[group]);
        }
    }
}

/// An individual_channel_stream. `shared` is the ics_info of a pair with a common window.
bool ParseIcs(BitstreamReader& reader, const ChannelSyntax& syntax, const std::optional<IcsInfo>& shared,
              bool allows_intensity) {
    const auto global_gain = static_cast<int>(reader.ReadBits(8));
    const IcsInfo info = shared ? *shared : ParseIcsInfo(reader, syntax, /*common_window=*/false);
    const BandCodebooks codebooks = ParseSectionData(reader, info, allows_intensity);
    SkipScaleFactorData(reader, info, codebooks, global_gain);
    if (reader.ReadFlag()) SkipPulseData(reader, info);
    if (reader.ReadFlag()) SkipTnsData(reader, info);
    // Gain control data is not parsed, so the spectrum behind it cannot be reached. The reader
    // stays free of error, which lets the caller tell this stop from illegal syntax.
    if (reader.ReadFlag()) return false;  // gain_control_data_present
    SkipSpectralData(reader, info, codebooks);
    return reader.IsOk();
}

}  // namespace

bool SkipSingleChannelElement(BitstreamReader& reader, const ChannelSyntax& syntax) {
    reader.SkipBits(4);  // element_instance_tag
    return ParseIcs(reader, syntax, std::nullopt, /*allows_intensity=*/false);
}

bool SkipChannelPairElement(BitstreamReader& reader, const ChannelSyntax& syntax) {
    constexpr uint32_t kMaskPerBand = 1;
    constexpr uint32_t kMaskReserved = 3;
    reader.SkipBits(4);  // element_instance_tag
    std::optional<IcsInfo> shared;
    if (reader.ReadFlag()) {
        shared = ParseIcsInfo(reader, syntax, /*common_window=*/true);
        const uint32_t ms_mask_present = reader.ReadBits(2);
        reader.Require(ms_mask_present != kMaskReserved);
        // One bit per band of each group: 3 groups of 12 bands take 36 bits.
        if (ms_mask_present == kMaskPerBand) reader.SkipBits(uint64_t{shared->num_window_groups} * shared->max_sfb);
    }
    // The second channel is tried only if the first was walked to its end, as the reader would not
    // stand at its start otherwise.
    return ParseIcs(reader, syntax, shared, /*allows_intensity=*/false) &&
           ParseIcs(reader, syntax, shared, /*allows_intensity=*/true);
}

}  // namespace SPL_AAC
