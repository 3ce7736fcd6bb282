/*
 * Times the files of a play list by the stamps of one reference stream, the first video stream
 * among the media's addresses. The container's builder drives the work through ReferenceStream,
 * which opens a file, seeks in it and steps until stamps turn up. A parser reads whatever files
 * the media lists, so the media's list is swapped for one file at a time and put back at the end.
 */
#include "engine/open/play_list.h"

#include "container/playlist/time_map.h"
#include "engine/demux/attachment.h"

namespace engine {
namespace {

// Either sign is enough: the class can mark a video stream whose format code does not say so.
bool is_reference(const StreamAddress& address) {
    const stream_struct& stream = *address.stream;
    return common::is_video(stream.format_code) ||
           common::is_one_of(stream.stream_class, StreamClass::video, StreamClass::vc1, StreamClass::hevc);
}

/// Makes each file in turn the media's only one, and reads the stream's pieces of payload from it.
class ReferenceStream final : public container::PtsSource {
public:
    ReferenceStream(const Setup& setup, Media& media, const StreamAddress& address)
        : setup_(setup), media_(media), address_(address) {}

    bool open(container::FileList file) override {
        // The old parser goes before the files that it was made for are replaced.
        parser_.reset();
        media_.files = std::move(file);
        parser_ = init_parser(setup_, media_);
        if (!parser_) return false;
        add_scanned_stream(*parser_, address_, FormatSource::stream_data)->set_unparsed(true);
        // One step may deliver several pieces; the latest stamp among them is kept.
        parser_->on_unit = [this](input_stream_struct&, const au_struct& piece) { pts_ = std::max(pts_, piece.pts); };
        return true;
    }

    void seek(int64_t position, int64_t last) override {
        parser_->stop_position = last;
        parser_->seek_position(position);
    }

    Step step(int64_t& pts) override {
        const Step result = parser_->step();
        // Each stamp is handed out once. A step without a new one leaves the caller's value
        // untouched.
        if (pts_ >= 0) pts = std::exchange(pts_, kNoTime);
        return result;
    }

private:
    const Setup& setup_;
    Media& media_;
    StreamAddress address_;
    ParserPtr parser_;
    int64_t pts_ = kNoTime;
};

}  // namespace

bool build_mzl_time_map(const Setup& setup, Media& media) {
    const std::vector<StreamAddress> addresses = media.addresses();
    const auto reference = std::ranges::find_if(addresses, is_reference);
    if (reference == addresses.end()) return setup.host.refuse("Unable to find a video stream in MZL file");

    container::FileList files = std::move(media.files);
    ReferenceStream source(setup, media, *reference);
    const bool is_built = container::build_mzl_time_map(setup.host, source, files);
    // Done on failure as well, since the media would otherwise keep just the last file opened.
    media.files = std::move(files);
    return is_built;
}

}  // namespace engine
