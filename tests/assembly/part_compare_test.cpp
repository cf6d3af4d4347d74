// The design's parts against a BOM and a centroid list: the error texts both ways, the
// descriptions, the checks of each entry, the dialogs' initial checks and the commands' refusals
// and notes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "assembly/bom/BomRecords.h"
#include "assembly/bom/CentroidPart.h"
#include "assembly/bom/PartCompare.h"
#include "support/ShownTexts.h"

namespace {

// Two pins "1" at (-6,000, 0) and "2" at (6,000, 0) about the location.
class PartCompareTest : public assemblytest::PartDesignTest {
protected:
    PartCompareTest() : PartDesignTest("part_compare") {}
    // The base fixture has to run first, because the layer and footprint helpers below build on
    // what it prepares, such as m_table. Each test then starts with typed copper layers and two
    // footprints but no parts, and the refusal checks of the two commands rely on that.
    void SetUp() override
    {
        PartDesignTest::SetUp();
        TypeLayers({LT_TOP, LT_BOTTOM});
        m_fp = AddFootprint("R0805", {{-6000, 0}, {6000, 0}}, {10});
        // Pin index 1 sits off the line of the other two, so the three pins of this footprint have
        // distinct places and a mix-up of indices shows as a location mismatch.
        m_fp3 = AddFootprint("SOT23", {{-6000, 0}, {0, 5000}, {6000, 0}}, {10});
        // Taking the texts also empties the store, so whatever was shown during set-up can't turn
        // up in a test's first comparison.
        pxtest::TakeShownTexts();
    }
    // The part number is built from the name and the description is fixed, exactly as Bom() does
    // it. Device("R10K", "10K") and Bom("R1", "R10K", "10K") therefore agree in all five compared
    // fields, and a test has to change just the field it is about. If one helper changes, the
    // other must follow.
    CDevice* Device(const std::string& name, const std::string& value, const std::string& tolerance = "5%",
                    CFootPrint* fp = nullptr)
    {
        return (fp ? fp : m_fp)->NewDevice(name, "PN-" + name, "R", -1, "resistor", value, tolerance);
    }
    // Builds a part that refers to its footprint and device by number, not by pointer. The block
    // is moved into Keep, so the returned pointer does not own it and must not be used once the
    // part has been deleted from the table.
    CPartBlock* Part(const std::string& refDes, const TPt<int>& at, CDevice* device, bool top = true,
                     CFootPrint* fp = nullptr)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        part->Location = at;
        part->Top = top;
        part->Unassociated = true;
        const CFootPrint* footprint = fp ? fp : m_fp;
        part->FootPrintId = static_cast<uint32_t>(footprint->number);
        // With a null device the field keeps its default, which is how a test gets a part without
        // a device.
        if (device)
            part->DeviceId = static_cast<uint32_t>(device->number);
        return Keep(std::move(part));
    }
    static CBOMPart Bom(const std::string& refDes, const std::string& device, const std::string& value,
                        const std::string& tolerance = "5%")
    {
        return {refDes, device, "PN-" + device, "resistor", value, tolerance};
    }
    // Part number, device name and pins stay empty. Since the comparison model is built from the
    // entries, a run of such bare entries checks location and side alone; a test that wants more
    // fills in the fields itself.
    static CCentroidPart Centroid(const std::string& refDes, const TPt<int>& at, int side = CENTROID_SIDE_TOP)
    {
        CCentroidPart c;
        c.refDes = refDes;
        c.location = at;
        c.side = side;
        return c;
    }
    // Runs the comparison with the model's initial checks, taken from the same entries. The error
    // list is kept in a member because the raw pointers returned here must outlive the call. The
    // next run replaces that list, so errors of an earlier run must not be used after it.
    std::vector<CAnalysisError*> RunBom(const std::vector<CBOMPart>& entries)
    {
        m_list = std::make_unique<CAnalysisErrorList>();
        EXPECT_TRUE(RunBomComparison(*m_table, CBomCompareModel(entries), entries, *m_list));
        return m_list->Errors();
    }
    // Works like RunBom and shares m_list with it, so a run of either kind ends the life of the
    // other's errors.
    std::vector<CAnalysisError*> RunCentroids(const std::vector<CCentroidPart>& entries)
    {
        m_list = std::make_unique<CAnalysisErrorList>();
        EXPECT_TRUE(RunCentroidComparison(*m_table, CCentroidCompareModel(entries), entries, *m_list));
        return m_list->Errors();
    }
    CFootPrint* m_fp = nullptr;
    CFootPrint* m_fp3 = nullptr;
    std::unique_ptr<CAnalysisErrorList> m_list;
};

