/*
 * Tests command routing, the recent-file list, the single-document template and the scroll bar
 * model, with fakes in place of windows and message boxes. Routing tests enter at a view, whose
 * own map is tried first and which then passes the id on to the document attached to it. Template
 * tests surround the template with a logging frame host, a recent-file list and a message box
 * recorder. They compare the order of the frame calls, the open document, the list and the texts
 * shown after success and after failure.
 */
#include "base/FullPath.h"
#include "framework/CmdUI.h"
#include "framework/DocView.h"
#include "framework/Document.h"
#include "framework/MemoryProfile.h"
#include "framework/MessageMap.h"
#include "framework/RecentFileList.h"
#include "framework/ScrollBarModel.h"
#include "framework/SingleDocTemplate.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorkingDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace
{

// Ids of the routing tests.
enum : UINT
{
    // Both ends belong to the range: 100 to 104 share one update handler and one command handler,
    // which tell the ids apart by the id they receive.
    ID_RANGE_FIRST = 100,
    ID_RANGE_LAST = 104,
    ID_NO_UPDATE = 200,   // a command without an update handler
    ID_DISABLED = 300,    // an update handler that disables its command
    ID_UPDATE_ONLY = 400, // an update handler that only checks, and no command
    ID_UNHANDLED = 999,
};

// Notes in m_ran which command handler ran. The update handlers write nothing there, so an empty
// m_ran proves that asking for a state ran no command.
class CRoutedDoc : public CDocument
{
public:
    // With a CCmdUI the call asks for the state of a command; with null it asks to run it.
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override
    {
        using Entry = CommandEntry<CRoutedDoc>;
        // The map sits inside the member function because the handlers it names are private. An id
        // that can be both updated and run needs two entries, as the range and ID_DISABLED have.
        static constexpr Entry messageMap[] = {
            Entry::UpdateUIRange(ID_RANGE_FIRST, ID_RANGE_LAST, &CRoutedDoc::OnUpdateRange),
            Entry::CommandRange(ID_RANGE_FIRST, ID_RANGE_LAST, &CRoutedDoc::OnRange),
            Entry::Command(ID_NO_UPDATE, &CRoutedDoc::OnNoUpdate),
            Entry::UpdateUI(ID_DISABLED, &CRoutedDoc::OnUpdateDisabled),
            Entry::Command(ID_DISABLED, &CRoutedDoc::OnDisabled),
            Entry::UpdateUI(ID_UPDATE_ONLY, &CRoutedDoc::OnUpdateCheckOnly),
        };
        // The base class is asked only when no entry here took the id, so this map has precedence.
        return DispatchCommand(this, messageMap, nID, pCmdUI) || CDocument::OnCmdMsg(nID, pCmdUI);
    }

    std::vector<std::string> m_ran;

private:
    void OnUpdateRange(CCmdUI* pCmdUI)
    {
        // Id 102 comes out checked and enabled, 104 unchecked and disabled, and the other three
        // unchecked and enabled.
        pCmdUI->SetCheck(pCmdUI->m_nID == ID_RANGE_FIRST + 2);
        pCmdUI->Enable(pCmdUI->m_nID != ID_RANGE_LAST);
    }
    void OnRange(UINT nID) { m_ran.push_back("doc range " + std::to_string(nID)); }
    void OnNoUpdate() { m_ran.push_back("doc no-update"); }
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnDisabled() { m_ran.push_back("doc disabled"); }
    // Enable is not called here, so the disabled state that the test expects for this id comes
    // from the lack of a command handler.
    void OnUpdateCheckOnly(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
};

// A view whose own map takes the first id of the range before its document does.
class CRoutedView : public CDocView
{
public:
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override
    {
        using Entry = CommandEntry<CRoutedView>;
        static constexpr Entry messageMap[] = {
            Entry::Command(ID_RANGE_FIRST, &CRoutedView::OnFirst),
        };
        // An id that is not in the view's map goes through CDocView to the attached document; with
        // no document the answer is FALSE.
        return DispatchCommand(this, messageMap, nID, pCmdUI) || CDocView::OnCmdMsg(nID, pCmdUI);
    }

    std::vector<std::string> m_ran;

private:
    void OnFirst() { m_ran.push_back("view first"); }
};

class CommandRouting : public ::testing::Test
{
protected:
    // This link is what lets a command that enters at the view reach the document.
    void SetUp() override { m_doc.AddView(&m_view); }

    CRoutedDoc m_doc;
    CRoutedView m_view;
};

TEST_F(CommandRouting, UpdateStatesAlongTheRoute)
{
    struct Case
    {
        UINT nID;
        bool bEnabled;
        int nCheck;
    };
    const Case cases[] = {
        {ID_RANGE_FIRST + 2, true, 1}, // the range's handler sees the item's own id
        {ID_RANGE_LAST, false, 0},
        {ID_NO_UPDATE, true, 0}, // no update handler, but a command handler
        {ID_DISABLED, false, 0},
        {ID_UPDATE_ONLY, false, 1}, // left alone by its handler, and nothing runs it
        {ID_UNHANDLED, false, 0},   // no map handles it
    };
    for (const Case& c : cases)
    {
        CCmdUI ui(c.nID);
        // The second argument asks for an item without a handler to be disabled. Id 999 therefore
        // ends up disabled here, but stays enabled in the last check, which passes false.
        ui.DoUpdate(&m_view, true);
        EXPECT_EQ(ui.IsEnabled(), c.bEnabled) << c.nID;
        EXPECT_EQ(ui.GetCheck(), c.nCheck) << c.nID;
    }
    EXPECT_TRUE(m_doc.m_ran.empty()) << "an update ran a command";
    EXPECT_TRUE(m_view.m_ran.empty()) << "an update ran a command";

    CCmdUI keptEnabled(ID_UNHANDLED);
    keptEnabled.DoUpdate(&m_view, false);
    EXPECT_TRUE(keptEnabled.IsEnabled());
}

TEST_F(CommandRouting, CommandsRunWhereTheRouteFindsThemUnlessDisabled)
{
    // Id 103 is missing from the view's map and runs in the document. Id 100 stops at the view,
    // which is why no "doc range 100" is expected below.
    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_RANGE_FIRST + 3));
    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_RANGE_FIRST));
    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_NO_UPDATE));
    // The document does have command handlers for 104 and 300. Their update handlers disable them
    // first, so nothing is run and nothing is added to m_ran.
    EXPECT_FALSE(RunEnabledCommand(&m_view, ID_RANGE_LAST));
    EXPECT_FALSE(RunEnabledCommand(&m_view, ID_DISABLED));
    EXPECT_FALSE(RunEnabledCommand(&m_view, ID_UNHANDLED));

    EXPECT_EQ(m_doc.m_ran, (std::vector<std::string>{"doc range 103", "doc no-update"}));
    EXPECT_EQ(m_view.m_ran, std::vector<std::string>{"view first"});
}

