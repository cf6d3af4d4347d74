// Association runs over a design: the command's words and counts, the errors of parts that
// cannot be matched, the side's flash layer, the pins matched to the flashes around a placed part,
// and the run after an import with its log line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembly/AssociationDesign.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinLabels.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartFit.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using assemblytest::LogHas;

class PartAssociationRunTest : public assemblytest::AssociationDesignTest {
protected:
    PartAssociationRunTest() : AssociationDesignTest("partassoc") {}
};

TEST_F(PartAssociationRunTest, NothingToDo)
{
    AssociationCounts counts{9, 9, 9};
    EXPECT_EQ(AssociateParts(*m_table, &counts), "No parts exist.");
    EXPECT_EQ(counts.associated + counts.remaining + counts.additional, 0);
    Part(1, Footprint()->number, {}, false);
    EXPECT_EQ(AssociateParts(*m_table), "No unassociated parts exist.");
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(PartAssociationRunTest, PartWithoutFootprintRemainsWithOneError)
{
    Layer(0, LT_TOP);
    Part(7, 99);
    AssociationCounts counts;
    EXPECT_EQ(AssociateParts(*m_table, &counts),
              "No unassociated parts were associated with layer data, 1 parts remain unassociated.");
    EXPECT_EQ(counts.remaining, 1);
    EXPECT_EQ(counts.additional, 0);
    // Only the side with an error keeps its list.
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    const CAnalysisErrorList& list = *AnalysisResults().lists[0];
    EXPECT_EQ(StringPtr(list.name), std::string(kAssociationTopList));
    ASSERT_EQ(list.GetCount(), 1);
    const auto* e = dynamic_cast<const CAREAssociatePartError*>(list.GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->partId, 7);
    EXPECT_TRUE(e->pins.empty());
}

TEST_F(PartAssociationRunTest, FlashLayerOfASide)
{
    EXPECT_EQ(AssociationFlashLayer(*m_table, true), nullptr);
    CLayer* pasteBot = Layer(3, LT_PASTE_BOT);
    EXPECT_EQ(AssociationFlashLayer(*m_table, false), pasteBot);  // no "Bottom": its paste layer
    CLayer* bottom = Layer(2, LT_BOTTOM);
    EXPECT_EQ(AssociationFlashLayer(*m_table, false), bottom);
    EXPECT_EQ(AssociationFlashLayer(*m_table, true), nullptr);
}

TEST_F(PartAssociationRunTest, PinsMatchTheFlashesAtThePlacedPins)
{
    CLayer* top = Layer(0, LT_TOP);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    Flash(top, 50000, 45000);
    Flash(top, 50000, 55000);
    Flash(top, 500000, 500000);
    const int fp = Footprint()->number;
    CPartBlock* flat = Part(1, fp);
    CPartBlock* turned = Part(2, fp, "Angle 90000");
    CFlashIndex index(top);
    std::vector<CDbFlash*> flashes;
    ASSERT_TRUE(MatchPinsToFlashes(index, *flat, flashes));
    ASSERT_EQ(flashes.size(), 2u);
    ASSERT_TRUE(flashes[0] && flashes[1]);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(45000, 50000));
    EXPECT_EQ(flashes[1]->GetLocation(), TPt<int>(55000, 50000));
    ASSERT_TRUE(MatchPinsToFlashes(index, *turned, flashes));
    ASSERT_TRUE(flashes[0] && flashes[1]);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(50000, 45000));
    EXPECT_EQ(flashes[1]->GetLocation(), TPt<int>(50000, 55000));
    // Without a footprint nothing is matched.
    EXPECT_FALSE(MatchPinsToFlashes(index, *Part(3, 99), flashes));
}

