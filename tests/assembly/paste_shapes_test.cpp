// Per-pin paste-shape lookups and assignments, the coverage count and the placement of paste
// openings.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "geom/Polygon.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// AddTriangleSet is what puts a rectangle at this number. The tests that only look up or assign
// shapes use it as a bare number, because there a pin has a pad when its aperture is not -1.
constexpr int kPasteTestPad = 10010;

// Fixture for the tests below. Functions such as GetPinPasteAperture are handed a footprint but no
// aperture list, so SetUp registers m_apertures as the design's list. Most tests build a footprint
// in m_library, hang devices on it and then compare what the device's table, the footprint's table
// and the two together answer.
class PasteShapesTest : public ::testing::Test {
protected:
    // The session is started first and the list registered after it, so the registration belongs
    // to the new session.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_apertures);
    }
    void TearDown() override
    {
        // The registered list is a member of the fixture, which gtest destroys after TearDown. The
        // global pointer has to be cleared here or it would outlive the list it points to.
        SetDesignApertureList(nullptr);
        ResetSession();
    }

    // Sets the aperture and the placed aperture to the same number; -1 in both makes a pin without
    // pad. A test that needs them to differ changes placedAperture afterwards, as
    // PasteApertureIsMadeOnceAndShared does for pin 3.
    static CPin PinAt(int x, int y, int aperture = kPasteTestPad)
    {
        CPin p;
        p.location = TPt<int>(x, y);
        p.aperture = aperture;
        p.placedAperture = aperture;
        return p;
    }
    // A footprint of n pins in a row, every pin with a pad unless listed.
    CFootPrint* Row(int n, const std::vector<int>& withoutPad = {})
    {
        CFootPrint* fp = m_library.NewFootPrint();
        std::vector<CPin> pins;
        for (int i = 0; i < n; ++i) {
            const bool bare = std::find(withoutPad.begin(), withoutPad.end(), i) != withoutPad.end();
            // Pins lie 50000 apart on the x axis. Row(3, {2}) gives pins at x = 0, 50000 and
            // 100000, the last with aperture -1 and so without pad.
            pins.push_back(PinAt(i * 50000, 0, bare ? -1 : kPasteTestPad));
        }
        fp->SetPins(std::move(pins));
        return fp;
    }

    // The test pad a 0.6 x 0.3 mm rectangle; "SetA" with a triangle shape ShapeS (a directional
    // opening).
    void AddTriangleSet()
    {
        // At 100000 units a millimetre, 60000 by 30000 is the 0.6 x 0.3 mm pad. The number must be
        // the one Row gives its pins, or the openings would have no pad to be made from.
        m_apertures.SetAperture(kPasteTestPad,
                                new CApRectangle(60000, 30000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
        // The set carries the same text as m_set and the shape the id m_s. Entries in the pins'
        // tables hold only these ids, so the names are what joins an assignment to the shape in
        // the library.
        auto set = std::make_unique<CStencilShapeSet>("SetA");
        auto shape = std::make_unique<CStencilShape>();
        shape->SetKindDefaults(kShapeTriangle, true, true, true);
        shape->name = m_s;
        // The name is set before this line because the move leaves the local pointer null.
        set->shapes.push_back(std::move(shape));
        m_library.shapeSets.push_back(std::move(set));
    }

    pxtest::TempFolder m_folder{"pasteshapes"};
    // Members are destroyed in reverse order, so m_library with its footprints goes before the
    // aperture list their pins refer to by number.
    CApertureList m_apertures{false};
    CFootPrintLibrary m_library;
    // The ids are taken while the fixture is constructed, before SetUp starts the clean session.
    // The tests therefore count on the same text still giving the same id afterwards, for example
    // when "SetA" is named again in AddTriangleSet.
    const STRID m_set = StringId("SetA");
    const STRID m_other = StringId("SetB");
    const STRID m_s = StringId("ShapeS");
    const STRID m_t = StringId("ShapeT");
};

// ---------------------------------------------------------------------------------------
// lookups through the parent chain

TEST_F(PasteShapesTest, DevicePinWithoutOwnEntryUsesTheFootPrintsShape)
{
    CFootPrint* fp = Row(3, {2});
    CDevice* dev = fp->NewDevice("D");
    ASSERT_EQ(dev->pasteShapes.parent, &fp->pasteShapes);
    // The tables are filled directly with SetShape. SetDevicePinShape would apply its own rules
    // about where an entry goes, while this test needs a fixed layout: pin 0 only in the
    // footprint, pin 1 in both with different shapes, pin 2 in neither.
    ASSERT_TRUE(fp->pasteShapes.SetShape(0, m_set, m_s));
    ASSERT_TRUE(fp->pasteShapes.SetShape(1, m_set, m_s));
    ASSERT_TRUE(dev->pasteShapes.SetShape(1, m_set, m_t));

    EXPECT_EQ(GetDevicePinShape(*dev, 0, m_set), m_s);
    EXPECT_TRUE(IsPinShapeInherited(*dev, 0, m_set));
    EXPECT_EQ(GetDevicePinShape(*dev, 1, m_set), m_t);
    EXPECT_FALSE(IsPinShapeInherited(*dev, 1, m_set)) << "own entry";
    EXPECT_EQ(GetDevicePinShape(*dev, 2, m_set), NoPasteShapeId()) << "a pin without pad";
    EXPECT_FALSE(IsPinShapeInherited(*dev, 2, m_set));
    // Two answers must be kept apart: 0 means that no shape is assigned in this set, while
    // NoPasteShapeId() is a definite statement that the pin gets no paste. Neither of them counts
    // as inherited here.
    EXPECT_EQ(GetDevicePinShape(*dev, 0, m_other), 0u);
    EXPECT_FALSE(IsPinShapeInherited(*dev, 0, m_other)) << "nobody has the set";

    // FindPinShape works on a table alone and knows nothing of pads. For pin 2 it finds no entry
    // and gives null, where GetDevicePinShape, which is given the device, answers with the
    // "NoPaste" id.
    bool inherited = false;
    const _SHAPE_INFO* e = FindPinShape(dev->pasteShapes, 0, m_set, &inherited);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(inherited);
    e = FindPinShape(dev->pasteShapes, 1, m_set, &inherited);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->shape, m_t);
    EXPECT_FALSE(inherited);
    EXPECT_EQ(FindPinShape(dev->pasteShapes, 2, m_set, &inherited), nullptr);
}

