// The importer's run, contexts, layers, apertures, pad placement, padstacks and geometry.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "libs/gencad/Ambery.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Parts.h"
#include "support/TempFolder.h"

using namespace ambery;
using gencadtest::Imported;
using gencadtest::UserProp;
using Names = std::vector<std::string>;

namespace {

// Layers that the importer adds behind those of the file, in this order. The expected lists
// compare by position, so a change of order here must match the importer.
const std::vector<std::string> kExtraLayers = {"NC_TH_DRILL",    "Profile",           "BoardSection",
                                               "TopPartOutline", "BottomPartOutline", "!CatchAll"};

Names WithExtras(Names n)
{
    n.insert(n.end(), kExtraLayers.begin(), kExtraLayers.end());
    return n;
}

// Names are split at single blanks. For "TOP BOTTOM" the first pass takes 0 to 3 and moves to 4;
// the second finds no blank, takes the rest up to 10 and moves to 11, which ends the loop. Two
// blanks in a row would write a LAYER line without a name.
std::string Route(const std::string& layers)
{
    // One route that names each layer once, so that the reader lists them as used.
    std::string text = "$ROUTES\nROUTE S\nTRACK T\n";
    for (std::size_t at = 0; at < layers.size();) {
        std::size_t end = layers.find(' ', at);
        if (end == std::string::npos)
            end = layers.size();
        text += "LAYER " + layers.substr(at, end - at) + "\nLINE 0 0 1 1\n";
        at = end + 1;
    }
    return text + "$ENDROUTES\n";
}

}  // namespace

TEST(GenCADImportDriver, EmptyModelMakesTheTwoContextsAndRunsEveryStep)
{
    Imported im("");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto lines = im.All<pxdb::CLineContext>(pxdb::DBC_LINECONTEXT);
    // Objects come back in the order the checks rely on: the zero-width line context first, then
    // the one of 2540 units, which is one mil.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetWidth(), 0);
    EXPECT_EQ(lines[0]->GetHeight(), 0);
    EXPECT_EQ(lines[1]->GetWidth(), 2540);
    EXPECT_EQ(lines[1]->GetHeight(), 2540);
    for (auto* l : lines)
        EXPECT_EQ(l->GetEndCap(), 2);
    auto fills = im.All<pxdb::CFillContext>(pxdb::DBC_FILLCONTEXT);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->GetStyle(), 2);
    EXPECT_EQ(fills[0]->GetWidth(), 0);
    auto contexts = im.All<pxdb::CContext>(pxdb::DBC_CONTEXT);
    ASSERT_EQ(contexts.size(), 2u);
    // The two contexts differ in their fill: the pad context shares the single fill context, and
    // the outline context has none.
    EXPECT_EQ(contexts[0], im.importer.GetDefaultPadContext());
    EXPECT_EQ(contexts[0]->GetColor(), 1073741824u);
    EXPECT_EQ(contexts[0]->GetFillContext(), fills[0]);
    EXPECT_EQ(contexts[1], im.importer.GetOutlineContext());
    EXPECT_EQ(contexts[1]->GetFillContext(), nullptr);
    // Every step ran: the extra layers, the fallback aperture, the board, the plated orphans.
    EXPECT_EQ(im.LayerNames(), kExtraLayers);
    EXPECT_NE(im.Named(pxdb::DBC_APERTURE, "D10"), nullptr);
    EXPECT_NE(im.Named(pxdb::DBC_BOARD, "PCB"), nullptr);
    EXPECT_NE(im.Named(pxdb::DBC_SHAPE, "TH_Plated_Drill_Orphans"), nullptr);
    EXPECT_TRUE(im.log().empty());

    // Requests through the caches.
    pxdb::CPcbDomain* d = im.domain();
    // Equal requests must give the same object, or a board with many pads would fill up with
    // identical contexts. The last argument is part of the match, so changing only that one yields
    // a different context.
    EXPECT_EQ(im.importer.GetContext(d, 2, TPt<int>(0, 0), 2, true), im.importer.GetDefaultPadContext());
    EXPECT_NE(im.importer.GetContext(d, 2, TPt<int>(0, 0), 2, false), im.importer.GetDefaultPadContext());
    EXPECT_EQ(im.importer.GetLineContext(d, 2, TPt<int>(0, 0)), lines[0]);
    pxdb::CLineContext* other = im.importer.GetLineContext(d, 1, TPt<int>(0, 0));
    EXPECT_NE(other, lines[0]);
    // The second request with the same values returns the object made by the first, so it is
    // compared by pointer.
    EXPECT_EQ(im.importer.GetLineContext(d, 1, TPt<int>(0, 0)), other);
    EXPECT_EQ(im.importer.GetFillContext(d, 2, 0), fills[0]);
}

