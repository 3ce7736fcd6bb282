/*
 * Lays files end to end as one range of positions and finds the file behind a position. Adding or
 * resizing a file recomputes the layout from that file on and moves data_end, so a narrower
 * data_end has to be set again afterwards.
 */
#include "container/input/file_list.h"

#include <algorithm>

namespace container {
namespace {

/// Far beyond any real input, and low enough for sums of positions not to overflow.
constexpr int64_t kMaxTotalSize = int64_t{1} << 60;

}  // namespace

void FileList::add_input_file(platform::PathView name, int64_t size) {
    files_.push_back({.name = Path(*files_.get_allocator().host, name), .size = size});
    lay_out_from(count() - 1);
}

void FileList::resize(size_t index, int64_t size) {
    files_[index].size = size;
    lay_out_from(index);
}

// Positions in the new list count from 0, whatever the file's start was here.
FileList FileList::single(size_t index) const {
    FileList list(*files_.get_allocator().host);
    list.add_input_file(files_[index].name.view(), files_[index].size);
    return list;
}

std::optional<size_t> FileList::find(int64_t position) const {
    // Ends never decrease, which the binary search needs. Empty files are passed over: with sizes
    // 100, 0 and 50, position 100 gives index 2.
    const auto file =
        std::partition_point(files_.begin(), files_.end(), [&](const auto& entry) { return entry.end() <= position; });
    // Without the first test, a negative position would give the first file that is not empty.
    if (position < 0 || file == files_.end()) return std::nullopt;
    return static_cast<size_t>(file - files_.begin());
}

int64_t FileList::time_offset_at(int64_t position) const {
    const std::optional<size_t> index = find(position);
    return index ? files_[*index].time_offset : 0;
}

void FileList::lay_out_from(size_t index) {
    for (; index < count(); ++index) {
        file_list_entry_struct& file = files_[index];
        file.start = index == 0 ? 0 : files_[index - 1].end();
        // Keeps start and size from adding up to more than kMaxTotalSize; a negative size becomes
        // 0.
        file.size = std::clamp<int64_t>(file.size, 0, kMaxTotalSize - file.start);
    }
    data_end = total_size() - 1;
}

bool add_sized_file(const common::Host& host, const FileSizer& size_of, platform::PathView name, FileList& files) {
    if (const std::optional<int64_t> size = size_of(name)) {
        files.add_input_file(name, *size);
        return true;
    }
    if (const auto* narrow = std::get_if<const char*>(&name))
        return host.refuse("Unable to get the file size of file %s", *narrow);
    return host.refuse("Unable to get the file size of the input file");
}

}  // namespace container
