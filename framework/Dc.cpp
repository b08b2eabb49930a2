/*
 * Fills rectangles through a QPainter, turning COLORREF values into QColor, and reads palette
 * colours back as COLORREF.
 */
#include "framework/Dc.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace
{

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    // Any index other than COLOR_WINDOW gets the palette's Window colour.
    const QColor color =
        index == COLOR_WINDOW ? palette.color(QPalette::Base) : palette.color(QPalette::Window);
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
               static_cast<BYTE>(color.blue()));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    m_painter.fillRect(x, y, cx, cy, ToQColor(color));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    // The brush is borrowed, not copied, so it must outlive its selection.
    CBrush* previous = m_brush;
    m_brush = brush;
    return previous;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD)
{
    // Without a selected brush nothing is painted.
    if (!m_brush)
        return FALSE;
    m_painter.fillRect(x, y, width, height, ToQColor(m_brush->GetColor()));
    return TRUE;
}
