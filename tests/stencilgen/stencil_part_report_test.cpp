// "Stencil Footprint/Device Report": pins grouped by equal openings with their runs ("1-4, 6-8"),
// the footprint's first row carrying its name and time, unused footprints only with Show Unused,
// the failure cells, the pass against the limits, the design's D-codes of the pads, the row kept
// across refills by whole device and footprint numbers, and the text file (title, "Design:",
// fixed columns) saved in one step or printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "generation_fixture.h"
#include "platform/UiPort.h"
#include "stencil/report/StencilPartReport.h"

namespace {

using stencilgentest::GenerationTest;
using stencilgentest::kPad;

// Second D-code beside kPad. The D-code cells show the two as "11" and "10", so a test can tell
// which pad a row came from.
constexpr int kOtherPad = 11;

// A test adds a footprint with EightPins, puts it in use with PastePart where needed, and opens
// the dialog with Report. All three work on the fixture's layer table and shape set, so the
// footprint and part must exist before Report fills the rows.
class StencilPartReportTest : public GenerationTest {
protected:
    void SetUp() override
    {
        GenerationTest::SetUp();
        // The port is shared by the whole process. Clearing it after the base set-up lets a test
        // count messages from zero.
        HeadlessUiPort().Clear();
        // The rectangle has to differ from the opening of kPad. If the two were equal, pin 5 would
        // join the other pins and the two-row expectations would fail.
        m_apertures.SetAperture(kOtherPad, new CApRectangle(80000, 30000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        GenerationTest::TearDown();
    }
    // Eight pins in a row 127,000 apart, pin 5 (index 4) on the other pad; every pin "Keep".
    CFootPrint* EightPins(const char* name = "SO8")
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        // A fixed, non-zero time, which gives the Created cell something to show.
        fp->createdTime = 1700000000;
        std::vector<CPin> pins(8);
        for (int k = 0; k < 8; ++k) {
            CPin& p = pins[std::size_t(k)];
            p.name = StringId(std::to_string(k + 1).c_str());
            p.location = TPt<int>(k * 127000, 0);
            // Both aperture fields get the same D-code. Index 4 is the pin named "5", the one that
            // breaks the run into "1-4" and "6-8".
            p.aperture = p.placedAperture = k == 4 ? kOtherPad : kPad;
            p.mountType = PIN_MOUNT_SURFACE;
            p.side = PIN_SIDE_LEFT;
        }
        fp->SetPins(std::move(pins));
        fp->NewDevice("IC8");
        // The move leaves fp empty, so the pointer returned by the library is the one to use from
        // here on.
        CFootPrint* added = library.AddFootPrint(std::move(fp));
        // The shape is stored per pin under the set m_set. Tests for missing shapes overwrite it
        // afterwards through the same call.
        for (int k = 0; k < 8; ++k)
            SetFootPrintPinShape(*added, k, m_set, m_keep);
        return added;
    }
    // A part with its pads on the top paste layer, each flash of the D-code given per pin.
    CPartBlock* PastePart(int id, CFootPrint* fp, const std::vector<int>& dcodes)
    {
        CPartBlock* part = Part(id, fp, 0, 0, true, {}, {0, 1});
        // One slot per footprint pin, whatever the length of dcodes. Pins without a D-code keep a
        // default slot with no pad bound.
        std::vector<tagPARTPIN> pins(std::size_t(fp->GetPinCount()));
        // Stops at the shorter of the two lists: {kPad} flashes pin 1 only, while eight D-codes
        // flash all eight pins.
        for (int k = 0; k < fp->GetPinCount() && std::size_t(k) < dcodes.size(); ++k) {
            // The pin location is relative to the footprint. It has to go through the part's
            // placement to give the point on the layer where the flash belongs.
            const TPt<int> at = PlaceFootprintPoint(*part, fp->pins[std::size_t(k)].location);
            if (CDbItem* pad = FlashAt(m_table->GetLayer(2), at.x, at.y, dcodes[std::size_t(k)]))
                BindPinSlotAs(pins[std::size_t(k)], *pad, PIN_SLOT_PASTE_TOP, id);
        }
        // The pins are handed over once all pads are bound, because the vector is moved from and
        // cannot be filled any further.
        part->SetPins(std::move(pins));
        return part;
    }
    CStencilPartReportDlg Report()
    {
        // OnInitDialog does the first fill, so Items can be read as soon as this returns. A test
        // that changes a setting afterwards must call OnSettingsChanged to see its effect.
        CStencilPartReportDlg report(GetFootPrintLibrary(*m_table), m_table.get(), m_set);
        report.OnInitDialog(1100);
        return report;
    }
};

}  // namespace

TEST_F(StencilPartReportTest, PinRunsAsText)
{
    // The runs are found on zero-based indexes and only the ends are named: index 0 prints as "1".
    const auto name = [](int p) { return std::to_string(p + 1); };
    // Index 4 is missing, so 0 to 3 close as "1-4" and 5 to 7 open a new run, "6-8".
    EXPECT_EQ(PinRunsText({0, 1, 2, 3, 5, 6, 7}, name), "1-4, 6-8");
    EXPECT_EQ(PinRunsText({4}, name), "5");
    EXPECT_EQ(PinRunsText({0, 2}, name), "1, 3");
    // Two neighbours already count as a run and take the dash, unlike the separated pair above.
    EXPECT_EQ(PinRunsText({0, 1}, name), "1-2");
    EXPECT_EQ(PinRunsText({}, name), "");
}

TEST_F(StencilPartReportTest, EqualPinsInOneRowTheOddOneInAnother)
{
    CFootPrint* fp = EightPins();
    // The flashes follow the footprint's own pads, with the other D-code at pin 5, so each row
    // should list exactly one D-code.
    PastePart(7, fp, {kPad, kPad, kPad, kPad, kOtherPad, kPad, kPad, kPad});
    CStencilPartReportDlg report = Report();
    const auto& items = report.Items();
    // Eight pins make two groups: seven on kPad and pin 5 on kOtherPad. The ASSERT protects the
    // indexing below.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Cells[SpcFootprint], "SO8");
    EXPECT_EQ(items[0].Cells[SpcDevice], "IC8");
    EXPECT_EQ(items[0].Cells[SpcPin], "1-4, 6-8");
    EXPECT_FALSE(items[0].Cells[SpcCreated].empty());
    EXPECT_EQ(items[0].Cells[SpcShape], "Keep");
    EXPECT_EQ(items[0].Cells[SpcDCodes], "10");
    EXPECT_FALSE(items[0].Cells[SpcVolume].empty());
    // Either verdict is accepted here, as this test only needs the pass to be worked out. The
    // limits have their own test.
    EXPECT_TRUE(items[0].Cells[SpcPass] == "Yes" || items[0].Cells[SpcPass] == "No");
    // The later row of the same footprint leaves its name and time empty.
    EXPECT_EQ(items[1].Cells[SpcPin], "5");
    EXPECT_EQ(items[1].Cells[SpcFootprint], "");
    EXPECT_EQ(items[1].Cells[SpcCreated], "");
    EXPECT_EQ(items[1].Cells[SpcDCodes], "11");
    // The numbers are filled even where the name cell is blank, so a later row can still be traced
    // to its footprint and device.
    EXPECT_EQ(items[1].Device, items[0].Device);
    EXPECT_EQ(items[1].Footprint, fp->number);
}

TEST_F(StencilPartReportTest, UnusedFootprintsOnlyWithShowUnused)
{
    EightPins("UNUSED8");
    CStencilPartReportDlg report = Report();
    EXPECT_TRUE(report.Items().empty());
    report.showUnused = true;
    // Setting the flag alone changes no rows; this call refills the list.
    report.OnSettingsChanged();
    // The split into two rows comes from the footprint's pins, so it appears without any part
    // being placed.
    ASSERT_EQ(report.Items().size(), 2u);
    EXPECT_EQ(report.Items()[0].Cells[SpcFootprint], "UNUSED8");
    // No part: no D-codes.
    EXPECT_EQ(report.Items()[0].Cells[SpcDCodes], "");
}

TEST_F(StencilPartReportTest, TheFirstCellThatCannotBeWorkedOutStandsAlone)
{
    CFootPrint* fp = EightPins();
    PastePart(7, fp, {kPad});
    // No shape for the pins: "<None>".
    for (int k = 0; k < 8; ++k)
        SetFootPrintPinShape(*fp, k, m_set, 0);
    {
        // A new dialog for each state of the pins, so no row from the earlier fill can be read by
        // mistake.
        CStencilPartReportDlg report = Report();
        ASSERT_FALSE(report.Items().empty());
        EXPECT_EQ(report.Items()[0].Cells[SpcShape], "<None>");
        // With the failure told in the Shape cell, the cells that depend on the shape stay empty
        // instead of repeating it.
        EXPECT_EQ(report.Items()[0].Cells[SpcVolume], "");
    }
    // A shape the set does not hold: "<Shape Error>".
    for (int k = 0; k < 8; ++k)
        SetFootPrintPinShape(*fp, k, m_set, StringId("Gone"));
    {
        CStencilPartReportDlg report = Report();
        // The name is still shown although the set lacks it. The failure therefore moves on to
        // Volume, the first cell that needs the shape itself, and Pass after it stays empty.
        EXPECT_EQ(report.Items()[0].Cells[SpcShape], "Gone");
        EXPECT_EQ(report.Items()[0].Cells[SpcVolume], "<Shape Error>");
        EXPECT_EQ(report.Items()[0].Cells[SpcPass], "");
    }
    // No shape set at all.
    GetFootPrintLibrary(*m_table).shapeSets.clear();
    // Built directly because Report would pass m_set. This step comes last, since clearing the
    // sets removes what the two blocks above rely on.
    CStencilPartReportDlg report(GetFootPrintLibrary(*m_table), m_table.get(), 0);
    report.OnInitDialog(1100);
    EXPECT_EQ(report.Items()[0].Cells[SpcShape], "<Unknown Shape Set>");
}

TEST_F(StencilPartReportTest, PassAgainstTheLimitsAndRedCells)
{
    CFootPrint* fp = EightPins();
    PastePart(7, fp, {kPad});
    CStencilPartReportDlg report = Report();
    ASSERT_FALSE(report.Items().empty());
    // The limits are derived from the displayed text, which may be rounded. The step of 0.01 used
    // below has to be larger than that rounding.
    const double area = std::atof(report.Items()[0].Cells[SpcAreaRatio].c_str());
    const double aspect = std::atof(report.Items()[0].Cells[SpcAspectRatio].c_str());
    // atof gives 0 for an empty cell or a failure text, so a positive value shows that the cell
    // holds a number.
    ASSERT_GT(area, 0);
    ASSERT_GT(aspect, 0);
    // Limits just under and just over the row's ratios.
    struct Case {
        double areaLimit, aspectLimit;
        const char* pass;
        // 255 is red, with the red part in the low byte, and 0 is the answer for a cell that is
        // not marked.
        unsigned areaColour;
    };
    // With an area ratio of 1.20, for example, a limit of 1.19 passes and 1.21 fails. The third
    // case fails on the aspect ratio alone, so Pass is "No" while the area cell stays unmarked.
    const Case cases[] = {{area - 0.01, aspect - 0.01, "Yes", 0},
                          {area + 0.01, aspect - 0.01, "No", 255},
                          {area - 0.01, aspect + 0.01, "No", 0}};
    for (const Case& c : cases) {
        // The limits are text fields, as typed by the user, and take effect at the refill in
        // OnSettingsChanged.
        report.areaLimitText = std::to_string(c.areaLimit);
        report.aspectLimitText = std::to_string(c.aspectLimit);
        report.OnSettingsChanged();
        EXPECT_EQ(report.Items()[0].Cells[SpcPass], c.pass) << c.areaLimit << " " << c.aspectLimit;
        EXPECT_EQ(report.CellColor(0, SpcAreaRatio), c.areaColour);
        EXPECT_EQ(report.CellColor(0, SpcPass), std::string(c.pass) == "No" ? 255u : 0u);
        EXPECT_EQ(report.CellColor(0, SpcDevice), 0u);
    }
}

TEST_F(StencilPartReportTest, TheRememberedRowSurvivesARefillByWholeNumbers)
{
    CFootPrint* a = EightPins("A8");
    CFootPrint* b = EightPins("B8");
    // Numbers 65,536 apart: the same in their low 16 bits.
    b->number = a->number + 65536;
    // The device number needs the same distance as the footprint number, because the remembered
    // row is found by both.
    b->devices[0]->number = a->devices[0]->number + 65536;
    PastePart(7, a, {kPad});
    PastePart(8, b, {kPad});
    CStencilPartReportDlg report = Report();
    // Two footprints with two rows each: rows 0 and 1 belong to A8, rows 2 and 3 to B8.
    ASSERT_EQ(report.Items().size(), 4u);
    EXPECT_EQ(report.SelectedItem(), 0);
    report.Select(3);
    EXPECT_EQ(report.Items()[3].Footprint, b->number);
    report.showUnused = true;
    // The refill has to find the row again by its numbers. A comparison of the low 16 bits only
    // would stop at A8, which comes first.
    report.OnSettingsChanged();
    ASSERT_GE(report.SelectedItem(), 0);
    EXPECT_EQ(report.Items()[std::size_t(report.SelectedItem())].Footprint, b->number);
    EXPECT_EQ(report.Items()[std::size_t(report.SelectedItem())].Device, b->devices[0]->number);
    // A shape set that does not exist yet changes nothing until it does.
    report.SetShapeSet(StringId("Other"));
    EXPECT_TRUE(report.OnActivate());
    EXPECT_EQ(report.Items()[std::size_t(report.SelectedItem())].Footprint, b->number);
    // The unknown name leaves the dialog on the set it already showed, and activation does not
    // drop the selected row either.
    EXPECT_EQ(report.ShapeSet(), FindShapeSet(GetFootPrintLibrary(*m_table).shapeSets, m_set));
}

TEST_F(StencilPartReportTest, TheLibraryWindowFollowsTheSelectionWhenModeless)
{
    CFootPrint* a = EightPins("A8");
    CFootPrint* b = EightPins("B8");
    PastePart(7, a, {kPad});
    PastePart(8, b, {kPad});
    CStencilPartReportDlg report = Report();
    report.modal = false;  // created modeless
    std::vector<std::pair<int, int>> shown;
    report.showInLibrary = [&shown](int footprint, int device) { shown.emplace_back(footprint, device); };
    // Always answers A8, even after B8 has been shown, so the calls expected below depend only on
    // the row chosen.
    report.libraryCurrent = [a] { return std::make_pair(a->number, a->devices[0]->number); };
    report.Select(1);  // A's second row: the library shows A already
    report.Select(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, b->number);
    report.Activate(1);  // whatever is current
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].first, a->number);
    // Modal: neither.
    report.modal = true;
    report.Select(3);
    // Neither call may add an entry in modal use, so the count stays at the two made before.
    report.Activate(3);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(StencilPartReportTest, TheTextFileAndItsColumns)
{
    CFootPrint* fp = EightPins();
    PastePart(7, fp, {kPad});
    CStencilPartReportDlg report = Report();
    // Eleven wide columns: lines are built to their length, not into a fixed buffer.
    report.columnWidths.fill(400);
    const std::vector<bool> all(kStencilPartColumns, true);
    const std::string text = report.BuildReportText(all);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Stencil Footprint/Device Report: SetA");
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("Design:", 0), 0u);
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("Date:  ", 0), 0u);
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("Units: ", 0), 0u);
    std::vector<std::string> rest;
    while (std::getline(lines, line))
        rest.push_back(line);
    // What follows the four header lines: the limits are at index 1, the column headings at 3 and
    // the rule of "=" at 4.
    ASSERT_GE(rest.size(), 6u);
    EXPECT_EQ(rest[1].rfind("Area Ratio Limit: 0.66\tAspect Ratio Limit: 1.50\tThickness: ", 0), 0u);
    const std::string& heading = rest[3];
    EXPECT_GT(heading.size(), 512u);
    EXPECT_EQ(heading.rfind("Footprint", 0), 0u);
    EXPECT_EQ(rest[4].substr(0, 80), std::string(80, '='));
    // Right-aligned columns end at their width; the widths stay for later saves.
    report.columnWidths.fill(50);  // 10 characters
    std::vector<bool> two(kStencilPartColumns, false);
    two[SpcDevice] = two[SpcVolume] = true;
    const std::string small = report.BuildReportText(two);
    // "Device" is padded right to 10, then comes one separating space, then "Volume" padded left
    // to 10: 4 + 1 + 4 = 9 spaces between the words.
    EXPECT_NE(small.find("\nDevice         Volume\n"), std::string::npos) << small;
    EXPECT_EQ(StencilPartTextWidths()[SpcVolume], 10);
}

