// File > Import > IDF: the "Import IDF" rows and their choices, and the records on their layers:
// holes on an NC layer, outlines and keep-outs with their fill, placement marks, V-score lines.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "io/idf/IdfReader.h"
#include "io/idf/ImportIdfDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "shell/IdfImportCommands.h"
#include "shell/WindowDialogs.h"

namespace {

// Sample board that the tests parse directly or import from a file, after which they check the
// layers, items, log and undo steps it produced. Its records cover the different paths: an open
// outline and a filled keep-out, one plated and one unplated hole, a narrow rectangle named
// VSCORE, a placement turned by 90 degrees and a place outline without points. Its unit is THOU,
// and one of these becomes 2540 units in the design.
const char* kBoard =
    ".HEADER\nBOARD_FILE 3.0 \"Sample CAD\" 2027/01/02 1\nboard THOU\n.END_HEADER\n"
    ".BOARD_OUTLINE MCAD\n62\n0 0 0 0\n0 1000 0 0\n0 1000 800 0\n0 0 800 0\n0 0 0 0\n.END_BOARD_OUTLINE\n"
    ".ROUTE_KEEPOUT ECAD\nALL\n0 0 0 0\n0 100 0 0\n0 100 100 0\n0 0 0 0\n.END_ROUTE_KEEPOUT\n"
    ".DRILLED_HOLES ECAD\n30 100 100 PTH J1 VIA ECAD\n30 200 100 NPTH J1 VIAS ECAD\n.END_DRILLED_HOLES\n"
    ".PLACE_REGION\nTOP VSCORE\n0 500 0 0\n0 510 0 0\n0 510 100 0\n0 500 100 0\n0 500 0 0\n.END_PLACE_REGION\n"
    ".PLACEMENT\nDIP8 NE555 U1\n300 300 0 90 TOP PLACED\n.END_PLACEMENT\n"
    ".PLACE_OUTLINE ECAD\nTOP\n.END_PLACE_OUTLINE\n";

// Takes the place of the dialog windows. The title and the rows are copied before the script runs,
// so they show what the dialog offered at first.
struct IdfDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowImportIdf(CImportIDFDialog& dialog) override
    {
        title = dialog.Title();
        rows = dialog.rows;
        // The script plays the user and has to call OnOK itself if its choices are to reach the
        // records; without a script the dialog is merely answered.
        if (script)
            script(dialog);
        return answer;
    }
    std::function<void(CImportIDFDialog&)> script;
    std::vector<CImportIDFDialog::Row> rows;
    std::string title;
    // What the dialog returns; false is a cancelled import.
    bool answer = true;
};

class IdfImportTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Only a pointer to a member is handed over, so TearDown withdraws it before the fixture
        // goes away.
        SetWindowDialogs(&dialogs);
        HeadlessUiPort().Clear();
        ASSERT_TRUE(SetUndoEnabled(true));
        // The Top layer holds a flash.
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        m_path = m_folder / "board.emn";
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before an import opens it.
        std::ofstream(m_path, std::ios::binary) << kBoard;
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    // Returns the live items in slot order. The tests rely on that order: holes[0] is the plated
    // hole, which comes first in the file, and holes[1] the unplated one. A layer without storage
    // gives an empty list.
    static std::vector<CDbItem*> Items(CLayer& layer)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; layer.HasStorage() && i < layer.GetSlotCount(); ++i)
            if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // Finds the first layer of that name, or null; imported layers are named after their record,
    // so tests need not know the index.
    CLayer* Named(const std::string& name) const
    {
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (m_table->GetLayer(i)->LyrName == name)
                return m_table->GetLayer(i);
        return nullptr;
    }
    static const CUserProp* Prop(const CDbItem& item, const char* name)
    {
        const CPropertyList* list = item.GetPropertyList();
        return list ? list->Find(StringId(name)) : nullptr;
    }
    IdfDialogs dialogs;
    std::string m_path;
};

