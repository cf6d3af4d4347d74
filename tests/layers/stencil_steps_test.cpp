// Step thickness records: the three line forms read, the newest written back, lines that do not
// read dropped, the thickness text in the stencil units, and which polygons are step areas and
// step outlines.
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"

namespace {

class StencilStepsTest : public LayerTest {};

// Hands the lines to ReadStepThicknessSection one per call, in order. The list is returned even
// when the read reports failure, so a test can look at the records that were kept.
std::vector<CST_Data> ReadStepLines(const std::vector<std::string>& lines, bool* ok = nullptr)
{
    std::vector<CST_Data> list;
    std::size_t next = 0;
    const bool read = ReadStepThicknessSection(list, [&](std::string& line) {
        // Answering false stands for the end of the file, so a section with no $End line still
        // finishes.
        if (next == lines.size())
            return false;
        line = lines[next++];
        return true;
    });
    if (ok)
        *ok = read;
    return list;
}

// An id of 0 means no shape set and is never passed to StringPtr; it compares as an empty text.
std::string ShapeSetName(STRID id) { return id ? StringPtr(id) : ""; }

}  // namespace

// Each line is parsed, written, parsed again and written again. The second text must match the
// first, so saving a file twice does not change its records.
TEST_F(StencilStepsTest, TheThreeFormsReadAndTheNewestIsWrittenBack)
{
    struct Case {
        const char* line;
        const char* written;
        const char* shapeSet;
    } cases[] = {
        {"\tThicknessData2 3 3b88 1 5 21 1 0 1 1 {Fine} {top.gbr} {} {tc.gbr} {bc.gbr}",
         "ThicknessData2 3 3b88 1 5 21 1 0 1 1 {Fine} {top.gbr} {} {tc.gbr} {bc.gbr}", "Fine"},
        // Three braced texts: the cut file names stay empty.
        {"ThicknessData2 4 3b88 0 1 2 0 0 0 0 {} {a} {b}", "ThicknessData2 4 3b88 0 1 2 0 0 0 0 {} {a} {b} {} {}", ""},
        // The older forms keep the defaults of what they do not carry: the cut flags are set.
        {"ThicknessData1 2 4f6 0 1 2 1 0 {S} {a} {b}", "ThicknessData2 2 4f6 0 1 2 1 0 1 1 {S} {a} {b} {} {}", "S"},
        {R"(ThicknessData 1 3b88 1 3 4 "Set \"A\"\\")", "ThicknessData2 1 3b88 1 3 4 1 1 1 1 {Set \"A\"\\} {} {} {} {}",
         "Set \"A\"\\"},
        {"ThicknessData 5 3b88 1 3 4", "ThicknessData2 5 3b88 1 3 4 1 1 1 1 {} {} {} {} {}", ""},
        // A name without its closing quote runs to the end of the line.
        {"ThicknessData 6 10 1 3 4 \"open", "ThicknessData2 6 10 1 3 4 1 1 1 1 {open} {} {} {} {}", "open"},
    };
    for (const Case& c : cases) {
        const auto r = ParseStepThicknessRecord(c.line);
        ASSERT_TRUE(r) << c.line;
        EXPECT_EQ(r->FormatRecord(), c.written) << c.line;
        EXPECT_EQ(ShapeSetName(r->ShapeSet), c.shapeSet) << c.line;
        const auto again = ParseStepThicknessRecord(r->FormatRecord());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->FormatRecord(), c.written);
    }
    const auto r =
        ParseStepThicknessRecord("ThicknessData2 3 3b88 1 5 21 1 0 1 1 {Fine} {top.gbr} {} {tc.gbr} {bc.gbr}");
    EXPECT_EQ(r->Id, 3);
    // The thickness field is hexadecimal: 3b88 is 15240. The identifier and the colours around it
    // are decimal.
    EXPECT_EQ(r->Thickness, 15240);
    // The four flags of this line are 1 0 1 1; the bottom step export is the second.
    EXPECT_FALSE(r->ExportBottomStep);
    EXPECT_EQ(r->TopColour, 5);
    EXPECT_EQ(r->BottomCutName, "bc.gbr");
}

