// The About window, opened from the real main window: its picture and version text, where it
// sits, what closes it, and that its object is freed exactly once on every path.
#include "app/VersionInfo.h"
#include "app/WndAbout.h"
#include "imaging/DibImage.h"
#include "res/Resource.h"
#include "res/ResourceFiles.h"
#include "tests/AppHarness.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The compiled-in images leave and come back, as a missing bitmap resource would. (Outside any
// namespace: the macros declare the resource functions where they stand.)
void UnregisterResourceImages()
{
    Q_CLEANUP_RESOURCE(res_images);
}

// Has to follow each UnregisterResourceImages, since the registration holds for the whole process
// and later tests load the picture too.
void RegisterResourceImages()
{
    Q_INIT_RESOURCE(res_images);
}

namespace
{

// Left, top, width and height in the picture's own pixels: columns 527 to 589 and rows 214 to 233.
constexpr QRect VERSION_BOX(527, 214, 63, 20);
constexpr QSize PICTURE_SIZE(600, 250);

// Counts the About objects alive; can make its window fail to be created.
class CCountedAbout : public CWndAbout
{
public:
    explicit CCountedAbout(bool bFailCreate = false) : m_bFailCreate(bFailCreate) { ++s_nLive; }
    ~CCountedAbout() override { --s_nLive; }

    // SetUp puts this back to 0, so an object leaked by one test is not counted in the next.
    static inline int s_nLive = 0;

protected:
    int OnCreate(CREATESTRUCT* lpCreateStruct) override
    {
        // A result of -1 from OnCreate tells the framework to give up the window.
        return m_bFailCreate ? -1 : CWndAbout::OnCreate(lpCreateStruct);
    }

private:
    bool m_bFailCreate;
};

// Takes the images away for one scope. The destructor brings them back even when an assertion
// leaves the test early.
class CMissingResourceImages
{
public:
    CMissingResourceImages() { UnregisterResourceImages(); }
    ~CMissingResourceImages() { RegisterResourceImages(); }
};

// The title picture as it is, with text drawn in its box as the plain window text would be.
QImage PictureWithText(const QString& text)
{
    CDibImage picture;
    const QByteArray bitmap = LoadResourceBitmap(IDB_ABOUT);
    picture.LoadFromResource(bitmap.constData(), static_cast<std::size_t>(bitmap.size()));
    // Painted returns the same format, so the two images can be compared as wholes.
    QImage image(picture.GetWidth(), picture.GetHeight(), QImage::Format_RGB32);
    QPainter painter(&image);
    picture.BlitTo(painter, 0, 0, picture.GetWidth(), picture.GetHeight(), 0, 0);
    // The result is compared with the window pixel by pixel, so font, size, colour and alignment
    // here must all agree with what the window draws.
    QFont font = QApplication::font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(VERSION_BOX, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return image;
}

class About : public AppHarness
{
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        CCountedAbout::s_nLive = 0;
        // When an assertion fails in SetUp, gtest skips the test body, so no test runs against a
        // main window that did not come up.
        ASSERT_TRUE(Start({}));
        ASSERT_TRUE(BecomesActive(Window()));
    }

    // The About window over the main window; null when there is none.
    QAbstractScrollArea* AboutWindow() const
    {
        // The parent tells the About window from other top-level scroll areas. The list also holds
        // hidden windows until they are deleted, so a test that expects null calls
        // DeleteClosedWindows first.
        QAbstractScrollArea* found = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            if (area && area->parentWidget() == Window())
                found = area;
        }
        return found;
    }

    // ShowNew takes over the new object, so nothing is deleted here. The check is an EXPECT
    // because gtest's ASSERT cannot be used in a function that returns a value; callers test the
    // result for null themselves.
    QAbstractScrollArea* OpenCounted()
    {
        CWndAbout::ShowNew(new CCountedAbout);
        QAbstractScrollArea* about = AboutWindow();
        EXPECT_TRUE(about && BecomesActive(about));
        return about;
    }

    // Waits until the window itself is the active window: a transient window and its owner count as
    // active together, so waiting for either's activation is no wait at all.
    static bool BecomesActive(QWidget* window)
    {
        // Runs the event loop while it waits and gives false when the time limit passes.
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }

    static void DeleteClosedWindows()
    {
        // deleteLater only posts an event that waits for the event loop. This delivers such events
        // for all objects at once, so the checks that follow see the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Grabs the viewport without the frame, so a pixel's position here is its position in the
    // picture and VERSION_BOX applies unchanged.
    static QImage Painted(QAbstractScrollArea* about)
    {
        return about->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(About, ShowsThePictureExactlyInACaptionlessWindowOverTheMainWindow)
{
    Item(ID_APP_ABOUT)->trigger();
    QAbstractScrollArea* about = AboutWindow();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(BecomesActive(about));

    EXPECT_EQ(about->viewport()->size(), PICTURE_SIZE);
    EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(about->frameShadow(), QFrame::Sunken);
    EXPECT_GT(about->frameWidth(), 0);
    // The frame adds its width on all four sides: with a width of 2, the 600 x 250 picture gives a
    // window of 604 x 254.
    EXPECT_EQ(about->size(), PICTURE_SIZE.grownBy(QMargins(1, 1, 1, 1) * about->frameWidth()));
    // Halving an odd difference in size rounds, so the centres may lie one pixel apart.
    EXPECT_LE(
        (about->frameGeometry().center() - Window()->frameGeometry().center()).manhattanLength(),
        1);
    EXPECT_TRUE(about->hasFocus());
}

TEST_F(About, DrawsATwoPixelSunkenEdgeAroundThePicture)
{
    Item(ID_APP_ABOUT)->trigger();
    QAbstractScrollArea* about = AboutWindow();
    ASSERT_NE(about, nullptr);
    // The coordinates below are written for a frame of 2 pixels, so any other width ends the test
    // here.
    ASSERT_EQ(about->frameWidth(), 2);
    EXPECT_EQ(about->viewport()->size(), PICTURE_SIZE);
    EXPECT_EQ(about->viewport()->geometry().topLeft(), QPoint(2, 2));

    const QImage shown = about->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), PICTURE_SIZE.grownBy(QMargins(2, 2, 2, 2)));
    const QPalette& palette = about->palette();
    const QRgb dark = palette.dark().color().rgb();
    const QRgb shadow = palette.shadow().color().rgb();
    const QRgb light = palette.light().color().rgb();
    const QRgb midlight = palette.midlight().color().rgb();
    // With equal colours a raised edge would look the same as a sunken one, and the checks below
    // would prove nothing.
    ASSERT_NE(dark, light);
    const int right = shown.width() - 1;
    const int bottom = shown.height() - 1;

    // Each line of the edge, away from the corners where two lines meet.
    struct Line
    {
        const char* what;
        QPoint from;
        QPoint step;
        int length;
        QRgb colour;
    };
    // In the 604 x 254 image, right is 603 and bottom is 253. The outer top line thus covers 600
    // pixels, x = 2 to 601 at y = 0, and the inner right line covers 250 pixels, y = 2 to 251 at x
    // = 602.
    const Line lines[] = {
        {"outer top", {2, 0}, {1, 0}, shown.width() - 4, dark},
        {"outer left", {0, 2}, {0, 1}, shown.height() - 4, dark},
        {"inner top", {2, 1}, {1, 0}, shown.width() - 4, shadow},
        {"inner left", {1, 2}, {0, 1}, shown.height() - 4, shadow},
        {"outer bottom", {2, bottom}, {1, 0}, shown.width() - 4, light},
        {"outer right", {right, 2}, {0, 1}, shown.height() - 4, light},
        {"inner bottom", {2, bottom - 1}, {1, 0}, shown.width() - 4, midlight},
        {"inner right", {right - 1, 2}, {0, 1}, shown.height() - 4, midlight},
    };
    for (const Line& line : lines)
    {
        // Counts the wrong pixels of a line instead of checking them singly, so a bad line gives
        // one message with its name.
        int nOther = 0;
        for (int i = 0; i < line.length; ++i)
            nOther += shown.pixel(line.from + line.step * i) != line.colour;
        EXPECT_EQ(nOther, 0) << line.what;
    }
}

TEST_F(About, DrawsTheVersionInBlackInsideItsBoxOnly)
{
    // The text comes from the running program's file; the viewer's own carries the same.
    EXPECT_EQ(CVersionInfo(nullptr).GetFileVersionString(), "0.8");
    EXPECT_EQ(CVersionInfo(GEOVIEW_PROGRAM).GetFileVersionString(), "0.8");

    Item(ID_APP_ABOUT)->trigger();
    QAbstractScrollArea* about = AboutWindow();
    ASSERT_NE(about, nullptr);
    const QImage painted = Painted(about);
    // Without text this is the bare picture, the measure for what the window has changed.
    const QImage bare = PictureWithText(QString());
    ASSERT_EQ(painted.size(), bare.size());

    int nOutside = 0;
    int nDark = 0;
    int nLighter = 0;
    for (int y = 0; y < painted.height(); ++y)
    {
        for (int x = 0; x < painted.width(); ++x)
        {
            const QRgb shown = painted.pixel(x, y);
            const QRgb picture = bare.pixel(x, y);
            if (!VERSION_BOX.contains(x, y))
                nOutside += shown != picture;
            else
            {
                nDark += qGray(shown) < 64;
                // Black text blended over the picture can only darken it, so a lighter pixel would
                // mean that a background was filled in first.
                nLighter += qGray(shown) > qGray(picture);
            }
        }
    }
    EXPECT_EQ(nOutside, 0) << "pixels changed outside the box";
    EXPECT_GT(nDark, 20) << "black text in the box";
    EXPECT_EQ(nLighter, 0) << "no background behind the text";
    EXPECT_EQ(painted, PictureWithText("Version 0.8"));
    // Shows that the comparison above is fine enough to notice a single changed digit.
    EXPECT_NE(painted, PictureWithText("Version 0.0"));
}

// Runs a table of acts, each on a window of its own, and checks both the widget and the C++ object
// afterwards: the two have separate lives, and either could outlast the other.
TEST_F(About, ClosesAtAKeyALeftClickOrLossOfFocusOnly)
{
    struct Case
    {
        const char* what;
        std::function<void(QAbstractScrollArea*)> act;
        bool bCloses;
    };
    const QPoint middle(300, 125);
    const Case cases[] = {
        {"key press", [](QAbstractScrollArea* about) { QTest::keyClick(about, Qt::Key_Space); },
         true},
        {"left click",
         [&](QAbstractScrollArea* about)
         { QTest::mouseClick(about->viewport(), Qt::LeftButton, {}, middle); },
         true},
        {"main window activated",
         [this](QAbstractScrollArea*)
         {
             Window()->activateWindow();
             EXPECT_TRUE(BecomesActive(Window()));
         },
         true},
        {"right click",
         [&](QAbstractScrollArea* about)
         { QTest::mouseClick(about->viewport(), Qt::RightButton, {}, middle); },
         false},
        {"mouse move",
         [&](QAbstractScrollArea* about)
         {
             QTest::mouseMove(about->viewport(), middle);
             // Earlier cases click at the same middle point, so the first move may change nothing;
             // the second, to (340, 145), makes sure that the pointer really moves.
             QTest::mouseMove(about->viewport(), middle + QPoint(40, 20));
         },
         false},
    };
    for (const Case& c : cases)
    {
        QAbstractScrollArea* about = OpenCounted();
        ASSERT_NE(about, nullptr) << c.what;
        // Becomes null when the widget is destroyed, whereas the plain pointer would be left
        // dangling after a case that closes the window.
        const QPointer<QAbstractScrollArea> watched(about);
        c.act(about);
        DeleteClosedWindows();
        EXPECT_EQ(watched.isNull(), c.bCloses) << c.what;
        EXPECT_EQ(CCountedAbout::s_nLive, c.bCloses ? 0 : 1) << c.what;
        // A window that rightly stayed open is closed with a key here, so the next case starts
        // with none and the count returns to 0.
        if (!watched.isNull())
        {
            EXPECT_TRUE(watched->isVisible()) << c.what;
            QTest::keyClick(watched.data(), Qt::Key_Escape);
            DeleteClosedWindows();
        }
        EXPECT_EQ(CCountedAbout::s_nLive, 0) << c.what;
    }
}

TEST_F(About, OpensAnewAfterClosing)
{
    Item(ID_APP_ABOUT)->trigger();
    const QPointer<QAbstractScrollArea> first(AboutWindow());
    ASSERT_FALSE(first.isNull());
    QTest::keyClick(first.data(), Qt::Key_Space);
    // The first window has to be gone before the second opens, or AboutWindow could find the old
    // one.
    DeleteClosedWindows();
    EXPECT_TRUE(first.isNull());

    Item(ID_APP_ABOUT)->trigger();
    QAbstractScrollArea* second = AboutWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->viewport()->size(), PICTURE_SIZE);
}

TEST_F(About, EveryFailureFreesTheObjectOnceAndShowsNothing)
{
    CWndAbout::ShowNew(new CCountedAbout(true));
    // Checked before any posted deletion is delivered, so ShowNew must have freed the object by
    // the time it returns.
    EXPECT_EQ(CCountedAbout::s_nLive, 0) << "the window that could not be made";
    {
        // The images are absent just inside this block, for both the direct call and the menu
        // command.
        const CMissingResourceImages missing;
        CWndAbout::ShowNew(new CCountedAbout);
        EXPECT_EQ(CCountedAbout::s_nLive, 0) << "the picture that could not be loaded";
        Item(ID_APP_ABOUT)->trigger();
    }
    DeleteClosedWindows();
    EXPECT_EQ(AboutWindow(), nullptr);
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(About, AnOpenWindowGoesWithTheMainWindow)
{
    ASSERT_NE(OpenCounted(), nullptr);
    // No posted deletions are delivered by the test afterwards: the object has to be freed by the
    // time Stop returns.
    Stop();
    EXPECT_EQ(CCountedAbout::s_nLive, 0);
}

} // namespace
