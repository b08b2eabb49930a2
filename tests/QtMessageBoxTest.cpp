// The Qt message box and the busy cursor together: the box shows the arrow over the busy cursor
// of the step that raised it, and the step's cursor comes back once the box is answered.
#include "framework/QtMessageBox.h"
#include "base/MessageBox.h"
#include "framework/QtWaitCursor.h"
#include "framework/WaitCursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{

// The shape of the override cursor, or none when no override cursor is up.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (cursor == nullptr)
        return std::nullopt;
    return cursor->shape();
}

// Presses OK on the next message box as soon as it runs, and notes the cursor shown over it.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { AnswerOpenBox(); });
        m_poll.start(5);
    }

    bool m_bAnswered = false;
    std::optional<Qt::CursorShape> m_shapeOverBox;

private:
    void AnswerOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || m_bAnswered)
            return;
        m_bAnswered = true;
        m_shapeOverBox = OverrideShape();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer m_poll;
};

class QtMessageBoxCursor : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previousBoxes = AfxSetMessageBoxHost(&m_boxes);
        m_previousCursor = AfxSetWaitCursorHost(&m_waitCursor);
    }
    void TearDown() override
    {
        AfxSetWaitCursorHost(m_previousCursor);
        AfxSetMessageBoxHost(m_previousBoxes);
    }

private:
    CQtMessageBox m_boxes{"Kaldris ][ GeoData viewer"};
    CQtWaitCursor m_waitCursor;
    IMessageBoxHost* m_previousBoxes = nullptr;
    IWaitCursorHost* m_previousCursor = nullptr;
};

TEST_F(QtMessageBoxCursor, ShowsTheArrowOverTheBusyCursorAndGivesItBackAfterwards)
{
    for (int nBusyScopes : {0, 1, 2})
    {
        std::vector<std::unique_ptr<CWaitCursor>> busy;
        for (int i = 0; i < nBusyScopes; ++i)
            busy.push_back(std::make_unique<CWaitCursor>());
        const std::optional<Qt::CursorShape> before = OverrideShape();

        BoxAnswerer answerer;
        EXPECT_EQ(AfxMessageBox("File saved\r\n\"/tmp/region_0.raw\"", MB_ICONINFORMATION), IDOK);
        ASSERT_TRUE(answerer.m_bAnswered) << nBusyScopes;
        EXPECT_EQ(answerer.m_shapeOverBox, Qt::ArrowCursor) << nBusyScopes;
        EXPECT_EQ(OverrideShape(), before) << nBusyScopes;
        EXPECT_EQ(before, nBusyScopes > 0 ? std::optional(Qt::WaitCursor) : std::nullopt);

        busy.clear();
        EXPECT_EQ(OverrideShape(), std::nullopt) << nBusyScopes;
    }
}

} // namespace
