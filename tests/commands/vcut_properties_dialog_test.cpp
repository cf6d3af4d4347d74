// The V-Cut Properties dialog's model: its three fields as they open, what OK reads from typed
// texts, the "^VCUT" text read over the defaults, and a V-cut's own properties written to it alone
// or to every draw of its layer.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "appsvc/Options.h"
#include "commands/add/AddShapes.h"
#include "commands/add/VCutPropertiesDialog.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/UserProp.h"

namespace {

// The dialog formats its texts by the design's units, precision and view, so the fixture sets them
// to known values and puts the V-cut defaults back.
class VCutPropertiesTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        GetDesignEnv().Units = 0;
        GetDesignEnv().Precision = 4;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().VCut = tagVCUT_PROPERTIES();
    }
    // Gives an empty text both for an item without a property list and for one whose list lacks
    // "^VCUT".
    static std::string VCutText(const CDbItem& item)
    {
        const CPropertyList* props = item.GetPropertyList();
        const CUserProp* prop = props ? props->Find(StringId("^VCUT")) : nullptr;
        return prop ? StringPtr(prop->GetString()) : "";
    }
};

}  // namespace

TEST_F(VCutPropertiesTest, TheFieldsOpenInTheirMasks)
{
    // Without an argument the dialog edits the design's defaults, and there is no layer to apply
    // them to; with a record, as below, "apply to all" is offered.
    CVCutPropertiesDialog dialog;
    EXPECT_EQ("Degrees: 30, +01.00, -01.00, Percent: NO", dialog.AngleText);
    EXPECT_EQ("0.0080, +0.0020, -0.0020", dialog.WebText);
    EXPECT_EQ("0.0000, +0.0020, -0.0020", dialog.OffsetText);
    EXPECT_EQ("0.####, +0.####, -0.####", CVCutPropertiesDialog::LengthFieldMask());
    EXPECT_FALSE(dialog.ApplyToAllEnabled());

    // In millimetres with two decimals; a negative offset keeps its sign.
    GetDesignEnv().Units = 3;
    GetDesignEnv().Precision = 2;
    GetDesignEnv().ViewMetric = 1;
    tagVCUT_PROPERTIES own;
    // A millimetre is 100,000 units, so this shows as -01.50, and the default web of 20320 as
    // 00.20.
    own.Offset = -150000;
    CVCutPropertiesDialog item(&own);
    EXPECT_EQ("00.20, +00.05, -00.05", item.WebText);
    EXPECT_EQ("-01.50, +00.05, -00.05", item.OffsetText);
    EXPECT_TRUE(item.ApplyToAllEnabled());
}

TEST_F(VCutPropertiesTest, OkReadsTheTypedTexts)
{
    // Angles are kept in thousandths of a degree and cut, not rounded: 7.4999 becomes 7499.
    // Lengths have 2,540,000 units to the inch, so 0.01 is 25400.
    const struct {
        const char* angle;
        const char* web;
        const char* offset;
        int angleThousandths;
        double plus, minus;
        int webValue, webMinus, offsetValue;
        // The property text: the angle in decimal, its tolerances with two decimals, then six
        // lengths in hex. 4f60 is 20320, and fffff614 is -2540 in 32-bit two's complement.
        const char* written;
    } cases[] = {
        {"Degrees: 7.5, +01.00, -01.00, Percent: NO", "0.0080, +0.0020, -0.0020", "0.0000, +0.0020, -0.0020", 7500, 1.0,
         1.0, 20320, 5080, 0, "7500 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8"},
        {"Degrees: 7.4999, +01.00, -01.00, Percent: NO", "0.0080, +0.0020, -0.0020", "0.0000, +0.0020, -0.0020", 7499,
         1.0, 1.0, 20320, 5080, 0, "7499 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8"},
        // Minus tolerances typed negative are kept without sign; a negative offset keeps it.
        {"Degrees: 45, +02.50, -3.25", "0.01, 0.002, -0.003", "-0.001, 0.002, 0.002", 45000, 2.5, 3.25, 25400, 7620,
         -2540, "45000 2.50 3.25 6338 13d8 1dc4 fffff614 13d8 13d8"},
        // What does not read keeps the value it had.
        {"Angle 60", "0.012", "junk", 30000, 1.0, 1.0, 30480, 5080, 0, "30000 1.00 1.00 7710 13d8 13d8 0 13d8 13d8"},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so a field that does not read shows the default and not
        // the previous case's value.
        tagVCUT_PROPERTIES v;
        CVCutPropertiesDialog dialog(&v);
        dialog.AngleText = c.angle;
        dialog.WebText = c.web;
        dialog.OffsetText = c.offset;
        dialog.OnOK({10, 20, 300, 180});
        EXPECT_EQ(c.angleThousandths, v.Angle) << c.angle;
        EXPECT_DOUBLE_EQ(c.plus, v.AnglePlus) << c.angle;
        EXPECT_DOUBLE_EQ(c.minus, v.AngleMinus) << c.angle;
        EXPECT_EQ(c.webValue, v.Web) << c.web;
        EXPECT_EQ(c.webMinus, v.WebMinus) << c.web;
        EXPECT_EQ(c.offsetValue, v.Offset) << c.offset;
        EXPECT_EQ(c.written, FormatVCutProperty(v)) << c.angle;
    }
    // OK also stores the rectangle it was handed, as four decimal numbers that StoredRect reads
    // back.
    EXPECT_EQ("10 20 300 180", ProfileGetString("Settings", "VCutPropertiesDialogPos"));
    const auto rect = CVCutPropertiesDialog::StoredRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ((std::array<int, 4>{10, 20, 300, 180}), *rect);
}

