#pragma once

#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/ScrollInfo.h"
#include "framework/SingleDocTemplate.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <QAbstractScrollArea>
#include <QSize>
#include <QWidget>

#include <string>

// The map view in a top-level window of its own, on a document of the program's template, as
// the main frame holds them but without the frame: for the tests and benchmarks that paint the
// view and point at it. TView is CVelmoraView or a class that watches it.
template <class TView> class CViewHost
{
public:
    // Room around the view inside the window, so that the pointer can leave the view.
    static constexpr int MARGIN = 100;

    CViewHost() = default;
    CViewHost(const CViewHost&) = delete;
    CViewHost& operator=(const CViewHost&) = delete;

    // Makes the empty document and the view in the window, and gives the view its first
    // update, as the frame does; false when either cannot be made. The window stays hidden.
    bool Create()
    {
        m_pDoc = static_cast<CVelmoraDoc*>(m_template.OpenDocumentFile(nullptr));
        if (m_pDoc == nullptr || !m_view.Create(&m_window))
            return false;
        m_pDoc->AddView(&m_view);
        m_view.OnInitialUpdate();
        return true;
    }

    // Opens the file into the document; false when it does not open there.
    bool Open(const std::string& path)
    {
        return m_template.OpenDocumentFile(path.c_str()) == m_pDoc;
    }

    // Sizes the view so that its client area is exactly `size`, whatever frame and bars it
    // shows, with the margin around it; false when it cannot have that size. The bars come
    // and go with the client size, hence the repeat.
    bool SetClientSize(QSize size)
    {
        for (int i = 0; i < 4 && Client()->size() != size; ++i)
        {
            Area()->resize(Area()->size() + size - Client()->size());
            m_window.resize(Area()->size() + QSize(MARGIN, MARGIN));
        }
        return Client()->size() == size;
    }

    // Scrolls to picture pixel (x, y) at the client's top-left, as far as the bars allow.
    void SetPositions(int x, int y)
    {
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = x;
        m_view.SetScrollInfo(SB_HORZ, &info);
        info.nPos = y;
        m_view.SetScrollInfo(SB_VERT, &info);
    }

    CVelmoraDoc* Doc() const { return m_pDoc; }
    TView& View() { return m_view; }
    QWidget& Window() { return m_window; }
    QAbstractScrollArea* Area() const
    {
        return qobject_cast<QAbstractScrollArea*>(m_view.GetSafeHwnd());
    }
    QWidget* Client() const { return m_view.GetClientWidget(); }

private:
    CSingleDocTemplate m_template{IDR_MAINFRAME, LoadResourceString(IDR_MAINFRAME),
                                  &CreateDocumentObject<CVelmoraDoc>};
    CVelmoraDoc* m_pDoc = nullptr;
    QWidget m_window;
    TView m_view;
};
