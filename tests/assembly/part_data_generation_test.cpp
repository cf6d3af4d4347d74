// Silkscreen and part-information layers drawn from the placed parts: the settings' checks and
// their order, the information text's size on both sides of its fit, and the layers made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartDataGeneration.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"

namespace {

// Footprint 3 "R2": pins "1" at (-6,000, 0) and "2" at (6,000, 0), 4,000 square pads, device 5.
const std::string kGenerationLibrary =
    "$FootPrintLibrary\n" + assemblytest::TwoPadFootprintSection("3", "R2") + "$End\n";

// Baseline that the check accepts: both sides stay on from the struct's own defaults, and a stroke
// of 5,000 is well under a quarter of the smaller text size (60,000 / 4 = 15,000). Tests change
// single fields from here, so altering these sizes shifts the limits used in the cases below.
tagGENSILKFROMPARTS ValidSilk()
{
    tagGENSILKFROMPARTS s;
    s.outlineThickness = 1000;
    s.refDesHeight = 100000;
    s.refDesWidth = 60000;
    s.refDesThickness = 5000;
    return s;
}

// Table test: each case starts from a new ValidSilk(), so no change leaks into the next one. Cases
// that break two rules at once pin down the order of the checks, because the message tells which
// rule was reached first.
TEST(SilkFromPartsCheck, EachRefusalInItsOrderAndTheThicknessOnBothSidesOfAQuarter)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; one with a
        // capture would not convert.
        void (*change)(tagGENSILKFROMPARTS&);
        const char* message;  // null: accepted
    } cases[] = {
        {"valid", [](tagGENSILKFROMPARTS&) {}, nullptr},
        {"no side",
         [](tagGENSILKFROMPARTS& s) {
             s.top = s.bottom = false;
             // The outline is spoiled as well, so the side message proves that the sides are
             // checked before the outline thickness.
             s.outlineThickness = -1;
         },
         "Neither top nor bottom was specified"},
        {"bottom only", [](tagGENSILKFROMPARTS& s) { s.top = false; }, nullptr},
        {"no outline",
         [](tagGENSILKFROMPARTS& s) {
             // Zero is refused just like the unset value -1. The bad height on the next line shows
             // that the outline is checked before the height.
             s.outlineThickness = 0;
             s.refDesHeight = -1;
         },
         "Part outline thickness must be specified"},
        {"no height", [](tagGENSILKFROMPARTS& s) { s.refDesHeight = -1; }, "Reference designator height must be specified"},
        {"no width", [](tagGENSILKFROMPARTS& s) { s.refDesWidth = 0; }, "Reference designator width must be specified"},
        {"no thickness", [](tagGENSILKFROMPARTS& s) { s.refDesThickness = -1; },
         "Reference designator thickness must be specified"},
        // A quarter of 60,000 is taken, one more is not.
        {"a quarter", [](tagGENSILKFROMPARTS& s) { s.refDesThickness = 15000; }, nullptr},
        {"a quarter and one", [](tagGENSILKFROMPARTS& s) { s.refDesThickness = 15001; },
         "Reference designator thickness must be less than 25% of the minimum of the width or height"},
        // A quarter of 60,002 is 15,000.5: rounded away from zero.
        {"a rounded quarter",
         [](tagGENSILKFROMPARTS& s) {
             s.refDesWidth = 60002;
             s.refDesThickness = 15001;
         },
         nullptr},
        {"a rounded quarter and one",
         [](tagGENSILKFROMPARTS& s) {
             s.refDesWidth = 60002;
             s.refDesThickness = 15002;
         },
         "Reference designator thickness must be less than 25% of the minimum of the width or height"},
        // The smaller of the two counts: here the height.
        {"height smaller",
         [](tagGENSILKFROMPARTS& s) {
             // A quarter of 40,000 is 10,000, so 10,001 is refused. Measured against the width of
             // 60,000 the limit would be 15,000 and the same stroke would pass.
             s.refDesHeight = 40000;
             s.refDesThickness = 10001;
         },
         "Reference designator thickness must be less than 25% of the minimum of the width or height"},
    };
    for (const Case& c : cases) {
        tagGENSILKFROMPARTS s = ValidSilk();
        c.change(s);
        std::string message;
        EXPECT_EQ(ValidateSilkFromParts(s, message), c.message == nullptr) << c.what;
        // An accepted setting must leave the message empty; the string is new for each case, so no
        // earlier refusal can show through.
        EXPECT_EQ(message, c.message ? c.message : "") << c.what;
    }
}