// No paste for a pin without pad, an index outside the pins, or the "NoPaste" shape of the device
// when one is given, else of the footprint.
TEST_F(PasteShapesTest, PinHasNoPasteAsksTheDeviceElseTheFootPrint)
{
    // The footprint and the device are set crosswise: pin 0 is "NoPaste" in the footprint and T in
    // the device, pin 1 is S in the footprint and "NoPaste" in the device. The answer for both
    // pins thus flips with the device argument, so a lookup in the wrong table shows at once.
    CFootPrint* fp = Row(4, {3});
    CDevice* dev = fp->NewDevice("D");
    ASSERT_TRUE(fp->pasteShapes.SetShape(0, m_set, NoPasteShapeId()));
    ASSERT_TRUE(fp->pasteShapes.SetShape(1, m_set, m_s));
    ASSERT_TRUE(dev->pasteShapes.SetShape(1, m_set, NoPasteShapeId()));
    ASSERT_TRUE(dev->pasteShapes.SetShape(0, m_set, m_t));
    struct Case {
        int pin;
        bool withDevice;
        STRID set;
        bool noPaste;
    } const cases[] = {
        {0, false, m_set, true},    // the footprint's "NoPaste"
        {0, true, m_set, false},    // the device overrides it
        {1, false, m_set, false},   // the footprint's own shape
        {1, true, m_set, true},     // the device's "NoPaste"
        {2, false, m_set, false},   // no shape at all is still paste
        {2, true, m_set, false},
        {0, false, m_other, false}, // another set has no entries
        {3, false, m_set, true},    // no pad
        {3, true, m_other, true},
        {4, false, m_set, true},    // past the last pin
        {-1, true, m_set, true},
    };
    // A null device asks about the footprint alone.
    for (const Case& c : cases)
        EXPECT_EQ(PinHasNoPaste(*fp, c.pin, c.set, c.withDevice ? dev : nullptr), c.noPaste)
            << "pin " << c.pin << (c.withDevice ? " with the device" : " of the footprint");
}

// A table with lists ends the search at an index beyond its count, even when the parent holds
// the pin; a table without lists passes the question on.
TEST_F(PasteShapesTest, IndexBeyondATableGivesNoShape)
{
    // The parent holds a shape for pin 3, which lies outside the child's two pins. The child
    // answers 0 for it instead of asking upwards, so a table that has lists must cover all pins of
    // its footprint for inheritance to reach them.
    CPasteShapeTable parent;
    parent.Resize(4);
    ASSERT_TRUE(parent.SetShape(3, m_set, m_s));
    CPasteShapeTable child;
    child.pinCount = 2;
    child.lists.resize(2);
    child.parent = &parent;
    EXPECT_EQ(LookupPinShape(child, 3, m_set), 0u);
    EXPECT_EQ(LookupPinShape(parent, 3, m_set), m_s);
    EXPECT_EQ(LookupPinShape(parent, 4, m_set), 0u);
    EXPECT_EQ(LookupPinShape(parent, -1, m_set), 0u);

    // This table has no lists and no pins of its own. That makes it empty for IsShapeTableEmpty,
    // which looks at the table itself, yet not without shapes for HasAnyPinShape, which follows
    // the parent.
    CPasteShapeTable bare;
    bare.parent = &parent;
    EXPECT_EQ(LookupPinShape(bare, 3, m_set), m_s) << "no lists: the parent answers";
    EXPECT_TRUE(IsShapeTableEmpty(bare));
    EXPECT_TRUE(HasAnyPinShape(bare, m_set)) << "through the parent";
}

TEST_F(PasteShapesTest, TableQueriesSeeTheWholeChain)
{
    CFootPrint* fp = Row(4, {3});
    CDevice* dev = fp->NewDevice("D");
    EXPECT_TRUE(IsShapeTableEmpty(dev->pasteShapes));
    EXPECT_FALSE(HasAnyPinShape(dev->pasteShapes, m_set));
    // Four pins less the one without pad leaves 3 to be given a shape.
    EXPECT_EQ(CountPinsWithoutShape(dev->pasteShapes, *fp, m_set), 3) << "the pin without pad never counts";

    ASSERT_TRUE(fp->pasteShapes.SetShape(0, m_set, m_t));
    ASSERT_TRUE(fp->pasteShapes.SetShape(1, m_set, m_s));
    ASSERT_TRUE(dev->pasteShapes.SetShape(1, m_set, m_t));
    // Pin 2 gets an entry in the other set only, so in m_set it still counts as a pin without
    // shape. With pins 0 and 1 covered and pin 3 lacking a pad, the counts below come to 1.
    ASSERT_TRUE(dev->pasteShapes.SetShape(2, m_other, m_s));

    EXPECT_FALSE(IsShapeTableEmpty(dev->pasteShapes));
    EXPECT_TRUE(HasAnyPinShape(dev->pasteShapes, m_set));
    EXPECT_TRUE(ShapeTableContains(dev->pasteShapes, m_set, m_s)) << "held by the parent";
    EXPECT_FALSE(ShapeTableContains(fp->pasteShapes, m_other, m_s)) << "only the device holds it";
    EXPECT_EQ(CountPinsWithoutShape(dev->pasteShapes, *fp, m_set), 1);
    EXPECT_EQ(CountDevicePinsWithoutShape(*dev, m_set), 1);

    // The list starts with an unrelated id to show that CollectTableShapes replaces the contents
    // and does not append to them.
    std::vector<STRID> shapes{StringId("stale")};
    CollectTableShapes(dev->pasteShapes, m_set, shapes);
    // The collected ids come back in ascending order without duplicates. Which of S and T has the
    // smaller id is not fixed, so the expected list is sorted as well.
    std::vector<STRID> expected{m_s, m_t};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shapes, std::vector<STRID>{m_t}) << "pin 0 inherits T, pin 1 overrides S with T";
    CollectTableShapes(fp->pasteShapes, m_set, shapes);
    EXPECT_EQ(shapes, expected);

    // Pin 2 is the one pin still lacking a shape, and it now lies beyond the table's count of 2.
    // The result drops from 1 to 0.
    dev->pasteShapes.pinCount = 2;  // a table that no longer fits its footprint
    EXPECT_EQ(CountDevicePinsWithoutShape(*dev, m_set), 0);
}

