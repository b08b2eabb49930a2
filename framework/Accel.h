#pragma once

#include "base/Types.h"

// How an accelerator's key is meant: the flag bits of `ACCEL::fVirt`.
enum : BYTE
{
    FVIRTKEY = 0x01,  // `key` is a virtual-key code, not a character
    FNOINVERT = 0x02, // the menu is not flashed
    FSHIFT = 0x04,
    FCONTROL = 0x08,
    FALT = 0x10,
};

// Virtual-key codes of the keys that the accelerators use. Letter keys are their upper-case
// character codes ('O').
enum : WORD
{
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1 = 0x61,
    VK_NUMPAD2 = 0x62,
    VK_NUMPAD3 = 0x63,
    VK_NUMPAD4 = 0x64,
    VK_NUMPAD5 = 0x65,
    VK_NUMPAD6 = 0x66,
    VK_NUMPAD7 = 0x67,
    VK_NUMPAD8 = 0x68,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DIVIDE = 0x6F,
    VK_END = 0x23,
    VK_HOME = 0x24,
    // The function keys F1 .. F24 follow each other from here.
    VK_F1 = 0x70,
    VK_F5 = 0x74,
    VK_F8 = 0x77,
    VK_F24 = 0x87,
};

// One key of an accelerator table and the command that it issues.
struct ACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
