#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

// The picture of a world in the world window, pixel for pixel, with every region's border and
// its `X_Y` name drawn over it. It reports the pointer's pixel, a double-click or Return on a
// pixel, and Ctrl+wheel turns; the scroll area around it scrolls with the plain wheel.
class CWorldCanvas : public QWidget
{
public:
    struct Handlers
    {
        // The pixel under the pointer, or (-1, -1) once the pointer has left.
        std::function<void(QPoint pixel)> pointerAt;
        std::function<void(QPoint pixel)> open;
        // Notches of Ctrl+wheel, away from the user above 0, at a pixel.
        std::function<void(int notches, QPoint pixel)> zoom;
    };

    // A region's pixels and its name.
    struct Label
    {
        QRect rect;
        QString name;
    };

    CWorldCanvas(Handlers handlers, QWidget* parent);

    // A picture of that size in the window colour, and the regions drawn over it.
    void Reset(QSize size, std::vector<Label> labels);
    // What the window writes the regions' colours into; update() shows them.
    QImage& GetScreen() { return m_screen; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool Holds(QPoint pixel) const;

    Handlers m_handlers;
    QImage m_screen;
    std::vector<Label> m_labels;
    // Wheel turns not yet worth a whole notch.
    int m_wheelDelta = 0;
};
