// The PCM conversions, and the ways of carrying audio that no encoder at hand makes.
#include <gmock/gmock.h>

#include "common/bytes.h"
#include "tests/support/audio_writer.h"
#include "tests/support/demuxer.h"
#include "tests/support/hex.h"
#include "tests/support/ts_writer.h"

namespace test {
namespace {

constexpr size_t kPackets = 12;
// In units of 90 kHz: 2880 / 90000 = 32 ms.
constexpr int64_t kPacketTime = 2880;
constexpr uint16_t kPid = 0x100;

// Every packet carries the whole payload again, which is why the tests expect their content
// kPackets times over.
Data transport_stream(const PmtEntry& entry, const Data& payload, bool unbounded = false) {
    TsWriter writer;
    writer.program({entry});
    for (int64_t index = 0; index < int64_t{kPackets}; ++index)
        writer.unit(kPid, pes(0xBD, payload, {.pts = index * kPacketTime, .unbounded = unbounded}));
    return writer.data();
}

/// Two channels.
Data aes3_stream(const Data& words, unsigned bits, bool unbounded = false) {
    // Four bytes: the length of the words without this header, ten zero bits, the sample size in
    // two bits and four more zero bits. The sizes 16, 20 and 24 are coded as 0, 1 and 2.
    const Data header = BitWriter().u16(words.size()).bits(10, 0).bits(2, (bits - 16) / 4).bits(4, 0).data();
    return transport_stream({6, kPid, registration("BSSD")}, join({header, words}), unbounded);
}

// Cuts the samples into packets without regard to sample borders, so that `packet_size` decides
// whether a group is split. The last packet may be shorter.
Data dvd_lpcm_stream(uint8_t layout, const Data& samples, size_t packet_size) {
    Data stream;
    int64_t time = 0;
    for (common::Bytes rest = samples; !rest.empty(); rest = common::drop(rest, packet_size), time += kPacketTime) {
        const common::Bytes part = common::take(rest, packet_size);
        const Data payload = join({{0, layout, 0x80}, Data(part.begin(), part.end())});
        stream += join({mpeg2_pack(time), dvd_audio_pes(0xA0, payload, {.pts = time}, /*first_access_unit=*/4)});
    }
    return stream;
}

// The file is a member of the derived struct, and C++ destroys it before the base. Hence the
// destructor frees the instance itself and leaves null behind.
struct Opened : Demuxer {
    explicit Opened(const Data& input) : file(input) { EXPECT_EQ(open(file), 0); }
    // The instance closes the file, and so it has to go first.
    ~Opened() { mp2DemuxFree(std::exchange(made, nullptr)); }

    Data read_all(const mp2dmux_parser_settings& parser_settings, Delivery delivery = Delivery::push) {
        Output all;
        all.units = read({}, parser_settings, delivery);
        return all.joined();
    }

