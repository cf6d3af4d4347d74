// Real paste layers (skipped when the shared test data is absent): every flash's aperture through
// every kind with its defaults gives an opening or a known error, openings stay inside their pad,
// drawn openings share one definition per pad size, and every shape reads back from a set and
// from a stencil information file with the same geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"

namespace fs = std::filesystem;

namespace {

// An environment variable that is set and not empty wins over the path built in at compile time.
// The null test has to come before the look at the first character.
fs::path PasteRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber";
}

// Paths below PasteRoot(). Each one becomes a test of its own, so an absent file skips only its
// own run.
const char* const kPasteFiles[] = {
    "allegro-minnowboard-max/MinnowMax_spc.art",
    "allegro-minnowboard-max/MinnowMax_sps.art",
    "allegro172-adi-08_057494d/paste_prm.art",
    "kicad8-g4-arena-top/arena_top_12-12-F_Paste.gtp",
};

// Runs one paste file against a fresh session. SetUp() builds an aperture list and a layer table
// on top of it, ReadFlashes() fills layer 0 and the list from the file, and the test then makes
// openings in that same list.
class StencilPasteLayersTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        // The layer count is set before the table is built and its layers are initialised.
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The global pointer to the list is cleared before anything is destroyed, and the table
        // goes before the session is reset.
        SetDesignApertureList(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // The distinct apertures the file flashes.
    std::vector<int> ReadFlashes(const fs::path& path)
    {
        // Binary mode keeps the bytes as they are, without translation of line ends.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        CLayer* l = m_design->GetLayer(0);
        // The layer gets a copy of the Gerber input format, so the flag set next does not end up
        // in the shared settings of the environment.
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        l->importFormat = format;
        l->SetFile(path.string().c_str());
        CMemoryByteSource source(bytes);
        CGerberReader reader;
        reader.Read(source, l, nullptr, false, 0, l->File);
        SetDesignApertureList(m_apertures.get());
        // The set catches repeats while the vector keeps the order of first use: flashes with D10,
        // D11, D10 give 10, 11.
        std::set<int> seen;
        std::vector<int> out;
        // A layer without storage gives an empty result, which the test reports as a failure
        // because it expects flashes in every file present.
        if (!l->HasStorage()) return out;
        for (int64_t k = 0; k < l->GetSlotCount(); ++k) {
            CDbItem* it = l->GetItem(static_cast<int>(k));
            if (it && it->GetType() == ITEM_FLASH && seen.insert(it->GetDCodeValue()).second)
                out.push_back(it->GetDCodeValue());
        }
        return out;
    }
    pxtest::TempFolder m_folder;
    // The table holds a plain pointer to this list. Members are destroyed in reverse order, so the
    // list is declared first and outlives it.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

// Box of the outline as drawn, which for turned or custom apertures can differ from the nominal
// width and height. An aperture without an outline gives a box of zeros.
TRct<int> OutlineBox(CAperture& ap)
{
    std::unique_ptr<CZandroPolyList> polys(ApertureToPolyList(ap));
    if (!polys || polys->IsEmpty()) return {0, 0, 0, 0};
    polys->RecomputeBBox();
    const CZandroRect& b = polys->BBox();
    return {b.minX, b.minY, b.maxX, b.maxY};
}

// The exceptions include the kind with a chosen aperture, whose 30000 x 10000 oblong keeps its
// size however small the pad is.
bool KeptInsidePad(int kind)
{
    return kind != kShapeAperture && kind != kShapeArray && kind != kShapeFixedArray && kind != kShapeUndefined;
}

// The first test depends on the numeric order of the kinds: a kind numbered below kShapeDogBone is
// taken as drawn without being named here.
bool DrawnKind(int kind)
{
    return kind <= kShapeDogBone || kind == kShapeVNotch || kind == kShapeCNotch || kind == kShapePillow;
}

TEST_P(StencilPasteLayersTest, EveryKindOnEveryFlash)
{
    const fs::path path = PasteRoot() / GetParam();
    if (!fs::exists(path)) GTEST_SKIP() << path << " is absent";
    const std::vector<int> flashes = ReadFlashes(path);
    ASSERT_FALSE(flashes.empty()) << path;
    CApertureList& list = *m_apertures;
    StencilShapeSets sets;
    auto set = std::make_unique<CStencilShapeSet>("Paste");
    CStencilFile info;
    for (int kind = 0; kind <= 20; ++kind) {
        CStencilShape shape;
        shape.SetKindDefaults(kind, true, true, true);
        shape.name = StringId("Kind" + std::to_string(kind));
        // a chosen aperture travels as its text and comes back as a hidden D-code of the list
        if (kind == kShapeAperture) shape.SetAperture(list.FindOrAddHidden(CApOblong(30000, 10000, ApTypeSMT), true, false));
        std::set<std::pair<int, int>> sizes;
        for (int d : flashes) {
            // A D-code that was flashed but has no aperture in the list is passed over.
            CAperture* padAp = list.GetAperture(d);
            if (!padAp) continue;
            // The pad is measured again after the call, so a copy is used that the call's
            // additions to the list cannot affect.
            std::unique_ptr<CAperture> pad(padAp->Clone());
            // Each pad starts from a fresh copy, so nothing that one pad leaves in the shape can
            // carry over to the next or into the files written below. The id is set explicitly, so
            // that all copies share that of the shape whose name prefix is counted later.
            CStencilShape work = shape;
            work.id = shape.id;
            int error = 0, rotOut = 0;
            const int out = work.MakeDCodeForPad(*pad, 0, false, 0, rotOut, 0, false, error);
            // A positive result is a D-code. Otherwise the pad was refused, and the error must be
            // a number from 0 to 21.
            EXPECT_TRUE(out > 0 || (error >= 0 && error <= 21)) << kind << " D" << d << " error " << error;
            if (out <= 0) continue;
            CAperture* opening = list.GetAperture(out);
            ASSERT_TRUE(opening) << kind;
            if (kind != kShapeAperture) {
                EXPECT_EQ(opening->GetType(), ApTypeSMT) << kind;
            }
            if (KeptInsidePad(kind)) {
                const TRct<int> padBox = OutlineBox(*pad);
                const TRct<int> box = OutlineBox(*opening);
                // Four units of slack allow for rounding in the outlines.
                EXPECT_LE(box.Width(), padBox.Width() + 4) << kind << " D" << d << " " << pad->GetSizeText(true, true);
                EXPECT_LE(box.Height(), padBox.Height() + 4) << kind << " D" << d << " " << pad->GetSizeText(true, true);
            }
            if (kind == kShapeRound && pad->GetShapeType() == ApShapeRound) {
                // The default for this kind is 90 % of the pad: a round of 2000 units gives 1800,
                // with one unit for rounding.
                EXPECT_NEAR(opening->GetWidth(), 0.9 * pad->GetWidth(), 1.0) << d;
            }
            // Only pads that got an opening count here, and pads of equal size count once.
            sizes.insert({pad->GetWidth(), pad->GetHeight()});
        }
        if (DrawnKind(kind)) {
            int defs = 0;
            const std::string prefix = shape.GetNamePrefix();
            for (int i = 0; i < list.GetCustomApCount(); ++i) {
                const CCustomAp* c = list.GetCustomApAt(i);
                // Searching backwards from position 0 can match only at the start, so this tests
                // whether the name begins with the prefix.
                if (c && c->graphic && c->name.rfind(prefix, 0) == 0) ++defs;
            }
            // Three pads of which two have the same size may leave at most two definitions; more
            // would mean that definitions are not reused.
            EXPECT_LE(defs, static_cast<int>(sizes.size())) << kind;
        }
        // Both containers receive the shapes in the same order, so the index alone pairs them up
        // after reading back.
        set->shapes.push_back(std::make_unique<CStencilShape>(shape));
        info.shapes.push_back(shape);
    }
    sets.push_back(std::move(set));
    // each shape through a set and a stencil information file
    const std::string shp = m_folder / "paste.shp";
    ASSERT_TRUE(ExportShapeSet(sets, shp, "Paste"));
    StencilShapeSets loaded;
    ASSERT_TRUE(LoadShapeSetFile(loaded, shp, false, 0));
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_TRUE(info.Write(m_folder / "StencilInfo.ini", {}));
    CStencilFile back;
    ASSERT_TRUE(back.Read(m_folder / "StencilInfo.ini"));
    // The sizes are asserted before the loop, which indexes all three lists by the same number.
    ASSERT_EQ(loaded[0]->shapes.size(), info.shapes.size());
    ASSERT_EQ(back.shapes.size(), info.shapes.size());
    for (std::size_t i = 0; i < info.shapes.size(); ++i) {
        EXPECT_TRUE(loaded[0]->shapes[i]->IsSameGeometry(info.shapes[i])) << i;
        EXPECT_TRUE(back.shapes[i].IsSameGeometry(info.shapes[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(PasteFiles, StencilPasteLayersTest, ::testing::ValuesIn(kPasteFiles));

}  // namespace

namespace {

// A pattern recorded from a layer: two custom apertures named StencilCustom1 and 2.
TEST(StencilMatchFromLayer, CustomsNamedInOrder)
{
    pxtest::TempFolder folder;
    pxtest::StartCleanSession(folder);
    auto apertures = std::make_unique<CApertureList>(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    // The table is reached through global settings, which are undone at the end of the test
    // because this one has no fixture to do it.
    SetDesignLayers(&LayerTableDesignLayers());
    auto design = std::make_unique<CLayerTable>(apertures.get());
    design->Reset(0);
    design->InitAllLayers(false);
    SetDesignApertureList(apertures.get());
    CStencilShape maker;
    int error = 0;
    std::vector<int> dcodes;
    for (int side : {3000, 5000}) {
        // The square runs from -side to side, which is why the aperture below is given 2 * side as
        // its width and height.
        std::unique_ptr<CZandroPolyList> sq = RctToPolyList({-side, -side, side, side});
        const int index = maker.MakeCustomFromPolys("Pat", *sq, false, false, false, error);
        // A negative index means that no definition was made, and it must not go into the
        // aperture.
        ASSERT_GE(index, 0);
        std::unique_ptr<CAperture> ap(apertures->CreateAperture(ApShapeCustom, 2 * side, 2 * side, ApTypeSMT, index));
        dcodes.push_back(apertures->FindOrAddAperture(*ap, true));
    }
    dcodes.push_back(apertures->FindOrAddAperture(CApRound(2000, ApTypeSMT), true));
    CLayer* layer = design->GetLayer(0);
    for (int i = 0; i < 4; ++i) {
        // The codes run 0, 1, 2, 0, so four flashes use three apertures. The 20000 step exceeds
        // the widest of them, 10000, so they do not overlap.
        CDbFlash flash({i * 20000, 0}, dcodes[i % 3]);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    CStencilFile file;
    CStencilShape s;
    s.SetKindDefaults(kShapeRound, true, true, true);
    s.name = StringId("P");
    // The file needs a shape first, since the criteria below are added for index 0.
    file.shapes.push_back(s);
    ASSERT_TRUE(file.AddMatchCriteriaFromLayer(0, *layer, "layer"));
    ASSERT_EQ(file.criteria.size(), 1u);
    const CStencilMatchCriteria& c = file.criteria[0];
    ASSERT_EQ(c.customs.size(), 2u);
    EXPECT_EQ(c.customs[0]->name, "StencilCustom1");
    EXPECT_EQ(c.customs[1]->name, "StencilCustom2");
    ASSERT_EQ(c.apertures.size(), 3u);
    EXPECT_EQ(c.apertures[0].shapeName, "StencilCustom1");
    EXPECT_EQ(c.apertures[1].shapeName, "StencilCustom2");
    EXPECT_EQ(c.apertures[2].shapeName, "Round");
    ASSERT_EQ(c.items.size(), 4u);
    // The recorded items refer to the criteria's own aperture list: 0 is the first entry there,
    // not a D-code of the design. The fourth flash repeats the first aperture and so shares its
    // entry.
    EXPECT_EQ(c.items[3]->GetDCodeValue(), 0);
    // a criteria with definitions is added every time
    ASSERT_TRUE(file.AddMatchCriteriaFromLayer(0, *layer, "layer"));
    EXPECT_EQ(file.criteria.size(), 2u);
    // and reads back
    CStencilFile back;
    // The file now holds two criteria, and the selection {0} leaves one of them in the text.
    ASSERT_TRUE(back.ReadText(file.FormatText({0}), "x"));
    ASSERT_EQ(back.criteria.size(), 1u);
    EXPECT_EQ(back.criteria[0].apertures, file.criteria[0].apertures);  // c went with the list's growth
    // The global pointers are cleared around the end of the table they refer to; the aperture list
    // is a local declared earlier and goes last.
    SetDesignApertureList(nullptr);
    design.reset();
    SetDesignLayers(nullptr);
    ResetSession();
}

}  // namespace
