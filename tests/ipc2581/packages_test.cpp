// Packages, pins and components as read, and the footprints and components the step build makes.
#include "BuildTestSupport.h"
#include "libs/ipc2581/Packages.h"

#include <algorithm>

using namespace ipctest;
using Packages = Ipc2581Test;

namespace {

// Checks packages, pins, markings and components at two stages: the feature records the reader
// leaves on a step, and the footprints and components that Build makes of them in the domain. A
// test commonly reads a text with Built, looks at the step's records, then calls Build and finds
// the results by name. Some tests drive a pin handler or CreateFootprint directly instead. The
// helpers turn the library's lists and iterators into plain vectors or a single pointer. Lengths
// are 100000 units to the millimetre and angles are thousandths of a degree.
std::vector<Mivvet::CPackageFeature*> PackagesOf(Mivvet::COffspringStep* s)
{
    std::vector<Mivvet::CPackageFeature*> out;
    for (Mivvet::CFeature* f : s->packageFeatures)
        if (auto* p = dynamic_cast<Mivvet::CPackageFeature*>(f))
            out.push_back(p);
    return out;
}

// Keeps the order in which the footprint hands out its pins, since the tests pick pins by index.
// The footprint must not be null.
std::vector<pxdb::CFootprintPin*> PinsOf(pxdb::CFootprint* fp)
{
    std::vector<pxdb::CFootprintPin*> out;
    for (auto p = fp->GetFirstFootprintPin(); p; ++p)
        out.push_back(*p);
    return out;
}

// Gives the first pad of the pin's stack. A null pin, a pin without a stack and an empty stack all
// give null, so a caller needs just one check on the result.
pxdb::CNamedEntity* PadOf(pxdb::CFootprintPin* pin)
{
    const pxdb::CPadStack* stack = pin ? pin->GetPadStack() : nullptr;
    if (!stack)
        return nullptr;
    // The iterator tests false when the stack has no pad, and must not be dereferenced then.
    auto it = const_cast<pxdb::CPadStack*>(stack)->GetFirstPad();
    return it ? *it : nullptr;
}

}  // namespace

// The pin-one orientation and the comment are taken from revision B on. The name, type, height and
// pickup point are read for every revision in the table, the empty one included.
TEST_F(Packages, PackageAttributesByRevision)
{
    const std::string step = "<Step name=\"s\">"
                             "<Package name=\"P1\" type=\"SOIC\" pinOne=\"1\" pinOneOrientation=\"UPPER_CENTER\" "
                             "comment=\"c\" height=\"0.5\"><PickupPoint x=\"1\" y=\"-1\"/></Package>"
                             "<Package name=\"P2\" pinOneOrientation=\"lower_left\"/></Step>";
    // One text is read under each revision, so a difference between the rows comes from the
    // revision alone.
    const struct {
        const char* revision;
        bool read;
    } cases[] = {{"", false}, {"A", false}, {"B", true}, {"C", true}};
    for (const auto& c : cases) {
        Built b(RevDoc(c.revision, step));
        const auto packages = PackagesOf(b.h().FindStep(StringId("s")));
        ASSERT_EQ(packages.size(), 2u) << c.revision;
        EXPECT_EQ(packages[0]->name, "P1");
        EXPECT_EQ(packages[0]->type, "SOIC");
        EXPECT_EQ(packages[0]->height, 50000);
        EXPECT_EQ(packages[0]->pickupX, 100000);
        EXPECT_EQ(packages[0]->pickupY, -100000);
        // Both are numbers in which 0 stands for nothing read, so the comparison with 0 shows
        // whether the attribute was taken.
        EXPECT_EQ(packages[0]->pinOneOrientation != 0, c.read) << c.revision;
        EXPECT_EQ(packages[0]->comment != 0, c.read) << c.revision;
        ASSERT_TRUE(b.Build("s"));
        auto* fp = NamedObject<pxdb::CFootprint>(b.d(), "P1");
        ASSERT_NE(fp, nullptr);
        // 7 is the code of UPPER_CENTER. Where the attribute is not read, the footprint keeps 0.
        EXPECT_EQ(fp->GetPinOneOrientation(), c.read ? 7 : 0) << c.revision;
        EXPECT_STREQ(StringPtr(fp->GetPinOneName()), "1");
        EXPECT_EQ(fp->GetInsertionPoint(), TPt<int>(100000, -100000));
        EXPECT_EQ(fp->GetHeight(), 50000);
        EXPECT_EQ(NamedObject<pxdb::CFootprint>(b.d(), "P2")->GetPinOneOrientation(), 0);  // exact letters
    }
}