// ---- the errors' texts -------------------------------------------------------------------------

TEST(PartCompareErrorText, DeviceErrorIdsHexInTheFileDecimalReadableAndBack)
{
    CBOMValueError e;
    e.fileValue = "10K";
    // 26 is 0x1a and 47 is 0x2f, so the two forms differ for both ids and a mix-up of the number
    // bases can't pass.
    e.partIds = {26, 47};
    EXPECT_EQ(e.FormatData(true), "10K PartIds(1a 2f)");
    EXPECT_EQ(e.FormatData(false), "10K PartIds(26 47)");
    CBOMValueError back;
    back.ReadData("10K PartIds(1a 2f)");
    EXPECT_EQ(back.fileValue, "10K");
    EXPECT_EQ(back.partIds, (std::vector<int>{26, 47}));
    // A value with blanks inside keeps them; its ends do not.
    back.ReadData("  10 uF  PartIds(3)");
    EXPECT_EQ(back.fileValue, "10 uF");
    EXPECT_EQ(back.partIds, (std::vector<int>{3}));
    // Without the keyword nothing is read.
    back.ReadData("22K (1 2)");
    // The value is still the one from the previous read: text without the keyword leaves the
    // object as it was instead of clearing it.
    EXPECT_EQ(back.fileValue, "10 uF");
    CPartNumberError none;
    // An empty value and an empty id list still write the separating blank, the keyword and the
    // brackets.
    EXPECT_EQ(none.FormatData(true), " PartIds()");
}

TEST(PartCompareErrorText, PartErrorsWriteTheirIdAndReadItBack)
{
    struct Case {
        CPartError* error;
        const char* file;
        const char* readable;
    };
    CSideError side;
    CNoDataError noData;
    // One id serves both errors: 0x2f is written as 2f to the file and as 47 in the readable form.
    side.partId = noData.partId = 0x2f;
    for (const Case& c : {Case{&side, "2f", "47"}, Case{&noData, "2f", "47"}}) {
        EXPECT_EQ(c.error->FormatData(true), c.file) << c.error->GetType();
        EXPECT_EQ(c.error->FormatData(false), c.readable) << c.error->GetType();
    }
    CSideError back;
    // Reading takes the file form, so the digits are hexadecimal: 1 * 16 + 10 = 26.
    back.ReadData("1a");
    EXPECT_EQ(back.partId, 26);
}

TEST(PartCompareErrorText, LocationErrorIdAndPointInHex)
{
    CLocationError e;
    e.partId = 10;
    // The negative coordinate is the case that matters. It is written as its 32-bit two's
    // complement, ffffffff, and reading must bring that back to -1 rather than to a large positive
    // number or a clamped one.
    e.location = {255, -1};
    EXPECT_EQ(e.FormatData(true), "a ff ffffffff");
    CLocationError back;
    back.ReadData("a ff ffffffff");
    EXPECT_EQ(back.partId, 10);
    EXPECT_EQ(back.location, TPt<int>(255, -1));
}

