#pragma once

#include "framework/FrameWnd.h"
#include "imaging/DibImage.h"

#include <memory>

// The About window: the title picture with the program's version in its lower right corner, in
// a window without caption, only a thin sunken edge, centred over the main window. It closes at
// the first key press, left click or loss of the keyboard focus. The object lives on the heap
// and frees itself once its window is gone; nothing else holds it.
class CWndAbout : public CFrameWnd
{
public:
    CWndAbout();
    ~CWndAbout() override;

    // Shows the window of pNew, a new object on the heap, which is freed exactly once whatever
    // happens: by its window when it closes or cannot be made, here when there is no picture.
    static void ShowNew(CWndAbout* pNew);

    // Loads the picture, then makes, sizes, centres and shows the window, active and with the
    // keyboard focus. True when it is on screen. False when the picture cannot be loaded (no
    // window was made and the object is still the caller's) or the window cannot be made (the
    // object has freed itself already).
    bool CreateAndShow();

    void OnPaint() override;
    // The picture covers the whole client area: nothing to erase.
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnKillFocus(CWnd* pNewWnd) override;

protected:
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;

private:
    CDibImage m_picture;
    // Ends with the object, so that whoever watches it can tell whether it still exists.
    std::shared_ptr<const bool> m_pLifetime = std::make_shared<const bool>(true);
};
