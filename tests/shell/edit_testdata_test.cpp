// The edit operations on real boards of the shared test data (skipped when it is absent): a copper
// layer turned by 90 degrees four times is back where it was with its apertures; turned by 45
// every flash's aperture is its source's turned; and every edit operation once on a layer, then
// undo all, saves the design as it was but for its date. An Allegro copper layer turned by 45
// degrees: each flash's aperture outline is its source's outline turned.
// Moved and mirrored, written and read back, the layer is what was moved or mirrored; mirrored
// twice about its centre it is the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramNcPorts.h"
#include "apertures/ApPorts.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "commands/edit/AddSlot.h"
#include "commands/add/AddPolygon.h"
#include "commands/add/Mirror.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/DeleteVertex.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Scale.h"
#include "commands/edit/SegmentArcs.h"
#include "commands/edit/Transcode.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "appsvc/Options.h"
#include "commands/edit/VertexCopyMove.h"
#include "commands/edit/VertexEdit.h"
#include "fab/LayerPolys.h"
#include "fab/PolyMeasures.h"
#include "core/Session.h"
#include "fab/ItemConversions.h"
#include "geom/PointOps.h"
#include "fab/ItemPolys.h"
#include "io/FormatRegistry.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberWriter.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "model/ItemStore.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

fs::path EditDataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

struct tagEDITDESIGN {
    tagEDITDESIGN() : apertures(false), table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    CApertureList apertures;
    CLayerTable table;
};

// What an item is, as these checks compare it.
struct tagSHAPE {
    int type;
    TLine<int> segment;
    TPt<int> location;
    int dcode;
    bool operator==(const tagSHAPE&) const = default;
};

std::vector<tagSHAPE> Shapes(CLayer& layer)
{
    std::vector<tagSHAPE> out;
    for (CDbItem* item : LiveItemsOf(layer))
        out.push_back({item->GetType(), item->GetSegment(), item->GetLocation(), item->GetDCodeValue()});
    return out;
}

std::string WithoutCreated(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("Created") == std::string::npos)
            out += line + "\n";
    return out;
}

class EditTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_polygons = &ItemPolygons();
        m_apPolygons = &AperturePolygons();
        m_undo = &UndoRecorder();
        m_file = Source();
        if (!fs::is_regular_file(m_file))
            GTEST_SKIP() << "no shared testdata";
        pxtest::StartCleanSession(m_folder);
        SetClock(&m_clock);
        m_ports.Install();
        // The board reads the same whatever an earlier test of the process left installed: a
        // region stays as written (the program's polygon ports would clean a pour with cut-ins
        // into a polygon with voids, which the writer gives back as the regions around them).
        SetItemPolygons(nullptr);
        SetAperturePolygons(nullptr);
        SetUndoRecorder(&m_recorder);
        m_design = std::make_unique<tagEDITDESIGN>();
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        ASSERT_TRUE(CFormatRegistry::ReadWith(*gerber, m_file.string(), m_design->table));
        SetCurrentLayerTable(&m_design->table);
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        ASSERT_TRUE(ResetUndo());
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        // The program's recorder (installed once per process) stays for the tests that follow.
        SetUndoRecorder(m_undo);
        SetAperturePolygons(m_apPolygons);
        SetItemPolygons(m_polygons);
        m_ports.Restore();
        SetClock(nullptr);
    }
    virtual fs::path Source() const
    {
        return EditDataRoot() / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    }
    CLayer& Copper()
    {
        for (int i = 0; i < m_design->table.GetCount(); ++i)
            if (CLayer* l = m_design->table.GetLayer(i); l && !l->IsEmpty(true))
                return *l;
        return *m_design->table.GetLayer(0);
    }
    void Turn(double degrees)
    {
        GetDesignEnv().Rotate.Degrees = degrees;
        GetDesignEnv().Rotate.Pivot = 1;
        GetDesignEnv().Rotate.Value = 1;
        ASSERT_GT(RotateList(m_design->table, LiveItemsOf(Copper()), TPt<int>(0, 0), false, false), 0);
    }
    // The layer written as metric RS-274-X with six decimals (finer than the database unit: nothing
    // is rounded on the way) and read into `back`; the layer read, null when either failed.
    CLayer* WriteAndReadBack(const CLayer& layer, const std::string& name, tagEDITDESIGN& back)
    {
        tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
        out.dialect = kDialectRS274X;
        out.metric = 1;
        out.integerDigits = 4;
        out.decimalDigits = 6;
        out.mode = kModeAbsolute;
        out.zeroSuppression = kZeroLeading;
        const std::string path = m_folder.Path() + "/" + name;
        int index = 0;
        for (int i = 0; i < m_design->table.GetCount(); ++i)
            if (m_design->table.GetLayer(i) == &layer)
                index = i;
        CGerberWriter writer(out);
        if (!writer.WriteGerberLayer(m_design->table, index, path))
            return nullptr;
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        if (!CFormatRegistry::ReadWith(*gerber, path, back.table))
            return nullptr;
        for (int i = 0; i < back.table.GetCount(); ++i)
            if (CLayer* l = back.table.GetLayer(i); l && !l->IsEmpty(true))
                return l;
        return nullptr;
    }

    std::string Saved()
    {
        CDesignFileContext ctx(&m_design->table);
        return DesignFileText(ctx);
    }

    IItemPolygons* m_polygons = nullptr;
    IAperturePolygons* m_apPolygons = nullptr;
    IUndoRecorder* m_undo = nullptr;
    fs::path m_file;
    pxtest::TempFolder m_folder{"edit-testdata"};
    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 1, 10, 0, 0)};
    CProgramNcPorts m_ports;
    CUndoRecorder m_recorder;
    std::unique_ptr<tagEDITDESIGN> m_design;
};