TEST(CommandRoutingWithoutDocument, AViewAloneHandlesOnlyItsOwnMap)
{
    CRoutedView view;
    EXPECT_FALSE(view.OnCmdMsg(ID_NO_UPDATE, nullptr));
    EXPECT_TRUE(view.OnCmdMsg(ID_RANGE_FIRST, nullptr));
    {
        // The inner scope destroys the document while the view lives on. The view must then report
        // no document instead of keeping a pointer to a dead one.
        CRoutedDoc doc;
        doc.AddView(&view);
        EXPECT_EQ(view.GetDocument(), &doc);
    }
    EXPECT_EQ(view.GetDocument(), nullptr);
}

// Recent-file list

std::vector<std::string> Names(const CRecentFileList& list)
{
    // Unused slots are read too, as empty strings, so comparing two results also compares how far
    // the lists are filled.
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i)
        names.push_back(list[i]);
    return names;
}

TEST(RecentFileList, AddMovesToTheFrontAndKeepsEight)
{
    CRecentFileList list;
    ASSERT_EQ(list.GetSize(), 8);
    // Nine paths go into eight slots, so the oldest, f1, drops out.
    for (int i = 1; i <= 9; ++i)
        list.Add("/geo/f" + std::to_string(i) + ".dat");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/geo/f9.dat", "/geo/f8.dat", "/geo/f7.dat",
                                                     "/geo/f6.dat", "/geo/f5.dat", "/geo/f4.dat",
                                                     "/geo/f3.dat", "/geo/f2.dat"}));

    // The entry moves from index 5 to the front and is not added twice. The five before it shift
    // down by one, while f3 and f2 keep their places.
    list.Add("/geo/./f4.dat"); // the same file, by another spelling
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/geo/f4.dat", "/geo/f9.dat", "/geo/f8.dat",
                                                     "/geo/f7.dat", "/geo/f6.dat", "/geo/f5.dat",
                                                     "/geo/f3.dat", "/geo/f2.dat"}));

    // Takes out f9. The entries behind it move up by one, which leaves the last slot empty.
    list.Remove(1);
    EXPECT_EQ(list[1], "/geo/f8.dat");
    EXPECT_EQ(list[7], "");

    // A relative name is stored as a full path, so the entry does not depend on a later working
    // directory.
    list.Add("relative.dat");
    EXPECT_EQ(list[0], AfxFullPath("relative.dat"));
    EXPECT_EQ(list[0].front(), '/');
}

