// DVD titles and menus, as both families read them through their IFO files.
#include "tests/api/splitter/rig.h"
#include "tests/support/demuxer.h"
#include "tests/support/dvd_writer.h"
#include "tests/support/temp_folder.h"

namespace test {
namespace {

using splitter::Sink;
using testing::ElementsAre;
using Cells = std::vector<Cell>;

// From units of 90 kHz to ticks of 27 MHz, which are 300 times finer.
constexpr int64_t kFrame = kFramePeriod * 300;
constexpr int64_t kAudioFrame = kVobuDuration * 300 / kAudioFramesPerVobu;
// Half a second, where every title's time line begins: 45,000 * 300 = 13,500,000 ticks.
constexpr int64_t kStart = int64_t{45000} * 300;

struct Disc {
    /// Spreads the VOBs over files of so many sectors. Gives the name of the IFO file.
    std::string write(const Data& ifo, size_t sectors_per_file = 1000) const {
        // The files are numbered from 1. With 7 sectors to a file, sector 7 is the first of
        // VTS_03_2.VOB. A size below the length of a cell makes the cell run across files.
        const size_t size = sectors_per_file * kSectorSize;
        for (size_t at = 0; at < vobs.data.size(); at += size)
            write_file("VTS_03_" + std::to_string(at / size + 1) + ".VOB", splitter::slice(vobs.data, at, at + size));
        return write_file("VTS_03_0.IFO", ifo);
    }
    std::string write_file(const std::string& name, const Data& data) const {
        return folder.write(name, std::string(data.begin(), data.end())).string();
    }

    TempFolder folder;
    VobWriter vobs;
};

struct Splitter : splitter::Rig {
    // Replaces the settings of the rig by plain defaults.
    Splitter() { settings = {}; }

