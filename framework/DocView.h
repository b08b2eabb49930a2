#pragma once

#include "framework/CmdTarget.h"

class CDocument;

// The part of a view that belongs to its document: the link to it, the update hooks and the
// command route through it. It knows nothing of windows; the window layer's view derives from
// it (and from the window class, which shares the virtual CCmdTarget base).
class CDocView : public virtual CCmdTarget
{
public:
    CDocView() = default;
    CDocView(const CDocView&) = delete;
    CDocView& operator=(const CDocView&) = delete;
    // Leaves its document.
    ~CDocView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // The document was opened or created: the first update.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    // The document changed (CDocument::UpdateAllViews); pSender is the view that changed it.
    virtual void OnUpdate(CDocView* pSender, long lHint, void* pHint);

    // The view's own maps (through the derived classes), then its document's.
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

private:
    friend class CDocument;

    CDocument* m_pDocument = nullptr;
};
