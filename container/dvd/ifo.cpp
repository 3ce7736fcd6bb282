/*
 * Loads an IFO file whole into memory and answers from views into that buffer. read_ifo_file runs
 * load, identify and then the table search in that order, because identify settles the kind, which
 * decides where tables and attributes are looked up. read_title turns search entries into program
 * chains and adds to an entry count that outlives the call. build_vob_file_list holds the VOB
 * files present against the last VOBU sector that find_title_tables noted.
 */
#include "container/dvd/ifo.h"

#include <cstdio>

#include "container/mpeg/nav_packet.h"

namespace container {
namespace {

using common::ByteCursor;
using common::Bytes;
using common::drop;
using common::read_be16;
using common::read_be32;

// Fields of the file's first sector. The tables are given by their sectors.
constexpr size_t kMenuVobsField = 0xC0;
constexpr size_t kTitleVobsField = 0xC4;
// This offset and the next are the same: in the video manager's file it names the menu table, in a
// title set's the part table.
constexpr size_t kManagerMenuTableField = 0xC8;
constexpr size_t kPartTableField = 0xC8;
constexpr size_t kChainTableField = 0xCC;
constexpr size_t kMenuTableField = 0xD0;
constexpr size_t kVobuMapField = 0xE4;
constexpr size_t kMenuAttributes = 0x100;
constexpr size_t kTitleAttributes = 0x200;

/// A table begins with the count of its entries.
constexpr size_t kTableHeaderSize = 8;
constexpr size_t kSearchEntrySize = 8;

/// Nothing when the entries reach beyond the file.
std::optional<size_t> count_entries(Bytes table, size_t entry_size = kSearchEntrySize) {
    // An empty table is refused whatever its count, since the header alone takes 8 bytes. With 3
    // entries of 8 bytes the table needs 32.
    const size_t count = ByteCursor(table).u16();
    return table.size() >= kTableHeaderSize + count * entry_size ? std::optional(count) : std::nullopt;
}

Bytes search_entry(Bytes table, size_t index) {
    return table.subspan(kTableHeaderSize + index * kSearchEntrySize, kSearchEntrySize);
}

/// From what a search entry points at to the end of the file.
Bytes target_of(Bytes table, Bytes entry) {
    return drop(table, read_be32(&entry[4]));
}

std::optional<ProgramChain> read_chain(Bytes bytes) {
    if (bytes.size() < ProgramChain::kHeaderSize) return std::nullopt;
    const size_t playback_table = read_be16(&bytes[0xE8]);
    const size_t position_table = read_be16(&bytes[0xEA]);
    ProgramChain chain{bytes.first(ProgramChain::kHeaderSize)};
    if (playback_table == 0) return chain;
    // Byte 3 counts the cells: 3 of them take 72 bytes, which must end inside the file. The
    // position table is only checked for its offset, never read.
    const size_t size = bytes[3] * kCellEntrySize;
    if (position_table == 0 || position_table > bytes.size() || playback_table + size > bytes.size())
        return std::nullopt;
    chain.cells = bytes.subspan(playback_table, size);
    return chain;
}

// Counts the cells of the first angle block found in the chains. The modes none, first, inside,
// last give 3: the cell before the block leaves the count at 0, and last ends it. Without a last,
// the next none or first ends the block, or the end of the chain.
size_t count_angles(const std::vector<ProgramChain>& chains) {
    for (const ProgramChain& chain : chains) {
        size_t count = 0;
        for (size_t index = 0; index < chain.cell_count(); ++index) {
            const BlockMode mode = chain.cell(index).block_mode();
            if (count > 0 && (mode == BlockMode::none || mode == BlockMode::first)) break;
            if (count > 0 || mode == BlockMode::first) ++count;
            if (count > 0 && mode == BlockMode::last) break;
        }
        if (count > 0) return count;
    }
    return 1;
}

bool load(const common::Host& host, platform::PathView name, common::HostBuffer& image) {
    platform::File file;
    if (!file.open(name)) return host.refuse("IFO file not found");
    const std::optional<int64_t> size = file.seek_to_end();
    if (!size) return host.refuse("Unable to seek to the end of IFO file");
    // One whole sector lets the identifier, the fields and the attributes be read later at their
    // fixed offsets without further size checks.
    if (*size < kDvdSectorSize) return host.refuse("IFO file is too small");
    if (!file.seek(0)) return host.refuse("Unable to seek to the start of the IFO file");
    image = common::HostBuffer(host, static_cast<size_t>(*size), "Unable to allocate memory for the IFO file");
    // A read may deliver less than was asked, so the loop goes on with the rest; a file that ends
    // early is a failure.
    for (common::MutableBytes rest = image.bytes(); !rest.empty();) {
        const int64_t count = file.read(rest);
        if (count <= 0) return host.refuse("Unable to read from the IFO file");
        rest = rest.subspan(static_cast<size_t>(count));
    }
    return true;
}

constexpr bool is_digit(char character) {
    return character >= '0' && character <= '9';
}

constexpr int64_t from_bcd(int byte) {
    return (byte >> 4) * 10 + (byte & 0x0F);
}

}  // namespace

int64_t CellEntry::duration() const {
    constexpr int k25Hz = 1, k30Hz = 3;
    constexpr int64_t k25HzPeriod = 1'080'000, k30HzPeriod = 900'900;
    // The bytes hold hours, minutes, seconds and frames in decimal digits, with the frame rate in
    // the top two bits of the last. 00:00:02 followed by 0x45 is rate 1 and 5 frames: (25 * 2 + 5)
    // * 1,080,000 = 59,400,000 ticks.
    const int64_t seconds = (from_bcd(entry_[4]) * 60 + from_bcd(entry_[5])) * 60 + from_bcd(entry_[6]);
    const int64_t frames = from_bcd(entry_[7] & 0x3F);
    switch (entry_[7] >> 6) {
        case k25Hz: return (25 * seconds + frames) * k25HzPeriod;
        // Seconds are nominal here, 30 frames each, so one lasts 27,027,000 ticks against
        // 27,000,000 at 25 Hz.
        case k30Hz: return (30 * seconds + frames) * k30HzPeriod;
        default: return 0;
    }
}

std::optional<uint8_t> ProgramChain::audio_number(size_t index) const {
    const uint8_t control = header[0x0C + 2 * index];
    return (control & 0x80) != 0 ? std::optional<uint8_t>(control & 7) : std::nullopt;
}

std::optional<uint8_t> ProgramChain::subpicture_number(size_t index) const {
    // A number each for 4:3, wide, letterbox and pan-scan.
    const Bytes control = header.subspan(0x1C + 4 * index, 4);
    if ((control[0] & 0x80) == 0) return std::nullopt;
    for (const uint8_t byte : control)
        if (const uint8_t number = byte & 0x1F; number != 0) return number;
    // Number 0 looks like an unset byte, so it is the answer only when all four are zero. The
    // bytes 80 01 02 03 give 1.
    return 0;
}

std::optional<Ifo> Ifo::read_ifo_file(const common::Host& host, platform::PathView name, bool as_menu) {
    common::HostBuffer image;
    if (!load(host, name, image)) return std::nullopt;
    const FileName whole(name);
    Ifo ifo(host, std::move(image), whole.folder());
    if (!ifo.identify(whole.leaf(), as_menu)) return std::nullopt;
    if (!(ifo.is_menu() ? ifo.find_menu_tables() : ifo.find_title_tables())) return std::nullopt;
    // table_ already points into image_, so moving the object into the result must leave the
    // buffer's bytes at their address.
    return ifo;
}

size_t Ifo::audio_count() const {
    constexpr size_t kMaxCount = 8;
    // Four bits can say 15, but a chain's header has control words for 8 streams, after which
    // those of the subpictures begin.
    return std::min<size_t>(attributes()[3] & 0x0F, kMaxCount);
}

Bytes Ifo::audio_attributes(size_t index) const {
    return attributes().subspan(4 + index * kAudioAttributesSize, kAudioAttributesSize);
}

size_t Ifo::subpicture_count() const {
    constexpr size_t kMaxCount = 32;
    return std::min<size_t>(attributes()[0x55] & 0x3F, kMaxCount);
}

std::optional<Title> Ifo::read_title(size_t number) {
    // Tables can share their entries, so a small file can spell out far more than the 99 titles of a disc ever hold.
    constexpr size_t kMaxEntries = size_t{1} << 18;
    const Bytes table = chain_table(number);
    const std::optional<size_t> count = count_entries(table);
    bool is_sound = count.has_value();
    Title title;
    size_t entries = 0;
    for (size_t index = 0; is_sound && index < *count; ++index) {
        const Bytes entry = search_entry(table, index);
        // Of a block of chains for several parental levels, the first is taken.
        const bool is_alternative = static_cast<BlockMode>(entry[1] >> 6) > BlockMode::first;
        if (is_menu()) ++entries;
        // The low 7 bits hold the title's number. If no entry carries it, the result is still a
        // title, with no chains and one angle.
        if (is_alternative || (!is_menu() && (entry[0] & 0x7FU) != number)) continue;
        const std::optional<ProgramChain> chain = read_chain(target_of(table, entry));
        is_sound = chain.has_value();
        if (chain) entries += title.chains.emplace_back(*chain).cell_count();
    }
    title.angle_count = count_angles(title.chains);
    // The sum runs on over all calls, so the limit holds for the whole object: 100 cells with 3
    // angles add 300, and again when read again.
    entries_read_ += entries * title.angle_count;
    if (is_sound && entries_read_ <= kMaxEntries) return title;
    refuse_tables();
    return std::nullopt;
}

bool Ifo::build_vob_file_list(const FileSizer& size_of, FileList& files) const {
    constexpr int kLastPart = 9;
    const std::optional<FileName> first = vob_name(is_menu() ? 0 : 1);
    if (!first || !add_sized_file(*host_, size_of, first->view(), files)) return false;
    if (is_menu()) return true;
    for (int part = 2; part <= kLastPart; ++part) {
        const std::optional<FileName> name = vob_name(part);
        const std::optional<int64_t> size = name ? size_of(name->view()) : std::nullopt;
        if (!size) break;
        files.add_input_file(name->view(), *size);
    }
    // A last VOBU at sector 5000 calls for at least 4999 whole sectors in the list. Without a VOBU
    // map the sector stays 0 and the test passes.
    return files.total_size() / kDvdSectorSize + 1 >= last_vobu_sector_ ||
           host_->refuse("Not all VTS_%02d_*.VOB files were found", title_set_);
}

bool Ifo::refuse_tables() const {
    if (kind_ == IfoKind::video_manager) return host_->refuse("No VMGM present in the IFO file");
    return host_->refuse(is_menu() ? "No VTSM present in the IFO file" : "No VTS present in the IFO file");
}

bool Ifo::identify(const std::string& leaf, bool as_menu) {
    constexpr size_t kIdentifierSize = 12;
    const std::string_view identifier(reinterpret_cast<const char*>(image_.data()), kIdentifierSize);
    // kind_ keeps its initial video_manager here, whatever as_menu says.
    if (identifier == "DVDVIDEO-VMG") return true;
    if (identifier.starts_with("DVD_RTR_VMG") && is_digit(identifier.back()))
        return host_->refuse("VRO not yet implemented");
    // Nothing but its name, as in VTS_01_0.IFO, tells which title set the file belongs to.
    const bool has_number = leaf.size() > 5 && is_digit(leaf[4]) && is_digit(leaf[5]);
    if (identifier != "DVDVIDEO-VTS" || !has_number) return host_->refuse("Unknown IFO file");
    kind_ = as_menu ? IfoKind::title_set_menu : IfoKind::title_set;
    title_set_ = (leaf[4] - '0') * 10 + (leaf[5] - '0');
    return true;
}

bool Ifo::find_menu_tables() {
    table_ = table_at(kind_ == IfoKind::video_manager ? kManagerMenuTableField : kMenuTableField);
    title_count_ = count_entries(table_).value_or(0);
    // The count must be tested before chain_table(0), which reads the first entry of table_ and so
    // needs one to be there.
    return (field(kMenuVobsField) != 0 && title_count_ > 0 && count_entries(chain_table(0)).value_or(0) > 0) ||
           refuse_tables();
}

bool Ifo::find_title_tables() {
    constexpr size_t kAddressSize = 4;
    table_ = table_at(kChainTableField);
    bool is_sound = !table_.empty() && field(kTitleVobsField) != 0;
    if (field(kPartTableField) != 0) {
        const std::optional<size_t> count = count_entries(table_at(kPartTableField), kAddressSize);
        is_sound &= count.has_value();
        title_count_ = count.value_or(0);
    }
    if (field(kVobuMapField) != 0) {
        // The map begins with the offset of its own last byte.
        const Bytes map = table_at(kVobuMapField);
        const size_t size = size_t{ByteCursor(map).u32()} + 1;
        is_sound &= size <= map.size();
        // An offset of 11 makes a map of 12 bytes: 4 of header and two addresses, the last of them
        // at byte 8.
        if (is_sound && size >= 2 * kAddressSize) last_vobu_sector_ = read_be32(&map[size - kAddressSize]);
    }
    if (!is_sound) return host_->refuse("No VTS's present in the IFO file");
    return count_entries(table_).value_or(0) > 0 || refuse_tables();
}

/// From the sector that a field names to the end of the file; empty when there is no such table.
Bytes Ifo::table_at(size_t field_offset) const {
    const uint32_t sector = field(field_offset);
    return sector != 0 ? drop(image_.bytes(), sector * size_t{kDvdSectorSize}) : Bytes{};
}

Bytes Ifo::attributes() const {
    return image_.bytes().subspan(is_menu() ? kMenuAttributes : kTitleAttributes);
}

Bytes Ifo::chain_table(size_t number) const {
    // Menus take one step more than titles: table_ lists language units, and the chosen entry
    // points at that unit's own table of chains.
    return is_menu() ? target_of(table_, search_entry(table_, number < title_count_ ? number : 0)) : table_;
}

std::optional<FileName> Ifo::vob_name(int part) const {
    if (kind_ == IfoKind::video_manager) return folder_.joined(*host_, "VIDEO_TS.VOB");
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "VTS_%02d_%d.VOB", title_set_, part);
    return folder_.joined(*host_, +leaf);
}

}  // namespace container