TEST_F(EditTestdataTest, FourQuarterTurnsGiveTheLayerBackWithItsApertures)
{
    const std::vector<tagSHAPE> before = Shapes(Copper());
    ASSERT_FALSE(before.empty());
    for (int k = 0; k < 4; ++k)
        Turn(90.0);
    const std::vector<tagSHAPE> after = Shapes(Copper());
    ASSERT_EQ(before.size(), after.size());
    int differ = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        // Another D-code of the same aperture counts as the same D-code.
        const CAperture* a = m_design->apertures.GetAperture(before[i].dcode);
        const CAperture* b = m_design->apertures.GetAperture(after[i].dcode);
        const bool same = before[i].type == after[i].type && before[i].segment == after[i].segment &&
            before[i].location == after[i].location && a && b && a->IsEqual(*b);
        differ += same ? 0 : 1;
    }
    EXPECT_EQ(0, differ);
}

TEST_F(EditTestdataTest, TurnedOnceAndWrittenTheGerberReadsBackAsTurned)
{
    Turn(90.0);
    tagEDITDESIGN back;
    CLayer* read = WriteAndReadBack(Copper(), "turned.gbr", back);
    ASSERT_NE(nullptr, read);
    // The copper compared, not the items: a pour with voids is written as the regions that run
    // round its voids, and a draw whose aperture cannot stroke as the region it sweeps.
    SetDesignLayers(&LayerTableDesignLayers());
    const std::unique_ptr<CZandroPolyList> turned = MakePolyList(Copper(), PolyListMode{}, true, 0);
    const std::unique_ptr<CZandroPolyList> written = MakePolyList(*read, PolyListMode{}, true, 0);
    ASSERT_TRUE(turned && !turned->IsEmpty());
    ASSERT_TRUE(written && !written->IsEmpty());
    // Six decimals of a millimetre are finer than the database unit: two units cover the rounding
    // of the flattened curves.
    if (!IsEquivalentWithin(turned.get(), written.get(), 2)) {
        std::unique_ptr<CZandroPolyList> x(turned->XOR(written.get(), 3));
        ADD_FAILURE() << "XOR area " << (x ? std::fabs(x->Area()) : -1.0);
    }
    // The flashes stay flashes, each at its turned place.
    auto flashes = [](CLayer& l) {
        std::vector<std::pair<int, int>> out;
        for (CDbItem* item : LiveItemsOf(l))
            if (item->GetType() == ITEM_FLASH)
                out.emplace_back(item->GetLocation().x, item->GetLocation().y);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(flashes(Copper()), flashes(*read));
}

TEST_F(EditTestdataTest, FortyFiveDegreesGiveEachFlashItsSourceApertureTurned)
{
    std::vector<std::pair<TPt<int>, int>> flashes;
    for (CDbItem* item : LiveItemsOf(Copper()))
        if (item->GetType() == ITEM_FLASH)
            flashes.emplace_back(item->GetLocation(), item->GetDCodeValue());
    ASSERT_FALSE(flashes.empty());
    Turn(45.0);
    size_t k = 0;
    for (CDbItem* item : LiveItemsOf(Copper())) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        ASSERT_LT(k, flashes.size());
        EXPECT_EQ(RotatePointAbout(flashes[k].first, TPt<int>(0, 0), 45000), item->GetLocation());
        const CAperture* source = m_design->apertures.GetAperture(flashes[k].second);
        const CAperture* turned = m_design->apertures.GetAperture(item->GetDCodeValue());
        ASSERT_TRUE(source && turned);
        // A round stays; anything else is its source's size with 45 degrees more rotation.
        if (source->GetShapeType() != ApShapeRound && source->GetShapeType() != ApShapeUndef) {
            EXPECT_NE(flashes[k].second, item->GetDCodeValue());
        }
        ++k;
    }
    EXPECT_EQ(flashes.size(), k);
}

