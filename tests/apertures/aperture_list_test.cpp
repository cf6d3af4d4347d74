// The aperture list: D-code ranges, the fallback, storing, finding, names, backup.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"

namespace {

class ApertureListTest : public ApListTest {};

TEST_F(ApertureListTest, EmptySlotsAnswerTheUndefinedAperture)
{
    // GetAperture answers with a usable fallback for an empty or out-of-range code, so callers
    // need no null check; GetAt tells the two cases apart by returning null. Valid codes run from
    // 0 to 29999, which makes -5 and 30000 the out-of-range samples.
    CApertureList list(true);
    for (int d : {-5, 30000, 10, 9999, 29999}) {
        CAperture* ap = list.GetAperture(d);
        ASSERT_NE(ap, nullptr) << d;
        EXPECT_EQ(ap->GetShapeType(), ApShapeUndef) << d;
        EXPECT_EQ(ap->GetWidth(), 254000) << d;
        EXPECT_EQ(list.GetAt(d), nullptr) << d;
    }
    // D0 is an invisible zero-size round with the hidden flag
    ASSERT_NE(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetShape(0), ApShapeRound);
    EXPECT_EQ(list.GetWidth(0), 0);
    EXPECT_TRUE(list.GetAt(0)->IsHidden());
    EXPECT_EQ(list.InitDCodeZero(), 0);
    // A code outside the range is refused even when there is nothing to store.
    EXPECT_FALSE(list.SetAperture(-1, nullptr));
    EXPECT_FALSE(list.SetAperture(30000, nullptr));
}

// The D-code tables hold only up to the highest code set: codes at both ends of both ranges,
// set in either order, read back each with its own aperture, and nothing beside them.
TEST_F(ApertureListTest, CodesAtTheEndsOfTheRangesReadBackInEitherOrder)
{
    const std::vector<int> codes = {10, 9999, 10000, 29999};
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        CApertureList list(false);
        std::vector<int> order = codes;
        if (descending)
            std::reverse(order.begin(), order.end());
        for (int d : order)
            ASSERT_TRUE(list.SetAperture(d, new CApRound(1000 + d)));
        // The copy is read back along with the original, because it has to reproduce tables that
        // grew in either order.
        const CApertureList copy(list);
        for (const CApertureList* l : {static_cast<const CApertureList*>(&list), &copy})
            for (int d : codes) {
                ASSERT_NE(l->GetAt(d), nullptr) << d;
                EXPECT_EQ(l->GetWidth(d), 1000 + d) << d;
                EXPECT_TRUE(l->IsDefined(d, true)) << d;
                EXPECT_EQ(l->GetAt(d)->IsHidden(), d >= kFirstHiddenDCode) << d;
            }
        for (int d : {11, 9998, 10001, 29998})
            EXPECT_EQ(list.GetAt(d), nullptr) << d;
        // The last code and the free code look at the user range alone: 10000 and 29999 are set
        // too, yet the last is 9999. With 10 and 10000 taken, the lowest free codes are 11 and
        // 10001.
        EXPECT_EQ(list.GetLastDCode(), 9999);
        EXPECT_EQ(list.GetFreeDCode(), 11);
        EXPECT_EQ(list.GetFreeHiddenDCode(), 10001);
        for (int d : codes)
            ASSERT_TRUE(list.SetAperture(d, nullptr));
        EXPECT_TRUE(list.HasNoApertures());
    }
    // The renumbering table reaches one past the last code.
    CApertureList list(false);
    // MapDCode returns a reference that can be assigned, and this index is one above the highest
    // valid code. The neighbour below must still read 0, the value of a code without a
    // renumbering.
    list.MapDCode(kDCodeCount) = 12;
    EXPECT_EQ(list.GetRenumbering(kDCodeCount), 12u);
    EXPECT_EQ(list.GetRenumbering(kDCodeCount - 1), 0u);
    list.ClearRenumbering();
    EXPECT_EQ(list.GetRenumbering(kDCodeCount), 0u);
}

