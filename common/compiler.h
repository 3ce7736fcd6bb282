// Everything that depends on the compiler or the processor is named here.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#define KV_HAS_SSE2 1
#else
#define KV_HAS_SSE2 0
#endif

// Keeps a rare path out of the loop that calls it.
#if defined(_MSC_VER)
#define KV_NOINLINE __declspec(noinline)
#else
#define KV_NOINLINE __attribute__((noinline))
#endif
