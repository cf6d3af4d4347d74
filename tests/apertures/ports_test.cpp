// What the aperture library hands to the subsystems above it: list changes to every listener,
// compaction's result to the macro language, text records to the stroke font; and what it does
// when nothing is installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApPorts.h"
#include "apertures/ApServices.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"
#include "aplist_items.h"

namespace {

class CountingListener : public IApertureListListener {
public:
    void ApertureListChanged(const CApertureList& list) override { seen.push_back(&list); }
    std::vector<const CApertureList*> seen;
};

// Leaves the list as soon as it hears of a change.
class LeavingListener : public CountingListener {
public:
    void ApertureListChanged(const CApertureList& list) override
    {
        CountingListener::ApertureListChanged(list);
        RemoveApertureListListener(this);
    }
};

class RecordingMacroVariables : public IMacroVariables {
public:
    void SetStatus(int value) override { statuses.push_back(value); }
    std::vector<int> statuses;
};

// Strokes every text as one line as long as the text, one character width a letter.
class LineStroker : public ITextStroker {
public:
    CGraphic* StrokeText(const std::string& text, int charWidth, int charHeight, int rotation, bool mirror, int dcode,
                         CApertureList& list) override
    {
        calls.push_back({text, charWidth, charHeight, rotation, mirror, list.GetAt(dcode)->GetWidth()});
        auto* l = new tagADLINE;
        l->width = 10;
        l->x2 = charWidth * static_cast<int>(text.size());
        l->SetCode(ADM_ROUND_ENDS);
        return new CGraphic(l);
    }
    struct Call {
        std::string text;
        int charWidth, charHeight, rotation;
        bool mirror;
        int penWidth;
    };
    std::vector<Call> calls;
};

class AperturePortsTest : public ApListTest {
protected:
    void TearDown() override
    {
        SetMacroVariables(nullptr);
        SetTextStroker(nullptr);
        ApListTest::TearDown();
    }
};

CGraphic Disc(int d)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    return CGraphic(c);
}

TEST_F(AperturePortsTest, ListChangesReachEachListenerOnce)
{
    CountingListener doc, bar;
    LeavingListener once;
    AddApertureListListener(&doc);
    AddApertureListListener(&doc);
    AddApertureListListener(&bar);
    AddApertureListListener(&once);
    CApertureList list(true);
    list.AddCustomAp("PAD", Disc(1000), -1);
    EXPECT_EQ(doc.seen, std::vector<const CApertureList*>{&list});
    EXPECT_EQ(bar.seen.size(), 1u);
    EXPECT_EQ(once.seen.size(), 1u);

    RemoveApertureListListener(&doc);
    list.SetModified(true);
    list.SetModified(false);  // clearing the mark is no change
    EXPECT_EQ(doc.seen.size(), 1u);
    EXPECT_EQ(bar.seen.size(), 2u);
    EXPECT_EQ(once.seen.size(), 1u);
    RemoveApertureListListener(&bar);
    RemoveApertureListListener(&bar);  // unknown by now: nothing happens
    list.SetModified(true);
    EXPECT_EQ(bar.seen.size(), 2u);
}

TEST_F(AperturePortsTest, CompactionTellsTheMacroLanguageItsStatus)
{
    FakeItemSource items;
    apsvc::SetCurrentItemSource(&items);
    CApertureList list(true);
    SetDesignApertureList(&list);
    tagCOMPACTRESULT r;

    // Nothing installed: compaction runs all the same.
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(12, new CApRound(2000));
    items.Add(10);
    items.Add(12);
    EXPECT_TRUE(list.CompactApertureList(r, 1));
    RemapLayerDCodes();

    RecordingMacroVariables macro;
    SetMacroVariables(&macro);
    list.SetAperture(14, new CApRound(3000));
    items.Add(14);
    EXPECT_TRUE(list.CompactApertureList(r, 1));
    EXPECT_EQ(macro.statuses, (std::vector<int>{0, 1}));
    RemapLayerDCodes();
    macro.statuses.clear();
    EXPECT_FALSE(list.CompactApertureList(r, 1));
    EXPECT_EQ(macro.statuses, std::vector<int>{0});

    SetDesignApertureList(nullptr);
    apsvc::SetCurrentItemSource(nullptr);
}

// One definition: a disc and a text at (0x64, 0xc8), characters 0xa by 0x14, pen 5, turned by
// 90 degrees, clear when the exposure is 0.
std::string TextDefinition(int exposure)
{
    return "$CustomApertureData\nLBL 3e8 3e8 1 0\n2\n14 1 3e8 0 0 0\n3c " + std::to_string(exposure) +
        " 64 c8 a 14 5 90000 0 \"AB\"\n$End\n";
}

