// "Import Step Area" headless: which layers may be the source, the layer the set-up starts on, the
// parts listed for a footprint or a device, the polygons a part takes (inside or crossing its
// box, filled only), OK on a bad layer, and the import through the Step page: a turned part's and
// a mirrored bottom part's area both land on the footprint's pins, and without a step record
// nothing changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/StepArea.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/ImportStep.h"
#include "stencil/dialogs/StepPage.h"

namespace {

// The dialog as a user answers it: the set-up's layer or a picked one, an entry, then OK.
class ScriptedImportWindow : public IImportStepWindow {
public:
    // The layer is picked before the entry because picking a layer lists the parts anew, so an
    // index chosen earlier would refer to the old list. A false return means cancelled, or that
    // the dialog refused OK.
    bool Run(CImportStepDlg& dialog) override
    {
        ++runs;
        // Layer numbers given to the dialog count from one, so zero is free to mean "keep the
        // layer the set-up chose".
        if (pick > 0)
            dialog.PickLayer(pick);
        // Entry 0 is a real choice, the first part listed, so only a negative value leaves the
        // dialog's own selection alone.
        if (entry >= 0)
            dialog.Select(entry);
        // With answer false, Ok() is not called at all, just as when a user cancels, so nothing
        // that Ok() does, such as storing the source layer, takes place.
        return answer && dialog.Ok();
    }
    int pick = 0;
    int entry = -1;
    bool answer = true;
    // Counts the openings, so a test can tell an import that failed after the dialog from one that
    // never showed it.
    int runs = 0;
};

// Fixture with one two-pin footprint, two devices of it, one shape set and a design whose first
// five layers have known types. Tests place parts with Part(), draw polygons relative to them with
// AreaOf(), then drive either the dialog directly or the Step page, which reaches the dialog
// through m_window.
class ImportStepTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        HeadlessUiPort().Clear();
        m_oldSettings = SettingsPath();
        // The process id in the name keeps test processes running side by side from sharing one
        // settings file; the remove below drops a leftover from an earlier process with the same
        // id.
        m_settings = std::filesystem::temp_directory_path() / ("importstep-" + std::to_string(getpid()) + ".ini");
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        m_pad = Pad(100000, 100000);
        // Both pins sit at y 50000 rather than on the origin's axis, so a wrong turn or a missed
        // mirror moves them visibly.
        m_fp = Show({PinAt(-150000, 50000, m_pad), PinAt(150000, 50000, m_pad)});
        m_fp->Rename("FP");
        m_dev = m_fp->NewDevice("DEV");
        m_other = m_fp->NewDevice("OTHER");
        auto set = std::make_unique<CStencilShapeSet>("SET");
        m_library->shapeSets.push_back(std::move(set));
        // Layers 1 to 5 of the design: top copper, top paste, top silk, bottom copper and paste.
        ASSERT_GE(m_table->GetCount(), 5);
        // Every layer is first set to a neutral type, so a search by type can only hit the one
        // layer given that type below.
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_DRAWING;
        const int types[] = {LT_TOP, LT_PASTE_TOP, LT_SILK_TOP, LT_BOTTOM, LT_PASTE_BOT};
        for (int i = 0; i < 5; ++i)
            m_table->GetLayer(i)->Type = types[i];
        // These are zero-based indexes, as GetLayer() takes them: top copper is 0 and top paste 1.
        // The dialog's PickLayer() and its layer text use one more, hence the "+ 1" throughout the
        // tests.
        m_paste = m_table->FindLayerNumberByType(LT_PASTE_TOP);
        m_top = m_table->FindLayerNumberByType(LT_TOP);
        ASSERT_GE(m_paste, 0);
        ASSERT_GE(m_top, 0);
        SetImportStepWindow(&m_window);
    }
    void TearDown() override
    {
        // The installed window is a member of this fixture, so the global pointer to it has to go
        // before the fixture does.
        SetImportStepWindow(nullptr);
        // The page was built on the base fixture's table and library, so it is released before the
        // base tears down.
        m_page.reset();
        m_table->implicitMirrorBottom = false;
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
        HeadlessUiPort().Clear();
        PreviewTest::TearDown();
    }
    // A part of the footprint with its pads on its side's copper.
    CPartBlock* Part(const std::string& refDes, int x, int y, int angle = 0, bool top = true, CDevice* device = nullptr,
                     bool mirrorX = false)
    {
        // Location, side, angle and mirror are all set before the pins are made, because
        // PlaceFootprintPoint() reads them from the part. Changing one of them afterwards would
        // leave the pads at the old places.
        auto* part = new CPartBlock(m_table.get());
        part->Id = ++m_ids;
        part->FootPrintId = static_cast<uint32_t>(m_fp->number);
        part->DeviceId = static_cast<uint32_t>((device ? device : m_dev)->number);
        part->RefDes = refDes;
        part->Location = TPt<int>(x, y);
        part->Top = top;
        part->Unassociated = false;
        if (angle != 0)
            part->SetAngle(angle);
        part->Placement.SetMirrorX(mirrorX);
        std::vector<tagPARTPIN> pins(2);
        CLayer* own = top ? m_table->GetTopLayer() : m_table->GetBottomLayer();
        for (size_t k = 0; k < 2; ++k) {
            const TPt<int> at = PlaceFootprintPoint(*part, m_fp->pins[k].location);
            EXPECT_TRUE(own->AddFlash(at, m_pad, 0, 0, 0, false));
            // The pin is bound to the flash just added, which is found as the layer's last item,
            // so nothing else may be added to that layer between the two calls.
            BindPinSlotAs(pins[k], *own->GetLastItem(), top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, part->Id);
        }
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        return part;
    }
    // A polygon through the corners given in footprint coordinates, placed as the part places them.
    void AreaOf(const CPartBlock& part, const std::vector<TPt<int>>& corners, int layer, bool filled = true)
    {
        CPolygon outline;
        for (const TPt<int>& c : corners)
            outline.AddCrn(PlaceFootprintPoint(part, c));
        outline.Close(true);
        Add(outline, layer, filled);
    }
    // The layer takes the polygon's contents over.
    void Add(const CPolygon& outline, int layer, bool filled = true)
    {
        CDbPoly poly(outline);
        // The raster flag is what "filled" means here; a polygon without it is passed over when a
        // part's polygons are collected.
        poly.SetRaster(filled);
        EXPECT_TRUE(m_table->GetLayer(layer)->AddItem(&poly, 0, false, false));
    }
    void Box(int x1, int y1, int x2, int y2, int layer, bool filled = true)
    {
        CPolygon outline;
        for (const TPt<int>& c : {TPt<int>(x1, y1), TPt<int>(x2, y1), TPt<int>(x2, y2), TPt<int>(x1, y2)})
            outline.AddCrn(c);
        outline.Close(true);
        Add(outline, layer, filled);
    }
    std::vector<std::string> Entries(const CImportStepDlg& d) const
    {
        std::vector<std::string> out;
        for (const ImportStepEntry& e : d.Entries())
            out.push_back(e.refDes);
        return out;
    }
    // Texts of the messages gathered since the last Clear(), in order; tests clear first when they
    // want only the messages of one step.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // Each call replaces m_page, so a reference returned by an earlier call is dead after the next
    // one. Without a device the page works on the footprint itself.
    CStepPage& Page(CDevice* device = nullptr)
    {
        m_page = std::make_unique<CStepPage>(*m_table, *m_library);
        m_page->FillShapeSets();
        if (device)
            m_page->MakeDeviceCurrent(device);
        else
            m_page->MakeFootPrintCurrent(m_fp);
        return *m_page;
    }
    static std::vector<TPt<int>> Corners(const CDbPoly& p)
    {
        std::vector<TPt<int>> out;
        for (const CPolyCrn& c : p.GetOutline()->GetCrns())
            out.push_back(c.Loc());
        return out;
    }

    // Key of the step record for the shape set that SetUp() adds; the name has to match the one
    // given there.
    const STRID m_set = StringId("SET");
    std::filesystem::path m_settings;
    std::string m_oldSettings;
    int m_pad = 0;
    int m_ids = 0;
    int m_paste = -1;
    int m_top = -1;
    CFootPrint* m_fp = nullptr;
    CDevice* m_dev = nullptr;
    CDevice* m_other = nullptr;
    ScriptedImportWindow m_window;
    std::unique_ptr<CStepPage> m_page;
};

