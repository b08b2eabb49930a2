// File › Export Picture on a real X server, by real keys (XTest): the file it writes holds the
// pixels that geodata render writes with the same options, in grey, in the colour relief and in
// the shaded colour relief (an RGB PNG), reached through the menus' mnemonics and the zoom keys.
// Run by xvfb_run.sh on an X server of its own.
#include "docview/VelmoraView.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

class XExportPicture : public XAppHarness
{
protected:
    void SetUp() override
    {
        XAppHarness::SetUp();
        StartOnX(Write("terrain.dat", MakeSyntheticTerrain()));
    }

    // Exports by the export's own key or through File › Export Picture, to name; waits for the
    // box that tells it is saved.
    void Export(bool byKey, const std::string& name)
    {
        const std::string path = m_dir.File(name);
        m_dialogs.m_answers.push_back(path);
        const std::size_t boxes = m_boxes.m_boxes.size();
        if (byKey)
            m_input.Key(XK_e, {XK_Control_L});
        else
            Choose(XK_f, XK_p);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.m_boxes.size() > boxes; }));
        EXPECT_EQ(m_boxes.m_boxes.back().text, "File saved\r\n\"" + path + "\"");
        ASSERT_FALSE(m_dialogs.m_shown.empty());
        EXPECT_FALSE(m_dialogs.m_shown.back().bOpen);
    }

    // geodata render of the open file with these options, to name.
    void Render(const std::vector<std::string>& options, const std::string& name) const
    {
        std::string command = std::string("'") + GEODATA_TOOL + "' render '" +
                              m_dir.File("terrain.dat") + "' -o '" + m_dir.File(name) + "'";
        for (const std::string& option : options)
            command += " " + option;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The two files' pixels, colour for colour; the export is of 8 bits a pixel (palette or grey)
    // where the tool's is a palette PNG, RGB where it is RGB.
    void ExpectSamePixels(const std::string& exported, const std::string& rendered) const
    {
        const QImage a(QString::fromStdString(m_dir.File(exported)));
        const QImage b(QString::fromStdString(m_dir.File(rendered)));
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        EXPECT_EQ(a.depth() == 8, b.format() == QImage::Format_Indexed8) << exported;
        ASSERT_EQ(a.size(), b.size()) << exported;
        EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32))
            << exported;
    }
};

TEST_F(XExportPicture, WritesWhatTheViewShowsAsGeodataRenderDoes)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool byKey;
        std::vector<std::string> options;
    };
    const Step steps[] = {
        {"grey at 50 %", [] {}, true, {"--zoom", "2"}},
        {"colour relief",
         [&] { Choose(XK_d, XK_c); },
         false,
         {"--zoom", "2", "--palette", "relief"}},
        {"shaded colour relief, enhanced",
         [&]
         {
             Choose(XK_d, XK_r);
             Choose(XK_d, XK_e);
         },
         true,
         {"--zoom", "2", "--palette", "relief", "--hillshade", "--enhanced"}},
        {"relief shading alone at 100 %",
         [&]
         {
             Choose(XK_d, XK_e);
             Choose(XK_d, XK_c);
             m_input.Key(XK_KP_Add);
             ASSERT_TRUE(QTest::qWaitFor([&] { return View()->m_nZoom == 1; }));
         },
         false,
         {"--zoom", "1", "--hillshade"}},
        // Enhanced at 12.5 %, where the heights shown are fewer than the layer's.
        {"colour relief, enhanced, at 12.5 %",
         [&]
         {
             Choose(XK_d, XK_r);
             Choose(XK_d, XK_c);
             for (int i = 0; i < 3; ++i)
                 m_input.Key(XK_KP_Subtract);
             ASSERT_TRUE(QTest::qWaitFor([&] { return View()->m_nZoom == 8; }));
             Choose(XK_d, XK_e);
         },
         true,
         {"--zoom", "8", "--palette", "relief", "--enhanced"}},
        {"the block kinds, the colour relief still on",
         [&] { Choose(XK_l, XK_b); },
         false,
         {"--zoom", "8", "--blocktype"}},
    };
    int n = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        const std::string exported = "export" + std::to_string(n) + ".png";
        const std::string rendered = "render" + std::to_string(n++) + ".png";
        Export(step.byKey, exported);
        Render(step.options, rendered);
        ExpectSamePixels(exported, rendered);
    }
    EXPECT_FALSE(View()->m_bReliefShading);
    EXPECT_TRUE(View()->m_bColourRelief);
}

// The dialog proposes the file's name as a PNG beside it; a cancelled dialog writes nothing.
TEST_F(XExportPicture, ProposesThePngBesideTheFileAndACancelWritesNothing)
{
    m_dialogs.m_answers.push_back(std::nullopt);
    m_input.Key(XK_e, {XK_Control_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialogs.m_shown.empty(); }));
    EXPECT_EQ(m_dialogs.m_shown[0].request.fileName, m_dir.File("terrain.png"));
    QTest::qWait(50);
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("terrain.png")));
}

// The open file is never written over, by its own name or a link to it: the export cannot create
// the file, and the region stays as it was.
TEST_F(XExportPicture, CannotWriteOverTheOpenFile)
{
    const std::string region = m_dir.File("terrain.dat");
    std::filesystem::create_symlink("terrain.dat", m_dir.File("terrain.png"));
    const auto size = std::filesystem::file_size(region);
    for (const std::string& name : {region, m_dir.File("terrain.png")})
    {
        SCOPED_TRACE(name);
        m_dialogs.m_answers.push_back(name);
        const std::size_t boxes = m_boxes.m_boxes.size();
        m_input.Key(XK_e, {XK_Control_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.m_boxes.size() > boxes; }));
        EXPECT_EQ(m_boxes.m_boxes.back().text, "Can't create file");
        EXPECT_EQ(std::filesystem::file_size(region), size);
    }
}

} // namespace
