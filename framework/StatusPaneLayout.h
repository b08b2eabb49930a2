#pragma once

#include <QLayout>
#include <QList>

// The panes of a status bar from left to right: the first pane takes the room that the others
// leave, but never less than its minimum width, and the others keep their own widths. A window
// narrower than all of them cuts the last panes off at its right edge instead of squeezing the
// first one to nothing, and the panes never stop the window from being made narrower.
class CStatusPaneLayout : public QLayout
{
public:
    static constexpr int PANE_GAP = 6;

    explicit CStatusPaneLayout(int nFirstPaneMinWidth);
    ~CStatusPaneLayout() override;

    void addItem(QLayoutItem* pItem) override;
    int count() const override;
    QLayoutItem* itemAt(int nIndex) const override;
    QLayoutItem* takeAt(int nIndex) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The widths of the panes after the first one, with the gaps before them.
    int OtherPanesWidth() const;
    int Height() const;

    QList<QLayoutItem*> m_items;
    int m_nFirstPaneMinWidth;
};
