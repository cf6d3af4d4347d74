// Every field of every class is reachable through Do: a Get answers, and a Set of what was read
// is taken and reads back the same.
#include <functional>
#include <memory>

#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using DoProtocolTest = PxdbTest;

// One row of the table below. The table is kept by hand: a property added to a class is tested
// only once its id is entered here, under scalars if Get answers it directly, or under lists if it
// is counted and read by index.
struct ClassFields {
    const char* name;
    // Makes a new object with default contents, which the caller has to delete. The lambdas return
    // pointers to the concrete classes, and std::function converts them to the base.
    std::function<CDbBase*()> make;
    // Properties that Get has to answer on an object nobody has filled in yet, so a default value
    // counts as an answer and a failure does not.
    std::vector<PropId> scalars;
    // Properties that hold several elements. They are expected to be empty on a new object.
    std::vector<PropId> lists;
};

// Compares every carrier, not just the one the type selects, so a stray value left in another
// member counts as a difference. The type is compared as well: an integer 0 and a double 0 are not
// the same answer. Doubles are compared exactly, which suits values that were stored and read back
// without arithmetic. A NaN would fail, since it does not equal itself.
bool Same(const VARIABLE& a, const VARIABLE& b)
{
    return a.type == b.type && a.i == b.i && a.d == b.d && a.obj == b.obj && a.rec == b.rec && a.pt == b.pt &&
        a.rc == b.rc && a.tf == b.tf;
}

