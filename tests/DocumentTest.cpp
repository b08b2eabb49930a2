#include "base/ProgressScope.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "framework/RecentFileList.h"
#include "framework/SingleDocTemplate.h"
#include "framework/WaitCursor.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/FileSizeLimit.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScriptedFileDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Two bytes for each cell of one layer: 8'388'608 bytes are 4'194'304 cells, or 2048 lines of 4096
// bytes.
constexpr std::uintmax_t RAW_FILE_SIZE = 8'388'608;

// Counts the layer pictures built: each build shows the progress caption below.
class CCountingProgress : public IProgressWindow
{
public:
    static std::unique_ptr<IProgressWindow> Make() { return std::make_unique<CCountingProgress>(); }
    bool HasWindow() const override { return false; }
    void SetPercent(double) override {}
    void SetText(const char* text) override
    {
        // Matches on the caption because progress windows may also be opened for other work, such
        // as loading; a changed caption would leave the count at 0 and fail the tests that expect
        // a build.
        if (std::strcmp(text, "Create layer bitmap ...") == 0)
            ++s_nBuilds;
    }
    void OnCancel() override {}

    // Static because the factory creates the instances and hands them over, so a test has no
    // object to ask. It outlives a test, which is why SetUp sets it back to 0.
    static inline int s_nBuilds = 0;
};

// Depth must be back at 0 once a command is over, also when it failed; the number begun only grows
// and so proves that a wait cursor was shown at all.
class CBalanceWaitCursor : public IWaitCursorHost
{
public:
    void BeginWaitCursor() override { ++m_nDepth, ++m_nBegun; }
    void EndWaitCursor() override { --m_nDepth; }
    int m_nDepth = 0;
    int m_nBegun = 0;
};

// The view without its window: counts its updates and repaint requests.
class CTestView : public CVelmoraView
{
public:
    void OnUpdate(CDocView* pSender, long lHint, void* pHint) override
    {
        ++m_nUpdates;
        // The base class still does the real update, so the picture is built or dropped as in the
        // program. The two overrides below do not call it, since they would need a window.
        CVelmoraView::OnUpdate(pSender, lHint, pHint);
    }
    void UpdateScrollRanges() override { ++m_nScrollUpdates; }
    // Keeps the erase flag of each request, so a test can check both how many repaints were asked
    // for and that they came without erasing the background.
    void Invalidate(BOOL bErase) override { m_invalidates.push_back(bErase); }

    int m_nUpdates = 0;
    int m_nScrollUpdates = 0;
    std::vector<BOOL> m_invalidates;
};

