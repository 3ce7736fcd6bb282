/*
 * Opens one title or menu of a DVD from its IFO file. The VOB files are listed first, since the
 * reader works on media.files, and the cell list and the stream scan both read through that
 * reader. Each step can end the attempt, so the other fields of the media are set only after the
 * last one that can fail.
 */
#include "splitter/open/dvd_title.h"

#include "container/dvd/title_streams.h"
#include "splitter/open/classification.h"

namespace splitter {
namespace {

using namespace container;

// A throwaway list with a size of 0 will do, because only the success of opening counts and
// nothing is read.
bool can_open(const common::Host& host, const FileAccess& access, platform::PathView name) {
    FileList file(host);
    file.add_input_file(name, 0);
    return access.make_reader(file, 1).open();
}

/// The host's I/O gives every name a size, so only opening a further file tells whether it is there.
bool build_vob_file_list(const common::Host& host, const FileAccess& access, const Ifo& ifo, FileList& files) {
    // The first file passes on its size alone, as open_ifo opens it afterwards. Each later one
    // must open too, or it is given no size.
    const auto size_of = [&](platform::PathView name) {
        const std::optional<int64_t> size = access.size_of(name);
        return size && (files.count() == 0 || can_open(host, access, name)) ? size : std::nullopt;
    };
    return ifo.build_vob_file_list(size_of, files);
}

// Titles count from 1, and a number out of range falls back to the first: of 5 titles, 5 gives 5,
// while 0 and 6 give 1. For a menu the number is the language unit instead, with negative values
// raised to 0.
size_t chosen_title(const mpgdmux_settings& settings, const Ifo& ifo) {
    if (ifo.is_menu()) return static_cast<size_t>(std::max(settings.dvd_language_unit, 0));
    const bool exists = settings.dvd_title >= 1 && std::cmp_less_equal(settings.dvd_title, ifo.title_count());
    return exists ? static_cast<size_t>(settings.dvd_title) : 1;
}

void add_title_program(Media& media, const Ifo& ifo, const std::vector<TitleStream>& streams) {
    using enum common::StreamType;
    program_struct& program =
        media.add_single_program({.kind = StreamKind::video,
                                  .stream_type = ifo.has_mpeg1_video() ? mpeg1_video : mpeg2_video,
                                  .stream_id = kFirstVideoId});
    for (const auto& [stream_class, ids, language, palette] : streams)
        program.add_stream(
            {.kind = kind_of(stream_class), .stream_id = ids.stream_id, .substream_id = ids.substream_id},
            kNoStreamMessage);
}

}  // namespace

bool open_ifo(const common::Host& host, const mpgdmux_settings& settings, const FileAccess& access, Media& media,
              platform::PathView name) {
    std::optional<Ifo> ifo = Ifo::read_ifo_file(host, name, settings.ifo_as_menu != 0);
    if (!ifo || !build_vob_file_list(host, access, *ifo, media.files)) return false;
    Reader reader = access.make_reader(media.files, file_buffer_size(0, true));
    if (!reader.open()) return !ifo->is_menu() && host.refuse("Unable to open first VTS file");
    if (!check_unscrambled(host, reader)) return false;

    const std::optional<Title> title = ifo->read_title(chosen_title(settings, *ifo));
    if (!title) return false;
    std::optional<CellList> cells = build_cell_list(*ifo, *title, std::max(settings.dvd_angle, 1), reader);
    if (!cells) return false;
    if (cells->empty()) return host.refuse("No cells available in title");
    std::vector<TitleStream> streams = list_title_streams(*ifo, *title);
    if (!find_streams_in_title(reader, *cells, settings.scan_size_mb, streams)) return false;

    media.system_type = common::SystemType::program_stream;
    media.is_vob = true;
    media.title_count = ifo->is_menu() ? 1 : static_cast<int32_t>(ifo->title_count());
    media.angle_count = static_cast<int32_t>(title->angle_count);
    // The cells are moved out here, so whatever needs the local list has to come before.
    media.cells = std::move(*cells);
    add_title_program(media, *ifo, streams);
    return true;
}

}  // namespace splitter
