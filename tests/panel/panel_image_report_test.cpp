// The panel report's model: image and placement rows, expanding and collapsing, hidden images,
// the information line, sorting by column, the report text and its file, and the column widths
// after a resize.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelImageReport.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the panel report without a window and compares its rows and texts with values worked out
// from simple image sizes. The fixture holds a design and a ten inch square panel, and Image adds
// an entry together with the block it points to. A test adds its images first, then opens a
// CPanelReportDlg on them, since Open builds the rows that clicks and sorting rearrange. The
// written report and the information line come from that same dialog, while the report's paths
// live in the design environment and must be reset between tests.
constexpr int kReportInch = 2540000;

// Reads in binary so that line ends arrive as they were written. A file that cannot be opened
// gives an empty string, which makes the caller's comparison fail instead of stopping here.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PanelImageReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        GetDesignEnv().DesignName = "/boards/panel.prdx";
        // Paths left by an earlier test must not carry over, because TearDown deletes whatever
        // file TempPath names.
        GetDesignEnv().ApReport = tagAPREP();
        // Ten by ten inches is 100 square inches, so an image's area in square inches is also its
        // utilization in percent.
        m_panel.sizeX = 10 * kReportInch;
        m_panel.sizeY = 10 * kReportInch;
    }
    // The temporary report is removed while the environment still holds its path. The images go
    // before the design because they point to blocks registered in it, and the global layer access
    // is withdrawn once the table is gone.
    void TearDown() override
    {
        if (!GetDesignEnv().ApReport.TempPath.empty())
            std::filesystem::remove(GetDesignEnv().ApReport.TempPath);
        m_panel.images.reset();
        m_design.reset();
        SetDesignLayers(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // An image of w x h about its origin at the places, its block in the design.
    CPanelImage& Image(const char* file, int w, int h, const std::vector<tagImageLoc>& at)
    {
        auto* block = new CPanelBlock(m_design.get());
        m_design->RegisterBlock(block);
        // The placed outlines are the block's rectangle.
        block->GetImage().Extents = TRct<int>(-w / 2, -h / 2, w / 2, h / 2);
        auto image = std::make_unique<CPanelImage>();
        image->FileName = file;
        image->Extents = TRct<int>(-w / 2, -h / 2, w / 2, h / 2);
        image->Block = block;
        image->Layout.Type = LAYOUT_MANUAL;
        image->Layout.Locations = at;
        m_panel.images->push_back(std::move(image));
        return *m_panel.images->back();
    }
    // Takes one column's text from all rows shown, placement rows included, so its length changes
    // as images expand and collapse.
    static std::vector<std::string> Column(const CPanelReportDlg& d, int c)
    {
        std::vector<std::string> out;
        for (const auto& r : d.Rows())
            out.push_back(r.texts[static_cast<size_t>(c)]);
        return out;
    }

    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    CPanelData m_panel;
};

}  // namespace

TEST_F(PanelImageReportTest, AnImageWithThreePlacementsExpandsIntoThreeNumberedRows)
{
    // Angles are in thousandths of a degree: 90000 is listed as 90.00. The two flags after the
    // angle show up as Yes or No in columns 4 and 5.
    Image("C:\\boards\\a.prdx", 2 * kReportInch, kReportInch,
          {{2 * kReportInch, 2 * kReportInch, 0, false, false}, {5 * kReportInch, 2 * kReportInch, 90000, true, false},
           {8 * kReportInch, 2 * kReportInch, 0, false, true}});
    CPanelReportDlg d(*m_design, m_panel);
    (*m_panel.images)[0]->ReportExpanded = true;
    // Open must list the image collapsed although its expanded flag was set just before.
    d.Open();
    ASSERT_EQ(d.Rows().size(), 1u);
    // Refers into the dialog's own row list, so it is used only before the first click, which
    // changes that list.
    const auto& row = d.Rows()[0];
    EXPECT_EQ(row.state, CPanelReportDlg::kStateCollapsed);
    EXPECT_EQ(row.texts[0], "a.prdx");
    EXPECT_EQ(row.texts[1], FormatCoord(2 * kReportInch) + " x " + FormatCoord(kReportInch));
    EXPECT_EQ(row.texts[2], "");
    EXPECT_EQ(row.texts[6], "3");
    // Three placements of 2 x 1 inches cover 6 of the panel's 100 square inches. A placement row
    // shows its own 2.00% instead.
    EXPECT_EQ(row.texts[7], "6.00%");
    EXPECT_EQ(row.texts[8], FormatCoord(3 * kReportInch / 2));  // the middle one turned: 1.5 inch to either
    // left, right, top, bottom of the three together (the middle one turned: 1 x 2 inches).
    EXPECT_EQ(row.texts[9], FormatCoord(kReportInch) + ", " + FormatCoord(kReportInch) + ", " + FormatCoord(7 * kReportInch) + ", " +
                                FormatCoord(kReportInch));

    d.ClickRow(0);
    ASSERT_EQ(d.Rows().size(), 4u);
    EXPECT_EQ(d.Rows()[0].state, CPanelReportDlg::kStateExpanded);
    // The image row keeps the total, while the rows below it carry their own numbers, starting at
    // 1.
    EXPECT_EQ(Column(d, 6), (std::vector<std::string>{"3", "1", "2", "3"}));
    EXPECT_EQ(Column(d, 2)[2], FormatCoord(5 * kReportInch) + ", " + FormatCoord(2 * kReportInch));
    EXPECT_EQ(Column(d, 3), (std::vector<std::string>{"", "0.00", "90.00", "0.00"}));
    EXPECT_EQ(Column(d, 4), (std::vector<std::string>{"", "No", "Yes", "No"}));
    EXPECT_EQ(Column(d, 5), (std::vector<std::string>{"", "No", "No", "Yes"}));
    EXPECT_EQ(Column(d, 7)[1], "2.00%");
    EXPECT_EQ(Column(d, 8)[1], "");
    EXPECT_EQ(d.Rows()[1].state, CPanelReportDlg::kStateNone);
    // A placement row does nothing; the image row collapses again.
    d.ClickRow(2);
    EXPECT_EQ(d.Rows().size(), 4u);
    d.ClickRow(0);
    EXPECT_EQ(d.Rows().size(), 1u);
}