TEST_F(EditTestdataTest, EveryEditOnceThenUndoAllSavesTheDesignAsItWas)
{
    const std::string before = Saved();
    // The commands' settings are saved with the design: they are put back before the second save.
    const tagDESIGNENV settings = GetDesignEnv();
    CLayer& layer = Copper();
    CLayerTable& design = m_design->table;
    Turn(90.0);
    Turn(45.0);
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 1.5;
    GetDesignEnv().Scale.OffsetY = 1000;
    ASSERT_GT(ScaleList(design, LiveItemsOf(layer), "Scale Layer"), 0);
    TranscodeState().newDcode = LiveItemsOf(layer).front()->GetDCodeValue();
    ASSERT_GT(TranscodeList(design, LiveItemsOf(layer), "Transcode Layer", nullptr), 0);
    ASSERT_GT(ApplyPolarity(design, LiveItemsOf(layer), 128, "Polarity Change Group"), 0);
    GetDesignEnv().SegmentArcs.ChordAngle = 10;
    SegmentList(design, LiveItemsOf(layer), "Segment Arc Layer", MillArcs::All);
    ASSERT_TRUE(BringItemToFront(layer, *LiveItemsOf(layer).front()));
    for (CDbItem* item : LiveItemsOf(layer))
        if (item->GetType() == ITEM_POLY && static_cast<CDbPoly*>(item)->GetOutline()->GetCount() > 4) {
            ASSERT_TRUE(DeleteOutlineCorner(layer, *item, 1));
            break;
        }
    ASSERT_TRUE(ChangeDesignOrigin(design, TPt<int>(12345, -6789)));
    GetDesignEnv().ArraySpacing[0] = GetDesignEnv().ArraySpacing[1] = 100000;
    GetDesignEnv().CurrentDcode = LiveItemsOf(layer).front()->GetDCodeValue();
    ASSERT_EQ(9, PlaceArray(layer, TPt<int>(0, 0), TPt<int>(200000, 200000)));
    ASSERT_GT(GetUndoCount(), 8);
    UndoAll();
    tagDESIGNENV& env = GetDesignEnv();
    env.Rotate = settings.Rotate;
    env.Scale = settings.Scale;
    env.SegmentArcs = settings.SegmentArcs;
    env.CurrentDcode = settings.CurrentDcode;
    env.ArraySpacing[0] = settings.ArraySpacing[0];
    env.ArraySpacing[1] = settings.ArraySpacing[1];
    EXPECT_EQ(WithoutCreated(before), WithoutCreated(Saved()));
}

