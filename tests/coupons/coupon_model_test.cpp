// The coupon base: type and usage tables, names and export names, layer references and the
// requirement-set properties that a coupon is stored in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CouponFixture.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "panel/coupons/Coupon.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

using namespace coupontest;

// A coupon of the CITC type that does nothing but carry the base's identity.
class CNamedCoupon final : public CCoupon {
public:
    // The design may be null for tests that deal just with names. An id of -1 stands for a coupon
    // still to be read from a stored set and leaves its names empty.
    CNamedCoupon(int id, CCouponDesign* design) : CCoupon(id, design, kCouponCitc) {}
    int GetType() const override { return kCouponCitc; }
    // Setting problem makes the coupon invalid, which is how the tests below reach the "Invalid
    // Format" texts and a failing Validate.
    bool Check(std::string& message) override
    {
        message = problem;
        return problem.empty();
    }
    bool Generate() override { return true; }
    // BeginStoredSet is all this type writes, so a set made here holds just what ReadIdentity
    // needs.
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override { return BeginStoredSet(reqSets, nullptr); }
    bool UsesLayer(int) override { return false; }
    std::string problem;
};

pxdb::CReqSetProperty Length(double value, int unit)
{
    pxdb::CReqSetProperty p;
    p.value = value;
    p.unit = unit;
    return p;
}

// The unit keeps its default, since counts and angles are read without one.
pxdb::CReqSetProperty Number(double value)
{
    pxdb::CReqSetProperty p;
    p.value = value;
    return p;
}

TEST(CouponTypes, NamesAndNumbers)
{
    struct Case {
        int type;
        const char* name;
    } const cases[] = {{0, "Z Coupon"}, {1, "D Coupon"}, {2, "Propagated D Coupon"}, {3, "CITC Coupon"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.name, CouponTypeName(c.type));
        EXPECT_EQ(c.type, CouponTypeFromName(c.name));
        // The name can be given as text or as a string id, and both ways must agree.
        EXPECT_EQ(c.type, CouponTypeFromName(StringId(c.name)));
    }
    for (int other : {-1, 4, 7})
        EXPECT_STREQ("<Invalid>", CouponTypeName(other)) << other;
    // Names match exactly: other case or a trailing blank is enough to get 4, one past the last
    // real type. The text shown for an invalid type does not convert back either.
    for (const char* other : {"x", "", "citc coupon", "CITC Coupon ", "<Invalid>"})
        EXPECT_EQ(4, CouponTypeFromName(other)) << other;
    EXPECT_EQ(4, CouponTypeFromName(STRID(0)));
}

TEST(CouponUsages, TableNamesAndPredicates)
{
    const char* names[] = {"Top Signal Connect", "Top Plane Connect",   "Bottom Signal Connect", "Bottom Plane Connect",
                           "Inner Signal Connect", "Inner Plane Connect", "Signal", "Plane", "Signal No Pads",
                           "Plane No Pads", "<Unused>"};
    // The numbering carries meaning: 0 to 5 are the connect usages, 6 to 9 the others, and 10 is
    // unused. Within 0 to 9 even numbers are signals and odd ones planes, so 7 is a plane.
    // Reordering the table would break these predicates.
    for (int u = 0; u < 11; ++u) {
        EXPECT_STREQ(names[u], CouponUsageName(u));
        EXPECT_EQ(u, CouponUsageFromName(names[u]));
        EXPECT_EQ(u <= 5, IsConnectUsage(u)) << u;
        EXPECT_EQ(u >= 6 && u <= 9, IsNonConnectUsage(u)) << u;
        EXPECT_EQ(u <= 9 && u % 2 == 1, IsPlaneUsage(u)) << u;
        EXPECT_EQ(u <= 9 && u % 2 == 0, IsSignalUsage(u)) << u;
    }
    EXPECT_EQ(11, CouponUsageFromName("signal"));
    EXPECT_EQ(11, CouponUsageFromName("Bogus"));
    EXPECT_STREQ("", CouponUsageName(11));
    EXPECT_FALSE(IsConnectUsage(11));
    EXPECT_FALSE(IsNonConnectUsage(11));
    // 11 is odd and 10 is even, so a bare parity test would accept them as plane and signal. The
    // predicates must check the range as well.
    EXPECT_FALSE(IsPlaneUsage(11));
    EXPECT_FALSE(IsSignalUsage(10));
}

