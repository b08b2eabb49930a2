#pragma once

#include "tests/AppHarness.h"
#include "tests/XTestInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

// A key with the modifiers held while it is sent.
struct KeyStroke
{
    unsigned long key;
    std::vector<unsigned long> held;
};

// The application on a real X server, driven by input sent through the server (XTest).
class XAppHarness : public AppHarness
{
protected:
    // Skips without a display that has XTest; otherwise starts the program on the file with its
    // window active and the pointer over the view. Call from SetUp, which stops on a skip or a
    // failure by itself.
    void StartOnX(const std::string& path)
    {
        if (!m_input.IsReady())
            GTEST_SKIP() << "no X display with XTest (run through xvfb_run.sh)";
        ASSERT_TRUE(Start({path}));
        ASSERT_TRUE(Activate(Window()));
        // Keys go where the X focus is; without a window manager the focus may follow the pointer.
        m_input.MoveTo(Global(QPoint(20, 20)));
    }

    static bool Activate(QWidget* window)
    {
        window->activateWindow();
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }

    // An item of a pop-up by its mnemonics, once the pop-up shows; waits for the pop-up to go.
    void Choose(unsigned long menu, unsigned long item)
    {
        m_input.Key(menu, {XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
        m_input.Key(item);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
    }

    // A point of the view's client area on the screen.
    QPoint Global(QPoint client) const
    {
        return static_cast<QAbstractScrollArea*>(View()->GetSafeHwnd())
            ->viewport()
            ->mapToGlobal(client);
    }

    CXTestInput m_input;
};
