/*
 * Compares the program's built-in resources, as the LoadResource functions hand them out, with
 * literal values written here: strings, menu, accelerator tables, dialog template, bitmap and
 * icon. Command ids appear mostly as numbers in the menu and key tests, so a changed id shows up
 * as well as a changed text. Small helpers flatten a popup into lines of text, read fields out of
 * a .bmp file and split a menu label from its key. The last test holds two documentation files
 * against the same menu table. The tests build what they need themselves and may run in any order.
 */
#include "res/Resource.h"
#include "framework/ResourceIcon.h"
#include "framework/WindowStyles.h"
#include "res/AcceleratorTable.h"
#include "res/DialogTemplates.h"
#include "res/MenuTable.h"
#include "res/ProgramResources.h"
#include "res/ResourceFiles.h"
#include "res/StringTable.h"

#include <QGuiApplication>

#include <QImage>
#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Spelling, leading and trailing spaces and line breaks all count in the comparison, so a change
// to a resource string has to be made here as well.
TEST(StringTable, HoldsEachTextByteForByte)
{
    struct Case
    {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {ID_LAYER_0, "Display leyer 0 datas"},
        {ID_LAYER_5, "Display leyer 5 datas"},
        {ID_LAYER_7, "Display leyer 7 datas"},
        {ID_INDICATOR_ZOOM, " 100 % "},
        {ID_INDICATOR_CURSOR, " 9999, 9999 "},
        {ID_INDICATOR_HEIGHT, " -99999 [0x9999] "},
        {ID_INDICATOR_SIZE, " 9999 x 9999 "},
        {ID_INDICATOR_BLOCK, " 0x99+99 "},
        {AFX_IDS_APP_TITLE, "Kaldris ][ GeoData viewer"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_MRU_FILE1, "Open this document"},
        {ID_FILE_MRU_FILE1 + 7, "Open this document"},
        {ID_FILE_MRU_LAST, "Open this document"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application\nQuit"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle status bar"},
        {ID_DISPLAY_RELIEF_SHADING,
         "Shade the layer's relief as the sun lights it\nRelief shading"},
        {ID_DISPLAY_COLOUR_RELIEF, "Colour the layer by its heights\nColour relief"},
        {AFX_IDS_SCSIZE, "Change the window size"},
        {AFX_IDS_SCMOVE, "Change the window position"},
        {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
        {AFX_IDS_SCMAXIMIZE, "Enlarge the window to full size"},
        {AFX_IDS_SCCLOSE, "Close the active window and prompts to save the documents"},
        {AFX_IDS_SCRESTORE, "Restore the window to normal size"},
    };
    for (const Case& c : cases)
    {
        const char* text = LoadResourceString(c.id);
        // A missing string ends the whole test here, so the cases after it are not reported in
        // that run.
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
}

TEST(StringTable, CommandsWithoutAPromptHaveNoString)
{
    // The casts give the braced list a single element type, which the loop needs.
    // ID_FILE_MRU_FILE1 - 1 and ID_FILE_MRU_LAST + 1 are the ids just outside the recent-files
    // range, whose ends do have a string in the test above.
    for (UINT id : {UINT(ID_DISPLAY_ENHANCED), UINT(ID_LAYER_BLOCKTYPE), UINT(ID_DISPLAY_ZOOMIN),
                    UINT(ID_DISPLAY_ZOOMOUT), UINT(ID_FILE_EXPORT_RAW), UINT(ID_FILE_NEW),
                    UINT(ID_FILE_MRU_FILE1 - 1), UINT(ID_FILE_MRU_LAST + 1), UINT(ID_SEPARATOR)})
        EXPECT_EQ(LoadResourceString(id), nullptr) << id;
}

TEST(StringTable, TemplateStringHoldsTheSevenDocumentFields)
{
    const char* text = LoadResourceString(IDR_MAINFRAME);
    ASSERT_NE(text, nullptr);
    std::vector<std::string> fields;
    std::istringstream in(text);
    // Splitting at each line break keeps empty fields: two breaks in a row yield the empty second
    // field, and the position of a field is what gives it its meaning.
    for (std::string field; std::getline(in, field, '\n');)
        fields.push_back(field);
    const std::vector<std::string> expected = {
        "Kaldris ][ GeoData viewer", "",     "Velmora",
        "Velmora Files (*.dat)",     ".dat", "Velmora.Document",
        "Velmora.Document",
    };
    EXPECT_EQ(fields, expected);
}

// One line per entry: the text, or "-" for a separator, then the id and a "greyed" mark.
std::vector<std::string> Describe(const MenuPopup& popup)
{
    std::vector<std::string> lines;
    for (const MenuItem& item : popup.items)
    {
        // A separator is reduced to a dash, so whatever text or id its entry holds does not take
        // part in the comparison.
        if (item.kind == MenuItem::Separator)
            lines.push_back("-");
        else
            lines.push_back(std::string(item.text) + " " + std::to_string(item.id) +
                            (item.greyed ? " greyed" : ""));
    }
    return lines;
}

// The original's four pop-ups and their items, with the world's items beside them.
TEST(MainMenu, HoldsItsPopupsWithTheirItemsInOrder)
{
    const std::span<const MenuPopup> menu = LoadResourceMenu(IDR_MAINFRAME);
    // Stops the test before menu[0] to menu[4] are indexed below if a popup is missing.
    ASSERT_EQ(menu.size(), 5u);

    EXPECT_STREQ(menu[0].text, "&File");
    EXPECT_EQ(Describe(menu[0]), (std::vector<std::string>{
                                     "&Open...\tCtrl+O 57601",
                                     "Open &World...\tCtrl+Shift+O 32800",
                                     "Export layer &Raw... 32789",
                                     "Export &Picture...\tCtrl+E 32850",
                                     "Re&load\tF5 32834",
                                     "Co&mpare with... 32820",
                                     "-",
                                     "Recent files 57616 greyed",
                                     "-",
                                     "&Exit\tAlt+F4 57665",
                                 }));

    EXPECT_STREQ(menu[1].text, "&Layers");
    std::vector<std::string> layers;
    // Builds the eight layer lines, whose ids run on from 32773: n = 3 gives "Layer &3", a tab,
    // "Num 3" and the id 32776. The main frame's accelerator table sends the same ids for its keys
    // 0x60 to 0x67.
    for (int n = 0; n < 8; ++n)
        layers.push_back("Layer &" + std::to_string(n) + "\tNum " + std::to_string(n) + " " +
                         std::to_string(32773 + n));
    layers.push_back("-");
    layers.push_back("&BlockType 32781");
    EXPECT_EQ(Describe(menu[1]), layers);

    EXPECT_STREQ(menu[2].text, "&Display");
    EXPECT_EQ(Describe(menu[2]), (std::vector<std::string>{
                                     "Zoom &in\tNum+ 32782",
                                     "Zoom &out\tNum- 32783",
                                     "&Magnify\tCtrl+Shift+Num+ 32830",
                                     "&Actual size\tCtrl+Num/ 32831",
                                     "-",
                                     "&Enhanced view 32772",
                                     "-",
                                     "&Relief shading 32790",
                                     "&Colour relief 32791",
                                     "-",
                                     "&Status bar 59393",
                                     "Ce&ll inspector 32792",
                                     "&Histogram 32833",
                                     "&Go to cell...\tCtrl+G 32832",
                                     "-",
                                     "Ne&xt change\tF8 32821",
                                     "Pre&vious change\tShift+F8 32822",
                                 }));

    EXPECT_STREQ(menu[3].text, "&World");
    EXPECT_EQ(Describe(menu[3]), (std::vector<std::string>{
                                     "&North\tAlt+Up 32801",
                                     "&South\tAlt+Down 32802",
                                     "&West\tAlt+Left 32803",
                                     "&East\tAlt+Right 32804",
                                 }));

    EXPECT_STREQ(menu[4].text, "&Help");
    EXPECT_EQ(Describe(menu[4]), (std::vector<std::string>{"&About... 57664"}));
}

// The world's keys: Ctrl+Shift+O and Alt with the cursor keys, none of them a key of the main
// frame's table or of another of ours.
TEST(Accelerators, TheWorldsKeysCollideWithNoOtherKey)
{
    const std::span<const ACCEL> world = LoadResourceAccelerators(IDR_WORLD);
    ASSERT_EQ(world.size(), 5u);
    // The pair holds the complete flag byte and the key, so Ctrl+O and Ctrl+Shift+O count as
    // different keys although both use 'O'.
    std::vector<std::pair<BYTE, WORD>> keys;
    for (const UINT table : {IDR_MAINFRAME, IDR_CELL_PANEL, IDR_WORLD})
        for (const ACCEL& accel : LoadResourceAccelerators(table))
            keys.emplace_back(accel.fVirt, accel.key);
    // Sorting puts equal pairs side by side, which is what adjacent_find needs to detect a
    // duplicate; the end iterator means that there is none.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(world[0].cmd, ID_FILE_OPEN_WORLD);
    EXPECT_EQ(world[0].fVirt, FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT);
    // Exact equality of the flags also rules out Ctrl or Shift on the four entries behind the
    // first.
    for (const ACCEL& accel : world.subspan(1))
        EXPECT_EQ(accel.fVirt, FVIRTKEY | FNOINVERT | FALT);
}

TEST(Accelerators, ThirteenVirtualKeysThatDoNotFlashTheMenu)
{
    constexpr BYTE plain = FVIRTKEY | FNOINVERT;
    constexpr BYTE ctrl = FVIRTKEY | FNOINVERT | FCONTROL;
    // The order of the rows matters, since the tables are compared index by index. Commands can be
    // checked against the menu: 0x6B sends 32782, the id shown there for Num+, both with and
    // without Ctrl, and 0x60 + n sends 32773 + n, so 0x63 sends 32776.
    const ACCEL expected[] = {
        {ctrl, 'O', 57601},   {ctrl, 0x6B, 32782},  {ctrl, 0x6D, 32783},  {plain, 0x6B, 32782},
        {plain, 0x6D, 32783}, {plain, 0x60, 32773}, {plain, 0x61, 32774}, {plain, 0x62, 32775},
        {plain, 0x63, 32776}, {plain, 0x64, 32777}, {plain, 0x65, 32778}, {plain, 0x66, 32779},
        {plain, 0x67, 32780},
    };
    const std::span<const ACCEL> table = LoadResourceAccelerators(IDR_MAINFRAME);
    // Equal sizes are required before the loop, because it indexes both tables with the same i.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_EQ(table[i].cmd, expected[i].cmd) << i;
    }
}

// Every accelerator table the frame loads beside table 128: no key of one is a key of another,
// nor of table 128, and each of their commands has a prompt.
TEST(Accelerators, TheTablesBesideTable128ShareNoKey)
{
    // Only the modifier bits and the key identify an entry here. FVIRTKEY and FNOINVERT are masked
    // out, so two entries that differ only in those flags still count as the same key.
    const auto keyOf = [](const ACCEL& accel)
    { return std::pair<int, int>(accel.fVirt & (FSHIFT | FCONTROL | FALT), accel.key); };
    // Maps each key to the table that claimed it first, so that a failure can name both tables.
    std::map<std::pair<int, int>, UINT> owners;
    // Walks 21 ids upwards from the main frame's table. An id without a table loads as an empty
    // span and adds nothing, so a new table is covered without being listed here as long as its id
    // lies within this range.
    for (UINT id = IDR_MAINFRAME; id <= IDR_MAINFRAME + 20; ++id)
    {
        for (const ACCEL& accel : LoadResourceAccelerators(id))
        {
            // emplace leaves an existing entry alone and returns it, so on a clash it->second is
            // the earlier table.
            const auto [it, bNew] = owners.emplace(keyOf(accel), id);
            EXPECT_TRUE(bNew) << "key 0x" << std::hex << accel.key << " of table " << std::dec << id
                              << " is a key of table " << it->second;
            if (id != IDR_MAINFRAME)
            {
                EXPECT_NE(LoadResourceString(accel.cmd), nullptr) << accel.cmd;
            }
        }
    }
    // Thirteen keys come from the main frame's table and at least six from the others. Without
    // this floor the test would also pass if the loop had loaded nothing.
    EXPECT_GE(owners.size(), 13u + 6u);
}

// The picture export's key lives in a table of its own and takes no key of the main frame's.
TEST(Accelerators, ExportPictureIsCtrlEAloneAndCollidesWithNoOtherKey)
{
    const std::span<const ACCEL> table = LoadResourceAccelerators(IDR_EXPORT_PICTURE);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
    EXPECT_EQ(table[0].key, 'E');
    // The same number stands beside "Export &Picture..." in the menu test, so the key and the menu
    // item send one command.
    EXPECT_EQ(table[0].cmd, 32850u);
    // A clash needs both the flags and the key to match; 'E' with other modifiers would be
    // allowed.
    for (const UINT id : {UINT(IDR_MAINFRAME), UINT(IDR_CELL_PANEL)})
        for (const ACCEL& other : LoadResourceAccelerators(id))
            EXPECT_FALSE(other.fVirt == table[0].fVirt && other.key == table[0].key) << id;
}

TEST(ProgressDialog, TemplateHasTheLineAboveTheBar)
{
    const DialogTemplate* dialog = LoadResourceDialog(IDD_PROGRESS);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->style, 0x80040048u);
    EXPECT_EQ(dialog->exStyle, 0u);
    // The controls below fill this rectangle with a margin of 7: 7 + 276 + 7 = 290 across.
    // Downwards the text ends at 7 + 8 = 15, the bar runs from 20 to 31, and 7 more make 38. A
    // change to one rectangle usually means changing the others.
    EXPECT_EQ(dialog->rect.cx, 290);
    EXPECT_EQ(dialog->rect.cy, 38);
    EXPECT_STREQ(dialog->title, "");
    EXPECT_STREQ(dialog->font.face, "MS Shell Dlg");
    EXPECT_EQ(dialog->font.pointSize, 8);

    ASSERT_EQ(dialog->controls.size(), 2u);
    const DialogControl& text = dialog->controls[0];
    EXPECT_EQ(text.id, 1001u);
    EXPECT_STREQ(text.text, "Static");
    EXPECT_EQ(text.style, 0x50020000u);
    EXPECT_EQ((std::vector<int>{text.rect.x, text.rect.y, text.rect.cx, text.rect.cy}),
              (std::vector<int>{7, 7, 276, 8}));
    const DialogControl& bar = dialog->controls[1];
    EXPECT_EQ(bar.id, 1000u);
    EXPECT_STREQ(bar.className, "msctls_progress32");
    EXPECT_STREQ(bar.text, "");
    EXPECT_EQ(bar.style, 0x50000001u);
    EXPECT_EQ((std::vector<int>{bar.rect.x, bar.rect.y, bar.rect.cx, bar.rect.cy}),
              (std::vector<int>{7, 20, 276, 11}));
    // Compares addresses: FindControl has to return the element of the template's own control
    // list, not a copy. An id that no control has gives null.
    EXPECT_EQ(dialog->FindControl(IDC_PROGRESS_BAR), &bar);
    EXPECT_EQ(dialog->FindControl(1002), nullptr);
}