TEST(PartCompareErrorText, PinErrorListsBothWaysEmptyListsAsBrackets)
{
    CPinError e;
    e.partId = 26;
    // The lists hold zero-based pin indices, not pin names; 0 stands for the footprint's first
    // pin.
    e.namesDiffer = {0, 2};
    e.locationsDiffer = {1};
    EXPECT_EQ(e.FormatData(true), "1a NamePinNums(0 2) LocPinNums(1)");
    e.namesDiffer = {};
    // Indices from 10 up are the first where hexadecimal and decimal differ: a and b in the file,
    // 10 and 11 in the readable form.
    e.locationsDiffer = {10, 11};
    EXPECT_EQ(e.FormatData(true), "1a NamePinNums() LocPinNums(a b)");
    EXPECT_EQ(e.FormatData(false), "26 NamePinNums() LocPinNums(10 11)");
    CPinError back;
    back.ReadData("1a NamePinNums(0 2) LocPinNums(1)");
    EXPECT_EQ(back.partId, 26);
    EXPECT_EQ(back.namesDiffer, (std::vector<int>{0, 2}));
    EXPECT_EQ(back.locationsDiffer, (std::vector<int>{1}));
    // The same object is read a second time on purpose. It still holds names {0, 2} from the first
    // read, so the empty brackets have to clear that list and not merely add nothing to it.
    back.ReadData("1a NamePinNums() LocPinNums(a b)");
    EXPECT_TRUE(back.namesDiffer.empty());
    EXPECT_EQ(back.locationsDiffer, (std::vector<int>{10, 11}));
}

TEST(PartCompareErrorText, MissingPartsKeepTheEntryAndTheName)
{
    tagCENTROIDPART entry;
    entry.refDes = "U9";
    entry.deviceName = "LM358";
    entry.location = {1000, -2000};
    entry.rotation = 90000;
    entry.side = 2;
    entry.pins = {{"1", {900, -2000}}, {"2", {1100, -2000}}};
    CMissingPartError e(entry);
    EXPECT_EQ(e.GetDescription(0), "U9 is not defined");
    EXPECT_EQ(e.GetExtents(), CentroidPartExtents(entry));
    CMissingPartError back;
    // The round trip is judged by writing the copy again and comparing the two texts, which leaves
    // the exact file format open. The pin count and the side are then looked at directly, because
    // a field missing from both texts would go unnoticed.
    back.ReadData(e.FormatData(true).c_str());
    EXPECT_EQ(back.FormatData(true), e.FormatData(true));
    EXPECT_EQ(back.part.pins.size(), 2u);
    EXPECT_EQ(back.part.side, 2);

    CBOMMissingPartError bom;
    // Blanks and the line end around the name are dropped, so a line taken straight from a file
    // with CR LF endings gives the bare name.
    bom.ReadData("  R7 \r\n");
    EXPECT_EQ(bom.partName, "R7");
    EXPECT_EQ(bom.FormatData(true), "R7");
    EXPECT_EQ(bom.GetDescription(0), "R7 is not defined");
}

// ---- BOM comparison ------------------------------------------------------------------------------