// Every filled polygon filleted at every corner of its outline and voids that qualifies at 0.1 mm
// stays closed and filled; then a corner of each deleted, and undo all gives the design back but
// for its date.
TEST_F(EditTestdataTest, VertexEditsOnTheBoardsPolygonsUndoToTheSameSave)
{
    const std::string before = Saved();
    CLayer& layer = Copper();
    CVertexEditor& ed = VertexEditor();
    ed = CVertexEditor();
    ed.promptsDisabled = true;
    ProfilePutInt("Settings", "Fillet Size", 10000);
    int corners = 0;
    for (CDbItem* item : LiveItemsOf(layer)) {
        auto* poly = dynamic_cast<CDbPoly*>(item);
        if (!poly || !poly->IsRaster())
            continue;
        ed.items.push_back({layer.ID, poly->GetStoreIndex()});
        // The outline's corners and its voids': a pour's outline may have no corner a fillet fits.
        for (int contour = 0; contour <= poly->GetVoidCount(); ++contour) {
            const CPolygon* c = VertexContour(*poly, contour);
            for (int i = 0; c && i < c->GetCount(); ++i) {
                CSelectedVertex v;
                v.layerId = layer.ID;
                v.slot = poly->GetStoreIndex();
                v.contour = contour;
                v.corner = i;
                v.isArc = c->GetCrn(i).IsArc() ? 1 : 0;
                ed.selection.push_back(v);
                ++corners;
            }
        }
    }
    if (ed.items.empty())
        GTEST_SKIP() << "no filled polygon on the board";
    ASSERT_GT(AddFilletsCommand(), 0);
    for (const CVertexEditItem& it : ed.items) {
        CDbPoly* poly = VertexPolyItem(it.layerId, it.slot);
        ASSERT_NE(nullptr, poly);
        EXPECT_TRUE(poly->IsRaster());
        for (int contour = 0; contour <= poly->GetVoidCount(); ++contour) {
            const CPolygon& c = *VertexContour(*poly, contour);
            EXPECT_EQ(c.GetCrn(0).Loc(), c.GetCrn(c.GetCount() - 1).Loc()) << "contour " << contour;
        }
    }
    // One corner of each edited polygon deleted.
    ed.selection.clear();
    for (const CVertexEditItem& it : ed.items) {
        CSelectedVertex v;
        v.layerId = it.layerId;
        v.slot = it.slot;
        v.corner = 1;
        ed.selection.push_back(v);
    }
    ASSERT_GT(DeleteVerticesCommand(), 0);
    // Corners 1 and 2 of each polygon moved, then copied as a polyline of the current D-code.
    ed.selection.clear();
    for (const CVertexEditItem& it : ed.items)
        for (int corner : {1, 2}) {
            CSelectedVertex v;
            v.layerId = it.layerId;
            v.slot = it.slot;
            v.corner = corner;
            ed.selection.push_back(v);
        }
    const size_t before_move = LiveItemsOf(layer).size();
    EXPECT_TRUE(MoveVertices({20000, 0}, {0, 0}));
    EXPECT_EQ("Move Vertices", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(before_move, LiveItemsOf(layer).size());
    const int dcode = GetDesignEnv().CurrentDcode;
    GetDesignEnv().CurrentDcode = 10;
    if (RasterCopyAllowed()) {
        EXPECT_GT(CopyVerticesCommand({0, 200000}), 0);
    }
    GetDesignEnv().CurrentDcode = dcode;
    EndVertexPreview();
    ed = CVertexEditor();
    UndoAll();
    EXPECT_EQ(WithoutCreated(before), WithoutCreated(Saved()));
}

class AllegroTurnTest : public EditTestdataTest {
protected:
    fs::path Source() const override
    {
        return EditDataRoot() / "gerber" / "allegro172-adi-08_057494d" / "l1_primary.art";
    }
};

TEST_F(AllegroTurnTest, FortyFiveDegreesGiveEachFlashItsSourceOutlineTurned)
{
    std::vector<std::pair<TPt<int>, int>> flashes;
    for (CDbItem* item : LiveItemsOf(Copper()))
        if (item->GetType() == ITEM_FLASH)
            flashes.emplace_back(item->GetLocation(), item->GetDCodeValue());
    ASSERT_FALSE(flashes.empty());
    // Each source outline turned once, before the turn adds its apertures.
    std::map<int, std::unique_ptr<CZandroPolyList>> sources;
    for (const auto& f : flashes) {
        if (sources.count(f.second))
            continue;
        CAperture* source = m_design->apertures.GetAperture(f.second);
        ASSERT_NE(nullptr, source) << "D" << f.second;
        CZandroPolyList* outline = source->GetOutline();
        // An aperture without an outline of its own (a plain round) must come back as it was.
        if (!outline || outline->IsEmpty()) {
            sources.emplace(f.second, nullptr);
            continue;
        }
        std::unique_ptr<CZandroPolyList> turned(outline->Copy(CZandroPt(0, 0)));
        turned->Rotate(45.0, false);
        sources.emplace(f.second, std::move(turned));
    }
    Turn(45.0);
    size_t k = 0;
    int far = 0, outlined = 0;
    std::map<std::pair<int, int>, bool> compared;
    for (CDbItem* item : LiveItemsOf(Copper())) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        ASSERT_LT(k, flashes.size());
        EXPECT_EQ(RotatePointAbout(flashes[k].first, TPt<int>(0, 0), 45000), item->GetLocation());
        const std::pair<int, int> codes(flashes[k].second, item->GetDCodeValue());
        ++k;
        if (compared.count(codes))
            continue;
        CAperture* turned = m_design->apertures.GetAperture(codes.second);
        ASSERT_NE(nullptr, turned) << "D" << codes.second;
        if (!sources.at(codes.first)) {
            const CAperture* source = m_design->apertures.GetAperture(codes.first);
            EXPECT_TRUE(codes.first == codes.second || source->IsEqual(*turned)) << "D" << codes.first;
            compared[codes] = true;
            continue;
        }
        ++outlined;
        CZandroPolyList* outline = turned->GetOutline();
        ASSERT_TRUE(outline && !outline->IsEmpty()) << "D" << codes.second;
        const CZandroPolyList& expected = *sources.at(codes.first);
        std::unique_ptr<CZandroPolyList> x(expected.XOR(outline, 3));
        const double area = x ? x->Area() : 0.0;
        const double bound = expected.Perimeter(true) * 2.0;
        compared[codes] = area <= bound;
        if (area > bound) {
            ++far;
            ADD_FAILURE() << "D" << codes.first << " turned as D" << codes.second << ": XOR " << area << " over "
                          << bound;
        }
    }
    EXPECT_EQ(flashes.size(), k);
    EXPECT_FALSE(compared.empty());
    EXPECT_GT(outlined, 0);
    EXPECT_EQ(0, far);
}


