/*
 * Drives the whole application inside a test: starts and stops the global theApp, writes input
 * files into the test's folder, sends events to the window and reads back what it shows. SetUp
 * must come before Start so that the settings are already redirected. The accessors set out from
 * the application's main window, so they need a program that has started.
 */
#include "tests/AppHarness.h"

#include "app/MainFrame.h"
#include "app/VelmoraApp.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/StatusBar.h"
#include "res/Resource.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <filesystem>

namespace fs = std::filesystem;

void AppHarness::SetUp()
{
    fs::create_directory(m_dir.Path() / "settings");
    // Keeps the test away from the user's own settings; setPath affects only QSettings objects
    // created after it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(m_dir.File("settings")));
}

void AppHarness::TearDown()
{
    Stop();
}

BOOL AppHarness::Start(std::vector<std::string> arguments)
{
    theApp.SetArguments(std::move(arguments));
    return theApp.InitInstance();
}

void AppHarness::Stop()
{
    theApp.ExitInstance();
    // deleteLater leaves the deletion to an event loop, so it is forced here; otherwise old
    // objects could linger into the next start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string AppHarness::Write(const std::string& name, const CGeoFileBuilder& builder) const
{
    const std::string path = m_dir.File(name);
    CGeoFileBuilder::WriteFile(path, builder.Bytes());
    return path;
}

CMainFrame* AppHarness::Frame() const
{
    return static_cast<CMainFrame*>(theApp.m_pMainWnd);
}

QMainWindow* AppHarness::Window() const
{
    return static_cast<QMainWindow*>(Frame()->GetSafeHwnd());
}

CVelmoraDoc* AppHarness::Doc() const
{
    return static_cast<CVelmoraDoc*>(Frame()->GetActiveDocument());
}

CVelmoraView* AppHarness::View() const
{
    return static_cast<CVelmoraView*>(Frame()->GetActiveView());
}

std::string AppHarness::Title() const
{
    return Window()->windowTitle().toStdString();
}

std::string AppHarness::Pane(UINT nID) const
{
    const CStatusBar* bar = Frame()->GetControlBar(AFX_IDW_STATUS_BAR);
    return bar->GetPaneText(bar->CommandToIndex(nID));
}

std::vector<std::string> AppHarness::CellPanes() const
{
    return {Pane(ID_INDICATOR_CURSOR), Pane(ID_INDICATOR_HEIGHT), Pane(ID_INDICATOR_BLOCK)};
}

// Emits the signals of a menu opening and closing around the search, so that items updated on
// aboutToShow are current. Only the pop-ups' direct items are searched; the last match wins, and
// without one the result is null.
QAction* AppHarness::Item(UINT nID) const
{
    QAction* found = nullptr;
    for (QAction* popup : Window()->menuBar()->actions())
    {
        emit popup->menu()->aboutToShow();
        for (QAction* action : popup->menu()->actions())
        {
            if (!action->isSeparator() && action->data().toUInt() == nID)
                found = action;
        }
        emit popup->menu()->aboutToHide();
    }
    return found;
}

void AppHarness::DropFiles(const std::vector<std::string>& paths) const
{
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The drag must enter the window before the drop. sendEvent returns only after delivery, so
    // mime can live on the stack.
    QCoreApplication::sendEvent(Window(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &drop);
}

void AppHarness::Repaint() const
{
    // A failed ASSERT_TRUE returns from this method only: the view is not updated, and the calling
    // test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    View()->UpdateWindow();
}
