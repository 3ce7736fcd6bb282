/*
 * Sorts descriptors into kinds by their tag and keeps loops of them as raw bytes. A descriptor
 * built from bytes is classified in its constructor, while one filled by Parse has just a tag and
 * a length. TSDescriptorsList::Parse cuts a loop into descriptors of the first sort, and Insert
 * adds to that list or replaces in it.
 */
#include "spl/ts/descriptor.h"

namespace SPL {
namespace {

using common::fourcc;

enum class Tag : uint8_t {
    registration = 0x05,
    mpeg4_audio = 0x1C,
    network_name = 0x40,
    subtitling = 0x59,
    dvb_ac3 = 0x6A,
    dvb_enhanced_ac3 = 0x7A,
    dvb_extension = 0x7F,
    atsc_ac3 = 0x81,
    lpcm = 0x83,
};

TSDescriptorKind KindOfRegistration(uint32_t format_identifier) {
    switch (format_identifier) {
        case fourcc("AC-3"):
        case fourcc("EAC3"):
        // The characters of "AC-3" in reverse byte order.
        case fourcc("3-CA"): return TSDescriptorKind::ac3;
        case fourcc("BSSD"): return TSDescriptorKind::aes3;
        case fourcc("VC-1"): return TSDescriptorKind::vc1;
        case fourcc("HEVC"): return TSDescriptorKind::hevc;
        case fourcc("AC-4"): return TSDescriptorKind::ac4;
        default: return TSDescriptorKind::other;
    }
}

}  // namespace

// The kind stays `other`, since no payload is read here. The getters prefer the raw bytes, so the
// values read here show when there are none.
bool TSDescriptorBase::Parse(BitstreamReader& reader) {
    Reset();
    tag_ = static_cast<uint8_t>(reader.ReadBits(8));
    length_ = static_cast<uint8_t>(reader.ReadBits(8));
    return reader.IsOk();
}

void TSDescriptorBase::Reset() {
    tag_ = length_ = 0;
    kind_ = TSDescriptorKind::other;
}

// Runs in the constructor's initialiser list, so raw_, tag_ and length_ must stay declared before
// kind_.
TSDescriptorKind TSDescriptorBase::Classify() const {
    common::ByteCursor payload(common::take(common::drop(GetBytes(), kHeaderSize), GetLength()));
    switch (static_cast<Tag>(GetTag())) {
        case Tag::registration: return KindOfRegistration(payload.u32());
        case Tag::mpeg4_audio: return TSDescriptorKind::mpeg4_audio;
        case Tag::network_name: return TSDescriptorKind::network_name;
        case Tag::subtitling: return TSDescriptorKind::subtitling;
        case Tag::dvb_ac3:
        case Tag::dvb_enhanced_ac3:
        case Tag::atsc_ac3: return TSDescriptorKind::ac3;
        case Tag::dvb_extension: return TSDescriptorKind::ac4;
        case Tag::lpcm: return TSDescriptorKind::lpcm;
        default: return TSDescriptorKind::other;
    }
}

void TSDescriptorsList::Parse(common::Bytes loop) {
    Clear();
    while (loop.size() >= TSDescriptorBase::kHeaderSize) {
        // The length byte leaves out the two header bytes: 4 makes 6 bytes in all. A length of 0
        // still gives 2, so the loop moves on.
        const size_t size = TSDescriptorBase::kHeaderSize + loop[1];
        if (size > loop.size()) return;
        descriptors_.emplace_back(loop.first(size), MemBuf::Ownership::owning);
        loop = loop.subspan(size);
    }
}

void TSDescriptorsList::Insert(const TSDescriptorBase& descriptor, bool replace) {
    const auto same_tag = std::find_if(descriptors_.begin(), descriptors_.end(), [&](const TSDescriptorBase& other) {
        return other.GetTag() == descriptor.GetTag();
    });
    // Later descriptors of the same tag stay in the list.
    if (replace && same_tag != descriptors_.end()) {
        *same_tag = descriptor;
    } else {
        descriptors_.push_back(descriptor);
    }
}

size_t TSDescriptorsList::GetTotalSize() const {
    size_t size = 0;
    for (const TSDescriptorBase& descriptor : descriptors_) size += descriptor.GetBytes().size();
    return size;
}

}  // namespace SPL