TEST_F(PartCompareTest, SameWrongValueGathersThreePartsInOneValueError)
{
    CDevice* r = Device("R10K", "10K");
    // A second device with the same value. R3 uses it and still lands in the same error as R1 and
    // R2, which shows that errors are gathered by kind and file text, not by device.
    CDevice* other = Device("R10K_A", "10K");
    Part("R1", {0, 0}, r);
    Part("R2", {50000, 0}, r);
    Part("R3", {100000, 0}, other);
    const std::vector<CAnalysisError*> errors =
        RunBom({Bom("R1", "R10K", "22K"), Bom("R2", "R10K", "22K"), Bom("R3", "R10K_A", "22K")});
    ASSERT_EQ(errors.size(), 1u);
    auto* e = dynamic_cast<CBOMValueError*>(errors[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->fileValue, "22K");
    EXPECT_EQ(e->partIds.size(), 3u);
    EXPECT_EQ(e->GetDescription(0),
              "Value in the device is \"10K\",\nin the BOM file it is \"22K\" for parts:\n     R1\n     R2\n     R3");
    // The extents cover all three parts.
    const TRct<int> box = e->StoredExtents();
    // The outermost pins give the bounds: R1's left pin lies at 0 - 6000 and R3's right pin at
    // 100000 + 6000 = 106000. The comparisons are not exact because the extents may reach beyond
    // the pin centres.
    EXPECT_LE(box.x1, -6000);
    EXPECT_GE(box.x2, 106000);
}

TEST_F(PartCompareTest, EachCheckComparesWithCaseAndReportsItsOwnClass)
{
    struct Case {
        CBOMPart entry;
        int type;
        const char* description;
    };
    CDevice* r = Device("R10K", "10K");
    Part("R1", {0, 0}, r);
    // Each entry differs from R1's device in a single field, by letter case alone except for the
    // tolerance. Finding exactly one error thus proves two things: the check for that field
    // compares with case, and the other four stay silent.
    const Case cases[] = {
        {{"R1", "R10K", "PN-R10K", "resistor", "10k", "5%"}, 161,
         "Value in the device is \"10K\",\nin the BOM file it is \"10k\" for parts:\n     R1"},
        {{"R1", "R10K", "pn-r10k", "resistor", "10K", "5%"}, 154,
         "Part number in the device is \"PN-R10K\",\nin the file it is \"pn-r10k\" for parts:\n     R1"},
        {{"R1", "R10k", "PN-R10K", "resistor", "10K", "5%"}, 155,
         "Device name in the device is \"R10K\",\nin the file it is \"R10k\" for parts:\n     R1"},
        {{"R1", "R10K", "PN-R10K", "Resistor", "10K", "5%"}, 160,
         "Description in the device is \"resistor\",\nin the BOM file it is \"Resistor\" for parts:\n     R1"},
        {{"R1", "R10K", "PN-R10K", "resistor", "10K", "1%"}, 162,
         "Tolerance in the device is \"5%\",\nin the BOM file it is \"1%\" for parts:\n     R1"},
    };
    for (const Case& c : cases) {
        const std::vector<CAnalysisError*> errors = RunBom({c.entry});
        ASSERT_EQ(errors.size(), 1u) << c.type;
        EXPECT_EQ(errors[0]->GetType(), c.type);
        EXPECT_EQ(errors[0]->GetDescription(0), c.description);
    }
    // The counter-check: an entry that agrees in all five fields gives no error.
    EXPECT_TRUE(RunBom({Bom("R1", "R10K", "10K")}).empty());
}

TEST_F(PartCompareTest, EmptyColumnDisablesItsCheckAndAnEmptyTextIsADifference)
{
    CDevice* r = Device("R10K", "10K");
    Part("R1", {0, 0}, r);
    const std::vector<CBOMPart> noTolerance = {Bom("R1", "R10K", "10K", ""), Bom("R2", "R10K", "10K", "")};
    // No entry has a tolerance, so the column counts as absent and its check is neither offered
    // nor ticked. Without this rule, a BOM lacking the column would report each part whose device
    // has a tolerance.
    const CBomCompareModel model(noTolerance);
    EXPECT_FALSE(model.enabled[CBomCompareModel::kTolerance]);
    EXPECT_FALSE(model.checked[CBomCompareModel::kTolerance]);
    EXPECT_TRUE(model.enabled[CBomCompareModel::kValue]);
    // One entry with a tolerance keeps the check, and the empty one is then reported.
    const std::vector<CBOMPart> oneTolerance = {Bom("R1", "R10K", "10K", ""), Bom("R9", "R10K", "10K", "5%")};
    EXPECT_TRUE(CBomCompareModel(oneTolerance).On(CBomCompareModel::kTolerance));
    // R1 has an empty tolerance against the device's 5% and gives 162. R9 names no part of the
    // design and gives 163; its 5% is there to keep the check on.
    const std::vector<CAnalysisError*> errors = RunBom(oneTolerance);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]->GetType(), 162);
    EXPECT_EQ(errors[1]->GetType(), 163);
}

TEST_F(PartCompareTest, MissingPartsOncePerEntryAndAPartWithoutDeviceFailsEveryCheck)
{
    Part("R1", {0, 0}, nullptr);
    // R1 exists but has no device, so each of the five checks fails: 154, 155, 160, 161 and 162.
    // The two R5 entries name no part and give one 163 each, because missing parts are not merged
    // the way device errors are.
    const std::vector<CAnalysisError*> errors =
        RunBom({Bom("R1", "R10K", "10K"), Bom("R5", "R10K", "10K"), Bom("R5", "R10K", "10K")});
    std::vector<int> types;
    for (CAnalysisError* e : errors)
        types.push_back(e->GetType());
    EXPECT_EQ(types, (std::vector<int>{154, 155, 160, 161, 162, 163, 163}));
    EXPECT_EQ(errors[0]->GetDescription(0), "No device");
    // Index 5 is the first error after R1's five.
    EXPECT_EQ(errors[5]->GetDescription(0), "R5 is not defined");
}

