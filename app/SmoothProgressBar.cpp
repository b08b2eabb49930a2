#include "app/SmoothProgressBar.h"

#include <QPainter>
#include <qdrawutil.h>

CSmoothProgressBar::CSmoothProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSmoothProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect well = rect();
    qDrawShadePanel(&painter, well, palette(), true, 1);
    const QRect inside = well.adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    const int filled = span > 0 ? inside.width() * (value() - minimum()) / span : 0;
    painter.fillRect(inside.x(), inside.y(), filled, inside.height(),
                     palette().color(QPalette::Highlight));
    painter.fillRect(inside.x() + filled, inside.y(), inside.width() - filled, inside.height(),
                     palette().color(QPalette::Base));
}
