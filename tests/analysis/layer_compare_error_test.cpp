// The layer-compare error: its record in both forms, its layers (a design compare's second layer
// stays the other design's), validity and the ignored-error match.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"

namespace {

// Id gives a layer's id as it stands in a record: hexadecimal, lower case, without a prefix. The
// tests take ids from the table because they differ from the layer numbers. A 32-bit id needs at
// most eight digits and the terminator, so the buffer is ample.
class LayerCompareErrorTest : public AnalysisTest {
protected:
    std::string Id(int layer) const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", m_table->GetLayer(layer)->ID);
        return text;
    }
};

TEST_F(LayerCompareErrorTest, TheFileFormReadsBackTheSame)
{
    // Two layer ids, the corners x1, y1, x2, y2 and the design-compare flag, with the numbers in
    // hexadecimal. 10 is 16, 2710 is 10000 and 4e20 is 20000; ffffff00 is a negative number in
    // 32-bit two's complement, -256.
    const std::string record = Id(2) + ", " + Id(5) + ", 10, ffffff00, 2710, 4e20, 0";
    CMiscLyrCompare e;
    e.ReadData(record.c_str());
    EXPECT_EQ(e.FormatData(true), record);
    EXPECT_EQ(e.GetLayerIndex(0), 2);
    EXPECT_EQ(e.GetLayerIndex(1), 5);
    EXPECT_EQ(e.StoredExtents(), TRct<int>(16, -256, 10000, 20000));
    EXPECT_FALSE(e.designCompare);
    // The other form shows layer numbers counted from 1 in place of the ids, so layers 2 and 5
    // read 3 and 6. It depends on the present layer order, which the file form does not.
    EXPECT_EQ(e.FormatData(false), "3, 6, 10, ffffff00, 2710, 4e20, 0");
    // The caller owns the copy.
    std::unique_ptr<CAnalysisError> copy(e.Clone());
    EXPECT_EQ(copy->FormatData(true), record);
}