TEST_F(PartCompareTest, DeviceErrorOfDeletedPartsSaysNoPartsAndIsNotValid)
{
    CDevice* r = Device("R10K", "10K");
    CPartBlock* p = Part("R1", {0, 0}, r);
    const std::vector<CAnalysisError*> errors = RunBom({Bom("R1", "R10K", "22K")});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0]->IsValid());
    // The error holds part ids and looks the parts up when asked, so it can outlive them: after
    // the deletion the same object changes its description and its validity without a new run.
    ASSERT_TRUE(m_table->DeletePartBlockById(p->Id));
    EXPECT_EQ(errors[0]->GetDescription(0), "No parts");
    EXPECT_FALSE(errors[0]->IsValid());
}

TEST_F(PartCompareTest, AddDeviceErrorJoinsByTypeAndExactText)
{
    CDevice* r = Device("R10K", "10K");
    CPartBlock* a = Part("R1", {0, 0}, r);
    CPartBlock* b = Part("R2", {50000, 0}, r);
    CAnalysisErrorList list;
    CDeviceError* first = AddDeviceError(list, 161, "22K", *a);
    // Kind and text match the first error, so the part is added to it and the same object comes
    // back.
    EXPECT_EQ(AddDeviceError(list, 161, "22K", *b), first);
    // Adding a part that is already listed changes nothing; the id list checked next holds R1
    // once.
    EXPECT_EQ(AddDeviceError(list, 161, "22K", *a), first);
    EXPECT_EQ(first->partIds, (std::vector<int>{a->Id, b->Id}));
    // The text is compared with case, so "22k" opens an error of its own beside "22K".
    EXPECT_NE(AddDeviceError(list, 161, "22k", *a), first);
    EXPECT_NE(AddDeviceError(list, 162, "22K", *a), first);
    // 156 is not a kind of device error. The call returns null and adds nothing, which leaves
    // three errors in the list: 161 with "22K", 161 with "22k" and 162 with "22K".
    EXPECT_EQ(AddDeviceError(list, 156, "22K", *a), nullptr);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(PartCompareTest, BomCommandRefusesAndCountsInItsNote)
{
    // No part has been added yet. A refusal returns -1, which keeps it apart from 0, a comparison
    // that ran and found nothing.
    EXPECT_EQ(CompareBom(*m_table, {Bom("R1", "R10K", "10K")}), -1);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Parts must be defined before BOM Comparison can be done."}));
    CDevice* r = Device("R10K", "10K");
    Part("R1", {0, 0}, r);
    Part("R2", {50000, 0}, r);
    EXPECT_EQ(CompareBom(*m_table, {}), -1);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"No BOM information to compare."}));

    // The result lists are shared by the whole program and may hold lists from elsewhere, so the
    // test counts from the present size and not from zero.
    const std::size_t before = AnalysisResults().lists.size();
    EXPECT_EQ(CompareBom(*m_table, {Bom("R1", "R10K", "10K"), Bom("R2", "R10K", "10K")}), 0);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found no BOM Comparison Errors"}));
    // A run without errors shows its note but adds no list.
    EXPECT_EQ(AnalysisResults().lists.size(), before);
    EXPECT_EQ(CompareBom(*m_table, {Bom("R1", "R10K", "22K")}), 1);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found 1 BOM Comparison Error"}));
    // R1 and R2 both have wrong values, but the file texts "22K" and "1K" differ, so they stay two
    // errors; R3 is not in the design and is the third.
    EXPECT_EQ(CompareBom(*m_table, {Bom("R1", "R10K", "22K"), Bom("R2", "R10K", "1K"), Bom("R3", "X", "1")}), 3);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found 3 BOM Comparison Errors"}));
    // Two of the three completed runs found errors, and each of those added one list.
    ASSERT_EQ(AnalysisResults().lists.size(), before + 2);
    EXPECT_STREQ(AnalysisResults().lists.back()->GetName(), "BOM Comparison Errors");
}