TEST_F(StencilStepsTest, LinesThatDoNotReadAreDroppedAndTheOthersKept)
{
    // In order: empty, blank, an unknown keyword, a keyword in the wrong case, a thickness that is
    // no number, too few numbers, one flag where ThicknessData1 carries two, and a negative
    // thickness.
    for (const char* bad :
         {"", "   ", "ThicknessData9 1 2 3 4 5", "thicknessdata2 1 2 3 4 5 1 1 1 1", "ThicknessData2 1 x",
          "ThicknessData2 1 3b88 1 2", "ThicknessData1 1 3b88 1 2 3 1", "ThicknessData 1 -5 1 2 3"})
        EXPECT_FALSE(ParseStepThicknessRecord(bad)) << '"' << bad << '"';
    const std::string longName(kMaxStepText + 1, 'n');
    EXPECT_FALSE(ParseStepThicknessRecord("ThicknessData2 1 10 1 2 3 1 1 1 1 {" + longName + "}"));
    // Cutting one character leaves exactly kMaxStepText, so the limit itself is still accepted.
    // One braced text is enough; the other names may be missing.
    EXPECT_TRUE(ParseStepThicknessRecord("ThicknessData2 1 10 1 2 3 1 1 1 1 {" + longName.substr(1) + "}"));

    // Starts true so that the false set by the garbage line shows. That line fails the result but
    // does not stop the reading: record 2 after it is kept, while record 3 lies behind $End and is
    // never reached.
    bool ok = true;
    const auto list = ReadStepLines({"\tThicknessData2 1 10 1 2 3 1 1 1 1 {} {} {} {} {}", "\tgarbage",
                                     "\tThicknessData 2 20 0 0 0", "$End", "\tThicknessData 3 30 0 0 0"},
                                    &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Id, 2);
    EXPECT_EQ(
        WriteStepThicknessSection(list),
        "\tThicknessData2 1 10 1 2 3 1 1 1 1 {} {} {} {} {}\n\tThicknessData2 2 20 0 0 0 1 1 1 1 {} {} {} {} {}\n");
    // The answer points into the list itself, so it holds only as long as the vector is not
    // reallocated.
    EXPECT_EQ(FindStepThickness(list, 2), &list[1]);
    EXPECT_EQ(FindStepThickness(list, 9), nullptr);
    // The end of the file ends the section too.
    EXPECT_EQ(ReadStepLines({"ThicknessData 4 40 0 0 0"}).size(), 1u);
}

TEST_F(StencilStepsTest, ThicknessTextFollowsTheStencilUnits)
{
    // ThicknessToText takes nothing but the thickness. Units, decimals and zero trimming come from
    // this shared environment, so each case sets all three before the call.
    tagDESIGNENV& env = GetDesignEnv();
    // 15240 in unit 1 is 15240 / 2540 = 6, shown as 6.00 or trimmed to 6; in unit 4 it is 15240 /
    // 100 = 152.4.
    struct Case {
        int units, decimals;
        bool noTrailZeros;
        int thickness;
        const char* text;
    } cases[] = {
        {1, 2, false, 15240, "6.00"},       {1, 2, true, 15240, "6"},       {4, 1, false, 15240, "152.4"},
        {3, 3, false, 12700, "0.127"},      {0, 4, false, 25400, "0.0100"}, {2, 2, true, 100000, "0.1"},
        {4, 12, false, 100, "1.000000000"},  // at most nine decimals
    };
    for (const Case& c : cases) {
        env.StencilThicknessUnits = c.units;
        env.StencilThicknessPrecision = c.decimals;
        env.StencilThicknessNoTrailZeros = c.noTrailZeros;
        EXPECT_EQ(ThicknessToText(c.thickness), c.text) << c.units << " " << c.thickness;
    }
    // No record gives an empty name, and a kind outside the table gives a fixed text instead of
    // reading past it.
    EXPECT_EQ(GetStepThicknessName(nullptr), "");
    EXPECT_STREQ(GetStepOutlineKindName(0), "Weld");
    EXPECT_STREQ(GetStepOutlineKindName(2), "Outside");
    EXPECT_STREQ(GetStepOutlineKindName(-1), "<Unknown>");
}

TEST_F(StencilStepsTest, StepAreasNameAKnownRecordAndOutlinesHaveAKind)
{
    CLayerTable* table = NewTable();
    CLayer* paste = table->GetLayer(0);
    TRct<int> square(0, 0, 1000, 1000);
    ASSERT_TRUE(paste->AddRectangle(square, 0, 0, 0, 0, false));
    auto* area = dynamic_cast<CDbPoly*>(paste->GetLastItem());
    ASSERT_NE(area, nullptr);
    // The default record keeps the list from being empty, so the checks below fail for lack of
    // identifier 7 and not for lack of records.
    std::vector<CST_Data> list{CST_Data{}};
    // The step index is matched against the Id of a record, not its position: record 7 will sit at
    // position 1.
    area->SetStepIndex(7);
    // A stroked outline is no area; a filled one needs a record of its identifier.
    EXPECT_FALSE(IsStepArea(*area, list));
    area->SetRaster(true);
    EXPECT_FALSE(IsStepArea(*area, list));
    CST_Data record;
    record.Id = 7;
    list.push_back(record);
    EXPECT_TRUE(IsStepArea(*area, list));
    EXPECT_FALSE(IsStepOutline(*area));
    // An outline is stroked, names a thickness and has a kind.
    area->SetStepField(1);
    // The kind is set now, but the polygon is still filled, and that alone rules it out as an
    // outline.
    EXPECT_FALSE(IsStepOutline(*area));
    area->SetRaster(false);
    EXPECT_TRUE(IsStepOutline(*area));
    // An index of -1 names no thickness, so the polygon is neither an outline while stroked nor an
    // area once filled.
    area->SetStepIndex(-1);
    EXPECT_FALSE(IsStepOutline(*area));
    area->SetRaster(true);
    EXPECT_FALSE(IsStepArea(*area, list));
}
