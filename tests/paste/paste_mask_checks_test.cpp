// The paste mask checks at their limits (the alignment tolerance, the 10-unit slack of the minimum
// undersize, the maximum error count), the errors they record, and the thru-hole drill rule of
// the copper pads that get paste.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "appsvc/DefaultRecords.h"
#include "mask/MaskFixture.h"
#include "stencil/paste/PasteMask.h"

namespace {

// The checks alone, nothing repaired.
CPasteMask PmcSettings()
{
    CPasteMask s;
    s.FixErrors = false;
    return s;
}

// Works on layer 0 as the copper and layer 3 as the paste. The expected numbers rest on the
// default settings: an undersize of 15,240 and an alignment tolerance of 2,540.
class PasteMaskChecksTest : public MaskTest {
protected:
    void SetUp() override
    {
        MaskTest::SetUp();
        Layer(3)->Type = LT_PASTE_TOP;
    }
    int SmtRound(int diameter)
    {
        const int d = Round(diameter);
        // The type is set on the aperture itself, so every flash that uses the returned number has
        // it.
        Apertures().GetAperture(d)->SetType(ApTypeSMT);
        return d;
    }
    // The checks of the tool over the Top copper and Paste Top layers; its errors.
    std::vector<CAnalysisError*> Check(CPasteMaskTool& tool)
    {
        tool.CheckPasteMask(*Layer(0));
        // The vector holds the list's own error pointers. Callers read them before they delete
        // tool.errorList. A run that made no list gives an empty vector.
        return tool.errorList ? tool.errorList->Errors() : std::vector<CAnalysisError*>{};
    }
    static int CountOf(const std::vector<CAnalysisError*>& errors, int type)
    {
        int n = 0;
        for (const CAnalysisError* e : errors)
            n += e->GetType() == type ? 1 : 0;
        return n;
    }
};

TEST_F(PasteMaskChecksTest, AFlashOffItsPadBeyondTheToleranceIsMisaligned)
{
    const struct {
        // The tolerance itself still passes: 2,540 is aligned and 2,541 is the first offset
        // reported.
        int offset;
        bool error;
    } cases[] = {{0, false}, {2540, false}, {2541, true}, {2794, true}};
    for (const auto& c : cases) {
        // A new design replaces the layers, so the paste type given in SetUp has to be set again.
        NewDesign();
        Layer(3)->Type = LT_PASTE_TOP;
        const int pad = SmtRound(100000);
        Flash(0, 0, 0, pad);
        // 84,760 is the pad's 100,000 less the undersize of 15,240, so the opening has the right
        // size and only its position can be wrong.
        Flash(3, c.offset, 0, SmtRound(84760));
        CPasteMaskTool tool(PmcSettings(), m_table.get());
        // The offsets in the table are chosen around this default; if it changed, the test would
        // stop here and not fail row by row.
        ASSERT_EQ(tool.alignmentTolerance, 2540);
        const std::vector<CAnalysisError*> errors = Check(tool);
        ASSERT_EQ(CountOf(errors, 129), c.error ? 1 : 0) << c.offset;
        if (c.error) {
            int distance = 0, tolerance = 0;
            for (CAnalysisError* e : errors)
                if (e->GetType() == 129) {
                    // The cast is unchecked and relies on the type number tested just before it.
                    auto* m = static_cast<CPMMisalignmentError*>(e);
                    distance = m->misalignment;
                    tolerance = m->tolerance;
                }
            EXPECT_EQ(distance, c.offset);
            EXPECT_EQ(tolerance, 2540);
        }
        delete tool.errorList;
        // The list has just been deleted, so the tool must not keep a pointer to it.
        tool.errorList = nullptr;
    }
}

TEST_F(PasteMaskChecksTest, AnOpeningMoreThanTenUnitsTooLargeIsTooLarge)
{
    // Undersize 15240 on a 100000 round pad asks for 84760.
    const struct {
        // 84,760 is what is asked for and 10 units more are let through, so 84,770 passes and
        // 84,771 is the first size reported.
        int opening;
        bool error;
    } cases[] = {{84760, false}, {84770, false}, {84771, true}, {100000, true}};
    for (const auto& c : cases) {
        NewDesign();
        Layer(3)->Type = LT_PASTE_TOP;
        Flash(0, 0, 0, SmtRound(100000));
        Flash(3, 0, 0, SmtRound(c.opening));
        CPasteMaskTool tool(PmcSettings(), m_table.get());
        const std::vector<CAnalysisError*> errors = Check(tool);
        ASSERT_EQ(CountOf(errors, 130), c.error ? 1 : 0) << c.opening;
        for (CAnalysisError* e : errors)
            if (e->GetType() == 130) {
                // For an opening of 84,771 the recorded undersize is 100,000 - 84,771 + 10 =
                // 15,239, just short of the 15,240 wanted; for one as large as the pad it is 10.
                auto* m = static_cast<CPMMinSizeError*>(e);
                EXPECT_EQ(m->undersize, 15240);
                // What the opening is smaller by, plus the slack.
                EXPECT_EQ(m->actualUndersize, 100000 - c.opening + 10);
                // An opening found too large is not looked at for its corners.
                EXPECT_EQ(CountOf(errors, 131), 0);
            }
        delete tool.errorList;
        tool.errorList = nullptr;
    }
}

TEST_F(PasteMaskChecksTest, ASquareOpeningWhereRoundedCornersAreAskedForIsACornerError)
{
    // With 15,240 taken off each dimension this pad asks for an opening of 34,760 by 14,760, the
    // one placed below.
    const int pad = Rect(50000, 30000);
    Apertures().GetAperture(pad)->SetType(ApTypeSMT);
    Flash(0, 0, 0, pad);
    // The opening generation makes without rounding: the pad's rectangle less the undersize.
    const int opening = Rect(34760, 14760);
    Apertures().GetAperture(opening)->SetType(ApTypeSMT);
    Flash(3, 0, 0, opening);
    CPasteMask s = PmcSettings();
    {
        CPasteMaskTool tool(s, m_table.get());
        // No errors here means that size and position are right, so the single error further down
        // can only come from asking for rounded corners.
        EXPECT_TRUE(Check(tool).empty());
    }
    s.RoundCorners = true;
    CPasteMaskTool rounded(s, m_table.get());
    const std::vector<CAnalysisError*> errors = Check(rounded);
    // Asserted before errors[0] is read, since indexing an empty vector is undefined.
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0]->GetType(), 131);
    EXPECT_EQ(errors[0]->GetRuleText(), "Rounded corners");
}

