// The mask errors as the design file keeps them: each class's stored form read back the same, the
// display form, layer ids that the design lacks, and what a loaded error can still show and fix.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MaskFixture.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MaskFix.h"
#include "appsvc/Units.h"
#include "fab/mask/MaskFixes.h"

namespace {

// Builds one error of each mask class on real layer items and checks its stored text, its
// reloading and its fixing. Stored text names layers and items by id in hexadecimal, and a loaded
// error finds its items again through those ids. Fixes go through a hook the fixture installs, and
// they run in an undo frame, so Unfix can take them back. The fix state runs through the tests as
// 1 for open, 2 for fixed and 0 for not fixable.
class MaskErrorsTest : public MaskTest {
protected:
    void SetUp() override
    {
        MaskTest::SetUp();
        Layer(3)->Type = LT_MASK_TOP;
        SetMaskFix(&ProgramMaskFixes());
    }
    void TearDown() override
    {
        // The hook is set through a free function and so outlives the fixture. It is cleared
        // before the base class takes the design down.
        SetMaskFix(nullptr);
        MaskTest::TearDown();
    }
    // Gives lowercase digits without prefix or leading zeros, the same form the stored texts use
    // for ids.
    static std::string Hex(uint32_t v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", v);
        return text;
    }
};

TEST_F(MaskErrorsTest, EveryClassReadsBackWhatItStored)
{
    CDbItem* pad = NetFlash(0, 0, 0, Square(40000), 1);
    CDbItem* pad2 = NetFlash(0, 100000, 0, Square(40000), 2);
    CDbItem* opening = Flash(3, 1000, 0, Square(50000));
    CDbItem* opening2 = Flash(3, 100000, 0, Square(50000));
    CDbItem* trace = Draw(0, TPt<int>(0, 50000), TPt<int>(100000, 50000), Round(10000), 3);

    CMaskMissingElecPadError e122(opening);
    // The stored text puts both flags before the length, unlike the constructor: true, 50800, true
    // is written as "1, 1, c670".
    CSMMisalignmentError e123(opening, pad, true, 50800, true);
    e123.tolerance = 2540;
    e123.distance = 1000;
    CSMMissingMaskPadError e124(pad, false, 50800, false);
    e124.oversize = 20320;
    // The mask layer set here does not appear in the expected stored text, which begins with the
    // pad's layer. A reloaded error therefore has to find its mask layer from the pad's side.
    e124.maskLayer.SetIndex(3);
    CSMMinSizeError e125(opening, pad, false, 0, false);
    e125.desired = 20320;
    e125.minimum = 10160;
    // Negative lengths are stored as 32-bit two's complement: -2000 becomes fffff830 and has to
    // read back as -2000 for the display forms to agree.
    e125.actual = -2000;  // an opening smaller than its pad
    // Both openings share one layer id in the stored text, while each pad carries its own. A
    // change to the field order must be made in writing and reading alike.
    CSMSpacingError e126(opening, opening2, pad, pad2, true, false, 50800, true);
    e126.desired = 20320;
    e126.minimum = 10160;
    e126.spacing = 10160;
    e126.actual = 0;
    CSMTraceError e127(opening, trace, pad, false, 50800, false);
    e127.desired = 20320;
    e127.minimum = 10160;
    e127.spacing = 5080;
    e127.actual = 4000;

    const std::string top = Hex(Layer(0)->ID), mask = Hex(Layer(3)->ID);
    const std::string uPad = Hex(pad->GetUniqueId()), uPad2 = Hex(pad2->GetUniqueId());
    const std::string uOpen = Hex(opening->GetUniqueId()), uOpen2 = Hex(opening2->GetUniqueId());
    const std::string uTrace = Hex(trace->GetUniqueId());
    const struct {
        CMaskError* e;
        std::string stored;
    } cases[] = {
        {&e122, mask + ", " + uOpen},
        {&e123, mask + ", " + uOpen + ", " + top + ", " + uPad + ", 9ec, 3e8, 1, 1, c670"},
        {&e124, top + ", " + uPad + ", 4f60, 0, 0, c670"},
        {&e125, mask + ", " + uOpen + ", " + top + ", " + uPad + ", 4f60, 27b0, fffff830, 0, 0, 0"},
        {&e126, mask + ", " + uOpen + ", " + uOpen2 + ", " + top + ", " + uPad + ", " + top + ", " + uPad2 +
                    ", 4f60, 27b0, 27b0, 0, 1, 0, 1, c670"},
        {&e127, mask + ", " + uOpen + ", " + top + ", " + uTrace + ", " + top + ", " + uPad +
                    ", 4f60, 27b0, 13d8, fa0, 0, 0, c670"},
    };
    for (const auto& c : cases) {
        const int type = c.e->GetType();
        EXPECT_EQ(c.e->FormatData(true), c.stored) << type;
        std::unique_ptr<CAnalysisError> loaded(CreateAnalysisError(type));
        ASSERT_NE(loaded, nullptr) << type;
        loaded->ReadData(c.stored.c_str());
        EXPECT_EQ(loaded->FormatData(true), c.stored) << type;
        EXPECT_EQ(loaded->FormatData(false), c.e->FormatData(false)) << type;
        // Equal counts show that the ids read back lead to live items, which comparing the texts
        // alone would not prove.
        EXPECT_EQ(loaded->GetItemCount(), c.e->GetItemCount()) << type;
        // A copy says the same.
        std::unique_ptr<CAnalysisError> copy(c.e->Clone());
        EXPECT_EQ(copy->FormatData(true), c.stored) << type;
    }
    // Shown: layer ids plus one, lengths in the design's units.
    EXPECT_EQ(e124.FormatData(false),
              std::to_string(Layer(0)->ID + 1) + ", " + std::to_string(pad->GetUniqueId()) + ", " + FormatCoord(20320));
    // Both openings of a spacing error reload on the mask layer, both pads through their own ids.
    std::unique_ptr<CAnalysisError> spacing(CreateAnalysisError(126));
    spacing->ReadData(cases[4].stored.c_str());
    EXPECT_EQ(spacing->GetItem(0), opening);
    EXPECT_EQ(spacing->GetItem(1), opening2);
    EXPECT_EQ(ResolveItemReference(static_cast<CSMSpacingError&>(*spacing).pad2), pad2);
}

TEST_F(MaskErrorsTest, ALayerTheDesignLacksLoadsAsNoLayerAndCannotBeFixed)
{
    CDbItem* opening = Flash(3, 0, 0, Square(50000));
    // The text ends after the item id, so for the classes with more fields the rest is absent as
    // well. The item id is a real one; only the layer id fails to resolve.
    const std::string stored = "7777, " + Hex(opening->GetUniqueId());
    for (int type : {122, 123, 125, 127}) {
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(type));
        e->ReadData(stored.c_str());
        auto& mask = static_cast<CMaskError&>(*e);
        EXPECT_EQ(mask.item.layerId, 0) << type;
        EXPECT_EQ(e->GetLayerIndex(0), -1) << type;
        EXPECT_EQ(e->GetItemCount(), 0) << type;
        EXPECT_EQ(e->GetLayerCount(), 0) << type;
        EXPECT_FALSE(e->CanFix()) << type;
        EXPECT_EQ(e->Fix(), 0) << type;
        // The opening is still there, so a refused fix has not touched the layer the item really
        // lies on.
        EXPECT_EQ(LiveItems(3), 1) << type;
    }
}

