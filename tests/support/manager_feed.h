// Drives a parser manager as the engine does.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "parser_manager/parser_manager.h"
#include "tests/support/seeds.h"

namespace test {

/// A published unit and its bytes.
struct FedUnit : parser_manager::au_struct {
    std::vector<uint8_t> bytes;
};

class ManagerFeed {
public:
    using Settings = parser_manager::parser_manager_settings_struct;

    explicit ManagerFeed(Settings settings)
        : manager({[this](const auto& unit) { take(unit); }, [this](const auto& found) { format = found; }},
                  with_host(settings)),
          settings_(settings) {}

    ~ManagerFeed() {
        const auto code = static_cast<uint32_t>(settings_.format.format);
        keep_as_seed("stream", fed_,
                     {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code),
                      static_cast<uint8_t>(settings_.stream_class), static_cast<uint8_t>(settings_.stream_type),
                      static_cast<uint8_t>(settings_.pes_output), static_cast<uint8_t>(settings_.es_input)});
    }

    /// Has the manager probe for the format, as during Open.
    static Settings probing(common::FormatCode code) { return {.defer_attach = true, .format = {.format = code}}; }

    /// One piece, as the container describes it.
    void put(common::Bytes bytes, parser_manager::es_data_info_struct piece = {}) {
        piece.file_pos = piece.packet_file_pos = std::ssize(fed_);
        fed_.insert(fed_.end(), bytes.begin(), bytes.end());
        ASSERT_TRUE(manager.PutData(piece, bytes));
        manager.FeedParser();
    }

    /// A whole stream without time stamps, and then its end.
    ManagerFeed& feed(common::Bytes bytes, size_t piece_size = SIZE_MAX) {
        for (; !bytes.empty(); bytes = common::drop(bytes, piece_size)) put(common::take(bytes, piece_size));
        manager.Flush();
        return *this;
    }

    /// One field of every unit, such as `&au_struct::size`.
    template <typename Field>
    std::vector<Field> each(Field parser_manager::au_struct::*field) const {
        std::vector<Field> values;
        for (const FedUnit& unit : units) values.push_back(unit.*field);
        return values;
    }

    common::Host host;
    parser_manager::demux_mp2_CParserManager manager;
    std::optional<parser_manager::init_struct> format;
    std::vector<FedUnit> units;
    /// The bytes that were announced as belonging to no unit.
    size_t lead_bytes = 0;

private:
    Settings with_host(Settings settings) {
        if (!settings.host) settings.host = &host;
        return settings;
    }

    void take(const parser_manager::au_struct& unit) {
        const common::Bytes bytes = common::take(manager.From(unit.stream_pos), unit.size);
        EXPECT_EQ(bytes.size(), unit.size);
        if (unit.size > 0) units.push_back({unit, {bytes.begin(), bytes.end()}});
        lead_bytes += unit.lead_bytes;
        manager.ReleaseBytes(unit.stream_pos + unit.lead_bytes + unit.size);
    }

    Settings settings_;
    std::vector<uint8_t> fed_;
};

}  // namespace test
