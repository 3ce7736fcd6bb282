// MZL play lists, as both families read them.
#include "tests/api/splitter/rig.h"
#include "tests/support/demuxer.h"
#include "tests/support/dvd_writer.h"
#include "tests/support/temp_folder.h"

namespace test {
namespace {

using splitter::Sink;
using testing::ElementsAre;

// Plays two short clips through a list file and checks that both demuxer families return one run
// of pictures with one run of times. clip() builds a scene in one of four containers,
// write_clips() puts both files in a temporary folder, and expect_played() or expect_refused()
// writes the list beside them and opens it. The clips have to be written first, as a list holds
// only names. Played lists are compared by bytes and times, refused ones by their exact message.
enum class Container { program_stream, mpeg1_system, transport_stream, pva };

/// Three groups of pictures, each picture with a time stamp.
Data clip(Container container, const Scene& scene) {
    Data data;
    // The transport writer gets each picture whatever the container is; its bytes are returned for
    // transport_stream alone, where data stays empty.
    TsWriter transport = splitter::transport({{2, splitter::kVideoPid}});
    for (int number = 0; number < 3 * kFramesPerVobu; ++number) {
        const Data picture = picture_of(scene, number);
        const int64_t pts = scene.start + number * kFramePeriod;
        if (container == Container::program_stream) data += join({mpeg2_pack(), pes(0xE0, picture, {pts})});
        if (container == Container::mpeg1_system) data += join({mpeg1_pack(), mpeg1_packet(0xE0, picture, {pts})});
        // PVA video goes without a PES header: the time is 32 plain bits ahead of the picture.
        if (container == Container::pva) data += pva_packet(1, 0, 0x10, BitWriter().u32(pts).bytes(picture).data());
        transport.unit(splitter::kVideoPid, pes(0xE0, picture, {pts}));
    }
    return container == Container::transport_stream ? transport.data() : data;
}

std::string as_text(const Data& data) {
    return {data.begin(), data.end()};
}

std::string as_utf16(const std::string& text) {
    std::string units;
    // Each character becomes two bytes, low byte first, so 'D' gives 44 00. This holds for ASCII
    // text only.
    for (const char character : text) units += {character, 0};
    return units;
}

class PlayList : public testing::Test {
protected:
    void write_clips(Container container) const {
        // The semicolon in this name fixes where a list line is cut: "a;1.mpg;remark" has to end
        // at its last semicolon, not its first.
        folder_.write("a;1.mpg", as_text(clip(container, scenes_[0])));
        folder_.write("b.mpg", as_text(clip(container, scenes_[1])));
    }

    /// The list plays a, b and a again, from time 0 on.
    void expect_played(const std::string& text, bool by_wide_name = false) const {
        const std::filesystem::path list = folder_.write("list.mzl", text);
        const std::u16string wide = list.u16string();
        // Points into wide, which has to live until both families have opened the list.
        const auto* wide_name = reinterpret_cast<const uint16_t*>(wide.c_str());
        Data content;
        std::vector<int64_t> times;
        for (int number = 0; number < 9 * kFramesPerVobu; ++number) {
            // With n pictures to a clip, numbers 0 to n - 1 come from a, the next n from b and the
            // last n from a again. The picture number restarts with each file, the time does not.
            content += picture_of(scenes_[number / (3 * kFramesPerVobu) % 2], number % (3 * kFramesPerVobu));
            times.push_back(number * kFramePeriod);
        }

        Demuxer demuxer;
        ASSERT_EQ(by_wide_name ? mp2DemuxOpenW(demuxer.instance(), nullptr, wide_name) : demuxer.open(list.string()),
                  0);
        EXPECT_EQ(uint32_t{demuxer.file_info().flags}, 0U) << "the times needed an index";
        // Stamps in the files count 90 kHz ticks, the demuxer reports 27 MHz ones, hence the
        // factor 300.
        EXPECT_EQ(int64_t{demuxer.format(0).duration}, std::ssize(times) * kFramePeriod * 300);
        Sink pictures;
        pictures.units = demuxer.read({});
        EXPECT_TRUE(pictures.joined() == content);
        EXPECT_EQ(pictures.times(), times);

        splitter::Rig rig;
        rig.settings = {};
        ASSERT_TRUE(by_wide_name ? mpegDemuxOpenW(rig.create(), nullptr, wide_name) == 0 : rig.open(list.string()));
        Sink pieces;
        // The chain stops at the first failure, so nothing is pushed unless the parser exists and
        // has its sink.
        ASSERT_TRUE(rig.new_parser() == 1 && rig.add(1, 0, pieces) && rig.push_all() == 0);
        EXPECT_TRUE(pieces.joined() == content);
        EXPECT_EQ(pieces.times(), times);
    }

