/*
 * Gives the files of a play list their time offsets by splitting them one at a time. The
 * container's builder drives a ReferenceStream, which cuts the first video stream out of each file
 * with a fresh parser. A parser reads the files of its media, so the full list is set aside
 * meanwhile and single files take its place. A call of open must come before seek and step, which
 * use the parser it makes.
 */
#include "splitter/open/play_list.h"

#include "container/playlist/time_map.h"
#include "splitter/parser.h"

namespace splitter {
namespace {

/// Makes each file in turn the media's only one, and cuts the stream's pieces from it.
class ReferenceStream final : public container::PtsSource {
public:
    ReferenceStream(const common::Host& host, const FileAccess& access, Media& media, const stream_struct& stream)
        : host_(host), access_(access), media_(media), stream_(stream) {}

    bool open(container::FileList file) override {
        // The old parser goes first, because its reader was made on the list that the next line
        // replaces.
        parser_.reset();
        media_.files = std::move(file);
        parser_ = host_.make<parser_struct>(kNoParserMessage, host_, media_,
                                            access_.make_reader(media_.files, container::file_buffer_size(0, false)),
                                            mpgdmux_parser_settings{});
        parser_->loop().select(stream_);
        return parser_->open();
    }

    void seek(int64_t position, int64_t last) override {
        parser_->stop_after(last);
        parser_->reset();
        parser_->reader().seek(position);
    }

    Step step(int64_t& pts) override {
        Piece piece;
        const Step result = parser_->loop().next(piece);
        // A piece without a time stamp has a negative one and leaves `pts` as it was, so
        // Step::done alone does not promise a new time.
        if (result == Step::done && piece.pts >= 0) pts = piece.pts;
        return result;
    }

private:
    const common::Host& host_;
    const FileAccess& access_;
    Media& media_;
    const stream_struct& stream_;
    common::HostPtr<parser_struct> parser_;
};

}  // namespace

bool build_mzl_time_map(const common::Host& host, const FileAccess& access, Media& media) {
    const stream_struct* reference = nullptr;
    media.for_each_stream([&](const stream_struct& stream) {
        if (!reference && stream.kind == StreamKind::video) reference = &stream;
    });
    if (!reference) return host.refuse("Unable to find a video stream in MZL file");

    container::FileList files = std::move(media.files);
    ReferenceStream source(host, access, media, *reference);
    const bool is_built = container::build_mzl_time_map(host, source, files);
    // The list goes back whether or not the map was built. A return before this line would leave
    // the media without its full list.
    media.files = std::move(files);
    return is_built;
}

}  // namespace splitter
