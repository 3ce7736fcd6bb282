// Both families must describe the pictures of an H.264 stream alike: the splitter's index for the first picture of
// each PES, mp2Demux's parser for the unit that begins in that PES.
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/api/splitter/rig.h"
#include "tests/support/h264_writer.h"
#include "tests/support/manager_feed.h"

namespace test::splitter {
namespace {

using parser_manager::au_struct;

constexpr uint32_t kH264StreamType = 27;

// One PES as the index lists it; a pts of -1 means that it has no time.
struct Pes {
    Data payload;
    int64_t pts = -1;
};

/// What both families say of a picture.
struct Description {
    // 0 stands for no known picture; other values are KV_PICTURE_I, P or B.
    uint8_t type = 0;
    // Orders can be negative. Both sides are cut to 16 bits, so that equal orders compare equal,
    // and the printing turns them back into signed numbers.
    uint16_t order = 0;
    bool is_idr = false;

    bool operator==(const Description&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Description& picture) {
    // The type picks the letter by position, which relies on I, P and B being 1, 2 and 3.
    return out << "?IPB"[picture.type] << static_cast<int16_t>(picture.order) << (picture.is_idr ? " IDR" : "");
}

Description description_of(const index_entry_struct& entry) {
    return {entry.picture_type, entry.temporal_reference, (entry.flags & KV_AU_IDR) != 0};
}

Description description_of(const au_struct& unit) {
    using namespace parser_manager;
    // The flags are tested in the order I, P, B, and the first one set decides.
    const uint8_t type = unit.has(AU_I_PICTURE)   ? KV_PICTURE_I
                         : unit.has(AU_P_PICTURE) ? KV_PICTURE_P
                         : unit.has(AU_B_PICTURE) ? KV_PICTURE_B
                                                  : 0;
    return {type, static_cast<uint16_t>(unit.temporal_ref), unit.has(AU_IDR)};
}

std::vector<index_entry_struct> index_of(Rig& rig, int32_t program, int32_t stream) {
    // The index must have been created before, as disagreement() does.
    std::vector<index_entry_struct> entries(static_cast<size_t>(mpegDemuxGetIndexCount(rig.instance, program, stream)));
    for (uint32_t number = 0; number < entries.size(); ++number)
        EXPECT_EQ(mpegDemuxGetIndexEntry(rig.instance, program, stream, &entries[number], number), 0);
    return entries;
}

/// The payload of each PES that the index lists.
std::vector<Pes> pes_of(Rig& rig, int32_t program, int32_t stream, const std::vector<index_entry_struct>& entries) {
    Sink sink;
    const int32_t parser = rig.new_parser();
    EXPECT_TRUE(rig.add(parser, stream, sink, program));
    EXPECT_EQ(rig.push_all(parser), 0);
    mpegDemuxFreeParser(rig.instance, parser);
    std::vector<Pes> packets;
    for (const Unit& piece : sink.units) {
        // A piece belongs to the last entry whose position it has reached. The loop may pass
        // several entries at once: one without any piece of its own still gets an empty PES, so
        // that numbers here and in the index stay in step. Pieces before the first entry are
        // dropped.
        while (packets.size() < entries.size() && piece.payload.packet_position >= entries[packets.size()].position)
            packets.push_back({{}, entries[packets.size()].time});
        if (!packets.empty()) packets.back().payload += piece.bytes;
    }
    return packets;
}

/// The units of mp2Demux's parser that begin in each PES, by the PES.
std::vector<std::optional<Description>> parse(const std::vector<Pes>& packets) {
    ManagerFeed feed(ManagerFeed::probing(common::FormatCode::h264));
    std::vector<int64_t> starts;
    for (int64_t fed = 0; const Pes& pes : packets) {
        // Notes where each PES begins in the joined payloads, the scale on which the units report
        // their file_pos.
        starts.push_back(fed);
        feed.put(pes.payload, {.pts = pes.pts, .payload_start = true});
        fed += std::ssize(pes.payload);
    }
    // The last unit has no successor to close it, so without the flush the last PES could seem to
    // hold no picture.
    feed.manager.Flush();
    std::vector<std::optional<Description>> found(packets.size());
    for (const FedUnit& unit : feed.units) {
        // Finds the last PES that starts at or before the unit. With starts of 0, 100 and 250, a
        // unit at 99 belongs to PES 0 and one at 100 to PES 1. The first unit in a PES stays, as
        // the index too describes just its first picture.
        const auto pes = std::upper_bound(starts.begin(), starts.end(), unit.file_pos) - starts.begin() - 1;
        if (pes >= 0 && !found[static_cast<size_t>(pes)]) found[static_cast<size_t>(pes)] = description_of(unit);
    }
    return found;
}

/// "" when the families agree on every H.264 stream of the input; else where they differ first.
std::string disagreement(Data input) {
    Rig rig(std::move(input));
    if (!rig.open()) return "not opened: " + rig.said();
    if (mpegDemuxCreateIndex(rig.instance, 1) != 0) {
        const std::string said = rig.said();
        // An input with HEVC that cannot be indexed has nothing to compare and counts as
        // agreement; any other refusal is reported.
        return said.starts_with("Indexing of HEVC") ? "" : "no index: " + said;
    }
    std::ostringstream said;
    for (int32_t program = 0; program < rig.file_info().program_count; ++program) {
        program_info_struct info{};
        EXPECT_EQ(mpegDemuxGetProgramInfo(rig.instance, &info, program), 0);
        for (int32_t stream = 0; stream < info.stream_count; ++stream) {
            stream_info_struct stream_info{};
            EXPECT_EQ(mpegDemuxGetStreamInfo(rig.instance, &stream_info, program, stream), 0);
            if (stream_info.stream_type != kH264StreamType) continue;
            const std::vector<index_entry_struct> entries = index_of(rig, program, stream);
            const std::vector<Pes> packets = pes_of(rig, program, stream, entries);
            std::vector<std::optional<Description>> units = parse(packets);
            // Counted so that a stream in which the index found no picture fails instead of
            // agreeing about nothing.
            size_t pictures = 0;
            // The index counts a recording that begins after an IDR picture from its first picture, mp2Demux from 0
            // as the standard does: until the first IDR picture their orders may differ by MaxPicOrderCntLsb.
            uint16_t shift = 0;
            for (size_t number = 0; number < entries.size(); ++number) {
                const Description indexed = description_of(entries[number]);
                // From an IDR picture on, both sides count from the same point.
                if (indexed.is_idr) shift = 0;
                if (pictures == 0 && units[number] && !indexed.is_idr) {
                    const auto difference = static_cast<uint16_t>(indexed.order - units[number]->order);
                    // MaxPicOrderCntLsb is a power of two and at least 16. Another difference at
                    // the first picture is a real disagreement, so it is not evened out and shows
                    // in the comparison below.
                    shift = difference >= 16 && std::has_single_bit(difference) ? difference : 0;
                }
                // The sum wraps at 16 bits, which is right for negative orders: -4 is stored as
                // 65532, and adding 16 gives 12.
                if (units[number]) units[number]->order += shift;
                pictures += indexed.type != 0;
                // Where no unit begins in a PES, the index must not name a picture there either.
                if (units[number] ? *units[number] == indexed : indexed.type == 0) continue;
                said << "PID " << stream_info.pid << ", PES " << number << ": indexed " << indexed << ", parsed ";
                if (units[number]) said << *units[number];
                return said.str();
            }
            if (pictures == 0) return "PID " + std::to_string(stream_info.pid) + ": no pictures";
        }
    }
    return said.str();
}

TEST(PictureAgreement, OfTheClip) {
    EXPECT_EQ(disagreement(read_file(data_path("h264_aac.ts"))), "");
}

TEST(PictureAgreement, OfFieldsFramesAndPyramids) {
    using namespace h264;
    // Field pictures are possible only if the SPS does not promise frames alone.
    const Data sets = join({Sps{.frames_only = false}.data(), Pps{}.data()});
    const auto picture = [](SliceType type, uint32_t frame_num, uint32_t order, Structure structure,
                            bool reference = true) {
        // The order is given in full and cut to its lowest four bits here, as the stream would
        // carry it. Orders 16 and 17 become 0 and 1, and both parsers have to restore them, then
        // place the following 12 before the wrap and not after it.
        return Slice{.type = type,
                     .idr = frame_num == 0 && order == 0,
                     .frame_num = frame_num,
                     .order_lsb = order % 16,
                     .structure = structure,
                     .reference = reference}
            .data();
    };
    // Each call makes one access unit, opened by a delimiter, and each of those travels in a PES
    // of its own.
    const auto au = [](const std::vector<Data>& units) { return join({{delimiter()}, join(units)}); };
    // Field pairs, frames of a stream that may have fields, and a pyramid of B pictures across the wrap of the lsb.
    const std::vector<Data> payloads = {
        au({sets, picture(kI, 0, 0, kTop), picture(kI, 0, 1, kBottom)}),
        au({picture(kP, 1, 8, kFrame)}),
        au({picture(kB, 2, 4, kFrame)}),
        au({picture(kB, 3, 2, kFrame, false)}),
        au({picture(kB, 3, 6, kFrame, false)}),
        au({picture(kP, 3, 16, kTop), picture(kP, 3, 17, kBottom)}),
        au({picture(kB, 4, 12, kBottom), picture(kB, 4, 13, kTop)}),
        au({picture(kB, 5, 10, kFrame, false)}),
        au({picture(kB, 5, 14, kFrame, false)}),
    };
    TsWriter ts = transport({{kH264StreamType, kVideoPid}});
    // The times simply rise in the order of the stream, since the comparison does not look at
    // them.
    for (int64_t number = 0; const Data& payload : payloads)
        ts.unit(kVideoPid, pes(0xE0, payload, {.pts = 3000 * number++}));
    EXPECT_EQ(disagreement(ts.data()), "");
}

TEST(PictureAgreement, OfARecordingThatBeginsAfterAnIdrPicture) {
    using namespace h264;
    const auto picture = [](SliceType type, uint32_t frame_num, uint32_t order_lsb, bool reference = true) {
        return join(
            {delimiter(),
             Slice{.type = type, .frame_num = frame_num, .order_lsb = order_lsb, .reference = reference}.data()});
    };
    // An lsb of 12 that wraps at 16 is nearer to -4 than to 12 when counting from 0, so mp2Demux
    // says -4 where the index says 12: a shift of 16. It has to hold for the next two pictures as
    // well. The final 12 comes after an IDR picture and must agree without any shift.
    const std::vector<Data> payloads = {join({Sps{}.data(), Pps{}.data(), picture(kP, 1, 12)}), picture(kP, 2, 0),
                                        picture(kB, 3, 14, false), join({delimiter(), idr_slice()}),
                                        picture(kP, 1, 12)};
    TsWriter ts = transport({{kH264StreamType, kVideoPid}});
    for (int64_t number = 0; const Data& payload : payloads)
        ts.unit(kVideoPid, pes(0xE0, payload, {.pts = 3000 * number++}));
    EXPECT_EQ(disagreement(ts.data()), "");
}

/// Inputs from the folders in KV_DEMUX_MEDIA, separated by colons.
TEST(PictureAgreement, OfTheMediaNamed) {
    const char* folders = std::getenv("KV_DEMUX_MEDIA");
    if (!folders) GTEST_SKIP() << "KV_DEMUX_MEDIA names no folders";
    std::istringstream list(folders);
    // An empty value yields no folder, and the test then passes without reading anything.
    for (std::string folder; std::getline(list, folder, ':');) {
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string extension = file.path().extension().string();
            // The comparison is exact, so a name ending in .TS is passed over.
            if (extension != ".ts" && extension != ".m2ts") continue;
            // Expects instead of asserting, so one bad file does not keep the others from being
            // tried.
            EXPECT_EQ(disagreement(read_file(file.path())), "") << file.path();
        }
    }
}

}  // namespace
}  // namespace test::splitter
