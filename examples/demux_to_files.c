// Lists the streams of a media file and writes each to a file of its own.
// usage: demux_to_files FILE OUTPUT_FOLDER
#include <kv_demux/mp2demux.h>
#include <stdarg.h>
#include <stdio.h>

// Durations are counted in ticks of 27 MHz. A program's streams beyond the first MAX_OUTPUTS are
// not written.
enum { MAX_OUTPUTS = 64, TICKS_PER_SECOND = 27000000 };

static void print_error(void* context, const char* format, ...) {
    va_list arguments;
    (void)context;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fputc('\n', stderr);
}

// An output whose chunk size is above 0 gets each unit through copy_bytes, and then the records that describe it.

static int32_t chunk_size(bufstream* output) {
    (void)output;
    return 65536;
}

// The count returned is what fwrite took, so it falls below `count` when the write fails.
static uint32_t write_unit(bufstream* output, uint8_t* bytes, uint32_t count) {
    return (uint32_t)fwrite(bytes, 1, count, (FILE*)output->state);
}

static int32_t ignore_record(bufstream* output, uint64_t offset, uint32_t id, void* record, uint32_t size) {
    (void)output, (void)offset, (void)id, (void)record, (void)size;
    return 0;
}

// The result serves both as the file's extension and as the format's name in the listing; a format
// without a case here is still written, as "bin".
static const char* extension_for(uint32_t format_code) {
    switch (format_code) {
        case KV_FORMAT_MPEG1_VIDEO: return "m1v";
        case KV_FORMAT_MPEG2_VIDEO: return "m2v";
        case KV_FORMAT_MPEG4_VIDEO: return "m4v";
        case KV_FORMAT_H263: return "h263";
        case KV_FORMAT_H264:
        case KV_FORMAT_H264_MVC: return "h264";
        case KV_FORMAT_HEVC: return "hevc";
        case KV_FORMAT_VC1: return "vc1";
        case KV_FORMAT_MPEG1_AUDIO:
        case KV_FORMAT_MPEG2_AUDIO: return "mpa";
        case KV_FORMAT_AAC_ADTS: return "aac";
        case KV_FORMAT_AAC_LATM: return "latm";
        case KV_FORMAT_AC3: return "ac3";
        case KV_FORMAT_EAC3: return "eac3";
        case KV_FORMAT_DTS: return "dts";
        default: return "bin";
    }
}

static void print_stream(const mp2dmux_stream_format_struct* format) {
    const mp2dmux_format_block* block = format->format_block;
    printf("%-4s %7.2f s", extension_for(format->format_code), (double)format->duration / TICKS_PER_SECOND);
    // The two comparisons rely on the numeric order of the format codes: those below
    // KV_FORMAT_MPEG1_AUDIO use the video part of the block, those from there to
    // KV_FORMAT_AES3_PCM the audio part. Later codes, and streams without a block, get no details.
    if (block && format->format_code < KV_FORMAT_MPEG1_AUDIO) {
        printf("  %u x %u", block->video.width, block->video.height);
    } else if (block && format->format_code <= KV_FORMAT_AES3_PCM) {
        printf("  %u Hz, %u channel(s)", block->audio.sample_rate, block->audio.channels);
    }
    putchar('\n');
}

// Returns 1 once the stream is added and 0 on a failure. The file is then left open in the
// output's state, for write_program to close.
static int add_output(mp2dmux_instance_t* demux, int32_t parser, mp2dmux_stream_settings* stream, const char* folder) {
    mp2dmux_stream_format_struct format;
    char name[4096];
    if (mp2DemuxGetStreamFormat(demux, &format, stream->program_index, stream->stream_index) != 0) return 0;
    printf("program %d, stream %d: ", stream->program_index, stream->stream_index);
    print_stream(&format);

    // Both indexes go into the name, since stream numbers start again at 0 in each program.
    snprintf(name, sizeof name, "%s/stream_%d_%d.%s", folder, stream->program_index, stream->stream_index,
             extension_for(format.format_code));
    *stream->output = (bufstream){.chunk_size = chunk_size, .copy_bytes = write_unit, .exchange_info = ignore_record};
    // This has to follow the assignment above, which clears the state, and precede
    // mp2DemuxAddStream, so that write_unit finds its file from the first unit on.
    stream->output->state = fopen(name, "wb");
    if (!stream->output->state) perror(name);
    return stream->output->state && mp2DemuxAddStream(demux, parser, stream) == 0;
}

// Each program gets a parser of its own, as the titles of a DVD must.
static int write_program(mp2dmux_instance_t* demux, int32_t program_index, const char* folder) {
    const mp2dmux_parser_settings parser_settings = {0};
    const int32_t parser = mp2DemuxNewParser(demux, &parser_settings);
    mp2dmux_program_info_struct program;
    // Zeroed so that the clean-up can tell an output that has a file from one that has none.
    bufstream outputs[MAX_OUTPUTS] = {0};
    int32_t count = 0;
    int32_t advance = 0;

    int ok = parser != 0 && mp2DemuxGetProgramInfo(demux, &program, program_index) == 0;
    // When add_output fails, the count still goes up before the loop ends, so the clean-up below
    // reaches that output's file too.
    for (; ok && count < (int32_t)program.stream_count && count < MAX_OUTPUTS; ++count) {
        mp2dmux_stream_settings stream = {
            .program_index = program_index, .stream_index = count, .output = &outputs[count]};
        ok = add_output(demux, parser, &stream, folder);
    }
    // A positive result means there is more to do, 0 ends the program and a negative one is an
    // error. Without streams nothing is pushed, and `advance` stays 0, which counts as success.
    while (ok && count > 0 && (advance = mp2DemuxPush(demux, parser)) > 0) {
    }

    // The parser goes before the files are closed, since its outputs write to them.
    if (parser != 0) mp2DemuxFreeParser(demux, parser);
    // fclose writes out what stdio still buffers, so its failure means that data was lost and
    // makes the program fail.
    while (count-- > 0)
        if (outputs[count].state && fclose((FILE*)outputs[count].state) != 0) ok = 0;
    return ok && advance == 0;
}

// Exits with 0 on success, 1 when something failed and 2 for a wrong number of arguments.
int main(int argc, char** argv) {
    const demux_callbacks_struct callbacks = {.error = print_error};
    const mp2dmux_settings settings = {0};
    mp2dmux_file_info_struct file;
    if (argc != 3) {
        fprintf(stderr, "usage: %s FILE OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }

    mp2dmux_instance_t* demux = mp2DemuxNew(&callbacks, NULL, &settings);
    int ok = mp2DemuxOpen(demux, NULL, argv[1]) == 0 && mp2DemuxGetFileInfo(demux, &file) == 0;
    // The first program that fails ends the loop, so later ones are not written.
    for (int32_t program = 0; ok && program < (int32_t)file.program_count; ++program)
        ok = write_program(demux, program, argv[2]);
    mp2DemuxFree(demux);

    if (!ok) fprintf(stderr, "%s: cannot take %s apart\n", argv[0], argv[1]);
    return !ok;
}