TEST(GenCADImportDriver, MirrorFirstSwitchComesBackAfterSuccessFailureAndException)
{
    pxtest::TempFolder dir;
    const std::string good = dir / "good.cad", bad = dir / "bad.cad";
    std::ofstream(good) << gencadtest::kDbUnits << "$BOARD\nLINE 0 0 1 1\n$ENDBOARD\n";
    // The padstack names a pad that is not defined, which makes the call return false. The first
    // file holds just one board line and succeeds.
    std::ofstream(bad) << gencadtest::kDbUnits << "$PADSTACKS\nPADSTACK PS 0\nPAD NOPE TOP 0 0\n$ENDPADSTACKS\n";
    for (bool before : {false, true}) {
        for (const std::string& path : {good, bad}) {
            CTransform::SetMirrorFirst(before);
            TList<pxdb::CPcbDomain*> list;
            // The braces hold copies of the two strings, so this compares text: true is expected
            // for the good file and false for the bad one.
            EXPECT_EQ(ParseGenCADFile(list, path.c_str(), true), path == good);
            EXPECT_EQ(CTransform::GetMirrorFirst(), before);
            // A failed run may leave a domain in the list too, so the list is emptied after both
            // files.
            for (auto it = list.GetFirst(); it; ++it)
                delete *it;
        }
        // An exception that leaves the import: the guard of the entry puts the switch back.
        CTransform::SetMirrorFirst(before);
        try {
            MirrorFirstGuard guard;
            EXPECT_TRUE(CTransform::GetMirrorFirst());
            throw std::runtime_error("x");
        } catch (const std::runtime_error&) {}
        EXPECT_EQ(CTransform::GetMirrorFirst(), before);
    }
    CTransform::SetMirrorFirst(false);
}

TEST(GenCADImportLayers, OnlyTopUsed)
{
    Imported im(Route("TOP"));
    ASSERT_TRUE(im.ok);
    const Names names = im.LayerNames();
    // Only TOP is used, yet BOTTOM appears as its counterpart.
    EXPECT_EQ(names, WithExtras({"TOP", "BOTTOM"}));
    for (int n = 1; n <= im.domain()->GetLayerCount(); ++n) {
        auto* layer = static_cast<pxdb::CSingleLayer*>(im.domain()->GetLayer(n));
        // Layer 1 is the one the file uses. The layers that were added, BOTTOM and the extra ones,
        // carry the mark. Layer numbers start at 1 and the names vector at 0, hence the n - 1.
        EXPECT_EQ(UserProp(layer, "^DeleteOnEmpty") != nullptr, n != 1) << names[(std::size_t)n - 1];
        ASSERT_NE(UserProp(layer, "^FlashColor"), nullptr);
        EXPECT_STREQ(StringPtr(UserProp(layer, "^FlashColor")->GetValue()), "65280");
        EXPECT_STREQ(StringPtr(UserProp(layer, "^DrawColor")->GetValue()), "43520");
    }
    auto* top = static_cast<pxdb::CSingleLayer*>(im.domain()->GetLayer(1));
    // Uses and sides in the database's vocabulary: copper on the top and the bottom; the
    // part outlines a drawing, the drill layer a drill layer, the profile neither.
    auto single = [&](const char* name) {
        // An unknown name would give no valid layer to cast, so only names from the list checked
        // above may be passed.
        return static_cast<pxdb::CSingleLayer*>(im.domain()->GetLayer(im.LayerOf(name)));
    };
    EXPECT_EQ(top->GetLayerUse(), pxdb::LU_MIXED);
    EXPECT_EQ(top->GetSurface(), pxdb::SURF_TOP);
    EXPECT_EQ(single("BOTTOM")->GetLayerUse(), pxdb::LU_MIXED);
    EXPECT_EQ(single("BOTTOM")->GetSurface(), pxdb::SURF_BOTTOM);
    EXPECT_EQ(single("TopPartOutline")->GetLayerUse(), pxdb::LU_DOCUMENT);
    EXPECT_EQ(single("TopPartOutline")->GetSurface(), pxdb::SURF_TOP);
    EXPECT_EQ(single("NC_TH_DRILL")->GetLayerUse(), pxdb::LU_DRILL);
    EXPECT_EQ(single("Profile")->GetLayerUse(), pxdb::LU_OTHER);
    // These two are static and judge by the name alone: INNER7, LAYER2 and GROUND1 are not layers
    // of this import.
    EXPECT_EQ(CGenCADImporter::GetLayerUse("INNER7"), 3);
    EXPECT_EQ(CGenCADImporter::GetSurface("INNER7"), 3);
    EXPECT_EQ(CGenCADImporter::GetLayerUse("LAYER2"), 11);
    EXPECT_EQ(CGenCADImporter::GetSurface("GROUND1"), 6);
}