    std::vector<std::string> streams() const {
        std::vector<std::string> ids;
        program_info_struct program{};
        EXPECT_EQ(mpegDemuxGetProgramInfo(instance, &program, 0), 0);
        // The number of ids collected so far is also the index of the next stream to ask for.
        for (stream_info_struct info{}; std::ssize(ids) < program.stream_count;) {
            EXPECT_EQ(mpegDemuxGetStreamInfo(instance, &info, 0, static_cast<int32_t>(ids.size())), 0);
            ids.push_back(std::to_string(info.stream_kind) + ":" + std::to_string(info.substream_id));
        }
        return ids;
    }
};

// Joins what `of` makes of each VOBU, in the order of the cells given. That is the order of
// playing, which need not be the order on the disc.
Data content_of(const Cells& cells, Data (*of)(const Scene&, int)) {
    Data data;
    for (const Cell& cell : cells)
        for (int vobu = 0; vobu < cell.scene.vobus; ++vobu) data += of(cell.scene, vobu);
    return data;
}

/// The units are the end of the content, from its unit `first` on, and follow each other on the title's time line.
void expect_units(const std::vector<Unit>& units, const Data& content, size_t count, int64_t period, size_t first) {
    // `count` and `content` describe the whole title, even when reading began at a later unit.
    ASSERT_EQ(units.size(), count - first);
    Data bytes;
    for (size_t number = first; const Unit& unit : units) {
        // Each unit is due exactly one period after the one before, whatever clock its own cell
        // started with.
        ASSERT_EQ(int64_t{unit.payload.pts}, kStart + static_cast<int64_t>(number) * period) << "unit " << number;
        bytes += unit.bytes;
        ++number;
    }
    // Compared from the end, since the size of the units skipped at the front is not known here.
    // The sizes are checked first, so that the comparison cannot run past the content.
    EXPECT_TRUE(bytes.size() <= content.size() && std::equal(bytes.rbegin(), bytes.rend(), content.rbegin()));
}

size_t count_vobus(const Cells& cells) {
    size_t count = 0;
    for (const Cell& cell : cells) count += cell.scene.vobus;
    return count;
}

void expect_pictures(const std::vector<Unit>& units, const Cells& cells, size_t first = 0) {
    expect_units(units, content_of(cells, pictures_of), count_vobus(cells) * kFramesPerVobu, kFrame, first);
}

void expect_sound(const std::vector<Unit>& units, const Cells& cells, size_t first = 0) {
    expect_units(units, content_of(cells, sound_of), count_vobus(cells) * kAudioFramesPerVobu, kAudioFrame, first);
}

// Reads a title through the splitter family. Its times are in units of 90 kHz and come once for
// each VOBU, unlike those of the demuxer, which has one for each frame.
void expect_split(const std::string& ifo, const Cells& cells, const mpgdmux_settings& settings = {}) {
    Splitter rig;
    rig.settings = settings;
    ASSERT_TRUE(rig.open(ifo)) << rig.said();
    Sink video, audio;
    ASSERT_TRUE(rig.new_parser() == 1 && rig.add(1, 0, video) && rig.add(1, 1, audio));
    EXPECT_EQ(rig.push_all(), 0);
    EXPECT_TRUE(video.joined() == content_of(cells, pictures_of));
    EXPECT_TRUE(audio.joined() == content_of(cells, sound_of));
    std::vector<int64_t> times(count_vobus(cells));
    // exchange() gives the old value and moves `next` on, so the times are 45,000, then 45,000
    // plus one VOBU, and so on.
    for (int64_t next = kStart / 300; int64_t & time : times) time = std::exchange(next, next + kVobuDuration);
    EXPECT_EQ(video.times(), times);
    EXPECT_EQ(audio.times(), times);
}

// Uses a new parser for each seek, so that no angle or position is left from an earlier one.
std::vector<Unit> read_from(Demuxer& demuxer, int32_t stream, int64_t time, uint8_t angle = 0) {
    Output output;
    const int32_t parser = demuxer.new_parser();
    EXPECT_EQ(demuxer.add(parser, output, {.stream_index = stream}), 0);
    mp2dmux_seek_settings seek{.parser = parser, .stream_index = stream, .target_time = time, .dvd_angle = angle};
    EXPECT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0);
    EXPECT_EQ(demuxer.push_all(parser), 0);
    mp2DemuxFreeParser(demuxer.instance(), parser);
    return std::move(output.units);
}

/// Seeks into every VOBU: to its third picture, and to its second frame of sound.
void expect_seeks(Demuxer& demuxer, const Cells& cells, uint8_t angle = 0) {
    for (size_t vobu = 0; vobu < count_vobus(cells); ++vobu) {
        SCOPED_TRACE(vobu);
        const int64_t time = kStart + static_cast<int64_t>(vobu) * kVobuDuration * 300;
        // Pictures are expected from the start of the VOBU, two before the one asked for, as
        // decoding has to begin there. Sound begins exactly at the frame asked for, hence the 1
        // below.
        expect_pictures(read_from(demuxer, 0, time + 2 * kFrame, angle), cells, vobu * kFramesPerVobu);
        expect_sound(read_from(demuxer, 1, time + kAudioFrame, angle), cells, vobu * kAudioFramesPerVobu + 1);
    }
}

TEST(Dvd, ATitleRunsOnAcrossFilesAndCellsOutOfDiscOrder) {
    Disc disc;
    // The cells lie on the disc as c, x, b, a, with clocks that do not follow on from each other.
    // The title plays a, b, c, b, so reading has to jump backwards, play one cell twice and mend
    // the times.
    const Cell third = disc.vobs.cell({.name = 'c', .vobus = 9, .start = 9000});
    const Cell other = disc.vobs.cell({.name = 'x'});
    const Cell twice = disc.vobs.cell({.name = 'b', .start = 900000});
    const Cell first = disc.vobs.cell({.name = 'a'});
    // The last sector of the disc holds no packet, and the title goes on all the same.
    std::fill(disc.vobs.data.end() - 96, disc.vobs.data.end(), 0);
    const Cells cells{first, twice, third, twice};
    const std::string ifo =
        disc.write(title_set_ifo({{.cells = {first, twice}}, {.cells = {third, twice}}, {2, {other}}}), 7);
    expect_split(ifo, cells);
    expect_split(ifo, {other}, {.dvd_title = 2});
    // There is no title 3, and the first title is expected in its place.
    expect_split(ifo, cells, {.dvd_title = 3});

    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(ifo), 0);
    EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, kStart);
    // The cells a and b have two VOBUs each and c has nine: 2 + 2 + 9 + 2 = 15.
    EXPECT_EQ(int64_t{demuxer.program_info().duration}, 15 * kVobuDuration * 300);
    expect_pictures(demuxer.read({}, {.file_buffer_size = 1000}), cells);
    expect_sound(demuxer.read({.stream_index = 1}, {}, Delivery::pull), cells);
    expect_pictures(demuxer.read({.program_index = 1}), {other});
    expect_seeks(demuxer, cells);

    Output video, foreign;
    const int32_t parser = demuxer.new_parser();
    EXPECT_EQ(demuxer.add(parser, video), 0);
    // A parser reads along one title's chain, so a stream of another title cannot join it.
    EXPECT_EQ(demuxer.add(parser, foreign, {.program_index = 1}), 1);
    EXPECT_THAT(demuxer.host.errors,
                ElementsAre("This stream is not from the same DVD title as previously added streams"));

    // The same checks once more with an index, which must not change any unit or time.
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    expect_pictures(demuxer.read({}), cells);
    expect_sound(demuxer.read({.stream_index = 1}), cells);
    expect_pictures(demuxer.read({.program_index = 1}), {other});
    expect_seeks(demuxer, cells);
}