// Returns -1 for a missing row. Callers that cast the result to an index need the row to exist.
int RowOf(const CImportIDFDialog& d, const std::string& name)
{
    for (std::size_t i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].name == name)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST_F(IdfImportTest, TheRowsAndTheirChoices)
{
    CImportIDF reader(std::string(kBoard), true);
    ASSERT_TRUE(reader.Read());
    // The callback accepts the layer indexes 0 to 29.
    CImportIDFDialog d(reader, "board.emn", [](int n) { return n >= 0 && n < 30; });
    d.OnInitDialog();
    EXPECT_EQ(d.Title(), "Import IDF (board.emn)");
    // The empty place outline has no row.
    ASSERT_EQ(d.rows.size(), 5u);
    EXPECT_EQ(RowOf(d, "PLACE_OUTLINE - TOP - ECAD"), -1);
    const int holes = RowOf(d, "DRILLED_HOLES - ECAD");
    ASSERT_GE(holes, 0);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(holes)].fill, "n/a");
    EXPECT_EQ(d.rows[static_cast<std::size_t>(holes)].count, 2);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(RowOf(d, "ROUTE_KEEPOUT - ALL - ECAD"))].fill, "Yes");
    // Rows other than holes start without a layer, while holes start with a new NC layer, as they
    // cannot go without one.
    EXPECT_EQ(d.rows[static_cast<std::size_t>(RowOf(d, "BOARD_OUTLINE - MCAD"))].layer, "None");
    EXPECT_EQ(d.rows[static_cast<std::size_t>(holes)].layer, CImportIDFDialog::kNewNcLayerText);

    // The argument is an index and the row text a number counted from 1: index 4 shows as "5" in
    // the first row and the fifth row gets "9".
    d.MapAllSequential(4);
    for (std::size_t k = 0; k < d.rows.size(); ++k)
        EXPECT_EQ(d.rows[k].layer, std::to_string(5 + k));
    // After all fills are off, the toggle turns only the board outline back on; the keep-out stays
    // off, as the records confirm after OnOK. Holes have no fill, so neither call changes their
    // "n/a".
    d.FillAll(false);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(holes)].fill, "n/a");
    d.ToggleFill(RowOf(d, "BOARD_OUTLINE - MCAD"));
    d.ToggleFill(holes);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(holes)].fill, "n/a");
    // "None" for holes takes a new NC layer (made by the import, not here); for other rows it stays
    // "None".
    d.PickLayer(holes, -1);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(holes)].layer, CImportIDFDialog::kNewNcLayerText);
    d.PickLayer(RowOf(d, "PLACEMENT"), -1);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(RowOf(d, "PLACEMENT"))].layer, "None");
    // Until here the choices exist only in the rows; OnOK writes them to the reader's records,
    // which the checks below read.
    d.OnOK();
    // The new NC layer has a target value of its own, distinct from the -1 that means no layer.
    EXPECT_EQ(reader.FindRecord("DRILLED_HOLES - ECAD")->targetLayer, CImportIDF::kNewNcLayer);
    EXPECT_EQ(reader.FindRecord("PLACEMENT")->targetLayer, -1);
    EXPECT_TRUE(reader.FindRecord("BOARD_OUTLINE - MCAD")->fill);
    EXPECT_FALSE(reader.FindRecord("ROUTE_KEEPOUT - ALL - ECAD")->fill);
}

