/*
 * Feeds hand-written AAC blocks and a few encoded clips to the ADTS, raw block, SBR and LOAS
 * parsers, and then to the stream probe built on them. The raw block tests mostly go through
 * AACHdr::Parse with its deep flag set, which walks the elements behind the header and can change
 * the rate and channels reported. Many expectations come in pairs, the last legal value and the
 * first illegal one. Such rows depend on exact bit counts, so a field that is added or resized
 * moves everything behind it.
 */
#include <gtest/gtest.h>

#include "spl/aac/probe.h"
#include "tests/support/aac_writer.h"
#include "tests/support/hosts.h"
#include "tests/support/seeds.h"

namespace SPL_AAC {
namespace {

using namespace test;

// The id by which SBR's extended data announces parametric stereo.
constexpr unsigned kParametricStereo = 2;
// Rate index 8 stands for 16000 Hz, so SBR brings the output to 32000 Hz.
constexpr Adts kMono16k{.rate_index = 8, .channels = 1};

TEST(Adts, RefusesReservedFieldsAndImpossibleLengths) {
    // A block may take 6144 bits, or 768 bytes, for each channel, which makes 1536 for two. With a
    // CRC and two blocks the header grows to 7 + 2 + 2 = 11 bytes, for one block position and a
    // checksum, and each block brings 2 bytes of checksum, hence 1538. Channel setting 0 leaves
    // the number of channels open, so even 8191, the most that 13 bits can hold, passes.
    const struct {
        Adts adts;
        size_t length;
        bool valid;
    } cases[] = {
        {{.layer = 1}, 100, false},
        {{.rate_index = 12}, 100, true},
        {{.rate_index = 13}, 100, false},
        {{}, 6, false},
        {{.crc = true}, 8, false},
        {{}, 7 + 1536, true},
        {{}, 7 + 1537, false},
        {{.crc = true, .blocks = 2}, 11 + 2 * 1538, true},
        {{.crc = true, .blocks = 2}, 12 + 2 * 1538, false},
        {{.channels = 0}, 8191, true},
    };
    for (const auto& [adts, length, valid] : cases) {
        AACHdr header;
        EXPECT_EQ(header.Parse(adts.header(length)), valid) << length;
        // A refusal here is final; more data would not change it.
        EXPECT_FALSE(header.NeedMoreData());
    }
}

TEST(AacRawBlock, WalksEncodedAudioToItsLastByte) {
    for (const char* name : {"aac_main.aac", "aac_ltp.aac", "aac_61.aac"}) {
        const Data clip = read_file(data_path(name));
        ASSERT_FALSE(clip.empty());
        AACHdr header;
        for (common::Bytes rest = clip; !rest.empty(); rest = rest.subspan(header.GetFrameLength())) {
            ASSERT_TRUE(header.Parse(rest, /*deep=*/true)) << name << " " << rest.size();
            // The last two bytes hold more than the END element and its padding.
            const common::Bytes cut = rest.subspan(AACHdr::kSize, header.GetFrameLength() - AACHdr::kSize - 2);
            // A new AACRaw each time keeps one walk from leaning on the state of another.
            EXPECT_FALSE(AACRaw().ParseRawDataBlock(cut, header.object_type, header.sampling_frequency_index));
        }
    }
}

TEST(AacRawBlock, FindsSbrAndParametricStereo) {
    const Data ps = sbr_payload(true, kParametricStereo);
    // The channels start from the 1 in the ADTS header, even if the block holds a pair, and
    // parametric stereo makes them 2. An extension payload starting with 0xD is SBR and doubles
    // the rate. What was found before a walk ends early is kept, and the header still parses.
    const struct {
        const char* name;
        Data block;
        uint32_t rate;
        uint32_t channels;
    } cases[] = {
        {"plain", AacBlock().single().fill({0}).end(), 16000, 1},
        {"parametric stereo", AacBlock().single().fill(ps).end(), 32000, 2},
        {"another extension", AacBlock().single().fill(sbr_payload(true, 1)).end(), 32000, 1},
        {"no SBR header yet", AacBlock().single().fill(sbr_payload(false, kParametricStereo)).end(), 32000, 1},
        {"after a pair", AacBlock().pair().fill({0xD0}).end(), 32000, 1},
        {"behind a pair's data", AacBlock().pair().fill(sbr_pair_payload(false, kParametricStereo)).end(), 32000, 2},
        {"behind a balance", AacBlock().pair().fill(sbr_pair_payload(true, kParametricStereo)).end(), 32000, 2},
        {"after an LFE", AacBlock().lfe().fill(ps).end(), 16000, 1},
        {"too long", AacBlock().single().fill(Data(128, 0xD0)).end(), 16000, 1},
        {"no END", AacBlock().single().data(), 16000, 1},
        {"coupling ends the walk", AacBlock().single().fill(ps).coupling().end(), 32000, 2},
        {"gain control ends the walk", AacBlock().single(true).fill(ps).end(), 16000, 1},
    };
    for (const auto& [name, block, rate, channels] : cases) {
        // The CRC moves the start of the raw data, so each block is read from two positions.
        for (const bool crc : {false, true}) {
            const Data frame = Adts{.crc = crc, .rate_index = 8, .channels = 1, .blocks = 2}.frame(block);
            keep_stream_as_seed(common::FormatCode::aac_adts, repeat(frame, 3));
            AACHdr header;
            ASSERT_TRUE(header.Parse(frame, true)) << name;
            EXPECT_EQ(header.GetSampleRate(), rate) << name;
            EXPECT_EQ(header.GetChannels(), channels) << name;
        }
    }
}

TEST(AacRawBlock, RefusesIllegalSyntaxAndStaysInsideItsFrame) {
    // A single channel with its gain, four zero bits of window fields, max_sfb 1 and no
    // prediction. Each row goes on with the section: 4 bits of codebook and 5 of length.
    const auto one_band = [](unsigned global_gain) {
        return AacBlock().element(0).u8(global_gain).bits(4, 0).bits(6, 1).flag(false);
    };
    // Codebook 11 marks a value of 16 as escaped: a prefix of N ones, a zero and N + 4 bits, for
    // 2^(N + 4) plus those bits. Hence prefix + 5 zero bits: 8 ones give 4096, while 9 give 8192,
    // above the limit of 8191. The last five bits are the shortest escape, for the second value of
    // the pair.
    const auto escape = [&](unsigned prefix) {
        BitWriter block = one_band(100).bits(4, 11).bits(5, 1).bits(4, 0);
        // Twice (16, 16) covers the band.
        for (int pair = 0; pair < 2; ++pair)
            block.bits(5, 4).bits(2, 0).bits(prefix, ~0U).bits(prefix + 5, 0).bits(5, 0);
        return block;
    };
    // The first noise energy is the gain - 90 + the 9-bit value - 256, so with a gain of 100, 501
    // gives 255 and 502 gives 256.
    const auto noise = [&](unsigned dpcm_noise_nrg) {
        return one_band(100).bits(4, 13).bits(5, 1).bits(9, dpcm_noise_nrg).bits(3, 0);
    };
    // Four steps of 60 and a last one, over the bands of a pair's second channel.
    const auto intensity = [](unsigned last_step_length, unsigned last_step_code) {
        AacBlock block;
        block.element(1).flag(false);
        // Codebook 15 is intensity stereo, which needs the second channel of a pair. Its position
        // starts at 0 and not at the gain, so four steps reach 240 and the last one, of 15 or 16,
        // decides between 255 and 256.
        block.channel(false).u8(100).bits(4, 0).bits(6, 5).flag(false).bits(4, 15).bits(5, 5);
        for (int band = 0; band < 4; ++band) block.bits(19, 0x7FFF3);
        return block.bits(last_step_length, last_step_code).bits(3, 0);
    };
    const struct {
        const char* name;
        BitWriter block;
        bool valid;
    } cases[] = {
        {"scale factor 255", one_band(254).bits(4, 1).bits(5, 1).bits(4, 0xA).bits(4, 0), true},
        {"scale factor 256", one_band(255).bits(4, 1).bits(5, 1).bits(4, 0xA).bits(4, 0), false},
        {"noise energy 255", noise(501), true},
        {"noise energy 256", noise(502), false},
        {"intensity position 255", intensity(11, 0x7F5), true},
        {"intensity position 256", intensity(11, 0x7F4), false},
        {"longest escape", escape(8), true},
        {"longer escape", escape(9), false},
        {"reserved codebook", one_band(100).bits(4, 12).bits(5, 1).bits(4, 0), false},
        {"intensity without a pair", one_band(100).bits(4, 15).bits(5, 1).bits(4, 0), false},
        {"section past max_sfb", one_band(100).bits(4, 0).bits(5, 2).bits(3, 0), false},
        {"empty sections to the end", one_band(100).bits(9 * 20, 0), false},
        {"max_sfb past the bands",
         AacBlock().element(0).u8(100).bits(4, 0).bits(6, 50).bits(5, 0).bits(5, 31).bits(5, 19).bits(3, 0), false},
        {"data past the frame", AacBlock().element(4).flag(false).u8(9), false},
    };
    // Each row is copied because the END element is still to be written to its block.
    for (auto [name, block, valid] : cases) {
        AACHdr header;
        // The bytes behind the frame give a reader that runs past its end something to read. The
        // block must be refused because of the frame's own length, not for lack of input.
        EXPECT_EQ(header.Parse(join({Adts{}.frame(block.bits(3, 7).data()), Data(100, 0xFF)}), true), valid) << name;
        EXPECT_FALSE(header.NeedMoreData()) << name;
    }
}

TEST(AacRawBlock, TheLastProgramConfigGivesTheChannels) {
    // Channel setting 0 means that a program config inside the block describes the channels.
    constexpr Adts kUnconfigured{.channels = 0};
    AACHdr header;
    // One header reads all three frames. The repeated config replaces the first, so 3 does not
    // become 6, and the last frame has none and keeps the 3.
    for (const Data& block :
         {AacBlock().program_config(3).end(), AacBlock().program_config(3).end(), AacBlock().single().end()}) {
        ASSERT_TRUE(header.Parse(kUnconfigured.frame(block), true));
        EXPECT_EQ(header.GetChannels(), 3U);
    }
}

TEST(Sbr, CountsBands) {
    const struct {
        SbrHeader header;
        uint32_t rate;
        // The high, low and noise bands, or nothing where the header is refused. There are half as
        // many low bands as high ones, rounded up: 7 gives 4. The range may span 48 subbands at
        // 32000 Hz but only 35 at 44100 Hz, so 18 to 54, which is 36, passes at the first rate
        // only.
        std::optional<SbrBandCounts> bands;
    } cases[] = {
        {{.bs_stop_freq = 15, .bs_freq_scale = 0, .bs_alter_scale = false}, 32000, {{20, 10, 3}}},
        {{.bs_stop_freq = 15, .bs_xover_band = 3, .bs_freq_scale = 0}, 32000, {{7, 4, 2}}},
        {{.bs_stop_freq = 14, .bs_freq_scale = 3, .bs_noise_bands = 0}, 32000, {{8, 4, 1}}},
        {{.bs_start_freq = 5, .bs_stop_freq = 15}, 32000, {{14, 7, 3}}},  // subbands 18 to 54
        {{.bs_start_freq = 9, .bs_stop_freq = 15}, 44100, {}},            // the same
        {{.bs_stop_freq = 13}, 16000, {{18, 9, 4}}},
        {{.bs_stop_freq = 13, .bs_noise_bands = 3}, 16000, {}},
        {{.bs_stop_freq = 14}, 14700, {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(BuildSbrDerivedTables(test.header, test.rate), test.bands) << &test - cases;
}

TEST(Loas, ReadsTheConfiguration) {
    const auto version_1 = [](bool version_a) {
        BitWriter mux = BitWriter().bits(2, 1).flag(version_a).bits(2, 0).u8(0xFF).flag(true).bits(13, 0);
        // Version 1 states the length of the configuration. It takes 5 + 4 + 4 + 3 = 16 bits, and
        // the reader has to skip the other three of the 19 to find the next field.
        mux.bits(2, 0).u8(19).bits(19, 0b00010'0011'0010'000'111);  // with three fill bits
        // The two bits in front of a value give its number of bytes less one, so 1 announces the
        // 16 bits that follow.
        return mux.bits(3, 0).u8(0xFF).flag(true).bits(2, 1).u16(0).flag(false);
    };
    const struct {
        const char* name;
        BitWriter mux;
        // A rate of 0 marks a configuration that must not parse.
        uint32_t rate = 0;
        uint32_t channels = 0;
        // Three blocks of 960 make 2880. SBR turns 1024 into 2048 when its rate is twice the
        // core's, as with 24000 and 48000 Hz, but not when both are 48000 Hz.
        uint32_t samples = 0;
    } cases[] = {
        {"plain", latm_stereo_config(), 48000, 2, 1024},
        {"three shorter blocks", latm_config(16, 0b00010'0011'1001'100, 3), 48000, 8, 2880},
        {"spelt-out rate", latm_config(40, 0b00010'1111ULL << 31 | 50000 << 7 | 0b0001'000), 50000, 1, 1024},
        {"SBR", latm_config(25, 0b00101'0110'0010'0011'00010'000), 48000, 2, 2048},
        {"SBR at the core's rate", latm_config(25, 0b00101'0011'0010'0011'00010'000), 48000, 2, 1024},
        {"SBR and PS", latm_config(25, 0b11101'0110'0001'0011'00010'000), 48000, 1, 2048},
        {"SBR appended", latm_config(49, 0b00010'0110'0010'000'01010110111'00101'1'0011'10101001000'1), 48000, 2, 2048},
        {"version 1", version_1(false), 48000, 2, 1024},
        {"version A", version_1(true)},
        {"rate 13", latm_config(16, 0b00010'1101'0010'000)},
        {"SBR rate 14", latm_config(25, 0b00101'0110'0010'1110'00010'000)},
        {"CELP", latm_config(16, 0b01000'0011'0010'000)},
        {"no configuration yet", latm_same_config()},
    };
    for (const auto& [name, mux, rate, channels, samples] : cases) {
        const Data frame = loas_frame(mux);
        LOASAudioSyncStreamHdr header;
        ASSERT_EQ(header.Parse(frame), rate != 0) << name;
        if (rate == 0) continue;
        EXPECT_EQ(std::tuple(header.GetSampleRate(), header.GetChannels(), header.GetSampleCount()),
                  std::tuple(rate, channels, samples))
            << name;
        // A frame cut at any byte must count as incomplete and not as broken, or a stream that
        // arrives in pieces would be rejected.
        for (size_t size = 0; size < frame.size(); ++size) {
            header.Parse(common::take(frame, size));
            EXPECT_FALSE(header.IsInvalid()) << name << " " << size;
        }
    }
}

TEST(AacProbe, WantsWholeFramesOfOneStream) {
    const Data block = AacBlock().single().end();
    const struct {
        bool (AACStreamDescriptor::*probe)(common::Bytes, bool);
        // The other frame is sound by itself but has a different sample rate from the first.
        Data first, next, other;
    } transports[] = {
        {&AACStreamDescriptor::ProbeADTS, kMono16k.frame(block), kMono16k.frame(block),
         Adts{.channels = 1}.frame(block)},
        {&AACStreamDescriptor::ProbeLOAS, loas_frame(latm_stereo_config()), loas_frame(latm_same_config()),
         loas_frame(latm_config(16, 0b00010'0100'0010'000))},
    };
    for (const auto& [probe, first, next, other] : transports) {
        const Data two = join({first, next});
        // One byte short of two frames: enough for the lenient probe, which needs one whole frame,
        // but not for the strict one.
        const common::Bytes cut = common::take(two, two.size() - 1);
        EXPECT_TRUE((AACStreamDescriptor().*probe)(cut, /*strict=*/false));
        EXPECT_FALSE((AACStreamDescriptor().*probe)(cut.first(first.size() - 1), /*strict=*/false));
        EXPECT_FALSE((AACStreamDescriptor().*probe)(join({first, other}), /*strict=*/true));

        // The same descriptor is used again after its failure, which must leave nothing behind
        // that spoils the next probe.
        AACStreamDescriptor descriptor;
        EXPECT_FALSE((descriptor.*probe)(cut, /*strict=*/true));
        ASSERT_TRUE((descriptor.*probe)(two, /*strict=*/true));
        EXPECT_EQ(Data(descriptor.GetHeaderBytes().begin(), descriptor.GetHeaderBytes().end()), first);
    }
}

}  // namespace
}  // namespace SPL_AAC
