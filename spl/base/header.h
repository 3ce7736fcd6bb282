#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL {

/// The base of every header class. Each adds `bool Parse(common::Bytes unit, ...)`, which takes the bytes from its
/// start code or sync word on, returns one of the verdicts below, and so answers true exactly when it is valid.
class BaseHeaderSimple {
public:
    /// Forgets the verdict; the fields stay.
    void Reset() { status_ = Status::none; }

    bool IsValid() const { return status_ == Status::valid; }
    /// The bytes end before the structure does.
    bool NeedMoreData() const { return status_ == Status::need_more_data; }
    /// The bytes are not this structure, and can be stepped over.
    bool IsInvalid() const { return status_ == Status::invalid; }

protected:
    bool Accept() { return Settle(Status::valid); }
    bool Wait() { return Settle(Status::need_more_data); }
    bool Refuse() { return Settle(Status::invalid); }
    /// The verdict of a reader that has been through the structure.
    bool Conclude(const BitstreamReader& reader) {
        return reader.IsOk() ? Accept() : reader.RanOut() ? Wait() : Refuse();
    }

private:
    enum class Status : uint8_t { none, valid, need_more_data, invalid };

    bool Settle(Status status) {
        status_ = status;
        return IsValid();
    }

    Status status_ = Status::none;
};

/// A reader that stands behind the unit's start code, which must be 00 00 01 and `code`.
template <typename StartCode>
BitstreamReader EnterUnit(common::Bytes unit, StartCode code,
                          BitstreamReader::Escaping escaping = BitstreamReader::Escaping::none) {
    BitstreamReader reader(unit, escaping);
    reader.Require(reader.ReadBits(32) == (0x100U | static_cast<uint8_t>(code)));
    return reader;
}

}  // namespace SPL