// ---- centroid comparison -------------------------------------------------------------------------

TEST_F(PartCompareTest, LocationOnTheExtentsEdgeIsInsideOneUnitOutIsNot)
{
    CDevice* r = Device("R10K", "10K");
    CPartBlock* p = Part("R1", {0, 0}, r);
    TRct<int> box;
    // The limits are taken from the part itself, so the cases stay right if the footprint's
    // geometry changes.
    ASSERT_TRUE(p->GetExtents(box));
    struct Case {
        TPt<int> at;
        bool error;
    };
    // The bounds are closed: a point on an edge or a corner is still inside, and one unit further
    // out on any of the four sides is an error.
    const Case cases[] = {
        {{box.x1, 0}, false}, {{box.x2, box.y2}, false}, {{box.x1 - 1, 0}, true},
        {{box.x2 + 1, 0}, true}, {{0, box.y1 - 1}, true}, {{0, box.y2 + 1}, true},
    };
    for (const Case& c : cases) {
        CCentroidPart entry = Centroid("R1", c.at);
        entry.deviceName = "R10K";
        entry.partNumber = "PN-R10K";
        const std::vector<CAnalysisError*> errors = RunCentroids({entry});
        ASSERT_EQ(errors.size(), c.error ? 1u : 0u) << c.at.x << "," << c.at.y;
        if (!c.error)
            continue;
        auto* e = dynamic_cast<CLocationError*>(errors[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->location, c.at);
        EXPECT_EQ(e->partId, p->Id);
        // rfind with start position 0 can match at the beginning only, so this tests for a prefix.
        // The coordinates that follow are left out of the check.
        EXPECT_EQ(e->GetDescription(0).rfind("R1 centroid file location at:\n     (", 0), 0u);
        EXPECT_NE(e->GetDescription(0).find("\n\nis outside the bounds of the part:\n     (X: "), std::string::npos);
    }
}

TEST_F(PartCompareTest, SidesUnknownNeverReportedEitherWayDescribed)
{
    Part("R1", {0, 0}, Device("R10K", "10K"));
    Part("R2", {0, 50000}, Device("R22K", "22K"), false);
    // The first two entries contradict their part's side, one in each direction. The third leaves
    // the side undefined and the fourth agrees, so neither is reported. R1 appears three times,
    // and each entry is judged by itself.
    const std::vector<CAnalysisError*> errors =
        RunCentroids({Centroid("R1", {0, 0}, CENTROID_SIDE_BOTTOM), Centroid("R2", {0, 50000}, CENTROID_SIDE_TOP),
                      Centroid("R1", {0, 0}, CENTROID_SIDE_UNDEFINED), Centroid("R1", {0, 0}, CENTROID_SIDE_TOP)});
    std::vector<std::string> texts;
    for (CAnalysisError* e : errors)
        if (e->GetType() == 157)
            texts.push_back(e->GetDescription(0));
    EXPECT_EQ(texts, (std::vector<std::string>{"R1 is on the top,\nthe centroid file specifies it is on the bottom",
                                               "R2 is on the bottom,\nthe centroid file specifies it is on the top"}));
}

TEST_F(PartCompareTest, PinsPairedByIndexNamesAndLocationsExact)
{
    CPartBlock* p = Part("Q1", {10000, 0}, Device("BC847", "", "", m_fp3), true, m_fp3);
    // The footprint's pin offsets moved by the part's location (10000, 0): -6000 becomes 4000, 0
    // becomes 10000 and 6000 becomes 16000. The assertion below confirms this for pin 0 before the
    // cases build on it.
    const TPt<int> pin0(4000, 0), pin1(10000, 5000), pin2(16000, 0);
    TPt<int> at;
    ASSERT_TRUE(PartPinLocation(*p, 0, at));
    ASSERT_EQ(at, pin0);
    struct Case {
        std::vector<CCentroidPartPin> pins;
        std::vector<int> names, locations;
    };
    const Case cases[] = {
        {{{"1", pin0}, {"2", pin1}, {"3", pin2}}, {}, {}},
        // Wrong names at 0 and 2, pin 1 one unit off.
        {{{"3", pin0}, {"2", {pin1.x + 1, pin1.y}}, {"1", pin2}}, {0, 2}, {1}},
        // Right names in another order are all name mismatches.
        {{{"2", pin0}, {"3", pin1}, {"1", pin2}}, {0, 1, 2}, {}},
        // Pins past the entry's last pin have no counterpart: both kinds of mismatch.
        {{{"1", pin0}}, {1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        CCentroidPart entry = Centroid("Q1", {10000, 0});
        // Device name and part number are set to match the device, so the pins are the one thing
        // left that can differ.
        entry.deviceName = "BC847";
        entry.partNumber = "PN-BC847";
        entry.pins = c.pins;
        const std::vector<CAnalysisError*> errors = RunCentroids({entry});
        if (c.names.empty() && c.locations.empty()) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        // All mismatches of a part's pins go into one error with two lists, however many pins are
        // affected.
        ASSERT_EQ(errors.size(), 1u);
        auto* e = dynamic_cast<CPinError*>(errors[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->namesDiffer, c.names);
        EXPECT_EQ(e->locationsDiffer, c.locations);
        EXPECT_TRUE(e->IsValid());
    }
}

TEST_F(PartCompareTest, PinErrorDescriptionKeepsItsWording)
{
    CPartBlock* p = Part("Q1", {10000, 0}, Device("BC847", "", "", m_fp3), true, m_fp3);
    CPinError e;
    e.partId = p->Id;
    // The part exists, but both lists are still empty. An error that names no differing pin is not
    // valid.
    EXPECT_FALSE(e.IsValid());
    e.namesDiffer = {0, 2};
    e.locationsDiffer = {1};
    EXPECT_EQ(e.FormatData(true), std::to_string(p->Id) + " NamePinNums(0 2) LocPinNums(1)");
    EXPECT_EQ(e.GetDescription(0),
              "Q1 has the following pin errors:\n    Pin names are not the same for pins:\n        0\n        2\n"
              "    Pin locationss are not the same for pins:\n        1\n");
    // The lists stay filled while the id now points to no part, so the missing part alone makes
    // the error invalid.
    e.partId = 9999;
    EXPECT_EQ(e.GetDescription(0), "Missing part.");
    EXPECT_FALSE(e.IsValid());
}

TEST_F(PartCompareTest, CentroidDialogOffersOnlyWhatTheEntriesHold)
{
    // This entry holds nothing beyond its name and location. An undefined side counts as no side
    // at all.
    CCentroidPart bare = Centroid("R1", {0, 0}, CENTROID_SIDE_UNDEFINED);
    const CCentroidCompareModel none({bare});
    // Location is the one check left on, since an entry has a location in any case.
    EXPECT_EQ(none.enabled, (std::array<bool, 5>{false, false, true, false, false}));
    CCentroidPart full = Centroid("R2", {0, 0}, CENTROID_SIDE_BOTTOM);
    full.partNumber = "PN";
    full.deviceName = "D";
    full.pins = {{"1", {0, 0}}};
    // One entry that holds a field is enough to offer its check, even though the bare entry beside
    // it lacks them all.
    const CCentroidCompareModel all({bare, full});
    EXPECT_EQ(all.enabled, (std::array<bool, 5>{true, true, true, true, true}));
    // What can be checked starts out ticked.
    EXPECT_EQ(all.checked, all.enabled);
}

TEST_F(PartCompareTest, CentroidCommandMissingPartDeviceFieldsAndNotes)
{
    EXPECT_EQ(CompareCentroids(*m_table, {Centroid("R1", {0, 0})}), -1);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Parts must be defined before Centroid Comparison can be done."}));
    Part("R1", {0, 0}, Device("R10K", "10K"));
    EXPECT_EQ(CompareCentroids(*m_table, {}), -1);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"No centroid information to compare."}));

    CCentroidPart r1 = Centroid("R1", {0, 0});
    r1.partNumber = "PN-R10K";
    // Differs from the device name "R10K" in letter case alone and gives the 155 below; the part
    // number matches and adds nothing.
    r1.deviceName = "R10k";
    CCentroidPart u9 = Centroid("U9", {500000, 500000});
    EXPECT_EQ(CompareCentroids(*m_table, {r1, u9}), 2);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found 2 Centroid Comparison Errors"}));
    const CAnalysisErrorList* list = AnalysisResults().lists.back();
    EXPECT_STREQ(list->GetName(), "Centroid Comparison Errors");
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAt(0)->GetType(), 155);
    EXPECT_EQ(list->GetAt(1)->GetType(), 159);
    EXPECT_EQ(list->GetAt(1)->GetDescription(0), "U9 is not defined");
    // No part stands behind this error, so its extents come from the centroid entry itself.
    EXPECT_EQ(list->GetAt(1)->GetExtents(), CCentroidPart(u9).GetExtents());
}

}  // namespace