// Pins the values of default-constructed settings. For the silkscreen the sizes start at -1,
// meaning not given, so a caller must fill them in before generating; the part information starts
// with a usable outline thickness of 10,000.
TEST(SilkFromPartsCheck, TheKeywordsResetGivesAllOptionsOnAndNoSizes)
{
    const tagGENSILKFROMPARTS s;
    EXPECT_TRUE(s.top && s.bottom && s.centreRefDes && s.mirrorBottomRefDes && s.pin1Markers);
    EXPECT_FALSE(s.mirrorNow);
    EXPECT_EQ(s.outlineThickness, -1);
    EXPECT_EQ(s.refDesThickness, -1);
    const tagGENPARTINFOLAYER p;
    EXPECT_TRUE(p.top && p.bottom && p.centreText && p.mirrorBottomText && p.refDes && p.deviceName && p.partNumber);
    EXPECT_EQ(p.outlineThickness, 10000);
    EXPECT_EQ(p.topLayerNumber, -1);
    std::string message;
    // The defaults have both sides on, so the side check passes and the unset outline thickness is
    // the first refusal.
    EXPECT_FALSE(ValidateSilkFromParts(s, message));
    EXPECT_EQ(message, "Part outline thickness must be specified");
}

// The expected sizes follow from the outline. Four fifths of the shorter side is shared among the
// lines: 200,000 x 0.8 / 3 = 53,333 high. The width is four fifths of that, 42,666, and the stroke
// a tenth of the width, 4,266. The longest line may take 900,000, nine tenths of the longer side.
TEST(PartInfoTextSize, TheTextFitsTheFootprintOutline)
{
    struct Case {
        const char* what;
        // Rotation is in thousandths of a degree. An outline taller than wide adds 90,000 and the
        // sum is taken modulo 180,000: a part turned by 270,000 gives 90,000, and a tall one
        // turned by 90,000 comes back to 0.
        int lines, longest, rotation;
        bool outline;
        int w, h;
        // The initialisers give height, width, rotation and stroke, in that order. Without an
        // outline the text gets a fixed size, keeps the part's rotation unreduced and has a stroke
        // of 0.
        tagPARTINFOTEXT expected;
    } cases[] = {
        {"no outline", 3, 12, 45000, false, 0, 0, {25400, 20320, 45000, 0}},
        {"three lines fit", 3, 12, 0, true, 1000000, 200000, {53333, 42666, 0, 4266}},
        // 25 x 42,666 = 1,066,650 against 900,000: both scaled by 900,000 / 1,066,650.
        {"three lines too long", 3, 25, 0, true, 1000000, 200000, {45000, 36000, 0, 3600}},
        // 21 x 42,666 = 895,986: still fits.
        {"just fits", 3, 21, 0, true, 1000000, 200000, {53333, 42666, 0, 4266}},
        {"one line", 1, 4, 0, true, 1000000, 200000, {160000, 128000, 0, 12800}},
        {"taller than wide", 3, 12, 0, true, 200000, 1000000, {53333, 42666, 90000, 4266}},
        {"turned part, modulo 180", 3, 12, 270000, true, 1000000, 200000, {53333, 42666, 90000, 4266}},
        {"taller and turned", 3, 12, 90000, true, 200000, 1000000, {53333, 42666, 0, 4266}},
    };
    for (const Case& c : cases) {
        const tagPARTINFOTEXT t = PartInfoTextSize(c.lines, c.longest, c.rotation, c.outline, c.w, c.h);
        EXPECT_EQ(t.height, c.expected.height) << c.what;
        EXPECT_EQ(t.width, c.expected.width) << c.what;
        EXPECT_EQ(t.rotation, c.expected.rotation) << c.what;
        EXPECT_EQ(t.strokeDiameter, c.expected.strokeDiameter) << c.what;
    }
}