TEST(Resources, MissingOnesLoadAsNothing)
{
    // Each loader has its own way of saying that nothing is there: an empty span, a null pointer,
    // an empty byte array or an empty icon. The ids used here have to stay free, so a new resource
    // of the same type at one of them means choosing another id for this test.
    EXPECT_TRUE(LoadResourceMenu(IDR_MAINFRAME + 1).empty());
    EXPECT_TRUE(LoadResourceAccelerators(IDR_MAINFRAME + 1).empty());
    EXPECT_EQ(LoadResourceDialog(IDD_PROGRESS + 1), nullptr);
    EXPECT_TRUE(LoadResourceBitmap(IDB_ABOUT + 1).isEmpty());
    EXPECT_TRUE(ProgramResources().LoadIcon(IDR_MAINFRAME + 1).empty());
}

// Little-endian fields of a .bmp file.
std::uint32_t U32(const QByteArray& bytes, int at)
{
    // memcpy works at any offset, while a cast pointer would need alignment that .bmp fields such
    // as the one at offset 2 do not have. The bytes are taken in the machine's own order, so this
    // fits a little-endian host. There is no bounds check: the caller makes sure that four bytes
    // exist at the offset.
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + at, sizeof v);
    return v;
}

std::int32_t I32(const QByteArray& bytes, int at)
{
    // The signed reading matters for the height, whose sign gives the row order.
    return static_cast<std::int32_t>(U32(bytes, at));
}

