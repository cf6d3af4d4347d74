// Undoing a merge or a paste of a design takes back everything the merge added: the items, and
// the apertures, custom definitions and step thicknesses it put into the design's lists; redo adds
// them again.
// Runs the real merge against the real undo stack.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignMerge.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A disc with a bar through its centre: a shape no intrinsic aperture stands for.
CGraphic PadShape(int bar)
{
    CGraphic g;
    auto* disc = new tagADCIRCLE;
    disc->diameter = 100000;
    g.Append(disc);
    auto* line = new tagADLINE;
    line->width = 20000;
    line->x1 = -bar / 2;
    line->x2 = bar / 2;
    g.Append(line);
    return g;
}

// What a design holds, as text: its defined apertures, its custom definitions and its items.
struct tagSTATE {
    std::map<int, std::string> apertures;
    std::vector<std::string> customs;
    std::vector<std::string> items;
    bool operator==(const tagSTATE&) const = default;
};

tagSTATE StateOf(CLayerTable& t)
{
    tagSTATE s;
    CApertureList& list = *t.GetApertureList();
    for (int d = kFirstUserDCode; d < 1000; ++d)
        if (list.IsDefined(d)) {
            const CAperture* ap = list.GetAt(d);
            const CCustomAp* custom = list.GetCustomAp(d);
            s.apertures[d] = ap->GetName() + " " + std::to_string(ap->GetWidth()) + (custom ? " " + custom->name : "");
        }
    for (const CCustomAp* c : list.Definitions())
        if (c && !c->IsFree())
            s.customs.push_back(c->name);
    for (int n = 0; n < t.GetCount(); ++n) {
        CLayer* layer = t.GetLayer(n);
        for (int64_t i = 0; layer && i < layer->GetSlotCount(); ++i)
            if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem() && !slot->IsDeleted())
                s.items.push_back(std::to_string(n) + ":D" + std::to_string(slot->item->GetDCodeValue()));
    }
    return s;
}

class MergeUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        SetUndoRecorder(&m_recorder);
    }
    void TearDown() override
    {
        m_design.reset();
        m_apertures.reset();
        ResetSession();
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
    }

    // The incoming design: a custom pad on D10, a round aperture on D11, a flash of each, and the
    // step thicknesses given.
    // With areaStep 0 or more, a filled polygon naming that step thickness too.
    std::string IncomingFile(const std::vector<CST_Data>& steps = {}, int areaStep = -1, const char* bill = nullptr)
    {
        CApertureList apertures(false);
        CLayerTable in(&apertures);
        in.Reset(0);
        in.InitAllLayers(false);
        in.GetLayer(0)->Type = LT_TOP;
        const int def = apertures.AddCustomAp("PAD", PadShape(200000));
        EXPECT_TRUE(apertures.SetAperture(10, new CApCustom(def, ApTypeThruHole, &apertures, 0)));
        EXPECT_TRUE(apertures.SetAperture(11, apertures.CreateAperture(ApShapeRound, 30000, 30000, 0, -1)));
        EXPECT_TRUE(in.GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
        EXPECT_TRUE(in.GetLayer(0)->AddFlash({50000, 0}, 11, 0, 0, 0, false));
        if (areaStep >= 0) {
            CDbPoly area(-10000, -10000, 10000, 10000);
            area.SetRaster(true);
            area.SetStepIndex(areaStep);
            EXPECT_TRUE(in.GetLayer(0)->AddItem(&area, 0, false, false));
        }
        in.RefreshAllLayers(true);
        in.stepThicknesses = steps;
        if (bill) {
            auto bom = std::make_unique<pxdb::CBom>(StringId(bill));
            auto* item = new pxdb::CBomItem(StringId("OEM1"), StringId("1"), 2, StringId("ELECTRICAL"), StringId("IPN-1"),
                                            StringId("Resistor"), 0);
            item->AddRefDes(new pxdb::CBomItemInstance(StringId("R1"), StringId("R0805"), true, StringId("TOP")));
            bom->AddItem(item);
            in.SetBom(std::move(bom));
        }
        CDesignFileContext ctx(&in);
        const std::string path = m_folder / "incoming.prdx";
        std::ofstream(path, std::ios::binary) << DesignFileText(ctx);
        return path;
    }

    // The open design: a different custom of the same name on D10 and one flash of it.
    CLayerTable& Design()
    {
        // The table goes before the list it holds.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        m_apertures = std::make_unique<CApertureList>(false);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(0)->Type = LT_TOP;
        const int held = m_apertures->AddCustomAp("PAD", PadShape(300000));
        EXPECT_TRUE(m_apertures->SetAperture(10, new CApCustom(held, ApTypeThruHole, m_apertures.get(), 0)));
        EXPECT_TRUE(m_design->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
        SetCurrentLayerTable(m_design.get());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        EXPECT_TRUE(ResetUndo());
        return *m_design;
    }

    pxtest::TempFolder m_folder{"merge-undo"};
    CNcToolLibrary m_library;
    CUndoRecorder m_recorder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(MergeUndoTest, UndoTakesBackTheAddedAperturesAndCustomsAndRedoAddsThemAgain)
{
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "paste" : "merge");
        const std::string path = IncomingFile();
        CLayerTable& design = Design();
        const tagSTATE before = StateOf(design);

        CDesignFileContext ctx(&design);
        TRct<int> extents;
        ASSERT_TRUE(PrepareMergeDesign(ctx, path, paste, extents));
        ASSERT_TRUE(MergeDesignFile(ctx, path, {100000, 0}));
        const tagSTATE merged = StateOf(design);
        // The clashing custom came in renamed, both apertures on new D-codes, both flashes.
        EXPECT_EQ(merged.customs, (std::vector<std::string>{"PAD", "PAD-M1"}));
        EXPECT_EQ(merged.apertures.size(), 3u);
        EXPECT_EQ(merged.items.size(), 3u);
        ASSERT_EQ(GetUndoCount(), 1);
        EXPECT_EQ(GetUndoCaption(0), paste ? "Paste Design" : "Merge Design");

        UndoLast(false);
        EXPECT_EQ(StateOf(design), before);
        // The design written after the undo is the design before the merge.
        EXPECT_EQ(DesignFileText(ctx).find("PAD-M1"), std::string::npos);

        RedoNext(false);
        EXPECT_EQ(StateOf(design), merged);
        UndoLast(false);
        EXPECT_EQ(StateOf(design), before);
        // A second merge after the undo takes the same D-codes and slot again.
        ASSERT_TRUE(MergeDesignFile(ctx, path, {100000, 0}));
        EXPECT_EQ(StateOf(design), merged);
    }
}

std::vector<std::string> StepRecordsOf(const CLayerTable& t)
{
    std::vector<std::string> records;
    for (const CST_Data& r : t.stepThicknesses)
        records.push_back(r.FormatRecord());
    return records;
}

TEST_F(MergeUndoTest, UndoTakesBackTheMergedStepThicknessesAndRedoAddsThemAgain)
{
    CST_Data held, thin, thick;
    held.Id = 1;
    held.Thickness = 10160;
    thin.Id = 2;
    thin.Thickness = 7620;
    thin.TopStepName = "thin";
    thick.Id = 3;
    thick.Thickness = 20320;
    const std::string path = IncomingFile({thin, thick});
    CLayerTable& design = Design();
    design.stepThicknesses.push_back(held);
    const std::vector<std::string> before = StepRecordsOf(design);

    CDesignFileContext ctx(&design);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, path, {100000, 0}));
    const std::vector<std::string> merged = StepRecordsOf(design);
    EXPECT_EQ(merged, (std::vector<std::string>{held.FormatRecord(), thin.FormatRecord(), thick.FormatRecord()}));
    ASSERT_EQ(GetUndoCount(), 1);

    UndoLast(false);
    EXPECT_EQ(StepRecordsOf(design), before);
    EXPECT_EQ(DesignFileText(ctx).find("{thin}"), std::string::npos);
    RedoNext(false);
    EXPECT_EQ(StepRecordsOf(design), merged);

    // A record changed since the merge is not the merge's to take back.
    design.stepThicknesses[2].Thickness = 25400;
    UndoLast(false);
    ASSERT_EQ(design.stepThicknesses.size(), 2u);
    EXPECT_EQ(design.stepThicknesses[1].Thickness, 25400);
    EXPECT_EQ(design.stepThicknesses[0].FormatRecord(), held.FormatRecord());
}