TEST_F(IdfImportTest, RecordsOntoTheirLayers)
{
    dialogs.script = [](CImportIDFDialog& d) {
        d.PickLayer(RowOf(d, "DRILLED_HOLES - ECAD"), 0);  // the Top layer, which holds a flash
        // Layers the holes and the V-score line will not take.
        d.PickLayer(RowOf(d, "PLACEMENT"), 13);
        d.PickLayer(RowOf(d, "ROUTE_KEEPOUT - ALL - ECAD"), 14);
        d.PickLayer(RowOf(d, "BOARD_OUTLINE - MCAD"), 15);
        d.OnOK();
    };
    // Makes the indexes 13 to 15 used by the script exist before the import.
    ASSERT_TRUE(m_table->Grow(16));
    const int undo = GetUndoCount();
    ImportIdf(*m_table, &m_path);
    EXPECT_EQ(dialogs.title, "Import IDF (board.emn)");

    CLayer* drills = Named("DRILLED_HOLES - ECAD");
    ASSERT_TRUE(drills);
    // The holes were sent to layer 0, but that one already holds a flash, so they end up on
    // another layer carrying the record's name.
    EXPECT_NE(drills, m_table->GetLayer(0));
    EXPECT_EQ(drills->Type, LT_NC);
    const auto holes = Items(*drills);
    ASSERT_EQ(holes.size(), 2u);
    // The highest flag bit tells plated from unplated: set for the PTH hole, clear for the NPTH
    // one.
    EXPECT_TRUE(holes[0]->GetFlags() & 0x80000000u);
    EXPECT_FALSE(holes[1]->GetFlags() & 0x80000000u);
    ASSERT_TRUE(Prop(*holes[1], ".idf_hole_type"));
    EXPECT_STREQ(StringPtr(Prop(*holes[1], ".idf_hole_type")->GetString()), "VIAS");
    EXPECT_EQ(Items(*m_table->GetLayer(0)).size(), 1u);

    const auto marks = Items(*m_table->GetLayer(13));
    ASSERT_EQ(marks.size(), 1u);
    // The placement turns into an item whose aperture carries the shape and the rotation; 90
    // degrees in the file are stored as 90000.
    const int d = dynamic_cast<CDbGerber*>(marks[0])->GetDCode();
    EXPECT_EQ(m_apertures->GetShape(d), ApShapeTriangle);
    EXPECT_EQ(m_apertures->GetAperture(d)->GetRotation(), 90000);
    EXPECT_EQ(m_table->GetLayer(13)->LyrName, "PLACEMENT");

    const auto keepout = Items(*m_table->GetLayer(14));
    ASSERT_EQ(keepout.size(), 1u);
    // The fill choice decides the polygon's kind: the keep-out starts with "Yes" and becomes
    // raster, the board outline stays an outline drawn with an aperture of width 0.
    EXPECT_TRUE(dynamic_cast<CDbPoly*>(keepout[0])->IsRaster());
    const auto board = Items(*m_table->GetLayer(15));
    ASSERT_EQ(board.size(), 1u);
    EXPECT_FALSE(dynamic_cast<CDbPoly*>(board[0])->IsRaster());
    EXPECT_EQ(m_apertures->GetWidth(dynamic_cast<CDbPoly*>(board[0])->GetDCode()), 0);

    CLayer* vscore = Named("VScore");
    ASSERT_TRUE(vscore);
    EXPECT_EQ(vscore->Type, LT_VSCORE);
    const auto lines = Items(*vscore);
    ASSERT_EQ(lines.size(), 1u);
    auto* draw = dynamic_cast<CDbDraw*>(lines[0]);
    ASSERT_TRUE(draw);
    // 10 wide and 100 high: vertical through the centre.
    EXPECT_EQ(draw->GetStart(), TPt<int>(505 * 2540, 0));
    EXPECT_EQ(draw->GetEnd(), TPt<int>(505 * 2540, 100 * 2540));
    EXPECT_TRUE(draw->GetFlags() & IF_VSCORE);
    EXPECT_TRUE(Prop(*draw, "^VCUT"));

    ASSERT_GT(GetUndoCount(), undo);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Import IDF");
}

