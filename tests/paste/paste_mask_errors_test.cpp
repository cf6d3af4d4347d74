// The paste-mask errors as the design file keeps them (each class's stored values in order, one
// value more ignored, a short record and a layer the design lacks) and their repairs through the
// fix port: what each changes, when it declines, warns or stays silent, and that a repair is
// taken back from its error.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/PasteFix.h"
#include "model/GerberItems.h"
#include "apertures/Aperture.h"
#include "appsvc/Units.h"
#include "mask/MaskFixture.h"
#include "stencil/paste/PasteMaskFixes.h"

namespace {

// A view that keeps its window and lists the highlights registered.
class PmeView : public CNullAnalysisView {
public:
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return {800, 800}; }
    void SetViewWindow(const TRct<int>& r) override { view = r; }
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        slots.push_back(items);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()))
            return false;
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    TRct<int> view{0, 0, 100000000, 100000000};
    std::vector<const CDbSelectedList*> slots;
};

std::vector<std::string> PmeFields(const std::string& record)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = record.find(", "); at != std::string::npos; at = record.find(", ", start)) {
        fields.push_back(record.substr(start, at - start));
        start = at + 2;
    }
    fields.push_back(record.substr(start));
    return fields;
}

std::string PmeHex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

PasteRoundingOptions PmeRounding()
{
    PasteRoundingOptions r;
    r.roundingOn = true;
    r.byPercentage = false;
    r.percentage = 20;
    r.fixedSize = 12700;
    return r;
}

class PasteMaskErrorsTest : public MaskTest {
protected:
    void SetUp() override
    {
        MaskTest::SetUp();
        Layer(3)->Type = LT_PASTE_TOP;
        SetPasteFix(&ProgramPasteMaskFixes());
    }
    void TearDown() override
    {
        SetPasteFix(nullptr);
        MaskTest::TearDown();
    }
    int SmtRound(int diameter)
    {
        const int d = Round(diameter);
        Apertures().GetAperture(d)->SetType(ApTypeSMT);
        return d;
    }
    CAperture* ApertureOf(const CDbItem* item) { return Apertures().GetAperture(item->GetDCodeValue()); }
};

TEST_F(PasteMaskErrorsTest, EachRecordHoldsItsValuesInOrderAndReadsBackTheSame)
{
    CDbItem* pad = Flash(0, 0, 0, SmtRound(100000));
    CDbItem* flash = Flash(3, 1000, 0, SmtRound(84760));
    const PasteRoundingOptions r = PmeRounding();
    CPMMissingMaskPadError e128(pad, 15240, 15000, 7620, true, 50800, true, r);
    CPMMisalignmentError e129(flash, pad, 2540, 2794, r);
    CPMMinSizeError e130(flash, pad, 15240, 11000, 15000, 7620, false, 0, false, r);
    CPMCornerError e131(flash, pad, 15240, 15000, 7620, true, 50800, false, r);
    const std::string padIds = PmeHex(Layer(0)->ID) + ", " + PmeHex(e128.item.itemId);
    const std::string flashIds = PmeHex(Layer(3)->ID) + ", " + PmeHex(e129.item.itemId);
    const std::string tail = "1, 0, 14, 319c";  // round corners, by percent, percent, amount
    const struct {
        CPasteMaskError* error;
        size_t values;
        std::string record;
    } cases[] = {
        {&e128, 12, padIds + ", 3b88, 3a98, 1dc4, 1, 1, c670, " + tail},
        {&e129, 13, flashIds + ", " + padIds + ", 9ec, aea, 0, 0, 0, " + tail},
        {&e130, 15, flashIds + ", " + padIds + ", 3b88, 2af8, 3a98, 1dc4, 0, 0, 0, " + tail},
        {&e131, 14, flashIds + ", " + padIds + ", 3b88, 3a98, 1dc4, 1, 0, c670, " + tail},
    };
    for (const auto& c : cases) {
        const std::string stored = c.error->FormatData(true);
        EXPECT_EQ(stored, c.record) << c.error->GetType();
        EXPECT_EQ(PmeFields(stored).size(), c.values) << c.error->GetType();
        std::unique_ptr<CAnalysisError> back(CreateAnalysisError(c.error->GetType()));
        back->ReadData(stored.c_str());
        EXPECT_EQ(back->FormatData(true), stored) << c.error->GetType();
        // One value more than the class keeps is left alone.
        std::unique_ptr<CAnalysisError> longer(CreateAnalysisError(c.error->GetType()));
        longer->ReadData((stored + ", 7").c_str());
        EXPECT_EQ(longer->FormatData(true), stored) << c.error->GetType();
        EXPECT_EQ(static_cast<CMaskError*>(back.get())->FirstItem(), c.error->GetType() == 128 ? pad : flash);
    }
    // The readable forms: layer ids from 1, lengths as the display shows them.
    const std::string shownPad = std::to_string(Layer(0)->ID + 1) + ", " + std::to_string(e128.item.itemId);
    const std::string shownFlash = std::to_string(Layer(3)->ID + 1) + ", " + std::to_string(e129.item.itemId);
    EXPECT_EQ(e128.FormatData(false), shownPad + ", " + FormatCoord(15240));
    EXPECT_EQ(e129.FormatData(false), shownFlash + ", " + shownPad + ", " + FormatCoord(2540) + ", " + FormatCoord(2794));
    EXPECT_EQ(e130.FormatData(false), shownFlash + ", " + shownPad + ", " + FormatCoord(15240) + ", " + FormatCoord(11000) +
                                          ", " + FormatCoord(15000) + ", " + FormatCoord(7620));
    EXPECT_EQ(e131.FormatData(false),
              shownFlash + ", " + shownPad + ", " + FormatCoord(15240) + ", " + FormatCoord(15000) + ", " + FormatCoord(7620));
}