    void expect_refused(const std::string& text, const std::string& message) const {
        const std::string list = folder_.write("list.MZL", text).string();
        Demuxer demuxer;
        EXPECT_EQ(demuxer.open(list), 1);
        EXPECT_THAT(demuxer.host.errors, ElementsAre(message));
        splitter::Rig rig;
        rig.settings = {};
        EXPECT_FALSE(rig.open(list));
        EXPECT_EQ(rig.said(), message);
    }

    // The name may bring the rest of a list line with it: "b.mpg;\n" gives a complete line with a
    // full path.
    std::string path_of(const std::string& name) const { return (folder_.path() / name).string(); }

    // Clip a starts at 10 s and b at 3 s, so stamps passed on unchanged would jump back where b
    // begins.
    const Scene scenes_[2] = {{.name = 'a', .start = 900000}, {.name = 'b', .start = 270000}};
    TempFolder folder_;
};

TEST_F(PlayList, TimesRunOnAcrossTheFilesInEveryContainer) {
    using enum Container;
    for (const Container container : {program_stream, mpeg1_system, transport_stream, pva}) {
        SCOPED_TRACE(static_cast<int>(container));
        write_clips(container);
        expect_played("DZMP\na;1.mpg;\nb.mpg;\na;1.mpg;\n");
    }
}

TEST_F(PlayList, BothEncodingsGoWithBothWidthsOfName) {
    write_clips(Container::program_stream);
    // Covers text after the header word, CRLF line ends, a remark behind the last semicolon, and a
    // last line without a line end.
    const std::string text = "DZMP 1.0\r\na;1.mpg;remark\r\nb.mpg;\r\n./a;1.mpg;";
    for (const bool by_wide_name : {false, true}) {
        expect_played(text, by_wide_name);
        expect_played(as_utf16(text), by_wide_name);
    }
    expect_played("DZMP\n" + path_of("a;1.mpg;\n") + path_of("b.mpg;\n") + path_of("a;1.mpg;\n"));
}

TEST_F(PlayList, BadListsAreRefused) {
    write_clips(Container::program_stream);
    folder_.write("video.m2v", as_text(pictures_of(scenes_[0], 0)));
    folder_.write("audio.mpg", as_text(repeat(join({mpeg2_pack(), pes(0xC0, filler(100), {0})}), 4)));
    const std::string unsized = "Unable to get the file size of file ";
    // A line without a semicolon keeps its line feed as part of the name, though the carriage
    // return goes. After a first entry with a full path, a bare name is no longer looked up in the
    // list's folder. A missing video stream gives one message for the first file and another for a
    // later one.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Invalid MZL file"},
        {"DZMP\n", "Invalid MZL file"},
        {"b.mpg;\nb.mpg;\n", "Invalid MZL file"},
        {"\xFF\xFE" + as_utf16("DZMP\nb.mpg;\n"), "Invalid MZL file"},
        {"DZMP\nb.mpg\r\n", unsized + path_of("b.mpg\n")},
        {"DZMP\n" + path_of("b.mpg;\n") + "b.mpg;\n", unsized + "b.mpg"},
        {"DZMP\n" + std::string(32766, 'n'), "Unable to handle filename length"},
        {"DZMP\nvideo.m2v;\n", "Invalid MZL files, must not be elementary streams"},
        {"DZMP\naudio.mpg;\n", "Unable to find a video stream in MZL file"},
        {"DZMP\nb.mpg;\naudio.mpg;\n", "First PTS not found in MZL file"},
    };
    for (const auto& [text, message] : cases) expect_refused(text, message);
}

}  // namespace
}  // namespace test