struct ItemState
{
    bool bEnabled;
    int nCheck;
    // Lets EXPECT_EQ compare single states and whole vectors of them.
    bool operator==(const ItemState&) const = default;
};

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCountingProgress::s_nBuilds = 0;
        m_previousFactory = AfxSetProgressWindowFactory(&CCountingProgress::Make);
        m_previousCursor = AfxSetWaitCursorHost(&m_cursor);
        m_template.SetRecentFileList(&m_recent);
        // A null path makes a new, empty document. Later opens are expected to return this same
        // object, so the pointer taken here serves for the whole test.
        m_pDoc = static_cast<CVelmoraDoc*>(m_template.OpenDocumentFile(nullptr));
        ASSERT_NE(m_pDoc, nullptr);
        // Attached only after the empty document exists, so the view's counts start at 0 and the
        // first file opened gives exactly one update.
        m_pDoc->AddView(&m_view);
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so it must be unregistered before the fixture is
        // destroyed, or the program would keep a pointer to a dead object.
        AfxSetWaitCursorHost(m_previousCursor);
        AfxSetProgressWindowFactory(m_previousFactory);
    }

    std::string Path(const std::string& name) const { return m_dir.File(name); }

    std::string WriteFile(const std::string& name, const std::vector<BYTE>& bytes) const
    {
        const std::string path = Path(name);
        CGeoFileBuilder::WriteFile(path, bytes);
        return path;
    }

    // Opens a file of flat blocks: 2 layers, layer 0 = 0x1234 and layer 1 = -1 everywhere.
    std::string OpenGoodFile()
    {
        const std::string path = WriteFile("region.dat", CGeoFileBuilder(0x1234, 0xFFFF).Bytes());
        // EXPECT and not ASSERT, because the fatal GoogleTest macros work only in functions that
        // return void.
        EXPECT_EQ(m_template.OpenDocumentFile(path.c_str()), m_pDoc);
        return path;
    }

    ItemState Update(UINT nID)
    {
        CCmdUI ui(nID);
        // Asks through the view, as a menu would, so the state comes from the same routing that
        // the commands take.
        ui.DoUpdate(&m_view, true);
        return {ui.IsEnabled(), ui.GetCheck()};
    }

    std::vector<ItemState> LayerItems()
    {
        std::vector<ItemState> items;
        // Relies on consecutive command numbers from the first layer to the block-kind map. They
        // give nine items: indexes 0 to 7 are the height layers and index 8 is the map.
        for (UINT nID = ID_LAYER_0; nID <= ID_LAYER_BLOCKTYPE; ++nID)
            items.push_back(Update(nID));
        return items;
    }

    static std::vector<char> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators take the bytes as they are, while formatted reading would skip
        // whitespace bytes. A file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // True only if the scratch folder holds exactly these entries, which also catches temporary
    // files left behind by an export. Subfolders count as entries, but their contents are not
    // looked at.
    bool OnlyFilesAre(const std::vector<std::string>& names) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            found.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names found are sorted; the caller
        // must pass its names in sorted order too.
        std::sort(found.begin(), found.end());
        return found == names;
    }

    ProgressWindowFactory m_previousFactory = nullptr;
    IWaitCursorHost* m_previousCursor = nullptr;
    CBalanceWaitCursor m_cursor;
    CRecordingMessageBox m_boxes;
    CScriptedFileDialog m_dialogs;
    CRecentFileList m_recent;
    CSingleDocTemplate m_template{IDR_MAINFRAME, LoadResourceString(IDR_MAINFRAME),
                                  &CreateDocumentObject<CVelmoraDoc>};
    CTestView m_view;
    CVelmoraDoc* m_pDoc = nullptr;
    const CScratchDir m_dir{"document-test"};
};

const ItemState OFF{false, 0};
const ItemState ON{true, 0};
const ItemState CHECKED{true, 1};

TEST_F(DocumentTest, BeforeAnyFileTheDocumentIsEmptyAndUntitled)
{
    EXPECT_EQ(m_pDoc->m_nLayer, CVelmoraDoc::LAYER_NONE);
    EXPECT_TRUE(m_pDoc->m_grid.IsEmpty());
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_EQ(m_template.GetFrameTitle(), "Kaldris ][ GeoData viewer - Untitled");
    EXPECT_EQ(LayerItems(), std::vector<ItemState>(9, OFF));
    EXPECT_EQ(Update(ID_FILE_EXPORT_RAW), OFF);
    EXPECT_EQ(g_pView, &m_view);
}

TEST_F(DocumentTest, AGoodFileIsLoadedTitledAndShown)
{
    const std::string path = WriteFile("region.dat", CGeoFileBuilder(0x1234, 0xFFFF).Bytes());
    std::filesystem::create_directory(m_dir.Path() / "sub");
    // The detour through "sub/.." must be gone from the document's path and the recent list, both
    // of which are compared with the direct path below.
    const std::string roundabout = (m_dir.Path() / "sub" / ".." / "region.dat").string();
    ASSERT_EQ(m_template.OpenDocumentFile(roundabout.c_str()), m_pDoc);

    EXPECT_EQ(m_pDoc->m_nLayer, 0);
    EXPECT_EQ(m_pDoc->m_grid.GetLayerCount(), 2);
    EXPECT_EQ(m_pDoc->m_grid.m_height[1][0], -1);
    // The last cell of the grid, so that a count that stops early is noticed. Its two layers hold
    // 0x1234 and -1, which gives 2.
    EXPECT_EQ(m_pDoc->m_counts.Values(m_pDoc->m_grid, CGeoGrid::CELL_COUNT - 1), 2);
    EXPECT_EQ(m_pDoc->GetPathName(), path);
    EXPECT_EQ(m_pDoc->GetTitle(), "region.dat");
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_EQ(m_recent[0], path);
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_EQ(m_cursor.m_nDepth, 0);
    EXPECT_GT(m_cursor.m_nBegun, 0);

    EXPECT_EQ(m_view.m_nUpdates, 1);
    EXPECT_EQ(m_view.m_nScrollUpdates, 1);
    EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>{FALSE});
    EXPECT_EQ(CCountingProgress::s_nBuilds, 1);
    EXPECT_FALSE(m_view.m_bEnhanced);
    EXPECT_EQ(m_view.m_picture.m_image.GetWidth(), 1024);
    EXPECT_EQ(m_view.m_picture.m_image.GetHeight(), 1024);
}

