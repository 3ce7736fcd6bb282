#include "spl/aac/adts.h"

#include "common/clock.h"

namespace SPL_AAC {
namespace {

/// Of a crc_check and of a raw_data_block_position.
constexpr size_t kProtectionWordSize = 2;

}  // namespace

bool AACHdr::Parse(common::Bytes unit, bool deep) {
    if (unit.size() < kSize) return Wait();
    // Stuffing looks like a sync word at every byte, and is told from one by the layer.
    if (unit[1] == 0xFF) return Refuse();
    SPL::BitstreamReader reader(unit.first(kSize));
    ReadFields(reader);
    if (!reader.IsOk() || core_rate == 0 || aac_frame_length < GetHeaderSize()) return Refuse();

    coded_channels = GetAacChannels(channel_configuration);
    sbr_present = ps_present = false;
    if (deep) {
        if (unit.size() < aac_frame_length) return Wait();
        const common::Bytes blocks = unit.first(aac_frame_length).subspan(GetHeaderSize());
        if (!raw.ParseRawDataBlock(blocks, object_type, sampling_frequency_index)) return Refuse();
        sbr_present = raw.sbr_present;
        ps_present = raw.ps_present;
        if (coded_channels == 0 && raw.pce.IsValid()) coded_channels = raw.pce.channels;
    }
    return coded_channels == 0 || aac_frame_length <= GetMaxFrameSize() ? Accept() : Refuse();
}

bool AACHdr::Differs(const AACHdr& a, const AACHdr& b) {
    return !a.IsValid() || !b.IsValid() || a.core_rate != b.core_rate || a.coded_channels != b.coded_channels;
}

void AACHdr::MergeFrame(const AACHdr& next) {
    sbr_present |= next.sbr_present;
    ps_present |= next.ps_present;
}

double AACHdr::GetDuration() const {
    return common::period_of(GetSampleRate()) * GetSampleCount();
}

void AACHdr::ReadFields(SPL::BitstreamReader& reader) {
    constexpr uint32_t kSyncWord = 0xFFF;
    reader.Require(reader.ReadBits(12) == kSyncWord);
    reader.ReadBit();                         // ID
    reader.Require(reader.ReadBits(2) == 0);  // layer
    protection_absent = reader.ReadFlag();
    object_type = static_cast<AudioObjectType>(reader.ReadBits(2) + 1);
    sampling_frequency_index = reader.ReadBits(4);
    core_rate = GetAacSampleRate(sampling_frequency_index);
    reader.ReadBit();  // private_bit
    channel_configuration = reader.ReadBits(3);
    reader.ReadBits(4);  // original_copy to copyright_identification_start
    aac_frame_length = reader.ReadBits(13);
    reader.ReadBits(11);  // adts_buffer_fullness
    raw_data_blocks = reader.ReadBits(2) + 1;
}

/// A protected header ends with the position of every block but the first, and a CRC.
size_t AACHdr::GetHeaderSize() const {
    return kSize + (protection_absent ? 0 : raw_data_blocks * kProtectionWordSize);
}

size_t AACHdr::GetMaxFrameSize() const {
    // The decoder's input buffer of 6,144 bits (ISO/IEC 14496-3 4.5.3.1).
    constexpr size_t kMaxBlockSizePerChannel = 768;
    const size_t block_crc = !protection_absent && raw_data_blocks > 1 ? kProtectionWordSize : 0;
    return GetHeaderSize() + raw_data_blocks * (coded_channels * kMaxBlockSizePerChannel + block_crc);
}

}  // namespace SPL_AAC
