// Automatic stencil generation over small designs: openings per pin, the options, the error records
// and the destination layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "geom/Polygon.h"
#include "appsvc/Options.h"
#include "layers/StencilSteps.h"
#include "generation_fixture.h"
#include "model/PolyItem.h"
#include "stencil/generation/StencilGeneration.h"

namespace stencilgentest {
namespace {

// Runs the generation on designs of one to three two-pin parts and reads the outcome from the
// paste layer, the pin slots, the error list and the summary. Options gives a top pass with SetA,
// and a test changes the fields it is about. A run takes the parts of the side, finds the shape of
// each pin and places an opening or notes a code. A part with codes gets one record with an entry
// per pin, and a side without such parts gets no list.
class StencilRunTest : public GenerationTest {
protected:
    tagPASTEGENERATION Options(bool usePinShape = true, bool update = true)
    {
        tagPASTEGENERATION o;
        o.ShapeSet = m_set;
        // Just the bottom side is switched off. PasteTop keeps the default of the struct, and the
        // tests rely on that being on.
        o.PasteBot = false;
        o.UsePinShape = usePinShape;
        o.Update = update;
        return o;
    }
    // Index 2 is the layer the fixture types as top paste. A test that changes its type has to
    // find the destination another way.
    CLayer* PasteTop() { return m_table->GetLayer(2); }
    std::vector<TPt<int>> Places(CLayer* layer)
    {
        std::vector<TPt<int>> out;
        for (CDbItem* f : Flashes(layer))
            out.push_back(f->GetLocation());
        return out;
    }
};

TEST_F(StencilRunTest, AnUnmodifiedShapeCopiesEachPadOntoThePaste)
{
    CFootPrint* fp = Footprint(m_keep);
    CPartBlock* part = Part(1, fp, 100000, 50000);
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    const std::vector<CDbItem*> paste = Flashes(PasteTop());
    ASSERT_EQ(paste.size(), 2u);
    // Pin 1 is 10000 to the left of the part at x 100000, so its opening is at 90000. The flashes
    // come back pin by pin, which lets the tests use index 0 for pin 1.
    EXPECT_EQ(paste[0]->GetLocation(), TPt<int>(90000, 50000));
    EXPECT_EQ(paste[1]->GetLocation(), TPt<int>(110000, 50000));
    for (CDbItem* f : paste) {
        EXPECT_EQ(f->GetDCodeValue(), kPad);
        EXPECT_EQ(ItemPartMark(*f), 1) << "linked to the part";
    }
    // The link runs both ways: the flash carries the id of the part, and the slot of the pin leads
    // back to the flash.
    EXPECT_EQ(PartPinPastePad(*part, 0), paste[0]);
    EXPECT_EQ(PartPinPastePad(*part, 1), paste[1]);
    std::string text, detail;
    EXPECT_FALSE(GetStencilGenerationSummary(text, detail));
    EXPECT_EQ(text, "Stencil generation completed successfully.");
    EXPECT_EQ(List("Top Stencil Generation"), nullptr) << "no errors, no list";
}

// Update on replaces a pin's paste item; off leaves it as it is.
TEST_F(StencilRunTest, UpdateDecidesWhetherExistingPasteIsReplaced)
{
    CFootPrint* fp = Footprint(m_keep);
    CPartBlock* part = Part(1, fp, 0, 0);
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    CDbItem* first = PartPinPastePad(*part, 0);
    ASSERT_NE(first, nullptr);
    // The uid is kept by value because a later run may delete the flash. A pointer could not tell
    // a kept flash from a new one at the same address.
    const uint32_t firstUid = part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP];

    ASSERT_TRUE(GenerateStencils(*m_table, Options(true, false)));
    EXPECT_EQ(Flashes(PasteTop()).size(), 2u);
    ASSERT_NE(PartPinPastePad(*part, 0), nullptr);
    EXPECT_EQ(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], firstUid) << "kept";

    ASSERT_TRUE(GenerateStencils(*m_table, Options(true, true)));
    EXPECT_EQ(Flashes(PasteTop()).size(), 2u) << "replaced, not added";
    ASSERT_NE(PartPinPastePad(*part, 0), nullptr);
    EXPECT_NE(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], firstUid);
}

