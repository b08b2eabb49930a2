#pragma once

#include "tests/AppHarness.h"
#include "tests/XTestInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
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

// What the screen showed of a window and what its widgets held then, both in the frame's
// coordinates.
struct WindowGrab
{
    QImage screen;
    QImage held;
    QPoint client;

    static WindowGrab Of(QWidget* window)
    {
        const QRect frame = window->frameGeometry();
        return {window->screen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .toImage(),
                window->grab().toImage(), window->mapToGlobal(QPoint(0, 0)) - frame.topLeft()};
    }

    // The sampled pixels of the widgets that the screen shows otherwise, those in skip left out.
    int StalePixels(QRect skip = {}) const
    {
        int nStale = 0;
        for (int y = 0; y < held.height(); y += 3)
        {
            for (int x = 0; x < held.width(); x += 3)
            {
                const QPoint at = QPoint(x, y) + client;
                if (!skip.contains(at) && screen.pixel(at) != held.pixel(x, y))
                    ++nStale;
            }
        }
        return nStale;
    }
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
