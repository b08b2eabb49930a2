// The Layers menu and keys, the enhanced view and the raw export, driven through the real main
// window: what the menus show, what the view paints and what lands on disk.
#include "base/ProgressScope.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "res/Resource.h"
#include "tests/AppHarness.h"
#include "tests/FileSizeLimit.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Count compares whole strings, so these two must match letter for letter what the program hands
// to SetText. With a different space or dot the counts would stay 0.
constexpr const char* BUILD_CAPTION = "Create layer bitmap ...";
constexpr const char* ANALYSIS_CAPTION = "Analysing ...";
// One 16-bit word for each of 2048 x 2048 cells: 2048 * 2048 * 2 = 8,388,608 bytes.
constexpr std::uintmax_t RAW_FILE_SIZE = 8'388'608;

// Cells of the region file, one of each block kind, each a corner of its block so that every
// zoom shows it.
struct Cell
{
    int x;
    int y;
};
// The coordinates are multiples of 8, the side of a block, so they name blocks (0, 0), (1, 0) and
// (5, 5). MakeRegion sets the first two and leaves the third flat.
constexpr Cell COMPLEX_CELL{0, 0};
constexpr Cell MULTILAYER_CELL{8, 0};
constexpr Cell FLAT_CELL{40, 40};

// Keeps the captions of the long steps: one BUILD_CAPTION for each picture built, one
// ANALYSIS_CAPTION for each analysis of the enhanced view.
class CCaptionLog : public IProgressWindow
{
public:
    // Has the signature of a progress window factory, so SetUp can install it. Each call gives a
    // new window that its caller owns.
    static std::unique_ptr<IProgressWindow> Make() { return std::make_unique<CCaptionLog>(); }
    bool HasWindow() const override { return false; }
    void SetPercent(double) override {}
    void SetText(const char* text) override { s_captions.emplace_back(text); }
    void OnCancel() override {}

    static int Count(const char* caption)
    {
        return static_cast<int>(std::count(s_captions.begin(), s_captions.end(), caption));
    }

    // Static because the windows belong to their callers and a test never holds one. The list is
    // shared by all tests of the process, so SetUp empties it and tests clear it again before a
    // step they want to count.
    static inline std::vector<std::string> s_captions;
};

// Counts the paints of a widget.
class CPaintCounter : public QObject
{
public:
    // Qt forgets an event filter when the filter object is destroyed, so a counter may be a local
    // that ends before the widget does.
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        // False passes the event on to the widget. True would swallow the paint and the view would
        // not draw.
        return false;
    }
    int m_nPaints = 0;
};

// The defaulted comparison lets a test check a whole row of menu items as one vector.
struct ItemState
{
    bool bEnabled;
    bool bChecked;
    bool operator==(const ItemState&) const = default;
};

// These name the three states that the tests expect. An item that is disabled but checked equals
// none of them and fails the comparison.
const ItemState OFF{false, false};
const ItemState ON{true, false};
const ItemState CHECKED{true, true};