TEST_F(ApertureListTest, HiddenFlagFollowsTheRange)
{
    CApertureList list(true);
    // The flag comes from the code an aperture is stored under, not from the object: D5 lies below
    // the first user code 10 and becomes hidden, and its clone stored at D10 is visible. Cloning
    // keeps the two slots from sharing one object.
    ASSERT_TRUE(list.SetAperture(5, new CApRound(1000)));
    EXPECT_TRUE(list.GetAt(5)->IsHidden());
    ASSERT_TRUE(list.SetAperture(10, list.GetAt(5)->Clone()));
    EXPECT_FALSE(list.GetAt(10)->IsHidden());
    EXPECT_EQ(list.GetLastDCode(), 10);
    ASSERT_TRUE(list.SetAperture(12000, new CApRound(2000)));
    EXPECT_TRUE(list.GetAt(12000)->IsHidden());
    EXPECT_EQ(list.GetLastDCode(), 10);
    EXPECT_FALSE(list.IsDefined(12000));
    EXPECT_TRUE(list.IsDefined(12000, true));
    // The search for a free hidden code starts at the bottom of the range, so 10000 is offered
    // although 12000 is the only one in use.
    EXPECT_EQ(list.GetFreeHiddenDCode(), 10000);
    EXPECT_EQ(list.GetFirstDCode(true), 0);
}

TEST_F(ApertureListTest, ReplacingKeepsTheUseCountAndEmptyingLowersTheLast)
{
    CApertureList list(true);
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(20, new CApRound(2000));
    // Two uses added and one removed leave 1, which has to survive the change from a round to a
    // square, since the count belongs to the D-code and not to the aperture.
    list.AddUse(20);
    list.AddUse(20);
    list.RemoveUse(20);
    list.SetAperture(20, new CApSquare(3000));
    EXPECT_EQ(list.GetUseCount(20), 1);
    EXPECT_EQ(list.GetLastDCode(), 20);
    list.SetAperture(20, nullptr);
    EXPECT_EQ(list.GetLastDCode(), 10);
    // With no user aperture left, the last D-code stays at 10, the start of the user range, and
    // does not drop to 0 or -1.
    list.SetAperture(10, nullptr);
    EXPECT_EQ(list.GetLastDCode(), 10);
    list.RemoveUse(10);  // never below 0, no crash on an empty D-code
    EXPECT_EQ(list.GetUseCount(10), 0);
}

TEST_F(ApertureListTest, FindOrAddAperture)
{
    CApertureList list(true);
    list.SetAperture(15, new CApRound(5000));
    CApRound r(5005);  // within the equality tolerance
    EXPECT_EQ(list.FindOrAddAperture(r, false), 15);
    CApRound other(9000);
    // Without permission to add, a miss gives -1 and leaves the list alone. With it, the lowest
    // free code is used: 10 here, although 15 is already taken, and then 11 for the round of 7000.
    EXPECT_EQ(list.FindOrAddAperture(other, false), -1);
    EXPECT_EQ(list.FindOrAddAperture(other, true), 10);
    EXPECT_EQ(list.FindOrAddRound(5000, false), 15);
    EXPECT_EQ(list.FindOrAddRound(7000, true), 11);
    // Fills each remaining user code with a round 100 units wider than the one before, from 101200
    // at D12 up to 1099900 at D9999. None of them equals the round of width 1 below, so that one
    // would need a new code and gets -1.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (!list.IsDefined(d))
            list.SetAperture(d, new CApRound(100000 + d * 100));
    EXPECT_EQ(list.GetFreeDCode(), -1);
    CApRound missing(1);
    EXPECT_EQ(list.FindOrAddAperture(missing, true), -1);
    EXPECT_EQ(list.NewAperture(ApShapeRound, 1, 1, 0, -1), -1);
}

TEST_F(ApertureListTest, ShapeNames)
{
    CApertureList list(true);
    // The second argument of ShapeTypeFromName is what comes back for an unknown name, so -1 marks
    // a miss. A shortened name can match and case does not matter, but surplus letters spoil the
    // match: R gives 0 and ROUNDS gives -1.
    struct {
        const char* name;
        int shape;
    } cases[] = {{"R", 0},  {"REC", 2}, {"TARG", 12}, {"THERM4", 16},   {"ROUNDS", -1},
                 {"X", -1}, {"C", 14},  {"", 0},      {"butterfly", 9}, {"Oblong", 3}};
    for (auto& c : cases)
        EXPECT_EQ(list.ShapeTypeFromName(c.name, -1), c.shape) << c.name;
    CGraphic g;
    auto* circle = new tagADCIRCLE;
    circle->diameter = 1000;
    g.SetPrimitives(circle, true);
    // Defining a custom aperture under an intrinsic shape's name makes the name ambiguous: the
    // custom type 14 wins and the clash is logged.
    int k = list.AddCustomAp("ROUND", g, -1);
    ASSERT_GE(k, 0);
    EXPECT_EQ(list.GetCustomApAt(k)->name, "ROUND");
    EXPECT_EQ(list.ShapeTypeFromName("ROUND", -1), 14);
    EXPECT_TRUE(Logged("Ambiguous shape name \"ROUND\", could be Custom or Intrinsic."));
    EXPECT_EQ(list.ShapeTypeFromName(nullptr, -1), -1);
    EXPECT_EQ(CApertureList::TypeFromName("smt"), 1);
    EXPECT_EQ(CApertureList::TypeFromName("what"), 0);
    EXPECT_STREQ(CApertureList::ShapeName(-1), "Undefined");
    EXPECT_STREQ(CApertureList::TypeName(7), "ThruHole");
}

