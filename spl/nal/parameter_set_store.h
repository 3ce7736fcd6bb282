#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "spl/nal/rbsp.h"

namespace SPL_NAL {

/// The parameter sets of one kind, by their id. A set stays at its address until the store goes; a later one with its
/// id overwrites it there.
///
/// `Set` is a header class with `GetId()`, which is below `kIdCount` in a valid set. What it parses must depend on
/// nothing but the bits that it reads.
template <typename Set, size_t kIdCount>
class ParameterSetStore {
public:
    /// Null when there is none.
    const Set* Find(uint32_t id) const { return id < kIdCount && by_id_[id] ? &by_id_[id]->set : nullptr; }
    bool IsEmpty() const { return entries_.empty(); }

    /// Stores the set in a unit that the scanner found, and returns it; null when it is not valid. One that repeats a
    /// stored set is not parsed again.
    const Set* Parse(common::Bytes unit) {
        const common::Bytes nal_unit = NalUnitOf(unit);
        for (const auto& entry : entries_)
            if (!entry->bytes.empty() && std::ranges::equal(entry->bytes, nal_unit)) return &entry->set;

        Set set;
        const bool is_valid = set.Parse(unit);
        need_more_data_ = set.NeedMoreData();
        return is_valid ? &Store(set, nal_unit.size() <= kMaxRememberedSize ? nal_unit : common::Bytes{}) : nullptr;
    }
    /// Why Parse returned null.
    bool NeedMoreData() const { return need_more_data_; }

    /// Copies every set of the other store.
    void Import(const ParameterSetStore& other) {
        for (const auto& entry : other.entries_) Store(entry->set, entry->bytes);
    }

private:
    static constexpr size_t kMaxRememberedSize = common::kKiB;

    struct Entry {
        Set set;
        std::vector<uint8_t> bytes;
    };

    const Set& Store(const Set& set, common::Bytes bytes) {
        Entry*& entry = by_id_[set.GetId()];
        if (!entry) entry = entries_.emplace_back(std::make_unique<Entry>()).get();
        entry->bytes.assign(bytes.begin(), bytes.end());
        entry->set = set;
        return entry->set;
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::array<Entry*, kIdCount> by_id_{};
    bool need_more_data_ = false;
};

}  // namespace SPL_NAL
