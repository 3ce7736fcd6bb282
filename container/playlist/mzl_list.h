// An MZL play list: a line that begins with "DZMP", then a line for each file, whose name ends at the last ';'.
#pragma once

#include "container/input/file_list.h"

namespace container {

/// Appends the files that the named list names, in the width of that name. A failure has been reported.
bool open_mzl(const common::Host& host, platform::PathView name, const FileSizer& size_of, FileList& files);

}  // namespace container
