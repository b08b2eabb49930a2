/*
 * Opens a painter on the client widget for the object's lifetime.
 */
#include "framework/PaintDC.h"

#include "framework/Wnd.h"

CPaintDC::CPaintDC(CWnd* wnd) : detail::PaintDCPainter(wnd->GetClientWidget()), CDC(m_clientPainter)
{
}
