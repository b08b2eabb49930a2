#include "framework/QtMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QScopeGuard>

namespace
{

QMessageBox::Icon ToIcon(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ToButtons(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int ToResult(int button)
{
    switch (button)
    {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

int CQtMessageBox::Show(const std::string& text, UINT type)
{
    // The framework's boxes break lines at "\r\n"; Qt wants plain "\n".
    QString message = QString::fromStdString(text);
    message.replace("\r\n", "\n");
    QMessageBox box(ToIcon(type), QString::fromStdString(m_caption), message, ToButtons(type),
                    QApplication::activeWindow());
    // A message box shows the arrow. An override cursor (the busy cursor of the step that raised
    // the box) covers every window, so the arrow goes on top of it while the box is up and the
    // step's cursor comes back once the box is answered.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    return ToResult(box.exec());
}