// ---------------------------------------------------------------------------------------
// the coverage count

TEST_F(PasteShapesTest, CountPinsWithShapeGivesMinusOneForEveryPin)
{
    struct Case {
        int pins;
        int shaped;
        int expected;
    };
    // Full coverage is reported as -1 whatever the number of pins: 8 of 8 and 1 of 1 both give -1,
    // while 7 of 8 gives 7. A footprint without pins gives 0, although there too the shaped pins
    // equal all pins.
    const Case cases[] = {{8, 8, -1}, {8, 3, 3}, {8, 7, 7}, {8, 0, 0}, {0, 0, 0}, {1, 1, -1}};
    for (const Case& c : cases) {
        // Each case takes a new footprint, so neither its entries nor its cached count carry over
        // to the next.
        CFootPrint* fp = Row(c.pins);
        for (int i = 0; i < c.shaped; ++i)
            ASSERT_TRUE(SetFootPrintPinShape(*fp, i, m_set, m_s));
        EXPECT_EQ(CountPinsWithShape(*fp, m_set), c.expected) << c.shaped << " of " << c.pins;
    }
}

// The count is kept for the last set asked until it is marked -2; assignments mark it.
TEST_F(PasteShapesTest, CountPinsWithShapeIsCachedPerSet)
{
    CFootPrint* fp = Row(4);
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 0, m_set, m_s));
    EXPECT_EQ(CountPinsWithShape(*fp, m_set), 1);
    // SetShape on the table does not touch the footprint's cached count, so the next call still
    // answers 1 although two pins now have a shape. Code that writes to a table this way must mark
    // the count itself.
    ASSERT_TRUE(fp->pasteShapes.SetShape(1, m_set, m_s));  // behind the cache's back
    EXPECT_EQ(CountPinsWithShape(*fp, m_set), 1);
    // Only one set's count is held. Asking for m_other pushes out the count of m_set, and the
    // following question counts afresh and finds pins 0 and 1.
    EXPECT_EQ(CountPinsWithShape(*fp, m_other), 0) << "another set recounts";
    EXPECT_EQ(CountPinsWithShape(*fp, m_set), 2);
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 2, m_set, m_s));
    EXPECT_EQ(CountPinsWithShape(*fp, m_set), 3);
}

// The coverage a part reports is its footprint's count in the current shape set: the one named
// in the settings when the library has it, else the first.
TEST_F(PasteShapesTest, StencilCoverageFollowsTheCurrentShapeSet)
{
    CLayerTable design(&m_apertures);
    // The footprint is made in the design's own library, not in m_library. The catalogue is given
    // only a part and reaches the footprint through the part's design and the footprint's number.
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({PinAt(0, 0), PinAt(50000, 0), PinAt(100000, 0)});
    CPartBlock part(&design);
    part.FootPrintId = static_cast<uint32_t>(fp->number);
    EXPECT_EQ(FootPrintCatalog().GetStencilCoverage(part), 0) << "no shape sets";
    EXPECT_EQ(CurrentShapeSet(library), nullptr);

    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("SetA"));
    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("SetB"));
    // SetA covers one pin of three and SetB all three, so the coverage itself, 1 or -1, tells
    // which set was taken as the current one.
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 0, m_set, m_s));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SetFootPrintPinShape(*fp, i, m_other, m_t));

    EXPECT_EQ(CurrentShapeSet(library), library.shapeSets[0].get()) << "nothing named: the first";
    EXPECT_EQ(FootPrintCatalog().GetStencilCoverage(part), 1);
    // Changing the setting is enough to move the coverage from 1 to -1. No assignment happens in
    // between, so the current set has to be looked up on each call, and the cached count must not
    // answer for a different set.
    ProfilePutString("Settings", "Stencil Shape Set:", "SetB");
    EXPECT_EQ(CurrentShapeSet(library), library.shapeSets[1].get());
    EXPECT_EQ(FootPrintCatalog().GetStencilCoverage(part), -1);
    ProfilePutString("Settings", "Stencil Shape Set:", "Gone");
    EXPECT_EQ(CurrentShapeSet(library), library.shapeSets[0].get()) << "an unknown name: the first";

    CPartBlock without(&design);
    EXPECT_EQ(FootPrintCatalog().GetStencilCoverage(without), 0) << "a part without footprint";
    CPartBlock orphan;
    orphan.FootPrintId = part.FootPrintId;
    EXPECT_EQ(FootPrintCatalog().GetStencilCoverage(orphan), 0) << "a part without design";
}

