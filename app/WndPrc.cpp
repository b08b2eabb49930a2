#include "app/WndPrc.h"

#include "app/EventHold.h"
#include "app/SmoothProgressBar.h"

#include "res/DialogTemplates.h"
#include "res/Resource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace
{

// How long a new window waits for the window system to show it, and how often it looks.
constexpr int EXPOSE_TIMEOUT_MS = 1000;
constexpr unsigned long EXPOSE_POLL_MS = 2;

// Widgets exist only on the thread of a running QApplication.
bool CanMakeWidgets()
{
    const QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

const QWidget* FindMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

int ScaleRounded(int units, int base, int divisor)
{
    return (units * base + divisor / 2) / divisor;
}

// Dialog units are a quarter of the dialog font's average character width across and an eighth
// of its height down.
QRect DialogUnitsToPixels(const DialogRect& rect, const QFontMetrics& font)
{
    const int baseX = font.averageCharWidth();
    const int baseY = font.height();
    return QRect(ScaleRounded(rect.x, baseX, 4), ScaleRounded(rect.y, baseY, 8),
                 ScaleRounded(rect.cx, baseX, 4), ScaleRounded(rect.cy, baseY, 8));
}

QRect KeptWithin(QRect window, const QRect& area)
{
    if (area.isEmpty())
        return window;
    window.moveLeft(std::clamp(window.left(), area.left(),
                               std::max(area.left(), area.right() + 1 - window.width())));
    window.moveTop(std::clamp(window.top(), area.top(),
                              std::max(area.top(), area.bottom() + 1 - window.height())));
    return window;
}

// Rounded half up; the bar stays at the ends of its range beyond them, and NaN counts as 0.
int PercentToPosition(double percent)
{
    if (!(percent > 0.0))
        return 0;
    if (percent >= 100.0)
        return 100;
    return static_cast<int>(percent + 0.5);
}

// Sees the window system report a window on screen. A window shown again may still read as
// exposed from before it was hidden, until the report of its hiding is taken, so only a report
// that comes after the show counts.
class CExposeWatch : public QObject
{
public:
    explicit CExposeWatch(QWindow& window) : m_window(window) { window.installEventFilter(this); }

    bool Exposed() const { return m_exposed; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_window.isExposed())
            m_exposed = true;
        return false;
    }

private:
    QWindow& m_window;
    bool m_exposed = false;
};

// A window can draw itself only once the window system has reported it on screen, and that
// report is an event. So the window waits for it, as a splash screen does; the window system
// keeps user input back meanwhile, and the hold keeps everything else away from the program's
// other windows, so that no code of the program runs inside the step. The exposure paints the
// whole window once; from then on its controls paint themselves at once, with no event loop.
void ShowExposed(QWidget& dialog)
{
    dialog.winId();
    const CExposeWatch watch(*dialog.windowHandle());
    dialog.show();
    const CEventHold hold(dialog);
    const QDeadlineTimer deadline(EXPOSE_TIMEOUT_MS);
    while (!watch.Exposed() && !deadline.hasExpired())
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!watch.Exposed())
            QThread::msleep(EXPOSE_POLL_MS);
    }
}

} // namespace

// The window of the last step, hidden, for the next one: making a window asks the X server
// about ten questions, each a round trip, and showing a made one again only some of them. It is
// deleted before the application's window system goes.
struct CWndPrc::Spare
{
    std::unique_ptr<QDialog> dialog;
    QLabel* text = nullptr;
    CSmoothProgressBar* progress = nullptr;

    static Spare& Kept()
    {
        static Spare spare;
        return spare;
    }
    static void Drop()
    {
        Spare& spare = Kept();
        delete spare.progress;
        spare = Spare();
        s_dropAdded = false;
    }

    // Drop is among the routines that the application runs when it ends.
    static inline bool s_dropAdded = false;
};

CWndPrc::CWndPrc()
{
    if (!TakeSpare() && !Create())
        return;
    m_progress->SetRange(0, 100);
    m_progress->SetPos(0);
    m_text->setText(QString());
    CenterWindow();
    ShowExposed(*m_dialog);
}

CWndPrc::~CWndPrc()
{
    if (KeepAsSpare())
        return;
    // The bar goes first, then the dialog window with the rest of its children.
    delete m_progress;
}

