/// @file
/// The macros that every header of the library rests on.
#pragma once

/// Marks a function of the shared library. KV_DEMUX_BUILDING is defined only while the library itself is compiled.
#if defined(_WIN32) && defined(KV_DEMUX_BUILDING)
#define KV_DEMUX_API __declspec(dllexport)
#elif defined(_WIN32)
#define KV_DEMUX_API __declspec(dllimport)
#else
#define KV_DEMUX_API __attribute__((visibility("default")))
#endif

/// Stops the compilation when a record does not have the size that the library was built with. Records are packed,
/// little-endian and hold 64-bit pointers.
#ifdef __cplusplus
#define KV_DEMUX_ASSERT_SIZE(type, size) static_assert(sizeof(type) == (size), #type " must have " #size " bytes")
#else
#define KV_DEMUX_ASSERT_SIZE(type, size) typedef char kv_size_of_##type[sizeof(type) == (size) ? 1 : -1]
#endif