// These words are matched by exact letters: another case gives 0, or PM_UNKNOWN for a mount word,
// not an error.
TEST_F(Packages, OrientationAndMountWords)
{
    const struct {
        const char* word;
        int code;
    } orientations[] = {{"LOWER_LEFT", 1}, {"CENTER", 6},     {"UPPER_CENTER", 7},
                        {"OTHER", 12},     {"lower_left", 0}, {"", 0}};
    for (const auto& o : orientations)
        EXPECT_EQ(Mivvet::PinOneOrientationCode(o.word), o.code) << o.word;
    EXPECT_EQ(Mivvet::PinMountCode("THRU"), pxdb::CFootprintPin::PM_THROUGH_HOLE);
    EXPECT_EQ(Mivvet::PinMountCode("SURFACE"), pxdb::CFootprintPin::PM_SMT);
    EXPECT_EQ(Mivvet::PinMountCode("BLIND"), pxdb::CFootprintPin::PM_PRESS_FIT);
    EXPECT_EQ(Mivvet::PinMountCode("Thru"), pxdb::CFootprintPin::PM_UNKNOWN);
    // MarkingUsageCode takes string ids, not text, and the names are registered before it is
    // asked.
    Mivvet::RegisterNames();
    EXPECT_EQ(Mivvet::MarkingUsageCode(StringId("REFDES")), 1);
    EXPECT_EQ(Mivvet::MarkingUsageCode(StringId("PIN_ONE")), 6);
    EXPECT_EQ(Mivvet::MarkingUsageCode(StringId("RefDes")), 0);
    // NONE has the same code as a word that is not known, so the code cannot tell the two apart.
    EXPECT_EQ(Mivvet::MarkingUsageCode(StringId("NONE")), 0);
}

