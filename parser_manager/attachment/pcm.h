#pragma once

#include "parser_manager/attachment/attachment.h"

namespace parser_manager {

/// The base of the formats that are described by the private header of each PES packet, and need no parser.
class PCMAttachment : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    /// Has Describe look at one payload after the other, until one tells the format.
    ParserPair Attach(common::Bytes window, init_struct& format) override;
    ParserPair Create(const init_struct& format) override;

protected:
    struct Payload {
        PrivateHeader header;
        /// As announced; where nothing was, as found.
        uint32_t length;
        /// Those that are there.
        common::Bytes bytes;
        /// No more of them will come.
        bool is_whole;
    };

    enum class Verdict : uint8_t { described, refused, undecided };

    virtual Verdict Describe(const Payload& payload, init_struct& format) = 0;

    /// Fills in how the samples lie in the stream.
    static void DescribeBlock(init_struct& format, uint32_t sample_rate, uint32_t channels, uint32_t bits,
                              uint32_t block_align, uint32_t samples);
    /// Adds what linear samples of that layout are converted to.
    static void DescribeLinearSamples(init_struct& format);
    static uint32_t BytesPerSample(uint32_t bits) { return (bits + 7) / 8; }

private:
    size_t next_header_ = 0;
};

}  // namespace parser_manager