TEST_F(StencilRunTest, NoPasteDeletesThePinsPasteWithoutAnError)
{
    CFootPrint* fp = Footprint(m_keep);
    CPartBlock* part = Part(1, fp, 0, 0);
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    ASSERT_EQ(Flashes(PasteTop()).size(), 2u);
    // The shape is set on the device for index 1 alone. It takes the place of the footprint's Keep
    // for pin 2, while pin 1 goes on using Keep.
    ASSERT_TRUE(SetDevicePinShape(*fp->devices.front(), 1, m_set, NoPasteShapeId()));
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    // The first run had placed an opening at (10000, 0). That it is gone shows that this shape
    // removes existing paste and does not merely skip the pin.
    EXPECT_EQ(Places(PasteTop()), (std::vector<TPt<int>>{TPt<int>(-10000, 0)}));
    EXPECT_EQ(PartPinPastePad(*part, 1), nullptr);
    EXPECT_EQ(LastStencilGeneration().errorParts, 0u);
}

// A pin without an assigned shape: a copy of its pad with UsePinShape, else code 1; a pin without
// a pad: code 2.
TEST_F(StencilRunTest, PinsThatCannotBeServedGetTheirCodes)
{
    struct Case {
        bool usePinShape;
        std::vector<int> withoutPad;
        std::size_t flashes;
        std::vector<int> codes;  // empty: no error
    };
    // The pins have no assigned shape in these cases. In the third, pin 1 gets a copy of its pad
    // and code 0, while pin 2 has no pad to copy and gets 2. In the fourth, copying is off, so pin
    // 1 gets 1 for its missing shape.
    const Case cases[] = {
        {true, {}, 2, {}},
        {false, {}, 0, {1, 1}},
        {true, {1}, 1, {0, 2}},
        {false, {1}, 0, {1, 0}},  // no shape and no pad copies: the bare pin is no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "usePinShape " << c.usePinShape << " bare " << c.withoutPad.size());
        TearDown();
        SetUp();
        CFootPrint* fp = Footprint(0);
        Part(1, fp, 0, 0, true, "R1", c.withoutPad);
        ASSERT_TRUE(GenerateStencils(*m_table, Options(c.usePinShape)));
        EXPECT_EQ(Flashes(PasteTop()).size(), c.flashes);
        CAnalysisErrorList* list = List("Top Stencil Generation");
        // A run without errors must leave no list at all, not an empty one. The rest of the loop
        // reads the record, so it is skipped here.
        if (c.codes.empty()) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        // Two faulty pins of one part still make a single record; the codes sit side by side in
        // it.
        ASSERT_EQ(list->GetCount(), 1);
        auto* e = dynamic_cast<CStencilGenerationError*>(list->GetAt(0));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->padEntries, c.codes);
        std::string text, detail;
        EXPECT_TRUE(GetStencilGenerationSummary(text, detail));
        EXPECT_EQ(text, "Stencil generation completed with 1 parts having error conditions.");
        EXPECT_EQ(detail, " Check analysis for errors and for pins missing paste pads.");
    }
}

TEST_F(StencilRunTest, TheSummaryCountsPartsNotPins)
{
    CFootPrint* fp = Footprint(0);
    Part(1, fp, 0, 0);
    Part(2, fp, 100000, 0);
    Part(3, fp, 200000, 0, false);  // bottom: not in a top pass
    ASSERT_TRUE(GenerateStencils(*m_table, Options(false)));
    // Parts 1 and 2 have two faulty pins each, four in total, and the count is 2. Part 3 would
    // fail in the same way but lies on the bottom.
    EXPECT_EQ(LastStencilGeneration().errorParts, 2u);
    std::string text, detail;
    EXPECT_TRUE(GetStencilGenerationSummary(text, detail));
    EXPECT_EQ(text, "Stencil generation completed with 2 parts having error conditions.");
}

// Both sides on a design of top parts only: the bottom pass makes its paste layer, adds nothing
// and makes no error list.
TEST_F(StencilRunTest, ABottomPassWithoutBottomPartsOnlyMakesItsLayer)
{
    // With its type taken away, layer 3 no longer counts as bottom paste, so the pass has to
    // provide a layer itself.
    m_table->GetLayer(3)->Type = LT_UNDEFINED;
    m_table->GetBottomLayer()->SetLyrName("BotCu");
    CFootPrint* fp = Footprint(0);
    Part(1, fp, 0, 0);
    // With pad copies off the top part fails on both pins. That gives the top side a list, against
    // which the missing bottom list can be judged.
    tagPASTEGENERATION o = Options(false);
    o.PasteBot = true;
    ASSERT_TRUE(GenerateStencils(*m_table, o));
    CLayer* bottom = m_table->FindLayerByType(LT_PASTE_BOT);
    ASSERT_NE(bottom, nullptr);
    EXPECT_STREQ(bottom->GetName(), "Generated BotCu");
    EXPECT_TRUE(Flashes(bottom).empty());
    EXPECT_EQ(List("Bottom Stencil Generation"), nullptr);
    EXPECT_NE(List("Top Stencil Generation"), nullptr);
    EXPECT_EQ(LastStencilGeneration().errorParts, 1u);
}

