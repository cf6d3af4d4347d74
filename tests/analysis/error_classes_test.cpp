/*
 * Checks the analysis error classes from creation to printing: the factories that make them by
 * code or name, their copies, texts, fix states, validity and stored records. Most tests build an
 * error, set its public fields, and compare GetDescription, GetRuleText or FormatData with text
 * worked out beside it, often again on the result of Clone. Items come from the fixture's
 * Flash(layer, x, y), and errors refer to them through references that stop resolving once the
 * item is deleted. The printer, the fix frames and the part catalogue are installed through
 * setters that take a pointer to a local object, so a test that installs one sets it back to
 * nullptr before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorTypes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"

namespace {

using ErrorClassTest = AnalysisTest;
using ErrorPtr = std::unique_ptr<CAnalysisError>;

// Counts its undo and its release.
class CFrame : public IAnalysisFixFrame {
public:
    // Keeps a reference to the caller's counter, so the count can still be read after the error
    // has let go of the frame. The counter must outlive the frame.
    explicit CFrame(int& undone) : m_undone(undone) {}
    void Undo() override { ++m_undone; }

private:
    int& m_undone;
};

TEST_F(ErrorClassTest, EveryCodeInUseMakesItsClassWithItsCode)
{
    // Walks the whole code range, gaps included. A code with an empty name is unused and the
    // factory must give null for it, so the name table and the factory have to change together
    // when a code is added.
    for (int type = 0; type < kErrorTypeCount; ++type) {
        ErrorPtr e(CreateAnalysisError(type));
        if (ErrorTypeName(type).empty()) {
            EXPECT_EQ(e, nullptr) << type;
            continue;
        }
        ASSERT_NE(e, nullptr) << type;
        const int expected = type;
        EXPECT_EQ(e->GetType(), expected) << type;
        EXPECT_EQ(e->GetId(), 0) << type;  // numbered when it enters the results
        // Clone returns a raw pointer that the caller owns. Comparing typeid of the two objects
        // catches a class that inherits Clone from its base: its copy would be of the base class
        // even though the code could still agree.
        ErrorPtr copy(e->Clone());
        EXPECT_EQ(typeid(*copy), typeid(*e)) << type;
        EXPECT_EQ(copy->GetType(), expected) << type;
    }
    // Codes outside those in use, negative ones included, give null, so a caller that takes a code
    // from elsewhere has to test the result.
    EXPECT_EQ(ErrorPtr(CreateAnalysisError(-1)), nullptr);
    EXPECT_EQ(ErrorPtr(CreateAnalysisError(188)), nullptr);
}

TEST_F(ErrorClassTest, TheClassesOfTheSharedCodes)
{
    // Creation by name must give the exact class as well as the code. The casts use ASSERT where
    // the object is read afterwards, so a null result ends the test before it is dereferenced.
    ErrorPtr via(CreateErrorByName("Via to Border"));
    ASSERT_NE(dynamic_cast<CDrcViaToBorderError*>(via.get()), nullptr);
    EXPECT_EQ(via->GetType(), 64);
    ErrorPtr smd(CreateErrorByName("SMD ThruHole Spacing"));
    ASSERT_NE(dynamic_cast<CDFFSMDThruHoleSpacingError*>(smd.get()), nullptr);
    // Its own type, so a saved error reloads as what it was; "SMT Spacing" lines read as before.
    EXPECT_EQ(smd->GetType(), 90);
    ErrorPtr spacing(CreateErrorByName("SMT Spacing"));
    ASSERT_NE(dynamic_cast<CDFFSMDSpacingError*>(spacing.get()), nullptr);
    EXPECT_EQ(spacing->GetType(), 88);
    ErrorPtr drill(CreateErrorByName("Missing Drill"));
    EXPECT_NE(dynamic_cast<CDrcMissingDrillError*>(drill.get()), nullptr);
    ErrorPtr older(CreateErrorByName("Davazi Error"));
    EXPECT_NE(dynamic_cast<CGenericError*>(older.get()), nullptr);
    // An unknown name gives null; it does not fall back to the generic class.
    EXPECT_EQ(ErrorPtr(CreateErrorByName("Nothing")), nullptr);
}

TEST_F(ErrorClassTest, StartFixStates)
{
    // The state a new error starts in, by code: 1 can be fixed, 0 cannot. State 2, fixed, is
    // reached later through Fix or SetFixState, so it does not appear here.
    struct Case {
        int type, fix;
    } cases[] = {{31, 1},  {32, 1},  {33, 1},  {34, 0},  {36, 0},  {42, 1},  {44, 1}, {48, 1},
                 {52, 1},  {53, 1},  {54, 0},  {61, 1},  {64, 0},  {68, 1},  {72, 1}, {76, 0},
                 {181, 1}, {182, 0}, {183, 0}, {184, 0}, {172, 0}, {170, 0}, {79, 0}};
    for (const Case& c : cases) {
        ErrorPtr e(CreateAnalysisError(c.type));
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->GetFixState(), c.fix) << c.type;
    }
    // Paste analysis errors are never fixable.
    ErrorPtr paste(CreateAnalysisError(183));
    // Setting the state is accepted without complaint but has no effect on this class: it still
    // reads 0, and so does its copy.
    paste->SetFixState(1);
    EXPECT_EQ(paste->GetFixState(), 0);
    ErrorPtr pasteCopy(paste->Clone());
    EXPECT_EQ(pasteCopy->GetFixState(), 0);
    // Made through its own constructor, since this error is built around the item it reports; it
    // starts out fixable.
    ErrorPtr dup(new CDupItemError(Flash(0, 0, 0)));
    EXPECT_EQ(dup->GetFixState(), 1);
}

TEST_F(ErrorClassTest, CopiedPolygonErrorOwnsItsPolygon)
{
    auto source = std::make_unique<CDFFCopperSliverError>();
    source->SetPolygon(std::make_unique<CDbPoly>(0, 0, 1000, 2000));
    source->size = 20320;
    ErrorPtr copy(source->Clone());
    auto* poly = dynamic_cast<CDFFPolygonError*>(copy.get());
    ASSERT_NE(poly, nullptr);
    ASSERT_NE(poly->GetPolygon(), nullptr);
    // The pointers must differ: the error owns its polygon, so two errors holding the same one
    // would both release it.
    EXPECT_NE(poly->GetPolygon(), source->GetPolygon());
    EXPECT_EQ(poly->size, 20320);
    // The source goes before the copy's outline is read. A copy that had merely borrowed the
    // polygon would now point at freed memory.
    source.reset();
    // The test sets no extents itself, so this box can come only from the polygon that was handed
    // over.
    EXPECT_EQ(poly->GetExtents(), TRct<int>(0, 0, 1000, 2000));
    EXPECT_TRUE(poly->HasShape());
}

TEST_F(ErrorClassTest, WhichCopiesKeepTheirItemList)
{
    CDbItem* a = Flash(1, 0, 0);
    CDbItem* b = Flash(1, 5000, 0);
    CAnalysisItemRef ra, rb;
    SetAnalysisItemRefFromItem(ra, a);
    SetAnalysisItemRefFromItem(rb, b);

    // The two numbers are layer indexes, and -1 stands for no second layer.
    CGenericError generic("Drill to Track", 1, -1);
    generic.items = {ra, rb};
    CMiscLyrCompare compare;
    compare.tolerance = 100;
    CPolyFilletError fillet;
    fillet.items = {ra, rb};
    CDftTpMissingError missing;
    missing.items = {rb};
    // The expected item count of each copy. The layer comparison has no items, so its GetItem(0)
    // must give null and not read past an empty list.
    struct Case {
        CAnalysisError* source;
        int items;
    } cases[] = {{&generic, 2}, {&compare, 0}, {&fillet, 2}, {&missing, 1}};
    for (const Case& c : cases) {
        ErrorPtr copy(c.source->Clone());
        EXPECT_EQ(copy->GetItemCount(), c.items) << typeid(*c.source).name();
        // Compares item pointers: the copied reference has to resolve to the very item the source
        // resolves to.
        EXPECT_EQ(copy->GetItem(0), c.items ? c.source->GetItem(0) : nullptr) << typeid(*c.source).name();
    }
    ErrorPtr genericCopy(generic.Clone());
    EXPECT_EQ(static_cast<CGenericError*>(genericCopy.get())->message, "Drill to Track");
}

TEST_F(ErrorClassTest, CopyOfAFixedDesignRuleErrorHasNoFrame)
{
    int undone = 0;
    // State 2 and the frame are put in by hand, which makes the error look fixed without running a
    // fix or touching the design.
    CDrcPadToPadError fixed;
    SetAnalysisItemRefFromItem(fixed.item, Flash(2, 0, 0));
    fixed.SetFixState(2);
    fixed.SetFixUndoFrame(std::make_unique<CFrame>(undone));
    fixed.SetId(7);
    fixed.SetIgnored(true);
    fixed.SetExtents(TRct<int>(1, 2, 3, 4));

    ErrorPtr copy(fixed.Clone());
    EXPECT_EQ(copy->GetFixState(), 2);
    EXPECT_FALSE(copy->HasFixUndo());
    // Unfix without a frame has nothing to undo, so it changes nothing and returns the state as it
    // stands, still 2. The source's frame must not run through the copy, hence the count of 0 on
    // the next line.
    EXPECT_EQ(copy->Unfix(), 2);
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(copy->GetId(), 0);  // the root is built anew
    EXPECT_FALSE(copy->IsIgnored());
    // The id and the ignored flag start afresh in the copy, but this family does carry over the
    // extents and the fix state.
    EXPECT_EQ(copy->StoredExtents(), TRct<int>(1, 2, 3, 4));
    EXPECT_TRUE(fixed.HasFixUndo());
    // The source still has its frame, so Unfix runs it once and the error goes back to 1, fixable
    // again.
    EXPECT_EQ(fixed.Unfix(), 1);
    EXPECT_EQ(undone, 1);
}

TEST_F(ErrorClassTest, RootCopiesByFamily)
{
    // How much of the common base part a copy takes differs by family, and each row records one
    // combination. A class moved to another base, or given a different copy constructor, shows up
    // here.
    struct Case {
        int type;
        bool keepsExtents, keepsFix;
    } cases[] = {
        {31, true, true},  // design rules
        {87, true, false},  // SMD: extents, fix state 0
        {125, false, true},  // masks: fix state, extents empty
        {163, false, false},  // nothing of the root
        {171, true, true},  // whole root
    };
    for (const Case& c : cases) {
        ErrorPtr e(CreateAnalysisError(c.type));
        // Each source gets the same box and the same state 2, neither of which is a starting
        // value, so a difference in the copy comes from Clone alone.
        e->SetExtents(TRct<int>(10, 10, 20, 20));
        e->SetFixState(2);
        ErrorPtr copy(e->Clone());
        EXPECT_EQ(copy->StoredExtents() == TRct<int>(10, 10, 20, 20), c.keepsExtents) << c.type;
        EXPECT_EQ(copy->GetFixState() == 2, c.keepsFix) << c.type;
    }
}

TEST_F(ErrorClassTest, SpacingErrorsMatchTheSameTwoItemsInEitherOrder)
{
    CDbItem* a = Flash(1, 0, 0);
    CDbItem* b = Flash(1, 5000, 0);
    CDbItem* c = Flash(1, 9000, 0);
    // Both errors get the same extents whatever their items are, so the mismatch checked below can
    // come only from the items.
    auto make = [](CDbItem* x, CDbItem* y) {
        auto e = std::make_unique<CDrcPadToPadError>();
        SetAnalysisItemRefFromItem(e->item, x);
        SetAnalysisItemRefFromItem(e->item2, y);
        e->SetExtents(TRct<int>(0, 0, 5000, 100));
        return e;
    };
    auto ab = make(a, b), ba = make(b, a), ac = make(a, c);
    // (a, b) against (b, a) is the same pair found from the other side and has to match. (a, c)
    // shares one item, which is not enough.
    EXPECT_TRUE(ab->Matches(*ba));
    EXPECT_FALSE(ab->Matches(*ac));
    EXPECT_EQ(ab->GetItemCount(), 2);
    EXPECT_EQ(ab->GetItem(1), b);
    EXPECT_TRUE(ab->IsValid());
    // From here b is a dead pointer and must not be used. The error notices by resolving its
    // reference again: GetItem(1) gives null, and the error is neither valid nor fixable although
    // the first item is still there.
    ASSERT_TRUE(Layer(1)->DeleteItem(b, false, false, true));
    EXPECT_FALSE(ab->IsValid());
    EXPECT_FALSE(ab->CanFix());
    EXPECT_EQ(ab->GetItem(1), nullptr);
}

TEST_F(ErrorClassTest, ActualSpacingShowsMoreDecimalsWhenItPrintsAsTheRule)
{
    CDrcPadToPadError e;
    // One unit apart: with the usual decimals 25399 would read the same as the rule's 25400, and
    // the user would see a spacing error whose spacing equals the rule.
    e.required = 25400;
    e.actual = 25399;
    const std::string text = e.GetDescription(0);
    EXPECT_EQ(text.rfind("Actual spacing: ", 0), 0u);
    // The prefix "Actual spacing: " is 16 characters long, so substr(16) is the number alone. It
    // must differ from the rule's text; how many decimals it takes is left open.
    EXPECT_NE(text.substr(16), FormatCoord(25400)) << text;
    // 20000 already prints differently from 25400, so the description keeps the usual format.
    e.actual = 20000;
    EXPECT_EQ(e.GetDescription(0), "Actual spacing: " + FormatCoord(20000));
}

}  // namespace

namespace {

// Formats n times 2540 database units: Mils(2) is the text for 5080. Halves such as 1270 cannot be
// given as a whole n, so those cases call FormatCoord directly.
std::string Mils(int n) { return FormatCoord(n * 2540); }

TEST_F(ErrorClassTest, PassiveAndMaskErrorsShowTheirValues)
{
    // The limit and the measured value differ in each error, so a class that shows one in place of
    // the other fails. The four values of the minimum size error are 4, 3, 2 and 1 times 2540 for
    // the same reason.
    CEPAlignmentError align;
    align.limit = 2540;
    align.actual = 5080;
    CEPTBarOverlapError overlap;
    overlap.limit = 2540;
    overlap.actual = 1270;
    CEPMinSizeError small;
    small.limitWidth = 2540 * 4;
    small.actualWidth = 2540 * 3;
    small.limitHeight = 2540 * 2;
    small.actualHeight = 2540;
    CEPMaxSizeError large;
    // The heights are left alone and must show as 0, so both sizes are printed even when just the
    // width was set.
    large.limitWidth = 2540;
    large.actualWidth = 5080;
    CEPToCopperError copper;
    copper.minimum = 2540;
    copper.actual = 0;
    CSMMisalignmentError misaligned;
    misaligned.tolerance = 2540;
    misaligned.distance = 7620;
    CSMMissingMaskPadError missing;
    missing.oversize = 5080;
    CSMMinSizeError oversize;
    oversize.desired = 5080;
    oversize.minimum = 2540;
    oversize.actual = 1270;
    CSMSpacingError spacing;
    spacing.spacing = 2540;
    spacing.actual = 1270;
    CPMMissingMaskPadError pasteMissing;
    pasteMissing.undersize = 2540;
    CPMMinSizeError undersize;
    undersize.undersize = 5080;
    undersize.actualUndersize = 2540;
    CPMCornerError square, round;
    round.corners.roundingOn = true;
    // The table points at the errors above, which are locals of this test and own no list of
    // cases. A new case needs its error declared before the table.
    struct Case {
        CAnalysisError* e;
        std::string description, rule;
    } cases[] = {
        {&align, "Misalignment: " + Mils(2), "Tolerance: " + Mils(1)},
        {&overlap, "Actual Overlap: " + FormatCoord(1270), "Minimum Overlap: " + Mils(1)},
        {&small, "Actual Width: " + Mils(3) + "\nActual Height: " + Mils(1),
         "Minimum Width: " + Mils(4) + "; Minimum Height: " + Mils(2)},
        {&large, "Actual Width: " + Mils(2) + "\nActual Height: " + Mils(0),
         "Maximum Width: " + Mils(1) + "; Maximum Height: " + Mils(0)},
        {&copper, "Actual Spacing: " + Mils(0), "Minimum Spacing: " + Mils(1)},
        {&misaligned, "Misalignment distance: " + Mils(3), "Tolerance: " + Mils(1)},
        {&missing, "n/a", "Oversize: " + Mils(2)},
        {&oversize, "Actual Oversize: " + FormatCoord(1270),
         "Oversize - Desired: " + Mils(2) + ", Minimum: " + Mils(1)},
        {&spacing, "Actual Spacing: " + FormatCoord(1270), "Minimum Spacing: " + Mils(1)},
        {&pasteMissing, "n/a", "Undersize: " + Mils(1)},
        {&undersize, "Actual Undersize: " + Mils(1), "Desired Undersize: " + Mils(2)},
        // The description tells the opposite of what the rule asks.
        {&square, "Corners rounded.", "Nonrounded corners"},
        {&round, "Corners not rounded as specified.", "Rounded corners"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.e->GetDescription(0), c.description) << c.e->GetType();
        EXPECT_EQ(c.e->GetRuleText(), c.rule) << c.e->GetType();
        ErrorPtr copy(c.e->Clone());  // the copy shows the same
        EXPECT_EQ(copy->GetDescription(0), c.description) << c.e->GetType();
        EXPECT_EQ(copy->GetRuleText(), c.rule) << c.e->GetType();
    }
    // GetRequired and GetActual report through their return value whether the class has such a
    // number, and write it through the reference. The misalignment error answers with its
    // tolerance, 2540, and its distance, 7620.
    int value = 0;
    EXPECT_TRUE(misaligned.GetRequired(value));
    EXPECT_EQ(value, 2540);
    EXPECT_TRUE(misaligned.GetActual(value));
    EXPECT_EQ(value, 7620);
    // False although this error's spacing is set: the class shows the value in its rule text but
    // does not offer it here. Callers must look at the return value before using the number.
    EXPECT_FALSE(spacing.GetRequired(value));
}

TEST_F(ErrorClassTest, OpeningToTraceErrorFindsItsDuplicate)
{
    // The same opening and the same trace make a duplicate; the pad plays no part.
    CDbItem* pad = Flash(1, 0, 0);
    CDbItem* otherPad = Flash(1, 5000, 0);
    CDbItem* trace = Flash(1, 9000, 9000);
    CDbItem* otherTrace = Flash(1, 9000, 0);
    CDbItem* opening = Flash(2, 0, 0);
    CDbItem* other = Flash(2, 9000, 0);
    // The order is opening, trace, pad. The raw pointers go straight to the list, while the probe
    // further down stays out of the list and is held by a unique_ptr.
    auto make = [&](CDbItem* open, CDbItem* line, CDbItem* p) { return new CSMTraceError(open, line, p, false, 0, false); };
    CAnalysisErrorList list;
    // The first entry shares the probe's trace and pad, the second its opening and pad. Neither
    // shares both opening and trace, so the probe is still no duplicate.
    list.Append(make(other, trace, pad));
    list.Append(make(opening, otherTrace, pad));
    std::unique_ptr<CSMTraceError> probe(make(opening, trace, pad));
    EXPECT_FALSE(probe->IsDuplicateIn(list));
    // Same opening and same trace with a different pad: this makes the probe a duplicate, although
    // its two earlier near matches come first in the list. The search must therefore not stop at
    // the first entry that fails.
    list.Append(make(opening, trace, otherPad));
    EXPECT_TRUE(probe->IsDuplicateIn(list));
    // An error class without a duplicate rule of its own answers false, even for a list that has
    // entries.
    EXPECT_FALSE(CSMSpacingError().IsDuplicateIn(list));
}

}  // namespace

namespace {

TEST_F(ErrorClassTest, ConversionAndPerforationErrorsShowTheirPlaceAndRule)
{
    // The coordinate texts depend on the display unit, so it is set before an expected string is
    // built.
    GetDesignEnv().ViewMetric = 0;
    char location[96];
    // 1270000 and 2540000 are the middle of the box (0, 0, 2540000, 5080000) that each case
    // receives below. These classes print the centre of their extents, with five decimals.
    std::snprintf(location, sizeof location, "Location:  %.5lf,  %.5lf", DbToUserUnits(1270000, false),
                  DbToUserUnits(2540000, false));
    char size[32];
    std::snprintf(size, sizeof size, "%.5lf", DbToUserUnits(25400, false));

    CR2VDiffError r2v;
    r2v.size = 25400;
    CAD2FNoApError ad2f;
    ad2f.tolerance = 25400;
    CPerfSpaceError perf;
    perf.tabSize = 2540;
    perf.perfSpacing = 5080;
    perf.borderOffset = 7620;
    struct Case {
        CAnalysisError* e;
        std::string rule;
    } cases[] = {
        {&r2v, std::string("Size: ") + size},
        {&ad2f, std::string("Tolerance: ") + size},
        {&perf, "Perforation Size: " + Mils(1) + ", Spacing: " + Mils(2) + ", Border Offset: " + Mils(3)},
    };
    for (const Case& c : cases) {
        c.e->SetExtents(TRct<int>(0, 0, 2540000, 5080000));
        EXPECT_EQ(c.e->GetDescription(0), location) << c.e->GetType();
        EXPECT_EQ(c.e->GetRuleText(), c.rule) << c.e->GetType();
        ErrorPtr copy(c.e->Clone());
        EXPECT_EQ(copy->GetRuleText(), c.rule) << c.e->GetType();
        EXPECT_EQ(copy->GetDescription(0), location) << c.e->GetType();  // extents copied
    }
}

TEST_F(ErrorClassTest, StackedPadCopyIsMadeFromItsItemAlone)
{
    CStackedPadError pad;
    EXPECT_EQ(pad.GetFixState(), 1);
    SetAnalysisItemRefFromItem(pad.item, Flash(1, 0, 0));
    // Kind, tolerance, extents and state all get values that differ from a new object's, so the
    // checks on the copy can tell a copied field from a fresh one.
    pad.kind = 1;
    pad.tolerance = 2540;
    pad.SetExtents(TRct<int>(1, 1, 2, 2));
    pad.SetFixState(2);
    EXPECT_EQ(pad.GetDescription(0), "Stacked Duplicate");
    EXPECT_EQ(pad.GetRuleText(), "Tolerance: " + Mils(1));
    ErrorPtr copy(pad.Clone());
    auto* c = static_cast<CStackedPadError*>(copy.get());
    EXPECT_TRUE(c->item.SameItem(pad.item));
    // The kind falls back to 0, which has no text of its own, so the copy describes itself as "Not
    // valid" although its item reference is good and IsValid is true. The text and the validity
    // are separate things.
    EXPECT_EQ(c->kind, 0);
    EXPECT_EQ(c->GetDescription(0), "Not valid");
    // 1 is this class's starting state and not a copy: the source stands at 2.
    EXPECT_EQ(c->GetFixState(), 1);
    EXPECT_EQ(c->StoredExtents(), TRct<int>::Empty());
    EXPECT_TRUE(c->IsValid());
    // The kind selects a text, and values outside the known ones, below or above, must give "Not
    // valid" and not read beyond the texts. The comma expression sets the kind and reads the
    // description in one step.
    for (int kind : {-1, 5})
        EXPECT_EQ((pad.kind = kind, pad.GetDescription(0)), "Not valid") << kind;
}

TEST_F(ErrorClassTest, MaskErrorStaysValidWhileItsFirstItemExists)
{
    // The first item is the opening: the pad going leaves the error showable and fixable (its
    // fix then finds the pad gone), the opening going does not.
    CSMTraceError e;
    SetAnalysisItemRefFromItem(e.pad, Flash(1, 0, 0));
    SetAnalysisItemRefFromItem(e.item, Flash(2, 0, 0));
    // The pad is the sole item on layer 1, and the opening the sole one on layer 2, so index 0
    // finds each of them.
    ASSERT_TRUE(Layer(1)->DeleteItem(Layer(1)->GetItem(0), false, false, true));
    EXPECT_TRUE(e.IsValid());
    EXPECT_TRUE(e.CanFix());
    ASSERT_TRUE(Layer(2)->DeleteItem(Layer(2)->GetItem(0), false, false, true));
    EXPECT_FALSE(e.IsValid());
    EXPECT_FALSE(e.CanFix());
}

}  // namespace

namespace {

TEST_F(ErrorClassTest, PartErrorsGiveTheirRules)
{
    // The rules of errors fresh from the factory, so the numbers are starting values. "Drill
    // Layer: 0" is an unset layer: layers are shown counted from 1, so the index -1 prints as 0.
    struct Case {
        int type;
        std::string rule;
    } cases[] = {
        {134, "No rule for IPC Part Identification"},
        {140, "No rule for Duplicate SilkScreen Reference Designators"},
        {141, "Number of characters: 0"},
        {142, "Number of characters: 0"},
        {143, "Tolerance: " + FormatCoord(0)},
        {144, "Tolerance: " + FormatCoord(0) + ", Drill Layer: 0"},
        {145, "Tolerance: " + FormatCoord(0) + ", Drill Layer: 0"},
        {146, "Tolerance: " + FormatCoord(0)},
        {147, "No rule for associating part errors"},
        {148, "No Rules"},
        {150, "Minimum Spacing: " + FormatCoord(0)},
        {153, "No rule for No Data Error"},
        {154, "No rule for Part Number Error"},
        {155, "No rule for Device Name Error"},
        {156, "No rule for Location Error"},
        {157, "No rule for Side Error"},
        {158, "No rule for Pin Error"},
        {159, "No rule for Missing Part Error"},
        {160, "No rule for Description Error"},
        {161, "No rule for Value Error"},
        {162, "No rule for Tolerance Error"},
        {163, "No rule for BOM Missing Part Error"},
    };
    for (const Case& c : cases) {
        ErrorPtr e(CreateAnalysisError(c.type));
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->GetRuleText(), c.rule) << c.type;
        ErrorPtr copy(e->Clone());
        EXPECT_EQ(copy->GetRuleText(), c.rule) << c.type;
    }
}

TEST_F(ErrorClassTest, PartDescriptionsListTheirPins)
{
    // All three pins stand at the same place, so one location text serves each expected line and
    // the pins are told apart by name, number and side.
    const std::string at = FormatCoord(2540) + ", " + FormatCoord(5080);
    // Pins named "A1" (twice) and by number 7; no catalogue: no pad is found.
    const std::vector<tagIPCPIN> pins = {
        {"A1", 1, 2540, 5080, false, true}, {"", 7, 2540, 5080, true, false}, {"A1", 2, 2540, 5080, true, false}};
    CPIIPCPinSide side;
    CPIIPCMissingPad missing;
    CPIIPCFPPinMissing footprint;
    CPIIPCDupPinName duplicate;
    // These four classes share the component they report on, so one loop can fill it through their
    // common base and compare the lists they make from the same pins.
    struct Case {
        CPIIPC* e;
        std::string lines;
    } cases[] = {
        {&side,
         "  A1 at " + at + " is on the Bottom\n  7 at " + at + " is on the Top\n  A1 at " + at + " is on the Top\n"},
        // The design has no top copper layer to look on: the first line alone.
        {&missing, ""},
        // No library footprint is matched to the component: nothing is listed.
        {&footprint, ""},
        // Once per repeated name, every place of it; the unrepeated "" is not listed.
        {&duplicate, "  Pin A1 is located at:\n      " + at + "\n      " + at + "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.e->GetDescription(0), "Part ???:\n\n") << c.e->GetType();
        c.e->component.name = "U1";
        c.e->component.pins = pins;
        // The second pin has no name, so the side list shows its number, 7. The duplicate list
        // groups by name: "A1" comes up once with both its places below it.
        EXPECT_EQ(c.e->GetDescription(0), "Part U1:\n\n" + c.lines) << c.e->GetType();
        ErrorPtr copy(c.e->Clone());
        EXPECT_EQ(copy->GetDescription(0), "Part U1:\n\n" + c.lines) << c.e->GetType();
    }

    CPICentroid centroid;
    centroid.part.refDes = "R5";
    centroid.part.location = TPt<int>(2540, 5080);
    EXPECT_EQ(centroid.GetDescription(0), "Part R5 at " + at + " is undefined.\n");
    // One pin is enough to add a blank line and the "Pins defined" block; with no pins the text
    // ends after the first line.
    centroid.part.pins = {{"1", TPt<int>(2540, 5080)}};
    EXPECT_EQ(centroid.GetDescription(0),
              "Part R5 at " + at + " is undefined.\n\n  Pins defined:\n    1 at " + at + "\n");

    CMissingPartError missingPart;
    missingPart.part.refDes = "C3";
    EXPECT_EQ(missingPart.GetDescription(0), "C3 is not defined");
    CBOMMissingPartError bom;
    bom.partName = "Q9";
    // The extents are set so that the check on the copy means something: they have to come out
    // empty there.
    bom.SetExtents(TRct<int>(0, 0, 10, 10));
    ErrorPtr bomCopy(bom.Clone());
    EXPECT_EQ(bomCopy->GetDescription(0), "Q9 is not defined");
    EXPECT_EQ(bomCopy->StoredExtents(), TRct<int>::Empty());  // only the name goes over
}

TEST_F(ErrorClassTest, PartErrorCopiesOwnTheirLists)
{
    CFPUniquePinNameError pins;
    pins.pinPairs = {{1, 2}, {3, 4}};
    pins.characters = 3;
    ErrorPtr copy(pins.Clone());
    // Clearing the source's list after the copy shows that the copy has its own pairs.
    pins.pinPairs.clear();
    auto* c = static_cast<CFPUniquePinNameError*>(copy.get());
    EXPECT_EQ(c->pinPairs, (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(c->GetRuleText(), "Number of characters: 3");

    CAREPinAlignmentError align;
    align.pins = {{1, TPt<int>(1, 1), {}, {}, {}}};
    ErrorPtr alignCopy(align.Clone());
    // Changes one element in place instead of clearing the list, which would also show up a copy
    // that shared its elements with the source.
    align.pins[0].pin = 7;
    EXPECT_EQ(static_cast<CAREPinAlignmentError*>(alignCopy.get())->pins[0].pin, 1);

    // The drill layer is found again by its id: a deleted layer is none in the copy.
    CAREMissingDrlError drills;
    // Choosing a layer by index also fills in its id, and that id is what the copy looks the layer
    // up by.
    drills.drillLayer.SetIndex(3);
    ErrorPtr kept(drills.Clone());
    EXPECT_EQ(static_cast<CAREMissingDrlError*>(kept.get())->drillLayer.index, 3);
    // Only the id is changed; the index still says 3. A copy that simply took the index over would
    // point at layer 3, so the -1 and 0 below show that the lookup went by id and cleared both
    // fields when it found nothing.
    drills.drillLayer.id = 0x7fff0000;
    ErrorPtr lost(drills.Clone());
    EXPECT_EQ(static_cast<CAREMissingDrlError*>(lost.get())->drillLayer.index, -1);
    EXPECT_EQ(static_cast<CAREMissingDrlError*>(lost.get())->drillLayer.id, 0);
}

}  // namespace

namespace {

TEST_F(ErrorClassTest, FabricationAndMillErrorsShowTheirValues)
{
    GetDesignEnv().ViewMetric = 0;
    const TRct<int> box(0, 0, 2540000, 5080000);
    // The same centre is built in two forms: through FormatCoord here and with five decimals
    // below. The mill and layer comparison errors use the second form, the copper sliver, acid
    // trap and isolated thermal the first.
    const std::string centre = "Location:  " + FormatCoord(1270000) + ",  " + FormatCoord(2540000);
    char decimals[96];
    std::snprintf(decimals, sizeof decimals, "Location:  %.5lf,  %.5lf", DbToUserUnits(1270000, false),
                  DbToUserUnits(2540000, false));

    CDFFCopperSliverError sliver;
    sliver.size = 2540;
    CDFFAcidTrapError acid;
    acid.size = 2540;
    // The angle is held in thousandths: 45500 shows as 45.5.
    acid.angle = 45500;
    CDFFSldrBrdgError bridge;
    bridge.actual = 2540;
    bridge.maxDistance = 5080;
    bridge.tolerance = 7620;
    // Clearance is a fraction shown in percent, 0.25 as 25%. The second error leaves its spoke
    // count at the starting value, which selects the wording that all spokes must be clear instead
    // of a number.
    CDFFStrvdThermError starved, allClear;
    starved.minClearance = 0.25;
    starved.minClearSpokes = 2;
    starved.clearTies = 1;
    allClear.minClearance = 0.5;
    CDFFIsoThermError isolated;
    CDFFSMDPitchError pitch;
    pitch.actual = 2540;
    CDFFSMDSpacingError spacing;
    spacing.actual = 2540;
    CDFFSMDThruHoleSpacingError thru;
    thru.actual = 2540;
    CMillSelfIntersectError self;
    CMillIntersectError cross;
    // Its tolerance is not set here, so the expected rule takes the tolerance from the design
    // environment and not a fixed number.
    CMiscLyrCompare compare;
    CPolyFilletError fillet;
    // The fillet error prints this corner and not the centre of the box that the loop gives it.
    // The values have few decimals so that the padding to three, 1.25 as 1.250, can be seen.
    fillet.point = TPt<int>(2540, 5080);
    fillet.tangentialDifference = 1.25;
    fillet.value = 2540;
    fillet.minAngle = 10;
    fillet.maxAngle = 170.5;
    struct Case {
        CAnalysisError* e;
        std::string description, rule;
    } cases[] = {
        {&sliver, centre, "Size:  " + Mils(1)},
        {&acid, centre, "Size:  " + Mils(1) + ", Angle:  45.5"},
        {&bridge, "Bridge Distance:  " + Mils(1),
         "Max Bridge Distance: " + Mils(2) + ", Position Tolerance: " + Mils(3)},
        {&starved, "Clear Ties: 1", "Min Clearance: 25%, Minimum Clear Spokes: 2"},
        {&allClear, "Clear Ties: 0", "Min Clearance: 50%, All Spokes Must Be Clear"},
        {&isolated, centre, "No Rules"},
        {&pitch, "Center to center distance:  " + Mils(1), "No Rules"},
        {&spacing, "Edge to edge distance:  " + Mils(1), "No Rules"},
        {&thru, "SMD to ThruHole distance:  " + Mils(1), "No Rules"},
        {&self, decimals, "N/A"},
        {&cross, decimals, "N/A"},
        {&compare, decimals, "Tolerance: " + FormatCoord(GetDesignEnv().LayerCompare.Tolerance)},
        {&fillet, "Location: " + Mils(1) + ", " + Mils(2) + "\nTangential Difference: 1.250\n",
         "Fillet Radius: " + Mils(1) + "; Angles: Min = 10.000, Max = 170.500"},
    };
    for (const Case& c : cases) {
        // Each error gets the box, also those that print a distance: for them the extents must
        // make no difference to the text.
        c.e->SetExtents(box);
        EXPECT_EQ(c.e->GetDescription(0), c.description) << c.e->GetType();
        EXPECT_EQ(c.e->GetRuleText(), c.rule) << c.e->GetType();
    }
}

}  // namespace

namespace {

TEST_F(ErrorClassTest, MaskAndPasteErrorsGoOnlyWithTheirOwnLayers)
{
    CSMTraceError mask;
    // Sets just the layer of a reference, with no item behind it. That is enough here, because the
    // question is which layers the error names.
    SetAnalysisItemRefLayer(mask.pad, 1);
    SetAnalysisItemRefLayer(mask.item, 3);
    CPasteToMaskError paste;
    SetAnalysisItemRefFromItem(paste.item1, Flash(2, 0, 0));
    SetAnalysisItemRefFromItem(paste.item2, Flash(4, 0, 0));
    struct Case {
        CAnalysisError* e;
        int layer;
        bool drops;
    } cases[] = {
        {&mask, 1, true}, {&mask, 3, true}, {&mask, 2, false}, {&paste, 2, true}, {&paste, 4, true}, {&paste, 1, false},
    };
    // An error goes with a layer when either of its two references stands on it. Each error is
    // asked about both its layers in turn, so the first yes must not make it forget the second
    // layer.
    for (const Case& c : cases)
        EXPECT_EQ(c.e->DropLayer(Layer(c.layer)), c.drops) << c.e->GetType() << " " << c.layer;
    // A null layer belongs to no error, so the answer is false and not a crash.
    EXPECT_FALSE(mask.DropLayer(nullptr));
}

TEST_F(ErrorClassTest, GenericErrorWritesItsLayersAndExtents)
{
    CGenericError e("Drill without Pad", 2, -1);
    e.SetExtents(TRct<int>(-16, 32, 4096, 65535));
    const unsigned id = Layer(2)->ID;
    char expected[96];
    // The file form is hexadecimal throughout: layer id, second layer, then the box. The unset
    // second layer is 0, and -16 is written as its 32-bit pattern fffffff0; 32, 4096 and 65535
    // become 20, 1000 and ffff.
    std::snprintf(expected, sizeof expected, "%x, 0, fffffff0, 20, 1000, ffff", id);
    EXPECT_EQ(e.FormatData(true), expected);
    // The display form replaces the id with the layer's number counted from 1, so index 2 reads as
    // 3. It cannot be read back, since ReadData expects an id in that place.
    EXPECT_EQ(e.FormatData(false), "3, 0, fffffff0, 20, 1000, ffff");

    // Read back: a layer id that names no layer leaves that layer unset.
    CGenericError read;
    std::snprintf(expected, sizeof expected, "%x, 7777, fffffff0, 20, 1000, ffff", id);
    read.ReadData(expected);
    // The cast is there because the layer keeps its id unsigned and the reference keeps it signed.
    EXPECT_EQ(read.layer1.id, static_cast<int32_t>(id));
    EXPECT_EQ(read.GetLayerIndex(0), 2);
    EXPECT_EQ(read.layer2.id, 0);
    EXPECT_EQ(read.layer2.index, -1);
    // fffffff0 has to come back as -16, so the reader must take the full 32-bit pattern and treat
    // it as signed.
    EXPECT_EQ(read.StoredExtents(), TRct<int>(-16, 32, 4096, 65535));

    // A text that does not read changes nothing.
    for (const char* bad : {"", "1, 2, 3, 4, 5", "1, 2, 3, 4, 5; 6", "x, 2, 3, 4, 5, 6", "1,, 2, 3, 4, 5"}) {
        CGenericError kept("kept", 2, -1);
        kept.ReadData(bad);
        EXPECT_EQ(kept.layer1.id, static_cast<int32_t>(id)) << bad;
        EXPECT_TRUE(kept.StoredExtents().IsEmptyValue()) << bad;
    }
}

TEST_F(ErrorClassTest, ErrorLineOfTheDesignFile)
{
    CGenericError e("Teardrop Error", 2, -1);
    e.SetExtents(TRct<int>(0, 0, 16, 16));
    e.SetId(12);
    e.SetFixState(2);
    // The string starts with "x" to show that WriteLine appends and leaves what was there.
    std::string out = "x";
    e.WriteLine(out, "\t\t");
    char expected[128];
    // The line holds the indent, the quoted type name, a tab, the error's number and the fix
    // state, then the file form of the data. The number is decimal, 12, while the data is
    // hexadecimal, so 16 reads as 10. The quoted name is "Generic" and not the message the error
    // was made with.
    std::snprintf(expected, sizeof expected, "x\t\tError \"Generic\"\t12, 2, %x, 0, 0, 0, 10, 10\n", Layer(2)->ID);
    EXPECT_EQ(out, expected);

    // A class whose owner is not built writes back the data it was read with.
    ErrorPtr kept(CreateAnalysisError(104));
    // Part of this text is not a number at all, so it survives only if it is kept whole and
    // written back unchanged.
    kept->ReadData("1f, 2e, some text");
    kept->SetId(3);
    out.clear();
    kept->WriteLine(out, "\t");
    EXPECT_EQ(out, "\tError \"Net Open\"\t3, 0, 1f, 2e, some text\n");
}

class CListPrinter : public IAnalysisPrinter {
public:
    // Keeps the error pointers of each call as one job and does not own them, so the errors must
    // live until the jobs have been compared. The returned true becomes the result of
    // PrintAnalysisErrors.
    bool PrintErrors(const std::vector<CAnalysisError*>& errors) override
    {
        jobs.push_back(errors);
        return true;
    }
    std::vector<std::vector<CAnalysisError*>> jobs;
};

TEST_F(ErrorClassTest, PrintingGoesToTheReportPrinterAsOneJob)
{
    ErrorPtr a(CreateAnalysisError(80)), b(CreateAnalysisError(31));
    // Without a printer nothing is printed, and the log says so.
    EXPECT_FALSE(PrintAnalysisErrors({a.get()}));
    // Printing a single error takes the same path as printing a list, so it too leaves a warning:
    // two calls, two notes.
    a->Print();
    int notes = 0;
    for (const tagBXLOG& line : LogEntries())
        if (line.text == "Printing analysis errors is not available in this version." && line.type == LOG_WARNING)
            ++notes;
    EXPECT_EQ(notes, 2);

    CListPrinter printer;
    SetAnalysisPrinter(&printer);
    EXPECT_TRUE(PrintAnalysisErrors({a.get(), b.get()}));
    b->Print();
    // Taken out before the ASSERT that follows. If that fails, the test returns at once, and the
    // pointer to this local printer would otherwise stay installed.
    SetAnalysisPrinter(nullptr);
    ASSERT_EQ(printer.jobs.size(), 2u);
    // Two errors passed together form one job in the given order; Print on one error forms a job
    // of its own.
    EXPECT_EQ(printer.jobs[0], (std::vector<CAnalysisError*>{a.get(), b.get()}));
    EXPECT_EQ(printer.jobs[1], (std::vector<CAnalysisError*>{b.get()}));
}

// Records what the fixes asked of their frames.
class CRecordingFixUndo : public IAnalysisFixUndo {
public:
    // Writes to a log that belongs to the outer object, because the frame itself goes away when
    // the error drops it. The outer object must therefore outlive its frames.
    class Frame : public IAnalysisFixFrame {
    public:
        explicit Frame(std::vector<std::string>& log) : m_log(log) {}
        void BeginRecording() override { m_log.push_back("begin"); }
        void EndRecording(const std::string& caption) override { m_log.push_back("end " + caption); }
        // Just notes the call and restores nothing, so a test that undoes a fix with this frame
        // does not get its item back.
        void Undo() override { m_log.push_back("undo"); }

    private:
        std::vector<std::string>& m_log;
    };
    // Hands over a new frame on each request and lets the caller own it. All the frames share the
    // one log, which keeps their calls in order.
    std::unique_ptr<IAnalysisFixFrame> NewFrame() override { return std::make_unique<Frame>(log); }
    std::vector<std::string> log;
};

TEST_F(ErrorClassTest, DuplicateItemFixDeletesTheItemInItsOwnFrame)
{
    CRecordingFixUndo undo;
    SetAnalysisFixUndo(&undo);
    CDbItem* twin = Flash(1, 500, 500);
    CDupItemError e(twin);
    EXPECT_EQ(e.GetFixState(), 1);
    EXPECT_TRUE(e.CanFix());
    // While the item is there, the description has nothing to tell.
    EXPECT_EQ(e.GetDescription(0), "n/a");
    // Fix returns the state it leaves behind, 2 for fixed, and the error now holds the frame that
    // can take the deletion back.
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_TRUE(e.IsFixed());
    EXPECT_TRUE(e.HasFixUndo());
    EXPECT_EQ(ResolveItemReference(e.item), nullptr);
    // The text goes by how the item went: the fix state tells a deletion by Fix from one done
    // elsewhere, which reads "manually deleted" further down.
    EXPECT_EQ(e.GetDescription(0), "Item has been successfully deleted.");
    // The recording opens before the deletion and closes after it, under a caption. A deletion
    // outside the pair would not belong to the frame.
    EXPECT_EQ(undo.log, (std::vector<std::string>{"begin", "end Fix Duplicate Item"}));
    // Undoing gives the state 1 again and drops the frame, so the same frame cannot be run twice.
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_FALSE(e.HasFixUndo());
    EXPECT_EQ(undo.log.back(), "undo");

    // An item that went otherwise cannot be fixed any more.
    CDupItemError other(Flash(1, 900, 900));
    ASSERT_TRUE(Layer(1)->DeleteItem(ResolveItemReference(other.item), false, false, true));
    EXPECT_EQ(other.GetDescription(0), "Item has been manually deleted.");
    EXPECT_FALSE(other.CanFix());
    // With the item gone, Fix returns 0 and the state drops from 1 to 0, so the error is not
    // offered for fixing again. No frame is kept, as nothing was done.
    EXPECT_EQ(other.Fix(), 0);
    EXPECT_EQ(other.GetFixState(), 0);
    EXPECT_FALSE(other.HasFixUndo());
    SetAnalysisFixUndo(nullptr);

    // Without frames the item still goes; there is nothing to take back.
    CDupItemError plain(Flash(1, 100, 100));
    EXPECT_EQ(plain.Fix(), 2);
    EXPECT_FALSE(plain.HasFixUndo());
    // Without a frame Unfix cannot bring the item back, so the error stays fixed and returns 2.
    EXPECT_EQ(plain.Unfix(), 2);
}

TEST_F(ErrorClassTest, SilkscreenAndCentroidErrorsNameTheirDesignatorAndRule)
{
    CPICentroid centroid;
    centroid.value = 2540;
    EXPECT_EQ(centroid.GetRuleText(), "Tolerance: " + FormatCoord(2540) + ", Drill Layer: 0");
    // The rule shows the layer counted from 1: index 3 reads as 4, and the unset layer above reads
    // as 0.
    centroid.layer.SetIndex(3);
    EXPECT_EQ(centroid.GetRuleText(), "Tolerance: " + FormatCoord(2540) + ", Drill Layer: 4");

    CPISSUndefined undefined;
    undefined.value = 1270;
    undefined.layer.SetIndex(6);
    EXPECT_EQ(undefined.GetRuleText(), "Tolerance: " + FormatCoord(1270) + ", Drill Layer: 7");
    // No text item is referred to yet, so there is no designator to name. The rule does not need
    // the item and is complete already.
    EXPECT_EQ(undefined.GetDescription(0), "Invalid Error!");
    CDbText text(10);
    text.AddLine("U17");
    text.SetLocation(TPt<int>(254000, 508000));
    ASSERT_TRUE(Layer(5)->AddItem(&text, SLOT_INDEXED, false, false));
    // The reference is made from the item the layer holds, found as its last one, and not from the
    // local text object that was passed to AddItem.
    SetAnalysisItemRefFromItem(undefined.text, Layer(5)->GetLastItem());
    EXPECT_EQ(undefined.GetDescription(0), "Part for Reference Designator U17 at " + FormatCoord(254000) + ", " +
                                               FormatCoord(508000) + " is undefined.\n");
    ErrorPtr copy(undefined.Clone());
    EXPECT_EQ(copy->GetDescription(0), undefined.GetDescription(0));

    CPISSDuplicate duplicate;
    EXPECT_EQ(duplicate.GetDescription(0), "Invalid Error!");
    // The designator is held as a string id. No places were recorded, so just the heading line
    // comes out.
    duplicate.refDes = StringId("R5");
    EXPECT_EQ(duplicate.GetDescription(0), "Duplicate Reference Designator \"R5\" at:\n");
}

TEST_F(ErrorClassTest, PasteClearanceErrorsGiveTheRequiredClearance)
{
    for (int type : {182, 183}) {
        ErrorPtr e(CreateAnalysisError(type));
        // Codes 182 and 183 share one class, so the required clearance is reached through the same
        // field for both; 184 below has a different wording.
        auto* paste = dynamic_cast<CPasteAnalysisError*>(e.get());
        ASSERT_NE(paste, nullptr) << type;
        paste->required = 5080;
        EXPECT_EQ(e->GetRuleText(), "Required Clearance: " + FormatCoord(5080)) << type;
    }
    ErrorPtr spacing(CreateAnalysisError(184));
    EXPECT_EQ(spacing->GetRuleText(), "Required Between Spacing: " + FormatCoord(0));  // no items: no one part
}

TEST_F(ErrorClassTest, ValidityFollowsWhatEachFamilyNeeds)
{
    // Each case: an error whose items stand on layer 1 and whose own layer is layer 2, and whether
    // it is valid after the first item goes and after the layer goes (the item then back).
    struct Case {
        const char* name;
        // Builds an error from the first item, the second item and a layer index. A case that
        // takes no layer leaves that parameter unnamed. The caller owns the result.
        std::function<CAnalysisError*(CDbItem*, CDbItem*, int)> make;
        bool validWithoutFirstItem;
        bool validWithoutLayer;
    };
    // The flags say what each family leans on. The starved thermal outlives both its item and its
    // layer, the registration and solder bridge errors need both, and the two paste cases together
    // show that what counts there is the first item: in one the second item goes, in the other the
    // first.
    const Case cases[] = {
        {"isolated drill",
         [](CDbItem* a, CDbItem*, int layer) {
             auto* e = new CDrcIsolatedDrillError;
             SetAnalysisItemRefFromItem(e->item, a);
             e->drillLayer.SetIndex(layer);
             return e;
         },
         false, false},
        {"starved thermal",
         [](CDbItem* a, CDbItem*, int layer) {
             auto* e = new CDFFStrvdThermError;
             SetAnalysisItemRefFromItem(e->thermal, a);
             e->layer.SetIndex(layer);
             return e;
         },
         true, true},
        {"isolated thermal",
         [](CDbItem* a, CDbItem* b, int) {
             auto* e = new CDFFIsoThermError;
             SetAnalysisItemRefFromItem(e->item1, a);
             SetAnalysisItemRefFromItem(e->item2, b);
             return e;
         },
         false, true},
        {"SMD spacing",
         [](CDbItem* a, CDbItem* b, int) {
             auto* e = new CDFFSMDSpacingError;
             SetAnalysisItemRefFromItem(e->pad1, a);
             SetAnalysisItemRefFromItem(e->pad2, b);
             return e;
         },
         false, true},
        {"registration",
         [](CDbItem* a, CDbItem* b, int layer) {
             auto* e = new CDFFLyr2LyrRegError;
             SetAnalysisItemRefFromItem(e->item1, a);
             SetAnalysisItemRefFromItem(e->item2, b);
             e->layer.SetIndex(layer);
             return e;
         },
         false, false},
        {"solder bridge",
         [](CDbItem* a, CDbItem* b, int layer) {
             auto* e = new CDFFSldrBrdgError;
             SetAnalysisItemRefFromItem(e->item1, a);
             SetAnalysisItemRefFromItem(e->item2, b);
             SetAnalysisItemRefFromItem(e->item3, b);
             e->layer.SetIndex(layer);
             return e;
         },
         false, false},
        {"paste to mask",
         [](CDbItem* a, CDbItem* b, int) {
             auto* e = new CPasteAnalysisError(182);
             SetAnalysisItemRefFromItem(e->item1, b);  // the paste item stays
             SetAnalysisItemRefFromItem(e->item2, a);
             return e;
         },
         true, true},
        {"paste on drill",
         [](CDbItem* a, CDbItem* b, int) {
             auto* e = new CPasteAnalysisError(183);
             SetAnalysisItemRefFromItem(e->item1, a);
             SetAnalysisItemRefFromItem(e->item2, b);
             return e;
         },
         false, true},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, as the deletion below uses up the first item. The check
        // before the deletion makes sure that a false afterwards comes from the deletion.
        CDbItem* first = Flash(1, 0, 0);
        std::unique_ptr<CAnalysisError> e(c.make(first, Flash(1, 5000, 0), 2));
        EXPECT_TRUE(e->IsValid()) << c.name;
        ASSERT_TRUE(Layer(1)->DeleteItem(first, false, false, true));
        EXPECT_EQ(e->IsValid(), c.validWithoutFirstItem) << c.name;

        // Other items, the error's own layer gone.
        std::unique_ptr<CAnalysisError> other(c.make(Flash(1, 0, 9000), Flash(1, 5000, 9000), 2));
        EXPECT_TRUE(other->IsValid()) << c.name;
        const uint32_t id = Layer(2)->ID;
        // Giving the layer another id makes it vanish for the errors, which look their layer up by
        // id, while the layer and the items on layer 1 stay in place.
        Layer(2)->ID = 0x7ffffff0;
        EXPECT_EQ(other->IsValid(), c.validWithoutLayer) << c.name;
        // The id has to be put back, because the next case builds its error on the same layer. The
        // check above is an EXPECT, so this line runs even when it fails.
        Layer(2)->ID = id;
    }
}

TEST_F(ErrorClassTest, CentroidComparisonsNameThePartBySide)
{
    // The two blocks differ in what the tests below need: the first has a device and keeps the
    // starting side, the second is on the bottom and has no device.
    auto* top = new CPartBlock();
    top->Id = 4;
    top->RefDes = "U4";
    top->DeviceId = 2;
    m_table->RegisterBlock(top);
    auto* bottom = new CPartBlock();
    bottom->Id = 5;
    bottom->RefDes = "C5";
    bottom->Top = false;
    m_table->RegisterBlock(bottom);

    CSideError side;
    EXPECT_EQ(side.GetDescription(0), "Missing part.");
    side.partId = 4;
    // The error stores just the part. The file's side is given as the opposite of the side the
    // part is on now, so the text follows the part.
    EXPECT_EQ(side.GetDescription(0), "U4 is on the top,\nthe centroid file specifies it is on the bottom");
    side.partId = 5;
    EXPECT_EQ(side.GetDescription(0), "C5 is on the bottom,\nthe centroid file specifies it is on the top");

    CNoDataError noData;
    EXPECT_EQ(noData.GetDescription(0), "Missing part.");
    noData.partId = 5;
    // The checks run in order, part first and then device. Part 5 exists but has no device, so
    // this is the second message and not the first.
    EXPECT_EQ(noData.GetDescription(0), "Missing device.");
    noData.partId = 4;
    EXPECT_EQ(noData.GetDescription(0), "U4 not found in file");
    ErrorPtr copy(noData.Clone());
    EXPECT_EQ(copy->GetDescription(0), "U4 not found in file");

    // Assembly and stencil errors name the part and its side.
    CAREMissingPadError pads;
    CAREMissingDrlError drills;
    CStencilGenerationError stencil;
    EXPECT_EQ(pads.GetDescription(0), "Part ???\n");
    EXPECT_EQ(drills.GetDescription(0), "Part ???\n");
    EXPECT_EQ(stencil.GetDescription(0), "Part ???\n");
    pads.partId = drills.partId = stencil.partId = 5;
    EXPECT_EQ(pads.GetDescription(0), "Part C5 missing pads on the Bottom layer\n");
    EXPECT_EQ(drills.GetDescription(0), "Part C5 missing drills\n");
    EXPECT_EQ(stencil.GetDescription(0), "Part C5 stencil generation errors on the Bottom layer:\n\n");
    stencil.partId = 4;
    EXPECT_EQ(stencil.GetDescription(0), "Part U4 stencil generation errors on the Top layer:\n\n");
}

TEST_F(ErrorClassTest, PolygonErrorFixNeedsItsLayerAndOutline)
{
    for (int type : {79, 80, 81, 82, 86}) {
        ErrorPtr e(CreateAnalysisError(type));
        auto* polygon = dynamic_cast<CDFFPolygonError*>(e.get());
        ASSERT_NE(polygon, nullptr) << type;
        // Set to 1 first so that the 0 afterwards is seen to come from Fix; some of these codes
        // may start at 0.
        e->SetFixState(1);
        EXPECT_EQ(e->Fix(), 0) << type;  // no layer
        EXPECT_EQ(e->GetFixState(), 0) << type;

        // The failed attempt left the state at 0, so it is set again before the next one. This
        // time the layer is there and the outline is missing.
        e->SetFixState(1);
        polygon->layer.SetIndex(1);
        EXPECT_EQ(e->Fix(), 0) << type;  // no outline
        polygon->SetPolygon(std::make_unique<CDbPoly>(0, 0, 100, 100));
        e->SetFixState(1);
        // With layer and outline both present the error stays fixable: a missing fix is no fault
        // of the error, so the state is kept at 1 and not dropped to 0.
        EXPECT_EQ(e->Fix(), 1) << type;  // no fix installed: nothing changed
        EXPECT_FALSE(e->HasFixUndo());
    }
}

TEST_F(ErrorClassTest, R2VDiffRecordReadsBackAndNamesItsLayer)
{
    CR2VDiffError e;
    e.layer.SetIndex(2);
    e.SetExtents(TRct<int>(-16, 32, 4096, 8192));
    // Given in hexadecimal so that the record shows the same digits, 2540.
    e.size = 0x2540;
    const std::string written = e.FormatData(true);
    char expected[96];
    std::snprintf(expected, sizeof expected, "%x, fffffff0, 20, 1000, 2000, 2540", static_cast<unsigned>(e.layer.id));
    EXPECT_EQ(written, expected);
    // In the display form the layer is counted from 1 and the last field is no longer the size: it
    // prints 0 while the size is 0x2540.
    EXPECT_EQ(e.FormatData(false), "3, fffffff0, 20, 1000, 2000, 0");

    CR2VDiffError back;
    back.ReadData(written.c_str());
    EXPECT_EQ(back.layer.index, 2);
    EXPECT_EQ(back.layer.id, e.layer.id);
    EXPECT_EQ(back.StoredExtents(), TRct<int>(-16, 32, 4096, 8192));
    EXPECT_EQ(back.size, 0x2540);
    EXPECT_EQ(back.FormatData(true), written);
    EXPECT_TRUE(back.IsValid());

    // A well-formed record with an unknown layer id still has its other fields read, here the size
    // 5, while the layer stays unset. A text that is too short or has a bad field changes nothing.
    // None of them gives a valid error, because that needs a layer.
    struct Case {
        const char* text;
        int index;
        int size;
    } cases[] = {
        {"7fffffff, 1, 2, 3, 4, 5", -1, 5},  // an id that names no layer
        {"1, 2, 3, 4, 5", -1, 0},  // too short: nothing changes
        {"1, 2, 3, 4, 5, x", -1, 0},
        {"", -1, 0},
    };
    for (const Case& c : cases) {
        CR2VDiffError r;
        r.ReadData(c.text);
        EXPECT_EQ(r.layer.index, c.index) << c.text;
        EXPECT_EQ(r.layer.id, 0) << c.text;
        EXPECT_EQ(r.size, c.size) << c.text;
        EXPECT_FALSE(r.IsValid()) << c.text;
        // Whatever was read, writing and reading once more must give the same record, so an error
        // with an unset layer does not change from one save to the next.
        CR2VDiffError again;
        again.ReadData(r.FormatData(true).c_str());
        EXPECT_EQ(again.FormatData(true), r.FormatData(true)) << c.text;
    }
}

TEST_F(ErrorClassTest, PolyFilletErrorSpansItsRadiusAboutTheCorner)
{
    // The arguments are polygon, corner, radius, smallest and largest angle, and tangential
    // difference. The box is the corner plus and minus the radius: 1000 - 50 = 950 to 1050 across,
    // 2000 - 50 = 1950 to 2050 up. No polygon is needed for it.
    CPolyFilletError e(nullptr, TPt<int>(1000, 2000), 50, 10, 170, 90);
    EXPECT_EQ(e.GetExtents(), TRct<int>(950, 1950, 1050, 2050));
    EXPECT_EQ(e.GetType(), 176);
    ErrorPtr copy(e.Clone());
    EXPECT_EQ(copy->GetExtents(), TRct<int>(950, 1950, 1050, 2050));
}

TEST_F(ErrorClassTest, PolyFilletRecordReadsBackEveryField)
{
    CDbPoly rectangle(0, 0, 1000, 2000);
    ASSERT_TRUE(Layer(1)->AddItem(&rectangle, 0, false, false));
    CDbItem* polygon = Layer(1)->GetLastItem();
    // One third and -89.123456789 do not fit in six decimals. The exact comparisons below hold
    // only if the file form writes enough digits for such values.
    CPolyFilletError e(polygon, TPt<int>(1000, 2000), 50, 1.0 / 3.0, 170.25, -89.123456789);
    const std::string written = e.FormatData(true);
    CPolyFilletError back;
    back.ReadData(written.c_str());
    EXPECT_TRUE(back.item.SameItem(e.item));
    // Two unset references might also count as the same item, so this makes sure that a real one
    // was read back.
    EXPECT_NE(back.item.itemId, 0);
    EXPECT_EQ(back.point, TPt<int>(1000, 2000));
    EXPECT_EQ(back.value, 50);
    EXPECT_EQ(back.minAngle, 1.0 / 3.0);
    EXPECT_EQ(back.maxAngle, 170.25);
    EXPECT_EQ(back.tangentialDifference, -89.123456789);
    EXPECT_EQ(back.GetExtents(), TRct<int>(950, 1950, 1050, 2050));
    EXPECT_EQ(back.FormatData(true), written);
    // Plain angles keep the six-decimal form.
    CPolyFilletError plain(polygon, TPt<int>(16, 32), 0x50, 10, 170.5, 90);
    EXPECT_EQ(plain.FormatData(true).substr(plain.FormatData(true).find(", 10, 20, 50")),
              ", 10, 20, 50, 10.000000, 170.500000, 90.000000");
    // The display form gives the angles in whole thousandths: 170.5 becomes 170500.
    EXPECT_EQ(plain.FormatData(false).substr(plain.FormatData(false).find(", 10, 20")),
              ", 10, 20, 50, 10000, 170500, 90000");
    // The polygon is on layer index 1, shown as 2.
    EXPECT_EQ(plain.FormatData(false).substr(0, 2), "2,");
}

TEST_F(ErrorClassTest, PolyFilletRecordStopsAtABadField)
{
    // Unlike the records that are read whole or not at all, this one keeps the fields before the
    // first bad one. With "nan" or 1e999, which is too large for a double, the radius 5 stays and
    // the largest angle remains 0. The hexadecimal 1000000000 is beyond 32 bits, so the corner is
    // dropped as a whole and nothing after it is read. The points {16, 32} are 10 and 20 in
    // hexadecimal.
    struct Case {
        const char* text;
        TPt<int> point;
        int radius;
        double maximum;
    } cases[] = {
        {"0, 0, 10, 20, 5, 1.5, 2.5, 3.5", {16, 32}, 5, 2.5},
        {"0, 0, 10, 20", {16, 32}, 0, 0},
        {"0, 0, 10, 20, 5, 1.5, nan, 3.5", {16, 32}, 5, 0},
        {"0, 0, 10, 20, 5, 1.5, 1e999, 3.5", {16, 32}, 5, 0},
        {"0, 0, 1000000000, 20, 5", {0, 0}, 0, 0},
        {"", {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        CPolyFilletError e;
        e.ReadData(c.text);
        EXPECT_EQ(e.point, c.point) << c.text;
        EXPECT_EQ(e.value, c.radius) << c.text;
        EXPECT_EQ(e.maxAngle, c.maximum) << c.text;
        // A record cut short is written out complete, with starting values in the missing places,
        // and that text has to read back to itself.
        CPolyFilletError again;
        again.ReadData(e.FormatData(true).c_str());
        EXPECT_EQ(again.FormatData(true), e.FormatData(true)) << c.text;
    }
}

TEST_F(ErrorClassTest, PolyFilletLocationNamesTheEdgesAtTheCornerWhileThePolygonLives)
{
    CDbPoly rectangle(0, 0, 1000, 2000);
    ASSERT_TRUE(Layer(1)->AddItem(&rectangle, 0, false, false));
    CDbItem* polygon = Layer(1)->GetLastItem();
    // The corner (1000, 2000) is a vertex of the rectangle, so one edge ends there and the next
    // one starts there. The description should list both.
    CPolyFilletError e(polygon, TPt<int>(1000, 2000), 50, 10, 170, 90);
    const std::string head = "Location: " + FormatCoord(1000) + ", " + FormatCoord(2000) +
        "\nTangential Difference: 90.000\n";
    const std::string text = e.GetDescription(0);
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\nSegment Edge:\n     Start: "), std::string::npos) << text;
    // This finds the edge that arrives at the corner and the next check the one that leaves it.
    // Searching for parts of the text leaves the far ends and the order of the edges open.
    EXPECT_NE(text.find("     End: " + FormatCoord(1000) + ", " + FormatCoord(2000)), std::string::npos) << text;
    EXPECT_NE(text.find("     Start: " + FormatCoord(1000) + ", " + FormatCoord(2000)), std::string::npos) << text;

    // Without the polygon there are no edges to look up. The whole text must now equal the head,
    // which is made from values the error stores itself.
    Layer(1)->DeleteItem(polygon, false, false, true);
    EXPECT_EQ(e.GetDescription(0), head);
}

}  // namespace

namespace {

// The component matches a footprint whose pins "2" and "4" it has not; what it was asked is kept.
class MissingPinsCatalog : public CNullPartCatalog {
public:
    // Records the question before deciding on the answer, so the pins can be checked in both
    // cases. With no match it returns false and leaves the list of missing pins untouched.
    bool GetFootprintPinsMissing(const std::vector<tagCATALOGPIN>& pins, int tol,
                                 std::vector<std::string>& missing) override
    {
        asked = pins;
        tolerance = tol;
        if (!matches)
            return false;
        missing = {"2", "4"};
        return true;
    }
    bool matches = true;
    std::vector<tagCATALOGPIN> asked;
    int tolerance = 0;
};

}  // namespace

TEST_F(ErrorClassTest, FootprintPinsTheComponentLacksAreListedInFootprintOrder)
{
    MissingPinsCatalog catalog;
    SetPartCatalog(&catalog);
    CPIIPCFPPinMissing e;
    e.component.name = "U1";
    e.component.pins = {{"1", 1, 2540, 5080, true, false}, {"3", 3, 7620, 5080, false, true}};
    // The same error is described twice with a different answer from the catalogue, so the text
    // must be made anew each time and not kept from the first call.
    for (bool matches : {true, false}) {
        catalog.matches = matches;
        EXPECT_EQ(e.GetDescription(0), matches ? "Part U1:\n\n  Pin 2 is missing\n  Pin 4 is missing\n" : "Part U1:\n\n")
            << matches;
        // A plain failure and a break, where an ASSERT would return from the test and skip the
        // line that removes the local catalogue. The check is needed before element 1 is read.
        if (catalog.asked.size() != 2u) {
            ADD_FAILURE() << "pins asked: " << catalog.asked.size();
            break;
        }
        // The second pin is the one inspected because its side and through flags are the reverse
        // of the first pin's, so swapped flags would show.
        EXPECT_EQ(catalog.asked[1].name, "3");
        EXPECT_EQ(catalog.asked[1].at, TPt<int>(7620, 5080));
        EXPECT_FALSE(catalog.asked[1].top);
        EXPECT_TRUE(catalog.asked[1].through);
        EXPECT_EQ(catalog.tolerance, 2540);
    }
    SetPartCatalog(nullptr);
}

namespace {

// Footprint 7 is "SOIC8" with pins "GPIO10" and "GPIO100"; the parts' own lookups know nothing.
class FootprintCatalog : public CNullPartCatalog {
public:
    // Knows a single footprint and returns false for any other number, leaving the name as it was.
    // Callers must not use the name after a false.
    bool GetFootprintName(const CLayerTable&, int footprint, std::string& name) override
    {
        if (footprint != 7)
            return false;
        name = "SOIC8";
        return true;
    }
    // Pins are counted from 0 and just 0 and 1 have names. Any other pin, negative ones included,
    // is refused.
    bool GetFootprintPinName(const CLayerTable&, int footprint, int pin, std::string& name) override
    {
        if (footprint != 7 || pin < 0 || pin > 1)
            return false;
        name = pin == 0 ? "GPIO10" : "GPIO100";
        return true;
    }
};

}  // namespace

TEST_F(ErrorClassTest, ComponentNameErrorsDescribeAndStoreTheirData)
{
    FootprintCatalog catalog;
    SetPartCatalog(&catalog);
    Layer(0)->Type = LT_TOP;
    // The part record names its pads by unique id, so the pads must exist before the record's
    // lines are put together.
    const uint32_t pad10 = Flash(0, 10000, 0)->GetUniqueId();
    const uint32_t pad100 = Flash(0, 100000, 0)->GetUniqueId();
    auto* part = new CPartBlock(m_table.get());
    // A part as it stands in the design file, one line each. It announces three pins and gives two
    // real pads and an id of 0.
    const std::vector<std::string> lines = {"Id 3", "FootPrintId 7", "RefDes U1", "PinIds 3",
                                            std::to_string(pad10), std::to_string(pad100), "0", "$End"};
    std::size_t next = 0;
    // Read pulls its lines through this callback, which returns false when there are none left, so
    // a record without its end marker would stop and not run past the vector.
    ASSERT_TRUE(part->Read([&](std::string& line) {
        if (next == lines.size())
            return false;
        line = lines[next++];
        return true;
    }));
    m_table->RegisterBlock(part);

    // Pins 0 and 1 agree in "GPIO1"; pin 2, which the library does not name, shows its index.
    CFPUniquePinNameError pins;
    pins.footprintId = 7;
    pins.characters = 5;
    // The second pair brings in pin 2, which the catalogue refuses, so the text has to fall back
    // to the number 2 in the last line.
    pins.pinPairs = {{0, 1}, {1, 2}};
    EXPECT_TRUE(pins.IsValid());
    // The error stores a footprint number and no part; the part is found by looking for one that
    // uses footprint 7.
    EXPECT_EQ(pins.FindErrorPart(), part);
    EXPECT_EQ(pins.GetDescription(0),
              "Footprint SOIC8: Pin names not unique in first 5 characters:\n\n  GPIO10 -> GPIO100\n  GPIO100 -> 2\n");
    EXPECT_EQ(pins.FormatData(false), "7, 5 (0, 1) (1, 2)");
    EXPECT_EQ(pins.FormatData(true), "7, 5 (0, 1) (1, 2)");
    CFPUniquePinNameError back;
    // All the numbers are hexadecimal: 1a is footprint 26, and the pairs b, c and d, e are 11, 12
    // and 13, 14.
    back.ReadData("1a, 4 (b, c) (d, e)");
    EXPECT_EQ(back.footprintId, 26);
    EXPECT_EQ(back.pinPairs, (std::vector<std::pair<int, int>>{{11, 12}, {13, 14}}));
    EXPECT_EQ(back.FormatData(true), "1a, 4 (b, c) (d, e)");
    // No part uses footprint 26, and the library has none of that number.
    EXPECT_FALSE(back.IsValid());
    EXPECT_EQ(back.GetDescription(0), "???\n");

    CUniqueRefDesAnalysisError refs;
    refs.firstPart = 3;
    refs.secondPart = 4;
    refs.characters = 6;
    EXPECT_EQ(refs.GetDescription(0), "???\n");
    EXPECT_FALSE(refs.IsValid());
    CUniqueRefDesAnalysisError refsBack;
    refsBack.ReadData(refs.FormatData(true).c_str());
    EXPECT_EQ(refsBack.FormatData(false), "3, 4, 6");
    // Both numbers now name part 3, which exists. Validity asks whether the two parts can be
    // found, not whether they differ.
    refsBack.secondPart = 3;
    EXPECT_TRUE(refsBack.IsValid());

    // The description needs the footprint, not a part.
    ASSERT_TRUE(m_table->DeletePartBlockById(3));
    EXPECT_FALSE(pins.IsValid());
    // The pair is turned round and is printed in the stored order, so the description does not
    // sort the pins.
    pins.pinPairs = {{1, 0}};
    EXPECT_EQ(pins.GetDescription(0),
              "Footprint SOIC8: Pin names not unique in first 5 characters:\n\n  GPIO100 -> GPIO10\n");
    SetPartCatalog(nullptr);
}

// The automatic drawn-pad conversion's check areas: the file form reads back the same, the
// display form names the layer from 1 and the error's number.
TEST(AutoDrawToFlashErrors, FileFormReadsBack)
{
    // Runs without the fixture, so there is no design to look up a layer in.
    CAD2FNoDataError a;
    a.ReadData("2a, 10, 20, 30, 40, 4f6");
    // no design has a layer of that id: the layer stays unset
    EXPECT_EQ(a.FormatData(true), "0, 10, 20, 30, 40, 4f6");
    // 4f6 in hexadecimal is 4 * 256 + 15 * 16 + 6 = 1270, and the box 10, 20, 30, 40 is 16, 32,
    // 48, 64.
    EXPECT_EQ(a.tolerance, 1270);
    EXPECT_EQ(a.GetExtents(), TRct<int>(16, 32, 48, 64));
    // The two conversion errors share one record form, so what one wrote the other can read; the
    // code stays that of the class and is not part of the text.
    CAD2FNoApError b;
    b.ReadData(a.FormatData(true).c_str());
    EXPECT_EQ(b.FormatData(true), a.FormatData(true));
    EXPECT_EQ(b.GetType(), 175);
    EXPECT_EQ(a.GetType(), 174);
    // a text that does not read changes nothing
    b.ReadData("not hex");
    EXPECT_EQ(b.FormatData(true), a.FormatData(true));
    b.SetId(7);
    // The last field now holds the error's number, 7, in place of the tolerance, and the unset
    // layer shows as 0.
    EXPECT_EQ(b.FormatData(false), "0, 10, 20, 30, 40, 7");
}