// A pin bound to a flash whose pin reference names the part and that pin consumes the reference:
// the flash loses it, and the pin takes its title when it has none.
TEST_F(PartAssociationRunTest, BoundPinsConsumeTheFlashesPinReferences)
{
    struct Case {
        const char* name;
        const char* pinRef;  // on the flash of pin 1; null: none
        const char* title;   // pin 1's title before; null: none
        bool consumed;
        const char* titleAfter;  // null: none
    } cases[] = {
        {"reference with a title", "R1:1;VCC", nullptr, true, "VCC"},
        {"the pin keeps its own title", "R1:1;VCC", "SUPPLY", true, "SUPPLY"},
        {"reference without a title", "R1:1;", nullptr, true, nullptr},
        {"no reference", nullptr, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->DeleteAllPartBlocks();
        CLayer* top = Layer(0, LT_TOP);
        top->Clear(false);
        top->Init(false);
        CDbFlash one(TPt<int>(45000, 50000), 10);
        if (c.pinRef)
            one.EnsurePropertyList()->SetText(StringId("PinRef"), c.pinRef);
        ASSERT_TRUE(top->AddItem(&one, 0, false, false));
        Flash(top, 55000, 50000);
        CFootPrint* fp = Footprint();
        if (c.title)
            fp->pins[0].title = StringId(c.title);
        CPartBlock* part = Part(1, fp->number);
        CFlashIndex index(top);
        std::vector<CDbFlash*> flashes;
        ASSERT_TRUE(MatchPinsToFlashes(index, *part, flashes));
        ASSERT_TRUE(AssociatePart(*part, flashes, nullptr));
        CDbFlash* bound = FlashAt(top, 45000, 50000);
        ASSERT_NE(bound, nullptr);
        const CPropertyList* props = bound->GetPropertyList();
        EXPECT_EQ(props && props->Find(StringId("PinRef")), !c.consumed && c.pinRef);
        const CFootPrint* now = GetFootPrintLibrary(*m_table).FindFootPrintById(static_cast<int>(part->FootPrintId));
        ASSERT_NE(now, nullptr);
        const STRID title = now->pins[0].title;
        EXPECT_EQ(title ? std::string(StringPtr(title)) : std::string("(none)"),
                  c.titleAfter ? std::string(c.titleAfter) : std::string("(none)"));
    }
}

// A paste pad found by position consumes its pin reference as the copper pad does; one naming
// another part is not taken at all.
TEST_F(PartAssociationRunTest, PastePadsBoundByPositionConsumeTheirPinReferences)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    CDbFlash one(TPt<int>(45000, 50000), 10);
    one.EnsurePropertyList()->SetText(StringId("PinRef"), "R1:1;VCC");
    ASSERT_TRUE(paste->AddItem(&one, 0, false, false));
    CDbFlash other(TPt<int>(55000, 50000), 10);
    other.EnsurePropertyList()->SetText(StringId("PinRef"), "R2:2;GND");
    ASSERT_TRUE(paste->AddItem(&other, 0, false, false));
    CFootPrint* fp = Footprint();
    CPartBlock* part = Part(1, fp->number);
    CFlashIndex index(top);
    std::vector<CDbFlash*> flashes;
    ASSERT_TRUE(MatchPinsToFlashes(index, *part, flashes));
    ASSERT_TRUE(AssociatePart(*part, flashes, nullptr));
    const CDbFlash* bound = FlashAt(paste, 45000, 50000);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetPartId(), 1);
    EXPECT_EQ(bound->GetPropertyList()->Find(StringId("PinRef")), nullptr);
    const CDbFlash* foreign = FlashAt(paste, 55000, 50000);
    ASSERT_NE(foreign, nullptr);
    EXPECT_LT(foreign->GetPartId(), 0);
    EXPECT_NE(foreign->GetPropertyList()->Find(StringId("PinRef")), nullptr);
    const CFootPrint* now = GetFootPrintLibrary(*m_table).FindFootPrintById(static_cast<int>(part->FootPrintId));
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now->pins[0].title, STRID(0));
    EXPECT_STREQ(StringPtr(now->pins[0].title), "VCC");
}

// The import's pin ordering moves a footprint's origin onto pin 1 before the parts are associated:
// their pins are looked for where the job placed them, however far the origin moved.
TEST_F(PartAssociationRunTest, ImportRunFindsThePadsOfPinsTheOrderingMoved)
{
    const struct {
        int halfPitch;  // the origin moves by it
        bool withFrames;
        bool bound;
    } cases[] = {
        {10000, false, true},  // within the reach of the placed pins
        {30000, false, false},
        {30000, true, true},
        {300000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.halfPitch << (c.withFrames ? " with frames" : ""));
        m_table->DeleteAllPartBlocks();
        CLayer* top = Layer(0, LT_TOP);
        top->Clear(false);
        top->Init(false);
        Flash(top, 50000 - c.halfPitch, 50000);
        Flash(top, 50000 + c.halfPitch, 50000);
        CFootPrint* fp = Footprint();
        fp->pins[0].location = TPt<int>(-c.halfPitch, 0);
        fp->pins[1].location = TPt<int>(c.halfPitch, 0);
        CPartBlock* part = Part(1, fp->number);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        ImportedFrames frames = RecordImportedFrames(library);
        library.OrderAllPins();
        ASSERT_EQ(fp->pins[0].GetLocation(true), TPt<int>(0, 0));
        EXPECT_EQ(AssociateImportedParts(*m_table, nullptr, true, c.withFrames ? &frames : nullptr), 1);
        for (int pin = 0; pin < 2; ++pin) {
            SCOPED_TRACE(pin);
            const CDbItem* pad = PartPinItem(*part, pin);
            EXPECT_EQ(pad != nullptr, c.bound);
            if (pad) {
                EXPECT_EQ(pad->GetLocation(), TPt<int>(50000 + (pin ? 1 : -1) * c.halfPitch, 50000));
            }
        }
        if (c.bound) {
            // The pins, fitted onto their pads, are where the job had them again.
            RestoreImportedFrames(library, frames);
            TPt<int> at;
            ASSERT_TRUE(PartPinLocation(*part, 0, at));
            EXPECT_EQ(at, TPt<int>(50000 - c.halfPitch, 50000));
        }
    }
}