TEST_F(PasteMaskChecksTest, MissingOpeningsAndFlashesWithoutPadsAreReported)
{
    const int pad = SmtRound(100000);
    // One pad without an opening and, five inches away, one opening without a pad. They are too
    // far apart to be matched, so each gives an error of its own.
    CDbItem* bare = Flash(0, 0, 0, pad);
    CDbItem* stray = Flash(3, 5 * kMaskInch, 0, SmtRound(84760));
    CPasteMaskTool tool(PmcSettings(), m_table.get());
    const std::vector<CAnalysisError*> errors = Check(tool);
    ASSERT_EQ(errors.size(), 2u);
    // The opening without a pad is listed first and the pad without an opening second.
    ASSERT_EQ(errors[0]->GetType(), 122);
    EXPECT_EQ(static_cast<CMaskError*>(errors[0])->FirstItem(), stray);
    ASSERT_EQ(errors[1]->GetType(), 128);
    auto* missing = static_cast<CPMMissingMaskPadError*>(errors[1]);
    EXPECT_EQ(missing->FirstItem(), bare);
    EXPECT_EQ(missing->undersize, 15240);
    // The undersizes are copied from the settings into the error, the parallel one with its own
    // value, half of the other two.
    EXPECT_EQ(missing->perpendicularUndersize, 15240);
    EXPECT_EQ(missing->parallelUndersize, 7620);
    EXPECT_EQ(missing->GetFixState(), 1);
    // rfind with position 0 can match only at the start, so this tests that the name begins with
    // the prefix.
    EXPECT_EQ(std::string(StringPtr(tool.errorList->name)).rfind("Top Paste Mask: ", 0), 0u);
}