// Follows four pins from record to footprint: two surface pins that share a square, one with a
// primitive of its own, and one whose type word is known to neither the shape rule nor the mount
// rule.
TEST_F(Packages, PinsWithoutAperturesShareDerivedOnes)
{
    const std::string step = "<Step name=\"s\"><Package name=\"P\">"
                             "<Pin number=\"1\" type=\"surface\"><Xform rotation=\"-370\"/><Location x=\"1\"/></Pin>"
                             "<Pin number=\"2\" name=\"B\" type=\"SURFACE\"/>"
                             "<Pin number=\"3\" type=\"THRU\"><StandardPrimitiveRef id=\"R\"/></Pin>"
                             "<Pin number=\"4\" type=\"Thru\"/>"
                             "</Package></Step>";
    // R is 50 by 30, so the pad made for pin 3 shows which of the two sides is used.
    Built b(RevDoc("C", step), [](Built& x) { x.Rect("R", 2, 50, 30); });
    const auto packages = PackagesOf(b.h().FindStep(StringId("s")));
    ASSERT_EQ(packages.size(), 1u);
    const auto& pins = packages[0]->pins;
    ASSERT_EQ(pins.size(), 4u);
    ASSERT_NE(pins[0]->aperture, nullptr);
    // Pin 1 says "surface" and pin 2 "SURFACE", yet they share an aperture: the choice of shape
    // ignores case, unlike PinMountCode.
    EXPECT_EQ(pins[0]->aperture, pins[1]->aperture);  // the same shape and size: one aperture
    EXPECT_STREQ(StringPtr(pins[0]->aperture->GetName()), "D10");
    // Shapes in the database's codes, which the design writer reads: a surface pin's square is
    // its rectangle of equal sides, the other types' pins are round.
    auto* square = dynamic_cast<pxdb::CPrimitive*>(pins[0]->aperture->GetEntity());
    EXPECT_EQ(square->GetShape(), pxdb::CPrimitive::PS_RECTANGLE);
    // 25400 units are 0.254 mm, which is 10 mil.
    EXPECT_EQ(square->GetWidth(), 25400);
    EXPECT_EQ(square->GetHeight(), 25400);
    // Whole turns are taken off: -370 degrees becomes -10, not 350.
    EXPECT_EQ(pins[0]->placement.rotation, -10000);  // the sign kept
    EXPECT_EQ(pins[0]->location, TPt<int>(100000, 0));
    // The name is shown when the pin has one. Pin 1 has none, and its footprint pin is called by
    // its number.
    EXPECT_EQ(pins[1]->DisplayName(), "B");
    EXPECT_STREQ(StringPtr(pins[3]->aperture->GetName()), "D11");  // round for other types
    EXPECT_EQ(dynamic_cast<pxdb::CPrimitive*>(pins[3]->aperture->GetEntity())->GetShape(), pxdb::CPrimitive::PS_CIRCLE);

    // No land pattern: a round pad of the smaller size per pin, the mount type of its own word.
    ASSERT_TRUE(b.Build("s"));
    auto* fp = NamedObject<pxdb::CFootprint>(b.d(), "P");
    ASSERT_NE(fp, nullptr);
    const auto fpins = PinsOf(fp);
    ASSERT_EQ(fpins.size(), 4u);
    EXPECT_STREQ(StringPtr(fpins[0]->GetName()), "1");
    EXPECT_STREQ(StringPtr(fpins[1]->GetName()), "B");
    EXPECT_EQ(fpins[0]->GetOrg(), TPt<int>(100000, 0));
    EXPECT_EQ(fpins[0]->GetLoc().GetAngle(), -10000);
    EXPECT_EQ(fpins[2]->GetMountType(), pxdb::CFootprintPin::PM_THROUGH_HOLE);
    // "Thru" fails the exact match of the mount words, though the pin still got its round
    // aperture.
    EXPECT_EQ(fpins[3]->GetMountType(), pxdb::CFootprintPin::PM_UNKNOWN);
    EXPECT_EQ(fpins[1]->GetMountType(), pxdb::CFootprintPin::PM_SMT);
    // PadOf may give null, and a dynamic_cast of null is null, so the one assertion below covers a
    // missing pad as well as one of another type.
    auto* pad = dynamic_cast<pxdb::CPrimitive*>(PadOf(fpins[2]));
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(StringPtr(pad->GetName()), "3");
    // The smaller side of the 50 by 30 rectangle is the diameter, so the round pad stays within
    // the pin's shape.
    EXPECT_EQ(pad->GetWidth(), 30);
    EXPECT_EQ(pad->GetHeight(), 30);
    EXPECT_EQ(pad->GetShape(), pxdb::CPrimitive::PS_CIRCLE);
    EXPECT_EQ(pad->GetLayer(), -1);
    EXPECT_NE(UserProp(pad, "^SequenceNumber"), "<none>");
}

// Feeds an outline straight to the pin handler. The pin takes the size of the outline's box, and
// the centre of the box is added to its location.
TEST_F(Packages, PinOutlineGivesTheApertureAndMovesThePin)
{
    Built b(RevDoc("C", "<Step name=\"s\"/>"));
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    pxdb::CAperture* stroke = b.Circle("L", 100);
    // The parent of both pin handlers. Their pins gather in its record, so it has to outlive the
    // loop.
    Mivvet::CPackageElementHandler package(StepContext(b.h(), s));
    const struct {
        const char* type;
        int shape;
    } cases[] = {{"SURFACE", 2}, {"THRU", 3}};
    // The first pin is added to the record before the second, so the index of a pin is also the
    // index of its row in the table.
    for (const auto& c : cases) {
        Mivvet::CHandlerContext pc = StepContext(b.h(), s, &package);
        // The type has to be in the attributes before the handler is made from this context.
        pc.attributes.Add(StringId("type"), c.type);
        Mivvet::CPinElementHandler pin(pc);
        // The location is set before the outline arrives, and the outline's centre must add to it,
        // not replace it.
        pin.SetLocation(TPt<int>(10, 20));
        Mivvet::CPolylineFeature outline;  // 1 mm by 0.5 mm around (100000, 0)
        outline.aperture = stroke;
        for (const TPt<int>& p :
             {TPt<int>(50000, -25000), TPt<int>(150000, -25000), TPt<int>(150000, 25000), TPt<int>(50000, 25000)})
            outline.corners.emplace_back(p);
        pin.AddPolyline(outline);
        // The end of the element hands the pin to the package. Without this call the record
        // checked below would stay empty.
        ASSERT_TRUE(pin.OnEnd());
    }
    const auto& pins = package.GetRecord()->pins;
    ASSERT_EQ(pins.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto* prim = dynamic_cast<pxdb::CPrimitive*>(pins[(std::size_t)i]->aperture->GetEntity());
        ASSERT_NE(prim, nullptr);
        EXPECT_EQ((int)prim->GetShape(), cases[i].shape);
        // The box runs from 50000 to 150000 in x and from -25000 to 25000 in y. The stroke of 100
        // is not added to either side.
        EXPECT_EQ(prim->GetWidth(), 100000);
        EXPECT_EQ(prim->GetHeight(), 50000);
        // The centre (100000, 0) plus the location (10, 20).
        EXPECT_EQ(pins[(std::size_t)i]->location, TPt<int>(100010, 20));
    }
}