TEST_F(VCutPropertiesTest, OkOnTheDefaultsChangesTheDesignsRecord)
{
    CVCutPropertiesDialog dialog;
    dialog.AngleText = "Degrees: 60, +00.50, -00.50, Percent: NO";
    dialog.OnOK({0, 0, 200, 100});
    // The default dialog writes straight into the design's record; the web, whose text was left
    // alone, comes back as the same 20320.
    EXPECT_EQ(60000, GetDesignEnv().VCut.Angle);
    EXPECT_DOUBLE_EQ(0.5, GetDesignEnv().VCut.AngleMinus);
    EXPECT_EQ(20320, GetDesignEnv().VCut.Web);
}

TEST_F(VCutPropertiesTest, TheTextReadsOverTheDefaults)
{
    // A fresh installation's defaults as the settings give them.
    tagVCUT_PROPERTIES v;
    v.Web = 30480;
    v.Offset = 2540;
    EXPECT_EQ("30000 1.00 1.00 7710 13d8 13d8 9ec 13d8 13d8", FormatVCutProperty(v));

    tagVCUT_PROPERTIES read;
    // The result is the number of fields read, nine for a full text.
    EXPECT_EQ(9, ReadVCutProperty("30000 1.00 1.00 7710 13d8 13d8 fffff614 13d8 13d8", read));
    EXPECT_EQ(30480, read.Web);
    EXPECT_EQ(-2540, read.Offset);
    EXPECT_EQ("30000 1.00 1.00 7710 13d8 13d8 fffff614 13d8 13d8", FormatVCutProperty(read));

    // Missing fields, and those after one that does not read, keep what they had.
    tagVCUT_PROPERTIES partial;
    partial.Web = 111;
    EXPECT_EQ(3, ReadVCutProperty("45000 2 3", partial));
    EXPECT_EQ(45000, partial.Angle);
    EXPECT_DOUBLE_EQ(3.0, partial.AngleMinus);
    EXPECT_EQ(111, partial.Web);
    // The web is hex, so "10" is 16. Reading stops at "zz", and the 5 behind it is not taken for
    // another field.
    EXPECT_EQ(4, ReadVCutProperty("45000 2 3 10 zz 5", partial));
    EXPECT_EQ(16, partial.Web);
    EXPECT_EQ(5080, partial.WebPlus);
    EXPECT_EQ(0, ReadVCutProperty("", partial));
    EXPECT_EQ(45000, partial.Angle);
}

TEST_F(VCutPropertiesTest, AnItemsPropertiesGoToItOrToEveryDrawOfItsLayer)
{
    CLayer* layer = Layer(0);
    ASSERT_TRUE(layer->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, IF_VSCORE, 0, 0, false));
    CDbItem* vcut = layer->GetLastItem();
    // Only the angle fields are given, so the lengths have to come from the design's defaults.
    vcut->EnsurePropertyList()->SetText(StringId("^VCUT"), "45000 2.00 2.00");
    ASSERT_TRUE(layer->AddDraw(TPt<int>(0, 500), TPt<int>(1000, 500), 10, 0, 0, 0, false));
    CDbItem* plain = layer->GetLastItem();
    ASSERT_TRUE(layer->AddFlash(TPt<int>(0, 900), 10, 0, 0, 0, false));
    CDbItem* flash = layer->GetLastItem();

    tagVCUT_PROPERTIES v = VCutPropertiesOf(*vcut);
    EXPECT_EQ(45000, v.Angle);
    EXPECT_EQ(20320, v.Web);  // the defaults under the fields the text lacks
    v.Web = 25400;
    ApplyVCutProperties(*vcut, v, false);
    EXPECT_EQ("45000 2.00 2.00 6338 13d8 13d8 0 13d8 13d8", VCutText(*vcut));
    EXPECT_EQ("", VCutText(*plain));

    // The other draw has neither property nor flag yet and gets both; the flash on the same layer
    // is no draw and is passed over.
    ApplyVCutProperties(*vcut, v, true);
    EXPECT_EQ("45000 2.00 2.00 6338 13d8 13d8 0 13d8 13d8", VCutText(*plain));
    EXPECT_NE(0u, plain->GetFlags() & IF_VSCORE);
    EXPECT_EQ("", VCutText(*flash));
    EXPECT_EQ(0u, flash->GetFlags() & IF_VSCORE);
    // One property per item, updated in place.
    EXPECT_EQ(1u, vcut->GetPropertyList()->GetCount());
}

TEST_F(VCutPropertiesTest, AHugeToleranceDoesNotCutTheTextShort)
{
    tagVCUT_PROPERTIES v;
    // With two decimals 1e200 takes 204 characters, and it stands in the text twice, before the
    // lengths.
    v.AnglePlus = 1e200;
    v.AngleMinus = 1e200;
    v.OffsetMinus = 1234;
    const std::string text = FormatVCutProperty(v);
    tagVCUT_PROPERTIES read;
    EXPECT_EQ(9, ReadVCutProperty(text, read)) << text;
    // The last field of the text: it reads back only if nothing was cut off on the way.
    EXPECT_EQ(1234, read.OffsetMinus);
    EXPECT_EQ(text, FormatVCutProperty(read));
}