TEST(GenCADImportLayers, OrderComplementsAndDisplayNames)
{
    struct Case {
        std::string text;
        Names layers;
    };
    // A numbered layer pairs with count + 1 - number within its group. INNER1 of three asks for
    // INNER3, which is missing and gets added at the end. POWER1 of four asks for POWER4, while
    // POWER1, POWER2 and POWER3 pair among themselves and need nothing new.
    const Case cases[] = {
        {Route("TOP SILKSCREEN_TOP INNER1 INNER2"),
         WithExtras({"TOP", "INNER1", "INNER2", "BOTTOM", "SILKSCREEN_TOP", "SILKSCREEN_BOTTOM"})},
        {Route("INNER1 INNER2 INNER5"), WithExtras({"INNER1", "INNER2", "INNER5", "INNER3"})},
        {Route("POWER1 POWER2 POWER3"), WithExtras({"POWER1", "POWER2", "POWER3"})},
        {Route("POWER1 POWER2 POWER3 POWER5"), WithExtras({"POWER1", "POWER2", "POWER3", "POWER5", "POWER4"})},
        {"$LAYERS\nDEFINE SILKSCREEN_TOP \"\"\nDEFINE TOP \"Top copper\"\n$ENDLAYERS\n" + Route("TOP"),
         WithExtras({"SILKSCREEN_TOP", "Top copper (TOP)", "SILKSCREEN_BOTTOM", "BOTTOM"})},
    };
    // In the last case the DEFINE lines set the order, so the silkscreen stays ahead of TOP and
    // the counterparts follow behind. In the first case, without such lines, the copper layers
    // come first although the route names the silkscreen second.
    for (const Case& c : cases) {
        Imported im(c.text);
        ASSERT_TRUE(im.ok) << c.text;
        EXPECT_EQ(im.LayerNames(), c.layers) << c.text;
    }
}

TEST(GenCADImportLayers, ComplementsAndLayerLists)
{
    Imported im(Route("INNER1 INNER2 INNER5 POWER1 POWER2 POWER3 TOP") +
                "$LAYERS\nLAYERSET LAYERSET1\nLAYER TOP\nLAYER NOWHERE\nLAYER INNER2\n$ENDLAYERS\n");
    ASSERT_TRUE(im.ok);
    CGenCADImporter& imp = im.importer;
    // Adding INNER3 made four INNER layers, so 4 + 1 - 2 = 3 and back again. INNER5 would give 0
    // and POWER5, with three POWER layers, -1; a name without a partner is returned unchanged, as
    // is NC_X.
    EXPECT_EQ(imp.GetComplementaryLayerName("INNER2"), "INNER3");
    EXPECT_EQ(imp.GetComplementaryLayerName("INNER3"), "INNER2");
    EXPECT_EQ(imp.GetComplementaryLayerName("INNER5"), "INNER5");
    EXPECT_EQ(imp.GetComplementaryLayerName("POWER3"), "POWER1");
    EXPECT_EQ(imp.GetComplementaryLayerName("POWER5"), "POWER5");
    EXPECT_EQ(imp.GetComplementaryLayerName("TopPartOutline"), "BottomPartOutline");
    EXPECT_EQ(imp.GetComplementaryLayerName("NC_X"), "NC_X");
    const CGenCADModel& m = im.read.model();
    // The importer returns indexes into the model's layer table, which start at 0, unlike the
    // layer numbers of the domain.
    auto names = [&](const std::vector<int>& idx) {
        Names out;
        for (int i : idx)
            out.push_back(m.m_layers[(std::size_t)i].m_name);
        return out;
    };
    // Every member name the file uses is a layer of the table (the reader adds it).
    EXPECT_EQ(names(imp.GetLayerIndexes("LAYERSET1")), (Names{"TOP", "NOWHERE", "INNER2"}));
    // A group name takes in the layers added as counterparts, here INNER3, in table order. ALL
    // runs from TOP through the INNER and POWER layers to BOTTOM and leaves out NOWHERE and the
    // extra layers. A name that fits nothing gives an empty list and no failure.
    EXPECT_EQ(names(imp.GetLayerIndexes("INNER")), (Names{"INNER1", "INNER2", "INNER5", "INNER3"}));
    EXPECT_EQ(names(imp.GetLayerIndexes("ALL")),
              (Names{"TOP", "INNER1", "INNER2", "INNER5", "INNER3", "POWER1", "POWER2", "POWER3", "BOTTOM"}));
    EXPECT_TRUE(imp.GetLayerIndexes("ELSEWHERE").empty());
}

