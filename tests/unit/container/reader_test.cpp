/*
 * Checks the reader over joined files, a host's file handle and an external I/O interface. The
 * content is a function of the position, so the expected byte can be computed anywhere and huge
 * files need no storage. A random walk mixes the reader's operations and compares the bytes shown
 * and the positions reached with the expected ones; a last test makes a read fail.
 */
#include "container/input/reader.h"

#include <gmock/gmock.h>

#include <random>

#include "tests/support/hosts.h"
#include "tests/support/temp_folder.h"

namespace container {
namespace {

uint8_t byte_at(int64_t position) {
    // The product wraps modulo 2^64 and its top byte is kept: position 1 gives 0x9E, position 2
    // gives 0x3C.
    return static_cast<uint8_t>(static_cast<uint64_t>(position) * 0x9E3779B97F4A7C15 >> 56);
}

struct PatternFile : test::MemoryFile {
    explicit PatternFile(int64_t size) : length(size) {}
    int64_t size() const override { return length; }
    void fill(int64_t position, std::span<uint8_t> buffer) const override {
        for (uint8_t& byte : buffer) byte = byte_at(position++);
    }

    int64_t length;
};

class ReaderTest : public testing::Test {
protected:
    std::unique_ptr<ByteSource> handle_source(test::MemoryFile& file) {
        using test::MemoryFile;
        return make_handle_source(host, {MemoryFile::open, MemoryFile::open_wide, MemoryFile::seek, MemoryFile::read,
                                         MemoryFile::close, &file, /*empty_read_ends=*/true});
    }

    /// Peeks, consumes, skips, seeks and sleeps at random over the last `span` bytes, and checks every byte it sees.
    void wander(std::unique_ptr<ByteSource> source, size_t buffer_size, int64_t span) {
        SCOPED_TRACE(buffer_size);
        Reader reader(host, files, std::move(source), buffer_size);
        ASSERT_TRUE(reader.open());
        const int64_t size = files.total_size();
        std::mt19937 random(buffer_size);
        // Starts at the end, which makes the first round seek.
        int64_t position = size;
        for (int round = 0; round < 600; ++round) {
            if (position >= size || random() % 8 == 0) {
                // Needs a span from 1 to the size of the data, else the position could turn
                // negative.
                position = size - 1 - static_cast<int64_t>(random() % span);
                ASSERT_TRUE(reader.seek(position));
            }
            const size_t wanted = 1 + random() % 300;
            const common::Bytes bytes = reader.peek(wanted);
            // A peek may show more than was asked for, but less only where the data ends.
            ASSERT_GE(std::ssize(bytes), std::min<int64_t>(wanted, size - position));
            ASSERT_LE(std::ssize(bytes), size - position);
            for (int64_t index = 0; index < std::ssize(bytes); ++index)
                ASSERT_EQ(bytes[index], byte_at(position + index));

            const size_t step = random() % 700;
            // Consume covers bytes already shown; longer steps have to skip. A skip may run past
            // the end, which is no failure, and the next round then seeks back.
            step <= bytes.size() ? reader.consume(step) : reader.skip_bytes(step);
            position += static_cast<int64_t>(step);
            if (random() % 8 == 0) {
                reader.sleep();
                ASSERT_TRUE(reader.wake());
            }
            ASSERT_EQ(reader.position(), position);
            ASSERT_FALSE(reader.failed());
        }
    }

    static constexpr size_t kBufferSizes[] = {1, 7, 188, 1000, 65536};

    // Declared in order of use: the host takes the recorder's callbacks, and the file list takes
    // the host.
    test::RecordingHost recording;
    common::Host host{&recording.callbacks};
    FileList files{host};
};

TEST_F(ReaderTest, JoinsFilesWithAnyBufferSize) {
    const test::TempFolder folder;
    // The short files let one peek of up to 300 bytes span four files with data and an empty one.
    for (const int size : {1500, 0, 1, 90, 2000}) {
        std::string content;
        for (int index = 0; index < size; ++index) content += static_cast<char>(byte_at(files.total_size() + index));
        files.add_input_file(folder.write(std::to_string(files.count()), content).string().c_str(), size);
    }
    for (const size_t buffer_size : kBufferSizes) wander(make_file_source(host), buffer_size, files.total_size());
}

TEST_F(ReaderTest, ReadsThroughTheHostInShortPiecesBeyondFourGibibytes) {
    // The walk seeks to the last 4000 bytes, from 2^32 - 2000 on, so it works on both sides of the
    // 32-bit limit.
    PatternFile file((int64_t{1} << 32) + 2000);
    files.add_input_file(u"wide", file.size());
    for (const uint32_t longest_read : {1U, 50U, UINT32_MAX}) {
        file.longest_read = longest_read;
        for (const size_t buffer_size : kBufferSizes) {
            wander(handle_source(file), buffer_size, 4000);
            wander(make_external_io_source(host, file.external_io()), buffer_size, 4000);
        }
    }
}

TEST_F(ReaderTest, AFailedReadLastsUntilTheNextSeek) {
    PatternFile file(1000);
    files.add_input_file("name", file.size());
    Reader reader(host, files, handle_source(file), 100);
    ASSERT_TRUE(reader.open());
    reader.consume(reader.peek(1).size());

    // What the first peek showed is consumed, so the next one has to call the file, and that call
    // is set to fail.
    file.failing_call = file.calls;
    EXPECT_TRUE(reader.peek(1).empty());
    EXPECT_TRUE(reader.peek(1).empty());
    EXPECT_EQ(reader.shortfall(), Step::error);

    ASSERT_TRUE(reader.seek(999));
    EXPECT_THAT(reader.peek(2), testing::ElementsAre(byte_at(999)));
    // One byte was left where two were asked for, so the shortfall is now the end and no longer
    // the error.
    EXPECT_EQ(reader.shortfall(), Step::end_of_data);
}

}  // namespace
}  // namespace container