TEST(RecentFileList, RoundTripThroughTheProfile)
{
    CMemoryProfile profile;
    // The list written below has two entries. WriteList must also remove this old eighth one, or
    // the next ReadList would bring it back.
    profile.WriteProfileString("Recent File List", "File8", "/stale.dat");
    profile.WriteProfileString("Other", "File1", "/kept.dat");

    CRecentFileList written;
    written.Add("/geo/a.dat");
    written.Add("/geo/b.dat");
    written.WriteList(profile);

    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/geo/b.dat");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File2"), "/geo/a.dat");
    // The default "none" comes back for a missing key, which tells it from a key stored with an
    // empty value.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File3", "none"), "none");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File8", "none"), "none");
    EXPECT_EQ(profile.GetProfileString("Other", "File1"), "/kept.dat");

    CRecentFileList read;
    read.ReadList(profile);
    EXPECT_EQ(Names(read), Names(written));
}

TEST(RecentFileList, DisplayNamesAndMenuTexts)
{
    struct Case
    {
        const char* path;
        const char* display;
    };
    // The limit is 30 characters. A longer path keeps its first directory, then "...", then as
    // many of the last directories as fit: "/home/.../long/path/region.dat" has exactly 30. In the
    // third case "/home/.../to/my/region.dat" has 26, and "/path" would make it 31. A bare file
    // name is not cut, even when it is over the limit.
    const Case cases[] = {
        {"/geo/region.dat", "/geo/region.dat"},
        {"/home/user/very/long/path/region.dat", "/home/.../long/path/region.dat"},
        {"/home/user/very/long/path/to/my/region.dat", "/home/.../to/my/region.dat"},
        // not even "/first/.../name" fits: the name alone
        {"/averyveryverylongfirstdir/x/region.dat", "region.dat"},
        // a file in the root, one character too long: there is no directory to shorten
        {"/a-root-file-name-thirty-ch.dat", "a-root-file-name-thirty-ch.dat"},
        {"/geo/a-file-name-longer-than-thirty-characters.dat",
         "a-file-name-longer-than-thirty-characters.dat"},
    };
    for (const Case& c : cases)
    {
        CRecentFileList list;
        list.Add(c.path);
        EXPECT_EQ(list.GetDisplayName(0), c.display) << c.path;
    }

    CRecentFileList list;
    list.Add("/geo/R&D/a.dat");
    list.Add("/geo/b.dat");
    // The number is the index plus one, marked with "&" as the menu's access key. An "&" in the
    // path is doubled so that the menu shows it as a character.
    EXPECT_EQ(list.GetMenuText(0), "&1 /geo/b.dat");
    EXPECT_EQ(list.GetMenuText(1), "&2 /geo/R&&D/a.dat");
}

// Single-document template, with a frame host

class CLoggingView : public CDocView
{
public:
    explicit CLoggingView(std::vector<std::string>& log) : m_log(log) {}
    void OnInitialUpdate() override { m_log.push_back("view initial update"); }

private:
    // Refers to the host's log, so that the calls to the view and to the frame land in one
    // sequence whose order can be compared.
    std::vector<std::string>& m_log;
};

class CLoggingFrameHost : public IFrameHost
{
public:
    bool CreateFrame(CDocument* pDocument) override
    {
        // Logged before either failure below, so an attempt that fails still shows in the log.
        m_log.push_back("create frame");
        // The two flags stand for two ways to fail: this one throws, the other returns false. The
        // template has to handle both.
        if (m_bOutOfMemory)
            throw std::bad_alloc();
        if (!m_bCanCreate)
            return false;
        // The host owns the view and the document gets a plain pointer to it. Attaching it here
        // lets the template reach the view for its initial update.
        m_view = std::make_unique<CLoggingView>(m_log);
        pDocument->AddView(m_view.get());
        return true;
    }
    void DestroyFrame() override
    {
        m_log.push_back("destroy frame");
        m_view.reset();
    }
    void ActivateFrame(bool bMakeVisible) override
    {
        m_log.push_back(bMakeVisible ? "activate visible" : "activate hidden");
    }
    void UpdateFrameTitle(CDocument* pDocument) override
    {
        m_log.push_back("title " + pDocument->GetTitle());
    }

    bool m_bCanCreate = true;
    bool m_bOutOfMemory = false;
    std::vector<std::string> m_log;
    // Declared after m_log, so the view is destroyed before the log it refers to.
    std::unique_ptr<CLoggingView> m_view;
};

class SingleDocTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The template is given addresses of fixture members. Those are declared before it and so
        // outlive it; keep that order.
        m_template.SetFrameHost(&m_host);
        m_template.SetRecentFileList(&m_recent);
    }

    std::string MakeFile(const std::string& name)
    {
        const std::string path = m_dir.File(name);
        // The temporary stream is closed at the end of this statement, so the data is in the file
        // before the path is returned.
        std::ofstream(path) << "data";
        return path;
    }

    CRecordingMessageBox m_boxes;
    CLoggingFrameHost m_host;
    CRecentFileList m_recent;
    CSingleDocTemplate m_template{IDR_MAINFRAME, LoadResourceString(IDR_MAINFRAME),
                                  &CreateDocumentObject<CDocument>};
    const CScratchDir m_dir{"framework-test"};
};

TEST_F(SingleDocTemplate, DocStrings)
{
    EXPECT_EQ(m_template.GetResourceID(), UINT(IDR_MAINFRAME));
    EXPECT_EQ(m_template.GetDocString(CSingleDocTemplate::windowTitle),
              "Kaldris ][ GeoData viewer");
    EXPECT_EQ(m_template.GetDocString(CSingleDocTemplate::docName), "");
    EXPECT_EQ(m_template.GetDocString(CSingleDocTemplate::filterName), "Velmora Files (*.dat)");
    EXPECT_EQ(m_template.GetDocString(CSingleDocTemplate::filterExt), ".dat");
    EXPECT_EQ(m_template.GetDocString(CSingleDocTemplate::regFileTypeName), "Velmora.Document");

    // The parts are separated by line breaks. This string has only two, and a part beyond its end
    // is returned as an empty string.
    CSingleDocTemplate shortString(1, "Title\nDoc", &CreateDocumentObject<CDocument>);
    EXPECT_EQ(shortString.GetDocString(CSingleDocTemplate::docName), "Doc");
    EXPECT_EQ(shortString.GetDocString(CSingleDocTemplate::filterExt), "");
}

TEST_F(SingleDocTemplate, NewThenOpenTalksToTheFrameInOrder)
{
    // A null path asks for a new, untitled document.
    CDocument* pDoc = m_template.OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetTitle(), "Untitled");
    EXPECT_EQ(m_template.GetFrameTitle(), "Kaldris ][ GeoData viewer - Untitled");
    // The frame has to come first, because making it attaches the view that is updated afterwards.
    EXPECT_EQ(m_host.m_log, (std::vector<std::string>{"create frame", "title Untitled",
                                                      "view initial update", "activate visible"}));

    m_host.m_log.clear();
    const std::string path = MakeFile("region.dat");
    // The second open reuses the same document object and frame, so the log has no "create frame".
    // The false argument arrives at the host as a hidden activation.
    EXPECT_EQ(m_template.OpenDocumentFile(path.c_str(), false), pDoc);
    EXPECT_EQ(m_host.m_log, (std::vector<std::string>{"title region.dat", "view initial update",
                                                      "activate hidden"}));
    EXPECT_EQ(m_template.GetFrameTitle(), "Kaldris ][ GeoData viewer - region.dat");
    EXPECT_EQ(pDoc->GetPathName(), path);
    EXPECT_EQ(m_recent[0], path);
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(SingleDocTemplate, AFailedFirstOpenTakesTheFrameAndDocumentAway)
{
    // Only the path is built here; no file is made for it.
    const std::string missing = m_dir.File("missing.dat");
    EXPECT_EQ(m_template.OpenDocumentFile(missing.c_str()), nullptr);
    EXPECT_EQ(m_template.GetDocument(), nullptr);
    // The load fails after the frame is made but before the title and the view are updated, and
    // the new frame is taken down again.
    EXPECT_EQ(m_host.m_log, (std::vector<std::string>{"create frame", "destroy frame"}));
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, missing + " was not found.");
    EXPECT_EQ(m_recent[0], "");
}

