#pragma once

#include "geodata/CellRecord.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Display › Go to cell: asks for a cell's column and row. Either field also takes a pair
// "x, y" or a line copied from the Cell dock, which fills both.
class CGoToCellDialog : public QDialog
{
public:
    // Starts with the cell start in the fields.
    CGoToCellDialog(CellPlace start, QWidget* pParent);

    // The chosen cell once the dialog is accepted, inside the grid.
    std::optional<CellPlace> GetCell() const;

private:
    // Fills both fields from a pair in pEdited, if it holds one.
    void SplitPair(QLineEdit* pEdited);
    static std::optional<CellPlace> PairIn(const QLineEdit* pField);
    static bool IsInside(const CellPlace& place);
    void CheckFields();

    QLineEdit* m_pColumn;
    QLineEdit* m_pRow;
    QLabel* m_pProblem;
    QDialogButtonBox* m_pButtons;
};