// A file of no bytes is a success, not a format error: no message appears, and the document takes
// the file's name and path. The earlier file's grid and picture must still go, and the second
// update is the one that drops them.
TEST_F(DocumentTest, AnEmptyFileOpensWithNothingLoaded)
{
    OpenGoodFile();
    const std::string path = WriteFile("empty.dat", {});
    ASSERT_EQ(m_template.OpenDocumentFile(path.c_str()), m_pDoc);

    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_EQ(m_pDoc->GetTitle(), "empty.dat");
    EXPECT_EQ(m_pDoc->GetPathName(), path);
    EXPECT_TRUE(m_pDoc->m_grid.IsEmpty());
    EXPECT_EQ(m_pDoc->m_nLayer, CVelmoraDoc::LAYER_NONE);
    EXPECT_EQ(LayerItems(), std::vector<ItemState>(9, OFF));
    EXPECT_EQ(m_view.m_nUpdates, 2);
    EXPECT_TRUE(m_view.m_picture.m_image.IsNull());
}

TEST_F(DocumentTest, ABadFileAfterAGoodOneLeavesAnEmptyUntitledDocumentOnScreen)
{
    CGeoFileBuilder badType;
    badType.SetBadType(3, 4, 5);
    CGeoFileBuilder truncated;
    truncated.TruncateAt(1000);
    for (const CGeoFileBuilder* bad : {&badType, &truncated})
    {
        // Loads the good file again in each round, because the bad file before it has emptied the
        // document. The update count is read after this, so only the bad file's own update is
        // measured.
        const std::string good = OpenGoodFile();
        const int updatesBefore = m_view.m_nUpdates;
        m_boxes.m_boxes.clear();
        const std::string path = WriteFile("bad.dat", bad->Bytes());

        EXPECT_EQ(m_template.OpenDocumentFile(path.c_str()), nullptr);

        ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes.m_boxes[0].text, "Unexpected file format.");
        EXPECT_EQ(m_boxes.m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
        EXPECT_EQ(m_pDoc->GetPathName(), "");
        EXPECT_FALSE(m_pDoc->IsModified());
        EXPECT_TRUE(m_pDoc->m_grid.IsEmpty());
        EXPECT_EQ(m_pDoc->m_nLayer, CVelmoraDoc::LAYER_NONE);
        EXPECT_EQ(m_recent[0], good) << "a file that failed went on the recent list";
        // The view shows the empty document, not the previous file's picture.
        EXPECT_EQ(m_view.m_nUpdates, updatesBefore + 1);
        EXPECT_TRUE(m_view.m_picture.m_image.IsNull());
        EXPECT_EQ(LayerItems(), std::vector<ItemState>(9, OFF));
    }
}