// An asymmetric area around both pins, in footprint coordinates.
const std::vector<TPt<int>> kArea = {{-250000, -60000}, {260000, -60000}, {260000, 180000}, {-250000, 180000}};

// One layer holding one box is retyped in place, so the type is the only thing that varies in the
// sweep. An empty layer is refused although its type is suitable, and an undefined type counts as
// a source.
TEST_F(ImportStepTest, OnlyLayersOfTheListedTypesThatHoldItemsAreSources)
{
    const int layer = m_paste;
    EXPECT_FALSE(IsStepSourceLayer(*m_table, layer)) << "empty";
    Box(0, 0, 1000, 1000, layer);
    CLayer* l = m_table->GetLayer(layer);
    const int saved = l->Type;
    for (int type = LT_TOP; type <= LT_EXTERNAL_NET; ++type) {
        l->Type = type;
        const bool expected = type == LT_TOP || type == LT_INNER || type == LT_BOTTOM || type == LT_SILK_TOP ||
                              type == LT_SILK_BOT || type == LT_MASK_TOP || type == LT_MASK_BOT ||
                              type == LT_PASTE_TOP || type == LT_PASTE_BOT || type == LT_UNDEFINED;
        EXPECT_EQ(IsStepSourceLayer(*m_table, layer), expected) << type;
    }
    l->Type = saved;
    EXPECT_FALSE(IsStepSourceLayer(*m_table, -1));
    // The count is the first index past the end, so this and -1 test both borders of the range.
    EXPECT_FALSE(IsStepSourceLayer(*m_table, m_table->GetCount()));
}