TEST(CouponUsages, Compatibility)
{
    // Connect usages go together when they belong to the same position, such as 0 with 1 or 2 with
    // 3. Neighbouring numbers are not enough: 1 is top and 2 is bottom. The usages 6 to 9 mix
    // freely, and 10 matches itself but not 9.
    struct Case {
        int a, b;
        bool compatible;
    } const cases[] = {{0, 0, true},  {0, 1, true},  {1, 0, true},  {2, 3, true},  {4, 5, true},  {1, 2, false},
                       {3, 4, false}, {0, 6, false}, {6, 9, true},  {7, 8, true},  {9, 10, false}, {10, 10, true},
                       {5, 6, false}, {11, 6, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.compatible, AreUsagesCompatible(c.a, c.b)) << c.a << " " << c.b;
}

class CouponModelTest : public CouponTest {};

TEST_F(CouponModelTest, PadsByUsageFollowTheSettings)
{
    // Connect usages are fixed; Signal and Plane follow their settings (default 1).
    for (int u : {0, 2, 4, 5})
        EXPECT_TRUE(UsageGeneratesPads(u)) << u;
    for (int u : {1, 3, 8, 9, 10, 11})
        EXPECT_FALSE(UsageGeneratesPads(u)) << u;
    EXPECT_TRUE(UsageGeneratesPads(kUsageSignal));
    EXPECT_TRUE(UsageGeneratesPads(kUsagePlane));
    // The variant without pads shares its setting with the plain usage, so saving for "Signal No
    // Pads" turns pads off for Signal and leaves Plane alone.
    SaveUsagePadDefault(kUsageSignalNoPads, false);
    EXPECT_FALSE(UsageGeneratesPads(kUsageSignal));
    EXPECT_TRUE(UsageGeneratesPads(kUsagePlane));
    SaveUsagePadDefault(kUsagePlaneNoPads, false);
    EXPECT_FALSE(UsageGeneratesPads(kUsagePlane));
    SaveUsagePadDefault(kUsageTopSignalConnect, true);  // ignored
    // Connect usages have no setting to save. The value is still the 0 stored for Signal, and the
    // fallback of 1 would give away a missing entry.
    EXPECT_EQ(0, ProfileGetInt("Create Coupon", "Generate Signal Layer Pads", 1));

    SCouponLayerInfo info;
    // The result says whether the usage changed. Setting net 0 also renews generatePads from the
    // new usage: true for the top signal, false for the top plane.
    EXPECT_TRUE(SetLayerUsage(info, 0, kUsageTopSignalConnect));
    EXPECT_TRUE(info.generatePads);
    EXPECT_FALSE(SetLayerUsage(info, 0, kUsageTopSignalConnect));
    EXPECT_TRUE(SetLayerUsage(info, 0, kUsageTopPlaneConnect));
    EXPECT_FALSE(info.generatePads);
    SaveUsagePadDefault(kUsageSignal, true);
    // Writing the field directly leaves generatePads false, so the next call has to be what sets
    // it. The Signal setting was switched back on just before for the same reason.
    info.usage = kUsagePlane;
    EXPECT_TRUE(SetLayerUsage(info, 0, kUsageSignal));
    EXPECT_TRUE(info.generatePads);
    // The second net's usage leaves the pads alone.
    EXPECT_TRUE(SetLayerUsage(info, 1, kUsageTopPlaneConnect));
    EXPECT_EQ(kUsageTopPlaneConnect, info.usage2);
    EXPECT_TRUE(info.generatePads);
}

TEST_F(CouponModelTest, NewCouponNamesFollowRenames)
{
    CNamedCoupon c(2, nullptr);
    EXPECT_EQ("CITC Coupon 2", c.name);
    EXPECT_EQ("CITC Coupon 2.xml", c.exportFileName);
    EXPECT_EQ("CITC Coupon 2", c.exportFolder);
    // Setting the name it already has reports no change.
    EXPECT_FALSE(c.SetName("CITC Coupon 2"));
    EXPECT_TRUE(c.SetName("Test"));
    EXPECT_EQ("Test", c.name);
    EXPECT_EQ("Test.xml", c.exportFileName);
    EXPECT_EQ("Test", c.exportFolder);
    // Each export name follows a rename while it still matches the old coupon name. The file name
    // no longer does, so it stays, while the folder is still "Test" and becomes "Other".
    c.exportFileName = "Mine.xml";
    EXPECT_TRUE(c.SetName("Other"));
    EXPECT_EQ("Mine.xml", c.exportFileName);
    EXPECT_EQ("Other", c.exportFolder);

    // No default names are made up for id -1, because ReadIdentity fills them from the stored set.
    CNamedCoupon stored(-1, nullptr);
    EXPECT_EQ(-1, stored.id);
    EXPECT_TRUE(stored.name.empty());
    EXPECT_TRUE(stored.exportFileName.empty());
    EXPECT_TRUE(stored.exportFolder.empty());
}

TEST_F(CouponModelTest, ExportNamesOfAnInvalidCoupon)
{
    CNamedCoupon c(1, nullptr);
    EXPECT_EQ("CITC Coupon 1", c.GetExportFolderText());
    EXPECT_EQ("CITC Coupon 1.xml", c.GetExportFileNameText());
    EXPECT_TRUE(c.Validate());
    // Both texts are worked out from the coupon's current state when asked for, so they change as
    // soon as Check fails, with no call to Validate in between.
    c.problem = "Broken.";
    EXPECT_EQ("Invalid Format", c.GetExportFolderText());
    EXPECT_EQ("Invalid Format", c.GetExportFileNameText());
    EXPECT_FALSE(c.Validate());
    // Validate also keeps its result in the valid field.
    EXPECT_FALSE(c.valid);
}

TEST_F(CouponModelTest, TextSettingsReadBackWithTheSpacingRounded)
{
    tagCOUPONTEXT text;
    ReadCouponTextSettings(text, "Z Coupon");
    // With 2540 units to the mil, the defaults are a 5 mil line and characters 30 mil wide and 50
    // mil high.
    EXPECT_EQ(12700, text.LineWidth);
    EXPECT_EQ(76200, text.Width);
    EXPECT_EQ(127000, text.Height);
    EXPECT_DOUBLE_EQ(1.25, text.Spacing);
    struct Case {
        double spacing;
        int stored;
    } const cases[] = {{1.2996, 1300}, {1.2994, 1299}, {1.0005, 1001}, {2.0, 2000}};
    // Spacing is stored as a whole number of thousandths, rounded to the nearest: 1.2996 becomes
    // 1300 and 1.2994 becomes 1299. Reading divides by 1000, so anything finer is lost.
    for (const Case& c : cases) {
        text.Spacing = c.spacing;
        text.Height = 200000;
        // The type name is part of the profile key, so every coupon type keeps its own text
        // settings.
        ASSERT_TRUE(WriteCouponTextSettings(text, "Z Coupon"));
        EXPECT_EQ(c.stored, ProfileGetInt("Create Coupon", "Z Coupon Char Spacing", 0)) << c.spacing;
        tagCOUPONTEXT back;
        ReadCouponTextSettings(back, "Z Coupon");
        EXPECT_DOUBLE_EQ(c.stored / 1000.0, back.Spacing);
        EXPECT_EQ(200000, back.Height);
    }
    // A stored height of 0 is unusable: the defaults stay.
    ProfilePutInt("Create Coupon", "Propagated D Coupon Char Height", 0);
    tagCOUPONTEXT unusable;
    ReadCouponTextSettings(unusable, "Propagated D Coupon");
    EXPECT_EQ(127000, unusable.Height);
}

TEST(CouponMessages, AppendJoinsWithOneBlank)
{
    std::string m;
    AppendMessage(m, "First.");
    EXPECT_EQ("First.", m);
    AppendMessage(m, "Second.");
    EXPECT_EQ("First. Second.", m);
    EXPECT_TRUE(IsPositiveAtMost(1, 1));
    // Zero does not count as positive, while the upper limit itself is allowed.
    EXPECT_FALSE(IsPositiveAtMost(0, 1));
    EXPECT_FALSE(IsPositiveAtMost(2, 1));
}

TEST_F(CouponModelTest, LengthsAreWrittenInTheDisplayUnits)
{
    // Just two units are written: inches for an inch or mil display, millimetres for a millimetre
    // or micron display. 127000 units are 0.05 in or 1.27 mm, so a mil display stores 0.05 and not
    // 50.
    struct Case {
        int units;
        int unitCode;
        double value;
    } const cases[] = {{kUnitInch, pxdb::kReqSetUnitInch, 0.05}, {kUnitMil, pxdb::kReqSetUnitInch, 0.05},
                       {kUnitMillimetre, pxdb::kReqSetUnitMM, 1.27}, {kUnitMicron, pxdb::kReqSetUnitMM, 1.27}};
    for (const Case& c : cases) {
        GetDesignEnv().Units = c.units;
        pxdb::CGeneralReqSetEntry e;
        AddLengthProperty(e, 127000, "Len");
        // The list holds pointers, hence the double dereference: once for the iterator, once for
        // the property.
        const pxdb::CReqSetProperty& p = **e.properties.begin();
        EXPECT_EQ(c.unitCode, p.unit) << c.units;
        EXPECT_NEAR(c.value, p.value, 1e-9) << c.units;
        // Reading back must give the exact database value whichever unit was used for writing.
        EXPECT_EQ(127000, PropertyToDbUnits(p)) << c.units;
        EXPECT_EQ("Len", PropertyName(p));
    }
}

TEST(CouponProperties, ReadingIsBounded)
{
    EXPECT_EQ(2540000, PropertyToDbUnits(Length(1.0, pxdb::kReqSetUnitInch)));
    EXPECT_EQ(100000, PropertyToDbUnits(Length(1.0, pxdb::kReqSetUnitMM)));
    // Lengths are read in inches and millimetres. A value in microns or without a unit gives 0
    // instead of being guessed at.
    EXPECT_EQ(0, PropertyToDbUnits(Length(1.0, pxdb::kReqSetUnitMicron)));
    EXPECT_EQ(0, PropertyToDbUnits(Length(1.0, pxdb::kReqSetUnitNone)));
    // 1e12 inches are far beyond the range of int. Such a length gives 0 and is not cut to a
    // limit, as are NaN and the unset value.
    EXPECT_EQ(0, PropertyToDbUnits(Length(1e12, pxdb::kReqSetUnitInch)));
    EXPECT_EQ(0, PropertyToDbUnits(Length(NAN, pxdb::kReqSetUnitMM)));
    EXPECT_EQ(0, PropertyToDbUnits(Length(pxdb::kReqSetUnset, pxdb::kReqSetUnitMM)));

    struct Case {
        double value;
        int expected;
    } const rounding[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.4, 0}, {1e20, 100}, {-1e20, -5}};
    for (const Case& c : rounding)
        EXPECT_EQ(c.expected, PropertyToInt(Number(c.value), -5, 100)) << c.value;
    // The fourth argument is returned when there is no number to convert, which is a different
    // case from a number out of range.
    EXPECT_EQ(7, PropertyToInt(Number(NAN), 0, 10, 7));
    EXPECT_EQ(7, PropertyToInt(Number(pxdb::kReqSetUnset), 0, 10, 7));

    EXPECT_EQ(90000, PropertyToAngle(Number(90.0)));
    EXPECT_EQ(-45500, PropertyToAngle(Number(-45.5)));
    // Angles are kept in thousandths of a degree and cut off, not rounded: 0.0019 is 1.9
    // thousandths and gives 1. An angle too large for int gives 0.
    EXPECT_EQ(1, PropertyToAngle(Number(0.0019)));
    EXPECT_EQ(0, PropertyToAngle(Number(1e10)));

    // Case does not matter, but the whole text must match: "Y" and "Yes " with its trailing blank
    // both count as no.
    for (const char* yes : {"Yes", "YES", "yes"}) {
        pxdb::CReqSetProperty p;
        p.text = StringId(yes);
        EXPECT_TRUE(PropertyIsYes(p)) << yes;
    }
    for (const char* no : {"No", "Y", "Yes "}) {
        pxdb::CReqSetProperty p;
        p.text = StringId(no);
        EXPECT_FALSE(PropertyIsYes(p)) << no;
    }
    EXPECT_FALSE(PropertyIsYes(pxdb::CReqSetProperty()));
}