// With a land pattern the footprint's pins come from its pads, and the Pin elements only lend
// their mount type. Two Pin elements and one usable pad thus make one footprint pin.
TEST_F(Packages, LandPatternPinsAndDrawings)
{
    const std::string step =
        "<Layer name=\"TOP\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>"
        "<Step name=\"s\"><Package name=\"P\">"
        "<LandPattern><Pad padstackDefRef=\"PS1\"><Xform xOffset=\"0.1\" rotation=\"90\"/><Location x=\"1\" y=\"0\"/>"
        "<StandardPrimitiveRef id=\"C\"/><PinRef pin=\"1\" title=\"T1\"/></Pad>"
        "<Pad><PinRef pin=\"2\"/></Pad></LandPattern>"  // no primitive: no pad
        "<Pin number=\"1\" type=\"THRU\"/><Pin number=\"1\" type=\"SURFACE\"/>"
        "<SilkScreen><Marking markingUsage=\"PARTNAME\"/></SilkScreen>"
        "<SilkScreen><Marking markingUsage=\"REFDES\"><Location x=\"1\" y=\"2\"/><Xform rotation=\"180\"/>"
        "<StandardPrimitiveRef id=\"C\"/></Marking></SilkScreen>"
        "<AssemblyDrawing><Marking markingUsage=\"RefDes\"/></AssemblyDrawing>"
        "</Package></Step>";
    // C is 500 across and is used both by the pad and by the marking, so the copies made of it can
    // be told from the reader's own entry.
    Built b(RevDoc("B", step), [](Built& x) { x.Circle("C", 500); });
    const auto packages = PackagesOf(b.h().FindStep(StringId("s")));
    ASSERT_EQ(packages.size(), 1u);
    const Mivvet::CPackageFeature& p = *packages[0];
    ASSERT_EQ(p.pads.size(), 1u);
    ASSERT_EQ(p.silkMarkings.size(), 1u);  // the later drawing replaces the earlier
    EXPECT_EQ(p.silkMarkings[0].usage, 1);
    EXPECT_EQ(p.silkMarkings[0].location, TPt<int>(100000, 200000));
    EXPECT_EQ(p.silkMarkings[0].placement.GetAngle(), 180000);
    // "RefDes" is no known usage word, but the marking is still kept, with the usage 0.
    ASSERT_EQ(p.assemblyMarkings.size(), 1u);
    EXPECT_EQ(p.assemblyMarkings[0].usage, 0);

    ASSERT_TRUE(b.Build("s"));
    auto* fp = NamedObject<pxdb::CFootprint>(b.d(), "P");
    ASSERT_NE(fp, nullptr);
    const auto pins = PinsOf(fp);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_STREQ(StringPtr(pins[0]->GetName()), "1");
    EXPECT_STREQ(StringPtr(pins[0]->GetTitle()), "T1");
    EXPECT_STREQ(StringPtr(pins[0]->GetPadstackDefRef()), "PS1");
    // The Location and the Xform's offset are held apart: 1 mm is the pin's origin and 0.1 mm
    // belongs to its placement. Adding them up here would count the offset twice when the
    // placement is applied.
    EXPECT_EQ(pins[0]->GetOrg(), TPt<int>(100000, 0));
    EXPECT_EQ(pins[0]->GetLoc().GetOrigin(), TPt<int>(10000, 0));
    EXPECT_EQ(pins[0]->GetLoc().GetAngle(), 90000);
    EXPECT_EQ(pins[0]->GetMountType(), pxdb::CFootprintPin::PM_SMT);  // the last matching pin
    auto* pad = dynamic_cast<pxdb::CPrimitive*>(PadOf(pins[0]));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetWidth(), 500);
    EXPECT_NE(pad, b.h().FindPrimitiveAperture(StringId("C"))->GetEntity());  // the domain's copy
    // The marking is drawn by the domain's own copy of the aperture.
    auto m = fp->GetFirstSilkMarking();
    ASSERT_TRUE(m);
    // A marking's object can be of more than one type. One that draws a primitive holds an
    // aperture, and one that draws a path holds a polygon.
    auto* ap = dynamic_cast<pxdb::CAperture*>(m->object);
    ASSERT_NE(ap, nullptr);
    EXPECT_NE(ap, b.h().FindPrimitiveAperture(StringId("C")));
    EXPECT_TRUE(b.d()->GetObjTable().Contains(ap));
    // The shape inside the copied aperture must be the domain's as well, or the copy would still
    // point into the reader's data.
    EXPECT_TRUE(b.d()->GetObjTable().Contains(ap->GetEntity()));
}