// Unlike a file with bad contents, a missing file fails before the document is emptied, so the old
// data, title and path stay and the view gets no update.
TEST_F(DocumentTest, AMissingFileLeavesThePreviousFileLoadedAndShown)
{
    const std::string good = OpenGoodFile();
    // Moves off layer 0, the one shown after opening, so that a hidden reload or reset would show
    // up as a changed layer.
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_LAYER_0 + 1));
    const int updatesBefore = m_view.m_nUpdates;
    const std::string missing = Path("missing.dat");

    EXPECT_EQ(m_template.OpenDocumentFile(missing.c_str()), nullptr);

    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, missing + " was not found.");
    EXPECT_EQ(m_boxes.m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(m_pDoc->GetPathName(), good);
    EXPECT_EQ(m_pDoc->GetTitle(), "region.dat");
    EXPECT_EQ(m_pDoc->m_nLayer, 1);
    EXPECT_EQ(m_pDoc->m_grid.GetLayerCount(), 2);
    EXPECT_EQ(m_view.m_nUpdates, updatesBefore);
    EXPECT_FALSE(m_view.m_picture.m_image.IsNull());
}

// Ends the test program when a step hangs, so that a test fails instead of waiting for ever.
class CHangGuard
{
public:
    // The default action of SIGALRM ends the process. A process has only one such alarm, so two
    // guards alive at once would disturb each other.
    explicit CHangGuard(unsigned seconds) { ::alarm(seconds); }
    CHangGuard(const CHangGuard&) = delete;
    CHangGuard& operator=(const CHangGuard&) = delete;
    // Zero cancels the pending alarm. A copy would cancel it too early, which is why copying is
    // deleted above.
    ~CHangGuard() { ::alarm(0); }
};

TEST_F(DocumentTest, OnlyRegularFilesOpenAndOthersLeaveThePreviousFile)
{
    const std::string good = OpenGoodFile();
    const std::string fifo = Path("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // One limit of 30 seconds covers all three paths. Opening a FIFO for reading normally blocks
    // until a writer comes, and reading /dev/zero never reaches an end.
    const CHangGuard guard(30);
    // A FIFO without a writer, a device without end and a /proc file whose length reads 0.
    for (const std::string& path :
         {fifo, std::string("/dev/zero"), std::string("/proc/self/status")})
    {
        SCOPED_TRACE(path);
        m_boxes.m_boxes.clear();

        // Length alone cannot tell these files apart: a length of 0 also belongs to an ordinary
        // empty file, which opens without a message. The refusal therefore has to rest on the kind
        // of file.
        EXPECT_EQ(m_template.OpenDocumentFile(path.c_str()), nullptr);

        ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes.m_boxes[0].text, "Access to " + path + " was denied.");
        EXPECT_EQ(m_boxes.m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(m_pDoc->GetPathName(), good);
        EXPECT_EQ(m_pDoc->m_grid.GetLayerCount(), 2);
        EXPECT_EQ(m_recent[0], good);
    }
}

TEST_F(DocumentTest, LayersItemsOfATwoLayerFile)
{
    OpenGoodFile();
    // The file has two layers, so indexes 0 and 1 are enabled, 2 to 7 are not, and the block-kind
    // map at index 8 is available with any data.
    const std::vector<ItemState> atLayer0 = {CHECKED, ON, OFF, OFF, OFF, OFF, OFF, OFF, ON};
    EXPECT_EQ(LayerItems(), atLayer0);

    // Layer 5 (keypad 5) is disabled, so it does not run; the handler itself refuses it too.
    EXPECT_FALSE(RunEnabledCommand(&m_view, ID_LAYER_0 + 5));
    // Goes straight to the handler without asking first whether the item is enabled. True means
    // only that the command was handled; the layer stays at 0.
    EXPECT_TRUE(m_view.OnCmdMsg(ID_LAYER_0 + 5, nullptr));
    EXPECT_EQ(m_pDoc->m_nLayer, 0);

    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_LAYER_0 + 1));
    EXPECT_EQ(LayerItems(),
              (std::vector<ItemState>{ON, CHECKED, OFF, OFF, OFF, OFF, OFF, OFF, ON}));
    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_LAYER_BLOCKTYPE));
    EXPECT_EQ(LayerItems(),
              (std::vector<ItemState>{ON, ON, OFF, OFF, OFF, OFF, OFF, OFF, CHECKED}));
    EXPECT_EQ(m_pDoc->m_nLayer, CVelmoraDoc::LAYER_BLOCKTYPE);
}

