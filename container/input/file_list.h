#pragma once

#include <functional>
#include <optional>

#include "common/host_memory.h"
#include "container/input/path.h"

namespace container {

struct file_list_entry_struct {
    Path name;
    /// Where the file's first byte lies among the joined files.
    int64_t start = 0;
    int64_t size = 0;
    /// Added to every time stamp that is read from this file of a play list.
    int64_t time_offset = 0;

    /// The position after the last byte.
    int64_t end() const { return start + size; }
};

/// The files of an input, which follow each other as one range of bytes.
class FileList {
public:
    /// The list has no file yet. Only `add_input_file` and `single` allocate.
    explicit FileList(const common::Host& host) : files_({host, "Unable to allocate memory for file list"}) {}

    /// Appends a file, and makes the data reach to its end.
    void add_input_file(platform::PathView name, int64_t size);
    /// Takes a new size for a file that has changed, and makes the data reach to the end of the list.
    void resize(size_t index, int64_t size);
    /// A list that holds nothing but one of these files, without a time offset.
    FileList single(size_t index) const;

    size_t count() const { return files_.size(); }
    const file_list_entry_struct& operator[](size_t index) const { return files_[index]; }
    void set_time_offset(size_t index, int64_t time_offset) { files_[index].time_offset = time_offset; }
    int64_t total_size() const { return files_.empty() ? 0 : files_.back().end(); }

    /// The index of the file that holds a position.
    std::optional<size_t> find(int64_t position) const;
    int64_t time_offset_at(int64_t position) const;

    /// The first and the last byte that hold data, as detection finds them. No reader goes beyond the last.
    int64_t data_start = 0;
    int64_t data_end = -1;
    /// The last file is still being written, so that its end is not the end of the input.
    bool growing = false;

private:
    void lay_out_from(size_t index);

    common::HostVector<file_list_entry_struct> files_;
};

/// Gives the size of a media file, or nothing when there is no such file.
using FileSizer = std::function<std::optional<int64_t>(platform::PathView)>;

/// Appends a file. False when its size cannot be had, which has been reported.
bool add_sized_file(const common::Host& host, const FileSizer& size_of, platform::PathView name, FileList& files);

}  // namespace container