TEST_F(CouponModelTest, WrittenValuesReadBack)
{
    MakeBoard(4);
    Prepare();
    pxdb::CGeneralReqSetEntry e;
    AddNumberProperty(e, 25, "Columns");
    AddAngleProperty(e, -90000, "Angle");
    AddTextProperty(e, "a,b", "Text");
    AddYesNoProperty(e, true, "Flag");
    EXPECT_TRUE(AddLayerProperty(e, Layers(), 1, "Layer"));
    // A layer number outside the table makes the call return false and add nothing. That is why
    // five properties are expected below: four plain values and the one valid layer.
    EXPECT_FALSE(AddLayerProperty(e, Layers(), -1, "Layer"));
    EXPECT_FALSE(AddLayerProperty(e, Layers(), Layers().GetCount(), "Layer"));
    EXPECT_FALSE(AddUsageProperty(e, Layers(), 999, 6, "Usage"));
    ASSERT_EQ(5, e.properties.GetCount());
    auto it = e.properties.begin();
    // Properties come back in the order in which they were added, so these reads must follow the
    // order of the calls above.
    EXPECT_EQ(25, PropertyToInt(**it++));
    EXPECT_EQ(-90000, PropertyToAngle(**it++));
    EXPECT_EQ("a,b", PropertyText(**it++));
    EXPECT_TRUE(PropertyIsYes(**it++));
    // The iterator is not advanced here because the same layer property is copied next.
    EXPECT_EQ(1, FindLayerByPropertyName(Layers(), **it));
    pxdb::CReqSetProperty copied;
    pxdb::CGeneralReqSetEntry f;
    // The copy keeps the layer reference and takes a new name.
    AddCopiedProperty(f, **it, "Again");
    EXPECT_EQ(1, FindLayerByPropertyName(Layers(), **f.properties.begin()));
    EXPECT_EQ("Again", PropertyName(**f.properties.begin()));
    pxdb::CReqSetProperty unknown;
    unknown.layerOrGroupRef = StringId("No Such Layer");
    EXPECT_EQ(-1, FindLayerByPropertyName(Layers(), unknown));
}

