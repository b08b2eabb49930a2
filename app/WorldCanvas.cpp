/*
 * Shows an image at one widget pixel per image pixel, so event positions serve directly as image
 * positions. Reset() sets image, labels and widget size together; painting copies the exposed part
 * and draws the labels on top, leaving the image itself untouched. Input goes out through the
 * handlers, which are called without a test and so must all be set.
 */
#include "app/WorldCanvas.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace
{
// One notch of a wheel, in Qt's eighths of a degree.
constexpr int NOTCH = 120;
constexpr int LABEL_MARGIN = 4;
} // namespace

CWorldCanvas::CWorldCanvas(Handlers handlers, QWidget* parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("WorldCanvas"));
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, so paintEvent() has to cover every exposed pixel; the
    // image does, as Reset() gives the widget its size.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWorldCanvas::Reset(QSize size, std::vector<Label> labels)
{
    m_screen = QImage(size, QImage::Format_RGB32);
    m_screen.fill(palette().color(QPalette::Window));
    m_labels = std::move(labels);
    setFixedSize(size);
    update();
}

void CWorldCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_screen, event->rect());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const Label& label : m_labels)
    {
        if (!label.rect.intersects(event->rect()))
            continue;
        // drawRect() with a one-pixel pen reaches one pixel past the width and height, so a
        // 256-pixel region is drawn as 255 to keep its border inside.
        painter.drawRect(label.rect.adjusted(0, 0, -1, -1));
        const QRect text = label.rect.adjusted(LABEL_MARGIN, LABEL_MARGIN, 0, 0);
        const QRect box(text.topLeft(), painter.fontMetrics().size(Qt::TextSingleLine, label.name));
        painter.fillRect(box.adjusted(-2, 0, 2, 0), palette().color(QPalette::Window));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, label.name);
    }
}

// False for every pixel before the first Reset(), when the image is still null.
bool CWorldCanvas::Holds(QPoint pixel) const
{
    return m_screen.rect().contains(pixel);
}

void CWorldCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pixel = event->position().toPoint();
    // A drag with a button held keeps sending moves from outside the widget, hence the check.
    m_handlers.pointerAt(Holds(pixel) ? pixel : QPoint(-1, -1));
}

void CWorldCanvas::leaveEvent(QEvent*)
{
    m_handlers.pointerAt({-1, -1});
}

void CWorldCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pixel = event->position().toPoint();
    if (event->button() == Qt::LeftButton && Holds(pixel))
        m_handlers.open(pixel);
}

void CWorldCanvas::keyPressEvent(QKeyEvent* event)
{
    // A key event carries no position, so the cursor is asked for it.
    const QPoint pixel = mapFromGlobal(QCursor::pos());
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Holds(pixel))
    {
        m_handlers.open(pixel);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CWorldCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
    {
        // Ignored, the event passes on to the parent widget.
        event->ignore();
        return;
    }
    m_wheelDelta += event->angleDelta().y();
    // Division truncates towards zero and the rest is kept: two turns of 80 make 160, which is one
    // notch with 40 left over, and -160 gives -1 and -40.
    const int notches = m_wheelDelta / NOTCH;
    m_wheelDelta -= notches * NOTCH;
    if (notches != 0)
        m_handlers.zoom(notches, event->position().toPoint());
    event->accept();
}