TEST(GenCADImportLayers, NumberedNamesStopAtTheLayerLimit)
{
    // Each LAYER-n asks for a new layer above the count, and those ask for more: 300 such names
    // would make about 1,200 layers.
    std::string negative;
    for (int i = 1; i <= 300; ++i)
        negative += (negative.empty() ? "" : " ") + std::string("LAYER-") + std::to_string(i);
    // Reaching the limit while adding counterparts does not fail the import: it stops adding and
    // logs the reason.
    Imported im(Route(negative));
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    EXPECT_EQ(im.domain()->GetLayerCount(), CGenCADImporter::MAX_LAYERS);
    const Names layers = im.LayerNames();
    // Guards the iterator arithmetic of the next line, which steps back six places, the length of
    // kExtraLayers. Room for the extra layers must be kept below the limit, since they still come
    // last and complete.
    ASSERT_GE(layers.size(), kExtraLayers.size());
    EXPECT_EQ(Names(layers.end() - 6, layers.end()), kExtraLayers);
    bool logged = false;
    for (const std::string& line : im.log())
        logged = logged || line.find("Too many layers") != std::string::npos;
    EXPECT_TRUE(logged);

    // A file that names more layers than the design can hold is refused with the reason.
    std::string names;
    for (int i = 0; i < 1000; ++i)
        names += (names.empty() ? "" : " ") + std::string("X") + std::to_string(i);
    // Here the 1000 names come from the file itself, one more than the 999 allowed. Dropping some
    // would lose content, so this import fails, with the reason as its last log line.
    Imported many(Route(names));
    EXPECT_FALSE(many.ok);
    ASSERT_FALSE(many.log().empty());
    EXPECT_EQ(many.log().back(), "Too many layers: the design holds at most 999");
}

