// The stencil generation error and the non-part pad error: their records, texts and validity.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ErrorClasses.h"
#include "generation_fixture.h"
#include "layers/Layer.h"
#include "model/PartBlock.h"

namespace stencilgentest {
namespace {

using ErrorPtr = std::unique_ptr<CAnalysisError>;

// Feeds record text to the two error types, or builds them from a part or a pad, and checks what
// they store, print and report as valid. A stencil record holds a part id, a code count and one
// code per pin; a pad record holds a layer id and an item id. Neither result depends on a kept
// pointer to its subject: once the part or pad is deleted from the design, the same object turns
// invalid and its text or rectangle goes blank.
TEST_F(GenerationTest, StencilErrorRecordsReadWithABoundedCount)
{
    struct Case {
        const char* text;
        int part;
        std::vector<int> codes;
    };
    // The count alone sets the size of padEntries, whatever follows it. The limit is inclusive:
    // 100000 gives that many zeros, while 100001 gives an empty list. The part id is stored even
    // when the count is refused.
    const Case cases[] = {
        {"12, 3, 0, 2, 0", 12, {0, 2, 0}},
        {"12,3,0,2,0", 12, {0, 2, 0}},
        {"4, 2, 6", 4, {6, 0}},  // a missing code stays 0
        {"4, 1, 3, 5, 5", 4, {3}},  // pieces beyond the count are ignored
        {"4, 2, x, 1", 4, {0, 1}},  // a piece that is no number stays 0
        {"4, 0", 4, {}},
        {"4, -1, 1, 1", 4, {}},  // negative: no codes read
        {"4, 100001, 1", 4, {}},  // more than a part holds
        {"4, 100000", 4, std::vector<int>(100000, 0)},
    };
    for (const Case& c : cases) {
        ErrorPtr e(CreateAnalysisError(148));
        // Type 148 has to produce the stencil error class. The cast gives null for another type,
        // and the assertion then stops the test before the pointer is used.
        auto* s = dynamic_cast<CStencilGenerationError*>(e.get());
        ASSERT_NE(s, nullptr);
        s->ReadData(c.text);
        EXPECT_EQ(s->partId, c.part) << c.text;
        EXPECT_EQ(s->padEntries, c.codes) << c.text;
    }
}

TEST_F(GenerationTest, StencilErrorRecordOfAPartInTheDesignReadsAtMostItsPins)
{
    CFootPrint* fp = Footprint(0);
    Part(12, fp, 0, 0);
    struct Case {
        const char* text;
        std::vector<int> codes;
    };
    // Part 12 is in the design with two pins, so a count of 3 drops the codes altogether instead
    // of cutting them to two. Part 13 is not in the design, so just the general limit applies and
    // its three codes are kept.
    const Case cases[] = {{"12, 2, 1, 2", {1, 2}}, {"12, 3, 1, 2, 0", {}}, {"13, 3, 1, 2, 0", {1, 2, 0}}};
    for (const Case& c : cases) {
        CStencilGenerationError e;
        e.ReadData(c.text);
        EXPECT_EQ(e.padEntries, c.codes) << c.text;
    }
}

TEST_F(GenerationTest, StencilErrorRecordWritesBackWhatItRead)
{
    CStencilGenerationError e;
    e.ReadData("12, 3, 0, 2, 0");
    // Both forms of this record give the same text, unlike the pad record below, whose file and
    // shown forms differ.
    EXPECT_EQ(e.FormatData(true), "12, 3, 0, 2, 0");
    EXPECT_EQ(e.FormatData(false), "12, 3, 0, 2, 0");
    CStencilGenerationError back;
    back.ReadData(e.FormatData(true).c_str());
    EXPECT_EQ(back.padEntries, e.padEntries);

    CStencilGenerationError unread;
    // The id is set beforehand so that an untouched value can be told from one reset to 0.
    unread.partId = 3;
    unread.ReadData("nothing here");
    EXPECT_EQ(unread.partId, 3) << "a record that does not read changes nothing";
}

TEST_F(GenerationTest, StencilErrorNamesThePinsOfEachCode)
{
    CFootPrint* fp = Footprint(0);
    CPartBlock* r1 = Part(1, fp, 0, 0, true, "R1");
    // The last argument is the code every pin starts with: 0 here gives two clean entries, and
    // kNoPadAperture further down gives {5, 5}.
    CStencilGenerationError e(*r1, false, 0);
    ASSERT_EQ(e.padEntries.size(), 2u);
    EXPECT_FALSE(e.HasErrors());
    // SetCode counts pins from 0, so index 1 shows up as pin 2 in the description.
    e.SetCode(1, CStencilGenerationError::kNoPinFlash);
    e.SetCode(2, CStencilGenerationError::kNoShape);  // no such pin: not stored
    EXPECT_TRUE(e.HasErrors());
    EXPECT_EQ(e.GetDescription(0), "Part R1 stencil generation errors on the Top layer:\n\nNo pin flash for pin: 2\n");
    e.SetCode(0, CStencilGenerationError::kNoPinFlash);
    EXPECT_EQ(e.GetDescription(0), "Part R1 stencil generation errors on the Top layer:\n\nNo pin flash for pins: 1, 2\n");
    // A pin holds one code, so this moves pin 1 out of the earlier group. The groups are printed
    // by code, 2 before 6, which puts pin 2 ahead of pin 1.
    e.SetCode(0, CStencilGenerationError::kFixedGap);
    EXPECT_EQ(e.GetDescription(0),
              "Part R1 stencil generation errors on the Top layer:\n\nNo pin flash for pin: 2\nFixed gap error for pin: 1\n");
    EXPECT_EQ(e.GetRuleText(), "No Rules");
    EXPECT_TRUE(e.IsValid());

    CStencilGenerationError all(*r1, true, CStencilGenerationError::kNoPadAperture);
    EXPECT_EQ(all.padEntries, (std::vector<int>{5, 5}));
    std::unique_ptr<CAnalysisError> copy(all.Clone());
    EXPECT_EQ(copy->FormatData(true), "1, 2, 5, 5");

    // The record outlives its part. From here on its id leads to nothing, so the description loses
    // the name and validity fails.
    m_table->DeletePartBlockById(1);
    EXPECT_EQ(e.GetDescription(0), "Part ???\n");
    EXPECT_FALSE(e.IsValid());
    const TRct<int> shown = e.Highlight();
    EXPECT_EQ(shown.x1, INT_MAX) << "a part that is gone shows the empty rectangle";
}

// Highlighting crosses out the faulty pins once; releasing takes the crosses away, and a copy
// starts without them.
TEST_F(GenerationTest, StencilErrorHighlightDrawsItsCrossesOnce)
{
    CFootPrint* fp = Footprint(0);
    CPartBlock* r1 = Part(1, fp, 0, 0, true, "R1");
    auto e = std::make_unique<CStencilGenerationError>(*r1, false, 0);
    e->SetCode(1, CStencilGenerationError::kNoShape);
    e->Highlight();
    EXPECT_TRUE(e->IsHighlighted());
    e->Unhighlight();
    EXPECT_FALSE(e->IsHighlighted());
    e->Highlight();
    // The copy is taken while the crosses are on show. If it shared them, the two release calls
    // and the destruction below would deal with the same items more than once.
    std::unique_ptr<CAnalysisError> copy(e->Clone());
    e->ReleaseItems();
    EXPECT_FALSE(e->IsHighlighted());
    e->Highlight();
    e.reset();  // its crosses go with it
    copy->Highlight();
    copy->ReleaseItems();
}

TEST_F(GenerationTest, StencilErrorLabelsEveryCode)
{
    // The position of a label is its code, which ties the numbers in the records to their wording.
    // Codes outside 0 to 6 give an empty text.
    const char* labels[] = {"", "No shape defined", "No pin flash", "No pin aperture", "Invalid aperture",
                            "No pad aperture", "Fixed gap error"};
    for (int code = 0; code <= 6; ++code)
        EXPECT_STREQ(CStencilGenerationError::CodeLabel(code), labels[code]) << code;
    EXPECT_STREQ(CStencilGenerationError::CodeLabel(7), "");
    EXPECT_STREQ(CStencilGenerationError::CodeLabel(-1), "");
}

TEST_F(GenerationTest, NonPartPadRecordNamesItsLayerAndPad)
{
    CDbItem* pad = FlashAt(m_table->GetTopLayer(), 500, 700);
    CPasteUnassociatedPadError e(*pad);
    const CLayer* top = m_table->GetTopLayer();
    ASSERT_NE(e.item.itemId, 0);
    EXPECT_EQ(e.item.layerId, static_cast<int>(top->ID));
    EXPECT_TRUE(e.IsValid());
    EXPECT_EQ(e.GetRuleText(), "No Rules");
    EXPECT_EQ(e.GetDescription(0), "n/a");
    char file[64], shown[64];
    // The file form is lowercase hexadecimal with the layer id as stored, the shown form decimal
    // with the layer counted from 1. Layer id 10 with item 26 would be "a, 1a" in the file and
    // "11, 26" on screen.
    std::snprintf(file, sizeof file, "%x, %x", static_cast<unsigned>(e.item.layerId), static_cast<unsigned>(e.item.itemId));
    std::snprintf(shown, sizeof shown, "%d, %d", e.item.layerId + 1, e.item.itemId);
    EXPECT_EQ(e.FormatData(true), file);
    EXPECT_EQ(e.FormatData(false), shown);

    ErrorPtr back(CreateAnalysisError(149));
    back->ReadData(file);
    EXPECT_EQ(back->FormatData(true), file);
    EXPECT_TRUE(back->IsValid());
    EXPECT_EQ(back->StoredExtents(), TRct<int>(0, 0, 0, 0)) << "reading clears the extents";

    // The record still carries the ids of the pad, but the lookup now finds no item, so both
    // checks below take the path for a missing pad.
    m_table->GetTopLayer()->DeleteItem(pad, false, false, true);
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.Highlight(), TRct<int>(0, 0, 0, 0)) << "a pad that is gone";
}

}  // namespace
}  // namespace stencilgentest
