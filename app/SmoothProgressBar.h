#pragma once

#include <QProgressBar>

// The progress window's bar: a sunken well filled smoothly from the left in the highlight
// colour. The window repaints it at every new position while its step runs, so it paints in
// two plain fills rather than through the style's shaded bar.
class CSmoothProgressBar : public QProgressBar
{
public:
    explicit CSmoothProgressBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