TEST(GenCADImportApertures, TracksPadsAndTheUndefinedPad)
{
    Imported im("$PADS\nPAD P1 ROUND 0\nCIRCLE 0 0 25400\nPAD P2 RECTANGULAR 0\nRECTANGLE 0 0 60000 30000\n"
                "PAD P3 round 0\nCIRCLE 0 0 10\n$ENDPADS\n$TRACKS\nTRACK T1 100\nTRACK T2 200\n$ENDTRACKS\n");
    ASSERT_TRUE(im.ok);
    auto aps = im.All<pxdb::CAperture>(pxdb::DBC_APERTURE);
    Names names;
    std::vector<int> codes;
    for (auto* a : aps) {
        names.push_back(StringPtr(a->GetName()));
        codes.push_back(a->GetDCode());
    }
    // Codes run on from 10 without gaps: the zero-width fallback, the two tracks, the three pads
    // in file order and last the aperture for undefined pads.
    EXPECT_EQ(names, (Names{"D10", "D11", "D12", "P1", "P2", "P3", "UNDEF_PAD_APERTURE_NAME"}));
    EXPECT_EQ(codes, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    // Valid only where the entity is a primitive. P3 at index 5 holds a shape instead, so its
    // class is checked before it is cast.
    auto prim = [](pxdb::CAperture* a) { return static_cast<pxdb::CPrimitive*>(a->GetEntity()); };
    EXPECT_EQ(prim(aps[0])->GetWidth(), 0);
    EXPECT_EQ(prim(aps[1])->GetWidth(), 100);
    // The circle is given by its radius, so 25400 becomes a width of 50800. The rectangle keeps
    // its 60000 by 30000.
    EXPECT_EQ(prim(aps[3])->GetWidth(), 50800);
    EXPECT_EQ(prim(aps[3])->GetHeight(), 50800);
    EXPECT_EQ(prim(aps[4])->GetShape(), pxdb::CPrimitive::PS_RECTANGLE);
    EXPECT_EQ(prim(aps[4])->GetWidth(), 60000);
    EXPECT_EQ(prim(aps[4])->GetHeight(), 30000);
    ASSERT_EQ(aps[5]->GetEntity()->GetClass(), pxdb::DBC_SHAPE);
    // P3 spells its type in small letters, which is not taken as ROUND: its circle becomes a block
    // aperture with one closed polygon.
    EXPECT_EQ(aps[5]->GetType(), pxdb::CAperture::AT_BLOCK);
    auto* custom = static_cast<pxdb::CShape*>(aps[5]->GetEntity());
    ASSERT_EQ(custom->GetChildList().GetCount(), 1);
    EXPECT_TRUE(static_cast<pxdb::CPolygon*>(*custom->GetFirstChild())->IsClosed());
    EXPECT_EQ(prim(aps[6])->GetShape(), pxdb::CPrimitive::PS_BUTTERFLY);
    EXPECT_EQ(prim(aps[3])->GetShape(), pxdb::CPrimitive::PS_CIRCLE);
    EXPECT_EQ(prim(aps[6])->GetWidth(), 50800);
    EXPECT_EQ(im.importer.GetFallbackTrackAperture(), aps[0]);
}

TEST(GenCADImportApertures, RoundPadDrawnWithArcsTakesTheSweptSize)
{
    // Two half circles of radius 25400: the pad is 50800 across, not 0.
    Imported im("$PADS\nPAD P1 ROUND 0\nARC 25400 0 -25400 0 0 0\nARC -25400 0 25400 0 0 0\n"
                "PAD P2 ROUND 0\nARC 25400 0 0 25400 0 0\n$ENDPADS\n");
    ASSERT_TRUE(im.ok);
    auto* p1 = im.Named<pxdb::CAperture>(pxdb::DBC_APERTURE, "P1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(static_cast<pxdb::CPrimitive*>(p1->GetEntity())->GetWidth(), 50800);
    // A quarter arc spans from its start to its end.
    auto* p2 = im.Named<pxdb::CAperture>(pxdb::DBC_APERTURE, "P2");
    // The arc goes from (25400, 0) to (0, 25400), so its box is 25400 wide, the radius and not the
    // diameter.
    EXPECT_EQ(static_cast<pxdb::CPrimitive*>(p2->GetEntity())->GetWidth(), 25400);
}

TEST(GenCADImportApertures, PlacePadNamesAndDrills)
{
    Imported im("$PADS\nPAD SMD1 FINGER 777\nRECTANGLE 0 0 10 10\nPAD R1 ROUND 555\nCIRCLE 0 0 5\n$ENDPADS\n");
    ASSERT_TRUE(im.ok);
    auto* parent = new pxdb::CShape(StringId("parent"));
    im.domain()->AddObject(parent);
    auto* net = new pxdb::CNet(StringId("N1"));
    im.domain()->AddObject(net);
    auto* nonet = new pxdb::CNet(StringId(""));
    im.domain()->AddObject(nonet);
    CGenCADImporter& imp = im.importer;
    // The first round pad brings its own drill of 25000. The others pass -2, which stands for the
    // drill of the pad definition, 555.
    for (int i = 0; i < 4; ++i)
        imp.PlacePad("R1", TPt<int>(0, 0), 0, 0, 1, i == 0 ? 25000 : -2, nonet, parent);
    // Angles are in thousandths of a degree. 90000 gives R90, 360000 counts as no rotation, and
    // 180500 is cut to R180. The fourth argument is the mirror: 2 gives MX and 1 gives MY, with R0
    // written out when only the mirror is set.
    imp.PlacePad("SMD1", TPt<int>(1, 2), 90000, 0, 1, -2, net, parent);
    imp.PlacePad("SMD1", TPt<int>(1, 2), 0, 0, 1, -2, net, parent);
    imp.PlacePad("SMD1", TPt<int>(1, 2), 360000, 0, 1, -2, net, parent);
    imp.PlacePad("SMD1", TPt<int>(1, 2), 180500, 0, 1, -2, net, parent);
    imp.PlacePad("SMD1", TPt<int>(1, 2), 0, 2, 1, -2, net, parent);
    imp.PlacePad("SMD1", TPt<int>(1, 2), 0, 1, 1, -2, net, parent);
    imp.PlacePad("MISSING", TPt<int>(1, 2), 0, 0, 1, -2, net, parent);
    Names names;
    for (auto c = parent->GetFirstChild(); c; ++c)
        names.push_back(StringPtr((*c)->GetName()));
    // The _O number runs on over all eleven placements, whichever pad they use. Round pads are
    // named by that number alone. The missing pad still leaves an object, _O11, and one log line.
    EXPECT_EQ(names,
              (Names{"_O1", "_O2", "_O3", "_O4", "SMD1_R90M0_O5", "SMD1_O6", "SMD1_O7", "SMD1_R180M0_O8",
                     "SMD1_R0MX_O9", "SMD1_R0MY_O10", "_O11"}));
    auto* first = static_cast<pxdb::CPrimitive*>(*parent->GetFirstChild());
    EXPECT_EQ(first->GetInsideDiameter(), 25000);
    // Pads placed on nonet carry no ^NET property, whereas those on N1 name their net.
    EXPECT_EQ(UserProp(first, "^NET"), nullptr);
    auto second = parent->GetFirstChild();
    ++second;
    EXPECT_EQ(static_cast<pxdb::CPrimitive*>(*second)->GetInsideDiameter(), 555);
    auto* shape = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "SMD1_R90M0_O5");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetLoc().GetOrigin(), TPt<int>(1, 2));
    // A finger pad is a shape without an inside diameter to read, so its drill is asked from the
    // importer, which finds the 777 of the definition.
    EXPECT_EQ(imp.PadDrill(shape), 777);
    ASSERT_NE(UserProp(shape, "^NET"), nullptr);
    EXPECT_EQ(UserProp(shape, "^NET")->GetValue(), StringId("N1"));
    EXPECT_EQ(im.log(), (Names{"Reference to non-existent pad 'MISSING'"}));
}