// Fixture for the generators: a design with a top and a bottom copper layer, one library footprint
// and helpers to place parts and look up the results. It starts with no silkscreen layer, which
// the first test relies on.
class PartDataGenerationTest : public assemblytest::PartDesignTest {
protected:
    PartDataGenerationTest() : PartDesignTest("part_data_generation", {.catalog = false, .designApertures = true}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        // The two sides differ on purpose: the pin 1 marker must take the smaller one, 3,000. With
        // a square pad the test could not tell which side was used. A failed assertion here also
        // keeps the test body from running.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRectangle, 4000, 3000, 0, 0));
        TypeLayers({LT_TOP, LT_BOTTOM});
        ReadLibrary(kGenerationLibrary);
        // A 10 mm x 2 mm outline about the origin (left open: it is drawn closed).
        CFootPrint* fp = Footprint();
        // Four corners give three segments, so the four draws expected in the tests include the
        // closing one. The size, 1,000,000 by 200,000, equals that of the table in
        // PartInfoTextSize, so those text sizes apply to the parts here too.
        for (const TPt<int>& p : {TPt<int>(-500000, -100000), TPt<int>(500000, -100000), TPt<int>(500000, 100000),
                                  TPt<int>(-500000, 100000)})
            fp->outline.AddCrn(p);
    }
    CFootPrint* Footprint()
    {
        // Looked up by number, not by position, and empty entries are skipped; the result still
        // belongs to the library.
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            if (fp && fp->number == 3)
                return fp.get();
        return nullptr;
    }
    // A part of footprint 3 on the side at the point; its pins bound to two flashes there.
    CPartBlock* Part(const char* name, bool top, const TPt<int>& at)
    {
        // The pads lie 6,000 to either side of the part's point, where footprint 3 has its pins,
        // so the unrotated part fits them. Index 0 or 1 picks the copper layer of the part's side.
        CDbItem* one = Flash(top ? 0 : 1, TPt<int>(at.x - 6000, at.y), 10);
        CDbItem* two = Flash(top ? 0 : 1, TPt<int>(at.x + 6000, at.y), 10);
        auto part = std::make_unique<CPartBlock>(m_table.get());
        // The id has to be taken before the pins are bound, since both binding calls below pass it
        // on.
        part->Id = TakeNextPartId();
        // Footprint 3 and device 5 must match the numbers in the library text above; the outline,
        // the pin positions and the name "R2_Device" are reached through them.
        part->FootPrintId = 3;
        part->DeviceId = 5;
        part->Top = top;
        part->RefDes = name;
        part->Location = at;
        std::vector<tagPARTPIN> pins(2);
        BindPinSlotAs(pins[0], *one, top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, part->Id);
        BindPinSlotAs(pins[1], *two, top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, part->Id);
        part->SetPins(pins);
        // Ownership passes to Keep, and the caller gets a plain pointer.
        return Keep(std::move(part));
    }
    // Collects the items of one type in slot order, passing over empty slots. The pointers are
    // borrowed from the layer and are good while its items stay in place.
    static std::vector<const CDbItem*> Items(const CLayer& layer, int type)
    {
        std::vector<const CDbItem*> out;
        for (int i = 0; i < layer.GetSlotCount(); ++i)
            if (const CDbItem* item = layer.GetSlot(i)->item; item && item->GetType() == type)
                out.push_back(item);
        return out;
    }
    // Gives the first layer of that name, or null if there is none; the tests use the null to show
    // that a layer was not made.
    CLayer* Named(const char* name)
    {
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (CLayer* l = m_table->GetLayer(i); l && std::string(l->GetName()) == name)
                return l;
        return nullptr;
    }
};

TEST_F(PartDataGenerationTest, WithoutSilkscreenLayersBothAreMadeAndEachPartGetsOutlineTextAndPinOneMarker)
{
    // One part on either side, so each generated layer holds the data of exactly one part and the
    // counts below are per part.
    Part("R1", true, TPt<int>(1000000, 1000000));
    Part("R2", false, TPt<int>(3000000, 1000000));
    ASSERT_EQ(m_table->FindLayerByType(LT_SILK_TOP), nullptr);
    tagGENSILKFROMPARTS s = ValidSilk();
    ASSERT_TRUE(GenerateSilkFromParts(*m_table, s));
    CLayer* top = m_table->FindLayerByType(LT_SILK_TOP);
    CLayer* bottom = m_table->FindLayerByType(LT_SILK_BOT);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_STREQ(top->GetName(), "GenTopSilk");
    EXPECT_STREQ(bottom->GetName(), "GenBottomSilk");
    for (CLayer* layer : {top, bottom}) {
        EXPECT_EQ(Items(*layer, ITEM_DRAW).size(), 4u) << layer->GetName();
        ASSERT_EQ(Items(*layer, ITEM_TEXT).size(), 1u) << layer->GetName();
        // The part has two pins but just one flash is expected: pin 2 gets no marker.
        ASSERT_EQ(Items(*layer, ITEM_FLASH).size(), 1u) << layer->GetName();
    }
    const auto* topText = static_cast<const CDbText*>(Items(*top, ITEM_TEXT)[0]);
    const auto* bottomText = static_cast<const CDbText*>(Items(*bottom, ITEM_TEXT)[0]);
    EXPECT_EQ(topText->GetLines(), std::vector<std::string>{"R1"});
    EXPECT_EQ(topText->GetHeight(), 100000);
    EXPECT_EQ(topText->GetTextWidth(), 60000);
    EXPECT_EQ(topText->GetMirror(), 0);
    EXPECT_NE(bottomText->GetMirror(), 0) << "bottom designators are mirrored by default";
    // The designator's thickness reaches the text through its aperture, whose width must be the
    // 5,000 from the settings.
    EXPECT_EQ(m_apertures.GetWidth(topText->GetDCodeValue()), 5000);
    // Pin 1's marker: a round of the pad's smaller side at the pad.
    const CDbItem* marker = Items(*top, ITEM_FLASH)[0];
    // Pin 1 lies 6,000 left of the part's point: 1,000,000 - 6,000 = 994,000.
    EXPECT_EQ(marker->GetLocation(), TPt<int>(994000, 1000000));
    EXPECT_EQ(m_apertures.GetShape(marker->GetDCodeValue()), ApShapeRound);
    // The size comes from the bound flash's 4,000 by 3,000 aperture; the footprint's own 4,000
    // square pad would have given 4,000.
    EXPECT_EQ(m_apertures.GetWidth(marker->GetDCodeValue()), 3000);
    // The bottom text was mirrored during the call, yet the caller's settings must not be left
    // with the flag on.
    EXPECT_FALSE(s.mirrorNow);
}