TEST_F(ApertureListTest, ThermalWithoutAirGapIsReportedOnce)
{
    CApertureList list(true);
    // Both sizes are 100000, so no gap is left between them.
    auto* t =
        new CApThermal(100000, 100000, 0, ApShapeRound, ApThermalParallel, 4, 10000, 0, 0, 0, ApTypeThermal, 0, false);
    list.SetAperture(10, t);
    // The messages are counted, because a plain search of the log would also pass if the warning
    // came twice.
    int n = 0;
    for (const auto& s : LogTexts())
        if (s.find("lacks a proper air gap.") != std::string::npos)
            ++n;
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(LoggedContaining("D10 "));
    // Emptied first, or the warning from the original list would be found again after the copy.
    ResetLogList();
    CApertureList copy(list);  // a copy repeats no warning
    EXPECT_FALSE(LoggedContaining("air gap"));
}

TEST_F(ApertureListTest, HiddenCopiesOfCustomAperturesGetHiddenDefinitions)
{
    CApertureList list(true);
    auto* c = new tagADCIRCLE;
    c->diameter = 1000;
    int k = list.AddCustomAp("PAD", CGraphic(c), -1);
    // The index k ties D10 to the PAD definition. The hidden copy made next must not share it: it
    // gets a definition of its own, named after the original and the new code.
    list.SetShape(10, ApShapeCustom, 1000, 1000, 0, k);
    int h = list.AddHidden(*list.GetAt(10), true);
    ASSERT_EQ(h, 10000);
    CCustomAp* def = list.GetCustomAp(h);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->IsHidden());
    EXPECT_EQ(def->name, "PAD-D10000");
    EXPECT_TRUE(list.GetAt(h)->IsHidden());
    // a hidden definition is not written to the section
    std::string out;
    WriteCustomApertures(list, out);
    EXPECT_EQ(out.find("PAD-D10000"), std::string::npos);
    // The space after PAD matters: without it the search would also match PAD-D10000 and prove
    // nothing about the visible definition.
    EXPECT_NE(out.find("PAD "), std::string::npos);
    // finding it again by equality, and a plain hidden round
    EXPECT_EQ(list.FindOrAddHidden(*list.GetAt(h), false, false), h);
    // 10000 is held by the custom copy, so the round gets 10001. Asking for the same shape again
    // finds that entry and does not use up another code.
    int r = list.FindOrAddHiddenShape(ApShapeRound, 500, 500, 0, -1, true, false);
    EXPECT_EQ(r, 10001);
    EXPECT_EQ(list.FindOrAddHiddenShape(ApShapeRound, 500, 500, 0, -1, true, false), r);
    EXPECT_TRUE(list.DeleteDCode(r, false));
    EXPECT_FALSE(list.IsDefined(r, true));
    // Nothing is stored at D5, so there is nothing to delete and the answer is false.
    EXPECT_FALSE(list.DeleteDCode(5, false));
}

TEST_F(ApertureListTest, ClearDeletesAperturesAndDefinitionsAndRenames)
{
    CApertureList list(true);
    std::string before = list.GetName();
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(10001, new CApRound(1000));
    CGraphic g;
    auto* c = new tagADCIRCLE;
    c->diameter = 500;
    g.SetPrimitives(c, true);
    list.AddCustomAp("PADX", g, -1);
    // Clearing covers the user and the hidden range, but D0 has to be there afterwards. The list
    // also takes a new generated name, of which only the prefix is fixed.
    list.Clear(true);
    EXPECT_NE(list.GetName(), before);
    EXPECT_EQ(list.GetName().rfind("TheApList-", 0), 0u);
    EXPECT_FALSE(list.IsDefined(10));
    EXPECT_FALSE(list.IsDefined(10001, true));
    EXPECT_TRUE(list.IsDefined(0, true));
    // The custom definitions go too: a design read next defines its own under their names.
    EXPECT_LT(list.FindCustomAp("PADX"), 0);
    EXPECT_EQ(list.GetCustomApCount(), 0);
}