TEST_F(MergeUndoTest, AMergedRecordWhoseIdTheDesignHoldsTakesAFreshOneAndItsAreasFollow)
{
    CST_Data held, incoming;
    held.Id = 1;
    held.Thickness = 10160;
    incoming.Id = 1;  // the same id, another thickness
    incoming.Thickness = 20320;
    const std::string path = IncomingFile({incoming}, 1);
    CLayerTable& design = Design();
    design.stepThicknesses.push_back(held);
    CDesignFileContext ctx(&design);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, path, {100000, 0}));
    ASSERT_EQ(design.stepThicknesses.size(), 2u);
    const int fresh = design.stepThicknesses[1].Id;
    EXPECT_NE(fresh, 1);
    EXPECT_EQ(design.stepThicknesses[1].Thickness, 20320);
    int areas = 0;
    CLayer* top = design.GetLayer(0);
    for (int64_t i = 0; i < top->GetSlotCount(); ++i)
        if (CItemSlot* s = top->GetSlot(i); s->HasLiveItem() && s->item->GetType() == ITEM_POLY) {
            EXPECT_EQ(s->item->GetStepIndex(), fresh);
            ++areas;
        }
    EXPECT_EQ(areas, 1);
}

// Stands a round aperture for a custom graphic of one circle.
class CCircleRecogniser : public IShapeRecogniser {
public:
    CAperture* RecogniseStandardShape(const CGraphic& graphic) override
    {
        const tagADPRIM* p = graphic.Head();
        if (!p || p->next || p->type != ADP_CIRCLE)
            return nullptr;
        const int d = static_cast<const tagADCIRCLE*>(p)->diameter;
        return m_list.CreateAperture(ApShapeRound, d, d, 0, -1);
    }

private:
    CApertureList m_list{false};
};

TEST_F(MergeUndoTest, AMergedCustomTurnedIntoAnIntrinsicApertureComesBackOnUndo)
{
    CCircleRecogniser recogniser;
    SetShapeRecogniser(&recogniser);
    std::string path;
    {
        CApertureList apertures(false);
        CLayerTable in(&apertures);
        in.Reset(0);
        in.InitAllLayers(false);
        in.GetLayer(0)->Type = LT_TOP;
        CGraphic dot;
        auto* circle = new tagADCIRCLE;
        circle->diameter = 40000;
        dot.Append(circle);
        const int def = apertures.AddCustomAp("DOT", dot);
        ASSERT_TRUE(apertures.SetAperture(10, new CApCustom(def, ApTypeThruHole, &apertures, 0)));
        ASSERT_TRUE(in.GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
        in.RefreshAllLayers(true);
        CDesignFileContext ctx(&in);
        path = m_folder / "dot.prdx";
        std::ofstream(path, std::ios::binary) << DesignFileText(ctx);
    }
    CLayerTable& design = Design();
    const tagSTATE before = StateOf(design);
    CDesignFileContext ctx(&design);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 0}));
    const tagSTATE merged = StateOf(design);
    SetShapeRecogniser(nullptr);
    // The incoming custom came in on a free D-code and was turned into a round aperture there.
    bool round = false;
    for (const auto& [d, text] : merged.apertures)
        round = round || text == "Round 40000";
    EXPECT_TRUE(round) << ::testing::PrintToString(merged.apertures);

    UndoLast(false);
    EXPECT_EQ(StateOf(design), before);
    RedoNext(false);
    EXPECT_EQ(StateOf(design), merged);
    UndoLast(false);
    EXPECT_EQ(StateOf(design), before);
}

TEST_F(MergeUndoTest, AnApertureChangedSinceTheMergeIsLeftAlone)
{
    const std::string path = IncomingFile();
    CLayerTable& design = Design();
    CDesignFileContext ctx(&design);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 0}));
    // Another aperture now stands on a D-code the merge filled (outside any undo step).
    CApertureList& list = *design.GetApertureList();
    int filled = -1;
    for (int d = kFirstUserDCode; d < 1000 && filled < 0; ++d)
        if (d != 10 && list.IsDefined(d))
            filled = d;
    ASSERT_GT(filled, 0);
    ASSERT_TRUE(list.SetAperture(filled, list.CreateAperture(ApShapeSquare, 77000, 77000, 0, -1)));
    UndoLast(false);
    ASSERT_TRUE(list.IsDefined(filled));
    EXPECT_EQ(list.GetAt(filled)->GetWidth(), 77000);
    RedoNext(false);
    EXPECT_EQ(list.GetAt(filled)->GetWidth(), 77000);
}

