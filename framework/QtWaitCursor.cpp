/*
 * Pushes and pops Qt's application-wide override cursor, so each begin needs a matching end.
 */
#include "framework/QtWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

void CQtWaitCursor::BeginWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CQtWaitCursor::EndWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