TEST_F(StencilRunTest, UnpopulatedPartsOnlyWhenAsked)
{
    CFootPrint* fp = Footprint(m_keep);
    CPartBlock* part = Part(1, fp, 0, 0);
    part->Populate = false;
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    EXPECT_TRUE(Flashes(PasteTop()).empty());
    tagPASTEGENERATION o = Options();
    // Despite the word Ignore, setting this makes the run serve unpopulated parts: it is their
    // Populate state that is disregarded.
    o.IgnoreNoPopulate = true;
    ASSERT_TRUE(GenerateStencils(*m_table, o));
    EXPECT_EQ(Flashes(PasteTop()).size(), 2u);
}

TEST_F(StencilRunTest, AShapeSetTheLibraryDoesNotHaveChangesNothing)
{
    CFootPrint* fp = Footprint(m_keep);
    Part(1, fp, 0, 0);
    tagPASTEGENERATION o = Options();
    // The name gets a valid string id, yet no set in the library bears it. The second attempt uses
    // 0, which names no set at all. Both are refused before any paste is placed.
    o.ShapeSet = StringId("Gone");
    EXPECT_FALSE(GenerateStencils(*m_table, o));
    o.ShapeSet = 0;
    EXPECT_FALSE(GenerateStencils(*m_table, o));
    EXPECT_TRUE(Flashes(PasteTop()).empty());
}

// A reference-layer flash under a new opening goes; one of another part stays, as does one
// outside the part.
TEST_F(StencilRunTest, ReferenceFlashesUnderNewOpeningsAreDeleted)
{
    CLayer* reference = m_table->GetLayer(4);
    reference->Type = LT_UNDEFINED;
    CFootPrint* fp = Footprint(m_keep);
    Part(1, fp, 0, 0);
    // This flash carries no part mark and lies under the new opening of pin 1, so it is the one to
    // go. The next lies under pin 2 but is marked for part 7, and the last is far from both
    // openings.
    FlashAt(reference, -10000, 0);
    CDbItem* otherPart = FlashAt(reference, 10000, 0);
    SetItemPartMark(*otherPart, 7);
    FlashAt(reference, 500000, 0);
    tagPASTEGENERATION o = Options();
    // The save layer is given by the same index that GetLayer takes.
    o.TopSaveLayer = 4;
    ASSERT_TRUE(GenerateStencils(*m_table, o));
    EXPECT_EQ(Places(reference), (std::vector<TPt<int>>{TPt<int>(10000, 0), TPt<int>(500000, 0)}));
}

// A part at 90 degrees takes the pin's paste aperture turned by 90 more, at the first user D-code
// that equals it.
TEST_F(StencilRunTest, ARotatedPartTurnsTheOpening)
{
    CFootPrint* fp = Footprint(m_tri);
    Part(1, fp, 0, 0, true, "U1", {}, 90000);
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    CStencilShape* shape = nullptr;
    int error = 0;
    // This gives the D-code of the opening as it is for an unturned part, the base against which
    // the turned one is compared.
    const int own = GetPinPasteAperture(*fp, 0, m_set, fp->devices.front().get(), &shape, error);
    ASSERT_GE(own, 10);
    const std::vector<CDbItem*> paste = Flashes(PasteTop());
    ASSERT_EQ(paste.size(), 2u);
    const int turned = paste[0]->GetDCodeValue();
    EXPECT_NE(turned, own);
    const CAperture* a = m_apertures.GetAperture(own);
    const CAperture* b = m_apertures.GetAperture(turned);
    ASSERT_TRUE(a && b);
    // The sum is taken modulo a full turn of 360000, so an aperture already at 270000 would end at
    // 0 and not at 360000.
    EXPECT_EQ(b->GetRotation(), (a->GetRotation() + 90000) % 360000);
    std::unique_ptr<CAperture> expected(a->Clone());
    expected->SetRotation((a->GetRotation() + 90000) % 360000);
    // An aperture built by hand with the same turn is looked up in the list. Getting the run's own
    // D-code back shows that the run used an entry this lookup finds first and that no lower one
    // was passed over.
    EXPECT_EQ(m_apertures.FindOrAddAperture(*expected, false), turned) << "the first equal user D-code";
}

