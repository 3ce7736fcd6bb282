#pragma once

#include "spl/dts/core.h"
#include "spl/dts/substream.h"

namespace SPL_DTS {

/// Whether the bytes begin with the identifier of a chunk of a DTS-HD file.
bool IsDtsHdChunkId(common::Bytes bytes);

/// A frame of DTS-HD: a core, up to four extension substreams, or both. Nothing in it says which of them it has, so
/// it ends where the next frame or a file's chunk begins, or with a substream that ends with the data.
struct DTSHDFrame : SPL::BaseHeaderSimple {
    /// Whether more substreams follow one that ends with the data cannot be told. A reader whose results must not
    /// depend on where its data ends takes only the first, and finds each further one as a frame of its own.
    enum class Extent : uint8_t { all_substreams, first_substream };

    bool Parse(common::Bytes unit, Extent extent = Extent::all_substreams);

    /// While more data is needed, the size of the elements whose headers have been seen.
    size_t GetFrameSize() const;
    bool HasSubStream() const { return FirstValidSubStream().IsValid(); }
    /// The first of the four when none is valid.
    const DTSHDSubStreamHeader& FirstValidSubStream() const;

    // The core's values, or without a core those of the first substream.
    uint32_t GetSampleRate() const;
    uint32_t GetSampleCount() const;
    uint32_t GetBitsPerSample() const;
    uint32_t GetBitRate() const;
    /// In ticks; 0 when it cannot be told.
    double GetDuration() const { return common::period_of(GetSampleRate()) * GetSampleCount(); }

    DTSHdr core;
    /// By nExtSSIndex.
    std::array<DTSHDSubStreamHeader, 4> substreams;

private:
    enum class Next : uint8_t { element, next_frame, need_more_data, damage, out_of_order };

    Next TakeCore(common::Bytes element);
    Next TakeSubStream(common::Bytes element);
};

}  // namespace SPL_DTS
