/*
 * Tallies paint events by filtering the watched widget's events, and passes each on so the widget
 * still paints itself.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paints that a widget receives.
class CPaintCount : public QObject
{
public:
    explicit CPaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_nPaints += event->type() == QEvent::Paint;
        return false;
    }
};