bool CWndPrc::TakeSpare()
{
    Spare& spare = Spare::Kept();
    if (!spare.dialog || !CanMakeWidgets())
        return false;
    m_dialog = std::move(spare.dialog);
    m_text = spare.text;
    m_progress = spare.progress;
    spare = Spare();
    SetOwner();
    return true;
}

bool CWndPrc::KeepAsSpare()
{
    Spare& spare = Spare::Kept();
    if (!m_dialog || spare.dialog || !CanMakeWidgets())
        return false;
    if (!Spare::s_dropAdded)
        qAddPostRoutine(&Spare::Drop);
    Spare::s_dropAdded = true;
    m_dialog->hide();
    spare.dialog = std::move(m_dialog);
    spare.text = m_text;
    spare.progress = m_progress;
    return true;
}

bool CWndPrc::HasWindow() const
{
    return m_dialog != nullptr;
}

void CWndPrc::SetPercent(double percent)
{
    if (!m_dialog)
        return;
    m_progress->SetPos(PercentToPosition(percent));
}

void CWndPrc::SetText(const char* text)
{
    if (!m_dialog)
        return;
    m_text->setText(QString::fromUtf8(text ? text : ""));
    m_text->repaint();
}

// Ends the dialog as a cancel does, but only hides it: QDialog::reject() closes the window,
// which takes its native window away, and the next step would have to make a new one.
void CWndPrc::OnCancel()
{
    if (!m_dialog)
        return;
    m_dialog->setResult(QDialog::Rejected);
    m_dialog->hide();
}

std::unique_ptr<IProgressWindow> CWndPrc::Make()
{
    return std::make_unique<CWndPrc>();
}

bool CWndPrc::Create()
{
    const DialogTemplate* dialog = LoadResourceDialog(IDD_PROGRESS);
    if (!dialog || !CanMakeWidgets())
        return false;
    // The pointer passes through the window, which takes no input anyway: the window beneath
    // keeps it, so that showing and hiding the window sends no leave and no entry there (on X
    // the toolkit asks the server about the input devices at every entry, and waits for each
    // answer).
    m_dialog = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::FramelessWindowHint |
                                                      Qt::WindowDoesNotAcceptFocus |
                                                      Qt::WindowTransparentForInput);
    m_dialog->setObjectName(QStringLiteral("CWndPrc"));
    m_dialog->setWindowTitle(QString::fromUtf8(dialog->title));
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    CreateControls(*dialog);
    SetOwner();
    return true;
}

void CWndPrc::CreateControls(const DialogTemplate& dialog)
{
    const QFontMetrics font(m_dialog->font());

    // A raised edge around the client area stands for the template's sizing border; the window
    // cannot be resized, since it processes no input.
    auto* edge = new QFrame(m_dialog.get());
    edge->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    const int border = edge->frameWidth();
    const QPoint client(border, border);
    const QSize clientSize = DialogUnitsToPixels(dialog.rect, font).size();
    edge->setGeometry(QRect(QPoint(), clientSize.grownBy(QMargins(0, 0, 2 * border, 2 * border))));
    m_dialog->setFixedSize(edge->size());

    const DialogControl* text = dialog.FindControl(IDC_PROGRESS_TEXT);
    m_text = new QLabel(QString::fromUtf8(text->text), edge);
    m_text->setObjectName(QString::number(text->id));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(DialogUnitsToPixels(text->rect, font).translated(client));

    const DialogControl* bar = dialog.FindControl(IDC_PROGRESS_BAR);
    m_progress = new CSmoothProgressBar(edge);
    m_progress->setObjectName(QString::number(bar->id));
    m_progress->setGeometry(DialogUnitsToPixels(bar->rect, font).translated(client));
}

// The main window, when there is one, owns the window: it stays above it.
void CWndPrc::SetOwner()
{
    const QWidget* owner = FindMainWindow();
    if (!owner || !owner->windowHandle())
        return;
    m_dialog->winId();
    m_dialog->windowHandle()->setTransientParent(owner->windowHandle());
}

// Over the main window while it is shown and not minimised, else in the middle of the screen's
// work area; kept within that work area.
void CWndPrc::CenterWindow()
{
    const QWidget* owner = FindMainWindow();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    const bool overOwner = owner && owner->isVisible() && !owner->isMinimized();

    QRect window(QPoint(), m_dialog->size());
    window.moveCenter(overOwner ? owner->frameGeometry().center() : workArea.center());
    m_dialog->move(KeptWithin(window, workArea).topLeft());
}