TEST(GenCADImportPadstacks, UnsharedCopiesAreNumbered)
{
    Imported im("$PADS\nPAD P ROUND 100\nCIRCLE 0 0 10\n$ENDPADS\n$PADSTACKS\nPADSTACK VIA10 -2\nPAD P TOP 0 0\n"
                "$ENDPADSTACKS\n",
                false);
    ASSERT_TRUE(im.ok);
    // Taken by non-const reference because BuildPadStack needs the model's own record, not a copy.
    CGenCADPadstack& rec = im.read.reader->GetModel().m_padstacks[0];
    Names names;
    for (int i = 0; i < 3; ++i)
        names.push_back(StringPtr(im.importer.BuildPadStack(rec, "")->GetName()));
    // With sharing off each call builds a new padstack, and the number keeps the names apart. It
    // starts at 1, so the import itself had not used one up.
    EXPECT_EQ(names, (Names{"VIA10_N1", "VIA10_N2", "VIA10_N3"}));
    // Drill -2: each copy takes its own pad's drill.
    pxdb::CPadStack* ps = im.importer.BuildPadStack(rec, "");
    auto pad = ps->GetFirstPad();
    ASSERT_TRUE(pad);
    EXPECT_EQ(static_cast<pxdb::CPrimitive*>(*pad)->GetInsideDiameter(), 100);
}

TEST(GenCADImportPadstacks, LayersBlanksAndTheDefaultPad)
{
    Imported im("$PADS\nPAD \"PAD 1\" FINGER 0\nRECTANGLE 0 0 10 10\nPAD R ROUND 0\nCIRCLE 0 0 10\n$ENDPADS\n"
                "$PADSTACKS\nPADSTACK PS 30000\nPAD \"PAD 1\" TOP 450 MIRRORX\nPAD R ALL 0 0\n"
                "PADSTACK EMPTY 0\nPADSTACK EMPTY2 0\n$ENDPADSTACKS\n" +
                Route("TOP INNER1 BOTTOM"));
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    CGenCADModel& m = im.read.reader->GetModel();
    // The import leaves the finished padstack in the record's link, which saves a search by name.
    auto* ps = static_cast<pxdb::CPadStack*>(m.m_padstacks[0].m_link);
    ASSERT_NE(ps, nullptr);
    std::vector<std::pair<std::string, int>> pads;
    for (auto p = ps->GetFirstPad(); p; ++p)
        pads.emplace_back(StringPtr((*p)->GetName()), (*p)->GetLayer());
    const int top = im.LayerOf("TOP"), inner = im.LayerOf("INNER1"), bottom = im.LayerOf("BOTTOM");
    // The blank in the pad name becomes an underscore. The entry for TOP gives one pad, and the
    // one for ALL gives one on each of the three copper layers, so TOP holds two.
    EXPECT_EQ(pads, (std::vector<std::pair<std::string, int>>{{"PAD_1", top}, {"", top}, {"", inner}, {"", bottom}}));
    auto* first = static_cast<pxdb::CShape*>(*ps->GetFirstPad());
    // The 450 degrees of the file are kept in full, as 450000 thousandths, not reduced to 90.
    EXPECT_EQ(first->GetLoc().GetAngle(), 450000);
    // MIRRORX in the file sets the mirror flag called Y in the database.
    EXPECT_TRUE(first->GetLoc().GetMirrorY());
    // The padstack's drill of 30000 wins over the 0 of the pad.
    EXPECT_EQ(im.importer.PadDrill(first), 30000);

    // An empty padstack used on TOP gets the default pad, made once.
    pxdb::CPadStack* e1 = im.importer.BuildPadStack(m.m_padstacks[1], "TOP");
    pxdb::CPadStack* e2 = im.importer.BuildPadStack(m.m_padstacks[2], "TOP");
    auto* def = im.Named<pxdb::CAperture>(pxdb::DBC_APERTURE, "EmptyPadstackDefault20MilPad");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(static_cast<pxdb::CPrimitive*>(def->GetEntity())->GetWidth(), 101600);
    int defaults = 0;
    for (auto* a : im.All<pxdb::CAperture>(pxdb::DBC_APERTURE))
        defaults += StringPtr(a->GetName()) == std::string("EmptyPadstackDefault20MilPad");
    // Both empty padstacks ask for the default pad, but they must share one aperture. Its width of
    // 101600 is 40 mil at 2540 units to the mil.
    EXPECT_EQ(defaults, 1);
    for (pxdb::CPadStack* e : {e1, e2}) {
        auto p = e->GetFirstPad();
        ASSERT_TRUE(p);
        EXPECT_EQ((*p)->GetLayer(), top);
        EXPECT_EQ(static_cast<pxdb::CPrimitive*>(*p)->GetWidth(), 101600);
    }
    // The default pad is also entered in the model's record, so building a padstack changes the
    // model that was read.
    EXPECT_EQ(m.m_padstacks[1].m_entries.size(), 1u);
}