TEST_F(PartDataGenerationTest, AnExistingSilkscreenLayerIsUsedAndMirroringCanBeSwitchedOff)
{
    // The layer is found by its type; its name differs from the one given to a generated layer,
    // and that must not matter.
    m_table->GetLayer(5)->Type = LT_SILK_BOT;
    m_table->GetLayer(5)->SetLyrName("Silk B");
    Part("R2", false, TPt<int>(3000000, 1000000));
    tagGENSILKFROMPARTS s = ValidSilk();
    s.top = false;
    s.mirrorBottomRefDes = false;
    s.pin1Markers = false;
    ASSERT_TRUE(GenerateSilkFromParts(*m_table, s));
    CLayer* bottom = m_table->GetLayer(5);
    EXPECT_EQ(m_table->FindLayerByType(LT_SILK_BOT), bottom);
    EXPECT_EQ(m_table->FindLayerByType(LT_SILK_TOP), nullptr) << "the top side was not asked for";
    ASSERT_EQ(Items(*bottom, ITEM_TEXT).size(), 1u);
    EXPECT_EQ(static_cast<const CDbText*>(Items(*bottom, ITEM_TEXT)[0])->GetMirror(), 0);
    // With the markers off no flash is drawn, although the part's pin 1 is bound to a pad.
    EXPECT_TRUE(Items(*bottom, ITEM_FLASH).empty());
}

TEST_F(PartDataGenerationTest, ARefusedSettingMakesNoLayer)
{
    Part("R1", true, TPt<int>(1000000, 1000000));
    tagGENSILKFROMPARTS s = ValidSilk();
    // One above the limit of 15,000 for a width of 60,000. Everything else is valid and a part is
    // present, so this setting alone stops the run.
    s.refDesThickness = 15001;
    const int layers = m_table->GetCount();
    EXPECT_FALSE(GenerateSilkFromParts(*m_table, s));
    EXPECT_EQ(m_table->FindLayerByType(LT_SILK_TOP), nullptr);
    // The unchanged count shows that the refusal comes before any layer is added, whatever its
    // type.
    EXPECT_EQ(m_table->GetCount(), layers);
}