// A second part whose pads the job placed a few units off gets a copy of the footprint; the copy
// starts in its source's moved frame and comes back with it when its pins stand within the
// footprint's tolerance of where the job had them.
TEST_F(PartAssociationRunTest, ImportRunGivesACopyItsSourcesFrame)
{
    const struct {
        int off;  // the second part's second pad, from where the footprint puts it
        bool back;
    } cases[] = {{3, true}, {FP_DEFAULT_TOLERANCE, true}, {FP_DEFAULT_TOLERANCE + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        m_table->DeleteAllPartBlocks();
        GetFootPrintLibrary(*m_table).footprints.clear();
        CLayer* top = Layer(0, LT_TOP);
        top->Clear(false);
        top->Init(false);
        Flash(top, 45000, 50000);
        Flash(top, 55000, 50000);
        Flash(top, 145000, 50000);
        Flash(top, 155000 + c.off, 50000);
        CFootPrint* fp = Footprint();
        CPartBlock* first = Part(1, fp->number);
        CPartBlock* second = Part(2, fp->number, "Location 249f0 c350");
        ASSERT_EQ(second->Location, TPt<int>(150000, 50000));
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        ImportedFrames frames = RecordImportedFrames(library);
        library.OrderAllPins();
        EXPECT_EQ(AssociateImportedParts(*m_table, nullptr, true, &frames), 2);
        RestoreImportedFrames(library, frames);
        ASSERT_NE(first->FootPrintId, second->FootPrintId) << "the second part has a copy";
        EXPECT_EQ(PartCentroid(*first), TPt<int>(50000, 50000));
        EXPECT_EQ(PartCentroid(*second) == TPt<int>(150000, 50000), c.back) << PointText(PartCentroid(*second));
    }
}

TEST_F(PartAssociationRunTest, ImportRunLogsWhatCouldNotBeAssociated)
{
    Layer(0, LT_TOP);
    // No part, or no side layer for it: nothing to do and nothing logged.
    EXPECT_EQ(AssociateImportedParts(*m_table), 0);
    CPartBlock* pinless = Part(1, Footprint(true)->number);
    EXPECT_EQ(AssociateImportedParts(*m_table), 1);
    EXPECT_FALSE(pinless->Unassociated);
    EXPECT_TRUE(LogHas("All parts successfully associated with layer pads(flashes)."));
    Part(2, 99);
    EXPECT_EQ(AssociateImportedParts(*m_table), 0);
    EXPECT_TRUE(LogHas("1 parts could not be associated with layer pads(flashes), one or more part pins did not "
                       "match layer pads."));
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    // A list given takes the errors of both sides and stays the caller's.
    Part(3, 98, "Top N");
    Layer(2, LT_BOTTOM);
    CAnalysisErrorList mine;
    EXPECT_EQ(AssociateImportedParts(*m_table, &mine), 0);
    EXPECT_EQ(mine.GetCount(), 2);
    EXPECT_EQ(AnalysisResults().lists.size(), 1u);
}

TEST_F(PartAssociationRunTest, CommandBindsCopperAndPastePadsAndReportsTheRest)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    for (int x : {45000, 55000}) {
        Flash(top, x, 50000);
        Flash(paste, x, 50000);
    }
    CPartBlock* part = Part(1, Footprint()->number);
    Part(2, 99);  // no footprint: it stays unassociated
    AssociationCounts counts;
    EXPECT_EQ(AssociateParts(*m_table, &counts),
              "Associated 1 of 2 unassociated parts, 1 parts remain unassociated with layer data.");
    EXPECT_EQ(counts.associated, 1);
    EXPECT_EQ(counts.remaining, 1);
    EXPECT_FALSE(part->Unassociated);
    ASSERT_EQ(part->GetPinRecordCount(), 2);
    for (int pin = 0; pin < 2; ++pin) {
        const int x = pin == 0 ? 45000 : 55000;
        CDbFlash* copper = FlashAt(top, x, 50000);
        CDbFlash* opening = FlashAt(paste, x, 50000);
        ASSERT_TRUE(copper && opening);
        EXPECT_EQ(part->GetPins()[pin].uid[PIN_SLOT_TOP], copper->GetUniqueId()) << pin;
        EXPECT_EQ(part->GetPins()[pin].uid[PIN_SLOT_PASTE_TOP], opening->GetUniqueId()) << pin;
        EXPECT_EQ(copper->GetPartId(), 1);
        EXPECT_EQ(opening->GetPartId(), 1);
        // A top surface part binds nothing below.
        EXPECT_EQ(part->GetPins()[pin].uid[PIN_SLOT_BOTTOM], 0u);
    }
    EXPECT_EQ(AssociateParts(*m_table),
              "No unassociated parts were associated with layer data, 1 parts remain unassociated.");
}