TEST_F(ApertureListTest, IntrinsicMacrosAreLoadedAndMissingFileIsReported)
{
    CApertureList list(true);
    for (const char* n : {"C", "R", "O", "P", "VARNOTHERMAL", "VARNOTARGET", "VARNODIAMOND"}) {
        tagAPMACRO* m = list.FindOrAddMacro(n, 0);
        ASSERT_NE(m, nullptr) << n;
        EXPECT_TRUE(m->IsIntrinsic()) << n;
    }
    // C with a round hole: a dark circle and a clear one
    CGraphic g;
    // The X separates the parameters: 0.1 is the circle and 0.05 the hole. The same graphic is
    // evaluated into again below, and its count of 1 shows that each evaluation replaces the
    // earlier content and does not append to it.
    list.FindOrAddMacro("C", 0)->EvaluateWithText(g, "0.1X0.05", false);
    EXPECT_EQ(g.GetCount(), 2);
    list.FindOrAddMacro("C", 0)->EvaluateWithText(g, "0.1", false);
    EXPECT_EQ(g.GetCount(), 1);
    // O wide, tall and with a rectangular hole
    list.FindOrAddMacro("O", 0)->EvaluateWithText(g, "0.2X0.1", false);
    // One macro unit is 2540000 list units, so 0.2 gives 508000 and 0.1 gives 254000.
    EXPECT_EQ(g.width, 508000);
    EXPECT_EQ(g.height, 254000);
    list.FindOrAddMacro("O", 0)->EvaluateWithText(g, "0.1X0.2", false);
    EXPECT_EQ(g.width, 254000);
    EXPECT_EQ(g.height, 508000);
    list.FindOrAddMacro("R", 0)->EvaluateWithText(g, "0.2X0.1X0.05X0.02", false);
    EXPECT_EQ(g.GetCount(), 2);

    // The 1 asks for the macro to be created, yet a name of 300 characters still gives null, so
    // callers that add must be ready for it.
    EXPECT_EQ(list.FindOrAddMacro(std::string(300, 'A'), 1), nullptr);
    EXPECT_TRUE(LoggedContaining("Aperture macro name refused"));
    // Both folders point to missing paths, so that neither can supply the intrinsics file. The
    // list is still built, just without the macros.
    SetApplicationDataFolder("/nonexistent-pradelix-data");
    SetApplicationFolder("/nonexistent-pradelix-app");
    CApertureList bare(true);
    EXPECT_EQ(bare.FindOrAddMacro("C", 0), nullptr);
    EXPECT_TRUE(LoggedContaining("Can't find macro intrinsics file: /nonexistent-pradelix-data/intrins.xam"));
    // SetUp sets only the data folder, so the application folder has to be put back here for the
    // tests that follow.
    SetApplicationFolder("");
}

TEST_F(ApertureListTest, CopyAndBackup)
{
    CApertureList list(true);
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(11, new CApSquare(2000));
    list.AddUse(11);
    CGraphic g;
    auto* c = new tagADCIRCLE;
    c->diameter = 500;
    g.SetPrimitives(c, true);
    int k = list.AddCustomAp("PADX", g, -1);
    list.SetShape(12, ApShapeCustom, 500, 500, 0, k);
    list.FindOrAddMacro("MINE", 1)->AddPrimitive("1,1,0.1,0,0");

    CApertureList copy(list);
    EXPECT_EQ(copy.GetShape(11), ApShapeSquare);
    // Use counts are not taken over by a copy, whereas the custom definition is duplicated: same
    // name, different object.
    EXPECT_EQ(copy.GetUseCount(11), 0);
    EXPECT_NE(copy.FindOrAddMacro("MINE", 0), nullptr);
    ASSERT_NE(copy.GetCustomAp(12), nullptr);
    EXPECT_EQ(copy.GetCustomAp(12)->name, "PADX");
    EXPECT_NE(copy.GetCustomAp(12), list.GetCustomAp(12));

    list.SaveBackup();
    // One removal and one addition after the backup: restoring has to undo both. It brings back
    // the use count as well, unlike a copy, and uses up the backup.
    list.SetAperture(10, nullptr);
    list.SetAperture(13, new CApRound(3000));
    list.RestoreBackup();
    EXPECT_TRUE(list.IsDefined(10));
    EXPECT_FALSE(list.IsDefined(13));
    EXPECT_EQ(list.GetUseCount(11), 1);
    EXPECT_FALSE(list.HasBackup());
}

