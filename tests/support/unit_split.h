#pragma once

#include "tests/support/bit_writer.h"
#include "tests/support/manager_feed.h"

namespace test {

/// Expects a stream made of these units to come apart into them again, whatever the size of its pieces.
inline void expect_units(const ManagerFeed::Settings& settings, const std::vector<Data>& units) {
    for (size_t piece_size : {size_t{1}, size_t{7}, SIZE_MAX}) {
        ManagerFeed feed(settings);
        std::vector<Data> found;
        for (const FedUnit& unit : feed.feed(join(units), piece_size).units) found.push_back(unit.bytes);
        EXPECT_EQ(found, units) << "in pieces of " << piece_size;
    }
}

/// The format record that probing a stream gives; an empty one when the stream is not recognised.
inline parser_manager::init_struct probe_format(common::FormatCode code, const Data& stream) {
    return ManagerFeed(ManagerFeed::probing(code)).feed(stream, 5).format.value_or(parser_manager::init_struct{});
}

inline Data config_of(const parser_manager::init_struct& format) {
    return {format.Config().begin(), format.Config().end()};
}

}  // namespace test