// What the part sort by coverage asks first: the part's footprint (and its device), which the
// catalogue answered for no part before.
TEST_F(PasteShapesTest, TheCatalogueNamesThePartsFootprintAndDevice)
{
    CLayerTable design(&m_apertures);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    CFootPrint* fp = library.NewFootPrint();
    fp->name = "SOT23";
    fp->SetPins({PinAt(0, 0), PinAt(50000, 0), PinAt(100000, 0)});
    CDevice* first = fp->NewDevice("BC847", "PN1");
    CDevice* second = fp->NewDevice("BC857", "PN2");
    CPartBlock part(&design);
    // DeviceId is left alone at first, so GetDevice has to fall back to the first device of the
    // footprint. Setting it to the second device's number below then selects that one.
    part.FootPrintId = static_cast<uint32_t>(fp->number);
    std::string name = "-", number = "-";
    ASSERT_TRUE(FootPrintCatalog().GetFootprint(part, name));
    EXPECT_EQ(name, "SOT23");
    ASSERT_TRUE(FootPrintCatalog().GetDevice(part, name, number)) << "no device number: the footprint's first";
    EXPECT_EQ(name + "/" + number, first->name + "/" + first->partNumber);
    part.DeviceId = static_cast<uint32_t>(second->number);
    ASSERT_TRUE(FootPrintCatalog().GetDevice(part, name, number));
    EXPECT_EQ(name + "/" + number, "BC857/PN2");

    // This part has a device number but no footprint number, so the footprint can be found only by
    // way of the device that belongs to it.
    CPartBlock byDevice(&design);
    byDevice.DeviceId = static_cast<uint32_t>(second->number);
    ASSERT_TRUE(FootPrintCatalog().GetFootprint(byDevice, name)) << "the footprint through the device";
    EXPECT_EQ(name, "SOT23");
    CPartBlock without(&design);
    // A failed lookup must leave the caller's string as it was, which the preset value shows after
    // both calls.
    name = "kept";
    EXPECT_FALSE(FootPrintCatalog().GetFootprint(without, name));
    EXPECT_FALSE(FootPrintCatalog().GetDevice(without, name, number));
    EXPECT_EQ(name, "kept");
}

// The "NoPaste" symbol: a custom aperture sized by the pin's extents (25400 below 2540), made once
// per pin and shared by pins of that size; its definition is hidden.
TEST_F(PasteShapesTest, NoPasteSymbolsAreHiddenCustomsSizedByThePin)
{
    // Custom pads: their outlines come from their graphics without the polygon port.
    const auto disc = [&](int diameter) {
        // AddCustomAp stores the graphic as a definition and returns its index. The pad is a
        // second step: an aperture that refers to the definition by that index, whose number in
        // the list is what a pin needs.
        CGraphic g;
        AddCirclePrimitive(g, diameter, ADPoint{0, 0}, true);
        const int def = m_apertures.AddCustomAp("PAD" + std::to_string(diameter), g);
        return m_apertures.FindOrAddHidden(CApCustom(def, ApTypeSMT, &m_apertures, 0), true, false);
    };
    const int tiny = disc(100);
    const int pad = disc(100000);
    CFootPrint* fp = m_library.NewFootPrint();
    // Pin 0 is 100 units wide, which is below 2540 and so gets a symbol of 25400. Pins 1 and 2 use
    // the same pad of 100000 and get a symbol of that size.
    fp->SetPins({PinAt(0, 0, tiny), PinAt(300000, 0, pad), PinAt(600000, 0, pad)});
    struct Case {
        int pin;
        int size;
    };
    for (const Case& c : {Case{0, 25400}, Case{1, 100000}}) {
        const int d = GetNoPasteAperture(*fp, c.pin);
        ASSERT_GE(d, 0) << c.pin;
        // The number is stored in the pin. The repeated call at the end of the loop body returns
        // this same number instead of making another symbol.
        EXPECT_EQ(fp->pins[static_cast<size_t>(c.pin)].noPasteMarker, d);
        auto* custom = dynamic_cast<CApCustom*>(m_apertures.GetAperture(d));
        ASSERT_NE(custom, nullptr);
        const TRct<int> r = custom->GetOutlineExtents();
        // The outline may differ from the nominal size by up to 2 units.
        EXPECT_NEAR(r.x2 - r.x1, c.size, 2) << c.pin;
        EXPECT_NEAR(r.y2 - r.y1, c.size, 2) << c.pin;
        const CCustomAp* def = m_apertures.GetCustomApAt(custom->GetDefinitionIndex());
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(def->IsHidden());
        EXPECT_EQ(def->name.rfind("NoPaste", 0), 0u) << def->name;
        EXPECT_EQ(GetNoPasteAperture(*fp, c.pin), d) << "made once";
    }
    // Pin 2 has not been asked yet, while pin 1 got its symbol in the loop above. An unchanged
    // number of definitions after the call for pin 2 shows that it took over the existing one.
    const int defs = m_apertures.CountCustomAps(true);
    EXPECT_EQ(GetNoPasteAperture(*fp, 2), fp->pins[1].noPasteMarker) << "a pin of the same size shares it";
    EXPECT_EQ(m_apertures.CountCustomAps(true), defs);
    // An index past the last pin or below zero gives -1 and does not reach into the pin list.
    EXPECT_EQ(GetNoPasteAperture(*fp, 3), -1);
    EXPECT_EQ(GetNoPasteAperture(*fp, -1), -1);
}