std::uint16_t U16(const QByteArray& bytes, int at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.constData() + at, sizeof v);
    return v;
}

TEST(AboutBitmap, IsA600By250EightBitBottomUpPictureWith256Colours)
{
    const QByteArray bmp = LoadResourceBitmap(IDB_ABOUT);
    // 14 bytes of file header and 40 of info header make 54, which covers each field read below.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bmp, 2), std::uint32_t(bmp.size()));
    EXPECT_EQ(U32(bmp, 14), 40u); // BITMAPINFOHEADER
    EXPECT_EQ(I32(bmp, 18), 600);
    EXPECT_EQ(I32(bmp, 22), 250); // positive: bottom-up
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), 8);
    EXPECT_EQ(U32(bmp, 30), 0u); // BI_RGB
    const std::uint32_t colours = U32(bmp, 46);
    // In a .bmp header a colour count of 0 stands for the full table, which is 256 entries at 8
    // bits per pixel.
    EXPECT_TRUE(colours == 256 || colours == 0) << colours;
    // The pixels start at 14 + 40 + 1024 = 1078. A row of 600 bytes is already a multiple of four
    // and needs no padding, so the file ends at 1078 + 150000 = 151078.
    EXPECT_EQ(U32(bmp, 10), 14u + 40u + 256u * 4u);
    EXPECT_EQ(std::uint32_t(bmp.size()), U32(bmp, 10) + 600u * 250u);
}

