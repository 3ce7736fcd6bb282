/*
 * Reads the header of long-form sections, gathers a section from pieces and edits a table's
 * descriptors and entries. AccumulateSection parses the first piece to learn the size and then
 * fills section_, which Write puts out. The edits change `descriptors` and `entries` and leave the
 * gathered bytes as they are.
 */
#include "spl/ts/table.h"

namespace SPL_TS {

void TSTableEntry::SetDescriptors(common::Bytes loop) {
    descriptors[Loop::first].Parse(loop);
    descriptors[Loop::second].Clear();
}

bool TSTable::Parse(common::Bytes section) {
    Reset();
    SPL::BitstreamReader reader(section);
    table_id = reader.ReadBits(8);
    section_syntax_indicator = reader.ReadFlag();
    private_indicator = reader.ReadFlag();
    reader.SkipBits(2);
    section_length = reader.ReadBits(12);
    table_id_extension = reader.ReadBits(16);
    reader.SkipBits(2);
    version_number = reader.ReadBits(5);
    current_next_indicator = reader.ReadFlag();
    section_number = reader.ReadBits(8);
    last_section_number = reader.ReadBits(8);
    return Conclude(reader);
}

// The header's numbers and section_ are left alone; Parse overwrites the numbers straight after.
void TSTable::Reset() {
    BaseHeaderSimple::Reset();
    descriptors = {};
    entries.clear();
}

bool TSTable::AccumulateSection(common::Bytes& piece, bool first) {
    constexpr size_t kSizeThroughLength = 3;
    if (first) {
        // Comes before the header is read, so that after a bad one the pieces that follow are
        // refused.
        section_.Reserve(0);
        if (!Parse(piece)) return false;
        // The verdict is on a whole section, and so far there is only its header.
        BaseHeaderSimple::Reset();
        // section_length counts from behind itself: 13 makes a section of 16 bytes.
        section_.Reserve(kSizeThroughLength + section_length);
    } else if (section_.GetBytes().empty()) {
        return Refuse();
    }
    piece = piece.subspan(section_.Append(piece));
    return true;
}

void TSTable::AddDescriptor(const SPL::TSDescriptorBase& descriptor, Loop loop, bool replace) {
    descriptors[loop].Insert(descriptor, replace);
}

void TSTable::AddEntry(std::unique_ptr<TSTableEntry> entry, bool replace) {
    if (auto* place = replace ? FindEntry(entry->id, entry->sub_id) : nullptr) {
        *place = std::move(entry);
    } else {
        entries.push_back(std::move(entry));
    }
}

bool TSTable::AddEntryDescriptor(uint16_t id, uint16_t sub_id, const SPL::TSDescriptorBase& descriptor, Loop loop,
                                 bool replace) {
    const auto* entry = FindEntry(id, sub_id);
    if (entry) (*entry)->descriptors[loop].Insert(descriptor, replace);
    return entry != nullptr;
}

std::unique_ptr<TSTableEntry>* TSTable::FindEntry(uint16_t id, uint16_t sub_id) {
    // Zero is a wildcard in the stored entry, not in the request: an entry (5, 0) is found for (5,
    // 2), but an entry (5, 2) is not found for (5, 0). The first match wins, and the pointer holds
    // until `entries` changes.
    for (auto& entry : entries)
        if (entry->id == id && (entry->sub_id == sub_id || entry->sub_id == TSTableEntry::kAnySubId)) return &entry;
    return nullptr;
}

}  // namespace SPL_TS
