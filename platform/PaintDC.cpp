/*
 * Starts a painter on the window's client widget for the CDC to draw with.
 */
#include "platform/PaintDC.h"

#include "platform/Wnd.h"

CPaintDC::CPaintDC(CWnd* wnd) : detail::PaintDCPainter(wnd->GetClientWidget()), CDC(m_clientPainter)
{
}
