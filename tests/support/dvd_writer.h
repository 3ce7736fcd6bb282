// VOB and IFO files of DVD-Video. Time stamps count at 90 kHz.
#pragma once

#include <map>
#include <string>

#include "tests/support/ps_writer.h"

namespace test {

constexpr size_t kSectorSize = 2048;
constexpr int kFramesPerVobu = 12;
constexpr int kAudioFramesPerVobu = 15;
constexpr int64_t kFramePeriod = 3600;
constexpr int64_t kVobuDuration = kFramesPerVobu * kFramePeriod;

/// The frames of a scene end with its name and their number.
struct Scene {
    char name;
    int vobus = 2;
    int64_t start = 45000;
    /// Substreams of AC-3.
    Data audio = {0x80};
    /// Each has a unit in every VOBU.
    Data subpictures;
};

/// An MPEG-2 picture at 25 Hz. Each VOBU begins with a sequence header and an I picture.
Data picture_of(const Scene& scene, int number);
/// The pictures of a VOBU, and the AC-3 frames of the same time.
Data pictures_of(const Scene& scene, int vobu);
Data sound_of(const Scene& scene, int vobu);

struct Cell {
    Scene scene;
    uint32_t first = 0;
    uint32_t last_vobu = 0;
    uint32_t last = 0;
    uint8_t block_mode = 0;
    uint8_t still_time = 0;
};

class VobWriter {
public:
    Cell cell(const Scene& scene) { return angles({scene}).front(); }
    /// Scenes of equal length, interleaved in units of two VOBUs.
    std::vector<Cell> angles(const std::vector<Scene>& scenes);

    Data data;
};

struct Chain {
    uint8_t title = 1;
    std::vector<Cell> cells;
    /// The numbers in the multiplex of the streams that are available.
    std::map<size_t, uint8_t> audio = {{0, 0}};
    std::map<size_t, uint8_t> subpictures;
    /// Every byte of the palette.
    uint8_t colour = 0;
};

/// Where the tables of `title_set_ifo` begin.
constexpr size_t kPartTable = kSectorSize, kVobuMap = 2 * kSectorSize, kChainTable = 3 * kSectorSize;

/// Both declare three English AC-3 streams and two subpicture streams.
Data title_set_ifo(const std::vector<Chain>& chains);
/// With a chain for each language unit.
Data menu_ifo(const std::vector<Chain>& units, bool is_video_manager);

/// Overwrites bytes with a big-endian number.
void put(Data& data, size_t offset, size_t size, uint64_t value);

}  // namespace test