TEST(Dvd, EachAngleHasExactlyItsOwnFrames) {
    Disc disc;
    const Cell before = disc.vobs.cell({.name = 'b'});
    // The second angle alone has another sound stream, so its VOBUs differ in content from those
    // of its neighbours.
    const Cells block = disc.vobs.angles({{'1', 6, 200000}, {'2', 6, 200000, {0x80, 0x81}}, {'3', 6, 200000}});
    const Cell after = disc.vobs.cell({.name = 'a'});
    const std::string ifo = disc.write(title_set_ifo({{.cells = {before, block[0], block[1], block[2], after}}}), 16);

    Demuxer plain, indexed;
    plain.settings.index_in_use = 1;  // Has no effect on an IFO file.
    // Each call gives 0 on success, and the sum is 0 only if both succeed.
    ASSERT_EQ(plain.open(ifo) + indexed.open(ifo), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(indexed.instance()), 0);
    EXPECT_EQ(uint32_t{plain.program_info().angle_count}, 3U);
    for (uint8_t angle = 0; angle <= 3; ++angle) {
        SCOPED_TRACE(int{angle});
        // Angle 0 means no choice and gives the first: max(0 - 1, 0) is 0, the same block as for
        // angle 1.
        const Cells cells{before, block[std::max(angle - 1, 0)], after};
        expect_split(ifo, cells, {.dvd_angle = angle});
        expect_seeks(plain, cells, angle);
        expect_seeks(indexed, cells, angle);
    }

    Output video;
    mp2dmux_seek_settings seek{.parser = plain.new_parser(), .target_time = kStart};
    ASSERT_EQ(plain.add(seek.parser, video), 0);
    // On a parser that has already played an angle, 0 keeps it: after angle 2, asking for 0 plays
    // 2 again. The order of the pairs matters for this.
    for (const auto& [asked, played] : {std::pair{2, 2}, {0, 2}, {1, 1}}) {
        seek.dvd_angle = static_cast<uint8_t>(asked);
        ASSERT_EQ(mp2DemuxSeekTime(plain.instance(), &seek) + plain.push_all(seek.parser), 0);
        expect_pictures(std::exchange(video.units, {}), {before, block[played - 1], after});
    }
    // One more than the three angles there are.
    seek.dvd_angle = 4;
    EXPECT_EQ(mp2DemuxSeekTime(plain.instance(), &seek), 1);
    EXPECT_THAT(plain.host.errors, ElementsAre("Invalid DVD angle number"));

    Splitter rig;
    ASSERT_TRUE(rig.open(ifo));
    EXPECT_EQ(int32_t{rig.file_info().angle_count}, 3);
}

