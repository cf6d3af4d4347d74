// A real board's paste layers (skipped when the shared test data is absent): two thicknesses with
// step areas over some of the pads, the design saved, reopened and saved again the same, and the
// thickness table through a step thickness file and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "geom/Polygon.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "native/DesignTableFixture.h"
#include "stencil/steps/StepAreaAdd.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/StepThicknessFile.h"
#include "support/KeptPorts.h"

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the compiled-in path only when it is set and not empty; an
// empty one would otherwise give a path relative to the working directory.
fs::path ArenaRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "kicad8-g4-arena-top";
}

}  // namespace

// Wraps the table fixture so that ports installed for the whole process survive each test, and
// adds the reading and counting steps that both tests share.
class StepsTestdataTest : public DesignTableFixture {
protected:
    StepsTestdataTest() : DesignTableFixture("steps-testdata") {}
    // The fixture empties the ports it set; the program's, installed once per process, come back.
    void SetUp() override
    {
        // The ports are remembered before the base SetUp puts its own in place; kept afterwards,
        // the fixture's ports would be the ones brought back.
        m_kept.Keep(&ColorTable, &SetColorTable);
        m_kept.Keep(&NcTools, &SetNcTools);
        m_kept.Keep(&NcItems, &SetNcItems);
        m_kept.Keep(&MillRouts, &SetMillRouts);
        m_kept.Keep(&DesignLayers, &SetDesignLayers);
        DesignTableFixture::SetUp();
    }
    void TearDown() override
    {
        // The base empties its ports first and the kept ones return last; in the other order the
        // base would empty the program's ports again.
        DesignTableFixture::TearDown();
        m_kept.Restore();
    }
    pxtest::CKeptPorts m_kept;
    // Loads the whole file into memory, prepares the layer's format and file name, then parses the
    // bytes into the layer. A file that can't be opened gives empty bytes here, so callers check
    // that it exists beforehand.
    void ReadInto(CLayerTable& table, int layer, const fs::path& path, int type)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        CLayer* l = table.GetLayer(layer);
        // The layer gets a format object of its own, so the flag added next is not written to the
        // one the environment hands out.
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        l->importFormat = format;
        l->SetFile(path.string().c_str());
        CMemoryByteSource source(bytes);
        CGerberReader reader;
        reader.Read(source, l, nullptr, false, 0, l->File);
        // Assigned after the read, so the paste side asked for stands whatever the reader left in
        // the field.
        l->Type = type;
    }
    // Collects the flashes in slot order, passing over slots without a live item. The pointers
    // belong to the layer and are valid only while it keeps those items.
    static std::vector<CDbItem*> Flashes(CLayer& layer)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            if (CItemSlot* s = layer.GetSlot(i); s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                out.push_back(s->item);
        return out;
    }
    // An item is judged against the table's own thickness list, so the list must be in place
    // before counting.
    static int StepAreas(const CLayerTable& t, int layer)
    {
        int n = 0;
        const CLayer* l = t.GetLayer(layer);
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (const CItemSlot* s = l->GetSlot(i); s->HasLiveItem() && IsStepArea(*s->item, t.stepThicknesses))
                ++n;
        return n;
    }
};