TEST_F(CouponModelTest, LayerReferencesReadBack)
{
    MakeBoard(4);
    Prepare();
    pxdb::CReqSet set(StringId("S"));
    SCouponLayerInfo one;
    one.layer = 2;
    one.usage = kUsageInnerPlaneConnect;
    one.generatePads = true;
    SCouponLayerInfo two;
    two.layer = 3;
    two.usage = kUsageBottomSignalConnect;
    two.usage2 = kUsagePlaneNoPads;
    // The last argument selects the form of the entry: true stores one usage with the pad flag,
    // false stores the usages of two nets.
    ASSERT_TRUE(MakeLayerReferenceEntry(set, one, Layers(), "Layer Reference", true));
    ASSERT_TRUE(MakeLayerReferenceEntry(set, two, Layers(), "Layer Reference", false));
    SCouponLayerInfo invalid;
    invalid.layer = -1;
    // A layer that does not exist adds no entry, so the set still holds two.
    EXPECT_FALSE(MakeLayerReferenceEntry(set, invalid, Layers(), "Layer Reference", true));
    ASSERT_EQ(2, set.entries.GetCount());
    auto it = set.entries.begin();
    const SCouponLayerInfo a = ReadLayerReference(**it++, Layers());
    EXPECT_EQ(2, a.layer);
    EXPECT_EQ(kUsageInnerPlaneConnect, a.usage);
    EXPECT_TRUE(a.generatePads);
    const SCouponLayerInfo b = ReadLayerReference(**it, Layers());
    EXPECT_EQ(3, b.layer);
    EXPECT_EQ(kUsageBottomSignalConnect, b.usage);
    EXPECT_EQ(kUsagePlaneNoPads, b.usage2);
    // The two-net form has no pad flag: it reads as false although usage 2 draws pads.
    EXPECT_FALSE(b.generatePads);

    // An unknown usage name is usage 11; a reference naming no layer of the design is -1.
    pxdb::CGeneralReqSetEntry odd;
    // Built by hand because the writing functions cannot produce a bad usage or a missing layer
    // name.
    pxdb::CReqSetProperty usage;
    usage.name = StringId("Usage");
    usage.text = StringId("Sideways");
    usage.layerOrGroupRef = StringId("Missing");
    odd.AddProperty(usage);
    const SCouponLayerInfo c = ReadLayerReference(odd, Layers());
    EXPECT_EQ(kUsageInvalid, c.usage);
    EXPECT_EQ(-1, c.layer);
    EXPECT_FALSE(c.generatePads);
}