TEST(Dvd, ATitleHasTheStreamsOfItsOwnChainThatDoOccur) {
    Disc disc;
    const Cell first = disc.vobs.cell({.name = 'a'});
    Cell second = disc.vobs.cell({.name = 'b', .audio = {0x80, 0x83, 0x85}, .subpictures = {0x24}});
    second.still_time = 5;
    // Each pair gives a stream's place in the chain and its number on the disc. Title 1 names
    // sound 3 and subpicture 4, and title 2 names subpicture 9, but no cell of theirs holds these.
    const std::string ifo = disc.write(title_set_ifo(
        {{1, {first}, {{0, 0}, {1, 3}}, {{0, 4}}, 1}, {2, {second}, {{0, 5}, {1, 0}, {2, 3}}, {{0, 9}, {1, 4}}, 2}}));

    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(ifo), 0);
    EXPECT_EQ(uint32_t{demuxer.program_info(0).stream_count}, 2U);
    // One video stream, three of sound and one subpicture.
    ASSERT_EQ(uint32_t{demuxer.program_info(1).stream_count}, 5U);
    // The order is that of the chain, 5, 0, 3, and not that of the ids.
    for (int32_t stream = 1; const int id : {0x85, 0x80, 0x83, 0x24})
        EXPECT_EQ(int{demuxer.format(stream++, 1).substream_id}, id);
    // The sum is 2 only if the first title has no discontinuity and the second has one; its cell
    // is the one with a still time.
    EXPECT_EQ(demuxer.format(0, 0).has_discontinuity + 2 * demuxer.format(0, 1).has_discontinuity, 2);
    const mp2dmux_stream_format_struct audio = demuxer.format(1, 1), subpicture = demuxer.format(4, 1);
    EXPECT_EQ(Data(audio.descriptors, audio.descriptors + audio.descriptor_length), ascii("en"));
    // Round brackets make 64 bytes of value 2, the palette of the second chain: 16 colours of 4
    // bytes. Braces would make two bytes.
    EXPECT_EQ(Data(subpicture.config, subpicture.config + subpicture.config_length), Data(64, 2));
    EXPECT_EQ(uint32_t{subpicture.format_block->video.width}, 64U);

    Output output;
    mp2dmux_seek_settings seek{demuxer.new_parser(), 1, 4, kStart + 14 * kFrame};
    ASSERT_EQ(demuxer.add(seek.parser, output, {.program_index = 1, .stream_index = 4}), 0);
    ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek) + demuxer.push_all(seek.parser), 0);
    // The target is frame 14, but the result is the time at which the subpicture starts, two
    // frames earlier.
    EXPECT_EQ(int64_t{seek.result_time}, kStart + 12 * kFrame);
    EXPECT_THAT(output.joined(), ElementsAre('b', 0x81));

    Splitter rig;
    rig.settings.dvd_title = 2;
    ASSERT_TRUE(rig.open(ifo));
    EXPECT_EQ(int32_t{rig.file_info().title_count}, 2);
    // The same streams in the same order as above, with the ids in decimal: 0x85 is 133, 0x80 is
    // 128, 0x83 is 131 and 0x24 is 36.
    EXPECT_THAT(rig.streams(), ElementsAre("1:0", "3:133", "3:128", "3:131", "8:36"));
}

