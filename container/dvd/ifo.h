// The IFO file of a DVD's video manager or of a title set, which says where titles and menus lie in the VOB files.
#pragma once

#include <optional>
#include <vector>

#include "container/input/file_list.h"
#include "container/input/file_name.h"

namespace container {

enum class IfoKind : uint8_t { video_manager, title_set_menu, title_set };

constexpr size_t kCellEntrySize = 24;
constexpr size_t kAudioAttributesSize = 8;

enum class BlockMode : uint8_t { none, first, inside, last };

/// A view of an entry of a cell playback table.
class CellEntry {
public:
    explicit CellEntry(common::Bytes entry) : entry_(entry) {}

    /// The cells of an angle block stand for each other.
    BlockMode block_mode() const { return static_cast<BlockMode>(entry_[0] >> 6); }
    bool has_still_time() const { return entry_[2] != 0; }
    /// In ticks.
    int64_t duration() const;
    uint32_t first_sector() const { return common::read_be32(&entry_[8]); }
    uint32_t last_vobu_sector() const { return common::read_be32(&entry_[16]); }
    uint32_t last_sector() const { return common::read_be32(&entry_[20]); }

private:
    common::Bytes entry_;
};

/// A view of a program chain: cells in the order in which they play, and the streams that go with them.
struct ProgramChain {
    static constexpr size_t kHeaderSize = 236;
    static constexpr size_t kPaletteSize = 64;

    size_t cell_count() const { return cells.size() / kCellEntrySize; }
    CellEntry cell(size_t index) const { return CellEntry(cells.subspan(index * kCellEntrySize, kCellEntrySize)); }
    /// The number in the multiplex of one of the 8 audio or 32 subpicture streams; nothing when it is not available.
    std::optional<uint8_t> audio_number(size_t index) const;
    std::optional<uint8_t> subpicture_number(size_t index) const;
    common::Bytes palette() const { return header.subspan(164, kPaletteSize); }

    common::Bytes header;
    common::Bytes cells;
};

/// A title, or the menus of one language.
struct Title {
    std::vector<ProgramChain> chains;
    /// By the first angle block.
    size_t angle_count = 1;
};

/// Every view that it gives lies inside the file, and lasts as long as this object.
class Ifo {
public:
    /// Reads the file and finds its tables. A failure has been reported.
    static std::optional<Ifo> read_ifo_file(const common::Host& host, platform::PathView name, bool as_menu);

    bool is_menu() const { return kind_ != IfoKind::title_set; }
    /// Of titles, or of a menu's language units.
    size_t title_count() const { return title_count_; }
    bool has_mpeg1_video() const { return attributes()[0] >> 6 == 0; }
    size_t audio_count() const;
    common::Bytes audio_attributes(size_t index) const;
    size_t subpicture_count() const;

    /// Takes the number of a title, from 1, or of a language unit, from 0; one beyond the units stands for the first.
    /// Nothing when the tables are damaged, which has been reported.
    std::optional<Title> read_title(size_t number);
    /// Appends the VOB files. A failure has been reported.
    bool build_vob_file_list(const FileSizer& size_of, FileList& files) const;
    /// Reports that the tables of titles or menus make no sense, and answers false.
    bool refuse_tables() const;

private:
    Ifo(const common::Host& host, common::HostBuffer image, FileName folder)
        : host_(&host), image_(std::move(image)), folder_(std::move(folder)) {}

    bool identify(const std::string& leaf, bool as_menu);
    bool find_menu_tables();
    bool find_title_tables();
    uint32_t field(size_t offset) const { return common::read_be32(image_.data() + offset); }
    common::Bytes table_at(size_t field_offset) const;
    common::Bytes attributes() const;
    common::Bytes chain_table(size_t number) const;
    std::optional<FileName> vob_name(int part) const;

    const common::Host* host_;
    common::HostBuffer image_;
    FileName folder_;
    IfoKind kind_ = IfoKind::video_manager;
    int title_set_ = 0;
    /// That of the titles' program chains, or of the menus' language units, up to the end of the file.
    common::Bytes table_;
    size_t title_count_ = 1;
    uint32_t last_vobu_sector_ = 0;
    /// Of all titles so far, for each of their angles.
    size_t entries_read_ = 0;
};

}  // namespace container