TEST_F(StencilPartReportTest, SaveInOneStepAndPrintOrSayItCannot)
{
    CFootPrint* fp = EightPins();
    PastePart(7, fp, {kPad});
    CStencilPartReportDlg report = Report();
    const std::string path = m_folder.Path() + "/part-report.txt";
    std::string caption;
    // Stands in for the column dialog: it records the caption, ticks every column but Created and
    // confirms.
    const auto choose = [&caption](const std::string& c, std::vector<bool>& ticks) {
        caption = c;
        ticks.assign(kStencilPartColumns, true);
        ticks[SpcCreated] = false;
        return true;
    };
    ASSERT_TRUE(report.OnSave(choose, [&path](const std::string&, const std::string&) { return path; }));
    EXPECT_EQ(caption, "Select Columns to Save");
    EXPECT_EQ(GetDesignEnv().ApReport.ReportFile, path);
    // The default passed is 1, so reading 0 shows that the unticked column was really stored.
    EXPECT_EQ(ProfileGetInt(CStencilPartReportDlg::kSection, "PrintCol_Created", 1), 0);
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Stencil Footprint/Device Report: SetA");
    // A folder that cannot take the file: the old file stays, the message is the report's.
    EXPECT_FALSE(report.OnSave(choose, [this](const std::string&, const std::string&) {
        return m_folder.Path() + "/missing/part-report.txt";
    }));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't open report file.");
    HeadlessUiPort().Clear();

    std::string printed;
    EXPECT_TRUE(report.OnPrint(choose, [&printed](const std::string& t) {
        printed = t;
        return true;
    }));
    EXPECT_EQ(caption, "Select Columns to Print");
    EXPECT_EQ(printed.rfind("Stencil Footprint/Device Report", 0), 0u);
    // A false answer from the print callback means the text could not be opened, and the dialog
    // turns that into a message.
    EXPECT_FALSE(report.OnPrint(choose, [](const std::string&) { return false; }));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Notepad.exe not found.");
    // Cancelling the column choice does nothing.
    HeadlessUiPort().Clear();
    // The print callback would succeed, so the false result can only come from the cancelled
    // choice.
    EXPECT_FALSE(report.OnPrint([](const std::string&, std::vector<bool>&) { return false; },
                                [](const std::string&) { return true; }));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(StencilPartReportTest, CloseKeepsTheSettings)
{
    CFootPrint* fp = EightPins();
    PastePart(7, fp, {kPad});
    {
        // The block ends the first dialog before the second opens, so the values can reach the
        // second only through the stored settings.
        CStencilPartReportDlg report = Report();
        report.areaLimitText = "0.70";
        report.showUnused = true;
        report.columnWidths[SpcPin] = 222;
        // A full permutation of the eleven columns, with the last one moved to the front.
        report.columnOrder = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        report.OnClose(10, 20, 700, 400);
    }
    EXPECT_EQ(ProfileGetString("Settings", "Stencil Shape Set:"), "SetA");
    CStencilPartReportDlg again = Report();
    EXPECT_EQ(again.areaLimitText, "0.70");
    EXPECT_TRUE(again.showUnused);
    EXPECT_EQ(again.columnWidths[SpcPin], 222);
    EXPECT_EQ(again.columnOrder.front(), 10);
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(again.SavedPlacement(left, top, width, height));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(height, 400);
}