// Stepping wraps round; the walk visits each D-code once and ends, with one D-code too.
TEST_F(ApertureListTest, TheWalkOverTheDCodesEnds)
{
    struct Case {
        std::vector<int> dcodes;
        std::vector<int> next;  // GetNextDCode of each
    };
    const Case cases[] = {{{10, 14, 9999}, {14, 9999, 10}}, {{12}, {12}}, {{}, {}}};
    for (const Case& c : cases) {
        CApertureList list(true);
        for (int d : c.dcodes)
            list.SetAperture(d, new CApRound(1000));
        std::vector<int> walked;
        // The limit of 10 turns an endless walk into a failed comparison instead of a hanging
        // test. For an empty list the IsDefined check ends the loop before its first pass.
        for (int d = list.GetFirstDCode(); list.IsDefined(d) && walked.size() < 10; d = list.NextDCodeAfter(d))
            walked.push_back(d);
        EXPECT_EQ(walked, c.dcodes);
        for (size_t i = 0; i < c.dcodes.size(); ++i)
            EXPECT_EQ(list.GetNextDCode(c.dcodes[i]), c.next[i]);
        EXPECT_EQ(list.NextDCodeAfter(9999), -1);
    }
}

TEST_F(ApertureListTest, IteratorsVisitDefinedEntries)
{
    CApertureList list(true);
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(14, new CApRound(2000));
    // An undefined aperture is visited only while it is in use: the iterator counts D10 and D14 at
    // first, and D20 as well after AddUse. D0 is not counted either time.
    list.SetAperture(20, new CApUndef(254000));
    int n = 0;
    for (CApListIter it(list); it.Current(); it.Next())
        ++n;
    EXPECT_EQ(n, 2);
    list.AddUse(20);
    n = 0;
    for (CApListIter it(list); it.Current(); it.Next())
        ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(list.GetNextDCode(10), 14);
    // Stepping still passes over D20 although it is now in use, so 14 wraps to 10.
    EXPECT_EQ(list.GetNextDCode(14), 10);
    EXPECT_EQ(list.GetPrevDCode(10), 14);
    EXPECT_EQ(list.FirstDefinedDcodeAbove(14), 10);
    const tagAPINFO* info = list.GetInfoTable();
    EXPECT_EQ(info[14].width, 2000);
    EXPECT_EQ(info[15].shape, -1);
}

TEST_F(ApertureListTest, MacrosOfTheList)
{
    CApertureList list(true);
    EXPECT_EQ(list.UniqueMacroName("NEW"), "NEW");
    // A name that is taken gets N and the first free number, hence CN1 and, once that exists, CN2.
    EXPECT_EQ(list.UniqueMacroName("C"), "CN1");
    list.FindOrAddMacro("CN1", 1);
    EXPECT_EQ(list.UniqueMacroName("C"), "CN2");
    EXPECT_EQ(list.FindOrAddMacro("c", 0), nullptr);  // names are case-sensitive
    list.SetAperture(10, new CApSquare(254000));
    tagAPMACRO* m = list.MacroFromDCode(10, "SQ", true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, "SQ");
    EXPECT_EQ(list.FindOrAddMacro("SQ", 0), m);
    CGraphic g;
    // No parameters are passed: the macro made from D10 carries its size as fixed values.
    ASSERT_TRUE(m->Evaluate(g, nullptr, false));
    EXPECT_EQ(g.width, 254000);
    EXPECT_EQ(list.MacroFromDCode(11, "X", false), nullptr);
    // a list copy keeps its own macros
    CApertureList copy(list);
    EXPECT_NE(copy.FindOrAddMacro("SQ", 0), m);
    // Needed beside the line above, which a null result would pass too.
    EXPECT_NE(copy.FindOrAddMacro("SQ", 0), nullptr);
}

TEST_F(ApertureListTest, DesignListIsResetWithTheSession)
{
    CApertureList* d = GetDesignApertureList();
    ASSERT_NE(d, nullptr);
    d->SetAperture(10, new CApRound(1000));
    ResetSession();
    // The list is fetched again and not read through d, since the reset may have replaced the
    // object.
    EXPECT_FALSE(GetDesignApertureList()->IsDefined(10));
    EXPECT_TRUE(GetDesignApertureList()->IsDefined(0, true));
}

}  // namespace
