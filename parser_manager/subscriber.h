/*
 * Turns a published event into a call of one of two hooks, chosen by the event's state. The state
 * also decides the type as which the header is read, so a publisher must pair access_unit with
 * au_struct and format with init_struct. The hooks run inside Notify, before it returns.
 */
#pragma once

#include <functional>

#include "parser_manager/records.h"
#include "spl/base/stream.h"

namespace parser_manager {

enum class E_GenericParserState : uint8_t { access_unit, format };

/// Listens to a consumer, and hands what it publishes to the engine's two hooks.
class CEventSubscriber final : public SPL::BaseNotify {
public:
    using UnitHook = std::function<void(const au_struct&)>;
    using FormatHook = std::function<void(const init_struct&)>;

    CEventSubscriber(UnitHook on_unit, FormatHook on_format)
        : on_unit_(std::move(on_unit)), on_format_(std::move(on_format)) {}

    void Notify(const SPL::StreamStateHelper& source) override {
        const SPL::BaseEvent& event = source.GetCurrentEvent();
        if (event.GetState<E_GenericParserState>() == E_GenericParserState::access_unit) {
            on_unit_(event.GetHeader<au_struct>());
        } else {
            // Any state but access_unit ends up here.
            on_format_(event.GetHeader<init_struct>());
        }
    }

private:
    // Called without a check, and an empty std::function throws.
    UnitHook on_unit_;
    FormatHook on_format_;
};

}  // namespace parser_manager
