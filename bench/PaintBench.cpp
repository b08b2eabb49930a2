// One paint of the map view filling a 1920 x 1080 client at zoom 1, beside the limit that the
// same memory traffic sets: a copy of as many 32-bit pixels.
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "platform/CmdUI.h"
#include "platform/SingleDocTemplate.h"
#include "res/Resource.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "bench/ScreenCopyLimit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* DOC_STRINGS = "Kaldris ][ GeoData viewer\n\nVelmora\nVelmora Files "
                                    "(*.dat)\n.dat\nVelmora.Document\nVelmora.Document";

// The view in a window of its own, showing the synthetic terrain at zoom 1 in a client of
// exactly the screen's size.
class CScreenView
{
public:
    CScreenView()
    {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("paint-bench-" + std::to_string(getpid()) + ".dat"))
                                     .string();
        CGeoFileBuilder::WriteFile(path, MakeSyntheticTerrain().Bytes());
        CDocument* pDoc = m_template.OpenDocumentFile(nullptr);
        m_view.Create(&m_host);
        pDoc->AddView(&m_view);
        m_template.OpenDocumentFile(path.c_str());
        std::filesystem::remove(path);
        RunEnabledCommand(&m_view, ID_DISPLAY_ZOOMIN);
        m_host.show();
        FitClient();
    }

    QWidget* Client() const { return m_view.GetClientWidget(); }

    void SetPositions(int x, int y)
    {
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = x;
        m_view.SetScrollInfo(SB_HORZ, &info);
        info.nPos = y;
        m_view.SetScrollInfo(SB_VERT, &info);
    }

private:
    // The frame and the bars take their room from the view; grow it until the client is the
    // screen's size.
    void FitClient()
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(m_view.GetSafeHwnd());
        const QSize target(SCREEN_W, SCREEN_H);
        for (int i = 0; i < 4 && Client()->size() != target; ++i)
        {
            area->resize(area->size() + target - Client()->size());
            m_host.resize(area->size());
        }
    }

    CSingleDocTemplate m_template{128, DOC_STRINGS, &CreateDocumentObject<CVelmoraDoc>};
    QWidget m_host;
    CVelmoraView m_view;
};

CScreenView* g_pScreenView = nullptr;

// Args: the scroll positions. At (0, 0) the picture runs beyond the client on both sides; at
// (64, 512) it still covers the client.
void BM_PaintScreen(benchmark::State& state)
{
    g_pScreenView->SetPositions(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QWidget* client = g_pScreenView->Client();
    if (client->size() != QSize(SCREEN_W, SCREEN_H))
    {
        state.SkipWithError("the client could not be given the screen's size");
        return;
    }
    QImage backing(SCREEN_W, SCREEN_H, QImage::Format_RGB32);
    for (auto _ : state)
    {
        client->render(&backing);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_PaintScreen)
    ->Args({0, 0})
    ->Args({64, 512})
    ->ArgNames({"sx", "sy"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto view = std::make_unique<CScreenView>();
    g_pScreenView = view.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pScreenView = nullptr;
    return 0;
}
