/*
 * Recognises MPEG-1 and MPEG-2 video by its headers, describes it in an init_struct, and builds
 * the parser and consumer that go on to read it. Attach probes the window, keeps the header bytes
 * as the configuration and stores the sizes and frame rate of the sequence header. The MPEG-2 or
 * MPEG-1 description then builds on those stored values, so it has to run after them. Create goes
 * the other way, from a stored configuration through a fresh probe to the same kind of pair.
 */
#include "parser_manager/consumers/mpeg_video.h"

#include <cstdlib>

#include "parser_manager/attachment/aspect_ratio.h"
#include "parser_manager/attachment/attachment.h"

namespace parser_manager {
namespace {

using namespace SPL_VES;

// bit_rate_value counts units of 400 bits per second: 15,000 units are 6 Mbit/s, or 750,000 bytes
// per second.
constexpr uint32_t kBytesPerBitRateUnit = 400 / 8;

Ratio Mpeg2Aspect(const init_struct& format, uint32_t aspect_ratio_information) {
    switch (aspect_ratio_information) {
        // Code 1 stands for square samples, so the picture's own shape is the display shape:
        // 640x480 gives 4:3. Codes 2 to 4 name the display shape itself.
        case 1: return Reduce(format.width, format.height);
        case 2: return {4, 3};
        case 3: return {16, 9};
        case 4: return {221, 100};
        default: return {1, 1};
    }
}

Ratio Mpeg1Aspect(const init_struct& format, uint32_t aspect_ratio_information) {
    // The height of a pel over its width (ISO/IEC 11172-2 2.4.3.2), from code 2 on.
    constexpr Ratio kPelRatios[] = {{1347, 2000}, {21093, 30000}, {1523, 2000}, {1611, 2000}, {8437, 10000},
                                    {1787, 2000}, {9157, 10000},  {1963, 2000}, {2051, 2000}, {2139, 2000},
                                    {1095, 1000}, {463, 400},     {2403, 2000}};
    if (aspect_ratio_information == 1) return {1, 1};
    // The width is a divisor below; without one the ratio stays empty.
    if (format.width == 0) return {};
    const Ratio pel = kPelRatios[aspect_ratio_information - 2];

    // The display height over the display width, in ten-thousandths. A 352x288 picture with code 8
    // has the pel ratio 0.9157, which gives 7492; that is within 50 of 7500 and so counts as 4:3.
    const int64_t flatness = common::truncated(10'000.0 * format.height * pel.x / pel.y / format.width);
    const auto is_near = [&](int64_t nominal) { return std::abs(flatness - nominal) < 50; };
    if (is_near(7500)) return {4, 3};
    if (is_near(5625)) return {16, 9};
    if (is_near(4525)) return {221, 100};
    // The table holds height over width, while this call takes the sample shape as width over
    // height, hence the swap.
    return ComputeDisplayAspectRatio(format.width, format.height, {pel.y, pel.x});
}

void DescribeMpeg1(const VESSeqHdr& sequence, init_struct& format) {
    format.format = common::FormatCode::mpeg1_video;
    format.profile = sequence.constrained_parameters_flag;
    format.constant_bit_rate = sequence.bit_rate_value != VESSeqHdr::kVariableBitRate;
    // With a variable rate the field holds a marker and not a rate, so byte_rate is left as it
    // was.
    if (format.constant_bit_rate) format.byte_rate = sequence.bit_rate_value * kBytesPerBitRateUnit;
    SetAspect(format, Mpeg1Aspect(format, sequence.aspect_ratio_information));
}

void DescribeMpeg2(const VESStreamDetector& probe, init_struct& format) {
    const VESSeqExt& extension = probe.sequence_extension;
    // The sequence header carries the low 18 bits of the rate. An extension of 1 over a header
    // value of 0 makes 262,144 units, or 13,107,200 bytes per second.
    const uint32_t bit_rate = extension.bit_rate_extension << 18 | probe.sequence_header.bit_rate_value;
    format.format = common::FormatCode::mpeg2_video;
    format.profile = static_cast<uint32_t>(extension.GetProfile());
    format.level = static_cast<uint32_t>(extension.GetLevel());
    // The factor 1.0 moves the product to double, because a 30-bit rate times 50 does not fit in
    // 32 bits.
    format.byte_rate = common::truncated<uint32_t>(1.0 * bit_rate * kBytesPerBitRateUnit);
    format.constant_bit_rate = probe.picture_header.vbv_delay != VESPictureHdr::kNoVbvDelay;
    format.interlaced = !extension.progressive_sequence;
    // Attach has stored the low 12 bits, and the extension adds those above: 1 << 12 | 3584 is a
    // width of 7680. SetAspect below needs the completed sizes.
    format.width |= extension.horizontal_size_extension << 12;
    format.height |= extension.vertical_size_extension << 12;
    format.frame_rate = extension.ExtendFrameRate(format.frame_rate);
    SetAspect(format, Mpeg2Aspect(format, probe.sequence_header.aspect_ratio_information));
}

class MPEGVideoAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window, /*strict=*/false)) return {};
        const VESSeqHdr& sequence = probe_.sequence_header;
        format.SetConfig(probe_.GetHeaderBytes());
        format.width = sequence.horizontal_size_value;
        format.height = sequence.vertical_size_value;
        // Codes above 8 are cut to their low three bits, so 12 is read as 4. Code 8 must not be
        // masked, since it would become 0.
        format.frame_rate =
            FrameRateOf(sequence.frame_rate_code > 8 ? sequence.frame_rate_code & 7 : sequence.frame_rate_code);
        format.top_field_first = probe_.coding_extension.IsValid() && probe_.coding_extension.top_field_first;
        // The sequence extension is what tells the two formats apart; MPEG-1 has none.
        if (probe_.sequence_extension.IsValid()) {
            DescribeMpeg2(probe_, format);
        } else {
            DescribeMpeg1(sequence, format);
        }
        return MakePair(probe_);
    }

    ParserPair Create(const init_struct& format) override {
        // The configuration has no picture for the probe to be satisfied with, but its headers are parsed all the same.
        VESStreamDetector probe;
        probe.Probe(format.Config(), /*strict=*/true);
        return MakePair(probe);
    }

private:
    ParserPair MakePair(const VESStreamDetector& probe) {
        auto consumer = std::make_unique<demux_mp2_CEventConsumerVES>(context_.lists);
        consumer->InitFromDescriptor(probe);
        return Wire(std::make_unique<VESProcessor>(), std::move(consumer));
    }

    VESStreamDetector probe_;
};

}  // namespace

Attachment AttachMPEGVideo(const AttachContext& context) {
    return std::make_unique<MPEGVideoAttachment>(context);
}

}  // namespace parser_manager
