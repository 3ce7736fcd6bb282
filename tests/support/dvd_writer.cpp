/*
 * Builds small DVD-Video content in memory: the sectors of VOBs and the IFO tables that point into
 * them. `VobWriter::angles()` first assigns a sector to every VOBU, then writes each as a
 * navigation pack, a video pack and one pack per audio and subpicture stream. The cells it returns
 * carry the sector numbers that `program_chain()` later stores, so VOBs are written before their
 * IFO. Pictures and sound carry marks that tell scene and position apart.
 */
#include "tests/support/dvd_writer.h"

#include <algorithm>
#include <utility>

#include "tests/support/audio_writer.h"

namespace test {
namespace {

constexpr uint32_t kNoVobu = 0x3FFFFFFF;
constexpr int kVobusPerUnit = 2;

// The second byte stays within 0x80 to 0xFF and repeats after 128 numbers: 130 gives 0x82.
Data mark(const Scene& scene, int number) {
    return {static_cast<uint8_t>(scene.name), static_cast<uint8_t>(0x80 + number % 128)};
}

// A padding packet fills the pack to exactly one sector. Its header takes 6 bytes, so the packets
// must leave at least that much room.
Data pack(const Data& packets) {
    const Data content = join({mpeg2_pack(), packets});
    return join({content, system_packet(0xBE, Data(kSectorSize - content.size() - 6, 0xFF))});
}

// Must agree with the packs that `vobu_of()` writes: navigation, video, then one for each further
// stream.
uint32_t sectors_per_vobu(const Scene& scene) {
    return static_cast<uint32_t>(2 + scene.audio.size() + scene.subpictures.size());
}

Data vobu_of(const Scene& scene, int vobu, const Data& dsi) {
    const int64_t time = scene.start + vobu * kVobuDuration;
    Data data = pack(nav_packets(BitWriter().bytes(Data(12)).u32(time).u32(time + kVobuDuration).data(), dsi));
    data += pack(pes(0xE0, pictures_of(scene, vobu), {.pts = time}));
    for (const uint8_t id : scene.audio) data += pack(dvd_audio_pes(id, sound_of(scene, vobu), {.pts = time}));
    for (const uint8_t id : scene.subpictures) data += pack(pes(0xBD, join({{id}, mark(scene, vobu)}), {.pts = time}));
    return data;
}

/// Takes the first sectors of all the scene's VOBUs.
Data dsi_of(const Scene& scene, const std::vector<uint32_t>& sectors, size_t vobu, bool is_interleaved) {
    // Distance in sectors to the VOBU `count` further on in the same scene, or `kNoVobu` past its
    // end.
    const auto ahead = [&](size_t count) {
        return vobu + count < sectors.size() ? sectors[vobu + count] - sectors[vobu] : kNoVobu;
    };
    Data dsi(1017);
    put(dsi, 4, 4, sectors[vobu]);
    if (is_interleaved) {
        // VOBUs left in the interleaved unit, this one included. With two angles of 3 sectors per
        // VOBU, angle 0 starts at sectors 0, 3, 12 and 15. Its first VOBU has 2 left, so the unit
        // ends 5 sectors on and the angle's next unit begins 12 on; for the second these are 2 and
        // 9.
        const size_t left = kVobusPerUnit - vobu % kVobusPerUnit;
        dsi[32] = left == 1 ? 0x50 : 0x60;
        put(dsi, 34, 4, left * sectors_per_vobu(scene) - 1);
        put(dsi, 38, 4, ahead(left) == kNoVobu ? 0xFFFFFFFF : ahead(left));
    }
    size_t offset = 0xEE;
    // Farthest first, taking a VOBU as half a second. The nearest distance is stored twice, which
    // makes 20 entries. A target past the end becomes 0xBFFFFFFF.
    for (const size_t half_seconds : {240, 120, 60, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1})
        put(dsi, std::exchange(offset, offset + 4), 4, 0x80000000 | ahead(half_seconds));
    // The first audio pack follows the navigation and video packs, so it lies 2 sectors into the
    // VOBU.
    put(dsi, 0x192, 2, scene.audio.empty() ? 0 : 2);
    return dsi;
}

// For 0 to 99: 37 becomes 0x37.
uint64_t bcd(int value) {
    return static_cast<uint64_t>(value / 10 * 16 + value % 10);
}

Data program_chain(const Chain& chain) {
    Data header(236);
    header[3] = static_cast<uint8_t>(chain.cells.size());
    for (const auto& [index, number] : chain.audio) header[0x0C + 2 * index] = 0x80 | number;
    for (const auto& [index, number] : chain.subpictures) put(header, 0x1C + 4 * index, 2, 0x8000 | number);
    std::fill_n(&header[0xA4], 64, chain.colour);
    put(header, 0xE8, 2, header.size());
    // The 24 bytes per cell must match what the loop below writes, since the last table starts
    // right behind.
    put(header, 0xEA, 2, header.size() + 24 * chain.cells.size());
    BitWriter tables;
    for (const Cell& cell : chain.cells) {
        const int frames = cell.scene.vobus * kFramesPerVobu;
        tables.bits(2, cell.block_mode).bits(14, 0).u8(cell.still_time).u16(0);
        // Time at 25 frames per second: 1540 frames are 1 minute, 1 second and 15 frames, written
        // as 0x01, 0x01 and 0x55. The hour stays zero.
        tables.u8(bcd(frames / 25 / 60)).u8(bcd(frames / 25 % 60)).bits(2, 1).bits(6, bcd(frames % 25));
        tables.u32(cell.first).u32(0).u32(cell.last_vobu).u32(cell.last);
    }
    return join({header, tables.data(), Data(4 * chain.cells.size())});
}

/// Takes the first byte and the content of each entry.
Data search_table(const std::vector<std::pair<uint8_t, Data>>& entries) {
    BitWriter table;
    table.u16(entries.size()).bytes(Data(6));
    Data contents;
    for (const auto& [first_byte, content] : entries) {
        // Offsets count from the start of this table, and are taken before `contents` grows. Two
        // chains of one cell, 264 bytes each, lie at 24 and 288.
        table.u8(first_byte).bits(24, 0).u32(8 + 8 * entries.size() + contents.size());
        contents += content;
    }
    return join({table.data(), contents});
}

Data first_sector(std::string_view identifier, size_t attributes) {
    Data sector = ascii(identifier);
    sector.resize(kSectorSize);
    sector[attributes] = 0x50;
    sector[attributes + 3] = 3;
    for (size_t stream = 0; stream < 3; ++stream) put(sector, attributes + 4 + 8 * stream, 4, 0x0400'656E);
    sector[attributes + 0x55] = 2;
    return sector;
}

}  // namespace

Data picture_of(const Scene& scene, int number) {
    // `number` counts through the whole scene, while the temporal reference restarts in each VOBU.
    // The first picture brings the sequence and GOP headers and is intra coded; the others are
    // predicted.
    const int frame = number % kFramesPerVobu;
    BitWriter video;
    if (frame == 0) {
        video.bytes(start_code(0xB3)).bits(12, 64).bits(12, 48).bits(4, 2).bits(4, 3).bits(18, 1000).flag(true);
        video.bits(10, 112).bits(3, 0).bytes(start_code(0xB5)).bytes({0x14, 0x8A, 0, 1, 0, 0});
        video.bytes(start_code(0xB8)).bytes({0, 8, 0, 0x40});
    }
    video.bytes(start_code(0)).bits(10, frame).bits(3, frame == 0 ? 1 : 2).u16(0xFFFF);
    if (frame > 0) video.bits(4, 7);
    video.align().bytes(start_code(0xB5)).bytes({0x81, 0x1F, 0xF3, 0x41, 0x80});
    return video.bytes(start_code(1)).bytes(filler(20)).bytes(mark(scene, number)).data();
}

Data pictures_of(const Scene& scene, int vobu) {
    Data video;
    for (int frame = 0; frame < kFramesPerVobu; ++frame) video += picture_of(scene, vobu * kFramesPerVobu + frame);
    return video;
}

Data sound_of(const Scene& scene, int vobu) {
    Data sound;
    for (int frame = 0; frame < kAudioFramesPerVobu; ++frame) {
        sound += ac3_frame();
        // The mark replaces the last two bytes, so the frame keeps its size.
        std::ranges::copy(mark(scene, vobu * kAudioFramesPerVobu + frame), sound.end() - 2);
    }
    return sound;
}

// The scenes must not be empty and must have equally many VOBUs, at least one, as the first
// scene's count serves for all. New sectors go behind those already in `data`.
std::vector<Cell> VobWriter::angles(const std::vector<Scene>& scenes) {
    const auto vobus = static_cast<size_t>(scenes.front().vobus);
    std::vector<std::vector<uint32_t>> sectors(scenes.size());
    auto end = static_cast<uint32_t>(data.size() / kSectorSize);
    for (size_t unit = 0; unit < vobus; unit += kVobusPerUnit) {
        // All positions are settled before anything is written, because the navigation data of a
        // VOBU points to later ones.
        for (size_t angle = 0; angle < scenes.size(); ++angle)
            for (size_t vobu = unit; vobu < std::min(unit + kVobusPerUnit, vobus); ++vobu)
                sectors[angle].push_back(std::exchange(end, end + sectors_per_vobu(scenes[angle])));
    }
    data.resize(end * kSectorSize);

    std::vector<Cell> cells;
    for (size_t angle = 0; angle < scenes.size(); ++angle) {
        const Scene& scene = scenes[angle];
        const std::vector<uint32_t>& starts = sectors[angle];
        for (size_t vobu = 0; vobu < vobus; ++vobu)
            std::ranges::copy(vobu_of(scene, static_cast<int>(vobu), dsi_of(scene, starts, vobu, scenes.size() > 1)),
                              &data[starts[vobu] * kSectorSize]);
        cells.push_back({scene, starts.front(), starts.back(), starts.back() + sectors_per_vobu(scene) - 1});
        // Two angles get 1 and 3, three get 1, 2 and 3; a lone scene keeps the default.
        if (scenes.size() > 1) cells.back().block_mode = angle == 0 ? 1 : angle + 1 < scenes.size() ? 2 : 3;
    }
    return cells;
}

Data title_set_ifo(const std::vector<Chain>& chains) {
    Data ifo = first_sector("DVDVIDEO-VTS", 0x200);
    // Ends the fixed part where the chain table is appended, as the pointer at 0xCC says.
    ifo.resize(kChainTable);
    put(ifo, 0xC4, 4, 10);
    put(ifo, 0xC8, 4, kPartTable / kSectorSize);
    put(ifo, 0xCC, 4, kChainTable / kSectorSize);
    put(ifo, 0xE4, 4, kVobuMap / kSectorSize);
    // Takes the last chain's title as the number of titles, so chains must come in title order.
    put(ifo, kPartTable, 2, chains.back().title);
    put(ifo, kVobuMap, 4, 7);

    std::vector<std::pair<uint8_t, Data>> entries;
    uint32_t last_vobu = 0;
    for (const Chain& chain : chains) {
        entries.emplace_back(0x80 | chain.title, program_chain(chain));
        // The highest start is searched for, as chains may list cells in any order.
        for (const Cell& cell : chain.cells) last_vobu = std::max(last_vobu, cell.last_vobu);
    }
    put(ifo, kVobuMap + 4, 4, last_vobu);
    return join({ifo, search_table(entries)});
}

Data menu_ifo(const std::vector<Chain>& units, bool is_video_manager) {
    Data ifo = first_sector(is_video_manager ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS", 0x100);
    put(ifo, 0xC0, 4, 10);
    // The table is appended to a single sector, so it begins at sector 1.
    put(ifo, is_video_manager ? 0xC8 : 0xD0, 4, 1);
    std::vector<std::pair<uint8_t, Data>> entries;
    // Each chain gets a nested table of its own, whose offsets count from that inner table.
    for (const Chain& chain : units) entries.emplace_back('e', search_table({{0x82, program_chain(chain)}}));
    return join({ifo, search_table(entries)});
}

void put(Data& data, size_t offset, size_t size, uint64_t value) {
    // Writes big-endian from the last byte back: 0x123 in 4 bytes gives 00 00 01 23. Higher bits
    // are dropped, and `at()` throws if the field exceeds the data.
    for (; size > 0; value >>= 8) data.at(offset + --size) = static_cast<uint8_t>(value);
}

}  // namespace test