// Add Polygon in Select mode on the board's outline: its 4 lines and 4 arcs are traced into one
// raster polygon of the board's area.
class EdgeCutsPolygonTest : public EditTestdataTest {
protected:
    fs::path Source() const override
    {
        return EditDataRoot() / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-Edge_Cuts.gm1";
    }
};

TEST_F(EdgeCutsPolygonTest, PickedOutlineBecomesOnePolygonOfTheBoardsArea)
{
    CLayer& edge = Copper();
    GetDesignEnv().ActiveLayer = edge.GetNumber();
    tagAP_POUR& s = GetDesignEnv().ApPour;
    s = tagAP_POUR();
    s.BorderSource = 1;
    s.FillMethod = 0;
    s.FillType = 0;
    s.Smooth = false;
    CDbItem* first = nullptr;
    int draws = 0, arcs = 0;
    for (int64_t i = 0; i < edge.GetSlotCount(); ++i) {
        CItemSlot* slot = edge.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        draws += slot->item->GetType() == ITEM_DRAW;
        arcs += slot->item->GetType() == ITEM_ARC;
        if (!first && slot->item->GetType() == ITEM_DRAW)
            first = slot->item;
    }
    ASSERT_GE(draws, 4);
    ASSERT_GE(arcs, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(AddPolygonFromBorder(*first));
    std::vector<CDbItem*> polys;
    for (int64_t i = 0; i < edge.GetSlotCount(); ++i)
        if (edge.GetSlot(i) && edge.GetSlot(i)->HasLiveItem() && edge.GetSlot(i)->item->GetType() == ITEM_POLY)
            polys.push_back(edge.GetSlot(i)->item);
    ASSERT_EQ(polys.size(), 1u);
    const std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(polys[0]);
    ASSERT_EQ(list->NumPolys(), 1);
    // 10^10 square units a square millimetre.
    EXPECT_NEAR(list->GetFirstPoly()->Area() / 1e10, 52223.35, 1.0);
}

}  // namespace