// Tests queue the answers of file dialogs in m_dialogs before they trigger a command, then read
// the message boxes from m_boxes and the files from the scratch folder.
class Commands : public AppHarness
{
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        CCaptionLog::s_captions.clear();
        // The setter hands back the factory it replaces, which TearDown needs in order to put it
        // back.
        m_previousFactory = AfxSetProgressWindowFactory(&CCaptionLog::Make);
    }

    void TearDown() override
    {
        // The harness goes down while the logging factory is still installed, the reverse of the
        // order in SetUp.
        AppHarness::TearDown();
        AfxSetProgressWindowFactory(m_previousFactory);
    }

    // Two layers and all three block kinds: flat blocks of 0x1234 (layer 0) and -1 (layer 1);
    // block (0, 0) complex, -1 at cell (0, 0) and 0x1234 elsewhere; block (1, 0) multi-layer with
    // 5 and 6 in every cell.
    std::string MakeRegion()
    {
        // The arguments are the flat heights of layer 0 and layer 1. 0xFFFF read as a signed
        // 16-bit number is -1. Blocks that are not set below keep these two.
        CGeoFileBuilder builder(0x1234, 0xFFFF);
        builder.SetComplex(0, 0,
                           [](int dx, int dy) -> WORD { return dx + dy == 0 ? 0xFFFF : 0x1234; });
        // The vector holds one height per layer, starting at layer 0, so layer 0 gets 5 and layer
        // 1 gets 6.
        builder.SetMultiLayer(1, 0, 65, [](int, int) { return std::vector<WORD>{5, 6}; });
        return Write("region.dat", builder);
    }

    // Returns void because the ASSERT macros need it. The window is exposed before a test goes on,
    // as paints of an unexposed window would not be delivered.
    void StartWithRegion()
    {
        ASSERT_TRUE(Start({MakeRegion()}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        // Drops the captions logged while the file loaded, so that a count of 1 later means one
        // picture built by the test's own command.
        CCaptionLog::s_captions.clear();
    }

    // Walks the command IDs in order, which needs them to be consecutive: entries 0 to 7 are the
    // layers and entry 8 is the block kind map.
    std::vector<ItemState> LayerItems() const
    {
        std::vector<ItemState> items;
        for (UINT nID = ID_LAYER_0; nID <= ID_LAYER_BLOCKTYPE; ++nID)
        {
            const QAction* item = Item(nID);
            items.push_back({item->isEnabled(), item->isChecked()});
        }
        return items;
    }

    void Choose(UINT nID) const { Item(nID)->trigger(); }

    bool EnhancedChecked() const { return Item(ID_DISPLAY_ENHANCED)->isChecked(); }

    // The grey that the view shows for a cell near the picture's top-left.
    int PaintedGrey(Cell cell) const
    {
        // The zoom is the number of cells per pixel along each axis: at zoom 4, cell (40, 40) is
        // pixel (10, 10). Scrolling is not taken into account.
        const int zoom = View()->m_nZoom;
        // Grabbing paints the widget afresh, so no pending paint has to be flushed first. A
        // CPaintCounter on the widget counts this paint too.
        const QImage painted = View()->GetClientWidget()->grab().toImage();
        // Red stands for all three channels, which are equal in a grey.
        return qRed(painted.pixel(cell.x / zoom, cell.y / zoom));
    }

    // The order is complex, multi-layer, flat. On the block kind map with the plain ramp that
    // reads 128, 192, 64.
    std::vector<int> PaintedKinds() const
    {
        return {PaintedGrey(COMPLEX_CELL), PaintedGrey(MULTILAYER_CELL), PaintedGrey(FLAT_CELL)};
    }

    // The byte of the picture itself, before its colour table.
    int PictureValue(Cell cell) const
    {
        const CDibImage& image = View()->m_picture.m_image;
        const int zoom = View()->m_nZoom;
        // Rows run from the top, and the pitch, not the width, leads from one row to the next. At
        // zoom 2, cell (40, 40) is byte 20 of row 20.
        return image.GetBits()[cell.y / zoom * image.GetPitch() + cell.x / zoom];
    }

    std::string RegionPath(const std::string& name) const { return m_dir.File(name); }

    static std::vector<unsigned char> ReadBytes(const std::string& path)
    {
        // A file that cannot be opened gives an empty vector, so a missing export shows up as a
        // wrong size.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Sorted because a directory iterator gives no fixed order. Comparing the full list also shows
    // any temporary or partial file left behind.
    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ProgressWindowFactory m_previousFactory = nullptr;
};

// Layers

TEST_F(Commands, LayersItemsFollowTheLoadedFile)
{
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(LayerItems(), std::vector<ItemState>(9, OFF));

    // The answer must be queued first, since the command asks for the file name while it runs.
    m_dialogs.m_answers.push_back(MakeRegion());
    Choose(ID_FILE_OPEN);
    // The two-layer file enables layers 0 and 1 and the block kind map, and starts on layer 0.
    // Layers 2 to 7 stay disabled.
    EXPECT_EQ(LayerItems(),
              (std::vector<ItemState>{CHECKED, ON, OFF, OFF, OFF, OFF, OFF, OFF, ON}));

    Choose(ID_LAYER_BLOCKTYPE);
    EXPECT_EQ(LayerItems(),
              (std::vector<ItemState>{ON, ON, OFF, OFF, OFF, OFF, OFF, OFF, CHECKED}));
}

TEST_F(Commands, KeypadDigitsChooseTheLayersThatTheFileHas)
{
    StartWithRegion();
    // Qt matches key shortcuts only in the active window, and exposure alone does not make it
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));

    QTest::keyClick(Window(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(Doc()->m_nLayer, 1);
    EXPECT_TRUE(Item(ID_LAYER_1)->isChecked());

    // Layer 5 is not in a two-layer file; the digit row is no layer key.
    QTest::keyClick(Window(), Qt::Key_5, Qt::KeypadModifier);
    // Layer 1 is shown at this point, so a digit row 0 taken for a layer key would switch to layer
    // 0 and be noticed.
    QTest::keyClick(Window(), Qt::Key_0);
    EXPECT_EQ(Doc()->m_nLayer, 1);
    // The one picture is that of layer 1; neither ignored key built another.
    EXPECT_EQ(CCaptionLog::Count(BUILD_CAPTION), 1);

    QTest::keyClick(Window(), Qt::Key_0, Qt::KeypadModifier);
    EXPECT_EQ(Doc()->m_nLayer, 0);
}

TEST_F(Commands, ChoosingTheShownLayerDoesNothingAtAll)
{
    StartWithRegion();
    CPaintCounter paints(View()->GetClientWidget());
    // A real layer change ends the enhanced view, so having it on beforehand shows whether the
    // command did anything.
    Choose(ID_DISPLAY_ENHANCED);
    // Delivers the paint that the enhanced view asked for, so that it is not counted against the
    // layer command after the reset.
    QCoreApplication::sendPostedEvents();
    paints.m_nPaints = 0;
    CCaptionLog::s_captions.clear();

    Choose(ID_LAYER_0);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(CCaptionLog::s_captions.empty());
    EXPECT_EQ(paints.m_nPaints, 0);
    EXPECT_TRUE(View()->m_bEnhanced);
    EXPECT_TRUE(EnhancedChecked());

    // Another layer, with the same flush of pending paints, does repaint.
    Choose(ID_LAYER_1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(CCaptionLog::Count(BUILD_CAPTION), 1);
    EXPECT_GT(paints.m_nPaints, 0);
    EXPECT_FALSE(EnhancedChecked());
}

TEST_F(Commands, TheBlockKindMapIsRebuiltEachTimeItIsChosen)
{
    StartWithRegion();
    CPaintCounter paints(View()->GetClientWidget());
    for (int i = 1; i <= 2; ++i)
    {
        // Switched on again in each round: it going off is proof that the second choice was
        // carried out too, though the map was already shown.
        Choose(ID_DISPLAY_ENHANCED);
        ASSERT_TRUE(EnhancedChecked());
        paints.m_nPaints = 0;
        Choose(ID_LAYER_BLOCKTYPE);
        QCoreApplication::sendPostedEvents();
        // The captions are not cleared between rounds, so the count grows from 1 to 2.
        EXPECT_EQ(CCaptionLog::Count(BUILD_CAPTION), i);
        EXPECT_GT(paints.m_nPaints, 0);
        EXPECT_FALSE(EnhancedChecked());
        // Checked after the paint count because grabbing the view adds paints of its own.
        EXPECT_EQ(PaintedKinds(), (std::vector<int>{128, 192, 64})) << "plain grey ramp";
    }
}

TEST_F(Commands, StatusPanesFollowALayerChangeAtTheNextMouseMove)
{
    StartWithRegion();
    QWidget* client = View()->GetClientWidget();
    // At the starting zoom of 2, cell (40, 40) lies at pixel (20, 20) of the view.
    const QPoint overFlatCell(FLAT_CELL.x / 2, FLAT_CELL.y / 2);
    QTest::mouseMove(client, overFlatCell);
    ASSERT_EQ(Pane(ID_INDICATOR_HEIGHT), " 4660 [0x1234]");

    Choose(ID_LAYER_1);
    Repaint();
    EXPECT_EQ(Pane(ID_INDICATOR_HEIGHT), " 4660 [0x1234]") << "a paint refreshes the view's panes";
    // Moves one pixel away and back, so that the second move is a real change of position. Layer 1
    // holds 0xFFFF there, which the pane shows as -1.
    QTest::mouseMove(client, overFlatCell + QPoint(0, 1));
    QTest::mouseMove(client, overFlatCell);
    EXPECT_EQ(Pane(ID_INDICATOR_HEIGHT), " -1 [0xFFFF]");
}

// Enhanced view

TEST_F(Commands, TheEnhancedViewStretchesTheBlockKindsAcrossAZoomChange)
{
    StartWithRegion();
    Choose(ID_LAYER_BLOCKTYPE);
    CCaptionLog::s_captions.clear();

    Choose(ID_DISPLAY_ENHANCED);
    EXPECT_TRUE(EnhancedChecked());
    EXPECT_EQ(CCaptionLog::Count(ANALYSIS_CAPTION), 1);
    // 64..192 stretched: MulDiv(255, 64, 128) = 127.5 rounds to 128.
    EXPECT_EQ(PaintedKinds(), (std::vector<int>{128, 255, 0}));

    // The new picture takes the stretched table over, without a new analysis.
    Choose(ID_DISPLAY_ZOOMOUT);
    // One step out from zoom 2 gives zoom 4, so this picture is a new one, yet the analysis count
    // stays at 1.
    ASSERT_EQ(View()->m_nZoom, 4);
    EXPECT_TRUE(EnhancedChecked());
    EXPECT_EQ(CCaptionLog::Count(ANALYSIS_CAPTION), 1);
    EXPECT_EQ(PaintedKinds(), (std::vector<int>{128, 255, 0}));

    Choose(ID_DISPLAY_ENHANCED);
    EXPECT_FALSE(EnhancedChecked());
    EXPECT_EQ(PaintedKinds(), (std::vector<int>{128, 192, 64}));
}

TEST_F(Commands, ALayerChangeEndsTheEnhancedViewWithThePlainRamp)
{
    StartWithRegion();
    Choose(ID_LAYER_BLOCKTYPE);
    Choose(ID_DISPLAY_ENHANCED);
    // The flat kind, 64, is the lowest value and is stretched to 0. This makes sure that the
    // stretched table is in use before the layer changes.
    ASSERT_EQ(PaintedGrey(FLAT_CELL), 0);

    Choose(ID_LAYER_0);
    EXPECT_FALSE(EnhancedChecked());
    // The plain ramp paints value v as grey v, so the painted grey must equal the byte stored in
    // the picture.
    for (const Cell cell : {COMPLEX_CELL, MULTILAYER_CELL, FLAT_CELL})
        EXPECT_EQ(PaintedGrey(cell), PictureValue(cell)) << cell.x << ", " << cell.y;
}

TEST_F(Commands, APictureOfOneValueKeepsThePlainRamp)
{
    // Both flat heights are 0x1000 and no other block is set, so the lowest and the highest value
    // coincide and the range to stretch is 0.
    ASSERT_TRUE(Start({Write("level.dat", CGeoFileBuilder(0x1000, 0x1000))}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    // Read before the enhanced view is switched on, as the reference for the grey afterwards.
    const int value = PictureValue(FLAT_CELL);

    Choose(ID_DISPLAY_ENHANCED);
    EXPECT_TRUE(EnhancedChecked());
    EXPECT_EQ(PaintedGrey(FLAT_CELL), value) << "not the white of an empty range";
}

// Raw export

TEST_F(Commands, ExportProposesTheLayersNameAndACancelDoesNothing)
{
    StartWithRegion();
    for (const UINT nID : {ID_LAYER_0, ID_LAYER_1})
    {
        Choose(nID);
        ASSERT_TRUE(Item(ID_FILE_EXPORT_RAW)->isEnabled());
        // An empty answer stands for the user cancelling the dialog.
        m_dialogs.m_answers.push_back(std::nullopt);
        Choose(ID_FILE_EXPORT_RAW);
    }
    ASSERT_EQ(m_dialogs.m_shown.size(), 2u);
    // The proposal is the input's name plus an underscore and the layer number, in the input's own
    // folder.
    EXPECT_EQ(m_dialogs.m_shown[0].request.fileName, RegionPath("region_0.raw"));
    EXPECT_EQ(m_dialogs.m_shown[1].request.fileName, RegionPath("region_1.raw"));
    const CScriptedFileDialog::Shown& shown = m_dialogs.m_shown[1];
    EXPECT_FALSE(shown.bOpen);
    EXPECT_EQ(shown.request.defaultExt, ".raw");
    EXPECT_EQ(shown.request.flags,
              DWORD{OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST});
    EXPECT_EQ(shown.request.filter, "Raw files|*.raw|All Files|*.*||");
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"region.dat"});

    // The block kind map is not a layer of heights, so there is nothing to export while it is
    // shown.
    Choose(ID_LAYER_BLOCKTYPE);
    EXPECT_FALSE(Item(ID_FILE_EXPORT_RAW)->isEnabled());
}

TEST_F(Commands, ExportWritesTheShownLayerAsLittleEndianWords)
{
    StartWithRegion();
    // Kept to show that an export neither renames the document nor marks it as modified.
    const std::string title = Title();
    struct Case
    {
        UINT nLayerItem;
        std::size_t offset;
        std::vector<unsigned char> bytes;
    };
    // Rows of 2048 cells, two bytes each: cell (40, 40) starts at (40 * 2048 + 40) * 2 = 163,920.
    const auto offsetOf = [](int x, int y) { return static_cast<std::size_t>(y * 2048 + x) * 2; };
    const Case cases[] = {
        {ID_LAYER_0, offsetOf(0, 0), {0xFF, 0xFF}},
        {ID_LAYER_0, 4096, {0x34, 0x12}}, // cell (0, 1), the first of the second row
        {ID_LAYER_0, offsetOf(8, 0), {5, 0}},
        {ID_LAYER_1, offsetOf(0, 0), {0, 0}}, // a complex cell has no second layer
        {ID_LAYER_1, offsetOf(8, 0), {6, 0}},
        {ID_LAYER_1, offsetOf(40, 40), {0xFF, 0xFF}},
    };
    for (const UINT nLayerItem : {ID_LAYER_0, ID_LAYER_1})
    {
        Choose(nLayerItem);
        // Both layers go to the same name, so the second round also checks that an existing file
        // is replaced.
        const std::string out = RegionPath("layer.raw");
        m_boxes.m_boxes.clear();
        m_dialogs.m_answers.push_back(out);
        Choose(ID_FILE_EXPORT_RAW);

        ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes.m_boxes[0].text, "File saved\r\n\"" + out + "\"");
        EXPECT_EQ(m_boxes.m_boxes[0].type, UINT{MB_ICONINFORMATION});
        const std::vector<unsigned char> bytes = ReadBytes(out);
        ASSERT_EQ(bytes.size(), RAW_FILE_SIZE);
        for (const Case& c : cases)
        {
            if (c.nLayerItem != nLayerItem)
                continue;
            // Compares two raw bytes, low byte first, so the check does not depend on the byte
            // order of the machine.
            EXPECT_EQ(
                std::vector<unsigned char>(bytes.begin() + c.offset, bytes.begin() + c.offset + 2),
                c.bytes)
                << "layer item " << nLayerItem << ", byte " << c.offset;
        }
    }
    EXPECT_EQ(Doc()->m_nLayer, 1);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"layer.raw", "region.dat"}));
}