TEST_F(ImportStepTest, ARememberedLayerNowEmptyGivesTheLowestSourceQuietly)
{
    CPartBlock* u1 = Part("U1", 5000000, 3000000);
    AreaOf(*u1, kArea, m_paste);
    // The pads make the top copper a source; the setting names the empty bottom paste layer.
    const int empty = m_table->FindLayerNumberByType(LT_PASTE_BOT);
    // The setting stores the zero-based index while the dialog shows it plus one: falling back to
    // top copper, index 0, shows "1", and the remembered top paste, index 1, shows "2".
    AppSettings().PutInt("Paste Page Settings", "Import Step Source Layer", empty);
    CImportStepDlg d(*m_table, *m_fp, nullptr);
    d.SetUp();
    EXPECT_EQ(d.SourceLayerText(), std::to_string(LowestStepSourceLayer(*m_table) + 1));
    EXPECT_EQ(LowestStepSourceLayer(*m_table), std::min(m_top, m_paste));
    // Falling back from an unusable remembered layer is silent, unlike picking a layer without
    // polygons for the parts, which gives a message.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // A remembered source layer stays.
    AppSettings().PutInt("Paste Page Settings", "Import Step Source Layer", m_paste);
    CImportStepDlg again(*m_table, *m_fp, nullptr);
    again.SetUp();
    EXPECT_EQ(again.SourceLayerText(), std::to_string(m_paste + 1));
    EXPECT_EQ(Entries(again), (std::vector<std::string>{"U1"}));
    EXPECT_EQ(again.ChosenInstance(), u1);
}