// One Marking element can give several records, one for each thing it draws, and all carry its
// usage and place.
TEST_F(Packages, AMarkingKeepsEveryElementItDraws)
{
    // KiCad's QFN markings: a UserSpecial holding a UserSpecial and a polyline, a reference to a
    // user entry, and a reference to an entry the file lacks.
    const std::string step =
        "<Step name=\"s\"><Package name=\"P\"><SilkScreen>"
        "<Marking markingUsage=\"POLARITY_MARKING\"><UserSpecial><UserSpecial>"
        "<Line startX=\"0\" startY=\"0\" endX=\"1\" endY=\"0\"/></UserSpecial>"
        "<Polyline><PolyBegin x=\"0\" y=\"1\"/><PolyStepSegment x=\"1\" y=\"1\"/></Polyline>"
        "</UserSpecial><Location x=\"2\" y=\"3\"/></Marking>"
        "<Marking markingUsage=\"PIN_ONE\"><UserPrimitiveRef id=\"C\"/></Marking>"
        "<Marking markingUsage=\"REFDES\">\n<UserPrimitiveRef id=\"missing\"/></Marking>"
        "</SilkScreen></Package></Step>";
    Built b(RevDoc("C", step), [](Built& x) { x.Circle("C", 500); });
    const auto packages = PackagesOf(b.h().FindStep(StringId("s")));
    ASSERT_EQ(packages.size(), 1u);
    const auto& marks = packages[0]->silkMarkings;
    // Three elements give four records: the inner line and the polyline of the first, then one
    // each for the other two.
    ASSERT_EQ(marks.size(), 4u);
    // A record holds either a path or an aperture. The last one holds neither, because its
    // reference names no entry, but it keeps its place in the list and its usage.
    const struct {
        int usage;
        bool path;
        bool aperture;
    } cases[] = {{4, true, false}, {4, true, false}, {6, false, true}, {1, false, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(marks[i].usage, cases[i].usage) << i;
        EXPECT_EQ(marks[i].hasPath, cases[i].path) << i;
        EXPECT_EQ(marks[i].aperture != nullptr, cases[i].aperture) << i;
    }
    // Each drawn element has the marking's place, wherever the Location stands.
    EXPECT_EQ(marks[0].location, TPt<int>(200000, 300000));
    EXPECT_EQ(marks[1].location, TPt<int>(200000, 300000));
    EXPECT_EQ(marks[0].path.corners.size(), 2u);
    EXPECT_EQ(marks[1].path.corners.size(), 2u);
    // The line starts at (0, 0) and the polyline at (0, 100000), so the two records are not the
    // same path taken twice.
    EXPECT_NE(marks[0].path.corners[0].GetLoc(), marks[1].path.corners[0].GetLoc());
    // What the file lacks is said once, with the line of the reference.
    pxdb::CPcbDomain* domain = b.h().FindStep(StringId("s"))->domain;
    // The line number in the message depends on the line break in front of this reference and on
    // those RevDoc writes before the step. A change to either changes the expected text.
    EXPECT_TRUE(HasLog(domain, "UserPrimitiveRef id \"missing\" on line 3 names no entry of the file's dictionaries; "
                               "what it draws is left out."))
        << testing::PrintToString(LogOf(domain));
}

// Fills a package record by hand and makes a footprint of it, so that the outline, both kinds of
// drawing and a path marking can be checked without a file.
TEST_F(Packages, FootprintOutlineAndDrawingPolygons)
{
    Built b(RevDoc("C", "<Step name=\"s\"/>"));
    // The step is empty and is built only so that there is a domain for the footprint's objects.
    ASSERT_TRUE(b.Build("s"));
    pxdb::CAperture* square = b.Rect("SQ", 2, 300, 300);
    Mivvet::CPackageFeature p;
    p.name = "P";
    // The last corner repeats the first. All four are kept in the polygon, and it counts as
    // closed.
    for (const TPt<int>& c : {TPt<int>(0, 0), TPt<int>(10, 0), TPt<int>(10, 10), TPt<int>(0, 0)})
        p.outline.corners.emplace_back(c);
    Mivvet::CPackagePath open;
    // Two corners that do not meet leave the path open. One path is used for the silk screen, the
    // assembly drawing and the marking, which lets the test below see whether their contexts are
    // shared.
    open.corners = {pxdb::CPolyCrn(TPt<int>(0, 0)), pxdb::CPolyCrn(TPt<int>(5, 5))};
    open.end = 2;
    open.width = open.height = 300;
    p.silkPaths.push_back(open);
    p.assemblyPaths.push_back(open);
    Mivvet::CPackageMarkingRecord mark;
    mark.hasPath = true;
    mark.path = open;
    p.assemblyMarkings.push_back(mark);
    (void)square;
    pxdb::CFootprint* fp = b.h().CreateFootprint(p, -1);
    ASSERT_NE(fp, nullptr);
    auto shape = fp->GetFirstShape();
    ASSERT_TRUE(shape);
    auto* outline = dynamic_cast<pxdb::CPolygon*>(*shape);
    ASSERT_NE(outline, nullptr);
    EXPECT_STREQ(StringPtr(outline->GetName()), "P_Outline");
    EXPECT_EQ(outline->CornerCount(), 4);
    EXPECT_TRUE(outline->IsClosed());
    EXPECT_EQ(outline->GetLayer(), -1);
    const pxdb::CContext* ctx = outline->GetContext();
    ASSERT_NE(ctx, nullptr);
    // The record gives the outline no width. It is drawn 2540 units wide, which is 0.0254 mm or 1
    // mil, while the drawings keep their own 300.
    EXPECT_EQ(ctx->GetLineWidth(), 2540);
    EXPECT_EQ(ctx->GetLineHeight(), 2540);
    auto silk = fp->GetFirstSilkPolygon();
    ASSERT_TRUE(silk);
    EXPECT_FALSE((*silk)->IsClosed());
    EXPECT_EQ((*silk)->GetContext()->GetLineWidth(), 300);
    auto assembly = fp->GetFirstAssemblyPolygon();
    ASSERT_TRUE(assembly);
    // The same line is one line context and one context of the domain.
    EXPECT_EQ((*silk)->GetContext(), (*assembly)->GetContext());
    auto m = fp->GetFirstAssemblyMarking();
    ASSERT_TRUE(m);
    EXPECT_NE(dynamic_cast<pxdb::CPolygon*>(m->object), nullptr);
    // The footprint is added to the domain by the test itself, after the checks.
    ASSERT_TRUE(b.d()->AddObject(fp));
}

// Each component tries another way to find its layer, mount type or height, and U4 names a package
// that does not exist.
TEST_F(Packages, ComponentsPlacePackages)
{
    // The conductors are numbered in the order they stand here: TOP is 1, BOT 2 and INNER 3. The
    // numbers expected below change if these lines are moved.
    const std::string step =
        "<Layer name=\"TOP\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>"
        "<Layer name=\"BOT\" layerFunction=\"CONDUCTOR\" side=\"BOTTOM\"/>"
        "<Layer name=\"INNER\" layerFunction=\"CONDUCTOR\" side=\"INTERNAL\"/>"
        "<Layer name=\"CB\" layerFunction=\"COMPONENT_BOTTOM\" side=\"BOTTOM\"/>"
        "<Layer name=\"CT\" layerFunction=\"COMPONENT_TOP\" side=\"TOP\"/>"
        "<Layer name=\"ASM\" layerFunction=\"DOCUMENT\" side=\"BOTTOM\"/>"
        "<Step name=\"s\">"
        "<Package name=\"P\" height=\"0.015\"><Pin number=\"1\" type=\"surface\"/></Package>"
        "<Package name=\"Q\" height=\"0.001\"/>"
        "<Package name=\"Q\" height=\"0.002\"/>"
        "<Component refDes=\"U1\" packageRef=\"P\" part=\"PN\" layerRef=\"CT\" mountType=\"THMT\" height=\"0\" "
        "weight=\"0.2\" standoff=\"0.01\"><Xform rotation=\"90.5\" mirror=\"true\"/><Location x=\"1\" y=\"2\"/>"
        "<NonstandardAttribute name=\"X\" value=\"Y\"/></Component>"
        "<Component refDes=\"U2\" packageRef=\"Q\" layerRef=\"CB\" mountType=\"SMT\" height=\"0.0003\"/>"
        "<Component refDes=\"U3\" packageRef=\"Q\" layerRef=\"ASM\" mountType=\"other\"/>"
        "<Component refDes=\"U4\" packageRef=\"NONE\" layerRef=\"CT\"/>"
        "<Component refDes=\"U5\" packageRef=\"Q\" layerRef=\"UNKNOWN\"/>"
        "<Component refDes=\"U6\" packageRef=\"Q\" layerRef=\"INNER\"/>"
        "</Step>";
    Built b(RevDoc("C", step));
    ASSERT_TRUE(b.Build("s"));
    pxdb::CPcbDomain* d = b.d();
    // Packages are not merged by name: P and both of the Q packages become footprints. A component
    // that asks for Q gets the later one.
    EXPECT_EQ(ObjectsOf<pxdb::CFootprint>(d).size(), 3u);  // both packages named Q
    EXPECT_EQ(ObjectsOf<pxdb::CComp>(d).size(), 5u);  // U4's package is not there
    // The build uses up the component records, so they cannot be read from the step after it.
    EXPECT_TRUE(b.h().FindStep(StringId("s"))->componentFeatures.empty());

    auto* u1 = NamedObject<pxdb::CComp>(d, "U1");
    ASSERT_NE(u1, nullptr);
    EXPECT_STREQ(StringPtr(u1->GetRefDes()), "U1");
    EXPECT_STREQ(StringPtr(u1->GetPartName()), "PN");
    EXPECT_EQ(u1->GetMountType(), 1);  // THMT, then the package's surface pin
    EXPECT_EQ(u1->GetPartHeight(), 1500);  // the package's, for a height of 0
    // Weight is scaled like a length: 0.2 becomes 20000.
    EXPECT_EQ(u1->GetWeight(), 20000);
    EXPECT_EQ(u1->GetStandoff(), 1000);
    EXPECT_EQ(u1->GetLoc().GetOrigin(), TPt<int>(100000, 200000));
    EXPECT_EQ(u1->GetLoc().GetAngle(), 90500);
    EXPECT_TRUE(u1->GetLoc().IsMirrored());
    EXPECT_EQ(u1->GetLayer(), 1);  // the top conductor
    // The attribute X is stored under its name with "daz" in front.
    EXPECT_EQ(UserProp(u1, "dazX"), "Y");
    EXPECT_STREQ(StringPtr(u1->GetFootprint()->GetName()), "P");

    auto* u2 = NamedObject<pxdb::CComp>(d, "U2");
    EXPECT_EQ(u2->GetLayer(), 2);  // COMPONENT_BOTTOM: the bottom conductor
    EXPECT_EQ(u2->GetMountType(), 1);
    // A height of its own wins over the package's: 0.0003 mm is 30 units, where the package has
    // 200.
    EXPECT_EQ(u2->GetPartHeight(), 30);
    EXPECT_EQ(u2->GetFootprint()->GetHeight(), 200);  // the later Q
    auto* u3 = NamedObject<pxdb::CComp>(d, "U3");
    // The lower-case "other" gives 7, and so does not fall back to the surface type that U1 and U2
    // have.
    EXPECT_EQ(u3->GetMountType(), 7);
    EXPECT_EQ(u3->GetLayer(), 2);  // side BOTTOM
    // A layer name the file does not define still leaves a component, placed on layer 0.
    EXPECT_EQ(NamedObject<pxdb::CComp>(d, "U5")->GetLayer(), 0);  // no layer
    EXPECT_EQ(NamedObject<pxdb::CComp>(d, "U6")->GetLayer(), 3);  // an inner conductor keeps its part
}

// A component on a DRAWING layer is turned into pad features while the step is read, so this test
// needs no Build.
TEST_F(Packages, ComponentsOnDrawingLayersAreDrawn)
{
    const std::string step = "<Layer name=\"CT\" layerFunction=\"COMPONENT_TOP\"/>"
                             "<Layer name=\"DR\" layerFunction=\"DRAWING\"/>"
                             "<Step name=\"s\"><Package name=\"P\">"
                             "<LandPattern><Pad><Location x=\"1\" y=\"0\"/><StandardPrimitiveRef id=\"C\"/></Pad>"
                             "</LandPattern><Pin number=\"1\"><Location x=\"0\" y=\"1\"/>"
                             "<Xform rotation=\"10\"/></Pin></Package>"
                             "<Component refDes=\"A\" packageRef=\"P\" layerRef=\"CT\"/>"
                             "<Component refDes=\"B\" packageRef=\"P\" layerRef=\"DR\"><Xform rotation=\"90\"/>"
                             "<Location x=\"10\" y=\"0\"/></Component></Step>";
    Built b(RevDoc("C", step), [](Built& x) { x.Circle("C", 500); });
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    // Pads are picked out of the step's mixed feature list in order, the land pattern's before the
    // pin's.
    std::vector<Mivvet::CPadFeature*> pads;
    for (Mivvet::CFeature* f : s->features)
        if (auto* p = dynamic_cast<Mivvet::CPadFeature*>(f))
            pads.push_back(p);
    ASSERT_EQ(pads.size(), 2u);  // B's land-pattern pad and pin; A is not drawn
    // The pad at (1, 0) mm turns by 90 degrees to (0, 1) and then moves by (10, 0) to (10, 1).
    // Moving before turning would give another place.
    EXPECT_EQ(pads[0]->location, TPt<int>(1000000, 100000));
    EXPECT_EQ(pads[0]->layer, 0u);  // the pad keeps its own layer (none)
    // The pin at (0, 1) mm turns to (-1, 0) and moves to (9, 0).
    EXPECT_EQ(pads[1]->location, TPt<int>(1000000 - 100000, 0));
    // Unlike the pad, the pin takes the layer of the component.
    EXPECT_STREQ(StringPtr(pads[1]->layer), "DR");
    // The pin's own 10 degrees and the component's 90 add up to 100.
    EXPECT_EQ(pads[1]->placement.rotation, 100000);
    // The pin names no primitive, so this is an aperture derived for it.
    EXPECT_NE(pads[1]->aperture, nullptr);
}

// The package has two pins with an Outline, yet the message comes once. The memory of having said
// it outlives the reader and its domain.
TEST_F(Packages, DeprecatedPinOutlinesAreReportedOncePerSession)
{
    const std::string step = "<Step name=\"s\"><Package name=\"P\"><Pin number=\"1\"><Outline/></Pin>"
                             "<Pin number=\"2\"><Outline/></Pin></Package></Step>";
    const std::string text = "Deprecated 'Outline' found in Pin definition of one or more Packages.";
    // Counts log lines equal to the whole message, so a change of its wording shows up as a count
    // of 0.
    auto count = [&](pxdb::CPcbDomain* d) {
        const auto log = LogOf(d);
        return std::count(log.begin(), log.end(), text);
    };
    {
        Built b(RevDoc("C", step));
        ASSERT_TRUE(b.Build("s"));
        EXPECT_EQ(count(b.d()), 1);
    }
    {
        Built b(RevDoc("C", step));
        ASSERT_TRUE(b.Build("s"));
        EXPECT_EQ(count(b.d()), 0);  // said already in this session
    }
    // Clears what the session remembers, and the same text is reported again.
    ResetSession();
    Built b(RevDoc("C", step));
    ASSERT_TRUE(b.Build("s"));
    EXPECT_EQ(count(b.d()), 1);
}