    MemoryFile file;
};

TEST(PcmConversion, GivesLittleEndianSamplesInEveryWayOfDelivery) {
    const Data aes3_20 = repeat(aes3_words({0x12345, 0xFEDCB}, 20), 100);
    // The header's first two bytes give the length of the samples: 0x0258 = 600 = 100 pairs of 6
    // bytes.
    const Data hdmv_24 = join({from_hex("0258 31 C0"), repeat(from_hex("123450 FEDCB0"), 100)});
    // DVD keeps samples in groups of four: first the upper 16 bits of each, then the low bits of
    // all. In 20 bits those are a nibble each, 5B 5B, and a group has 10 bytes; in 24 bits they
    // are a byte each, and it has 12.
    const Data dvd_20 = repeat(from_hex("1234 FEDC 1234 FEDC 5B 5B"), 50 * kPackets);
    const Data dvd_24 = repeat(from_hex("1234 FEDC 1234 FEDC 50 B0 50 B0"), 50 * kPackets);
    const struct {
        const char* name;
        Data input;
    } cases[] = {
        {"AES3", aes3_stream(aes3_20, 20)},
        {"AES3 without packet lengths", aes3_stream(aes3_20, 20, /*unbounded=*/true)},
        {"HDMV", transport_stream({6, kPid, registration("HDMV")}, hdmv_24)},
        {"DVD", dvd_lpcm_stream(0x41, dvd_20, 500)},
        {"DVD with groups cut in two", dvd_lpcm_stream(0x81, dvd_24, 606)},
    };
    // All inputs hold the same pair. 0x12345 is widened to 0x123450 and written low byte first as
    // 50 34 12; 0xFEDCB becomes B0 DC FE. A DVD group has two pairs, so 50 groups match the 100
    // pairs of the others.
    const Data expected = repeat(from_hex("503412 B0DCFE"), 100 * kPackets);
    for (const auto& [name, input] : cases) {
        Opened demuxer(input);
        for (const Delivery delivery : {Delivery::push, Delivery::push_direct, Delivery::pull})
            EXPECT_EQ(demuxer.read_all({.pcm_conversion = 1}, delivery), expected) << name;
        EXPECT_THAT(demuxer.host.errors, testing::IsEmpty()) << name;
    }
}

TEST(PcmConversion, ReportsAndEmptiesADvdPacketThatEndsInsideASample) {
    // 7207 bytes in pieces of 600 make twelve full packets and one of 7 bytes, which ends inside a
    // sample. That last unit still arrives, but empty, with a single error.
    Opened demuxer(dvd_lpcm_stream(0x81, filler(600 * kPackets + 7), 600));
    const std::vector<Unit> units = demuxer.read({}, {.pcm_conversion = 1});
    ASSERT_EQ(units.size(), kPackets + 1);
    EXPECT_TRUE(units.back().bytes.empty());
    EXPECT_THAT(demuxer.host.errors, testing::ElementsAre("Unable to process odd number of DVD LPCM samples"));
}

TEST(Aes3Bursts, AreUnpackedUnlessTheSettingsKeepThem) {
    const struct {
        uint32_t data_type;
        Data frame;
        uint32_t format_code;
    } cases[] = {
        {1, ac3_frame(), 152},
        {5, padded(from_hex("FFFD 14C0"), 96), 133},
    };
    constexpr size_t kSamples = 404;
    for (const auto& [data_type, frame, format_code] : cases) {
        for (const unsigned bits : {16, 20, 24}) {
            SCOPED_TRACE(testing::Message() << "type " << data_type << " in " << bits << " bits");
            const Data words = aes3_words(burst_samples(data_type, frame, bits, kSamples), bits, /*is_data=*/true);
            Opened demuxer(aes3_stream(words, bits));
            EXPECT_EQ(uint32_t{demuxer.format(0).format_code}, format_code);

            Data stuffed = frame;
            // The burst's preamble takes four samples, and zeros fill the space behind the frame.
            // In 20 bits, 400 * 20 / 8 gives 1000 bytes.
            stuffed.resize((kSamples - 4) * bits / 8);
            EXPECT_EQ(demuxer.read_all({}), repeat(stuffed, kPackets));
            EXPECT_EQ(demuxer.read_all({.keep_aes3_payload = 1}), repeat(words, kPackets));
            // A burst is data and not PCM, so with the conversion on the words are expected back
            // unchanged, as if they were to be kept.
            EXPECT_EQ(demuxer.read_all({.pcm_conversion = 1}), repeat(words, kPackets));
        }
    }
}

TEST(Ac3File, GivesItsFramesInEitherByteOrderAndWithoutPrefixes) {
    constexpr size_t kFrames = 40;
    // 1536 samples at 48 kHz in ticks of 27 MHz: 27,000,000 * 1536 / 48,000 = 864,000.
    constexpr int64_t kFrameTicks = 864000;
    for (const Data& frame : {ac3_frame(), swap_byte_pairs(ac3_frame())}) {
        for (const size_t prefix_size : {0, 16}) {
            SCOPED_TRACE(testing::Message() << "first byte " << int{frame[0]} << ", prefix " << prefix_size);
            Opened demuxer(repeat(join({filler(prefix_size), frame}), kFrames));
            EXPECT_EQ(int64_t{demuxer.format(0).duration}, kFrames * kFrameTicks);
            // An AC-3 frame has at least 128 bytes, so none fits into this buffer.
            const std::vector<Unit> units = demuxer.read({}, {.file_buffer_size = 100});
            ASSERT_EQ(units.size(), kFrames);
            for (int64_t index = 0; const Unit& unit : units) {
                // The swapped byte order is delivered as it stands, and the prefix is left out.
                EXPECT_EQ(unit.bytes, frame);
                EXPECT_EQ(int64_t{unit.payload.pts}, index++ * kFrameTicks);
            }
        }
    }
}

}  // namespace
}  // namespace test