// Justification 0: the shape puts its opening against the pad's edge on the pin's side (or the
// side away from the reference point); other codes by the table; quarter turns swap the sides.
TEST_F(PasteShapesTest, PastePositionsByJustificationSideAndTurn)
{
    CGraphic padGraphic;
    AddCirclePrimitive(padGraphic, 100000, ADPoint{0, 0}, true);
    const int padDef = m_apertures.AddCustomAp("PADDISC", padGraphic);
    const int pad = m_apertures.FindOrAddHidden(CApCustom(padDef, ApTypeSMT, &m_apertures, 0), true, false);
    // The pad reaches 50000 from its centre and the bar has half extents of 20000 and 10000.
    // Against the left edge its centre is at -50000 + 20000 = -30000, against the top at 50000 -
    // 10000 = 40000. Turned by a quarter the bar stands 40000 high, and the top position becomes
    // 50000 - 20000 = 30000.
    CPolygon bar;  // 40000 x 20000
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-20000, -10000}, {20000, -10000}, {20000, 10000}, {-20000, 10000}})
        bar.AddCrn(CPolyCrn(x, y, false, false));
    // The call returns an aperture that belongs to the test and is not yet in the list under a
    // number. GetPastePosition takes a number, hence the separate FindOrAddHidden.
    std::unique_ptr<CAperture> pasteAp = MakePinCustomAperture(m_apertures, bar);
    ASSERT_NE(pasteAp, nullptr);
    const int paste = m_apertures.FindOrAddHidden(*pasteAp, true, false);
    CFootPrint* fp = m_library.NewFootPrint();
    fp->SetPins({PinAt(0, 0, pad)});
    CStencilShape shape;
    shape.useJustification = true;
    const TPt<int> far(1000000, 0);

    struct Case {
        int side, justification, angle;
        bool justifies;
        TPt<int> expected;
    };
    const std::vector<Case> cases = {
        {PIN_SIDE_LEFT, 0, 0, true, {-30000, 0}},
        {PIN_SIDE_RIGHT, 0, 0, true, {30000, 0}},
        {PIN_SIDE_TOP, 0, 0, true, {0, 40000}},
        {PIN_SIDE_TOP, 0, 90000, true, {0, 30000}},   // turned: the opening is 40000 high
        {PIN_SIDE_BOTTOM, 0, 0, true, {0, -40000}},
        {PIN_SIDE_CENTER, 0, 0, true, {30000, 0}},    // no side: away from the reference
        {PIN_SIDE_LEFT, 0, 0, false, {0, 0}},         // a shape that does not justify stays put
        {PIN_SIDE_LEFT, 1, 0, false, {30000, 0}},     // code 1: the right edge
        {PIN_SIDE_LEFT, 4, 0, false, {0, -40000}},
    };
    // One pin and one shape serve all cases, so side, justification and useJustification must be
    // set anew each time or a case would see the values of the one before.
    for (const Case& c : cases) {
        CPin& p = fp->pins[0];
        p.side = c.side;
        p.pasteJustification = c.justification;
        // The flag matters only for code 0, where the shape decides. With the flag off, code 0
        // leaves the opening at the pin, while codes 1 and 4 still move it to the right and bottom
        // edge.
        shape.useJustification = c.justifies;
        const TPt<int> at = GetPastePosition(*fp, 0, shape, paste, far, c.angle);
        EXPECT_EQ(at, c.expected) << c.side << "/" << c.justification << "/" << c.angle << ": " << at.x << ", " << at.y;
    }
    // The pin still has justification 4 from the last case, so the unmoved position comes from the
    // opening that cannot be found, not from the code.
    EXPECT_EQ(GetPastePosition(*fp, 0, shape, 9999, far, 0), TPt<int>(0, 0)) << "an undefined opening";
}

TEST_F(PasteShapesTest, PinCustomAperturesShareTheirHiddenDefinition)
{
    CPolygon square;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}})
        square.AddCrn(CPolyCrn(x, y, false, false));
    // Every successful call hands out a separate aperture that the caller owns. What the two calls
    // share is the definition in m_apertures, which is why the test compares definition indexes
    // and not pointers.
    std::unique_ptr<CAperture> a = MakePinCustomAperture(m_apertures, square);
    ASSERT_NE(a, nullptr);
    auto* custom = dynamic_cast<CApCustom*>(a.get());
    ASSERT_NE(custom, nullptr);
    const CCustomAp* def = m_apertures.GetCustomApAt(custom->GetDefinitionIndex());
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->IsHidden());
    EXPECT_EQ(def->name, "PinCustom");
    std::unique_ptr<CAperture> again = MakePinCustomAperture(m_apertures, square);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<CApCustom*>(again.get())->GetDefinitionIndex(), custom->GetDefinitionIndex());
    // A polygon without corners gives null, so callers have to check the result before using it.
    EXPECT_EQ(MakePinCustomAperture(m_apertures, CPolygon()), nullptr) << "no outline";
}

// ---------------------------------------------------------------------------------------
// assignments

TEST_F(PasteShapesTest, SettingAPinShapeOverridesOnlyWhenItDiffers)
{
    CFootPrint* fp = Row(3, {2});
    CDevice* dev = fp->NewDevice("D");
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 0, m_set, m_s));

    // The result tells whether something changed. The device already sees S through its parent, so
    // no entry is stored and the device keeps following the footprint.
    EXPECT_FALSE(SetDevicePinShape(*dev, 0, m_set, m_s)) << "the footprint already has S";
    EXPECT_EQ(dev->pasteShapes.GetOwnShape(0, m_set), 0u);
    EXPECT_TRUE(SetDevicePinShape(*dev, 0, m_set, m_t));
    EXPECT_EQ(dev->pasteShapes.GetOwnShape(0, m_set), m_t) << "an override";
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(0, m_set), m_s);
    EXPECT_FALSE(SetDevicePinShape(*dev, 0, m_set, m_t));

    // With no entry for the pin in this set anywhere in the chain there is nothing to override, so
    // the assignment goes to the footprint even though it was made through the device.
    EXPECT_TRUE(SetDevicePinShape(*dev, 1, m_other, m_t));
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(1, m_other), m_t) << "a set nobody has goes to the footprint";
    EXPECT_EQ(dev->pasteShapes.GetOwnShape(1, m_other), 0u);

    // The requested S is replaced by "NoPaste" because the pin has no pad. After that the rule for
    // a set nobody has applies, and the entry lands in the footprint.
    EXPECT_TRUE(SetDevicePinShape(*dev, 2, m_set, m_s));
    EXPECT_EQ(GetDevicePinShape(*dev, 2, m_set), NoPasteShapeId());
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(2, m_set), NoPasteShapeId()) << "a pin without pad gets no paste";

    EXPECT_FALSE(SetDevicePinShape(*dev, 3, m_set, m_s)) << "outside the table";
    EXPECT_FALSE(SetDevicePinShape(*dev, -1, m_set, m_s));
}

