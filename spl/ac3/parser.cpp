#include "spl/ac3/parser.h"

#include <array>

#include "common/ac3_frame_size.h"
#include "common/clock.h"

namespace SPL_AC3 {
namespace {

using common::Bytes;
using SPL::BitstreamReader;

constexpr uint16_t kSyncWord = 0x0B77;
constexpr uint16_t kSwappedSyncWord = 0x770B;
/// Both syntaxes have their bsid at the top of this byte.
constexpr size_t kBsidOffset = 5;
constexpr uint8_t kLastAC3Bsid = 10;
/// With all the mixing metadata that there can be, a header has 57 bytes.
constexpr size_t kMaxHeaderSize = 64;

constexpr uint8_t kDualMono = 0;
constexpr uint8_t kStereo = 2;
constexpr uint8_t kChannelsOfAcmod[] = {2, 1, 2, 3, 3, 4, 4, 5};

constexpr uint32_t kSampleRates[] = {48000, 44100, 32000, 0};
/// The fscod with which E-AC-3 halves the rates.
constexpr uint8_t kReducedRate = 3;
constexpr uint32_t kSamplesPerBlock = 256;
constexpr uint32_t kBlocksOfNumblkscod[] = {1, 2, 3, 6};
constexpr uint8_t kSixBlocks = 3;

/// A flag and, when that is set, a field of no interest.
bool SkipOptional(BitstreamReader& reader, unsigned count) {
    const bool exists = reader.ReadFlag();
    if (exists) reader.SkipBits(count);
    return exists;
}

}  // namespace

bool AC3Hdr::Parse(Bytes unit) {
    *this = {};
    if (unit.size() <= kBsidOffset) return Wait();
    if (!IsSyncWord(unit.data())) return Refuse();
    natural_byte_order = common::read_be16(unit.data()) == kSyncWord;
    if (natural_byte_order) return ParseNaturalOrder(unit);

    std::array<uint8_t, kMaxHeaderSize> swapped{};
    const size_t size = std::min(unit.size(), swapped.size()) / 2 * 2;
    for (size_t at = 0; at < size; ++at) swapped[at] = unit[at ^ 1];
    return ParseNaturalOrder({swapped.data(), size});
}

bool AC3Hdr::IsSyncWord(const uint8_t* bytes) {
    const uint16_t word = common::read_be16(bytes);
    return word == kSyncWord || word == kSwappedSyncWord;
}

bool AC3Hdr::Matches(const AC3Hdr& a, const AC3Hdr& b) {
    return a.IsValid() && b.IsValid() && a.sample_rate == b.sample_rate && a.natural_byte_order == b.natural_byte_order;
}

double AC3Hdr::GetDuration() const {
    return common::period_of(sample_rate) * samples;
}

bool AC3Hdr::ParseNaturalOrder(Bytes unit) {
    bsid = unit[kBsidOffset] >> 3;
    BitstreamReader reader(unit.subspan(AC3Parser::kSyncLength));
    if (IsEAC3()) {
        ReadEAC3(reader);
    } else if (bsid <= kLastAC3Bsid) {
        ReadAC3(reader);
    }
    if (reader.Require(frame_size != 0 && sample_rate != 0)) {
        channels = kChannelsOfAcmod[acmod] + (lfeon ? 1 : 0);
        const float frame_rate = static_cast<float>(sample_rate) / static_cast<float>(samples);
        bit_rate = static_cast<uint32_t>(frame_rate * static_cast<float>(8 * frame_size));
    }
    return Conclude(reader);
}

// A/52 5.3.1 and 5.3.2.
void AC3Hdr::ReadAC3(BitstreamReader& reader) {
    crc1 = reader.ReadBits(16);
    fscod = reader.ReadBits(2);
    frmsizecod = reader.ReadBits(6);
    sample_rate = kSampleRates[fscod];
    samples = kBlocksOfNumblkscod[kSixBlocks] * kSamplesPerBlock;
    frame_size = common::ac3_frame_size(fscod, frmsizecod);

    reader.SkipBits(5);  // bsid
    bsmod = reader.ReadBits(3);
    acmod = reader.ReadBits(3);
    if (HasThreeFrontChannels()) cmixlev = reader.ReadBits(2);
    if (HasSurroundChannel()) surmixlev = reader.ReadBits(2);
    if (acmod == kStereo) dsurmod = reader.ReadBits(2);
    lfeon = reader.ReadFlag();
    ReadLevels(reader);
    langcode = reader.ReadFlag();
    if (langcode) langcod = reader.ReadBits(8);
}

// A/52 E.2.2.2.
void AC3Hdr::ReadEAC3(BitstreamReader& reader) {
    strmtyp = reader.ReadBits(2);
    substreamid = reader.ReadBits(3);
    frame_size = 2 * (reader.ReadBits(11) + 1);
    fscod = reader.ReadBits(2);
    if (fscod == kReducedRate) fscod2 = reader.ReadBits(2);
    numblkscod = fscod == kReducedRate ? kSixBlocks : reader.ReadBits(2);
    sample_rate = fscod == kReducedRate ? kSampleRates[fscod2] / 2 : kSampleRates[fscod];
    samples = kBlocksOfNumblkscod[numblkscod] * kSamplesPerBlock;

    acmod = reader.ReadBits(3);
    lfeon = reader.ReadFlag();
    reader.SkipBits(5);  // bsid
    ReadLevels(reader);
    if (acmod == kDualMono) {
        dialnorm2 = reader.ReadBits(5);
        compr2e = reader.ReadFlag();
        if (compr2e) compr2 = reader.ReadBits(8);
    }
    chanmape = IsDependentSubstream() && reader.ReadFlag();
    if (chanmape) chanmap = reader.ReadBits(16);
    mixmdate = reader.ReadFlag();
    if (mixmdate) ReadMixingMetadata(reader);
    infomdate = reader.ReadFlag();
    if (!infomdate) return;
    bsmod = reader.ReadBits(3);
    reader.SkipBits(2);  // copyrightb, origbs
    if (acmod == kStereo) {
        dsurmod = reader.ReadBits(2);
        reader.SkipBits(2);  // dheadphonmod
    }
}

void AC3Hdr::ReadLevels(BitstreamReader& reader) {
    dialnorm = reader.ReadBits(5);
    compre = reader.ReadFlag();
    if (compre) compr = reader.ReadBits(8);
}

void AC3Hdr::ReadMixingMetadata(BitstreamReader& reader) {
    if (acmod > kStereo) reader.SkipBits(2);          // dmixmod
    if (HasThreeFrontChannels()) reader.SkipBits(6);  // ltrtcmixlev, lorocmixlev
    if (HasSurroundChannel()) reader.SkipBits(6);     // ltrtsurmixlev, lorosurmixlev
    if (lfeon) SkipOptional(reader, 5);               // lfemixlevcod
    if (strmtyp == 0) ReadProgramMixing(reader);
}

void AC3Hdr::ReadProgramMixing(BitstreamReader& reader) {
    constexpr unsigned kFixedMixdataBits[] = {0, 5, 12};
    pgmscle = SkipOptional(reader, 6);
    if (acmod == kDualMono) SkipOptional(reader, 6);  // pgmscl2
    extpgmscle = SkipOptional(reader, 6);
    mixdef = reader.ReadBits(2);
    reader.SkipBits(mixdef < std::size(kFixedMixdataBits) ? kFixedMixdataBits[mixdef] : 8 * (reader.ReadBits(5) + 2));
    if (acmod < kStereo) paninfoe = SkipOptional(reader, 14);
    if (acmod == kDualMono) SkipOptional(reader, 14);  // panmean2, paninfo2

    if (!reader.ReadFlag()) return;                  // frmmixcfginfoe
    if (numblkscod == 0) return reader.SkipBits(5);  // blkmixcfginfo
    for (uint32_t block = 0; block < kBlocksOfNumblkscod[numblkscod]; ++block) SkipOptional(reader, 5);
}

size_t AC3Parser::Find(Bytes bytes) {
    // In either order the sync word holds this byte.
    constexpr uint8_t kHighByte = kSyncWord >> 8;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(&bytes[at], kHighByte, bytes.size() - at));
        if (!found) break;
        at = static_cast<size_t>(found - bytes.data());
        if (at > 0 && IsSync(found - 1)) return at - 1;
        if (at + kSyncLength <= bytes.size() && IsSync(found)) return at;
    }
    return bytes.size();
}

}  // namespace SPL_AC3
