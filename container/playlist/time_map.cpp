/*
 * Lays the files of an MZL list end to end on one time line. For each file in turn it points the
 * shared source at that file alone, takes the lowest of the first time stamps and the highest one
 * near the end, and sets the offset from them. The running total carries over to the next file, so
 * a failure part way leaves the offsets of the earlier files set.
 */
#include "container/playlist/time_map.h"

#include <cstdlib>

#include "container/input/search.h"

namespace container {
namespace {

using common::kNoTime;

struct FileStart {
    int64_t first_pts = kNoTime;
    /// The frame period, as far as the first time stamps tell.
    std::optional<int64_t> step;
};

/// Nothing when reading fails.
std::optional<FileStart> find_mzl_first_pts(PtsSource& source) {
    constexpr int kTimeStamps = 10;
    FileStart start;
    source.seek(0, kNoLimit);
    for (int seen = 0; seen < kTimeStamps;) {
        int64_t pts = kNoTime;
        const Step result = source.step(pts);
        if (result == Step::error) return std::nullopt;
        if (result == Step::end_of_data) break;
        if (pts < 0) continue;
        // Time stamps may come out of order, so each is measured against the lowest so far: 100,
        // 400, 200, 300 give distances of 300, 100 and 200, and a step of 100.
        if (seen > 0) start.step = std::min(start.step.value_or(INT64_MAX), std::abs(pts - start.first_pts));
        start.first_pts = seen++ > 0 ? std::min(start.first_pts, pts) : pts;
    }
    return start;
}

/// kNoTime when there is none, or reading fails.
int64_t find_last_pts(PtsSource& source, int64_t size) {
    constexpr auto kFirstWindow = static_cast<int64_t>(file_buffer_size(0, false));
    int64_t last_pts = kNoTime;
    // Searches backwards, first one large window and then quarters of it, until a window yields a
    // time stamp or the start of the file is reached. The exchange makes each window end where the
    // one before it began.
    for (int64_t end = size, window = kFirstWindow; end > 0 && last_pts < 0; window = kFirstWindow / 4) {
        const int64_t start = std::max<int64_t>(end - window, 0);
        source.seek(start, std::exchange(end, start));
        Step result = Step::done;
        // The maximum is taken after the last step too, so a time stamp that arrives with the end
        // of the data still counts.
        for (int64_t pts = kNoTime; result == Step::done; last_pts = std::max(last_pts, pts)) result = source.step(pts);
        if (result == Step::error) return kNoTime;
    }
    return last_pts;
}

}  // namespace

bool build_mzl_time_map(const common::Host& host, PtsSource& source, FileList& files) {
    int64_t running_time = 0;
    for (size_t index = 0; index < files.count(); ++index) {
        const std::optional<FileStart> start =
            source.open(files.single(index)) ? find_mzl_first_pts(source) : std::nullopt;
        if (!start) return false;
        if (start->first_pts < 0) return host.refuse("First PTS not found in MZL file");
        const int64_t last_pts = find_last_pts(source, files[index].size);
        if (last_pts <= 0) return false;
        // If the first file runs from 1000 to 5000 with a step of 100, its offset is -1000 and the
        // total becomes 4100. A second file that starts at 700 then gets 3400, so it begins one
        // step after the first one's last frame.
        files.set_time_offset(index, running_time - start->first_pts);
        running_time += last_pts - start->first_pts + start->step.value_or(0);
    }
    return true;
}

}  // namespace container