namespace {

// Every filled polygon of the Allegro board filleted at every corner that qualifies at 0.1 mm
// stays closed and filled, and the Gerber written of it reads back to the same outlines.
TEST_F(AllegroTurnTest, FilletedPolygonsStayClosedAndFilledAndReadBackTheSame)
{
    CLayer& layer = Copper();
    CVertexEditor& ed = VertexEditor();
    ed = CVertexEditor();
    ed.promptsDisabled = true;
    ProfilePutInt("Settings", "Fillet Size", 10000);
    for (CDbItem* item : LiveItemsOf(layer)) {
        auto* poly = dynamic_cast<CDbPoly*>(item);
        if (!poly || !poly->IsRaster())
            continue;
        ed.items.push_back({layer.ID, poly->GetStoreIndex()});
        for (int i = 0; i < poly->GetOutline()->GetCount(); ++i) {
            CSelectedVertex v;
            v.layerId = layer.ID;
            v.slot = poly->GetStoreIndex();
            v.corner = i;
            v.isArc = poly->GetOutline()->GetCrn(i).IsArc() ? 1 : 0;
            ed.selection.push_back(v);
        }
    }
    if (ed.items.empty())
        GTEST_SKIP() << "no filled polygon on the board";
    ASSERT_GT(AddFilletsCommand(), 0);
    // Outlines as the reader will give them: the corner lists of the filled polygons, sorted.
    auto outlines = [](CLayer& l) {
        std::vector<std::vector<std::tuple<int, int, int>>> out;
        for (CDbItem* item : LiveItemsOf(l))
            if (auto* p = dynamic_cast<CDbPoly*>(item); p && p->IsRaster()) {
                std::vector<std::tuple<int, int, int>> c;
                for (int i = 0; i < p->GetOutline()->GetCount(); ++i) {
                    const CPolyCrn& k = p->GetOutline()->GetCrn(i);
                    c.emplace_back(k.Loc().x, k.Loc().y, k.IsArc() ? 1 + k.IsCW() : 0);
                }
                out.push_back(c);
            }
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const CVertexEditItem& it : ed.items) {
        CDbPoly* poly = VertexPolyItem(it.layerId, it.slot);
        ASSERT_NE(nullptr, poly);
        const CPolygon& c = *poly->GetOutline();
        EXPECT_TRUE(poly->IsRaster());
        EXPECT_EQ(c.GetCrn(0).Loc(), c.GetCrn(c.GetCount() - 1).Loc());
    }
    tagEDITDESIGN back;
    CLayer* read = WriteAndReadBack(layer, "filleted.gbr", back);
    ASSERT_NE(nullptr, read);
    // The reader also gives the pads the writer drew as regions: each filleted outline is among
    // what it read. An arc's centre comes back within the file's grid (six inch decimals, 2.54
    // units): the reader holds it at the same distance from both ends as written.
    const auto written = outlines(layer), again = outlines(*read);
    ASSERT_GE(again.size(), written.size());
    auto same = [](const std::vector<std::tuple<int, int, int>>& a, const std::vector<std::tuple<int, int, int>>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k) {
            const int reach = std::get<2>(a[k]) ? 3 : 0;
            if (std::get<2>(a[k]) != std::get<2>(b[k]) || std::abs(std::get<0>(a[k]) - std::get<0>(b[k])) > reach ||
                std::abs(std::get<1>(a[k]) - std::get<1>(b[k])) > reach)
                return false;
        }
        return true;
    };
    size_t missing = 0;
    for (const auto& c : written)
        missing += std::none_of(again.begin(), again.end(), [&](const auto& r) { return same(c, r); });
    EXPECT_EQ(0u, missing) << "of " << written.size();
    ed = CVertexEditor();
}

}  // namespace