TEST_F(AperturePortsTest, TextRecordsAreStrokedWithAHiddenPen)
{
    LineStroker stroker;
    SetTextStroker(&stroker);
    for (int exposure : {1, 0}) {
        CApertureList list(true);
        CApTextFile f(TextDefinition(exposure));
        ASSERT_EQ(ReadCustomApertures(f, list), 1);
        const CGraphic* g = list.GetCustomApAt(0)->graphic;
        ASSERT_EQ(g->GetCount(), 2);
        const auto* line = static_cast<const tagADLINE*>(g->Head()->next);
        ASSERT_EQ(line->type, ADP_LINE);
        EXPECT_EQ(line->x1, 100);
        EXPECT_EQ(line->y1, 200);
        EXPECT_EQ(line->x2, 120);
        EXPECT_EQ(line->exposure, exposure);
        // The pen's hidden D-code is given back.
        EXPECT_FALSE(list.IsDefined(kFirstHiddenDCode, true));
    }
    ASSERT_EQ(stroker.calls.size(), 2u);
    EXPECT_EQ(stroker.calls[0].text, "AB");
    EXPECT_EQ(stroker.calls[0].charWidth, 10);
    EXPECT_EQ(stroker.calls[0].charHeight, 20);
    EXPECT_EQ(stroker.calls[0].rotation, 90);
    EXPECT_FALSE(stroker.calls[0].mirror);
    EXPECT_EQ(stroker.calls[0].penWidth, 5);
}

// Remembers which handles came back.
class RecordingBitmaps : public IApertureBitmaps {
public:
    void ReleaseBitmap(void* handle) override { released.push_back(handle); }
    std::vector<void*> released;
};

TEST_F(AperturePortsTest, BitmapsGoBackToTheViewWhenReplacedOrDropped)
{
    int a = 0, b = 0, c = 0;
    CApRound round(1000);
    round.SetBitmapHandles(&a, &b);  // nothing installed: kept, nothing released
    RecordingBitmaps view;
    SetApertureBitmaps(&view);
    round.SetBitmapHandles(&a, &c);
    EXPECT_EQ(view.released, std::vector<void*>{&b});
    round.ReleaseCaches();
    EXPECT_EQ(view.released, (std::vector<void*>{&b, &a, &c}));
    EXPECT_EQ(round.GetBitmapHandle(), nullptr);
    {
        CApRound gone(500);
        gone.SetBitmapHandles(&b, nullptr);
    }
    EXPECT_EQ(view.released.back(), &b);
    SetApertureBitmaps(nullptr);
}

TEST_F(AperturePortsTest, WithoutProvidersTheStepsAnswerNothing)
{
    // A text without a stroke font is left out with a warning; the rest of the definition stays.
    CApertureList list(true);
    CApTextFile f(TextDefinition(1));
    ASSERT_EQ(ReadCustomApertures(f, list), 1);
    EXPECT_EQ(list.GetCustomApAt(0)->graphic->GetCount(), 1);
    EXPECT_TRUE(Logged("Custom aperture \"LBL\": text \"AB\" gives no strokes and was left out."));

    // No recogniser: no custom becomes a standard shape.
    int k = list.FindCustomAp("LBL");
    list.SetShape(10, ApShapeCustom, 1000, 1000, 0, k);
    EXPECT_FALSE(list.ConvertCustomsToIntrinsics());
    EXPECT_EQ(list.GetShape(10), ApShapeCustom);

    // No polygon conversion: a definition is not flattened, a custom copy is not made.
    EXPECT_FALSE(list.GetCustomApAt(k)->Flatten(list));
    SetDesignApertureList(&list);
    CApCustom c(k, ApTypeThruHole, &list);
    EXPECT_EQ(c.GrownCopy(200), nullptr);
    EXPECT_EQ(CApThermal(2000, 1200, false, ApShapeRound, ApTypeThermal, 0).FlattenToCustom(), nullptr);
    SetDesignApertureList(nullptr);

    // No drill tool table: tool codes keep their stored sizes.
    CApertureList tools(true);
    CApTextFile t("$CustomApertureData\nH 3e8 3e8 1 0\n1\n14 1 3e8 0 0 107\n$End\n");
    ASSERT_EQ(ReadCustomApertures(t, tools), 1);
    EXPECT_EQ(static_cast<const tagADCIRCLE*>(tools.GetCustomApAt(0)->graphic->Head())->diameter, 1000);
}

}  // namespace
