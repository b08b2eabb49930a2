#pragma once

#include "base/Types.h"
#include "framework/CmdUI.h"

#include <span>
#include <type_traits>
#include <variant>

// One entry of class T's message map: the command ids first..last and their handler. A command
// handler of a single id takes nothing, one of a range takes the id; an update handler takes
// the item's CCmdUI, which carries the id.
template <class T> struct CommandEntry
{
    using CommandHandler = void (T::*)();
    using RangeHandler = void (T::*)(UINT);
    using UpdateHandler = void (T::*)(CCmdUI*);

    UINT first;
    UINT last;
    std::variant<CommandHandler, RangeHandler, UpdateHandler> handler;

    static constexpr CommandEntry Command(UINT nID, CommandHandler f) { return {nID, nID, f}; }
    static constexpr CommandEntry CommandRange(UINT nFirst, UINT nLast, RangeHandler f)
    {
        return {nFirst, nLast, f};
    }
    static constexpr CommandEntry UpdateUI(UINT nID, UpdateHandler f) { return {nID, nID, f}; }
    static constexpr CommandEntry UpdateUIRange(UINT nFirst, UINT nLast, UpdateHandler f)
    {
        return {nFirst, nLast, f};
    }

    bool Covers(UINT nID) const { return nID >= first && nID <= last; }
    bool IsUpdate() const { return std::holds_alternative<UpdateHandler>(handler); }

    void Run(T* self, UINT nID) const
    {
        if (const auto* f = std::get_if<CommandHandler>(&handler))
            (self->**f)();
        else
            (self->*std::get<RangeHandler>(handler))(nID);
    }

    void Update(T* self, CCmdUI* pCmdUI) const
    {
        (self->*std::get<UpdateHandler>(handler))(pCmdUI);
    }
};

// Looks nID up in one class's map, in the map's order: with pCmdUI null the first command entry
// that covers nID runs; with pCmdUI given the first update entry runs (or, while pCmdUI asks
// for a handler, a command entry only answers). Returns whether an entry took it; the caller
// then tries its base class.
template <class T>
BOOL DispatchCommand(T* self, std::type_identity_t<std::span<const CommandEntry<T>>> map, UINT nID,
                     CCmdUI* pCmdUI)
{
    const bool bWantUpdate = pCmdUI != nullptr && !pCmdUI->IsHandlerQuery();
    for (const CommandEntry<T>& entry : map)
    {
        if (!entry.Covers(nID) || entry.IsUpdate() != bWantUpdate)
            continue;
        if (pCmdUI == nullptr)
            entry.Run(self, nID);
        else if (bWantUpdate)
            entry.Update(self, pCmdUI);
        return TRUE;
    }
    return FALSE;
}