// The table says what each class should answer, and the loop under it puts every row through the
// same steps: the class name, then each scalar read, written back and read again, then each list
// counted and read past its end, and last a property that the class should refuse. Only Do is used
// to reach the fields, so no getter or setter can hide a gap in it.
TEST_F(DoProtocolTest, EveryFieldAnswers)
{
    using P = PropId;
    // The five properties shared by the rows for named classes. Rows for classes without a name,
    // such as CDbObj or CPolyCrn, spell out their own ids instead of starting from this list.
    const std::vector<P> named = {P::Flags, P::Layer, P::Name, P::UserProps, P::SourceId};
    // The base list is taken by value, so the insert extends a private copy and the shared lists
    // stay as they are for the next row. The result keeps the base ids first: the five named ones
    // and the two added for placed objects give seven, and CInstance, with two more, is tested on
    // nine.
    auto with = [](std::vector<P> base, std::initializer_list<P> more) {
        base.insert(base.end(), more);
        return base;
    };
    // For classes with a place and a polarity. A class with a polarity but no place, such as
    // CLayer or CPolygon, starts from the named list and adds Positive by itself.
    const std::vector<P> placed = with(named, {P::Location, P::Positive});
    // The columns are the class name, the maker, the scalars and the lists. CNet, for example, has
    // the five named scalars plus NetType, and three lists: Polygons, NetPads and Attachments. An
    // empty pair of braces means the class has nothing of that kind to test, as with the scalars
    // of CPropertyList.
    const ClassFields classes[] = {
        {"CDbObj", [] { return new CDbObj; }, {P::Flags, P::Layer}, {}},
        {"CPropertyList", [] { return new CPropertyList; }, {}, {P::Props}},
        {"CNamedDbList", [] { return new CNamedDbList; }, named, {P::Objects}},
        {"CInstance", [] { return new CInstance; }, with(placed, {P::Context, P::Object}), {}},
        {"CHostInfo",
         [] { return new CHostInfo; },
         {P::HostFormat, P::HostSoftware, P::HostSoftwareVersion, P::OriginationDate, P::LastChangeDate, P::HostUnits,
          P::HostPrecision, P::HostFileVersion, P::HostStepCount, P::GenCAMHeader, P::UserProps},
         {P::NamedLists}},
        {"CBoard", [] { return new CBoard; }, placed, {P::Children}},
        {"CPanel", [] { return new CPanel; }, placed, {P::Children}},
        {"CImage", [] { return new CImage; }, with(placed, {P::Context, P::Consistency}), {}},
        {"CLayer", [] { return new CLayer; }, with(named, {P::LayerFlags, P::Positive, P::Context}), {}},
        {"CSingleLayer",
         [] { return new CSingleLayer; },
         with(named,
              {P::CopperThickness, P::DielectricConst, P::LayerUse, P::RouteDirection, P::RouteWord, P::Selectable,
               P::Surface, P::GenCAMLayer, P::SurfaceWord, P::Thickness, P::Material, P::MaterialCode, P::MirroredLayer,
               P::LayerFunction, P::Positive}),
         {P::ReqSetRefs}},
        {"CLayerSet", [] { return new CLayerSet; }, with(named, {P::Thickness, P::Profile}), {P::Layers}},
        {"CDrillLayerSet",
         [] { return new CDrillLayerSet; },
         with(named, {P::Thickness, P::Profile, P::DrillLayer}),
         {P::Layers}},
        {"CLayerSwap", [] { return new CLayerSwap; }, with(named, {P::OriginalLayer, P::SwapWithLayer}), {}},
        {"CContext",
         [] { return new CContext; },
         with(named, {P::Color, P::LineContext, P::FillContext, P::Profile}),
         {}},
        {"CLineContext",
         [] { return new CLineContext; },
         with(named,
              {P::Width, P::Height, P::Style, P::Length, P::Space, P::EndCap, P::Teardrop, P::WhichEnd, P::ParamA,
               P::ParamB, P::ParamC}),
         {}},
        {"CFillContext",
         [] { return new CFillContext; },
         with(named, {P::Style, P::Width, P::Pitch1, P::Angle1, P::Pitch2, P::Angle2}),
         {}},
        {"CProfile",
         [] { return new CProfile; },
         with(named, {P::FinishedLMC, P::FinishedMMC, P::StartLMC, P::StartMMC}),
         {}},
        {"CStdFont", [] { return new CStdFont; }, with(named, {P::URL}), {}},
        {"CPadStack", [] { return new CPadStack; }, named, {P::Holes, P::Pads}},
        {"CSimpleHole",
         [] { return new CSimpleHole; },
         {P::Flags, P::Layer, P::Context, P::Diameter, P::StartLayer, P::EndLayer},
         {}},
        {"CHole",
         [] { return new CHole; },
         with(placed, {P::Context, P::HoleType, P::Primitive, P::BarrelDef, P::SymbolShape, P::DrillTool}),
         {}},
        {"CDrillTool",
         [] { return new CDrillTool; },
         {P::ToolNumber, P::ToolWord, P::NonPlated, P::DrillSize, P::FinishedSize, P::MinTol, P::MaxTol, P::DCode},
         {}},
        {"CBarrel", [] { return new CBarrel; }, {P::Type, P::Material, P::MinThickness, P::MaxThickness}, {}},
        {"CBarrelDef", [] { return new CBarrelDef; }, with(named, {P::PlatingReqSet}), {P::Barrels}},
        {"CAperture", [] { return new CAperture; }, with(named, {P::Type, P::Entity, P::DCode}), {}},
        {"CPrimitive",
         [] { return new CPrimitive; },
         with(placed,
              {P::Context, P::Shape, P::Graphic, P::Width, P::Height, P::InsideDiameter, P::StartAngle, P::SpokeCount,
               P::SpokeWidth, P::AirGap, P::AirGapEndStyle, P::OuterShape, P::InnerShape, P::RectCornerStyle,
               P::RectCorners, P::RectRadius, P::MirroredLayer, P::Angle, P::AlternateThermal}),
         {P::AlternatePrimitives}},
        {"CPolyCrn", [] { return new CPolyCrn; }, {P::Location, P::Arc, P::Clockwise}, {}},
        {"CPolygon",
         [] { return new CPolygon; },
         with(named,
              {P::Context, P::MirroredLayer, P::Usage, P::KeepoutType, P::Closed, P::Circle, P::Cutout, P::Positive}),
         {P::Corners}},
        {"CShape", [] { return new CShape; }, with(placed, {P::Context, P::Usage}), {P::Children}},
        {"CText",
         [] { return new CText; },
         with(placed, {P::Context, P::TextWidth, P::TextHeight, P::LineWidth, P::Box, P::FontName, P::MirroredLayer}),
         {}},
        {"COutlineObj", [] { return new COutlineObj; }, with(named, {P::Context}), {P::Shapes}},
        {"COutline",
         [] { return new COutline; },
         with(named, {P::Context, P::MaterialContext, P::Thickness, P::ConVoltage, P::ConCurrent, P::IsoVoltage}),
         {P::Shapes}},
        {"CCutout", [] { return new CCutout; }, with(named, {P::Context, P::Barrel}), {P::Shapes}},
        {"CWell",
         [] { return new CWell; },
         with(named, {P::Context, P::Surface, P::CutMode, P::NominalAngle, P::Depth, P::GrooveWidth, P::Barrel}),
         {P::Shapes}},
        {"CKeepout", [] { return new CKeepout; }, with(named, {P::Context, P::KeepoutType}), {P::Shapes}},
        {"CSlot", [] { return new CSlot; }, with(named, {P::Context, P::Width, P::Barrel}), {P::Shapes}},
        {"CPackage",
         [] { return new CPackage; },
         with(named, {P::Target, P::PackageType, P::PackageHeight, P::PackageStandoff, P::CentroidX, P::CentroidY}),
         {P::Bodies, P::Pins}},
        {"CPackageBody", [] { return new CPackageBody; }, {P::Flags, P::Layer, P::Shape}, {}},
        {"CPackagePin",
         [] { return new CPackagePin; },
         with(placed,
              {P::PinOne, P::PinWord, P::PinType, P::PinExit, P::PinTestable, P::PinSide, P::PinShapeCode,
               P::PinShadow}),
         {}},
        {"CFootprint",
         [] { return new CFootprint; },
         with(placed,
              {P::PinOneOrientation, P::Comment, P::PinOneName, P::InsertionX, P::InsertionY, P::Height, P::Context}),
         {P::BomItems, P::AssemblyPolygons, P::AssemblyMarkings, P::SilkPolygons, P::SilkMarkings, P::FootprintPins,
          P::Shapes}},
        {"CFootprintPin",
         [] { return new CFootprintPin; },
         with(placed, {P::PadStack, P::Origin, P::MountType, P::Title, P::PadstackDefRef}),
         {P::Polygons}},
        {"CSchSymbol", [] { return new CSchSymbol; }, with(named, {P::Context}), {P::SymbolPins, P::Shapes}},
        {"CSchSymbolPin", [] { return new CSchSymbolPin; }, with(placed, {P::Shape}), {}},
        {"CFamily",
         [] { return new CFamily; },
         with(named, {P::DriveHigh, P::DriveLow, P::RecvHigh, P::RecvLow, P::OpenInput, P::EdgeSpeed, P::Load}),
         {}},
        {"CDevice",
         [] { return new CDevice; },
         with(placed, {P::DeviceType, P::Family, P::Package}),
         {P::Pins, P::Attachments}},
        {"CDevicePin",
         [] { return new CDevicePin; },
         with(named,
              {P::PinFunc, P::CircuitNumber, P::FootprintPin, P::PackagePin, P::Family, P::Symbol, P::SymbolPin}),
         {}},
        {"CDeviceDesc",
         [] { return new CDeviceDesc; },
         {P::Flags, P::Layer, P::DescType, P::EnterpriseRef, P::PartId, P::PartRevision},
         {}},
        {"CDeviceValue",
         [] { return new CDeviceValue; },
         {P::Flags, P::Layer, P::ValueKind, P::Nominal, P::Minimum, P::Maximum},
         {}},
        {"CComp",
         [] { return new CComp; },
         with(placed,
              {P::BomItem, P::PartName, P::Populate, P::MountType, P::CompSide, P::CompVariant, P::CompRotation,
               P::RefDes, P::OldRefDes, P::Device, P::Footprint, P::AlternateDecal}),
         {P::Attachments}},
        {"CMechanical", [] { return new CMechanical; }, with(placed, {P::PartHeight, P::Standoff}), {P::Attachments}},
        {"CNet", [] { return new CNet; }, with(named, {P::NetType}), {P::Polygons, P::NetPads, P::Attachments}},
        {"CNetPad", [] { return new CNetPad; }, with(placed, {P::AccessDesc, P::Usage, P::Comp, P::PinOrPadStack}), {}},
        {"CReferenceNet", [] { return new CReferenceNet; }, {P::Flags, P::Layer, P::Net, P::RefKind}, {}},
        {"CTestNet",
         [] { return new CTestNet; },
         {P::GroundReference, P::BiasVoltage, P::LeakageCurrent, P::DwellTime, P::RiseTime, P::FallTime},
         {}},
        {"CSupply",
         [] { return new CSupply; },
         with(named, {P::Voltage, P::CurrentLimit, P::Net, P::ReferenceNet}),
         {}},
        {"CTestPin", [] { return new CTestPin; }, named, {P::Locations}},
        {"CTestProbe",
         [] { return new CTestProbe; },
         with(placed,
              {P::ProbeType, P::TipType, P::ProbeAttach, P::ProbeSide, P::ProbeSize, P::RecepticleDepth, P::Spring}),
         {P::NetPads}},
        {"CTestConnect",
         [] { return new CTestConnect; },
         with(named,
              {P::BunchLabel, P::BunchType, P::TestPin1, P::TestProbe1, P::FixElec1, P::TestPin2, P::TestProbe2,
               P::FixElec2}),
         {}},
        {"CGenCAMHeader",
         [] { return new CGenCAMHeader; },
         {P::Version,     P::Dimension,      P::GridValue,       P::Language,    P::AngleUnit,    P::Increment,
          P::Origination, P::LastChangeDate, P::SoftwarePackage, P::SoftwareRev, P::CertStatus,   P::CertCategory,
          P::SheetCount,  P::HeaderTitle,    P::Author,          P::Approver,    P::ApprovalDate, P::Company,
          P::Customer,    P::Project,        P::Security,        P::Notes,       P::Source,       P::Destination},
         {P::HeaderItems, P::Schedules, P::Persons, P::Enterprises, P::Comments}},
        {"CGenCAMHeaderItem",
         [] { return new CGenCAMHeaderItem; },
         with(named, {P::ItemType, P::Id, P::FormalName, P::Number, P::Revision}),
         {}},
        {"CGenCAMSchedule",
         [] { return new CGenCAMSchedule; },
         with(named, {P::StartDate, P::Duration, P::EndDate}),
         {}},
        {"CGenCAMPerson",
         [] { return new CGenCAMPerson; },
         with(named,
              {P::HeaderTitle, P::GivenName, P::FamilyName, P::Position, P::Email, P::Phone, P::Fax, P::Street, P::City,
               P::Region, P::PostCode, P::Country, P::EnterpriseRef}),
         {}},
        {"CGenCAMEnterprise",
         [] { return new CGenCAMEnterprise; },
         with(named,
              {P::Code, P::Email, P::Phone, P::Fax, P::Url, P::Street, P::City, P::Region, P::PostCode, P::Country,
               P::Comment, P::Security}),
         {}},
        {"CGenCAMComment", [] { return new CGenCAMComment; }, {P::Flags, P::Layer, P::Text}, {}},
        {"CPcbDomain",
         [] { return new CPcbDomain; },
         with(placed, {P::HostInfo, P::LayerCount, P::Revision, P::Extents, P::ObjectCount}),
         {P::LogEntries, P::Layers, P::Objects, P::Boms}},
    };
    // Each class gets one new object that serves all of its checks. Writing back only what was
    // just read keeps it in its default state, so the order of the ids in a row does not matter
    // and the lists are still empty when their turn comes.
    for (const ClassFields& c : classes) {
        // The object is deleted through a pointer to the base, which relies on CDbBase having a
        // virtual destructor.
        std::unique_ptr<CDbBase> o(c.make());
        // Catches a class that still answers with the name of its base, and also a row whose maker
        // builds a different class than the one it names.
        EXPECT_STREQ(o->GetClassNameA(), c.name);
        for (PropId id : c.scalars) {
            VARIABLE got;
            // A failed Get stops the whole test, rows further down included, because there would
            // be no value to write back. The message gives the property as a number, to be looked
            // up in PropId.
            ASSERT_TRUE(o->Do(DoAction::Get, id, got)) << c.name << " property " << (int)id;
            // Set receives a copy, so whatever it does to its argument, the first reading stays
            // intact for the comparison below.
            VARIABLE put = got;
            // These three can be read but not set, and in the table only CPcbDomain has them. The
            // choice goes by id and not by class, so another class listing one of them would be
            // expected to refuse the Set too.
            const bool readOnly = id == P::LayerCount || id == P::Extents || id == P::ObjectCount;
            // Checks both directions: a writable property that refuses its own value fails, and so
            // does a read-only one that accepts it.
            EXPECT_EQ(o->Do(DoAction::Set, id, put), !readOnly) << c.name << " property " << (int)id;
            VARIABLE again;
            // Read into a new VARIABLE, so an answer that fills in nothing cannot pass on
            // leftovers from the first reading. For a read-only property this shows that the
            // refused Set changed nothing.
            ASSERT_TRUE(o->Do(DoAction::Get, id, again));
            EXPECT_TRUE(Same(got, again)) << c.name << " property " << (int)id;
        }
        for (PropId id : c.lists) {
            VARIABLE n;
            // A failure here ends the test, since the count that is checked next would mean
            // nothing.
            ASSERT_TRUE(o->Do(DoAction::Count, id, n)) << c.name << " list " << (int)id;
            EXPECT_EQ(n.i, 0) << c.name << " list " << (int)id;
            VARIABLE at = VARIABLE::Index(0);
            // Valid indexes stay below the count, so with a count of 0 even index 0 is past the
            // end and has to be refused, not answered with an empty value.
            EXPECT_FALSE(o->Do(DoAction::Get, id, at)) << c.name << " list " << (int)id;
        }
        VARIABLE v;
        // Guards against a Do that says yes to anything. Text belongs to CGenCAMComment alone in
        // this table, so every other class has to refuse it, CText included. For the comment class
        // the Get succeeds, but the name comparison makes the whole condition false. Wrapping the
        // literal in std::string makes that comparison go by the characters; two plain pointers
        // would be compared by address.
        EXPECT_FALSE(o->Do(DoAction::Get, P::Text, v) && c.name != std::string("CGenCAMComment")) << c.name;
    }
}

}  // namespace
