#pragma once

#include "tests/support/bit_writer.h"

namespace test {

/// A JPEG 2000 codestream of 64 x 48 with nothing but its SIZ marker segment to be read.
inline Data codestream(unsigned components, uint16_t rsiz = 0, size_t coded_size = 60) {
    BitWriter bits;
    bits.u32(0xFF4FFF51).u16(38 + 3 * components).u16(rsiz);
    bits.u32(64).u32(48).u32(0).u32(0).u32(64).u32(48).u32(0).u32(0).u16(components);
    return join({bits.data(), repeat({7, 1, 1}, components), filler(coded_size), {0xFF, 0xD9}});
}

}  // namespace test