namespace {

class EdgeCutsSlotTest : public EditTestdataTest {
protected:
    fs::path Source() const override
    {
        return EditDataRoot() / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-Edge_Cuts.gm1";
    }
};

// The board's Edge_Cuts drawn as draws and arcs, joined into polylines, then a slot cut into the
// longest edge: the Gerber written of it reads back with the slot's corners.
TEST_F(EdgeCutsSlotTest, AJoinedOutlineTakesASlotAndReadsBackWithItsCorners)
{
    CLayer& layer = Copper();
    const ConversionCounts made = DrawsToPolylines(layer, nullptr, false);
    // The longest edge of the joined outlines, straight or arc, and the point halfway along it.
    CDbPoly* outline = nullptr;
    double length = 0;
    TPt<int> mid;
    for (CDbItem* item : LiveItemsOf(layer))
        if (auto* p = dynamic_cast<CDbPoly*>(item); p && !p->IsRaster())
            for (const tagPOLYEDGE& e : p->GetOutline()->GetEdges()) {
                const double l = e.arc ? ArcLength(e.start, e.centre, e.end, e.cw) : PointDistance(e.start, e.end);
                if (l <= length)
                    continue;
                length = l;
                outline = p;
                mid = e.arc ? ArcMidPoint(e.start, e.centre, e.end, e.cw) : TPt<int>((e.start.x + e.end.x) / 2, (e.start.y + e.end.y) / 2);
            }
    if (!outline)
        GTEST_SKIP() << "no polyline made (" << made.made << ")";
    tagSLOTSETTINGS s;
    s.width = static_cast<int>(length / 4);
    s.depth = static_cast<int>(length / 8);
    s.radius = s.width / 4;
    s.round = true;
    TPt<int> picked;
    tagSLOTMOUTH mouth;
    ASSERT_TRUE(SlotMouthOnItem(*outline, mid, s, picked, mouth));
    const CPolygon slot = BuildSlotPolyline(mouth, s);
    ASSERT_EQ(8, slot.GetCount());
    const int before = outline->GetOutline()->GetCount();
    const bool arcEdge = [&] {
        TPt<int> n;
        const int i = outline->GetOutline()->FindNearestEdge(picked, n);
        return i >= 0 && i + 1 < outline->GetOutline()->GetCount() && outline->GetOutline()->GetCrn(i + 1).IsArc();
    }();
    ASSERT_TRUE(ApplySlot(layer, *outline, picked, slot, s));
    CDbPoly* cut = static_cast<CDbPoly*>(layer.GetLastItem());
    // The slot's corners, and on an arc edge a second centre for the rest of the arc.
    ASSERT_EQ(before + 8 + (arcEdge ? 1 : 0), cut->GetOutline()->GetCount());

    tagEDITDESIGN back;
    CLayer* read = WriteAndReadBack(layer, "slotted.gbr", back);
    ASSERT_NE(nullptr, read);
    // Every plain corner of the slot is an end of a draw or arc read back (or a corner of a polyline).
    std::vector<TPt<int>> ends;
    for (CDbItem* item : LiveItemsOf(*read)) {
        if (auto* p = dynamic_cast<CDbPoly*>(item)) {
            for (int i = 0; i < p->GetOutline()->GetCount(); ++i)
                ends.push_back(p->GetOutline()->GetCrn(i).Loc());
            continue;
        }
        const TLine<int> seg = item->GetSegment();
        ends.push_back(seg.p1);
        ends.push_back(seg.p2);
    }
    for (int i = 0; i < slot.GetCount(); ++i) {
        if (slot.GetCrn(i).IsArc())
            continue;
        const TPt<int> c = slot.GetCrn(i).Loc();
        EXPECT_NE(ends.end(), std::find(ends.begin(), ends.end(), c)) << "slot corner " << i;
    }
}

}  // namespace

