#pragma once

#include "base/Types.h"

#include <span>

// One entry of a pop-up menu: a command item, or a separator line (no text, id 0). In an item's
// text "&" marks the mnemonic and "\t" separates the key shown at the right.
struct MenuItem
{
    enum Kind
    {
        Command,
        Separator,
    };

    Kind kind;
    const char* text;
    UINT id;
    bool greyed;
};

// One pop-up of a menu bar, with its items from top to bottom.
struct MenuPopup
{
    const char* text;
    std::span<const MenuItem> items;
};