TEST_F(CouponModelTest, NewLayerInfoByLayerType)
{
    MakeBoard(4);
    // The type has to change before Prepare, since the coupon design's layers are set up from the
    // board there.
    board->GetLayer(2)->Type = LT_PLANE_POS;
    Prepare();
    const SCouponLayerInfo signal = NewLayerInfo(Layers(), 1);
    EXPECT_EQ(kUsageSignal, signal.usage);
    EXPECT_EQ(kUsageSignal, signal.usage2);
    // New layer information starts with pads off, although the Signal usage draws pads by default.
    // The flag is set once a usage is chosen through SetLayerUsage.
    EXPECT_FALSE(signal.generatePads);
    const SCouponLayerInfo plane = NewLayerInfo(Layers(), 2);
    EXPECT_EQ(kUsagePlane, plane.usage);
    EXPECT_EQ(kUsagePlane, plane.usage2);
    // Layer 2 is a plane and still counts: the test is for copper layers usable by a coupon, not
    // for the signal type alone.
    EXPECT_TRUE(IsCouponSignalLayerNumber(Layers(), 2));
    EXPECT_TRUE(IsCouponSignalLayerNumber(Layers(), 3));
    EXPECT_FALSE(IsCouponSignalLayerNumber(Layers(), 4));  // the NC layer
    EXPECT_FALSE(IsCouponSignalLayerNumber(Layers(), -1));
    EXPECT_FALSE(IsCouponSignalLayerNumber(Layers(), Layers().GetCount()));
    // Layer numbers start at 0, so the count itself is already one too many and gives null.
    EXPECT_EQ(nullptr, GetLayerIfValid(Layers(), Layers().GetCount()));
}

