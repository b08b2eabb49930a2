#include "platform/PaintDC.h"

#include "platform/Wnd.h"

#include <QAbstractScrollArea>

namespace
{

QWidget* ClientOf(CWnd* wnd)
{
    QWidget* widget = wnd->GetSafeHwnd();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

} // namespace

CPaintDC::CPaintDC(CWnd* wnd) : detail::PaintDCPainter(ClientOf(wnd)), CDC(m_clientPainter) {}
