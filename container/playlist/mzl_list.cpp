/*
 * Reads an MZL play list into a file list, as 8-bit text first and as UTF-16 when the signature
 * does not show up that way. The character type is a template parameter from the header test down
 * to the names, so a name is joined in the width it was read in. One open text file serves both
 * attempts, because the header test rewinds it and leaves it just after the signature line.
 */
#include "container/playlist/mzl_list.h"

#include "container/input/file_name.h"
#include "platform/text_file.h"

namespace container {
namespace {

constexpr const char* kInvalidMessage = "Invalid MZL file";

template <typename Char>
std::optional<std::basic_string<Char>> read_line(platform::TextFile& list) {
    if constexpr (std::is_same_v<Char, char>) {
        return list.read_line();
    } else {
        return list.read_utf16_line();
    }
}

template <typename Char>
bool read_header(platform::TextFile& list) {
    constexpr Char kSignature[] = {'D', 'Z', 'M', 'P', 0};
    const std::optional<std::basic_string<Char>> line = list.rewind() ? read_line<Char>(list) : std::nullopt;
    return line && line->starts_with(kSignature);
}

template <typename Char>
bool read_mzl_list(const common::Host& host, platform::TextFile& list, platform::PathView list_name,
                   const FileSizer& size_of, FileList& files) {
    FileName folder = FileName(list_name).folder();
    while (std::optional<std::basic_string<Char>> line = read_line<Char>(list)) {
        if (line->empty()) continue;
        // Without a ';' rfind gives npos, which the minimum turns into the line's length, so
        // nothing is erased. "a.ts;1;2" becomes "a.ts;1".
        line->erase(std::min(line->rfind(';'), line->size()));
        // The first name decides for the whole list: if it has a folder, the list's own folder is
        // dropped for the later names too.
        if (files.count() == 0 && folder_length(*line) > 0) folder = folder.cleared();
        const std::optional<FileName> name = folder.joined(host, line->c_str());
        if (!name || !add_sized_file(host, size_of, name->view(), files)) return false;
    }
    return (files.count() > 0 && !list.failed()) || host.refuse(kInvalidMessage);
}

}  // namespace

bool open_mzl(const common::Host& host, platform::PathView name, const FileSizer& size_of, FileList& files) {
    platform::TextFile list;
    if (!list.open(name)) return host.refuse("MZL file not found");
    if (read_header<char>(list)) return read_mzl_list<char>(host, list, name, size_of, files);
    if (read_header<char16_t>(list)) return read_mzl_list<char16_t>(host, list, name, size_of, files);
    return host.refuse(kInvalidMessage);
}

}  // namespace container
