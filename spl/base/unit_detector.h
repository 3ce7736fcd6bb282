#pragma once

#include "spl/base/detector.h"

namespace SPL {

/// The base of a probe that goes through a stream's units one by one, and never back.
template <typename Parser>
class UnitDetector : public BaseStreamDetector {
public:
    virtual ~UnitDetector() = default;

protected:
    /// Has the units examined that are new in the window, until the stream is detected. Answers whether it is.
    bool Walk(common::Bytes window) {
        scanner_.ExtendData(window);
        for (common::Bytes unit; !detected_ && !(unit = scanner_.FindNext()).empty();)
            if (!Examine(unit, window.first(scanner_.GetUnitOffset())) && scanner_.WaitForMore()) break;
        return detected_;
    }

    /// `before` is the window up to the unit. False when the unit's header needs more data: unless the unit is whole
    /// already, it then comes again.
    virtual bool Examine(common::Bytes unit, common::Bytes before) = 0;

private:
    Parser scanner_;
};

}  // namespace SPL
