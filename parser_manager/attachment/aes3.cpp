/*
 * Describes AES3 payloads as linear PCM or as compressed data carried in SMPTE 337M bursts.
 * Describe decodes the header, records the block layout and then looks for a burst preamble. When
 * there is one, DescribeBurst unpacks the words and probes them as AC-3 or MPEG audio according to
 * the data type, falling back to a generic data format. The layout has to be recorded first,
 * because the burst code reads pcm_bits, channels and the sample rate back from the format.
 */
#include "common/aes3.h"

#include "parser_manager/attachment/audio_format.h"
#include "parser_manager/attachment/pcm.h"
#include "spl/aes/probe.h"

namespace parser_manager {
namespace {

using common::Aes3Header;
using common::BurstPreamble;
using common::Bytes;
using common::FormatCode;

// The data types of SMPTE 338M.
constexpr uint32_t kAC3DataType = 1;
constexpr uint32_t kDataType28 = 28;

bool IsMpegAudioDataType(uint32_t data_type) {
    return common::is_one_of(data_type, 4U, 5U, 6U, 8U, 9U);
}

// The format is touched only after the probe succeeds, so on false the caller can go on to the
// generic description.
bool DescribeAC3Burst(Bytes data, init_struct& format) {
    SPL_AC3::AC3StreamDescriptor probe;
    if (!probe.Probe(data, /*strict=*/false)) return false;
    DescribeAC3(format, probe, probe.header.channels);
    format.format = probe.header.IsEAC3() ? FormatCode::aes3_eac3 : FormatCode::aes3_ac3;
    return true;
}

bool DescribeMpegAudioBurst(Bytes data, init_struct& format) {
    using Version = SPL_AES::AESHdr::Version;
    SPL_AES::AESStreamDescriptor probe;
    // MPEG-2.5 is turned down because the codes below tell only MPEG-1 from MPEG-2; such a burst
    // ends up as generic data.
    if (!probe.Probe(data, /*strict=*/false) || probe.header.version() == Version::mpeg25) return false;
    format.SetConfig(probe.GetHeaderBytes());
    DescribeMpegAudio(format, probe.header);
    format.format =
        probe.header.version() == Version::mpeg1 ? FormatCode::aes3_mpeg1_audio : FormatCode::aes3_mpeg2_audio;
    return true;
}

void DescribeBurst(const BurstPreamble& preamble, Bytes words, init_struct& format) {
    std::vector<uint8_t> data(words.size());
    // The buffer starts as large as the packed words and is then cut to the count that the
    // unpacking returns. Leaving out the preamble makes the data begin with the coded frame, where
    // the probes look.
    data.resize(common::unpack_aes3_samples(words, format.pcm_bits, /*skip_preamble=*/true, data));
    // The length code counts bits, so 3072 stands for 384 bytes. MPEG audio is tried on that part
    // first and on all the data second.
    if (preamble.data_type == kAC3DataType && DescribeAC3Burst(data, format)) return;
    // A lone frame is only taken without the stuffing that follows it.
    if (IsMpegAudioDataType(preamble.data_type) &&
        (DescribeMpegAudioBurst(common::take(data, preamble.length_code / 8), format) ||
         DescribeMpegAudioBurst(data, format)))
        return;

    if (preamble.data_type == kDataType28) {
        format.format = FormatCode::aes3_data_type_28;
    } else {
        // Also reached by a known type whose probe failed: a burst of type 1 that is not valid
        // AC-3 gets aes3_data with profile 1.
        format.format = FormatCode::aes3_data;
        format.profile = preamble.data_type;
    }
    // Counts sample bits without the extra bits of the AES3 words: 2 channels of 16 bits make 4
    // bytes, or 192000 bytes a second at 48000 Hz.
    const uint32_t bytes_of_all_channels = format.channels * format.pcm_bits / 8;
    format.pcm_frame_bytes = format.samples_per_frame * bytes_of_all_channels;
    format.byte_rate = format.sample_rate * bytes_of_all_channels;
}

class AES3Attachment final : public PCMAttachment {
public:
    using PCMAttachment::PCMAttachment;

private:
    Verdict Describe(const Payload& payload, init_struct& format) override {
        // The verdict waits for the whole payload, since the search for a preamble runs over all
        // its bytes.
        if (!payload.is_whole) return Verdict::undecided;
        const auto [channels, bits] =
            common::decode_aes3_header(std::span(payload.header.bytes).first<Aes3Header::kSize>());
        // Still a final verdict: the stream is settled as unsupported instead of being refused.
        if (bits == 0) {
            format.format = FormatCode::unsupported;
            return Verdict::described;
        }
        // Channels are packed in pairs, one group to a pair, so 4 channels take two groups. The
        // payload length divided by this gives the samples per channel.
        const auto block_align = static_cast<uint32_t>(channels / 2 * common::aes3_group_size(bits));
        if (payload.bytes.size() < block_align) return Verdict::refused;
        DescribeBlock(format, Aes3Header::kSampleRate, channels, bits, block_align, payload.length / block_align);

        if (const std::optional<BurstPreamble> preamble = FindPreamble(payload.bytes, bits)) {
            DescribeBurst(*preamble, payload.bytes, format);
        } else {
            format.format = FormatCode::aes3_pcm;
            DescribeLinearSamples(format);
        }
        return Verdict::described;
    }

    // Returns nullopt both for plain PCM and for data whose preamble cannot be decoded; the second
    // case also logs a warning. Describe treats the two alike, as linear PCM.
    std::optional<BurstPreamble> FindPreamble(Bytes words, uint32_t bits) const {
        if (!common::is_aes3_data(words, bits)) return std::nullopt;
        const std::optional<BurstPreamble> preamble = common::decode_burst_preamble(words, bits);
        const parser_manager_settings_struct& settings = context_.settings;
        if (!preamble)
            settings.host->warning("Invalid AES3-337M data type for stream %d:%d, treating stream as LPCM",
                                   settings.program_index, settings.stream_index);
        return preamble;
    }
};

}  // namespace

Attachment AttachAES3(const AttachContext& context) {
    return std::make_unique<AES3Attachment>(context);
}

}  // namespace parser_manager