TEST(GenCADImportPadstacks, MissingPadEndsTheImport)
{
    Imported im("$PADS\nPAD P ROUND 0\n$ENDPADS\n$PADSTACKS\nPADSTACK PS 0\nPAD P TOP 0 0\nPAD NOPE TOP 0 0\n"
                "$ENDPADSTACKS\n$BOARD\nLINE 0 0 1 1\n$ENDBOARD\n");
    // A padstack that names a missing pad stops the import, although its first pad was found.
    // PlacePad, in contrast, only logs a missing pad and carries on.
    EXPECT_FALSE(im.ok);
    ASSERT_FALSE(im.log().empty());
    EXPECT_EQ(im.log().back(), "Padstack 'PS' refers to non-existent pad 'NOPE'");
    // The steps after the padstacks left nothing: no board.
    EXPECT_EQ(im.Named(pxdb::DBC_BOARD, "PCB"), nullptr);
}

namespace {

// Track and fill keep their defaults, so lines made here differ only in their ends and can join
// into one chain.
std::unique_ptr<CGenCADLine> Line(int x1, int y1, int x2, int y2)
{
    auto l = std::make_unique<CGenCADLine>();
    l->x1 = x1, l->y1 = y1, l->x2 = x2, l->y2 = y2;
    return l;
}

// Keeps the positions only. An arc shows up as its centre between its two ends, and the tests
// check the arc and direction flags on the corners themselves.
std::vector<TPt<int>> Points(const CVertexArray& a)
{
    std::vector<TPt<int>> out;
    for (const CVertex& v : a.corners)
        out.push_back(v.pt);
    return out;
}

}  // namespace