TEST(PartInfoCheck, EachRefusalInItsOrder)
{
    // The check needs a layer table because a destination number counts only if it lies within it.
    CLayerTable design;
    design.Reset(0);
    design.InitAllLayers(false);
    struct Case {
        const char* what;
        void (*change)(tagGENPARTINFOLAYER&);
        const char* message;
    } cases[] = {
        {"no destinations", [](tagGENPARTINFOLAYER&) {},
         "Top destination layer name or number must be specified to generate top layer data"},
        {"names",
         [](tagGENPARTINFOLAYER& s) {
             s.topLayerName = "T";
             s.bottomLayerName = "B";
         },
         nullptr},
        {"numbers",
         [](tagGENPARTINFOLAYER& s) {
             // Numbers start at 0, so 0 is a real destination and -1 is the value for none.
             s.topLayerNumber = 0;
             s.bottomLayerNumber = 1;
         },
         nullptr},
        {"no bottom destination", [](tagGENPARTINFOLAYER& s) { s.topLayerName = "T"; },
         "Bottom destination layer name or number must be specified to generate bottom layer data"},
        {"a number past the table",
         [](tagGENPARTINFOLAYER& s) {
             // A number outside the table is treated as if none were given, hence the same message
             // as for a missing destination.
             s.topLayerNumber = 100000;
             s.bottomLayerName = "B";
         },
         "Top destination layer name or number must be specified to generate top layer data"},
        {"no side",
         [](tagGENPARTINFOLAYER& s) {
             // No destination is set either, yet the side message comes: a side that is off does
             // not ask for its destination.
             s.top = s.bottom = false;
         },
         "Neither top nor bottom was specified"},
        {"top only", [](tagGENPARTINFOLAYER& s) {
             s.bottom = false;
             s.topLayerName = "T";
         },
         nullptr},
    };
    for (const Case& c : cases) {
        tagGENPARTINFOLAYER s;
        c.change(s);
        std::string message;
        EXPECT_EQ(ValidatePartInfo(s, design, message), c.message == nullptr) << c.what;
        EXPECT_EQ(message, c.message ? c.message : "") << c.what;
    }
}

TEST_F(PartDataGenerationTest, PartInformationWritesTheChosenLinesAndMakesNoLayerForAnEmptySide)
{
    Part("R1", true, TPt<int>(1000000, 1000000));
    tagGENPARTINFOLAYER s;
    s.topLayerName = "Part Data Top";
    // The bottom side is on by default, so its destination must be named for the check to pass,
    // even though no part lies there.
    s.bottomLayerName = "Part Data Bottom";
    const int layers = m_table->GetCount();
    ASSERT_TRUE(GeneratePartInfo(*m_table, s));
    CLayer* top = Named("Part Data Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Named("Part Data Bottom"), nullptr) << "no part lies on the bottom";
    // The call writes the ids of the layers it used back into the settings; 0 stands for a side
    // that got no layer.
    EXPECT_EQ(s.bottomLayerId, 0u);
    EXPECT_EQ(m_table->FindLayerById(s.topLayerId), top);
    // At most one more layer: a second one for the empty bottom would fail here, while a top layer
    // that takes an existing place still passes.
    EXPECT_LE(m_table->GetCount(), layers + 1);
    EXPECT_EQ(Items(*top, ITEM_DRAW).size(), 4u);
    ASSERT_EQ(Items(*top, ITEM_TEXT).size(), 1u);
    // The longest line has nine characters and "R1" two, so (9 - 2) / 2 = 3 spaces go in front,
    // with the half dropped. "<Unknown>" is nine long already and gets none.
    const auto* text = static_cast<const CDbText*>(Items(*top, ITEM_TEXT)[0]);
    // Centred: "R1" and the part number "<Unknown>" padded against "R2_Device".
    EXPECT_EQ(text->GetLines(), (std::vector<std::string>{"   R1", "R2_Device", "<Unknown>"}));
    // Three lines of at most nine characters need 9 x 42,666 = 383,994, far below 900,000, so the
    // size is not scaled down.
    EXPECT_EQ(text->GetHeight(), 53333);
    EXPECT_EQ(text->GetTextWidth(), 42666);
    EXPECT_EQ(m_apertures.GetWidth(text->GetDCodeValue()), 4266);
}

TEST_F(PartDataGenerationTest, PartInformationWithOnlyThePartNumberWritesOneLineUnpadded)
{
    Part("R1", true, TPt<int>(1000000, 1000000));
    tagGENPARTINFOLAYER s;
    // With the bottom off its destination may stay unset.
    s.bottom = false;
    s.refDes = s.deviceName = false;
    // Naming the destination by number puts the data on that existing layer, so the result is
    // looked up at the same number.
    s.topLayerNumber = 7;
    ASSERT_TRUE(GeneratePartInfo(*m_table, s));
    CLayer* top = m_table->GetLayer(7);
    ASSERT_EQ(Items(*top, ITEM_TEXT).size(), 1u);
    const auto* text = static_cast<const CDbText*>(Items(*top, ITEM_TEXT)[0]);
    EXPECT_EQ(text->GetLines(), std::vector<std::string>{"<Unknown>"});
    // 160,000 high and 128,000 wide would need 1,152,000 for nine characters: scaled to 900,000.
    EXPECT_EQ(text->GetHeight(), 125000);
    // Height and width shrink by the same factor, 900,000 / 1,152,000 = 0.78125, so the width
    // stays four fifths of the height and nine characters fill the 900,000 exactly.
    EXPECT_EQ(text->GetTextWidth(), 100000);
}

}  // namespace