TEST_F(PasteShapesTest, RemovingAShapeTakesTheOwnEntryElseTheParents)
{
    CFootPrint* fp = Row(2);
    CDevice* dev = fp->NewDevice("D");
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 0, m_set, m_s));
    ASSERT_TRUE(SetDevicePinShape(*dev, 0, m_set, m_t));

    // Shape 0 means removal and works on one level per call: the first call takes the device's T
    // and uncovers S, the second takes S from the footprint, the third finds nothing and returns
    // false. The second call changes the shared footprint, so other devices that inherit the entry
    // lose it too.
    EXPECT_TRUE(SetDevicePinShape(*dev, 0, m_set, 0));
    EXPECT_EQ(GetDevicePinShape(*dev, 0, m_set), m_s) << "the override went, the footprint's stays";
    EXPECT_TRUE(SetDevicePinShape(*dev, 0, m_set, 0));
    EXPECT_EQ(GetDevicePinShape(*dev, 0, m_set), 0u) << "then the footprint's own entry";
    EXPECT_FALSE(SetDevicePinShape(*dev, 0, m_set, 0)) << "nothing left";
}

TEST_F(PasteShapesTest, SetShapeToAllPinsReportsAnyChange)
{
    CFootPrint* fp = Row(3, {1});
    // Pin 1 has no pad and receives "NoPaste" in place of S. The repeated call must compare with
    // what was really stored, or pin 1 would be reported as changed each time.
    EXPECT_TRUE(SetShapeToAllPins(fp->pasteShapes, *fp, m_set, m_s));
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(0, m_set), m_s);
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(1, m_set), NoPasteShapeId());
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(2, m_set), m_s);
    EXPECT_FALSE(SetShapeToAllPins(fp->pasteShapes, *fp, m_set, m_s));
}

// A merge brings the other's shapes: a differing one replaces an own entry, becomes an override
// over an ancestor's, and a set nobody has goes to the parent.
TEST_F(PasteShapesTest, MergeShapeTableTakesTheOthersShapes)
{
    CFootPrint* fp = Row(3);
    CDevice* dev = fp->NewDevice("D");
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 0, m_set, m_s));
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 1, m_set, m_s));
    ASSERT_TRUE(SetDevicePinShape(*dev, 1, m_set, m_t));
    ASSERT_EQ(dev->pasteShapes.GetOwnShape(1, m_set), m_t);

    // Before the merge the device sees S on pin 0 from the footprint, its own T on pin 1 and
    // nothing on pin 2. The other table brings one case for each: T over the inherited S, S over
    // the own T, and an entry in a set that neither table has on pin 2.
    CPasteShapeTable other;
    other.Resize(3);
    ASSERT_TRUE(other.SetShape(0, m_set, m_t));
    ASSERT_TRUE(other.SetShape(1, m_set, m_s));
    ASSERT_TRUE(other.SetShape(2, m_other, m_s));

    EXPECT_TRUE(MergeShapeTable(dev->pasteShapes, &fp->pasteShapes, other));
    EXPECT_EQ(dev->pasteShapes.GetOwnShape(0, m_set), m_t) << "an override over the footprint's S";
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(0, m_set), m_s);
    // The footprint holds S for this pin as well, yet the own entry is rewritten and not dropped.
    // It stays an entry of the device with the same shape as its parent's.
    EXPECT_EQ(dev->pasteShapes.GetOwnShape(1, m_set), m_s) << "the own entry takes the other's shape";
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(2, m_other), m_s) << "a new set goes to the parent";
    EXPECT_EQ(dev->pasteShapes.GetOwnShape(2, m_other), 0u);
    EXPECT_FALSE(MergeShapeTable(dev->pasteShapes, &fp->pasteShapes, other)) << "a second merge changes nothing";

    // This table has a pin count but no lists, so it brings no shapes. With 3 pins nothing
    // changes; with 2 the differing count alone makes the merge report a change.
    CPasteShapeTable bare;
    bare.pinCount = 3;
    EXPECT_FALSE(MergeShapeTable(dev->pasteShapes, &fp->pasteShapes, bare));
    bare.pinCount = 2;
    EXPECT_TRUE(MergeShapeTable(dev->pasteShapes, &fp->pasteShapes, bare)) << "the pin count changed";
}

TEST_F(PasteShapesTest, SingleDeviceShapesMoveToTheFootPrint)
{
    CFootPrint* fp = Row(2);
    CDevice* a = fp->NewDevice("A");
    // Written directly into the device's table, because SetDevicePinShape would send a shape in a
    // set nobody has to the footprint and leave nothing to move.
    ASSERT_TRUE(a->pasteShapes.SetShape(0, m_set, m_s));  // an own entry of the device only
    ASSERT_TRUE(SetFootPrintPinShape(*fp, 1, m_set, m_s));
    ASSERT_TRUE(SetDevicePinShape(*a, 1, m_set, m_t));
    CDevice* b = fp->NewDevice("B");
    EXPECT_FALSE(PromoteSingleDeviceShapes(*fp)) << "two devices";
    // A device marked as deleted no longer counts, so A becomes the single device of the
    // footprint.
    b->deleted = 1;
    // Pin 0's S is new to the footprint and pin 1's T replaces the footprint's S. The device's
    // table ends up empty, and the device still sees the same shapes as before, now by
    // inheritance.
    EXPECT_TRUE(PromoteSingleDeviceShapes(*fp));
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(0, m_set), m_s);
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(1, m_set), m_t);
    EXPECT_TRUE(IsShapeTableEmpty(a->pasteShapes));
    EXPECT_EQ(GetDevicePinShape(*a, 1, m_set), m_t);
}

// ---------------------------------------------------------------------------------------
// the paste aperture cache

