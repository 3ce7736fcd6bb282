// Long-form sections: ISO/IEC 13818-1 2.4.4.
#pragma once

#include <memory>

#include "spl/base/header.h"
#include "spl/ts/descriptor.h"

namespace SPL_TS {

/// Tables and their entries each have two descriptor loops.
enum class Loop : uint8_t { first, second };

class DescriptorLoops {
public:
    SPL::TSDescriptorsList& operator[](Loop loop) { return loop == Loop::first ? first_ : second_; }
    const SPL::TSDescriptorsList& operator[](Loop loop) const { return loop == Loop::first ? first_ : second_; }

private:
    SPL::TSDescriptorsList first_;
    SPL::TSDescriptorsList second_;
};

struct TSTableEntry {
    /// A sub id that matches every other.
    static constexpr uint16_t kAnySubId = 0;

    virtual ~TSTableEntry() = default;

    /// Makes a loop's descriptors the entry's only ones.
    void SetDescriptors(common::Bytes loop);
    [[nodiscard]] bool Write(SPL::ByteWriter& writer) const { return writer.WriteBytes(fixed_part); }
    /// With the descriptors.
    virtual size_t GetSize() const { return fixed_part.size() + descriptors[Loop::first].GetTotalSize(); }

    uint16_t id = 0;
    uint16_t sub_id = kAnySubId;
    /// The bytes before the descriptors, for an entry that is to be written.
    std::vector<uint8_t> fixed_part;
    DescriptorLoops descriptors;
};

class TSTable : public SPL::BaseHeaderSimple {
public:
    /// Reads the section's header.
    bool Parse(common::Bytes section);
    /// Drops the descriptors, the entries and the verdict.
    void Reset();

    /// Gathers a section, whose `first` piece must hold its header, and moves `piece` past the bytes that it took.
    bool AccumulateSection(common::Bytes& piece, bool first);
    /// Writes what has been gathered.
    [[nodiscard]] bool Write(SPL::ByteWriter& writer) const { return writer.WriteBytes(section_.GetBytes()); }

    // With `replace` the new descriptor or entry takes the place of the first that has its tag or its ids.
    void AddDescriptor(const SPL::TSDescriptorBase& descriptor, Loop loop, bool replace);
    void AddEntry(std::unique_ptr<TSTableEntry> entry, bool replace);
    /// False when no entry has the ids.
    bool AddEntryDescriptor(uint16_t id, uint16_t sub_id, const SPL::TSDescriptorBase& descriptor, Loop loop,
                            bool replace = false);

    static constexpr uint32_t kNoVersion = 32;

    uint32_t table_id = 0;
    bool section_syntax_indicator = false;
    bool private_indicator = false;
    uint32_t section_length = 0;
    uint32_t table_id_extension = 0xFFFF;
    uint32_t version_number = kNoVersion;
    bool current_next_indicator = false;
    uint32_t section_number = 0;
    uint32_t last_section_number = 0;
    DescriptorLoops descriptors;
    std::vector<std::unique_ptr<TSTableEntry>> entries;

private:
    std::unique_ptr<TSTableEntry>* FindEntry(uint16_t id, uint16_t sub_id);

    SPL::SectionBuffer section_;
};

}  // namespace SPL_TS
