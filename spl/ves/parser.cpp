/*
 * Picks the header parser for a video unit and returns the resulting event, or null for a start
 * code or an extension that it does not handle. Extensions take a second step, since their start
 * code alone does not name the header.
 */
#include "spl/ves/parser.h"

namespace SPL_VES {

SPL::BaseEvent* VESParserConsumer::OnUnit(int64_t position, common::Bytes unit, bool strict) {
    switch (StartCodeOf(unit)) {
        case StartCode::picture: return Recognise(picture_header_, position, unit);
        case StartCode::user_data: return Recognise(user_data_, position, unit);
        case StartCode::sequence_header: return Recognise(sequence_header_, position, unit);
        case StartCode::extension: return OnExtension(position, unit);
        case StartCode::sequence_end: return Recognise(sequence_end_, position, unit);
        case StartCode::group: return Recognise(gop_, position, unit, strict);
        default: return nullptr;
    }
}

SPL::BaseEvent* VESParserConsumer::OnExtension(int64_t position, common::Bytes unit) {
    // The identifier is in the byte after the start code. Without it ExtensionIdOf would answer
    // none, and the unit would be dropped instead of waited for.
    if (unit.size() == common::kStartCodeSize) return &need_more_data_;
    switch (ExtensionIdOf(unit)) {
        case ExtensionId::sequence: return Recognise(sequence_extension_, position, unit);
        case ExtensionId::sequence_display: return Recognise(display_extension_, position, unit, /*strict=*/true);
        case ExtensionId::picture_coding: return Recognise(coding_extension_, position, unit);
        default: return nullptr;
    }
}

}  // namespace SPL_VES