// Pins with equal pads on one known side share the opening made for the first; a pin of side 5
// never does.
TEST_F(PasteShapesTest, PasteApertureIsMadeOnceAndShared)
{
    AddTriangleSet();

    CFootPrint* fp = Row(5, {4});
    // Pins 0 and 1 end up alike in pad and side. Pin 2 differs by its side, pin 3 by a placed pad
    // that is not defined, and pin 4 has no pad at all.
    for (int i = 0; i < 4; ++i)
        fp->pins[static_cast<size_t>(i)].side = PIN_SIDE_LEFT;
    fp->pins[2].side = PIN_SIDE_UNKNOWN;
    fp->pins[3].placedAperture = 10500;  // not defined
    for (int i = 0; i < 5; ++i)
        SetFootPrintPinShape(*fp, i, m_set, m_s);

    CStencilShape* found = nullptr;
    int error = -1;
    // Asked for pin 0 only, the call also stores the number in pin 1. The checks below read the
    // cache before pin 1 is asked for itself, since that call would fill it anyway.
    const int d = GetPinPasteAperture(*fp, 0, m_set, nullptr, &found, error);
    ASSERT_EQ(error, 0);
    ASSERT_GT(d, 0);
    EXPECT_EQ(found, m_library.shapeSets[0]->FindShape(m_s));
    EXPECT_EQ(fp->pins[0].pasteCacheDCode, d);
    EXPECT_EQ(fp->pins[1].pasteCacheDCode, d) << "same pad, same side";
    EXPECT_EQ(fp->pins[2].pasteCacheDCode, -1) << "an unknown side never shares";
    EXPECT_EQ(GetPinPasteAperture(*fp, 1, m_set, nullptr, &found, error), d) << "from the cache";

    // A result of -1 has two meanings, told apart by error: a nonzero code says the opening could
    // not be made, 0 says that the pin has none, as for pin 4.
    EXPECT_EQ(GetPinPasteAperture(*fp, 3, m_set, nullptr, &found, error), -1);
    EXPECT_EQ(error, 8) << "no placed pad";
    EXPECT_EQ(GetPinPasteAperture(*fp, 4, m_set, nullptr, &found, error), -1) << "no pad";
    EXPECT_EQ(error, 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GetPinPasteAperture(*fp, 0, m_other, nullptr, &found, error), -1) << "no shape in that set";
    EXPECT_EQ(GetPinPasteAperture(*fp, 9, m_set, nullptr, &found, error), -1) << "a bad index";

    CDevice* dev = fp->NewDevice("D");
    // The footprint's pin 0 was given the opening d above. The device's "NoPaste" must still win,
    // so the shape has to be settled for the device before a stored number is used.
    ASSERT_TRUE(SetDevicePinShape(*dev, 0, m_set, NoPasteShapeId()));
    EXPECT_EQ(GetPinPasteAperture(*fp, 0, m_set, dev, &found, error), -1) << "the device says no paste";
    EXPECT_EQ(GetPinPasteAperture(*fp, 1, m_set, dev, &found, error), d) << "the footprint's shape";
}

// The pin's side turns a directional opening: left, right and top each their own way, a bottom pin
// as a centre pin (the opening's own direction), an unknown side as the centre too.
TEST_F(PasteShapesTest, ThePinsSideTurnsADirectionalOpening)
{
    AddTriangleSet();
    // The comparisons at the end use positions in this array, so d[0] is the unturned centre
    // opening and d[1] to d[3] are left, right and top.
    const int sides[] = {PIN_SIDE_CENTER, PIN_SIDE_LEFT, PIN_SIDE_RIGHT, PIN_SIDE_TOP, PIN_SIDE_BOTTOM, PIN_SIDE_UNKNOWN};
    CFootPrint* fp = Row(6);
    for (int i = 0; i < 6; ++i) {
        fp->pins[static_cast<size_t>(i)].side = sides[i];
        SetFootPrintPinShape(*fp, i, m_set, m_s);
    }
    std::vector<int> d;
    for (int i = 0; i < 6; ++i) {
        CStencilShape* found = nullptr;
        int error = -1;
        d.push_back(GetPinPasteAperture(*fp, i, m_set, nullptr, &found, error));
        ASSERT_EQ(error, 0) << sides[i];
        ASSERT_GT(d.back(), 0) << sides[i];
    }
    // Equal numbers mean that the same aperture in the list is used. A triangle is needed for the
    // unequal pairs: a shape that looks the same after a turn could not show which way it was
    // turned.
    EXPECT_EQ(d[4], d[0]) << "bottom: unturned";
    EXPECT_EQ(d[5], d[0]) << "unknown: unturned";
    EXPECT_NE(d[1], d[0]);
    EXPECT_NE(d[2], d[0]);
    EXPECT_NE(d[3], d[0]);
    EXPECT_NE(d[1], d[2]);
    EXPECT_NE(d[1], d[3]);
    EXPECT_NE(d[2], d[3]);
}

// The footprint's smallest paste gap from its own openings: two triangles 2 mm apart are at least
// the gap between their boxes apart, a fixed gap gives its value, one opening gives none.
TEST_F(PasteShapesTest, MinPasteGapMeasuresTheFootPrintsOpenings)
{
    AddTriangleSet();
    CFootPrint* fp = m_library.NewFootPrint();
    fp->SetPins({PinAt(0, 0), PinAt(200000, 0)});
    for (int i = 0; i < 2; ++i) {
        fp->pins[static_cast<size_t>(i)].side = PIN_SIDE_LEFT;
        SetFootPrintPinShape(*fp, i, m_set, m_s);
    }
    // INT_MAX stands for no gap at all, so a caller must not take it for a measured distance.
    EXPECT_EQ(GetMinPasteGap(*fp, m_other, nullptr), INT_MAX) << "no openings in that set";
    const int gap = GetMinPasteGap(*fp, m_set, nullptr);
    CStencilShape* found = nullptr;
    int error = 0;
    const int d = GetPinPasteAperture(*fp, 0, m_set, nullptr, &found, error);
    ASSERT_GT(d, 0);
    const TRct<int> box = m_apertures.GetAt(d)->GetOutlineExtents();
    ASSERT_FALSE(box.IsEmpty());
    // Both openings are the same and their pins are 200000 apart, so their boxes are 200000 less
    // one box width apart. The triangles lie inside the boxes and can only be further apart than
    // that, but not further than the pins. A box 60000 wide would allow 140000 to 200000.
    EXPECT_GE(gap, 200000 - (box.x2 - box.x1));
    EXPECT_LE(gap, 200000);
    fp->SetFixedGap(m_set, 12345, 0, 1);
    EXPECT_EQ(GetMinPasteGap(*fp, m_set, nullptr), 12345);
}

