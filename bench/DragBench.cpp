// One step of a drag, from the pointer's move to the pixels in the window, beside the limit that
// the toolkit sets: a plain widget that pans a prepared image by the same step. Both windows
// have a client of the same size and are painted through the same platform; under
// tests/xvfb_run.sh that is a real X server.
//
//   tests/xvfb_run.sh build/bench/drag_bench [--benchmark_...]
//
// A step sends the move to the client as the window system delivers it, then runs the event
// loop until the client has painted: the view's drag handler, its scroll bars and its paint, or
// the plain widget's offset and paint, and the flush of the window to the screen.
#include "bench/FastestRunsReporter.h"
#include "bench/PaintCount.h"
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{

constexpr int CLIENT_W = 1024;
constexpr int CLIENT_H = 768;
constexpr int PICTURE_SIZE = 2048;
// The pointer goes back and forth by this much, so that every step scrolls.
constexpr int STEP = 8;
constexpr double GOAL = 1.5;

// The limit: a widget that shows a prepared image and pans it with the pointer.
class CPlainPanner : public QWidget
{
public:
    CPlainPanner() : m_image(PICTURE_SIZE, PICTURE_SIZE, QImage::Format_RGB32)
    {
        m_image.fill(Qt::gray);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(CLIENT_W, CLIENT_H);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_start = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_offset = m_start - event->position().toPoint();
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(
            QPoint(0, 0), m_image,
            QRect(std::max(m_offset.x(), 0), std::max(m_offset.y(), 0), width(), height()));
    }

private:
    QImage m_image;
    QPoint m_start;
    QPoint m_offset;
};

void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags across the client, one step an iteration, and waits for each step's paint.
void DragSteps(benchmark::State& state, QWidget* client)
{
    CPaintCount paints(client);
    const QPoint start(CLIENT_W / 2, CLIENT_H / 2);
    Send(client, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int n = 0;
    for (auto _ : state)
    {
        const QPoint at = start - QPoint((n % 2 + 1) * STEP, (n % 2 + 1) * STEP);
        ++n;
        const int nBefore = paints.m_nPaints;
        Send(client, QEvent::MouseMove, at, Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        while (paints.m_nPaints == nBefore && clock.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents);
    }
    Send(client, QEvent::MouseButtonRelease, start, Qt::NoButton);
}

QWidget* g_pViewClient = nullptr;
QWidget* g_pPlain = nullptr;

void BM_DragView(benchmark::State& state)
{
    DragSteps(state, g_pViewClient);
}

void BM_DragPlainWidget(benchmark::State& state)
{
    DragSteps(state, g_pPlain);
}

BENCHMARK(BM_DragView)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DragPlainWidget)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Prints the view's step against the plain widget's, from the fastest repetition of each.
class CRatioReporter : public CFastestRunsReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintHeading("drag step, us", "view", "plain widget");
        PrintRatio("drag step", Fastest("BM_DragView"), Fastest("BM_DragPlainWidget"), GOAL, 1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    CViewHost<CVelmoraView> view;
    const CScratchDir dir("drag-bench");
    const std::string path = dir.File("terrain.dat");
    CGeoFileBuilder::WriteFile(path, MakeSyntheticTerrain().Bytes());
    if (!view.Create() || !view.Open(path) || !RunEnabledCommand(&view.View(), ID_DISPLAY_ZOOMIN))
    {
        std::fputs("drag_bench: the view cannot show the terrain\n", stderr);
        return 1;
    }
    view.Window().show();
    view.SetClientSize(QSize(CLIENT_W, CLIENT_H));
    CPlainPanner plain;
    plain.show();
    g_pViewClient = view.Client();
    g_pPlain = &plain;

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