// "None" picked for the holes while the layer the outline goes to is still empty: the holes take
// an NC layer of their own once the outline is there, plated and unplated as the file says, and
// every row left without a layer says in the log what it left out.
TEST_F(IdfImportTest, HolesTakeAnNcLayerOfTheirOwn)
{
    dialogs.script = [](CImportIDFDialog& d) {
        d.PickLayer(RowOf(d, "DRILLED_HOLES - ECAD"), -1);
        d.PickLayer(RowOf(d, "BOARD_OUTLINE - MCAD"), 2);
        d.OnOK();
    };
    ASSERT_TRUE(m_table->GetLayer(2)->IsUnused());
    ImportIdf(*m_table, &m_path);
    CLayer* outline = m_table->GetLayer(2);
    EXPECT_EQ(outline->LyrName, "BOARD_OUTLINE - MCAD");
    EXPECT_NE(outline->Type, LT_NC);
    EXPECT_EQ(Items(*outline).size(), 1u);
    CLayer* drills = Named("DRILLED_HOLES - ECAD");
    ASSERT_TRUE(drills);
    EXPECT_NE(drills, outline);
    EXPECT_EQ(drills->Type, LT_NC);
    const auto holes = Items(*drills);
    ASSERT_EQ(holes.size(), 2u);
    ASSERT_TRUE(drills->GetNCToolTable());
    // The two holes have the same diameter but need separate tools, because the plating is kept in
    // the tool's usage. The size is 30 * 2540 = 76200.
    const CNCTool* plated = drills->GetNCToolTable()->FindTool(holes[0]->GetTool());
    const CNCTool* unplated = drills->GetNCToolTable()->FindTool(holes[1]->GetTool());
    ASSERT_TRUE(plated && unplated);
    EXPECT_EQ(plated->usage, NC_USAGE_PLATED);
    EXPECT_EQ(unplated->usage, NC_USAGE_NONPLATED);
    EXPECT_EQ(plated->size, 30 * 2540);
    // rfind with position 0 tests for the prefix, so other log lines do not disturb the
    // comparison.
    std::vector<std::string> leftOut;
    for (const tagBXLOG& e : LogEntries())
        if (e.text.rfind("IDF: ", 0) == 0)
            leftOut.push_back(e.text);
    // The V-score region had no layer picked either, yet it is not listed: its line goes to a
    // VScore layer without a choice in the dialog.
    EXPECT_EQ(leftOut, (std::vector<std::string>{
                           "IDF: 'ROUTE_KEEPOUT - ALL - ECAD' has no layer: 1 polygon(s) not imported",
                           "IDF: 'PLACEMENT' has no layer: 1 placement(s) not imported"}));
}

TEST_F(IdfImportTest, CancelAndBadFilesChangeNothing)
{
    dialogs.answer = false;
    ImportIdf(*m_table, &m_path);
    EXPECT_EQ(Named("VScore"), nullptr);
    dialogs.answer = true;
    // Emptied so that the title still being empty at the end proves the dialog was not shown for
    // the refused file.
    dialogs.title.clear();
    const std::string library = m_folder / "parts.emp";
    // The header is enough, since the file type named in it already decides the refusal.
    std::ofstream(library, std::ios::binary) << ".HEADER\nLIBRARY_FILE 3.0 \"x\" d 1\nlib THOU\n";
    ImportIdf(*m_table, &library);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.caption, "Warning");
    EXPECT_EQ(Boxes().back().request.text, "IDF file type LIBRARY_FILE not supported.");
    EXPECT_TRUE(dialogs.title.empty());
}

// Holes with no layer left for them: the message, and the undo step is closed all the same.
TEST_F(IdfImportTest, NoDrillLayerLeftClosesTheUndoStep)
{
    // With the table at its greatest size no layer can be added, and a flash on each from 1 up,
    // next to the one SetUp put on layer 0, leaves none empty for the holes.
    ASSERT_TRUE(m_table->Grow(kMaxLayerCount));
    for (int i = 1; i < m_table->GetCount(); ++i)
        m_table->GetLayer(i)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    dialogs.script = [](CImportIDFDialog& d) {
        d.PickLayer(RowOf(d, "DRILLED_HOLES - ECAD"), 0);
        d.OnOK();
    };
    const int undo = GetUndoCount();
    ImportIdf(*m_table, &m_path);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "Can't allocate a drill layer.");
    // The failed import may leave one step at most.
    EXPECT_LE(GetUndoCount(), undo + 1);
    // A later step is a step of its own.
    const int before = GetUndoCount();
    // Here the last argument is true, so the flash is recorded for undo. Had the import left its
    // step open, the flash would join it and the count would not rise.
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, true));
    EXPECT_EQ(GetUndoCount(), before + 1);
}
