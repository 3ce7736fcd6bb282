#include "spl/hevc/ref_pic_sets.h"

#include <algorithm>
#include <vector>

namespace SPL_HEVC {
namespace {

using SPL::BitstreamReader;

constexpr uint32_t kMaxSets = 64;
constexpr uint32_t kMaxPicturesEachWay = 64;
constexpr uint32_t kMaxDeltaMinus1 = 0x7FFF;

/// DeltaPocS0 and then DeltaPocS1, each with the nearest picture first. The length of a predicted set's syntax
/// depends on these values, which is why they have to be derived.
using DeltaPocs = std::vector<int32_t>;

int32_t ReadDelta(BitstreamReader& reader) {
    return static_cast<int32_t>(reader.ReadUE(kMaxDeltaMinus1)) + 1;
}

void ReadExplicitSet(BitstreamReader& reader, DeltaPocs& set) {
    const uint32_t num_negative_pics = reader.ReadUE(kMaxPicturesEachWay);
    const uint32_t num_positive_pics = reader.ReadUE(kMaxPicturesEachWay);
    const auto read_pictures = [&](uint32_t count, int32_t sign) {
        for (int32_t delta_poc = 0; count > 0; --count) {
            delta_poc += sign * ReadDelta(reader);
            reader.SkipBits(1);  // used_by_curr_pic_flag
            set.push_back(delta_poc);
        }
    };
    set.clear();
    read_pictures(num_negative_pics, -1);
    read_pictures(num_positive_pics, 1);
}

/// Turns a set into the one that is predicted from it (7.4.8, equations 7-61 and 7-62).
void ReadPredictedSet(BitstreamReader& reader, DeltaPocs& set) {
    const int32_t sign = reader.ReadFlag() ? -1 : 1;
    const int32_t delta_rps = sign * ReadDelta(reader);
    set.push_back(0);  // The picture that the reference set belongs to.
    for (int32_t& delta_poc : set) {
        const bool used_by_curr_pic = reader.ReadFlag();
        const bool use_delta = used_by_curr_pic || reader.ReadFlag();
        delta_poc = use_delta ? delta_poc + delta_rps : 0;
    }
    std::erase(set, 0);
    std::sort(set.begin(), set.end());
    std::reverse(set.begin(), std::lower_bound(set.begin(), set.end(), 0));
}

}  // namespace

void SkipShortTermRefPicSets(BitstreamReader& reader) {
    DeltaPocs set;
    const uint32_t count = reader.ReadUE(kMaxSets);
    for (uint32_t index = 0; index < count && reader.IsOk(); ++index) {
        if (index != 0 && reader.ReadFlag()) {
            ReadPredictedSet(reader, set);
        } else {
            ReadExplicitSet(reader, set);
        }
    }
}

}  // namespace SPL_HEVC