TEST_F(DocumentTest, ChoosingALayerRebuildsThePictureUnlessItIsShown)
{
    OpenGoodFile();
    const int buildsAfterOpen = CCountingProgress::s_nBuilds;
    // Drops the repaint requested by opening the file, so the sizes checked below count layer
    // changes only.
    m_view.m_invalidates.clear();

    // The shown layer: nothing at all, the enhanced view stays on.
    m_view.m_bEnhanced = true;
    RunEnabledCommand(&m_view, ID_LAYER_0);
    EXPECT_TRUE(m_view.m_bEnhanced);
    EXPECT_EQ(CCountingProgress::s_nBuilds, buildsAfterOpen);
    EXPECT_TRUE(m_view.m_invalidates.empty());

    // Another layer: enhanced off, plain grey table, one build and one repaint.
    RunEnabledCommand(&m_view, ID_LAYER_0 + 1);
    EXPECT_FALSE(m_view.m_bEnhanced);
    EXPECT_EQ(CCountingProgress::s_nBuilds, buildsAfterOpen + 1);
    EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>{FALSE});
    // In the plain table an index is its own grey level, so entry 200 has red 200; an enhanced
    // table left in place should fail here.
    RGBQUAD table[256];
    m_view.m_picture.m_image.GetColorTable(0, 256, table);
    EXPECT_EQ(table[200].rgbRed, 200);

    // The block-kind map rebuilds every time, even while it is shown.
    for (int i = 0; i < 2; ++i)
    {
        m_view.m_bEnhanced = true;
        RunEnabledCommand(&m_view, ID_LAYER_BLOCKTYPE);
        EXPECT_FALSE(m_view.m_bEnhanced);
    }
    // One build for layer 1 and two for the block-kind map make 3. The repaints add up the same
    // way.
    EXPECT_EQ(CCountingProgress::s_nBuilds, buildsAfterOpen + 3);
    EXPECT_EQ(m_view.m_invalidates.size(), 3u);
    EXPECT_EQ(m_view.m_picture.m_image.GetBits()[0], 64) << "a flat cell of the block-kind map";
    EXPECT_EQ(m_view.m_nScrollUpdates, 1) << "a layer change touched the scroll ranges";
}

TEST_F(DocumentTest, LayerCommandsDoNothingWithoutData)
{
    // Calls the handlers directly, since the items are disabled without data and would not run
    // otherwise. They accept the command but must neither pick a layer nor build a picture.
    for (UINT nID = ID_LAYER_0; nID <= ID_LAYER_BLOCKTYPE; ++nID)
        EXPECT_TRUE(m_view.OnCmdMsg(nID, nullptr));
    EXPECT_EQ(m_pDoc->m_nLayer, CVelmoraDoc::LAYER_NONE);
    EXPECT_EQ(CCountingProgress::s_nBuilds, 0);
}

// Raw export

TEST_F(DocumentTest, ExportIsOnlyForAShownHeightLayer)
{
    EXPECT_EQ(Update(ID_FILE_EXPORT_RAW), OFF);
    OpenGoodFile();
    EXPECT_EQ(Update(ID_FILE_EXPORT_RAW), ON);
    RunEnabledCommand(&m_view, ID_LAYER_BLOCKTYPE);
    EXPECT_EQ(Update(ID_FILE_EXPORT_RAW), OFF);

    // An answer is ready in case a dialog opens, so a handler that wrongly went ahead would be
    // seen in the list of dialogs shown.
    m_dialogs.m_answers.push_back(Path("out.raw"));
    EXPECT_TRUE(m_view.OnCmdMsg(ID_FILE_EXPORT_RAW, nullptr));
    EXPECT_TRUE(m_dialogs.m_shown.empty());
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(DocumentTest, ExportProposesANameAndACancelWritesNothing)
{
    OpenGoodFile();
    RunEnabledCommand(&m_view, ID_LAYER_0 + 1);
    // No value stands for the user cancelling the dialog.
    m_dialogs.m_answers.push_back(std::nullopt);

    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW));

    ASSERT_EQ(m_dialogs.m_shown.size(), 1u);
    const CScriptedFileDialog::Shown& shown = m_dialogs.m_shown[0];
    EXPECT_FALSE(shown.bOpen);
    // The proposal is built from the open file's folder and name plus the shown layer:
    // "region.dat" with layer 1 gives "region_1.raw".
    EXPECT_EQ(shown.request.fileName, Path("region_1.raw"));
    EXPECT_EQ(shown.request.defaultExt, ".raw");
    EXPECT_EQ(shown.request.flags, 0x806u);
    EXPECT_EQ(shown.request.filter, "Raw files|*.raw|All Files|*.*||");
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_TRUE(OnlyFilesAre({"region.dat"}));
}