TEST_F(Commands, AFileThatCannotBeCreatedIsReportedAndNothingWritten)
{
    StartWithRegion();
    // /proc takes no new files, not even from root; a folder is no file to replace.
    for (const std::string& chosen : {std::string("/proc/region_0.raw"), m_dir.Path().string()})
    {
        m_boxes.m_boxes.clear();
        m_dialogs.m_answers.push_back(chosen);
        Choose(ID_FILE_EXPORT_RAW);
        ASSERT_EQ(m_boxes.m_boxes.size(), 1u) << chosen;
        EXPECT_EQ(m_boxes.m_boxes[0].text, "Can't create file");
        EXPECT_EQ(m_boxes.m_boxes[0].type, UINT{MB_ICONERROR});
    }
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"region.dat"});
}

TEST_F(Commands, AFullDiskIsReportedAndLeavesTheEarlierFile)
{
    StartWithRegion();
    const std::string out = RegionPath("layer.raw");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // export starts.
    std::ofstream(out) << "earlier";
    m_dialogs.m_answers.push_back(out);
    {
        // The limit of 1,048,576 bytes is an eighth of the export, so writing fails partway. The
        // inner block ends the limit before the results are checked.
        CFileSizeLimit limit(1 << 20);
        Choose(ID_FILE_EXPORT_RAW);
    }
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Disk full while accessing " + out + ".");
    // Only the icon bits are compared; the other bits of the box type may vary.
    EXPECT_EQ(m_boxes.m_boxes[0].type & MB_ICONMASK, UINT{MB_ICONEXCLAMATION});
    const std::vector<unsigned char> bytes = ReadBytes(out);
    // The old contents must survive, so the export may not empty the target before the new data is
    // complete.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier");
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"layer.raw", "region.dat"}));
}

} // namespace