TEST_F(MaskErrorsTest, ItemAndLayerCountsFollowWhatIsLeft)
{
    CDbItem* pad = Flash(0, 0, 0, Square(40000));
    CDbItem* opening = Flash(3, 0, 0, Square(50000));
    CDbItem* other = Flash(3, 100000, 0, Square(50000));
    CSMMisalignmentError twoLayers(opening, pad, false, 0, false);
    // The pads lie on layer 0, yet this error counts one layer: only its two openings, both on
    // layer 3, are counted.
    CSMSpacingError oneLayer(opening, other, pad, pad, false, false, 0, false);
    EXPECT_EQ(twoLayers.GetItemCount(), 2);
    EXPECT_EQ(twoLayers.GetLayerCount(), 2);
    EXPECT_EQ(oneLayer.GetLayerCount(), 1);
    ASSERT_TRUE(Layer(0)->DeleteItem(pad, false, false, true));
    EXPECT_EQ(twoLayers.GetItemCount(), 1);
    // CanFix still says yes because the opening stands; the lost pad shows only when Fix is tried
    // and gives 0.
    EXPECT_TRUE(twoLayers.CanFix());
    EXPECT_EQ(twoLayers.Fix(), 0);  // its pad is gone
    ASSERT_TRUE(Layer(3)->DeleteItem(opening, false, false, true));
    EXPECT_EQ(oneLayer.GetItemCount(), 2);  // the second opening still stands
    EXPECT_FALSE(oneLayer.CanFix());
}

TEST_F(MaskErrorsTest, AnOpeningWithoutPadIsDeletedAndComesBackWithItsUndo)
{
    CDbItem* opening = Flash(3, 0, 0, Square(50000));
    CMaskMissingElecPadError e(opening);
    EXPECT_EQ(e.GetFixState(), 1);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(LiveItems(3), 0);
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_EQ(LiveItems(3), 1);
    // The item is looked up through the error's reference and not the old pointer, so the check
    // holds whichever object the undo brings back.
    EXPECT_EQ(ResolveItemReference(e.item)->GetLocation(), TPt<int>(0, 0));
}