TEST_F(PanelImageReportTest, HiddenImagesAreNeitherListedNorCounted)
{
    Image("a.prdx", 2 * kReportInch, 2 * kReportInch, {{2 * kReportInch, 2 * kReportInch, 0, false, false}});
    // Had it been counted, its 16 square inches would raise the total from 4.0% to 20.0%.
    Image("hidden.prdx", 4 * kReportInch, 4 * kReportInch, {{7 * kReportInch, 7 * kReportInch, 0, false, false}}).Hidden = true;
    CPanelReportDlg d(*m_design, m_panel);
    d.Open();
    EXPECT_EQ(Column(d, 0), std::vector<std::string>{"a.prdx"});
    EXPECT_EQ(d.InfoText(), "Panel Information:     Size: " + FormatCoord(10 * kReportInch) + " X " + FormatCoord(10 * kReportInch) +
                                ",     Total Utilization: 4.0%");
    EXPECT_EQ(d.Title(), "Panel Report - /boards/panel.prdx");
}

TEST_F(PanelImageReportTest, HeadersSortTheImagesAndASecondClickReverses)
{
    // Equal widths: the heights decide by value (2 before 10), not as text.
    Image("b10.prdx", kReportInch, 10 * kReportInch, {{kReportInch, 5 * kReportInch, 0, false, false}});
    Image("a2.prdx", kReportInch, 2 * kReportInch, {{3 * kReportInch, 5 * kReportInch, 0, false, false}, {5 * kReportInch, 5 * kReportInch, 0, false, false}});
    Image("c3.prdx", 3 * kReportInch, kReportInch, {{8 * kReportInch, 8 * kReportInch, 0, false, false}});
    CPanelReportDlg d(*m_design, m_panel);
    d.Open();
    // Rows still follow the order in which the images were added, so index 1 is a2 until the first
    // sort.
    d.ClickRow(1);  // a2 expanded: its placements follow it wherever it goes
    d.SortBy(1);
    EXPECT_EQ(d.SortColumn(), 1);
    EXPECT_FALSE(d.Descending());
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"a2.prdx", "a2.prdx", "a2.prdx", "b10.prdx", "c3.prdx"}));
    EXPECT_EQ(Column(d, 6), (std::vector<std::string>{"2", "1", "2", "1", "1"}));
    d.SortBy(1);
    EXPECT_TRUE(d.Descending());
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"c3.prdx", "b10.prdx", "a2.prdx", "a2.prdx", "a2.prdx"}));
    // Another column keeps the direction: Count by value, the most first, then reversed.
    d.SortBy(6);
    EXPECT_TRUE(d.Descending());
    EXPECT_EQ(Column(d, 0).front(), "a2.prdx");
    d.SortBy(6);
    EXPECT_FALSE(d.Descending());
    EXPECT_EQ(Column(d, 0).back(), "a2.prdx");
    // b10 and c3 tie with one placement each. c3 stays in front, the order in which the descending
    // size sort left them.
    EXPECT_EQ(Column(d, 0)[0], "c3.prdx");
    // The name naturally.
    d.SortBy(0);
    EXPECT_EQ(Column(d, 0).front(), "a2.prdx");

    // The first pair of numbers that differs decides, so 3 x 1 comes after 2 x 9. When one list
    // runs out first, the shorter one counts as greater. Text that is not a number counts as zero,
    // which makes a x 1 equal to 0 x 1.
    const struct {
        const char* a;
        const char* b;
        int result;
    } lists[] = {
        {"1.000 x 2.000", "1.000 x 10.000", -1}, {"3 x 1", "2 x 9", 1}, {"1, 2, 3, 4", "1, 2, 3, 4", 0},
        {"1, 2", "1, 2, 3", 1},                 {"a x 1", "0 x 1", 0},
    };
    for (const auto& c : lists)
        EXPECT_EQ(ComparePanelReportNumberLists(c.a, c.b), c.result) << c.a << " | " << c.b;
}