TEST(Dvd, SilentCellsAtEitherEndAreDroppedButNeverTheOnlyOne) {
    Disc disc;
    const Cell silent = disc.vobs.cell({.name = 's', .start = 0, .audio = {}});
    const Cell film = disc.vobs.cell({.name = 'f'});
    const Cell unsynchronised = disc.vobs.cell({.name = 'u', .vobus = 1});
    // A DSI that names no audio, and itself as the next VOBU.
    const size_t dsi = unsynchronised.first * kSectorSize + 14 + 986 + 7;
    put(disc.vobs.data, dsi + 0x192, 2, 0);
    put(disc.vobs.data, dsi + 0x13A, 4, 0);

    Demuxer demuxer;
    // The first title loses its silent cells at both ends. The second consists of a single cell,
    // which has to stay even though it looks just as silent.
    ASSERT_EQ(demuxer.open(disc.write(title_set_ifo({{1, {silent, film, silent}}, {2, {unsynchronised}}}))), 0);
    expect_pictures(demuxer.read({}), {film});
    EXPECT_EQ(int64_t{demuxer.format(1).first_pts}, kStart);
    // Two VOBUs, those of the film alone; the dropped cells add nothing to the duration.
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 2 * kVobuDuration * 300);
    expect_pictures(demuxer.read({.program_index = 1}), {unsynchronised});
}

TEST(Dvd, AMenuHasAProgramForEachLanguage) {
    for (const bool is_manager : {false, true}) {
        Disc disc;
        const Cell english = disc.vobs.cell({.name = 'e'}), french = disc.vobs.cell({.name = 'f'});
        const std::string name = is_manager ? "VIDEO_TS" : "VTS_03_0";
        disc.write_file(name + ".VOB", disc.vobs.data);
        const std::string ifo = disc.write_file(name + ".IFO", menu_ifo({{1, {english}}, {1, {french}}}, is_manager));
        // The manager's IFO file is read as a menu without being asked, while that of a title set
        // needs the setting, or its titles would be read.
        const uint32_t as_menu = is_manager ? 0 : 1;
        // Language units count from 1 and programs from 0, so unit 1 here and program 0 below have
        // to be the same menu.
        expect_split(ifo, {french}, {.ifo_as_menu = as_menu, .dvd_language_unit = 1});
        expect_split(ifo, {english}, {.ifo_as_menu = as_menu, .dvd_language_unit = 2});

        Demuxer demuxer;
        demuxer.settings.ifo_as_menu = as_menu;
        const std::u16string wide = std::filesystem::path(ifo).u16string();
        // Opens by the wide path, which has to find the VOB file beside the IFO file just as the
        // narrow one does.
        ASSERT_EQ(mp2DemuxOpenW(demuxer.instance(), nullptr, reinterpret_cast<const uint16_t*>(wide.c_str())), 0);
        expect_pictures(demuxer.read({.program_index = 0}), {french});
        expect_pictures(demuxer.read({.program_index = 1}), {english});
    }
}

// Both families have to refuse the file, and with the same message.
void expect_refused(const std::string& ifo, const std::string& message, uint32_t as_menu = 0) {
    Demuxer demuxer;
    Splitter rig;
    demuxer.settings.ifo_as_menu = rig.settings.ifo_as_menu = as_menu;
    EXPECT_EQ(demuxer.open(ifo), 1);
    EXPECT_THAT(demuxer.host.errors, ElementsAre(message));
    EXPECT_FALSE(rig.open(ifo));
    EXPECT_EQ(rig.said(), message);
}

