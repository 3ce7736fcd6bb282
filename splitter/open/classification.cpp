/*
 * Maps the stream types, descriptors and packet classes of the containers to one set of kinds.
 * Types with a fixed meaning are looked up directly. Private ones are settled by their descriptors
 * or, in a transport stream, by the flavour of the stream as well. A program stream map and a
 * transport stream have separate entry points, because the same registration can mean different
 * things in them. Where nothing matches, these two answer `unknown`.
 */
#include "splitter/open/classification.h"

namespace splitter {
namespace {

using common::Bytes;
using common::fourcc;
using common::is_one_of;
using common::StreamType;
using container::Descriptor;
using container::DescriptorTag;
using container::TsFlavour;
using enum StreamKind;

/// LPCM under HDMV, and MPEG-2 video in cable systems.
constexpr StreamType kFirstPrivateType{128};

bool is_hdmv_dts(StreamType type) {
    return is_one_of(static_cast<int>(type), 130, 133, 134, 162);
}

bool is_eac3_type(StreamType type) {
    return is_one_of(type, StreamType::hdmv_eac3, StreamType::atsc_eac3, StreamType::hdmv_secondary_eac3);
}

/// The types that mean the same in every map.
StreamKind kind_of_common_type(StreamType type) {
    switch (type) {
        case StreamType::mpeg1_video:
        case StreamType::mpeg2_video:
        case StreamType::mpeg4_video:
        case StreamType::h264: return video;
        case StreamType::mpeg1_audio:
        case StreamType::mpeg2_audio:
        case StreamType::aac_adts:
        case StreamType::aac_latm: return audio;
        case StreamType::ac3: return ac3;
        default: return unknown;
    }
}

/// The first descriptor that `decide` knows.
StreamKind by_descriptors(Bytes descriptors, StreamKind (*decide)(const Descriptor&)) {
    // The order of the descriptors counts first, and the order of the tests in `decide` only
    // within one descriptor. An early AC-3 descriptor thus wins over a later one that names
    // E-AC-3.
    for (const Descriptor& descriptor : container::descriptors_of(descriptors))
        if (const StreamKind kind = decide(descriptor); kind != unknown) return kind;
    return unknown;
}

StreamKind private_audio(const Descriptor& descriptor) {
    // A registration of AC-3 is tested before the tags, so it decides even on a descriptor whose
    // tag would say something else.
    if (descriptor.registration() == fourcc("AC-3") || descriptor.tag == DescriptorTag::ac3) return ac3;
    if (descriptor.registration() == fourcc("BSSD")) return aes3_pcm;
    if (descriptor.tag == DescriptorTag::mpeg4_audio) return audio;
    return descriptor.tag == DescriptorTag::enhanced_ac3 ? eac3 : unknown;
}

StreamKind psm_private_data(const Descriptor& descriptor) {
    return descriptor.is_dvd_lpcm() ? lpcm : private_audio(descriptor);
}

StreamKind psm_eac3(const Descriptor& descriptor) {
    // The stream type has already said E-AC-3, so a registration of AC-3 only confirms it here. In
    // private_audio the same registration gives `ac3`.
    return descriptor.registration() == fourcc("AC-3") || descriptor.tag == DescriptorTag::enhanced_ac3 ? eac3
                                                                                                        : unknown;
}

StreamKind psm_vc1(const Descriptor& descriptor) {
    return descriptor.registration() == fourcc("VC-1") ? vc1 : unknown;
}

StreamKind ts_private_data(const Descriptor& descriptor) {
    // These registrations have a meaning only in a transport stream. Whatever else the descriptor
    // says is judged as in a program stream, but without the test for DVD LPCM.
    switch (descriptor.registration()) {
        case fourcc("EAC3"): return eac3;
        case fourcc("HEVC"): return hevc;
        case fourcc("HDMV"): return hdmv_lpcm;
        default: return private_audio(descriptor);
    }
}

StreamKind ts_eac3(const Descriptor& descriptor) {
    // HEVC can appear under a type number that otherwise stands for E-AC-3, so the registration is
    // asked before E-AC-3 is accepted.
    if (descriptor.registration() == fourcc("HEVC")) return hevc;
    return is_one_of(descriptor.registration(), fourcc("EAC3"), fourcc("AC-3")) ? eac3 : unknown;
}

// For types that kind_of_common_type leaves open. Type 128 shows why the flavour is needed: it is
// LPCM under HDMV, but video under ATSC or with no flavour.
StreamKind kind_of_private_type(StreamType type, Bytes descriptors, TsFlavour ts_flavour) {
    switch (ts_flavour) {
        case TsFlavour::hdmv:
            if (type == kFirstPrivateType) return hdmv_lpcm;
            if (is_hdmv_dts(type)) return dts;
            if (is_one_of(type, StreamType::hdmv_eac3, StreamType::hdmv_secondary_eac3)) return eac3;
            return type == StreamType::vc1 ? vc1 : unknown;
        case TsFlavour::atsc:
            if (type == kFirstPrivateType) return video;
            if (type == StreamType::atsc_eac3) return eac3;
            return type == StreamType::vc1 ? vc1 : unknown;
        case TsFlavour::none:
            if (type == kFirstPrivateType) return video;
            // With no flavour to vouch for the type number, a descriptor has to confirm it. Under
            // HDMV and ATSC the number alone is enough.
            return is_eac3_type(type) ? by_descriptors(descriptors, ts_eac3) : unknown;
        default: return unknown;
    }
}

}  // namespace

StreamKind classify_psm_stream(StreamType type, Bytes descriptors) {
    if (type == StreamType::private_pes) return by_descriptors(descriptors, psm_private_data);
    // VC-1 needs its registration here, whereas a transport stream of HDMV or ATSC flavour is
    // believed by type alone.
    if (type == StreamType::vc1) return by_descriptors(descriptors, psm_vc1);
    return is_eac3_type(type) ? by_descriptors(descriptors, psm_eac3) : kind_of_common_type(type);
}

StreamKind classify_ts_stream(StreamType type, Bytes descriptors, TsFlavour ts_flavour) {
    // Returns even when no descriptor is known, so private PES data is never judged by the
    // flavour.
    if (type == StreamType::private_pes) return by_descriptors(descriptors, ts_private_data);
    if (type == StreamType::hevc) return hevc;
    const StreamKind kind = kind_of_common_type(type);
    // The common meaning goes first, and the flavour is consulted only when there is none.
    return kind != unknown ? kind : kind_of_private_type(type, descriptors, ts_flavour);
}

StreamKind classify_single_stream(const container::SingleStream& found) {
    switch (found.format) {
        case common::FormatCode::ac3: return ac3;
        case common::FormatCode::eac3: return eac3;
        case common::FormatCode::hevc: return hevc;
        // Any other format is divided by stream id into video and audio, so a single stream never
        // comes out as `unknown`.
        default: return container::is_video_id(found.stream_id) ? video : audio;
    }
}

StreamKind kind_of(common::StreamClass stream_class) {
    using common::StreamClass;
    switch (stream_class) {
        case StreamClass::video: return video;
        case StreamClass::audio: return audio;
        case StreamClass::ac3: return ac3;
        case StreamClass::lpcm: return lpcm;
        case StreamClass::subpicture: return dvd_subpicture;
        case StreamClass::dts: return dts;
        case StreamClass::dvd_audio_mode_7: return dvd_mode7_audio;
        default: return unknown;
    }
}

bool is_pes_probed(StreamType type, TsFlavour ts_flavour) {
    // A range of type numbers: in ISO/IEC 13818-1 it runs from 1 to 6 and so takes in MPEG-1 and
    // MPEG-2 video and audio and private data.
    if (type >= StreamType::mpeg1_video && type <= StreamType::private_pes) return true;
    if (is_one_of(type, StreamType::aac_adts, StreamType::h264, StreamType::ac3)) return true;
    if (ts_flavour == TsFlavour::hdmv) return is_eac3_type(type) || type == StreamType::vc1;
    // Without a flavour, E-AC-3 and VC-1 types are not probed. Neither is HEVC under any flavour.
    return ts_flavour == TsFlavour::atsc && is_one_of(type, StreamType::atsc_eac3, StreamType::vc1);
}

}  // namespace splitter