TEST_F(PartAssociationRunTest, PadsReadLaterAreLinkedThroughTheCatalogue)
{
    CLayer* top = Layer(0, LT_TOP);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    CPartBlock* part = Part(1, Footprint()->number);
    ASSERT_EQ(AssociateImportedParts(*m_table), 1);
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    Flash(paste, 55000, 50000);
    FootPrintCatalog().LinkPads(*part, paste);
    EXPECT_EQ(part->GetPins()[1].uid[PIN_SLOT_PASTE_TOP], FlashAt(paste, 55000, 50000)->GetUniqueId());
    Flash(paste, 45000, 50000);
    FootPrintCatalog().LinkAllPads(*part);
    EXPECT_EQ(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], FlashAt(paste, 45000, 50000)->GetUniqueId());
    // An unassociated part is left alone.
    CPartBlock* loose = Part(2, 99);
    FootPrintCatalog().LinkAllPads(*loose);
    EXPECT_EQ(loose->GetPinRecordCount(), 0);
}

TEST_F(PartAssociationRunTest, PasteFlashOfAnotherPartIsNeverTaken)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    Flash(paste, 45000, 50000, 5);
    Flash(paste, 55000, 50000);
    CPartBlock* part = Part(1, Footprint()->number);
    EXPECT_EQ(AssociateImportedParts(*m_table), 1);
    EXPECT_EQ(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], 0u);
    EXPECT_EQ(FlashAt(paste, 45000, 50000)->GetPartId(), 5);
    EXPECT_EQ(part->GetPins()[1].uid[PIN_SLOT_PASTE_TOP], FlashAt(paste, 55000, 50000)->GetUniqueId());
}

TEST_F(PartAssociationRunTest, ThroughHolePartWithoutBottomLayerBindsDrillsAndReportsOnce)
{
    m_apertures.SetShape(11, ApShapeRound, 300, 300, ApTypeThruHole, -1);
    CLayer* top = Layer(0, LT_TOP);
    CLayer* drills = Layer(4, LT_NC);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    for (int x : {45000, 55000}) {
        CDbDrill hit(TPt<int>(x, 50000), 11);
        ASSERT_TRUE(drills->AddItem(&hit, 0, false, false));
    }
    CPartBlock* part = Part(1, Footprint(false, true)->number);
    CAnalysisErrorList errors;
    EXPECT_EQ(AssociateImportedParts(*m_table, &errors), 1);
    ASSERT_EQ(errors.GetCount(), 1);
    const auto* e = dynamic_cast<const CAREMissingPadDrlError*>(errors.GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->partId, 1);
    // Every pin misses its pad on the other side; no drill is missing.
    EXPECT_EQ(e->perPad[1], (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(e->perPad[2], (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(part->DrlLyr, static_cast<int32_t>(drills->ID));
    for (int pin = 0; pin < 2; ++pin)
        EXPECT_NE(part->GetPins()[pin].uid[PIN_SLOT_DRILL], 0u) << pin;
    EXPECT_EQ(part->MountType, PART_MOUNT_THRU);
}

}  // namespace
