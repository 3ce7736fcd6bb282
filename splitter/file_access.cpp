/*
 * Gives readers their bytes from one of three places: the file system, the host's I/O callbacks or
 * the split-read callbacks. FileAccess picks the place from the settings, and make_source builds a
 * matching source for each reader. In split-read mode these sources share one SplitReadInput,
 * whose position tells each of them whether it must seek before it reads.
 */
#include "splitter/file_access.h"

#include "platform/file.h"

namespace splitter {
namespace {

/// Keeps a position of its own in the shared input, and seeks when another reader has been there in between.
class SplitReadSource final : public container::ByteSource {
public:
    explicit SplitReadSource(SplitReadInput& input) : input_(input) {}

    // There is one input without a name, so the path is ignored. Nothing is sought yet; the first
    // read does that if the input stands elsewhere.
    bool open(const container::Path&) override {
        position_ = 0;
        return true;
    }

    // The input belongs to the host, and other readers may still be using it.
    void close_input_file() override {}

    int64_t read_input(common::MutableBytes buffer) override {
        // Say reader A has read up to 4096 and B is at 0: B sees 4096, seeks to 0 and reads 1000
        // bytes. A then sees 1000 instead of its own 4096 and seeks back.
        if (input_.position != position_ && !seek_input(position_)) return kFailed;
        const auto length = static_cast<uint32_t>(buffer.size());
        const int64_t count = container::checked_read(input_.read(input_.context, buffer.data(), length), length);
        if (count > 0) position_ += count;
        // After a failed or empty read the input's place counts as unknown, which makes the next
        // read seek first.
        input_.position = count > 0 ? position_ : common::kNoPosition;
        return count;
    }

    bool seek_input(int64_t offset) override {
        const bool has_moved = input_.seek(input_.context, offset) == 0;
        // The offset is kept even when the seek fails, so that the next read tries the same seek
        // again.
        position_ = offset;
        input_.position = has_moved ? offset : common::kNoPosition;
        return has_moved;
    }

private:
    SplitReadInput& input_;
    int64_t position_ = 0;
};

}  // namespace

// Both arguments are kept by reference; mpgdmux_instance_t declares them ahead of its FileAccess
// so that they are built first. Without split_read, split_input_ stays null, which is what
// is_split_read tests.
FileAccess::FileAccess(const common::Host& host, const mpgdmux_settings& settings) : host_(host), settings_(settings) {
    if (settings.split_read == 0) return;
    try {
        split_input_ = host.make<SplitReadInput>(
            "Unable to allocate %d bytes for stream buffer",
            SplitReadInput{settings.split_seek_callback, settings.split_read_callback, settings.split_context});
    } catch (const common::ReportedFailure&) {
        host.error("Unable to create a splitter buffer");
        // The second message only adds to the first; the exception goes on, and no FileAccess
        // comes into being.
        throw;
    }
}

bool FileAccess::is_complete() const {
    if (is_split_read()) return split_input_->seek && split_input_->read;
    return settings_.external_io == 0 ||
           (settings_.external_seek_callback && settings_.external_read_callback && settings_.external_close_callback);
}

std::optional<int64_t> FileAccess::size_of(platform::PathView name) const {
    // The name plays no part here, and a size of 0 is returned like any other.
    if (is_sized_by_host()) return int64_t{settings_.external_file_size};
    return platform::file_size(name);
}

container::Reader FileAccess::make_reader(const container::FileList& files, size_t buffer_size) const {
    return {host_, files, make_source(), buffer_size};
}

void FileAccess::restart_split_read(void* context) {
    if (!is_split_read()) return;
    // Each source still knows its own position, so forgetting the shared one is enough to make the
    // next read seek.
    split_input_->position = common::kNoPosition;
    if (context) split_input_->context = context;
}

std::unique_ptr<container::ByteSource> FileAccess::make_source() const {
    // Split-read comes before external_io when both are set, as in is_complete. The source refers
    // to *split_input_, so this object must outlive its readers.
    if (is_split_read()) return std::make_unique<SplitReadSource>(*split_input_);
    if (settings_.external_io == 0) return container::make_file_source(host_);
    return container::make_handle_source(host_, {.open = settings_.external_open_callback,
                                                 .openW = settings_.external_open_callbackW,
                                                 .seek = settings_.external_seek_callback,
                                                 .read = settings_.external_read_callback,
                                                 .close = settings_.external_close_callback,
                                                 .context = settings_.external_context,
                                                 .empty_read_ends = true});
}

}  // namespace splitter