TEST_F(LayerCompareErrorTest, StoredLayerValuesRead)
{
    struct Case {
        std::string first;
        int number;
        uint32_t id;
    } cases[] = {
        {"0", 0, m_table->GetLayer(0)->ID},  // a stored 0 is layer number 0
        {Id(3), 3, m_table->GetLayer(3)->ID},
        // No layer has that id: the id stays, so that the record writes back the same.
        {"7fff0000", -1, 0x7fff0000},
        {"ffffffff", -1, 0xffffffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        CMiscLyrCompare e;
        e.ReadData((c.first + ", " + Id(1) + ", 0, 0, 10, 10, 0").c_str());
        EXPECT_EQ(e.GetLayerIndex(0), c.number);
        EXPECT_EQ(static_cast<uint32_t>(e.layer1.id), c.id);
        // Reading the written record once more shows that an id without a layer survives repeated
        // loading and saving.
        CMiscLyrCompare again;
        again.ReadData(e.FormatData(true).c_str());
        EXPECT_EQ(again.FormatData(true), e.FormatData(true));
    }
}

TEST_F(LayerCompareErrorTest, AShortOrBadRecordChangesNothing)
{
    // Six fields are the least that is accepted. The rows with valid leading numbers matter most:
    // nothing may be stored until the whole record has been read, or the first layer would be set
    // from a broken one.
    for (const char* text : {"", "1, 2, 3", "1, 2, 3, 4, 5", "x, 1, 2, 3, 4, 5, 0", "1; 2; 3; 4; 5; 6; 0"}) {
        SCOPED_TRACE(text);
        CMiscLyrCompare e;
        e.ReadData(text);
        EXPECT_TRUE(e.layer1.IsEmpty());
        EXPECT_TRUE(e.StoredExtents().IsEmptyValue());
    }
    // Six fields and no flag: a layer compare.
    CMiscLyrCompare e;
    e.ReadData((Id(1) + ", " + Id(2) + ", 0, 0, 10, 10").c_str());
    EXPECT_EQ(e.GetLayerIndex(1), 2);
    EXPECT_FALSE(e.designCompare);
}

TEST_F(LayerCompareErrorTest, ADesignComparesSecondLayerIsNeverLookedUpHere)
{
    CMiscLyrCompare e;
    // The other design's layer id happens to be one of this design's.
    e.ReadData((Id(1) + ", " + Id(4) + ", 0, 0, 10, 10, 1").c_str());
    EXPECT_TRUE(e.designCompare);
    EXPECT_EQ(e.GetLayerIndex(0), 1);
    EXPECT_EQ(e.GetLayerIndex(1), -1);
    EXPECT_EQ(e.GetLayer(1), nullptr);
    // The id equals that of layer 4 here, but it belongs to the other design, so dropping layer 4
    // does not concern this error. Dropping layer 1 does, and the record still writes both ids
    // afterwards.
    EXPECT_FALSE(e.DropLayer(m_table->GetLayer(4)));
    EXPECT_TRUE(e.DropLayer(m_table->GetLayer(1)));
    EXPECT_EQ(e.FormatData(true), Id(1) + ", " + Id(4) + ", 0, 0, 10, 10, 1");
    // Made by a run, it keeps the number it was made with.
    e.layer2.index = 7;
    // The index was set directly and is returned without a lookup; it reads 8 in the numbered
    // form.
    EXPECT_EQ(e.GetLayerIndex(1), 7);
    EXPECT_EQ(e.FormatData(false), "2, 8, 0, 0, 10, 10, 1");
}

TEST_F(LayerCompareErrorTest, ValidityFollowsTheLayers)
{
    // A layer compare needs both layers. A design compare needs only the first, since the second
    // cannot be checked in this design, but a missing first layer still makes it invalid. An
    // invalid error highlights an empty rectangle.
    struct Case {
        bool first, second, design, valid;
    } cases[] = {
        {true, true, false, true},  {true, false, false, false}, {false, true, false, false},
        {true, false, true, true},  {false, true, true, false},
    };
    for (const Case& c : cases) {
        CMiscLyrCompare e;
        e.designCompare = c.design;
        e.layer1.id = c.first ? static_cast<int32_t>(m_table->GetLayer(0)->ID) : 0x7fff0000;
        e.layer2.id = c.second ? static_cast<int32_t>(m_table->GetLayer(1)->ID) : 0x7fff0001;
        EXPECT_EQ(e.IsValid(), c.valid) << c.first << c.second << c.design;
        if (!c.valid) {
            EXPECT_EQ(e.Highlight(), TRct<int>(0, 0, 0, 0));
        }
    }
}

TEST_F(LayerCompareErrorTest, IsOnLayerAndRulesAndDescription)
{
    CMiscLyrCompare e;
    e.layer1.SetIndex(0);
    e.layer2.SetIndex(1);
    e.SetExtents(TRct<int>(0, 0, 2540000, 5080000));
    EXPECT_TRUE(e.IsOnLayer(Layer(0)));
    EXPECT_TRUE(e.IsOnLayer(Layer(1)));
    EXPECT_FALSE(e.IsOnLayer(Layer(2)));
    EXPECT_FALSE(e.IsOnLayer(nullptr));
    // A null layer matches once one of the error's own layers can no longer be found. While both
    // existed, the same question gave false.
    e.layer2.id = 0x7fff0000;  // gone
    EXPECT_TRUE(e.IsOnLayer(nullptr));
    // The rule text shows the tolerance from the current settings; no tolerance is set on this
    // error.
    GetDesignEnv().LayerCompare.Tolerance = 2540;
    EXPECT_EQ(e.GetRuleText(), "Tolerance: " + FormatCoord(2540));
    GetDesignEnv().ViewMetric = 0;
    // The location is the centre of the extents. At 2540000 units to the inch, 1270000 and 2540000
    // read as 0.5 and 1 inch.
    EXPECT_EQ(e.GetDescription(0), "Location:  0.50000,  1.00000");
}

TEST_F(LayerCompareErrorTest, TheSameDifferenceWithinTheLargerTolerance)
{
    const auto make = [this](int layer, TRct<int> r, int tolerance) {
        auto e = std::make_unique<CMiscLyrCompare>();
        e->layer1.SetIndex(layer);
        e->layer2.SetIndex(3);
        e->SetExtents(r);
        e->tolerance = tolerance;
        return e;
    };
    const TRct<int> box(0, 0, 10000, 10000);
    // Two differences are the same when their first layers agree and no side is further apart than
    // the larger tolerance. "Mine" has 0, so the row's value decides: sides 100 apart match at 100
    // but not at 50 or 0. It makes no difference which of the two boxes is the larger.
    struct Case {
        int layer;
        TRct<int> other;
        int tolerance;
        bool same;
    } cases[] = {
        {0, box, 0, true},
        {0, TRct<int>(100, 100, 9900, 9900), 0, false},  // inside, but this one reaches beyond it
        {0, TRct<int>(100, 100, 9900, 9900), 100, true},
        {0, TRct<int>(-100, 0, 10100, 10000), 100, true},  // reaches out by the tolerance
        {0, TRct<int>(-100, 0, 10100, 10000), 50, false},
        {1, box, 100, false},  // another first layer
    };
    for (const Case& c : cases) {
        auto mine = make(0, box, 0);
        auto other = make(c.layer, c.other, c.tolerance);
        EXPECT_EQ(mine->Matches(*other), c.same) << c.other.x1 << " " << c.tolerance;
    }
}

}  // namespace