TEST_F(PasteMaskChecksTest, TheMaximumErrorCountStopsTheRunAfterTheErrorThatPassesIt)
{
    // Three pads and no openings, so an unlimited run would record three errors.
    const int pad = SmtRound(100000);
    Flash(0, 0, 0, pad);
    Flash(0, kMaskInch, 0, pad);
    Flash(0, 2 * kMaskInch, 0, pad);
    const struct {
        // The run ends once the count is above the maximum, so maximum + 1 errors are recorded: 1
        // for 0 and 3 for 2. With a maximum of 3 the three errors do not exceed it.
        int maximum;
        size_t recorded;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}};
    for (const auto& c : cases) {
        // The boxes are searched for the warning below, so those of the case before must be gone.
        HeadlessUiPort().Clear();
        CPasteMask s = PmcSettings();
        s.MaximumErrors = c.maximum;
        CPasteMaskTool tool(s, m_table.get());
        EXPECT_EQ(Check(tool).size(), c.recorded) << c.maximum;
        const std::string warning =
            "Paste Mask Optimization: The maximum error count of " + std::to_string(c.maximum) + " has been exceeded!";
        const std::vector<std::string> boxes = Boxes();
        const bool warned = std::find(boxes.begin(), boxes.end(), warning) != boxes.end();
        // The warning appears only when the limit is really passed. Three errors against a maximum
        // of 3 give none.
        EXPECT_EQ(warned, c.recorded > static_cast<size_t>(c.maximum)) << c.maximum;
        delete tool.errorList;
        tool.errorList = nullptr;
    }
}

TEST_F(PasteMaskChecksTest, WithoutAPasteLayerOfTheSideNothingIsChecked)
{
    Layer(3)->Type = LT_UNDEFINED;
    Flash(0, 0, 0, SmtRound(100000));
    CPasteMaskTool tool(PmcSettings(), m_table.get());
    EXPECT_TRUE(Check(tool).empty());
    // Check returns an empty vector for a list without errors as well, so the pointer shows that
    // no list was made at all.
    EXPECT_EQ(tool.errorList, nullptr);
}

TEST_F(PasteMaskChecksTest, ADrawnPasteLayerIsTurnedIntoFlashesBeforeItIsChecked)
{
    const int pad = SmtRound(200000);
    Flash(0, 0, 0, pad);
    // Four strokes of a 0.6 mm pen round a 0.6 mm square: a drawn 1.2 mm opening over the pad.
    const int pen = Round(60000);
    // The strokes run along a square of 60,000 and the pen adds 30,000 on each side, giving an
    // outline of 120,000. Inwards the strokes reach the centre, so the drawn opening has no hole.
    const TPt<int> c[4] = {{-30000, -30000}, {30000, -30000}, {30000, 30000}, {-30000, 30000}};
    for (int i = 0; i < 4; ++i)
        Draw(3, c[i], c[(i + 1) % 4], pen);
    // The unconverted run has to come first: the converting one replaces the strokes on the layer,
    // and after it there would be no draws left to test.
    for (const bool convert : {false, true}) {
        CPasteMask s = PmcSettings();
        s.ConvertDrawnMask = convert;
        CPasteMaskTool tool(s, m_table.get());
        const std::vector<CAnalysisError*> errors = Check(tool);
        // Draws are no openings: unconverted, the pad has none.
        EXPECT_EQ(CountOf(errors, 128), convert ? 0 : 1) << convert;
        EXPECT_EQ(CountOf(errors, 122), 0) << convert;
        delete tool.errorList;
        tool.errorList = nullptr;
    }
    const std::vector<CDbItem*> after = Items(3);
    // The four strokes have become one flash, placed at the centre of the square they drew.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->GetType(), ITEM_FLASH);
    EXPECT_EQ(after[0]->GetLocation(), TPt<int>(0, 0));
}

}  // namespace