TEST(AboutBitmap, VersionBoxIsLightAndPlain)
{
    const QByteArray bmp = LoadResourceBitmap(IDB_ABOUT);
    // The exact size is a precondition for the raw pointer arithmetic below, which has no checks
    // of its own.
    ASSERT_EQ(bmp.size(), 14 + 40 + 1024 + 600 * 250);
    const auto* colours = reinterpret_cast<const unsigned char*>(bmp.constData() + 54);
    const auto* bits = reinterpret_cast<const unsigned char*>(bmp.constData() + 54 + 1024);
    // The top left pixel of the box is the reference. Picture row 214 is stored as row 249 - 214 =
    // 35, so its index is at 35 * 600 + 527 = 21527.
    const int first = bits[(249 - 214) * 600 + 527];
    for (int y = 214; y <= 234; ++y)
    {
        for (int x = 527; x <= 590; ++x)
        {
            const int index = bits[(249 - y) * 600 + x]; // rows are stored bottom-up
            ASSERT_EQ(index, first) << x << "," << y;
            const unsigned char* bgr = colours + 4 * index;
            // Table entries are four bytes in the order blue, green, red, unused, hence the order
            // of the weights. The weighted sum is a brightness from 0 to 255.
            EXPECT_GE(0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2], 200.0);
        }
    }
}