bool MergeLogged(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

std::string BillName(const CLayerTable& t)
{
    return t.GetBom() ? StringPtr(t.GetBom()->GetName()) : "";
}

// The merged file's bill becomes the design's when it has none, one undo step with the rest of the
// merge; a paste, or a design with a bill of its own, leaves it and the log says so.
TEST_F(MergeUndoTest, AMergedFilesBillComesInWhenTheDesignHasNone)
{
    const std::string path = IncomingFile({}, -1, "Incoming");
    const struct {
        bool paste;
        const char* held;  // the design's own bill, null for none
        const char* after;
        const char* line;
    } cases[] = {
        {false, nullptr, "Incoming", "The bill of materials \"Incoming\" of incoming.prdx (1 items) is the design's bill now."},
        {true, nullptr, "", "The bill of materials \"Incoming\" of incoming.prdx (1 items) is not pasted."},
        {false, "Own", "Own",
         "The bill of materials \"Incoming\" of incoming.prdx (1 items) is not merged: the design keeps its own bill "
         "\"Own\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CLayerTable& design = Design();
        if (c.held)
            design.SetBom(std::make_unique<pxdb::CBom>(StringId(c.held)));
        CDesignFileContext ctx(&design);
        TRct<int> extents;
        ASSERT_TRUE(PrepareMergeDesign(ctx, path, c.paste, extents));
        ASSERT_TRUE(MergeDesignFile(ctx, path, {100000, 0}));
        EXPECT_EQ(BillName(design), c.after);
        EXPECT_TRUE(MergeLogged(c.line));
        ASSERT_EQ(GetUndoCount(), 1);
        UndoLast(false);
        EXPECT_EQ(BillName(design), c.held ? c.held : "");
        RedoNext(false);
        EXPECT_EQ(BillName(design), c.after);
        if (c.after == std::string("Incoming")) {
            ASSERT_NE(design.GetBom(), nullptr);
            auto item = design.GetBom()->GetFirstBomItem();
            ASSERT_TRUE(item && *item);
            auto ref = (*item)->GetFirstRefDes();
            ASSERT_TRUE(ref && *ref);
            EXPECT_STREQ(StringPtr((*ref)->GetRefDes()), "R1");
        }
    }
}

// Every kind of state change recorded as an action is kept by the program's recorder and replayed:
// an action of a kind it does not keep would be freed unused and its change could not be undone.
TEST_F(MergeUndoTest, EveryActionKindIsKeptAndReplayed)
{
    struct CCounted final : IUndoAction {
        explicit CCounted(int& u, int& r) : undone(u), redone(r) {}
        void Undo() override { ++undone; }
        void Redo() override { ++redone; }
        int& undone;
        int& redone;
    };
    Design();
    for (int kind : {UNDO_ACTION_ORIGIN, UNDO_ACTION_VIRTUAL_PANEL, UNDO_ACTION_LAYER_MAPPING, UNDO_ACTION_LAYER_TYPE,
                     UNDO_ACTION_PART_PLACEMENT, UNDO_ACTION_PART_BOM, UNDO_ACTION_MERGED_BOM,
                     UNDO_ACTION_PART_DELETED, UNDO_ACTION_PART_ADDED}) {
        int undone = 0, redone = 0;
        ASSERT_TRUE(ResetUndo());
        m_recorder.BeginUndoFrame();
        m_recorder.AddActionUndoRecord(kind, std::make_unique<CCounted>(undone, redone));
        m_recorder.EndUndoFrame("Action");
        ASSERT_EQ(GetUndoCount(), 1) << kind;
        UndoLast(false);
        RedoNext(false);
        EXPECT_EQ(undone, 1) << kind;
        EXPECT_EQ(redone, 1) << kind;
    }
}

}  // namespace