// A paste aperture on a tool's hidden custom definition gets a definition of its own.
TEST_F(StencilRunTest, AnOpeningOnAHiddenDefinitionGetsItsOwn)
{
    CFootPrint* fp = Footprint(m_tri);
    CPolygon square;
    for (TPt<int> c : {TPt<int>(-20000, -10000), TPt<int>(20000, -10000), TPt<int>(20000, 10000), TPt<int>(-20000, 10000)})
        square.AddCrn(c);
    std::unique_ptr<CAperture> made = MakePinCustomAperture(m_apertures, square);
    ASSERT_NE(made, nullptr);
    auto* hidden = dynamic_cast<CApCustom*>(made.get());
    ASSERT_NE(hidden, nullptr);
    ASSERT_TRUE(hidden->GetCustomAp() && hidden->GetCustomAp()->IsHidden());
    // The index is noted now because the aperture is handed to the list next and the run gives D20
    // another definition. The pointer is not used after that.
    const int hiddenDefinition = hidden->GetDefinitionIndex();
    ASSERT_TRUE(m_apertures.SetAperture(20, made.release()));
    for (CPin& pin : fp->pins) {
        // Set, shape and D-code are filled in together so that the run finds a ready result for
        // this pin and takes D20 instead of working out a triangle.
        pin.pasteCacheSet = m_set;
        pin.pasteCacheShape = m_tri;
        pin.pasteCacheDCode = 20;
    }
    Part(1, fp, 0, 0);
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    const std::vector<CDbItem*> paste = Flashes(PasteTop());
    ASSERT_EQ(paste.size(), 2u);
    // The D-code stays 20 and just the definition behind it changes, so the aperture is fetched
    // from the list again before it is checked.
    EXPECT_EQ(paste[0]->GetDCodeValue(), 20);
    const auto* custom = dynamic_cast<const CApCustom*>(m_apertures.GetAperture(20));
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(custom->GetCustomAp(), nullptr);
    EXPECT_FALSE(custom->GetCustomAp()->IsHidden());
    EXPECT_NE(custom->GetDefinitionIndex(), hiddenDefinition);
    EXPECT_NE(custom->GetCustomAp()->name, m_apertures.GetCustomApAt(hiddenDefinition)->name) << "a unique name";
    // The run ends with the definitions' use recounted: the new one serves D20, the hidden one none.
    EXPECT_EQ(m_apertures.GetCustomApAt(custom->GetDefinitionIndex())->useCount, 1u);
    EXPECT_EQ(m_apertures.GetCustomApAt(hiddenDefinition)->useCount, 0u);
}

TEST_F(StencilRunTest, AFixedGapWithoutBothPastesIsCodeSix)
{
    CFootPrint* fp = Footprint(m_tri);
    fp->SetFixedGap(m_set, 5000, 0, 1);
    // No paste on pin 2 is no error in itself, but it leaves the fixed gap with one opening where
    // it needs two. The code goes to pin 1, and pin 2 keeps 0.
    ASSERT_TRUE(SetDevicePinShape(*fp->devices.front(), 1, m_set, NoPasteShapeId()));
    Part(1, fp, 0, 0);
    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    CAnalysisErrorList* list = List("Top Stencil Generation");
    ASSERT_NE(list, nullptr);
    auto* e = dynamic_cast<CStencilGenerationError*>(list->GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->padEntries, (std::vector<int>{6, 0}));
}