TEST_F(ImportStepTest, ADeviceListsOnlyItsPartsAndAnEmptyLayerSaysSo)
{
    // The parts are created in another order than the expected list, so the test also shows that
    // entries are sorted by reference. They stand 3000000 apart while an area is 510000 wide, so
    // no part reaches its neighbour's polygon.
    CPartBlock* u2 = Part("u2", 5000000, 3000000);
    CPartBlock* u1 = Part("U1", 8000000, 3000000);
    CPartBlock* r9 = Part("R9", 11000000, 3000000, 0, true, m_other);
    for (CPartBlock* p : {u1, u2, r9})
        AreaOf(*p, kArea, m_paste);
    struct Case {
        CDevice* device;
        std::vector<std::string> listed;
    };
    for (const Case& c : {Case{nullptr, {"R9", "U1", "u2"}}, Case{m_dev, {"U1", "u2"}}, Case{m_other, {"R9"}}}) {
        CImportStepDlg d(*m_table, *m_fp, c.device);
        d.PickLayer(m_paste + 1);
        EXPECT_EQ(Entries(d), c.listed);
        EXPECT_EQ(d.Selection(), 0);
    }
    const int silk = m_table->FindLayerNumberByType(LT_SILK_TOP);
    // The box near the origin makes the silk layer a valid source with an item on it, yet far from
    // all three parts. This gives the "No polygons" case rather than the unsuitable layer case.
    Box(0, 0, 1000, 1000, silk);
    struct Empty {
        CDevice* device;
        std::string text;
    };
    for (const Empty& e : {Empty{nullptr, "No polygons on layer " + std::to_string(silk + 1) +
                                              " for any instance of footprint FP"},
                           Empty{m_other, "No polygons on layer " + std::to_string(silk + 1) +
                                              " for any instance of device OTHER"}}) {
        HeadlessUiPort().Clear();
        CImportStepDlg d(*m_table, *m_fp, e.device);
        d.PickLayer(silk + 1);
        EXPECT_EQ(Texts(), std::vector<std::string>{e.text});
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Import Step Area");
        EXPECT_EQ(Entries(d), std::vector<std::string>{"<None>"});
        EXPECT_EQ(d.ChosenInstance(), nullptr);
    }
    // An unsuitable layer leaves the box empty and the chosen part as it was.
    CImportStepDlg d(*m_table, *m_fp, nullptr);
    d.PickLayer(m_paste + 1);
    CPartBlock* chosen = d.ChosenInstance();
    // Bottom paste holds nothing, so it is no source. Unlike the "<None>" entry, which sets the
    // chosen part to null, this pick clears the list but keeps the earlier choice.
    d.PickLayer(m_table->FindLayerNumberByType(LT_PASTE_BOT) + 1);
    EXPECT_TRUE(d.Entries().empty());
    EXPECT_EQ(d.ChosenInstance(), chosen);
}

TEST_F(ImportStepTest, APartTakesFilledPolygonsInsideOrCrossingItsBox)
{
    CPartBlock* u1 = Part("U1", 5000000, 3000000);
    // The test boxes are measured from the computed extents, so they stay right if the pad size or
    // pin positions change. The second box reaches 10 units into the part, the third starts 10
    // units beyond its right edge.
    const TRct<int> box = ComputePartExtents(*u1);
    ASSERT_FALSE(box.IsEmpty());
    Box(box.x1 + 10, box.y1 - 10, box.x2 - 10, box.y2 + 10, m_paste);  // over the middle
    Box(box.x2 - 10, box.y1, box.x2 + 500000, box.y2, m_paste);          // crossing
    Box(box.x2 + 10, box.y1, box.x2 + 500000, box.y2, m_paste);             // beside it
    Box(box.x1 + 10, box.y1 - 10, box.x2 - 10, box.y2 + 10, m_paste, false);  // not filled
    std::vector<CDbPoly*> found;
    ASSERT_TRUE(CollectPartPolygons(*m_table, *u1, m_paste, found));
    ASSERT_EQ(found.size(), 2u);
    auto corners = [](const TRct<int>& r) { return std::vector<int>{r.x1, r.y1, r.x2, r.y2}; };
    EXPECT_EQ(corners(found[0]->GetExtents()), (std::vector<int>{box.x1 + 10, box.y1 - 10, box.x2 - 10, box.y2 + 10}));
    EXPECT_EQ(corners(found[1]->GetExtents()), (std::vector<int>{box.x2 - 10, box.y1, box.x2 + 500000, box.y2}));
    // Top copper holds the part's pads but no polygon, so the call fails. It also has to empty the
    // vector, which still holds the two hits from before.
    EXPECT_FALSE(CollectPartPolygons(*m_table, *u1, m_top, found));
    EXPECT_TRUE(found.empty());
}

