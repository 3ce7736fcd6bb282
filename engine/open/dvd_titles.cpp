#include "engine/open/dvd_titles.h"

#include "container/dvd/title_streams.h"
#include "engine/open/classification.h"
#include "engine/open/records.h"

namespace engine {
namespace {

using namespace container;

void add_title_stream(const common::Host& host, Media& media, program_struct& program, const TitleStream& found) {
    stream_struct& stream = create_title_stream(host, media, program);
    stream.stream_class = found.stream_class;
    stream.stream_id = found.ids.stream_id;
    stream.substream_id = found.ids.substream_id;
    stream.format_code = format_of_scanned_stream(found.stream_class);
    stream.descriptors =
        common::HostBuffer(host, found.language, "Unable to allocate %d bytes for a stream descriptor");
    stream.palette.assign(found.palette.begin(), found.palette.end());
}

/// A title without cells makes no program.
bool add_title(const Setup& setup, Media& media, Reader& reader, const Ifo& ifo, Title title) {
    std::erase_if(title.chains, [](const ProgramChain& chain) { return chain.cell_count() == 0; });
    std::vector<CellList> angles;
    for (size_t angle = 1; angle <= title.angle_count; ++angle) {
        std::optional<CellList> cells = build_cell_list(ifo, title, angle, reader);
        if (!cells) return false;
        if (!cells->empty()) angles.push_back(std::move(*cells));
    }
    if (angles.empty()) return true;

    std::vector<TitleStream> streams = list_title_streams(ifo, title);
    std::erase_if(streams, [](const auto& stream) { return stream.stream_class == StreamClass::dvd_audio_mode_7; });
    if (!find_streams_in_title(reader, angles.front(), setup.settings.scan_size_mb, streams)) return false;

    program_struct& program = create_program(setup.host, media);
    program.angles = std::move(angles);
    add_title_stream(setup.host, media, program, {StreamClass::video, {kFirstVideoId}});
    for (const TitleStream& stream : streams) add_title_stream(setup.host, media, program, stream);
    return true;
}

}  // namespace

bool open_ifo(const Setup& setup, Media& media, platform::PathView name, const FileSizer& size_of) {
    // A program chain has seven bits for the number of its title.
    constexpr size_t kLastTitle = 127;
    media.system_type = SystemType::program_stream;
    std::optional<Ifo> ifo = Ifo::read_ifo_file(setup.host, name, setup.settings.ifo_as_menu != 0);
    if (!ifo || !ifo->build_vob_file_list(size_of, media.files)) return false;
    Reader reader = setup.make_reader(media.files, file_buffer_size(0, true));
    if (!reader.open() || !check_unscrambled(setup.host, reader)) return false;

    // Language units count from 0, so that the first of a menu makes its last program.
    const size_t count = ifo->is_menu() ? ifo->title_count() : std::min(ifo->title_count(), kLastTitle);
    for (size_t number = 1; number <= count; ++number) {
        std::optional<Title> title = ifo->read_title(number);
        if (!title || !add_title(setup, media, reader, *ifo, std::move(*title))) return false;
    }
    return !media.programs.empty() || setup.host.refuse("No titles found");
}

}  // namespace engine
