/*
 * Checks that CWndPrc goes without a window when no application exists or only a QCoreApplication
 * does, and that its calls, direct or through CProgressScope, can still be made.
 */
#include "app/WndPrc.h"
#include "base/ProgressScope.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Without a QApplication there are no windows: a step runs as it would in the command-line tool.

namespace
{

TEST(ProgressWindowWithoutApplication, StepRunsWithoutAWindow)
{
    // The other test's application is local to its body, so none is left here in whichever order
    // the two run.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(CWndPrc::Make()->HasWindow());

    const ProgressWindowFactory previous = AfxSetProgressWindowFactory(&CWndPrc::Make);
    {
        CProgressScope scope("Reading data file ...");
        for (int i = 0; i <= 255; ++i)
            scope.SetPercent(i * 100.0 / 255);
    }
    AfxSetProgressWindowFactory(previous);
}

TEST(ProgressWindowWithoutApplication, ACoreApplicationMakesNoWindowEither)
{
    int argc = 1;
    char name[] = "progress_noapp_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    CWndPrc wnd;
    EXPECT_FALSE(wnd.HasWindow());
    wnd.SetText("Analysing ...");
    wnd.SetPercent(50.0);
    wnd.OnCancel();
}

} // namespace
