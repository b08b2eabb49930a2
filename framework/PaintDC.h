#pragma once

#include "framework/Dc.h"

#include <QPainter>
#include <QWidget>

class CWnd;

namespace detail
{
// Holds the painter so that it exists before the CDC that draws with it.
struct PaintDCPainter
{
    explicit PaintDCPainter(QWidget* client) : m_clientPainter(client) {}
    QPainter m_clientPainter;
};
} // namespace detail

// Painting of a window's client area, inside its paint handler.
class CPaintDC : private detail::PaintDCPainter, public CDC
{
public:
    explicit CPaintDC(CWnd* wnd);
};
