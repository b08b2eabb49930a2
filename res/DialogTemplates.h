#pragma once

#include "base/Types.h"

#include <span>

// A rectangle in dialog units: horizontal units are a quarter of the dialog font's average
// character width, vertical units an eighth of its height.
struct DialogRect
{
    int x;
    int y;
    int cx;
    int cy;
};

struct DialogFont
{
    const char* face;
    int pointSize;
    int weight;
    bool italic;
    BYTE charSet;
};

// One control of a dialog template, in the template's order.
struct DialogControl
{
    UINT id;
    const char* className;
    const char* text;
    DWORD style;
    DialogRect rect;
};

struct DialogTemplate
{
    DWORD style;
    DWORD exStyle;
    DialogRect rect;
    const char* title;
    DialogFont font;
    std::span<const DialogControl> controls;

    // The control with that id, or null.
    const DialogControl* FindControl(UINT id) const;
};

// Dialog template `id`, or null when there is no such dialog.
const DialogTemplate* LoadResourceDialog(UINT id);