TEST_F(StepsTestdataTest, ArenaPastesWithTwoThicknessesSaveReopenAndExchangeTheSame)
{
    const fs::path top = ArenaRoot() / "arena_top_12-12-F_Paste.gtp";
    const fs::path bottom = ArenaRoot() / "arena_top_12-12-B_Paste.gbp";
    if (!fs::exists(top) || !fs::exists(bottom))
        GTEST_SKIP() << "shared test data not present";
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ReadInto(t, 0, top, LT_PASTE_TOP);
    ReadInto(t, 1, bottom, LT_PASTE_BOT);
    const std::vector<CDbItem*> pads = Flashes(*t.GetLayer(0));
    // With more than four pads, the two picked below by index are different ones.
    ASSERT_GT(pads.size(), 4u);
    t.stepThicknesses = {NewStepThickness(10160, true, -1, -1, StringId("Fine")), NewStepThickness(15240)};
    // A step area of each thickness around one pad of the top paste, and one on the bottom.
    const std::vector<int> ids = {t.stepThicknesses[0].Id, t.stepThicknesses[1].Id};
    for (std::size_t k = 0; k < 2; ++k) {
        // The product is formed before the division: k = 0 gives pad 0, and k = 1 gives the middle
        // one, so 101 pads give indexes 0 and 50.
        const TPt<int> at = pads[k * pads.size() / 2]->GetLocation();
        // The box reaches 50000 units to each side of the pad's location. At the second test's
        // scale, where 2000000 units are 20 mm, that is a square of 1 mm.
        CDbPoly area(at.x - 50000, at.y - 50000, at.x + 50000, at.y + 50000);
        area.SetRaster(true);
        // The area refers to its thickness by Id, not by its position in the list.
        area.SetStepIndex(ids[k]);
        ASSERT_TRUE(t.GetLayer(0)->AddItem(&area, 0, false, false));
    }
    // A bottom paste without flashes gets no area; the count for layer 1 is compared with the
    // original's, so it needs no fixed number.
    if (const std::vector<CDbItem*> under = Flashes(*t.GetLayer(1)); !under.empty()) {
        const TPt<int> at = under.front()->GetLocation();
        CDbPoly area(at.x - 50000, at.y - 50000, at.x + 50000, at.y + 50000);
        area.SetRaster(true);
        area.SetStepIndex(ids[1]);
        ASSERT_TRUE(t.GetLayer(1)->AddItem(&area, 0, false, false));
    }
    AssignStepThicknessToPads(t);
    int marked = 0;
    for (CDbItem* pad : pads)
        marked += pad->GetStepIndex() >= 0 ? 1 : 0;
    EXPECT_GE(marked, 2);
    // The marks are taken off before the save, so the text is written from the areas and
    // thicknesses without them.
    ClearPasteStepMarks(t);

    const std::string saved = DesignFileText(NewContext(t));
    CLayerTable& reopened = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(reopened), saved), 1);
    ASSERT_EQ(reopened.stepThicknesses.size(), 2u);
    // Comparing the formatted records covers whatever a record writes, in list order.
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(reopened.stepThicknesses[k].FormatRecord(), t.stepThicknesses[k].FormatRecord());
    EXPECT_EQ(StepAreas(reopened, 0), StepAreas(t, 0));
    EXPECT_EQ(StepAreas(reopened, 1), StepAreas(t, 1));
    // The step sections come back as they were written; the design saves the same from then on
    // (its first save from Gerber layers records the custom apertures as brought up to date).
    const std::string again = DesignFileText(NewContext(reopened));
    // Cuts the text from the step heading up to the custom aperture heading. If the second heading
    // is absent, the length becomes huge and substr stops at the end of the text.
    auto steps = [](const std::string& text) {
        const std::size_t from = text.find("$StencilStepData\n");
        return from == std::string::npos ? std::string() : text.substr(from, text.find("$CustomApertureData") - from);
    };
    // The cut is empty when the heading is missing, so without this check two designs lacking step
    // data would compare as equal.
    EXPECT_FALSE(steps(saved).empty());
    EXPECT_EQ(steps(again), steps(saved));
    CLayerTable& third = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(third), again), 1);
    EXPECT_EQ(DesignFileText(NewContext(third)), again);

    const std::string sti = m_folder / "arena.sti";
    // The file is written from the reopened table but compared with the original one, so a loss in
    // either the design or the thickness file shows.
    ASSERT_TRUE(WriteStepThicknessFile(reopened.stepThicknesses, sti));
    std::vector<CST_Data> back;
    ASSERT_TRUE(LoadStepThicknessFile(back, sti, StepFileLoad::Silent));
    EXPECT_EQ(FormatStepThicknessFile(back), FormatStepThicknessFile(t.stepThicknesses));
    SetCurrentLayerTable(nullptr);
}