TEST_F(ImportStepTest, OkOnAnUnsuitableLayerStaysOpenAndAGoodOneIsRemembered)
{
    CPartBlock* u1 = Part("U1", 5000000, 3000000);
    AreaOf(*u1, kArea, m_paste);
    CImportStepDlg d(*m_table, *m_fp, nullptr);
    d.PickLayer(m_table->FindLayerNumberByType(LT_PASTE_BOT) + 1);
    // Drops whatever picking the layer reported, so the next check sees only the message from
    // Ok().
    HeadlessUiPort().Clear();
    EXPECT_FALSE(d.Ok());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Invalid source layer, dialog can not be OKed."});
    // -7 can be no layer index, so getting this default back proves that the refused OK stored
    // nothing.
    EXPECT_EQ(AppSettings().GetInt("Paste Page Settings", "Import Step Source Layer", -7), -7);
    d.PickLayer(m_paste + 1);
    EXPECT_TRUE(d.Ok());
    EXPECT_EQ(d.ChosenInstance(), u1);
    EXPECT_EQ(AppSettings().GetInt("Paste Page Settings", "Import Step Source Layer", -7), m_paste);
}

// Each area is drawn through the part's placement and must come back in footprint coordinates. For
// the plain part at (5000000, 3000000), the corner (-250000, -60000) lies at (4750000, 2940000) in
// the design and has to return as (-250000, -60000).
TEST_F(ImportStepTest, ATurnedAndAMirroredPartBothLandOnTheFootPrintsPins)
{
    struct Case {
        const char* what;
        // In thousandths of a degree: 33500 is 33.5 degrees.
        int angle;
        bool top;
        // Mirroring of bottom parts can come from this design-wide switch or from the part's own
        // mirrorX flag; the cases use one at a time.
        bool implicit;
        bool mirrorX;
    };
    const Case cases[] = {
        {"plain", 0, true, false, false},
        {"turned 90", 90000, true, false, false},
        {"turned 33.5", 33500, true, false, false},
        {"bottom, mirrored by its flag", 90000, false, false, true},
        {"bottom, mirrored by the design", 90000, false, true, false},
        {"bottom, mirrored at 270", 270000, false, true, false},
    };
    int x = 5000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before the part and its area are built, since both are placed according to
        // it.
        m_table->implicitMirrorBottom = c.implicit;
        CPartBlock* part = Part("U" + std::to_string(x), x, 3000000, c.angle, c.top, nullptr, c.mirrorX);
        const int layer = m_table->FindLayerNumberByType(c.top ? LT_PASTE_TOP : LT_PASTE_BOT);
        AreaOf(*part, kArea, layer);
        // Parts of earlier cases stay in the design, so each new one moves 2000000 along, well
        // clear of the last area at any angle.
        x += 2000000;
        CStepPage& p = Page();
        CStepData* r = FindStepData(m_fp->stepData, m_set, true);
        // The record belongs to the footprint and outlives each case's page, so the previous
        // import is wiped; otherwise the polygon count and flag checks below could pass on old
        // data.
        r->polygons.clear();
        r->flags = 0;
        p.LoadStepControls();
        p.CheckOption(kStepOptPads, true);
        m_window.pick = layer + 1;
        m_window.entry = -1;
        // Earlier parts on the same layer are listed too, so a probe dialog with the same
        // footprint, no device and the same layer finds the index of this case's part for the
        // scripted window.
        CImportStepDlg probe(*m_table, *m_fp, nullptr);
        probe.PickLayer(layer + 1);
        for (size_t i = 0; i < probe.Entries().size(); ++i)
            if (probe.Entries()[i].part == part)
                m_window.entry = static_cast<int>(i);
        ASSERT_GE(m_window.entry, 0);
        ASSERT_TRUE(p.ImportStep());
        ASSERT_EQ(r->polygons.size(), 1u);
        EXPECT_TRUE(r->flags & CStepData::IMPORTED_POLYGONS);
        EXPECT_TRUE(r->flags & CStepData::KEEP_ELECTRICAL_CLEARANCE);
        const std::vector<TPt<int>> got = Corners(*r->polygons[0]);
        // The outline may carry more corners than the four given, but the first four must match in
        // the same order, also for mirrored parts.
        ASSERT_GE(got.size(), kArea.size());
        for (size_t i = 0; i < kArea.size(); ++i) {
            // Turning by 33.5 degrees and back goes through whole-number coordinates twice, so a
            // difference of up to 2 units is accepted as rounding.
            EXPECT_NEAR(got[i].x, kArea[i].x, 2) << i;
            EXPECT_NEAR(got[i].y, kArea[i].y, 2) << i;
        }
        // The stored area is a copy: the design's polygon stays where it was.
        EXPECT_EQ(m_table->GetLayer(layer)->IsEmpty(true), false);
        EXPECT_TRUE(p.ApplyEnabled());
        EXPECT_TRUE(p.DeleteEnabled());
    }
}