// A pad under a step area whose record names another shape set takes that set's shape; the marks
// are gone after the run.
TEST_F(StencilRunTest, APadUnderAStepOfAnotherSetTakesThatSetsShape)
{
    auto fine = std::make_unique<CStencilShapeSet>("Fine");
    auto tri = std::make_unique<CStencilShape>();
    tri->SetKindDefaults(kShapeTriangle, true, true, true);
    // The shape has the same name as the one in SetA, so the set is what tells the two assignments
    // apart.
    tri->name = m_tri;
    fine->shapes.push_back(std::move(tri));
    GetFootPrintLibrary(*m_table).shapeSets.push_back(std::move(fine));
    CFootPrint* fp = Footprint(m_keep);
    // Footprint has already given both pins Keep in SetA. This adds Tri for the second set, so
    // each pin has a shape ready in either set.
    for (int k = 0; k < 2; ++k)
        SetFootPrintPinShape(*fp, k, StringId("Fine"), m_tri);
    Part(1, fp, 0, 0);
    m_table->stepThicknesses = {NewStepThickness(15240, true, -1, -1, StringId("Fine"))};
    // The area spans x from -20000 to -1000, which holds the centre of pin 1 at -10000 but not
    // that of pin 2 at 10000. The pad of pin 2 still reaches into it, from -20000 to 40000, so an
    // overlap alone does not change the set.
    CDbPoly area(-20000, -20000, -1000, 20000);  // over pin 1 only
    area.SetRaster(true);
    // The area refers to its thickness record by the Id of the record, not by its position, so the
    // record has to exist before this call.
    area.SetStepIndex(m_table->stepThicknesses[0].Id);
    ASSERT_TRUE(PasteTop()->AddItem(&area, 0, false, false));

    ASSERT_TRUE(GenerateStencils(*m_table, Options()));
    std::vector<CDbItem*> paste = Flashes(PasteTop());
    ASSERT_EQ(paste.size(), 2u);
    EXPECT_NE(paste[0]->GetDCodeValue(), kPad) << "pin 1: the triangle of the step's set";
    EXPECT_EQ(paste[1]->GetDCodeValue(), kPad) << "pin 2: the chosen set's unmodified shape";
    // The copper pads end the run with step index -1, the value for no step, including the one
    // under the area.
    for (CDbItem* pad : Flashes(m_table->GetTopLayer()))
        EXPECT_EQ(pad->GetStepIndex(), -1) << "the copper marks are cleared";
}

TEST_F(StencilRunTest, AMissingPasteLayerIsMadeAndNamedAfterTheCopper)
{
    m_table->GetLayer(2)->Type = LT_UNDEFINED;
    CLayer* made = GetPasteDestinationLayer(*m_table, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type, LT_PASTE_TOP);
    EXPECT_STREQ(made->GetName(), "Generated TopCu");
    // The made layer has the paste type, so the second call finds it and repeated runs do not pile
    // up new layers.
    EXPECT_EQ(GetPasteDestinationLayer(*m_table, true), made) << "found the next time";

    m_table->GetLayer(3)->Type = LT_UNDEFINED;
    // A name made of blanks counts as no name. The fixed fallback is used then, not the prefix
    // followed by spaces.
    m_table->GetBottomLayer()->SetLyrName("   ");
    CLayer* bottom = GetPasteDestinationLayer(*m_table, false);
    ASSERT_NE(bottom, nullptr);
    EXPECT_STREQ(bottom->GetName(), "GeneratedBotPaste");
    EXPECT_EQ(bottom->Type, LT_PASTE_BOT);
}

TEST_F(StencilRunTest, OptionsComeFromTheSettingsWithTheirDefaults)
{
    tagPASTEGENERATION o;
    // Set to false beforehand so that the true expected below must come from the load and not from
    // the struct's own default.
    o.PasteTop = false;
    LoadStencilGenerationOptions(o);
    EXPECT_EQ(o.ShapeSet, 0u);
    EXPECT_TRUE(o.PasteTop && o.PasteBot && o.UsePinShape && o.Update);
    EXPECT_FALSE(o.IgnoreNoPopulate);
    EXPECT_EQ(o.TopSaveLayer, -1);
    EXPECT_EQ(o.BottomSaveLayer, -1);
    // The set is stored by name and loaded as a string id. The same struct is then loaded again,
    // so the new values replace those of the first load.
    ProfilePutString("Settings", "Stencil Shape Set:", "SetA");
    ProfilePutInt(kPasteGenerationSection, "Update", 0);
    ProfilePutInt(kPasteGenerationSection, "Top Save Layer", 3);
    LoadStencilGenerationOptions(o);
    EXPECT_EQ(o.ShapeSet, m_set);
    EXPECT_FALSE(o.Update);
    EXPECT_EQ(o.TopSaveLayer, 3);

    tagPASTEGENERATION macro;
    macro.IgnoreNoPopulate = true;
    // The stored name is not in the library. Loading a macro's options then falls back to the
    // first set, the one SetUp added.
    ProfilePutString("Settings", "Stencil Shape Set:", "Gone");
    InitMacroStencilGenerationOptions(*m_table, macro);
    EXPECT_EQ(macro.ShapeSet, m_set) << "the library's first set";
    EXPECT_TRUE(macro.PasteTop && macro.PasteBot);
    // UsePinShape has no stored value here and loads as true above, so false comes from the macro
    // defaults. A macro thus starts without pad copies and without replacing paste.
    EXPECT_FALSE(macro.UsePinShape || macro.Update);
    EXPECT_TRUE(macro.IgnoreNoPopulate) << "kept";
}

}  // namespace
}  // namespace stencilgentest