TEST(Dvd, BadFilesAreRefused) {
    // The chain table has a header of 8 bytes and, for the single title, one entry of 8, so the
    // chain begins at 16. Its first cell follows 236 bytes later.
    constexpr size_t kChain = kChainTable + 16, kCell = kChain + 236;
    const std::string no_tables = "No VTS's present in the IFO file", no_chain = "No VTS present in the IFO file";
    const struct {
        size_t offset, size;
        uint32_t value;
        std::string message;
    } cases[] = {
        {11, 1, 'X', "Unknown IFO file"},     {0xC4, 4, 0, no_tables},
        {0xC8, 4, 0xFFFFFFFF, no_tables},     {0xCC, 4, 4, no_tables},
        {0xE4, 4, 0x200000, no_tables},       {kPartTable, 2, 0xFFFF, no_tables},
        {kVobuMap, 4, 0xFFFFFFFF, no_tables}, {kVobuMap + 4, 4, 8, "Not all VTS_03_*.VOB files were found"},
        {kChainTable, 2, 0, no_chain},        {kChainTable, 2, 1000, no_chain},
        {kChainTable + 12, 4, 100, no_chain}, {kChain + 3, 1, 2, no_chain},
        {kChain + 0xE8, 2, 0xFFFF, no_chain}, {kChain + 0xEA, 2, 0, no_chain},
        {kCell + 8, 4, 0xFFFFFFFF, no_chain},
    };
    Disc disc;
    const Data sound = title_set_ifo({{.cells = {disc.vobs.cell({.name = 'a'})}}});
    for (const auto& [offset, size, value, message] : cases) {
        SCOPED_TRACE(offset);
        // Each case spoils a fresh copy, so exactly one field is wrong and the message can be
        // traced to it.
        Data ifo = sound;
        put(ifo, offset, size, value);
        expect_refused(disc.write(ifo, 4), message);
    }
    expect_refused(disc.write(sound), "No VTSM present in the IFO file", 1);
    // The tables are sound, but no VOB file carries this number.
    const std::string alone = disc.write_file("VTS_07_0.IFO", sound);
    expect_refused(alone, "Unable to get the file size of file " + (disc.folder.path() / "VTS_07_1.VOB").string());
    expect_refused(disc.write_file("a.ifo", sound), "Unknown IFO file");
    expect_refused((disc.folder.path() / "b.ifo").string(), "IFO file not found");
    // One byte less than a sector of 2048.
    expect_refused(disc.write(splitter::slice(sound, 0, 2047)), "IFO file is too small");
    expect_refused(disc.write(join({ascii("DVD_RTR_VMG0"), sound})), "VRO not yet implemented");
    expect_refused(disc.write(join({ascii("DVD_RTR_VMGX"), sound})), "Unknown IFO file");
    expect_refused(disc.write(join({ascii("DVDVIDEO-VMG"), Data(kSectorSize)})), "No VMGM present in the IFO file");
    // Sets a scrambling bit in the first packet of the second sector: 14 bytes of pack header,
    // then 6 of packet prefix, then the flags. The VOBs stay changed from here on, so this case
    // has to be the last.
    disc.vobs.data[kSectorSize + 14 + 6] |= 0x10;
    expect_refused(disc.write(sound), "Encrypted files are not supported");
}

// A small file can claim a great deal: 20,000 entries that all point to one chain of 255 cells
// would make 5,100,000 cells. The file has to be refused.
TEST(Dvd, TablesThatShareTheirEntriesCannotMakeMillionsOfCells) {
    constexpr size_t kEntries = 20000;
    Disc disc;
    const Data sound = title_set_ifo({{.cells = Cells(255, disc.vobs.cell({.name = 'a'}))}});
    // The offset leads past the table's header and all the entries, 8 + 8 * 20,000 = 160,008, to
    // the one chain behind them.
    const Data entry = BitWriter().u32(0x81000000).u32(8 + 8 * kEntries).data();
    Data ifo = join({splitter::slice(sound, 0, kChainTable + 8), repeat(entry, kEntries),
                     splitter::slice(sound, kChainTable + 16)});
    // The count is written into two bytes, so kEntries must not exceed 65,535.
    put(ifo, kChainTable, 2, kEntries);
    expect_refused(disc.write(ifo), "No VTS present in the IFO file");
}

}  // namespace
}  // namespace test