TEST_F(ImportStepTest, WithoutAStepRecordOrAPartNothingChanges)
{
    CPartBlock* u1 = Part("U1", 5000000, 3000000);
    AreaOf(*u1, kArea, m_paste);
    CStepPage& p = Page();
    m_window.pick = m_paste + 1;
    EXPECT_FALSE(p.ImportStep());
    // The dialog did open and was answered with OK; the import fails afterwards for want of a
    // record, and the lookup below confirms that none was created on the way.
    EXPECT_EQ(m_window.runs, 1);
    EXPECT_EQ(FindStepData(m_fp->stepData, m_set), nullptr);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // A device without its own record imports into its footprint's.
    CStepData* r = FindStepData(m_fp->stepData, m_set, true);
    // This destroys the page behind p, so the rest of the test goes through m_page.
    Page(m_dev);
    ASSERT_TRUE(m_page->ImportStep());
    EXPECT_EQ(r->polygons.size(), 1u);
    EXPECT_EQ(FindStepData(m_dev->stepData, m_set), nullptr);
    // Cancel, and OK on "<None>", import nothing.
    r->polygons.clear();
    m_window.answer = false;
    EXPECT_FALSE(m_page->ImportStep());
    m_window.answer = true;
    // Top copper is a source because of the pads but has no polygon, so the dialog offers "<None>"
    // and OK leaves no part to import from.
    m_window.pick = m_table->FindLayerNumberByType(LT_TOP) + 1;
    EXPECT_FALSE(m_page->ImportStep());
    EXPECT_TRUE(r->polygons.empty());
    // Without a window installed the button does nothing.
    SetImportStepWindow(nullptr);
    // Picks the good layer again, with the answer still OK, so the missing window is the only
    // reason left for the import to fail.
    m_window.pick = m_paste + 1;
    EXPECT_FALSE(m_page->ImportStep());
}

}  // namespace