namespace {

// ---- showing the errors ----------------------------------------------------------------------------

TEST_F(PartCompareTest, DeviceErrorsShowTheirPartsSidesAloneAndNothingWhenTheyAreGone)
{
    CLayer* silk = m_table->GetLayer(2);
    silk->Type = LT_SILK_TOP;
    // The silk layer and the bottom copper are switched on first. Otherwise their zero visibility
    // further down would prove nothing about the highlight.
    silk->SetVisible(1, false);
    m_layers[1]->SetVisible(1, false);
    CPartBlock* p = Part("R1", {0, 0}, Device("R10K", "10K"));
    const std::vector<CAnalysisError*> errors = RunBom({Bom("R1", "R10K", "22K")});
    ASSERT_EQ(errors.size(), 1u);
    CAnalysisError& e = *errors[0];
    // The returned value is empty although the highlight took effect, so success has to be read
    // from IsHighlighted.
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_TRUE(e.IsHighlighted());
    // A top part: the top copper alone stays visible.
    EXPECT_NE(m_layers[0]->Visibility, 0);
    EXPECT_EQ(m_layers[1]->Visibility, 0);
    EXPECT_EQ(silk->Visibility, 0);
    e.Unhighlight();
    EXPECT_FALSE(e.IsHighlighted());

    // The id is copied before the deletion because p must not be read afterwards.
    const int32_t goneId = p->Id;
    ASSERT_TRUE(m_table->DeletePartBlockById(goneId));
    CBOMValueError gone;
    gone.fileValue = "22K";
    gone.partIds = {goneId};
    gone.Highlight();
    EXPECT_FALSE(gone.IsHighlighted());
}

TEST_F(PartCompareTest, PartErrorsSwitchTheirSideOnAndMissingBomPartsSayTheyCannotBeShown)
{
    CPartBlock* bottom = Part("R2", {0, 0}, Device("R10K", "10K"), false);
    // The bottom copper is switched off so that its visibility after the highlight can come from
    // the highlight alone.
    m_layers[1]->SetVisible(0, false);
    CSideError side;
    side.TakePart(*bottom);
    side.Highlight();
    EXPECT_TRUE(side.IsHighlighted());
    EXPECT_NE(m_layers[1]->Visibility, 0);
    side.Unhighlight();
    EXPECT_FALSE(side.IsHighlighted());
    side.ReleaseItems();
    // A part that is gone shows nothing.
    CSideError gone;
    gone.partId = 9999;
    gone.Highlight();
    EXPECT_FALSE(gone.IsHighlighted());
    EXPECT_EQ(gone.CreateHighlight(), -1);

    // Drops texts left by the steps above, so the comparison below sees just the one this
    // highlight shows.
    pxtest::TakeShownTexts();
    // A missing BOM part is known by name only. With no place to go to, Highlight shows a text
    // instead, unlike the error for a vanished part, which simply stays unhighlighted.
    CBOMMissingPartError missing("R7");
    missing.Highlight();
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Unable to display, no location information."}));
}

}  // namespace
