#pragma once

#include "base/Types.h"
#include "framework/Brush.h"

class QPainter;

enum : int
{
    COLOR_WINDOW = 5,
};

// The raster operation of PatBlt that the program uses.
enum : DWORD
{
    PATCOPY = 0x00F00021,
};

// The system colours, from the application's palette.
COLORREF GetSysColor(int index);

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
