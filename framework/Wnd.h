#pragma once

#include "framework/CmdTarget.h"
#include "framework/Geometry.h"

#include <QPointer>
#include <QWidget>

class CDC;

enum : int
{
    SW_HIDE = 0,
    SW_SHOW = 5,
};

// Mouse-message flags.
enum : UINT
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
};

// Key-message flags: a key of the cursor block (arrows, Home, End, Page Up...), not the same key
// of the numeric keypad, which it is with Num Lock off.
enum : UINT
{
    KF_EXTENDED = 0x0100,
};

// One notch of a mouse wheel, in the units of OnMouseWheel's zDelta.
enum : short
{
    WHEEL_DELTA = 120,
};

// A window of the program: a C++ object that owns a Qt widget, as a window object owns its
// handle. The widget's events arrive as the virtual OnXxx handlers (see WndBridge.h).
class CWnd : public virtual CCmdTarget
{
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    ~CWnd() override;

    // The widget, or null while there is no window.
    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    // Where the window paints and takes the mouse: the viewport of a scrolling window, else
    // the widget itself; null while there is no window.
    QWidget* GetClientWidget() const;

    // Destroys the widget; PostNcDestroy runs once it is gone.
    virtual BOOL DestroyWindow();

    // Asks for a repaint of the whole client area.
    virtual void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    void ShowWindow(int nCmdShow);
    // Centres over the owner when it is visible and not minimised, else on the screen.
    void CenterWindow();
    void MoveWindow(int x, int y, int width, int height, BOOL bRepaint = TRUE);
    void GetClientRect(CRect* rect) const;
    void SetCapture();
    static void ReleaseCapture();
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Window messages.
    virtual void OnPaint() {}
    virtual BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    virtual void OnSize(UINT, int, int) {}
    virtual void OnLButtonDown(UINT, CPoint) {}
    virtual void OnLButtonUp(UINT, CPoint) {}
    virtual void OnRButtonDown(UINT, CPoint) {}
    virtual void OnMouseMove(UINT, CPoint) {}
    // zDelta in 120ths of a wheel notch, positive away from the user. FALSE leaves the wheel
    // to the window's default (a scroll area scrolls).
    virtual BOOL OnMouseWheel(UINT, short, CPoint) { return FALSE; }
    virtual void OnKeyDown(UINT, UINT, UINT) {}
    virtual void OnKillFocus(CWnd*) {}
    virtual void OnCancelMode() {}
    virtual void OnHScroll(UINT, UINT, void*) {}
    virtual void OnVScroll(UINT, UINT, void*) {}
    virtual void OnDropFiles(const QStringList&) {}
    // The close box, Alt+F4 or a close request: destroys the window.
    virtual void OnClose() { DestroyWindow(); }

protected:
    // Takes the widget as this object's window; its destruction ends the window.
    void AttachWidget(QWidget* widget);
    // Deletes the widget at once, without PostNcDestroy: for a destructor that must take the
    // window away while the parts its signals reach still exist.
    void DeleteWidget();
    // Called once the window is gone; a window made on the heap deletes itself here.
    virtual void PostNcDestroy() {}

private:
    void OnWidgetDestroyed();

    QPointer<QWidget> m_hWnd;
    QMetaObject::Connection m_destroyedConnection;
};