TEST(MainIcon, Has256ColourImagesOf64And32Pixels)
{
    for (int size : {64, 32})
    {
        const QImage image(QString(":/res/icon128-%1.png").arg(size));
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.colorCount(), 256);
    }

    // An icon's images are pixmaps, which need a GUI application.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // locals declared ahead of it. The platform variable has to be set before the constructor
    // runs, and a value that is already there is kept.
    int argc = 1;
    char name[] = "res_tests";
    char* argv[] = {name, nullptr};
    const QGuiApplication app(argc, argv);
    // Declared after the application, so it is destroyed before it.
    const CProgramResourcesScope resources;
    const QList<QSize> sizes = AfxLoadIcon(IDR_MAINFRAME).availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

std::string ReadText(const char* path)
{
    // A file that cannot be opened yields an empty string, which the caller checks for.
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A menu item's text as the pages write it: no mnemonic marks, and its key apart.
std::pair<std::string, std::string> LabelAndKey(const char* text)
{
    std::string label;
    // "&Open...", a tab and "Ctrl+O" come out as "Open..." and "Ctrl+O"; "&About..." has no tab
    // and gets an empty key.
    for (const char* c = text; *c; ++c)
        if (*c != '&')
            label += *c;
    const std::size_t tab = label.find('\t');
    if (tab == std::string::npos)
        return {label, ""};
    return {label.substr(0, tab), label.substr(tab + 1)};
}

// The manual names every command of the menu and its key, and README lists every key, so that
// neither falls behind the menu. Numbered series (Layer 0 ... Layer 7) are written as ranges.
TEST(Documentation, TheManualNamesEveryMenuItemAndReadmeEveryKey)
{
    const std::string manual = ReadText(GEOVIEW_MAN_PAGE);
    const std::string readme = ReadText(README_FILE);
    ASSERT_FALSE(manual.empty()) << GEOVIEW_MAN_PAGE;
    ASSERT_FALSE(readme.empty()) << README_FILE;
    for (const MenuPopup& popup : LoadResourceMenu(IDR_MAINFRAME))
        for (const MenuItem& item : popup.items)
        {
            // Separators have no label to look up, and greyed entries such as "Recent files" are
            // left out.
            if (item.kind != MenuItem::Command || item.greyed)
                continue;
            const auto [label, key] = LabelAndKey(item.text);
            // Drops "Layer 0" to "Layer 7" by their last digit, and their keys with them. The cast
            // is needed because isdigit is undefined for negative char values.
            if (std::isdigit(static_cast<unsigned char>(label.back())))
                continue;
            // The search is for the exact label, including its dots, so the manual has to write
            // "Open World..." just as the menu does.
            EXPECT_NE(manual.find(label), std::string::npos) << "geoview(1) lacks " << label;
            if (key.empty())
                continue;
            EXPECT_NE(manual.find(key), std::string::npos) << "geoview(1) lacks " << key;
            EXPECT_NE(readme.find(key), std::string::npos) << "README lacks " << key;
        }
}

} // namespace