TEST_F(PanelImageReportTest, TheReportFileHasColumnsAsWideAsTheirLongestEntry)
{
    Image("long-image-name.prdx", 2 * kReportInch, kReportInch, {{2 * kReportInch, 2 * kReportInch, 0, false, false}});
    CPanelReportDlg d(*m_design, m_panel);
    d.Open();
    // Expanding adds a placement row. The file then has four lines of information, a blank, the
    // headings, the rule, the image and its placement: nine in all.
    d.ClickRow(0);
    ASSERT_TRUE(d.WritePanelReport());
    const std::string path = CPanelReportDlg::ReportPath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("_bxrep_."), std::string::npos);
    const std::string text = FileText(path);
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 9u) << text;
    EXPECT_EQ(lines[0], "Panel Report for design: /boards/panel.prdx");
    // The date changes from run to run, so just its label is checked.
    EXPECT_EQ(lines[1].rfind("Date:  ", 0), 0u);
    EXPECT_EQ(lines[2], std::string("Units: ") + GetUnitsLabel());
    EXPECT_EQ(lines[3], d.InfoText());
    EXPECT_EQ(lines[4], "");
    // Column 0 as wide as its longest entry and left-aligned; "Size" right-aligned after two blanks.
    const std::size_t name = std::string("long-image-name.prdx").size();
    // The name has 20 characters and the heading 15, so the heading is padded with 5 blanks and
    // followed by the 2 that separate columns.
    EXPECT_EQ(lines[5].substr(0, name + 2), "Image File Name" + std::string(name - 15 + 2, ' '));
    const std::string size = d.Rows()[0].texts[1];
    // The size text is the longest entry of its column, so it starts right after the two blanks
    // with no padding.
    EXPECT_EQ(lines[7].substr(0, name + 2 + size.size()), "long-image-name.prdx  " + size);
    EXPECT_EQ(lines[6].substr(0, name + 2), std::string(name, '=') + "  ");
    // Every line as long as the last column's end plus one blank.
    for (std::size_t i = 5; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), lines[5].size()) << i;
        EXPECT_EQ(lines[i].back(), ' ') << i;
    }
    // The heading has 20 characters plus the closing blank. Finding it at the very end shows that
    // the last column is right-aligned too.
    EXPECT_EQ(lines[5].substr(lines[5].size() - 21), "Panel Edge Clearance ");
    // The print writes the same file again.
    ASSERT_TRUE(d.WritePanelReport());
    // A second write must reuse the path; with a new name each time, TearDown would remove the
    // latest file and leave the others behind.
    EXPECT_EQ(CPanelReportDlg::ReportPath(), path);
}

TEST_F(PanelImageReportTest, SaveWritesTheChosenFileAndFailuresAreSaid)
{
    Image("a.prdx", 2 * kReportInch, kReportInch, {{2 * kReportInch, 2 * kReportInch, 0, false, false}});
    CPanelReportDlg d(*m_design, m_panel);
    d.Open();
    const std::string target = m_folder / "panel.rep";
    // The answer is queued before Save, which takes it in place of a user's choice. An empty
    // answer, as pushed further down, stands for a cancelled dialog and makes Save return false.
    HeadlessUiPort().PushFileAnswer(target);
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Save Panel Report");
    EXPECT_NE(FileText(target).find("a.prdx"), std::string::npos);
    EXPECT_EQ(GetDesignEnv().ApReport.SavedPath, target);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(d.Save());

    // A folder that cannot take the file: "Can't open report file.", nothing else.
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    EXPECT_FALSE(d.WritePanelReport(m_folder / "missing/x.rep"));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't open report file.");
}

TEST_F(PanelImageReportTest, ALargerWindowWidensTheColumnsInProportion)
{
    const std::vector<int> widths = {180, 120, 120, 60, 60, 60, 60, 90, 60, 180};
    int total = 0;
    for (int w : widths)
        total += w;
    // The window grows by 333 from 1000, so each column gains its width times 0.333, rounded: 180
    // gains 59.94, hence 60, and 60 gains 19.98, hence 20. The gains add up to 330, so rounding
    // loses nothing of the total.
    const std::vector<int> wider = CPanelReportDlg::ScaleColumnWidths(widths, 333, 1000);
    ASSERT_EQ(wider.size(), widths.size());
    EXPECT_EQ(wider[0], 180 + 60);
    EXPECT_EQ(wider[3], 60 + 20);
    int sum = 0;
    for (int w : wider)
        sum += w;
    EXPECT_EQ(sum, total + 330);  // round(990 x 0.333)
    // With an old width of 0 there is no proportion to work out, and the widths come back
    // unchanged.
    EXPECT_EQ(CPanelReportDlg::ScaleColumnWidths(widths, 50, 0), widths);
}
