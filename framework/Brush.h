/*
 * Packs a colour into one integer with red in the lowest byte, and wraps such a value as a brush.
 */
#pragma once

#include "base/Types.h"

using COLORREF = DWORD;

// RGB(0x12, 0x34, 0x56) gives 0x00563412; the top byte stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// A solid brush of one colour.
class CBrush
{
public:
    explicit CBrush(COLORREF color) : m_color(color) {}
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
};
