// Puts the files of a play list on one time line, by the time stamps of a video stream that they all have.
#pragma once

#include "container/input/reader.h"

namespace container {

/// Reads the time stamps of the reference stream from one file of a list.
class PtsSource {
public:
    virtual ~PtsSource() = default;

    /// Turns to a list that holds one file alone, and lasts until the next call. A failure has been reported.
    virtual bool open(FileList file) = 0;
    /// Goes on from `position`, and no further than the packets that begin at or before `last`.
    virtual void seek(int64_t position, int64_t last) = 0;
    /// Reads on. `pts` is left alone unless a packet of the stream has a time stamp.
    virtual Step step(int64_t& pts) = 0;
};

/// Gives every file the offset that makes its times follow those of the file before, from 0 on.
bool build_mzl_time_map(const common::Host& host, PtsSource& source, FileList& files);

}  // namespace container
