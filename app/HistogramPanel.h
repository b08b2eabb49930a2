#pragma once

#include "imaging/HeightHistogram.h"

#include <QWidget>

#include <optional>

class QLabel;

// The contents of the "Histogram" dock: how many cells of the shown layer have each height, on
// a logarithmic scale from the layer's lowest height to its highest, with the heights that the
// enhanced view stretches its scale over marked behind the bars. A painted widget of its own.
class CHistogramPanel : public QWidget
{
public:
    explicit CHistogramPanel(QWidget* pParent = nullptr);

    // The histogram of the shown layer, none for the block-kind map or an empty document, and
    // the picture's values that the enhanced view stretches over, when it is on.
    void ShowHistogram(const CHeightHistogram* pHistogram, std::optional<ValueRange> stretched);

    // Where the marked heights are drawn.
    static constexpr QRgb STRETCH_COLOUR = qRgb(255, 220, 120);
    static constexpr QRgb BAR_COLOUR = qRgb(40, 90, 170);

private:
    class CPlot;

    CPlot* m_pPlot;
    QLabel* m_pLayer;
    QLabel* m_pHeights;
    QLabel* m_pStretch;
};