TEST(GenCADImportGeometry, ChainsOfLinesArcsCirclesAndRectangles)
{
    using P = TPt<int>;
    CGenCADFeaturePointerArray f;
    f.Add(Line(0, 0, 10, 0));
    f.Add(Line(10, 0, 10, 10));
    // This line runs against the others. The chain stands at (10, 10), so it has to be taken from
    // its far end to reach (0, 10).
    f.Add(Line(0, 10, 10, 10));
    f.Add(Line(0, 10, 0, 0));
    CVertexArrayArray out;
    MakeVertexArrays(f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Points(out[0]), (std::vector<P>{P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}));

    CGenCADFeaturePointerArray c;
    auto circle = std::make_unique<CGenCADCircle>();
    circle->r_ = 5;
    c.Add(std::move(circle));
    MakeVertexArrays(c, out);
    ASSERT_EQ(out.size(), 1u);
    // A circle becomes two clockwise half arcs, from (-5, 0) to (5, 0) and back, with the centre
    // as the corner between the ends. The single result also shows that the call replaces what out
    // held before.
    EXPECT_EQ(Points(out[0]), (std::vector<P>{P(-5, 0), P(0, 0), P(5, 0), P(0, 0), P(-5, 0)}));
    EXPECT_TRUE(out[0].corners[1].arc && out[0].corners[1].cw && out[0].corners[3].arc && out[0].corners[3].cw);

    CGenCADFeaturePointerArray a;
    auto arc = std::make_unique<CGenCADArc>();
    arc->x1 = 10, arc->y1 = 0, arc->x2 = 0, arc->y2 = 10;
    a.Add(std::move(arc));
    a.Add(Line(10, 0, 20, 0));
    MakeVertexArrays(a, out);
    ASSERT_EQ(out.size(), 1u);
    // The line starts where the arc starts, so the arc is walked backwards: from (0, 10) around
    // (0, 0) to (10, 0), then on to (20, 0). Turned round, the arc becomes clockwise, and without
    // that flag it would bulge the other way.
    EXPECT_EQ(Points(out[0]), (std::vector<P>{P(0, 10), P(0, 0), P(10, 0), P(20, 0)}));
    EXPECT_TRUE(out[0].corners[1].cw);

    CGenCADFeaturePointerArray r;
    auto rect = std::make_unique<CGenCADRectangle>();
    rect->w = 4, rect->h = 2;
    r.Add(std::move(rect));
    r.Add(std::make_unique<CGenCADAttribute>());
    r.Add(Line(100, 100, 200, 200));
    r.Add(Line(300, 300, 400, 400));
    MakeVertexArrays(r, out);
    // The attribute is no geometry and is passed over. The rectangle closes on itself and the two
    // lines touch nothing, which makes three arrays.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(Points(out[0]), (std::vector<P>{P(0, 0), P(0, 2), P(4, 2), P(4, 0), P(0, 0)}));
}

TEST(GenCADImportGeometry, RunsStopAtTrackFillAndGaps)
{
    CGenCADFeaturePointerArray f;
    f.Add(Line(0, 0, 1, 0));
    f.Add(Line(1, 0, 2, 0));
    auto other = Line(2, 0, 3, 0);
    other->m_track = "T2";
    f.Add(std::move(other));
    f.Add(std::make_unique<CGenCADLine>("", "T2", true, false));
    std::vector<const CGenCADFeature*> run;
    ASSERT_TRUE(GetFeatureRun(f, 0, run));
    // The third line begins at (2, 0), where the second ends, yet its track T2 keeps it out of
    // their run.
    EXPECT_EQ(run.size(), 2u);
    ASSERT_TRUE(GetFeatureRun(f, 2, run));
    EXPECT_EQ(run.size(), 1u);
    ASSERT_TRUE(GetFeatureRun(f, 3, run));
    EXPECT_EQ(run.size(), 1u);
    // Index 4 is past the last feature. The false return is how a caller that steps from run to
    // run knows it is done.
    EXPECT_FALSE(GetFeatureRun(f, 4, run));
}

TEST(GenCADImportGeometry, PolygonClosingSwapsTheFirstArc)
{
    Imported im("");
    ASSERT_TRUE(im.ok);
    CVertexArray v;
    // The corners start at (0, 0) and end at (2, 0), with a counterclockwise arc around (5, 5) as
    // the first piece.
    v.corners = {{TPt<int>(0, 0)}, {TPt<int>(5, 5), true, false}, {TPt<int>(2, 0)}, {TPt<int>(3, 3)}, {TPt<int>(2, 0)}};
    pxdb::CPolygon* closed = im.importer.MakePolygon(v, "", -1, nullptr, true);
    EXPECT_TRUE(closed->IsClosed());
    auto c = closed->GetFirstCrn();
    // Closing needs the first corner to equal the last one, (2, 0), so the ends of the first arc
    // change places. The arc is then walked from the other end and its direction flips to
    // clockwise, which keeps the same curve.
    EXPECT_EQ((*c)->GetLoc(), TPt<int>(2, 0));
    ++c;
    EXPECT_TRUE((*c)->IsArc());
    EXPECT_TRUE((*c)->IsCW());
    ++c;
    EXPECT_EQ((*c)->GetLoc(), TPt<int>(0, 0));
    pxdb::CPolygon* open = im.importer.MakePolygon(v, "", -1, nullptr, false);
    EXPECT_FALSE(open->IsClosed());
    // An open polygon has no ends to join, so the corners stay in the given order. MakePolygon
    // therefore must not change the array it is handed, as both calls use the same one.
    EXPECT_EQ((*open->GetFirstCrn())->GetLoc(), TPt<int>(0, 0));
    // Without corners no shape is made and the result is null, so callers have to check it.
    EXPECT_EQ(im.importer.MakeOutlineShape(CVertexArray(), "x", 1, TPt<int>(0, 0), 0, false, false, nullptr), nullptr);
}
