#pragma once

#include <QWidget>

#include <memory>

class CXcbRectFill;

// The progress window's bar: a sunken well filled smoothly from the left in the highlight colour
// up to a position within a range. Its step runs without the event loop, so a new position is
// drawn at once, and only the columns of the fill that changed: on X a repaint that overlaps the
// previous one waits a round trip to the server first, and QProgressBar repaints all of itself
// whenever its value changes, which is why this bar is not one. On an X server those columns are
// one fill request on the window (CXcbRectFill), a tenth of a paint through the backing store;
// the paints that show the window draw the whole bar from its position as ever.
class CSmoothProgressBar : public QWidget
{
public:
    explicit CSmoothProgressBar(QWidget* parent);
    ~CSmoothProgressBar() override;

    // A new range takes the position to its lower end.
    void SetRange(int nLower, int nUpper);
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    // Kept within the range; a new position is drawn before this returns.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The well inside its one-pixel bevel.
    QRect Inside() const;
    // Pixels of the inside that the fill covers at a position.
    int FilledWidth(int nPos) const;

    // The fill of this bar's window while it is on an X server's screen, made at the window's
    // first step; null elsewhere.
    CXcbRectFill* ScreenFill();

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    std::unique_ptr<CXcbRectFill> m_screenFill;
    // The native window and its device pixels to a pixel that m_screenFill was made for, or
    // tried.
    WId m_fillWindow = 0;
    qreal m_fillRatio = 0.0;
};