TEST_F(DocumentTest, ExportWritesTheLayerInPlaceOfAnEarlierFile)
{
    OpenGoodFile();
    const std::string out = Path("out.raw");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the export starts.
    std::ofstream(out) << "earlier";
    ::chmod(out.c_str(), 0640);
    m_dialogs.m_answers.push_back(out);
    // Opening the file has already shown wait cursors, so the export's single one is measured from
    // here.
    const int cursorsBefore = m_cursor.m_nBegun;

    RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW);

    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "File saved\r\n\"" + out + "\"");
    EXPECT_EQ(m_boxes.m_boxes[0].type, MB_ICONINFORMATION);
    const std::vector<char> bytes = ReadBytes(out);
    ASSERT_EQ(bytes.size(), RAW_FILE_SIZE);
    EXPECT_EQ(std::memcmp(bytes.data(), m_pDoc->m_grid.m_height[0], RAW_FILE_SIZE), 0);
    // Byte 4096 is 2048 two-byte cells into the file. The value 0x1234 is stored low byte first,
    // as 0x34 and then 0x12.
    EXPECT_EQ(bytes[4096], 0x34); // cell (0, 1), little-endian
    EXPECT_EQ(bytes[4097], 0x12);
    // The new contents take over the mode of the file they replace, here 0640, instead of the
    // default for a new file.
    EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0640));
    EXPECT_TRUE(OnlyFilesAre({"out.raw", "region.dat"}));
    EXPECT_EQ(m_cursor.m_nBegun, cursorsBefore + 1);
    EXPECT_EQ(m_cursor.m_nDepth, 0);
    EXPECT_EQ(m_pDoc->m_nLayer, 0);
    EXPECT_FALSE(m_pDoc->IsModified());
}

// The export does not make missing folders. Failing to create the file has its own message and
// error icon, unlike a write that fails later.
TEST_F(DocumentTest, ExportIntoAMissingFolderCannotCreateTheFile)
{
    OpenGoodFile();
    m_dialogs.m_answers.push_back(Path("no-such-folder/out.raw"));

    RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW);

    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Can't create file");
    EXPECT_EQ(m_boxes.m_boxes[0].type, MB_ICONERROR);
    EXPECT_TRUE(OnlyFilesAre({"region.dat"}));
}

TEST_F(DocumentTest, AFailedExportWriteIsReportedAndLeavesTheEarlierFile)
{
    OpenGoodFile();
    const std::string out = Path("out.raw");
    std::ofstream(out) << "earlier";
    m_dialogs.m_answers.push_back(out);
    {
        // The limit of 1'048'576 bytes is an eighth of the raw file, so creation succeeds and the
        // write fails part way. The inner block lifts the limit before the checks.
        CFileSizeLimit limit(1 << 20);
        RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW);
    }

    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Disk full while accessing " + out + ".");
    EXPECT_EQ(m_boxes.m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    const std::vector<char> bytes = ReadBytes(out);
    // The old contents survive only if the target is left alone until the new data has been
    // written completely.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier");
    EXPECT_TRUE(OnlyFilesAre({"out.raw", "region.dat"}));
    EXPECT_EQ(m_cursor.m_nDepth, 0);
}