namespace {

// The closed box (grown by d - 1) and the axis-parallel outline share no point.
bool KeepsClearOf(const CDbPoly& area, const TRct<int>& pad, int d)
{
    // Growing by d - 1 lets a gap of exactly d pass the closed comparisons. With pad.x2 = 100 and
    // d = 25400 the box ends at 25499, so an edge at 25500 is clear and one at 25499 is not.
    const TRct<int> g(pad.x1 - (d - 1), pad.y1 - (d - 1), pad.x2 + (d - 1), pad.y2 + (d - 1));
    const CPolygon& o = *area.GetOutline();
    for (int i = 1; i < o.GetCount(); ++i) {
        const TPt<int>& a = o.GetCrn(i - 1).Loc();
        const TPt<int>& b = o.GetCrn(i).Loc();
        const int x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
        const int y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
        // For an axis-parallel edge the min/max box is the edge itself, which makes this overlap
        // test exact.
        if (x1 <= g.x2 && g.x1 <= x2 && y1 <= g.y2 && g.y1 <= y2)
            return false;
    }
    // Once no edge meets the grown box, the pad lies wholly inside or outside, so one point
    // settles it. Halving before adding keeps large coordinates from overflowing, at the cost of a
    // unit or so: 3 and 5 give 3.
    return !area.ContainsPoint(TPt<int>(pad.x1 / 2 + pad.x2 / 2, pad.y1 / 2 + pad.y2 / 2));
}

}  // namespace

TEST_F(StepsTestdataTest, ArenaPadsInAWindowGetOneAreaClearOfTheOthers)
{
    const fs::path top = ArenaRoot() / "arena_top_12-12-F_Paste.gtp";
    if (!fs::exists(top))
        GTEST_SKIP() << "shared test data not present";
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ReadInto(t, 0, top, LT_PASTE_TOP);
    t.stepThicknesses = {NewStepThickness(10160)};
    // AddStepArea is passed no thickness, so the step is chosen by Id beforehand.
    GetDesignEnv().CurrentStencilStep = t.stepThicknesses[0].Id;
    const std::vector<CDbItem*> pads = Flashes(*t.GetLayer(0));
    ASSERT_GT(pads.size(), 10u);
    // A window of 20 mm about a pad in the middle of the list, as a window pick takes it.
    const TPt<int> at = pads[pads.size() / 2]->GetLocation();
    const TRct<int> window(at.x - 1000000, at.y - 1000000, at.x + 1000000, at.y + 1000000);
    std::vector<CDbItem*> chosen;
    for (CDbItem* pad : pads) {
        const TRct<int> r = pad->GetExtents();
        // The whole extents must fit; a pad crossing the window's border is not chosen and becomes
        // one of those the area must avoid.
        if (r.x1 >= window.x1 && r.x2 <= window.x2 && r.y1 >= window.y1 && r.y2 <= window.y2)
            chosen.push_back(pad);
    }
    ASSERT_FALSE(chosen.empty());
    CStepAreaSettings settings;
    settings.UseCornerRadius = false;
    CStepAreaBuilder builder(t, settings);
    if (!builder.AddStepArea(*t.GetLayer(0), chosen, false)) {
        // Pads packed too tightly for a notch is an answer too, never a half-made area.
        EXPECT_EQ(builder.LastCode(), StepAreaCode::TooClose);
        EXPECT_EQ(StepAreas(t, 0), 0);
        SetCurrentLayerTable(nullptr);
        return;
    }
    ASSERT_EQ(StepAreas(t, 0), 1);
    const auto* area = static_cast<const CDbPoly*>(builder.LastArea());
    ASSERT_NE(area, nullptr);
    int clear = 0;
    for (CDbItem* pad : pads) {
        if (std::find(chosen.begin(), chosen.end(), pad) != chosen.end())
            continue;
        // The clearance asked for is 25400 units, 0.254 mm at the window's scale; the location is
        // printed to find the pad that failed.
        EXPECT_TRUE(KeepsClearOf(*area, pad->GetExtents(), 25400)) << pad->GetLocation().x << " " << pad->GetLocation().y;
        ++clear;
    }
    // Had the window taken in the whole list, the loop would have passed without checking a single
    // pad.
    EXPECT_GT(clear, 0);
    const std::string saved = DesignFileText(NewContext(t));
    CLayerTable& reopened = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(reopened), saved), 1);
    EXPECT_EQ(StepAreas(reopened, 0), 1);
    SetCurrentLayerTable(nullptr);
}
