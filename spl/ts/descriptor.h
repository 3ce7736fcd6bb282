// Descriptors (ISO/IEC 13818-1 2.6), kept as they stand.
#pragma once

#include "spl/base/bitstream_reader.h"
#include "spl/base/buffers.h"

namespace SPL {

/// What a descriptor announces.
enum class TSDescriptorKind : uint8_t {
    other = 0,
    lpcm = 1,
    ac3 = 3,
    mpeg4_audio = 4,
    aes3 = 13,
    network_name = 16,
    vc1 = 17,
    subtitling = 28,
    hevc = 29,
    ac4 = 30,
};

class TSDescriptorBase {
public:
    /// The tag and the length.
    static constexpr size_t kHeaderSize = 2;

    /// `bytes` begin with the tag.
    TSDescriptorBase(common::Bytes bytes, MemBuf::Ownership ownership) : raw_(bytes, ownership), kind_(Classify()) {}

    /// Reads a tag and a length, and leaves the reader before the payload.
    bool Parse(BitstreamReader& reader);
    /// Forgets all but the raw bytes.
    void Reset();
    [[nodiscard]] bool Write(ByteWriter& writer) const { return writer.WriteBytes(GetBytes()); }

    // From the raw bytes, or without them from Parse.
    uint8_t GetTag() const { return GetBytes().empty() ? tag_ : GetBytes()[0]; }
    uint8_t GetLength() const { return GetBytes().size() < kHeaderSize ? length_ : GetBytes()[1]; }

    TSDescriptorKind GetKind() const { return kind_; }
    common::Bytes GetBytes() const { return raw_.GetBytes(); }

private:
    TSDescriptorKind Classify() const;

    MemBuf raw_;
    uint8_t tag_ = 0;
    uint8_t length_ = 0;
    TSDescriptorKind kind_;
};

/// A descriptor loop.
class TSDescriptorsList {
public:
    /// Replaces the list with copies of a loop's descriptors, up to the first that overruns the loop.
    void Parse(common::Bytes loop);
    /// Appends a copy. With `replace` it takes the place of the first descriptor of its tag, if there is one.
    void Insert(const TSDescriptorBase& descriptor, bool replace);
    void Clear() { descriptors_.clear(); }

    std::span<const TSDescriptorBase> GetDescriptors() const { return descriptors_; }
    size_t GetTotalSize() const;

private:
    std::vector<TSDescriptorBase> descriptors_;
};

}  // namespace SPL