// ---------------------------------------------------------------------------------------
// placement of the opening

// A 2.0 mm pad about the origin (100000 units a mm), a 1.0 x 0.5 mm opening, the pin at
// (0, 0), offset (1000, -2000).
TEST_F(PasteShapesTest, JustificationPlacesTheOpeningInThePad)
{
    // The pad reaches 100000 to each side and 60000 up and down. For code 1 the opening's centre
    // is at 100000 - 50000 = 50000, plus the offset 51000; for code 3 it is at 60000 - 25000 =
    // 35000, less 2000 gives 33000. Codes outside 1 to 9 return the pin's location without even
    // the offset.
    const TRct<int> pad(-100000, -60000, 100000, 60000);
    const TPt<int> at(0, 0), off(1000, -2000);
    const int w = 100000, h = 50000;
    struct Case {
        int code;
        TPt<int> expected;
    };
    const Case cases[] = {
        {1, {50000 + 1000, -2000}},   // 0.5 mm inside the right edge
        {2, {-50000 + 1000, -2000}},  // left
        {3, {1000, 35000 - 2000}},    // top
        {4, {1000, -35000 - 2000}},   // bottom
        {5, {-50000 + 1000, -35000 - 2000}},
        {6, {50000 + 1000, -35000 - 2000}},
        {7, {50000 + 1000, 35000 - 2000}},
        {8, {-50000 + 1000, 35000 - 2000}},
        {9, {1000, -2000}},
        {0, {0, 0}},
        {10, {0, 0}},
        {-1, {0, 0}},
    };
    for (const Case& c : cases) {
        const TPt<int> p = JustifiedPastePosition(c.code, at, off, pad, w, h);
        EXPECT_EQ(p.x, c.expected.x) << "code " << c.code;
        EXPECT_EQ(p.y, c.expected.y) << "code " << c.code;
    }
    // halves are integer divisions, and codes 1-4 keep the location on the other axis
    const TPt<int> odd = JustifiedPastePosition(1, TPt<int>(7, 9), TPt<int>(0, 0), pad, 3, 3);
    // Half of 3 is 1 in integers, so x is 99999. The location's x of 7 plays no part, since code 1
    // takes x from the pad's edge.
    EXPECT_EQ(odd.x, 100000 - 1);
    EXPECT_EQ(odd.y, 9);
}

// ---------------------------------------------------------------------------------------
// the minimum paste gap

TEST_F(PasteShapesTest, FixedGapGivesTheMinimumPasteGap)
{
    // openings 0.3 mm apart edge to edge, measured as the x distance
    const auto place = [](int pin, PastePlace& p) {
        // The placer fills in where a pin's opening is and returns whether it has one. Its spacing
        // of 30000 replaces the 50000 of Row, so the measured values below depend on the placer
        // and not on the pins' locations.
        p.dcode = kPasteTestPad;
        p.at = TPt<int>(pin * 30000, 0);
        return true;
    };
    const auto distance = [](const PastePlace& a, const PastePlace& b) { return std::abs(b.at.x - a.at.x); };

    CFootPrint* two = Row(2);
    EXPECT_EQ(MinPasteGap(*two, m_set, place, distance), 30000) << "measured";
    // The fixed gap belongs to the pair of pins 0 and 1 in one set. It takes the place of the
    // measured 30000 there, while the other set goes on measuring.
    two->SetFixedGap(m_set, 10000, 0, 1);
    EXPECT_EQ(MinPasteGap(*two, m_set, place, distance), 10000) << "the fixed gap of 0.1 mm";
    EXPECT_EQ(MinPasteGap(*two, m_other, place, distance), 30000) << "another set's gap does not count";
    EXPECT_EQ(FindFixedGap(*two, m_set, 1), &two->fixedGaps.front());
    EXPECT_EQ(FindFixedGap(*two, m_other, 1), nullptr);

    CFootPrint* one = Row(1);
    // A single opening forms no pair, so there is nothing to measure.
    EXPECT_EQ(MinPasteGap(*one, m_set, place, distance), INT_MAX);

    // a pin with a fixed gap is never measured as the second of a pair
    CFootPrint* three = Row(3);
    // Pins 1 and 2 both belong to the fixed gap, and each pair, 0-1, 0-2 and 1-2, has one of them
    // as its second pin. No distance is measured, so the result is 50000 although pins 0 and 1 are
    // placed only 30000 apart.
    three->SetFixedGap(m_set, 50000, 1, 2);
    EXPECT_EQ(MinPasteGap(*three, m_set, place, distance), 50000);

    // pins the placer passes over are not measured
    const auto noneBut = [](int pin, PastePlace& p) {
        // The position is filled in even for the pins that are refused, so the search must go by
        // the returned value. Only pin 2 is accepted, which leaves no pair.
        p.at = TPt<int>(pin * 30000, 0);
        return pin == 2;
    };
    EXPECT_EQ(MinPasteGap(*Row(3), m_set, noneBut, distance), INT_MAX);
}

TEST_F(PasteShapesTest, NoPasteSymbolOfATinyPinIsSizedForTheDefault)
{
    struct Case {
        TRct<int> extents;
        int expected;
    };
    // The smaller side decides, and the size jumps at the threshold: 2539 is below 2540 and
    // becomes 25400, while 2540 is kept as it is.
    const Case cases[] = {
        {{-50, -50, 50, 50}, 25400},           // 1 um wide
        {{0, 0, 2539, 100000}, 25400},         // just below the threshold
        {{0, 0, 2540, 100000}, 2540},          // at it
        {{0, 0, 100000, 60000}, 60000},        // the smaller side
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoPasteSymbolSize(c.extents), c.expected) << c.extents.x2 - c.extents.x1;
}

}  // namespace
