#include "app/WndAbout.h"

#include "app/VersionInfo.h"
#include "framework/PaintDC.h"
#include "framework/WinApp.h"
#include "framework/WindowStyles.h"
#include "res/Resource.h"
#include "res/ResourceFiles.h"
#include "res/VersionBlock.h"

#include <QApplication>
#include <QPainter>

#include <string>

namespace
{

// Where the picture leaves room for the version text, in its lower right corner.
constexpr QRect VERSION_BOX(527, 214, 63, 20);

constexpr unsigned short LANGUAGE_US_ENGLISH = 1033;
constexpr unsigned short CODE_PAGE_WESTERN = 1252;

// "Version 0.8", read afresh from the program file. The file carries the version block only when
// the program links it in; naming the block here does so for every program with this window.
std::string VersionText()
{
    static_cast<void>(EmbeddedVersionBlock());
    CVersionInfo version(nullptr);
    version.SetTranslation(LANGUAGE_US_ENGLISH, CODE_PAGE_WESTERN);
    return "Version " + version.GetFileVersionString();
}

// The small proportional font of plain window text: the application's own family at 8 points.
QFont GuiTextFont()
{
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

// Black on the picture, no background, on one line vertically centred in the box and cut off
// at its edges.
void DrawVersionText(QPainter& painter)
{
    painter.save();
    painter.setFont(GuiTextFont());
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setClipRect(VERSION_BOX);
    painter.drawText(VERSION_BOX, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(VersionText()));
    painter.restore();
}

} // namespace

CWndAbout::CWndAbout() = default;

CWndAbout::~CWndAbout() = default;

void CWndAbout::ShowNew(CWndAbout* pNew)
{
    const std::weak_ptr<const bool> alive = pNew->m_pLifetime;
    if (!pNew->CreateAndShow() && !alive.expired())
        delete pNew;
}

bool CWndAbout::CreateAndShow()
{
    const QByteArray bitmap = LoadResourceBitmap(IDB_ABOUT);
    m_picture.LoadFromResource(bitmap.constData(), static_cast<std::size_t>(bitmap.size()));
    if (m_picture.IsNull())
        return false;
    if (!Create(nullptr, WS_POPUP, CRect{}, AfxGetMainWnd()))
        return false;
    CRect rect{0, 0, m_picture.GetWidth(), m_picture.GetHeight()};
    CalcWindowRect(&rect);
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return true;
}

void CWndAbout::OnPaint()
{
    CPaintDC dc(this);
    m_picture.BlitTo(dc.GetPainter(), 0, 0, m_picture.GetWidth(), m_picture.GetHeight(), 0, 0);
    DrawVersionText(dc.GetPainter());
}

BOOL CWndAbout::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWndAbout::OnKeyDown(UINT, UINT, UINT)
{
    DestroyWindow();
}

void CWndAbout::OnLButtonDown(UINT, CPoint)
{
    DestroyWindow();
}

void CWndAbout::OnKillFocus(CWnd*)
{
    DestroyWindow();
}

int CWndAbout::OnCreate(CREATESTRUCT* lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}
