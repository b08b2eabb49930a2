/*
 * Draws a layer's height counts as bars and writes the layer, its span of heights and the
 * stretched heights below them. ShowHistogram hands the histogram to the plot and derives the
 * labels from it; the plot reads it again at each paint, grouping the heights into pixel columns.
 * Neither owns the histogram, so it must stay alive until another one, or none, is shown.
 */
#include "app/HistogramPanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr const char* DASH = "-";

QString HeightSpanText(const CHeightHistogram::HeightSpan& span)
{
    return QString("%1 to %2").arg(span.lo).arg(span.hi);
}

} // namespace

// The bars: one column of pixels for each run of heights, as tall as the log of its cells.
class CHistogramPanel::CPlot : public QWidget
{
public:
    CPlot()
    {
        setObjectName("plot");
        setMinimumSize(160, 100);
        // Qt then does not clear the background first, so paintEvent has to fill the whole widget
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void Show(const CHeightHistogram* pHistogram, std::optional<ValueRange> stretched)
    {
        m_pHistogram = pHistogram;
        m_stretched = stretched;
        // Repaints even for the same pointer, since the histogram behind it may have been built
        // anew.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const auto span = m_pHistogram ? m_pHistogram->GetSpan() : std::nullopt;
        if (!span)
            return;
        const std::vector<Column> columns = Columns(*span);
        // The tallest column sets the scale. With a peak of 999 cells and a height of 100, a
        // column of 9 cells gets log(10) / log(1000), a third, so 33 pixels. log1p keeps a count
        // of 1 above zero.
        const double peak = std::log1p(static_cast<double>(
            std::max_element(columns.begin(), columns.end(),
                             [](const Column& a, const Column& b) { return a.cells < b.cells; })
                ->cells));
        for (int x = 0; x < width(); ++x)
        {
            const Column& column = columns[static_cast<std::size_t>(x)];
            // Painted before the bar, which then covers its lower part.
            if (column.bStretched)
                painter.fillRect(x, 0, 1, height(), QColor(STRETCH_COLOUR));
            if (column.cells == 0)
                continue;
            // Even a single cell shows.
            const int bar =
                std::max(1, static_cast<int>(std::lround(
                                std::log1p(static_cast<double>(column.cells)) / peak * height())));
            painter.fillRect(x, height() - bar, 1, bar, QColor(BAR_COLOUR));
        }
    }

private:
    struct Column
    {
        std::int64_t cells = 0;
        bool bStretched = false;
    };

    // The heights lo..hi spread over the width: each column takes its run of heights, or, with
    // fewer heights than columns, the one height under it.
    std::vector<Column> Columns(const CHeightHistogram::HeightSpan& span) const
    {
        // At least one column, so that the divisions below never divide by zero.
        const int w = std::max(width(), 1);
        // Both ends count, hence the 1. In 64 bits the products with x below have room.
        const std::int64_t heights = std::int64_t{span.hi} - span.lo + 1;
        std::vector<Column> columns(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x)
        {
            // With 10 heights over 4 columns the runs are 0-1, 2-4, 5-6 and 7-9, with no gap or
            // overlap. With 2 heights over 4 columns, last would fall below first, so max keeps
            // one height per column: 0, 0, 1, 1.
            const std::int64_t first = x * heights / w;
            const std::int64_t last = std::max(first, (x + 1) * heights / w - 1);
            Column& column = columns[static_cast<std::size_t>(x)];
            for (std::int64_t i = first; i <= last; ++i)
            {
                const int h = static_cast<int>(span.lo + i);
                column.cells += m_pHistogram->Count(h);
                // One stretched height is enough to mark the whole column.
                column.bStretched |= m_stretched && m_pHistogram->ShowsWithin(h, *m_stretched);
            }
        }
        return columns;
    }

    const CHeightHistogram* m_pHistogram = nullptr;
    std::optional<ValueRange> m_stretched;
};

CHistogramPanel::CHistogramPanel(QWidget* pParent)
    : QWidget(pParent), m_pPlot(new CPlot), m_pLayer(new QLabel(DASH)),
      m_pHeights(new QLabel(DASH)), m_pStretch(new QLabel(DASH))
{
    m_pLayer->setObjectName("layer");
    m_pHeights->setObjectName("heights");
    m_pStretch->setObjectName("stretch");
    auto* pForm = new QFormLayout;
    pForm->addRow("Layer", m_pLayer);
    pForm->addRow("Heights", m_pHeights);
    pForm->addRow("Enhanced view", m_pStretch);
    auto* pLayout = new QVBoxLayout(this);
    // The plot takes all the spare height; the labels keep theirs.
    pLayout->addWidget(m_pPlot, 1);
    pLayout->addLayout(pForm);
}

void CHistogramPanel::ShowHistogram(const CHeightHistogram* pHistogram,
                                    std::optional<ValueRange> stretched)
{
    m_pPlot->Show(pHistogram, stretched);
    const auto span = pHistogram ? pHistogram->GetSpan() : std::nullopt;
    m_pLayer->setText(pHistogram ? QString("%1, log scale").arg(pHistogram->GetLayer())
                                 : QString(DASH));
    m_pHeights->setText(span ? HeightSpanText(*span) : QString(DASH));
    // A dash also stands here when no height of the layer falls within the stretched values.
    const auto marked =
        pHistogram && stretched ? pHistogram->HeightsWithin(*stretched) : std::nullopt;
    m_pStretch->setText(marked ? HeightSpanText(*marked) : QString(DASH));
}