TEST_F(MaskErrorsTest, AStoredMissingOpeningFindsTheMaskLayerOfItsSide)
{
    CDbItem* top = Flash(0, 0, 0, Square(40000));
    CDbItem* bottom = Flash(1, 0, 0, Square(40000));
    Layer(5)->Type = LT_INNER;
    CDbItem* inner = Flash(5, 0, 0, Square(40000));
    // The third field is the oversize in hexadecimal: 2710 is 10,000 units.
    auto stored = [&](CDbItem* pad, int layer) {
        return Hex(Layer(layer)->ID) + ", " + Hex(pad->GetUniqueId()) + ", 2710, 0, 0, 0";
    };
    // Top: the Mask Top layer 3 takes the opening.
    std::unique_ptr<CAnalysisError> e(CreateAnalysisError(124));
    e->ReadData(stored(top, 0).c_str());
    EXPECT_EQ(e->Fix(), 2);
    ASSERT_EQ(Items(3).size(), 1u);
    // The oversize is added to the width once, not per side: 40,000 + 10,000 = 50,000.
    EXPECT_EQ(static_cast<CDbGerber*>(Items(3)[0])->GetItemAperture()->GetWidth(), 40000 + 0x2710);
    // Bottom without a Mask Bot layer: the warning, the state stays.
    std::unique_ptr<CAnalysisError> b(CreateAnalysisError(124));
    b->ReadData(stored(bottom, 1).c_str());
    EXPECT_EQ(b->Fix(), 1);
    EXPECT_EQ(Boxes().back(), "Warning: Bottom mask layer must exist to fix this error!");
    // Neither side: cannot be fixed.
    std::unique_ptr<CAnalysisError> i(CreateAnalysisError(124));
    i->ReadData(stored(inner, 5).c_str());
    EXPECT_EQ(i->Fix(), 0);
    EXPECT_EQ(Boxes().back(), "Warning: Unable to determine mask layer to put opening on!");
}

TEST_F(MaskErrorsTest, TheSharedFixStepsChangeTheLayerInTheErrorsFrame)
{
    CDbItem* pad = Flash(0, 100000, 0, Square(40000));
    CSMMissingMaskPadError missing(pad, false, 50800, false);
    // Kept because a refused AddOpeningFlash returns -1 without writing a state into the error.
    const int before = missing.GetFixState();
    // No aperture: nothing changes, the state is the caller's to set.
    EXPECT_EQ(AddOpeningFlash(missing, "Add", nullptr, TPt<int>(0, 0), *Layer(3)), -1);
    EXPECT_EQ(missing.GetFixState(), before);
    EXPECT_EQ(LiveItems(3), 0);
    EXPECT_EQ(AddOpeningFlash(missing, "Add", OversizedPadAperture(*pad, 10000), TPt<int>(100000, 0), *Layer(3)), 2);
    ASSERT_EQ(Items(3).size(), 1u);
    EXPECT_EQ(static_cast<CDbGerber*>(Items(3)[0])->GetItemAperture()->GetWidth(), 50000);
    EXPECT_EQ(missing.Unfix(), 1);
    EXPECT_EQ(LiveItems(3), 0);

    // A failed change keeps nothing and cannot be fixed; a done one is undone with the error.
    CDbItem* opening = Flash(3, 0, 0, Square(50000));
    CMaskMissingElecPadError error(opening);
    // The step moves the opening first and then reports failure, so the frame has a real change to
    // take back. The opening must be at 0,0 again afterwards.
    EXPECT_EQ(InFixFrame(error, "Move", [&] {
        MoveOpeningTo(*Layer(3), *opening, TPt<int>(5000, 0));
        return false;
    }),
              0);
    EXPECT_EQ(error.GetFixState(), 0);
    ASSERT_EQ(Items(3).size(), 1u);
    EXPECT_EQ(Items(3)[0]->GetLocation(), TPt<int>(0, 0));

    CMaskMissingElecPadError moved(Items(3)[0]);
    // Fetched from the layer again, so the test does not rely on the same object surviving the
    // failed frame.
    CDbItem* item = Items(3)[0];
    EXPECT_EQ(InFixFrame(moved, "Move", [&] { return MoveOpeningTo(*Layer(3), *item, TPt<int>(5000, 0)); }), 2);
    ASSERT_EQ(Items(3).size(), 1u);
    EXPECT_EQ(Items(3)[0]->GetLocation(), TPt<int>(5000, 0));
    EXPECT_TRUE(SetOpeningAperture(*Items(3)[0], *OversizedPadAperture(*pad, 20000)));
    EXPECT_EQ(static_cast<CDbGerber*>(Items(3)[0])->GetItemAperture()->GetWidth(), 60000);
    // A drill hit is no opening that can take an aperture, so the call answers false.
    EXPECT_FALSE(SetOpeningAperture(*Drill(0, 0, 10000, 1), *OversizedPadAperture(*pad, 0)));
}

}  // namespace
