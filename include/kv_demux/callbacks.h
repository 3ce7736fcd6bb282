/// @file
/// What a host lends to an instance: its allocator, its message sinks and its file access.
///
/// Every callback runs on the thread of the call that caused it. A callback must not call back into the instance that
/// is calling it, and must not throw or jump out of the library.
#pragma once

#include <stdint.h>

#include "kv_demux/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/// The first argument of mp2DemuxNew and mpegDemuxNew, which copy it. The record and each of its slots may be null.
typedef struct demux_callbacks_struct {
    /// The first argument of every callback here and in mp2dmux_aux_callbacks_struct.
    void* context;
    /// Returns `size` bytes, aligned as by malloc, or null. Unless both `allocate` and `release` are set, the C
    /// runtime's malloc and free stand in for both.
    void* (*allocate)(void* context, uint64_t size);
    /// Takes back what `allocate` returned.
    void (*release)(void* context, void* memory);
    uint8_t reserved0[24];
    /// Says why a call fails, in English, with the format and arguments of printf.
    void (*error)(void* context, const char* format, ...);
    /// Follows the building of an index from 0 to 100 percent. `format` and `value` make a line for printf.
    void (*progress)(void* context, int32_t percent, const char* format, int32_t value);
    /// Reports trouble that the call gets past, with the format and arguments of printf.
    void (*warning)(void* context, const char* format, ...);
    /// Announces a long operation, such as "Building index...".
    void (*info)(void* context, const char* text);
    uint8_t reserved1[144];
} demux_callbacks_struct;
KV_DEMUX_ASSERT_SIZE(demux_callbacks_struct, 224);

/// File access through the host, with handles as wide as a pointer; see mp2dmux_settings.
///
/// Each parser opens the input for itself, so several handles can be open at once. At least one of the two open
/// callbacks and all the others must be set.
typedef struct external_io_settings {
    /// Opens a file by the 8-bit name given to mp2DemuxOpen and stores its handle. Returns 0 on success.
    int32_t (*pfn_kv_external_open)(void* context, const char* name, void** handle);
    /// The same by the UTF-16 name given to mp2DemuxOpenW.
    int32_t (*pfn_kv_external_openW)(void* context, const uint16_t* name, void** handle);
    /// Moves to a byte position counted from the start of the file. Returns 0 on success.
    int32_t (*pfn_kv_external_seek)(void* context, void* handle, int64_t position);
    /// Reads up to `length` bytes. Returns their number, 0 at the end of the file and a negative value on failure.
    int32_t (*pfn_kv_external_read)(void* context, void* handle, uint8_t* buffer, uint32_t length);
    /// Closes the file whose handle is at `handle`.
    void (*pfn_kv_external_close)(void* context, void** handle);
    /// The size of the input in bytes.
    int64_t file_size;
    /// The first argument of the five callbacks.
    void* context;
} external_io_settings;
KV_DEMUX_ASSERT_SIZE(external_io_settings, 56);

#pragma pack(pop)

#ifdef __cplusplus
}
#endif