TEST_F(PasteMaskErrorsTest, AShortRecordLeavesTheRestAndAMissingLayerNamesNothing)
{
    CPMMinSizeError e;
    e.ReadData("7fff, 2a, 7fff, 2b, 3b88");
    EXPECT_EQ(e.item.layerIndex, -1);
    EXPECT_EQ(e.item.layerId, 0);
    EXPECT_EQ(e.undersize, 15240);
    EXPECT_EQ(e.actualUndersize, 0);
    EXPECT_EQ(e.corners.fixedSize, 0);
    EXPECT_FALSE(e.IsValid());
    // Nothing to repair on a layer the design lacks.
    EXPECT_EQ(e.Fix(), 0);
    CPMCornerError empty;
    empty.ReadData("");
    EXPECT_EQ(empty.FormatData(true), "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
}

TEST_F(PasteMaskErrorsTest, AMisalignmentRepairMovesTheFlashAndKeepsItsDcode)
{
    CDbItem* pad = Flash(0, 0, 0, SmtRound(100000));
    CDbItem* flash = Flash(3, 2794, 0, SmtRound(84760));
    const int dcode = flash->GetDCodeValue();
    CPMMisalignmentError e(flash, pad, 2540, 2794, PasteRoundingOptions{});
    EXPECT_EQ(e.Fix(), 2);
    ASSERT_EQ(Items(3).size(), 1u);
    EXPECT_EQ(Items(3)[0]->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(Items(3)[0]->GetDCodeValue(), dcode);
    // Taken back from the error: the flash where it was, the error open again.
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_EQ(Items(3)[0]->GetLocation(), TPt<int>(2794, 0));
}

TEST_F(PasteMaskErrorsTest, SizeAndCornerRepairsGiveTheFlashTheExpectedOpening)
{
    const int pad = Rect(50000, 30000);
    Apertures().GetAperture(pad)->SetType(ApTypeSMT);
    CDbItem* copper = Flash(0, 0, 0, pad);
    for (const int type : {130, 131}) {
        CDbItem* flash = Flash(3, 0, 0, pad);
        std::unique_ptr<CPasteMaskError> e;
        if (type == 130)
            e = std::make_unique<CPMMinSizeError>(flash, copper, 15240, 10, 15240, 7620, false, 0, false, PasteRoundingOptions{});
        else
            e = std::make_unique<CPMCornerError>(flash, copper, 15240, 15240, 7620, false, 0, false, PasteRoundingOptions{});
        EXPECT_EQ(e->Fix(), 2) << type;
        ASSERT_NE(ApertureOf(flash), nullptr);
        EXPECT_EQ(ApertureOf(flash)->GetWidth(), 34760) << type;
        EXPECT_EQ(ApertureOf(flash)->GetHeight(), 14760) << type;
    }
    // An undersize that consumes the pad has no opening to give.
    CDbItem* flash = Flash(3, 0, 0, pad);
    CPMMinSizeError consumed(flash, copper, 30000, 10, 0, 0, false, 0, false, PasteRoundingOptions{});
    EXPECT_EQ(consumed.Fix(), 0);
    EXPECT_EQ(ApertureOf(flash)->GetWidth(), 50000);
}

TEST_F(PasteMaskErrorsTest, AMissingOpeningIsAddedOnThePasteLayerOfItsSide)
{
    CDbItem* pad = Flash(0, 500000, 0, SmtRound(100000));
    CPMMissingMaskPadError e(pad, 15240, 15240, 7620, false, 0, false, PasteRoundingOptions{});
    EXPECT_EQ(e.Fix(), 2);
    ASSERT_EQ(Items(3).size(), 1u);
    EXPECT_EQ(Items(3)[0]->GetLocation(), TPt<int>(500000, 0));
    EXPECT_EQ(ApertureOf(Items(3)[0])->GetWidth(), 84760);
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_TRUE(Items(3).empty());
}

TEST_F(PasteMaskErrorsTest, AMissingOpeningWithoutThePasteLayerWarnsOnlyWhenAskedInteractively)
{
    CDbItem* pad = Flash(1, 0, 0, SmtRound(100000));
    const struct {
        int macro;
        bool warned;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        GetDesignEnv().MacroRunning = c.macro;
        CPMMissingMaskPadError e(pad, 15240, 15240, 7620, false, 0, false, PasteRoundingOptions{});
        // The side's paste layer is missing: the error stays as it was.
        EXPECT_EQ(e.Fix(), 1) << c.macro;
        const std::vector<std::string> boxes = Boxes();
        EXPECT_EQ(boxes.size(), c.warned ? 1u : 0u) << c.macro;
        if (c.warned && !boxes.empty()) {
            EXPECT_NE(boxes[0].find("Bottom paste mask layer must exist to fix this error!"), std::string::npos);
        }
    }
    GetDesignEnv().MacroRunning = 0;
    // A pad of a layer that is neither side cannot say where its opening goes.
    Layer(4)->Type = LT_INNER;
    HeadlessUiPort().Clear();
    CPMMissingMaskPadError inner(Flash(4, 0, 0, SmtRound(100000)), 15240, 0, 0, false, 0, false, PasteRoundingOptions{});
    EXPECT_EQ(inner.Fix(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Unable to determine paste mask layer to put opening on!"), std::string::npos);
}

TEST_F(PasteMaskErrorsTest, AHighlightShowsTheFlashAndItsPadAndBringsTheViewToThem)
{
    PmeView view;
    SetAnalysisView(&view);
    // Boxes with the apertures' sizes, as the program shows them.
    SetTrueSizeExtents(true);
    CDbItem* pad = Flash(0, 0, 0, SmtRound(100000));
    CDbItem* flash = Flash(3, 2794, 0, SmtRound(84760));
    Layer(3)->Visibility = 0;
    Layer(0)->Visibility = 1;
    CPMMisalignmentError e(flash, pad, 2540, 2794, PasteRoundingOptions{});
    // The pad's box holds the flash's: 50,000 around the centre.
    const TRct<int> both(-50000, -50000, 50000, 50000);
    ASSERT_EQ(pad->GetExtents(), both);
    TRct<int> around = both;
    around.Inflate(254000);
    // Far away and with the paste layer hidden: the layer is shown and the view comes to both
    // items with 0.1 inch around them.
    EXPECT_EQ(e.Highlight(), around);
    EXPECT_NE(Layer(3)->Visibility, 0);
    EXPECT_EQ(view.view, around);
    // Near enough now: only the highlight is drawn, the view stays.
    view.view = both;
    const size_t slots = view.slots.size();
    EXPECT_EQ(e.Highlight(), both);
    EXPECT_EQ(view.view, both);
    EXPECT_GE(view.slots.size(), slots);
    e.Unhighlight();
    SetTrueSizeExtents(false);
    SetAnalysisView(nullptr);
}

}  // namespace