TEST_F(CouponModelTest, IdentityEntryReadsBackAndCouponSetsAreRemoved)
{
    MakeBoard(4);
    Prepare();
    TList<pxdb::CReqSet*> sets;
    sets.AddTail(new pxdb::CReqSet(StringId("Not a coupon")));
    CNamedCoupon c(3, coupon.get());
    // The folder differs from the default "CITC Coupon 3", so finding it again proves that it was
    // stored and not derived from the name.
    c.exportFolder = "Folder";
    pxdb::CReqSet* written = c.WriteSpec(sets);
    ASSERT_TRUE(written);
    EXPECT_EQ(kCouponCitc, CouponTypeOfReqSet(*written));
    // This coupon starts with id -1 and empty names, so whatever it holds afterwards came from the
    // set.
    CNamedCoupon back(-1, coupon.get());
    ASSERT_TRUE(back.ReadIdentity(*written));
    EXPECT_EQ(3, back.id);
    EXPECT_EQ("CITC Coupon 3", back.name);
    EXPECT_EQ("CITC Coupon 3.xml", back.exportFileName);
    EXPECT_EQ("Folder", back.exportFolder);

    // A set whose first entry is not a coupon's general entry is no coupon.
    auto* other = new pxdb::CReqSet(StringId("Impedance"));
    // The order of the two entries is the point: the general entry does carry a coupon name, but
    // it comes second, and the first entry decides.
    other->AddEntry(pxdb::kReqSetImpedance, 0);
    other->AddEntry(pxdb::kReqSetGeneral, StringId("D Coupon"));
    sets.AddTail(other);
    EXPECT_EQ(kCouponInvalid, CouponTypeOfReqSet(*other));
    CNamedCoupon wrong(-1, coupon.get());
    EXPECT_FALSE(wrong.ReadIdentity(*other));
    // Of the three sets in the list just the written CITC one goes. The other two stay, and a
    // second call finds nothing more to remove.
    EXPECT_EQ(1, RemoveCouponSpecs(sets));
    EXPECT_EQ(2, sets.GetCount());
    EXPECT_EQ(0, RemoveCouponSpecs(sets));
    // The list holds plain pointers, so the sets still in it have to be deleted here.
    for (pxdb::CReqSet* s : sets)
        delete s;
}

}  // namespace