TEST_F(SingleDocTemplate, AFrameThatCannotBeMadeFailsTheNewDocument)
{
    // The host now returns false without throwing. The document made for this frame must not stay
    // behind in the template.
    m_host.m_bCanCreate = false;
    EXPECT_EQ(m_template.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(m_template.GetDocument(), nullptr);
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Failed to create empty document.");
    EXPECT_EQ(m_boxes.m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
}

// Has the signature of a document factory but throws, as a failed allocation would.
std::unique_ptr<CDocument> DocumentWithoutMemory()
{
    throw std::bad_alloc();
}

TEST_F(SingleDocTemplate, ADocumentOrFrameWithoutMemoryIsReportedAsNotMade)
{
    // The factory is given to the constructor, so this failure needs a template of its own.
    CSingleDocTemplate noMemory(IDR_MAINFRAME, LoadResourceString(IDR_MAINFRAME),
                                &DocumentWithoutMemory);
    noMemory.SetFrameHost(&m_host);
    EXPECT_EQ(noMemory.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(noMemory.GetDocument(), nullptr);
    // The empty log shows that the document is made before the frame: when the first fails, the
    // host is not called at all.
    EXPECT_TRUE(m_host.m_log.empty());

    m_host.m_bOutOfMemory = true;
    // The file exists, so the failure can only come from the frame. The path must still stay out
    // of the recent list.
    const std::string path = MakeFile("region.dat");
    EXPECT_EQ(m_template.OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(m_template.GetDocument(), nullptr);
    EXPECT_EQ(m_recent[0], "");

    ASSERT_EQ(m_boxes.m_boxes.size(), 2u);
    for (const CRecordingMessageBox::Box& box : m_boxes.m_boxes)
        EXPECT_EQ(box.text, "Failed to create empty document.");
}

TEST_F(SingleDocTemplate, TheOpenDocumentIsFoundByItsAbsolutePath)
{
    CDocument* pDoc = m_template.OpenDocumentFile(nullptr);
    EXPECT_EQ(m_template.MatchOpenDocument(""), nullptr) << "an untitled document has no file";

    const std::string path = MakeFile("region.dat");
    MakeFile("other.dat");
    std::filesystem::create_directory(m_dir.Path() / "sub");
    std::filesystem::create_symlink(path, m_dir.Path() / "link.dat");
    ASSERT_EQ(m_template.OpenDocumentFile(path.c_str()), pDoc);

    // The relative names below are resolved against this directory, so the object has to live
    // until the loop is done.
    const CWorkingDirectory cwd(m_dir.Path());
    struct Case
    {
        std::string path;
        bool bSame;
    };
    const Case cases[] = {
        {path, true},
        {"region.dat", true},
        {"./region.dat", true},
        {"sub/../region.dat", true},
        {m_dir.Path().string() + "//region.dat", true},
        // A link is another name: it is read again, as a different file name would be.
        {"link.dat", false},
        {"Region.dat", false},
        {"other.dat", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_template.MatchOpenDocument(c.path.c_str()), c.bSame ? pDoc : nullptr) << c.path;
    EXPECT_EQ(m_template.MatchOpenDocument(nullptr), nullptr);
}

TEST(ScrollBarModel, KeepsThePositionWithinTheLastValidPageAndHidesWhenAllFits)
{
    struct Case
    {
        int nMax;
        UINT nPage;
        int requested;
        int expectedPos;
        bool visible;
    };
    // Positions run from 0 to nMax inclusive, so the last valid one is nMax - nPage + 1: 1024 -
    // 800 + 1 = 225. With a page of 0 the limit is nMax itself. The bar shows as long as nPage is
    // not greater than nMax, so 1024 of 1024 is visible and 1025 is not.
    const Case cases[] = {
        {1024, 800, 1000, 225, true}, // 1024 + 1 positions, 800 of them on a page
        {1024, 600, 1000, 425, true},
        {1024, 1024, 5, 1, true}, // the page one short of the range
                                  // still scrolls by one
        {1024, 1025, 5, 0, false},
        {1024, 800, -30, 0, true},
        {0, 0, 10, 0, true},
        {0, 400, 10, 0, false},
    };
    for (const Case& c : cases)
    {
        CScrollBarModel bar;
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMax = c.nMax;
        info.nPage = c.nPage;
        bar.SetInfo(info);
        // The mask now names the position alone, so the range and page of the first call stay in
        // force. SetInfo returns the position after clamping, not the one requested.
        info.fMask = SIF_POS;
        info.nPos = c.requested;
        EXPECT_EQ(bar.SetInfo(info), c.expectedPos) << c.nMax << "/" << c.nPage;
        EXPECT_EQ(bar.IsVisible(), c.visible) << c.nMax << "/" << c.nPage;
    }
}

TEST(ScrollBarModel, ReclampsWhenThePageGrows)
{
    CScrollBarModel bar;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 2048;
    info.nPage = 800;
    // Valid at first, since the limit is 2048 - 800 + 1 = 1249.
    info.nPos = 1200;
    bar.SetInfo(info);
    // No position is sent this time. The smaller range alone lowers the limit to 225 and must pull
    // the stored 1200 down to it.
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = 1024;
    bar.SetInfo(info);
    EXPECT_EQ(bar.GetPos(), 225);
}

} // namespace
