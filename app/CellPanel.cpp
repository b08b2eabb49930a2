/*
 * Builds a form of labels above a layer table and fills both from the records handed to ShowCell.
 * ShowCell drops a call that would change nothing, then splits the work: ShowRecord or ShowNothing
 * writes the coordinates, block, values and rows, and ShowMeasure writes the fields about the way
 * to the pointer. The last arguments stay in m_shown, which the next call is compared with.
 */
#include "app/CellPanel.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>

namespace
{

// The text of a field with nothing to show, as in the status bar.
constexpr const char* DASH = "-";

// The order is shared with COLUMN_TITLES and with the texts in FillLayerRow, so a new column goes
// into all three at the same place, before COLUMN_COUNT.
enum LayerColumn
{
    COLUMN_LAYER,
    COLUMN_HEIGHT,
    COLUMN_HEX,
    // Only during a comparison.
    COLUMN_COMPARED,
    COLUMN_COUNT,
};

constexpr const char* COLUMN_TITLES[COLUMN_COUNT] = {"Layer", "Height", "Hex", "Compared"};

QLabel* AddField(QFormLayout* pForm, const char* lpszName, const char* lpszLabel)
{
    // Has no parent yet; it gets one when the form joins the panel's own layout.
    auto* pField = new QLabel(DASH);
    pField->setObjectName(lpszName);
    pField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pForm->addRow(lpszLabel, pField);
    return pField;
}

QTableWidget* MakeLayerTable()
{
    auto* pTable = new QTableWidget(0, COLUMN_COUNT);
    pTable->setObjectName("layers");
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn)
        pTable->setHorizontalHeaderItem(nColumn, new QTableWidgetItem(COLUMN_TITLES[nColumn]));
    pTable->verticalHeader()->hide();
    pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The last visible column takes the spare width, so the table stays filled whether or not the
    // compared column is hidden.
    pTable->horizontalHeader()->setStretchLastSection(true);
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTable->setSelectionMode(QAbstractItemView::NoSelection);
    pTable->setFocusPolicy(Qt::NoFocus);
    return pTable;
}

} // namespace

CCellPanel::CCellPanel(QWidget* pParent) : QWidget(pParent)
{
    auto* pForm = new QFormLayout;
    m_pCell = AddField(pForm, "cell", "Cell");
    m_pBlock = AddField(pForm, "block", "Block");
    m_pValues = AddField(pForm, "values", "Values");
    // From the pinned cell to the one under the pointer.
    m_pOffset = AddField(pForm, "offset", "To pointer");
    m_pDistance = AddField(pForm, "distance", "Distance");
    m_pRise = AddField(pForm, "rise", "Height change");
    m_pLayers = MakeLayerTable();

    // Installed on the panel, this layout makes the panel the parent of the labels and the table,
    // which are then deleted with it.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pLayers);
}

void CCellPanel::ShowCell(const std::optional<CellRecord>& record, int nShownLayer, bool bPinned,
                          const std::optional<CellMeasure>& measure,
                          const std::optional<CellRecord>& compared)
{
    // Holds every argument: one left out here could change without the widgets following. The same
    // cell with layer 1 shown instead of 0 differs in nShownLayer alone, and that is enough to
    // move the bold row.
    const Shown now{record, nShownLayer, bPinned, measure, compared};
    // An empty m_shown equals no Shown, so the first call always goes on to fill the widgets.
    if (m_shown == now)
        return;
    m_shown = now;
    m_pLayers->setColumnHidden(COLUMN_COMPARED, !compared);
    if (record)
        ShowRecord(*record, nShownLayer, bPinned, compared);
    else
        ShowNothing();
    // Runs with or without a record, so that an old measure never stays in the fields.
    ShowMeasure(measure);
}

void CCellPanel::ShowMeasure(const std::optional<CellMeasure>& measure)
{
    if (!measure)
    {
        for (QLabel* pField : {m_pOffset, m_pDistance, m_pRise})
            pField->setText(DASH);
        return;
    }
    m_pOffset->setText(QString("dx %1, dy %2").arg(measure->dx).arg(measure->dy));
    m_pDistance->setText(QString("%1 cells").arg(measure->distance, 0, 'f', 1));
    // The sign is always written: 12 becomes "+12" and 0 becomes "+0". A measure without a rise
    // keeps its other two fields and shows a dash here.
    m_pRise->setText(measure->rise ? QString::asprintf("%+d", *measure->rise) : QString(DASH));
}

void CCellPanel::ShowNothing()
{
    m_pCell->setText(DASH);
    m_pBlock->setText(DASH);
    m_pValues->setText(DASH);
    // Removes the rows with their items; the headers stay.
    m_pLayers->setRowCount(0);
}

void CCellPanel::ShowRecord(const CellRecord& record, int nShownLayer, bool bPinned,
                            const std::optional<CellRecord>& compared)
{
    m_pCell->setText(
        QString("%1, %2%3").arg(record.x).arg(record.y).arg(bPinned ? " (pinned)" : ""));
    m_pBlock->setText(QString("%1, %2, %3")
                          .arg(record.blockX)
                          .arg(record.blockY)
                          .arg(BlockKindName(record.kind)));
    m_pValues->setText(compared
                           ? QString("%1 (compared: %2)").arg(record.values).arg(compared->values)
                           : QString::number(record.values));
    // The larger count wins, so that no layer of either version is dropped: 3 layers against 5
    // give 5 rows. FillLayerRow reads record.heights for all of them, also past record.layers.
    const int nRows = compared ? std::max(record.layers, compared->layers) : record.layers;
    // The rows must exist before FillLayerRow sets items in them.
    m_pLayers->setRowCount(nRows);
    for (int k = 0; k < nRows; ++k)
        FillLayerRow(k, record, nShownLayer, compared);
}

// The shown layer in bold; the layers past the cell's values greyed, as heights it does not have.
// The compared height is a dash where that version's cell has no value in the layer.
void CCellPanel::FillLayerRow(int nRow, const CellRecord& record, int nShownLayer,
                              const std::optional<CellRecord>& compared)
{
    const short height = record.heights[nRow];
    // Tests compared first, since the texts below read its heights only when this is true.
    const bool bComparedHas = compared && nRow < compared->values;
    const QString texts[COLUMN_COUNT] = {
        QString::number(nRow) + (nRow == nShownLayer ? " (shown)" : ""),
        QString::number(height),
        QString::fromStdString(FormatHeightWord(height)),
        bComparedHas ? QString::number(compared->heights[nRow]) : QString(DASH),
    };
    QFont font = m_pLayers->font();
    // A negative nShownLayer matches no row, so nothing is bold.
    font.setBold(nRow == nShownLayer);
    // With 3 values, rows 0 to 2 take the normal text colour and row 3 onwards the disabled one.
    const QPalette::ColorGroup group = nRow < record.values ? QPalette::Active : QPalette::Disabled;
    const QBrush foreground = m_pLayers->palette().brush(group, QPalette::Text);
    for (int nColumn = 0; nColumn < COLUMN_COUNT; ++nColumn)
    {
        // The table owns the item and deletes the one it replaces, so refilling a row leaks
        // nothing.
        auto* pItem = new QTableWidgetItem(texts[nColumn]);
        pItem->setFont(font);
        pItem->setForeground(foreground);
        m_pLayers->setItem(nRow, nColumn, pItem);
    }
}