TEST_F(DocumentTest, ExportThroughALinkWritesItsFileAndNamesTheLink)
{
    OpenGoodFile();
    const std::string made = Path("made.raw");
    const std::string dangling = Path("dangling.raw");
    // The link's target does not exist yet. It is relative to the link's own folder, so the export
    // has to create "made.raw" beside it.
    std::filesystem::create_symlink("made.raw", dangling);
    const std::string real = Path("real.raw");
    const std::string full = Path("full.raw");
    std::ofstream(real) << "earlier";
    std::filesystem::create_symlink("real.raw", full);
    // Answers are used in this order: the first export goes through the dangling link, the second,
    // under the size limit, through the link to an existing file.
    m_dialogs.m_answers.push_back(dangling);
    m_dialogs.m_answers.push_back(full);

    RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW);
    {
        CFileSizeLimit limit(1 << 20);
        RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW);
    }

    ASSERT_EQ(m_boxes.m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "File saved\r\n\"" + dangling + "\"");
    EXPECT_EQ(std::filesystem::file_size(made), RAW_FILE_SIZE);
    // Renaming a finished file onto the chosen path would replace the link itself, so the link
    // must be followed first. The messages still name the path that the user chose.
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(m_boxes.m_boxes[1].text, "Disk full while accessing " + full + ".");
    const std::vector<char> bytes = ReadBytes(real);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier");
    EXPECT_TRUE(std::filesystem::is_symlink(full));
    EXPECT_TRUE(OnlyFilesAre({"dangling.raw", "full.raw", "made.raw", "real.raw", "region.dat"}));
}

// The open file is never replaced, under any name: its own, a hard link, a link, or a ".." after
// a link to a folder elsewhere; such an export cannot create its file.
TEST_F(DocumentTest, ExportOverTheOpenFileCannotCreateTheFile)
{
    OpenGoodFile();
    const std::vector<char> region = ReadBytes(Path("region.dat"));
    // A hard link is a second name for the same file, so comparing paths, even fully resolved
    // ones, cannot reveal it; the identity of the file has to be compared.
    std::filesystem::create_hard_link(Path("region.dat"), Path("hard.raw"));
    std::filesystem::create_symlink("region.dat", Path("sym.raw"));
    std::filesystem::create_directories(Path("a/b"));
    std::filesystem::create_symlink("../region.dat", Path("a/up.raw"));
    // The system takes "lnk/.." as the folder above "a/b", which is "a", so "lnk/../up.raw" is
    // "a/up.raw" and leads to the open file. Shortening the text alone would give "up.raw" in the
    // scratch folder, which does not exist, and miss the match.
    std::filesystem::create_symlink("a/b", Path("lnk"));
    const std::string names[] = {Path("region.dat"), Path("hard.raw"), Path("sym.raw"),
                                 Path("lnk/../up.raw")};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        m_boxes.m_boxes.clear();
        m_dialogs.m_answers.push_back(name);

        RunEnabledCommand(&m_view, ID_FILE_EXPORT_RAW);

        ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes.m_boxes[0].text, "Can't create file");
        EXPECT_EQ(m_boxes.m_boxes[0].type, MB_ICONERROR);
        // The message alone is not enough: the open file's bytes must also be the same after each
        // attempt.
        EXPECT_EQ(ReadBytes(Path("region.dat")), region);
    }
}

// The file opened is the one that the system finds: a ".." after a link goes to the folder
// above the link's target.
TEST_F(DocumentTest, OpeningThroughALinkAndUpOpensTheFileTheSystemFinds)
{
    std::filesystem::create_directories(Path("real/deep"));
    std::filesystem::create_symlink("real/deep", Path("lnk"));
    const std::string there = WriteFile("real/region.dat", CGeoFileBuilder(7, 8).Bytes());
    // A decoy at the place that cutting "lnk/.." out of the text would lead to. Its first layer
    // holds 1 and the right file's holds 7, so the height tells which one was opened.
    WriteFile("region.dat", CGeoFileBuilder(1, 2).Bytes());

    ASSERT_EQ(m_template.OpenDocumentFile(Path("lnk/../region.dat").c_str()), m_pDoc);

    EXPECT_EQ(m_pDoc->m_grid.m_height[0][0], 7);
    // The stored path is the resolved one, without the link or the "..", so it names the same file
    // that was read.
    EXPECT_EQ(m_pDoc->GetPathName(), there);
}

} // namespace
