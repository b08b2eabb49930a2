#pragma once

#include "platform/Types.h"

class QPainter;
class QWidget;

using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

enum : int
{
    COLOR_WINDOW = 5,
};

// Raster operations that the program uses.
enum : DWORD
{
    SRCCOPY = 0x00CC0020,
    PATCOPY = 0x00F00021,
};

// The system colours, from the application's palette.
COLORREF GetSysColor(int index);

class CBrush
{
public:
    explicit CBrush(COLORREF color) : m_color(color) {}
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
};

// A device context over a painter: the drawing calls that the program makes.
class CDC
{
public:
    explicit CDC(QPainter& painter) : m_painter(painter) {}

    QPainter& GetPainter() { return m_painter; }
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Selects a brush for PatBlt; returns the previous one (null at first).
    CBrush* SelectObject(CBrush* brush);
    // Fills a rectangle with the selected brush (PATCOPY is the only operation used).
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

private:
    QPainter& m_painter;
    CBrush* m_brush = nullptr;
};
