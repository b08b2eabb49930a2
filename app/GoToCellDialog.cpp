/*
 * Asks for a column and a row, and keeps OK enabled only while the fields name a cell of the grid.
 * Edits go through CheckFields; a pair found in one field is spread over both by SplitPair, at
 * once when pasted or else on OK. GetCell then reads two plain numbers.
 */
#include "app/GoToCellDialog.h"

#include "geodata/GeoGrid.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The upper bound is written out here, while FieldValue tests against GRID_SIZE; the two must
// change together.
constexpr const char* OUT_OF_RANGE = "Column and row run from 0 to 2047.";

QLineEdit* MakeField(const char* lpszName, int nValue)
{
    auto* pField = new QLineEdit(QString::number(nValue));
    pField->setObjectName(lpszName);
    return pField;
}

// The field's number, when it is one of the grid's columns or rows.
std::optional<int> FieldValue(const QLineEdit* pField)
{
    bool bNumber = false;
    // Empty text, other characters or a number too large for an int clear bNumber.
    const int nValue = pField->text().trimmed().toInt(&bNumber);
    if (!bNumber || nValue < 0 || nValue >= CGeoGrid::GRID_SIZE)
        return std::nullopt;
    return nValue;
}

} // namespace

CGoToCellDialog::CGoToCellDialog(CellPlace start, QWidget* pParent)
    : QDialog(pParent), m_pColumn(MakeField("column", start.x)), m_pRow(MakeField("row", start.y)),
      m_pProblem(new QLabel),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle("Go to cell");
    auto* pForm = new QFormLayout;
    pForm->addRow("&Column:", m_pColumn);
    pForm->addRow("&Row:", m_pRow);
    m_pProblem->setObjectName("problem");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pProblem);
    pLayout->addWidget(m_pButtons);
    // The split comes before accept because GetCell reads each field as one number and would find
    // none in a pair.
    connect(m_pButtons, &QDialogButtonBox::accepted, this,
            [this]
            {
                // A pair typed into one field counts once it is confirmed.
                SplitPair(m_pColumn);
                SplitPair(m_pRow);
                accept();
            });
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit* pField : {m_pColumn, m_pRow})
    {
        // nLength is the length after the last edit, kept in the lambda. Pasting "12, 34" over "5"
        // goes from 1 to 6, more than one character longer, so it is split; typing adds one at a
        // time.
        connect(pField, &QLineEdit::textEdited, this,
                [this, pField, nLength = pField->text().size()](const QString& text) mutable
                {
                    // A pasted pair fills both fields at once; a typed one when confirmed.
                    if (text.size() > nLength + 1)
                        SplitPair(pField);
                    nLength = pField->text().size();
                    CheckFields();
                });
    }
    m_pColumn->selectAll();
    CheckFields();
}

void CGoToCellDialog::SplitPair(QLineEdit* pEdited)
{
    const std::optional<CellPlace> place = PairIn(pEdited);
    if (!place)
        return;
    // setText does not emit textEdited, so this does not call the edit handler again.
    m_pColumn->setText(QString::number(place->x));
    m_pRow->setText(QString::number(place->y));
}

std::optional<CellPlace> CGoToCellDialog::PairIn(const QLineEdit* pField)
{
    return ParseCellPlace(pField->text().toStdString());
}

bool CGoToCellDialog::IsInside(const CellPlace& place)
{
    return CGeoGrid::Contains(place.x, place.y);
}

void CGoToCellDialog::CheckFields()
{
    // A pair in the column field wins over one in the row field, in the same order as the splits
    // on OK. The other field's text is then ignored.
    const std::optional<CellPlace> pair = PairIn(m_pColumn) ? PairIn(m_pColumn) : PairIn(m_pRow);
    const bool bValid = pair ? IsInside(*pair) : FieldValue(m_pColumn) && FieldValue(m_pRow);
    m_pProblem->setText(bValid ? QString() : OUT_OF_RANGE);
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(bValid);
}

std::optional<CellPlace> CGoToCellDialog::GetCell() const
{
    const std::optional<int> x = FieldValue(m_pColumn);
    const std::optional<int> y = FieldValue(m_pRow);
    if (result() != Accepted || !x || !y)
        return std::nullopt;
    return CellPlace{*x, *y};
}
