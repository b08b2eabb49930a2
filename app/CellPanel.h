#pragma once

#include "geodata/CellRecord.h"

#include <QWidget>

#include <optional>

class QLabel;
class QTableWidget;

// The contents of the "Cell" dock: one cell's coordinates, its block's position and kind, how
// many values it holds and a table of its height in every layer, decimal and hex, with the shown
// layer marked; during a comparison, beside them the compared version's count and heights. It
// only shows what it is given.
class CCellPanel : public QWidget
{
public:
    explicit CCellPanel(QWidget* pParent = nullptr);

    // The cell of record, or dashes without one; bPinned marks a cell held by a click. measure,
    // from the pinned cell to the one under the pointer, fills the measure's fields; compared
    // is the same cell of the version that the open file is compared with.
    void ShowCell(const std::optional<CellRecord>& record, int nShownLayer, bool bPinned,
                  const std::optional<CellMeasure>& measure = std::nullopt,
                  const std::optional<CellRecord>& compared = std::nullopt);

private:
    void ShowNothing();
    void ShowRecord(const CellRecord& record, int nShownLayer, bool bPinned,
                    const std::optional<CellRecord>& compared);
    void FillLayerRow(int nRow, const CellRecord& record, int nShownLayer,
                      const std::optional<CellRecord>& compared);
    void ShowMeasure(const std::optional<CellMeasure>& measure);

    QLabel* m_pCell;
    QLabel* m_pBlock;
    QLabel* m_pValues;
    QLabel* m_pOffset;
    QLabel* m_pDistance;
    QLabel* m_pRise;
    QTableWidget* m_pLayers;

    // What the widgets show now, so that an unchanged cell costs no repaint.
    struct Shown
    {
        std::optional<CellRecord> record;
        int nShownLayer = 0;
        bool bPinned = false;
        std::optional<CellMeasure> measure;
        std::optional<CellRecord> compared;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
};