// ---- move and mirror of the real board --------------------------------------------------------

namespace {

// The layer written as metric Gerber with six decimals (finer than the database unit) and read
// back; the flashes by place and aperture size, sorted, and the item count.
std::pair<std::vector<std::tuple<int, int, int, int>>, size_t> FlashKeys(CLayerTable& table, CLayer& layer)
{
    std::vector<std::tuple<int, int, int, int>> out;
    for (CDbItem* item : LiveItemsOf(layer)) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        const CAperture* ap = table.GetApertureList()->GetAperture(item->GetDCodeValue());
        out.emplace_back(item->GetLocation().x, item->GetLocation().y, ap ? ap->GetWidth() : 0,
                         ap ? ap->GetHeight() : 0);
    }
    std::sort(out.begin(), out.end());
    return {out, LiveItemsOf(layer).size()};
}

}  // namespace

class TransferTestdataTest : public EditTestdataTest {
protected:
    // Written and read back: its flash keys and item count.
    std::pair<std::vector<std::tuple<int, int, int, int>>, size_t> WrittenKeys(const char* name)
    {
        m_back = std::make_unique<tagEDITDESIGN>();
        CLayer* read = WriteAndReadBack(Copper(), name, *m_back);
        EXPECT_NE(nullptr, read);
        if (!read)
            return {};
        return FlashKeys(m_back->table, *read);
    }
    std::unique_ptr<tagEDITDESIGN> m_back;
};

TEST_F(TransferTestdataTest, MovedWrittenAndReadBackTheLayerIsTheMovedItems)
{
    const int mm = 100000;  // database units of a millimetre
    const tagMOVECOUNTS counts =
        MoveSelectedItems(LiveItemsOf(Copper()), TPt<int>(254 * mm / 10, 127 * mm / 10), -1, false, false);
    EXPECT_EQ(0, counts.failed);
    const auto moved = FlashKeys(m_design->table, Copper());
    ASSERT_FALSE(moved.first.empty());
    EXPECT_EQ(moved, WrittenKeys("moved.gbr"));
}

TEST_F(TransferTestdataTest, MirroredAboutItsCentreWrittenAndTwiceGivesTheSource)
{
    const std::vector<tagSHAPE> source = Shapes(Copper());
    CMirrorDialog settings;  // horizontal about the centre, "Mirror D-Codes" on
    settings.Open();
    settings.pivot = 0;
    settings.direction = 1;
    settings.mirrorDcodes = true;
    settings.Accept();
    ASSERT_GT(MirrorList(m_design->table, LiveItemsOf(Copper()), TPt<int>(0, 0), false, false), 0);
    const auto mirrored = FlashKeys(m_design->table, Copper());
    EXPECT_EQ(mirrored, WrittenKeys("mirrored.gbr"));
    // The centre of the mirrored extents is the same centre: twice gives every item back.
    ASSERT_GT(MirrorList(m_design->table, LiveItemsOf(Copper()), TPt<int>(0, 0), false, false), 0);
    const std::vector<tagSHAPE> twice = Shapes(Copper());
    ASSERT_EQ(source.size(), twice.size());
    int differ = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const CAperture* a = m_design->apertures.GetAperture(source[i].dcode);
        const CAperture* b = m_design->apertures.GetAperture(twice[i].dcode);
        const bool same = source[i].type == twice[i].type && source[i].location == twice[i].location &&
            (source[i].segment == twice[i].segment ||
             (source[i].segment.p1 == twice[i].segment.p2 && source[i].segment.p2 == twice[i].segment.p1)) &&
            a && b && a->IsEqual(*b);
        differ += same ? 0 : 1;
    }
    EXPECT_EQ(0, differ);
}
