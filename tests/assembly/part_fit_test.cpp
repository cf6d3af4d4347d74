// What association does beyond matching pins: paste openings of several flashes made one flash,
// a part's placement fitted to its pads, pins checked against the placed footprint, and the drill
// and opposite pads bound or let go when a pin's surface or through-hole kind changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/LogList.h"
#include "assembly/AssociationDesign.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/Multiflash.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartFit.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PinChecks.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"

namespace {

constexpr int kPad = 12;    // 6,000 x 2,000 copper pad
constexpr int kDot = 13;    // 1,000 round paste dot
constexpr int kSmall = 11;  // 300 round drill hit

class PartFitTest : public assemblytest::AssociationDesignTest {
protected:
    PartFitTest() : AssociationDesignTest("partfit") {}
    void SetUp() override
    {
        AssociationDesignTest::SetUp();
        m_apertures.SetShape(kPad, ApShapeRectangle, 6000, 2000, ApTypeSMT, -1);
        m_apertures.SetShape(kDot, ApShapeRound, 1000, 1000, ApTypeSMT, -1);
        m_apertures.SetShape(kSmall, ApShapeRound, 300, 300, ApTypeThruHole, -1);
    }
    CDbFlash* FlashOf(CLayer* layer, int x, int y, int dcode, int partMark = -1)
    {
        CDbFlash flash(TPt<int>(x, y), dcode);
        flash.SetPartId(partMark);
        EXPECT_TRUE(layer->AddItem(&flash, 0, false, false));
        return static_cast<CDbFlash*>(layer->GetLastItem());
    }
    CDbItem* Drill(CLayer* layer, int x, int y)
    {
        CDbDrill hit(TPt<int>(x, y), kSmall);
        EXPECT_TRUE(layer->AddItem(&hit, 0, false, false));
        return layer->GetLastItem();
    }
    std::vector<CDbFlash*> LiveFlashes(CLayer* layer)
    {
        std::vector<CDbFlash*> out;
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            if (item->GetType() == ITEM_FLASH)
                out.push_back(static_cast<CDbFlash*>(item));
        return out;
    }
    // An associated part of the footprint at (50000, 50000) whose pins are bound to the flashes.
    CPartBlock* BoundPart(int id, CFootPrint* fp, const std::vector<CDbFlash*>& pads, const std::string& extra = {})
    {
        CPartBlock* part = Part(id, fp->number, extra, false);
        BindPinsToFlashes(*part, *fp, pads);
        return part;
    }
    // A footprint of pins at the points, through-hole or surface as asked, no pads.
    CFootPrint* FootprintOf(const std::vector<TPt<int>>& at, const std::vector<int>& mount = {})
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "FIT" + std::to_string(library.GetCount());
        std::vector<CPin> pins(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1).c_str());
            pins[i].location = at[i];
            pins[i].mountType = i < mount.size() ? mount[i] : PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(pins));
        return library.AddFootPrint(std::move(fp));
    }
};

// --- several paste flashes on one pad

TEST_F(PartFitTest, ThreePasteFlashesOnOnePadBecomeOneCompoundFlash)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    FlashOf(top, 45000, 50000, kPad);
    FlashOf(top, 55000, 50000, kPad);
    // None at the pad's centre: united boxes 42,500..48,001 across, 49,500..50,500 up.
    for (int x : {43000, 46000, 47501})
        FlashOf(paste, x, 50000, kDot);
    FlashOf(paste, 55000, 50000, kDot);
    CFootPrint* fp = Footprint();
    fp->tolerance = 100;
    CPartBlock* part = Part(1, fp->number);
    ASSERT_EQ(AssociateImportedParts(*m_table), 1);

    const std::vector<CDbFlash*> left = LiveFlashes(paste);
    ASSERT_EQ(left.size(), 2u);
    CDbFlash* compound = FlashAt(paste, 45250, 50000);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], compound->GetUniqueId());
    EXPECT_EQ(compound->GetPartId(), 1);
    const auto* custom = dynamic_cast<const CApCustom*>(m_apertures.GetAperture(compound->GetDCode()));
    ASSERT_NE(custom, nullptr);
    const CCustomAp* def = m_apertures.GetCustomApAt(custom->GetDefinitionIndex());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, kCompoundCustomName);
    // The compound draws what the three did: its box is their united box (an aperture's box is
    // even about its flash, so an odd width may grow it by one unit).
    const TRct<int> box = compound->GetApertureBox();
    const TRct<int> united(42500, 49500, 48001, 50500);
    EXPECT_NEAR(box.x1, united.x1, 1);
    EXPECT_NEAR(box.y1, united.y1, 1);
    EXPECT_NEAR(box.x2, united.x2, 1);
    EXPECT_NEAR(box.y2, united.y2, 1);
    EXPECT_EQ(part->GetPins()[1].uid[PIN_SLOT_PASTE_TOP], FlashAt(paste, 55000, 50000)->GetUniqueId());
}

TEST_F(PartFitTest, PasteFlashOfAnotherPartStaysOutOfTheCompound)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    FlashOf(top, 45000, 50000, kPad);
    FlashOf(top, 55000, 50000, kPad);
    FlashOf(paste, 43000, 50000, kDot);
    FlashOf(paste, 46000, 50000, kDot, 7);
    FlashOf(paste, 47500, 50000, kDot);
    CFootPrint* fp = Footprint();
    fp->tolerance = 100;
    CPartBlock* part = Part(1, fp->number);
    ASSERT_EQ(AssociateImportedParts(*m_table), 1);
    EXPECT_EQ(FlashAt(paste, 46000, 50000)->GetPartId(), 7);
    // The two free ones: 42,500..48,000.
    CDbFlash* compound = FlashAt(paste, 45250, 50000);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], compound->GetUniqueId());
    EXPECT_EQ(LiveFlashes(paste).size(), 2u);
}

TEST_F(PartFitTest, MultiflashReplacementNeedsFlashesOfOneLayer)
{
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    CLayer* other = Layer(2, LT_PASTE_BOT);
    EXPECT_EQ(ReplaceMultiflash({}), nullptr);
    CDbFlash* a = FlashOf(paste, 1000, 1000, kDot);
    CDbFlash* b = FlashOf(other, 3000, 1000, kDot);
    EXPECT_EQ(ReplaceMultiflash({a, b}), nullptr);
    EXPECT_EQ(LiveFlashes(paste).size(), 1u);
    EXPECT_EQ(LiveFlashes(other).size(), 1u);
    // Two of one layer: the integer half of each pair of bounds (500 + 3,500, 500 + 1,501).
    CDbFlash* c = FlashOf(paste, 3000, 1001, kDot);
    CDbFlash* one = ReplaceMultiflash({a, c});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetLocation(), TPt<int>(2000, 1000));
    EXPECT_EQ(LiveFlashes(paste).size(), 1u);
    // The same shape again takes the definition made before.
    CDbFlash* d = FlashOf(paste, 11000, 1000, kDot);
    CDbFlash* e = FlashOf(paste, 13000, 1001, kDot);
    CDbFlash* two = ReplaceMultiflash({d, e});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetDCode(), one->GetDCode());
}

TEST_F(PartFitTest, MultiflashReplacementWithoutFreeDCodeLeavesTheFlashesAndSaysSo)
{
    CLayer* paste = Layer(1, LT_PASTE_TOP);
    CDbFlash* a = FlashOf(paste, 1000, 1000, kDot);
    CDbFlash* b = FlashOf(paste, 3000, 1000, kDot);
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (!m_apertures.IsDefined(d))
            m_apertures.SetShape(d, ApShapeRound, 100 + d, 100 + d, ApTypeSMT, -1);
    EXPECT_EQ(ReplaceMultiflash({a, b}), nullptr);
    EXPECT_EQ(LiveFlashes(paste).size(), 2u);
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text.rfind("Part Multiflash Replacement: no unused DCode, 2 paste flashes at 2000, 1000", 0) == 0;
    EXPECT_TRUE(logged);
}

// --- placement fitting

TEST_F(PartFitTest, RotatedMirroredCopyFitsWithMirrorXToggled)
{
    CLayer* top = Layer(0, LT_TOP);
    // An L of three pins; the pads are it turned a quarter and mirrored in x: (x, y) -> (y, x).
    CFootPrint* fp = FootprintOf({{0, 0}, {40000, 0}, {0, 20000}});
    const std::vector<CDbFlash*> pads = {FlashOf(top, 50000, 50000, kDot), FlashOf(top, 50000, 90000, kDot),
                                         FlashOf(top, 70000, 50000, kDot)};
    CPartBlock* part = BoundPart(1, fp, {pads[0], pads[2], pads[1]});
    ASSERT_FALSE(part->Placement.GetMirrorX());
    ASSERT_TRUE(FitPlacement(*part));
    EXPECT_TRUE(part->Placement.GetMirrorX());
    EXPECT_EQ(fp->tolerance, FP_DEFAULT_TOLERANCE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PlaceFootprintPoint(*part, fp->pins[static_cast<size_t>(i)].location),
                  pads[static_cast<size_t>(i)]->GetLocation())
            << i;
        EXPECT_EQ(part->GetPins()[static_cast<size_t>(i)].uid[PIN_SLOT_TOP], pads[static_cast<size_t>(i)]->GetUniqueId())
            << i;
    }
}

// A mirrored part turns its pads the other way round: a pad that is not square, on a part lying
// at 45 degrees, is compared at the negated angle, so the mirrored fit holds and the part stays
// mirrored (a quarter turn off was compared before, and the fit fell back to an unmirrored copy).
TEST_F(PartFitTest, MirroredPartAtFortyFiveDegreesKeepsItsMirror)
{
    constexpr int kLong = 14, kLongTurned = 15;
    m_apertures.SetShape(kLong, ApShapeRectangle, 35000, 30000, ApTypeSMT, -1);
    m_apertures.SetShape(kLongTurned, ApShapeRectangle, 35000, 30000, ApTypeSMT, -1);
    // The pads lie along 45 degrees, their long sides across that, at 135 degrees.
    m_apertures.GetAt(kLongTurned)->SetRotation(135000);
    CLayer* bottom = Layer(0, LT_BOTTOM);
    CFootPrint* fp = FootprintOf({{0, 0}, {0, -56000}});
    for (CPin& pin : fp->pins)
        pin.aperture = pin.placedAperture = kLong;
    const std::vector<CDbFlash*> pads = {FlashOf(bottom, 50000, 50000, kLongTurned),
                                         FlashOf(bottom, 89598, 89598, kLongTurned)};
    CPartBlock* part = BoundPart(1, fp, pads);
    part->Top = false;
    part->Placement.SetMirrorX(true);
    // At the footprint's own tolerance, without the doubled rounds that let sizes pass loosely.
    ASSERT_TRUE(TryRotations(*part, *fp, std::vector<CDbItem*>(pads.begin(), pads.end())));
    EXPECT_TRUE(part->Placement.GetMirrorX());
    for (int i = 0; i < 2; ++i) {
        const TPt<int> placed = PlaceFootprintPoint(*part, fp->pins[static_cast<size_t>(i)].location);
        const TPt<int> pad = pads[static_cast<size_t>(i)]->GetLocation();
        EXPECT_LE(std::abs(placed.x - pad.x) + std::abs(placed.y - pad.y), 4) << i;
    }
}

TEST_F(PartFitTest, TurnedCopyFitsByTheFarthestPads)
{
    CLayer* top = Layer(0, LT_TOP);
    CFootPrint* fp = FootprintOf({{0, 0}, {40000, 0}, {0, 20000}});
    // Turned by 30 degrees: no quarter turn fits, the farthest pair gives the angle.
    const std::vector<CDbFlash*> pads = {FlashOf(top, 50000, 50000, kDot), FlashOf(top, 84641, 70000, kDot),
                                         FlashOf(top, 40000, 67321, kDot)};
    CPartBlock* part = BoundPart(1, fp, pads);
    ASSERT_TRUE(FitPlacement(*part));
    EXPECT_FALSE(part->Placement.GetMirrorX());
    EXPECT_EQ(NormalisePartAngle(part->GetAngle()), 30000);
}

TEST_F(PartFitTest, ADoubledToleranceFitsAPadBeyondTheFootprintsOwn)
{
    CLayer* top = Layer(0, LT_TOP);
    CFootPrint* fp = FootprintOf({{0, 0}, {400000, 0}, {0, 200000}});
    // The third pad 4,000 off: no placement keeps every pin within 2,540, one keeps them within
    // the second round's 5,080.
    const std::vector<CDbFlash*> pads = {FlashOf(top, 50000, 50000, kDot), FlashOf(top, 450000, 50000, kDot),
                                         FlashOf(top, 50000, 254000, kDot)};
    CPartBlock* part = BoundPart(1, fp, pads);
    const TPt<int> location = part->Location;
    EXPECT_FALSE(TryRotations(*part, *fp, std::vector<CDbItem*>(pads.begin(), pads.end())));
    EXPECT_EQ(part->Location, location);
    ASSERT_TRUE(FitPlacement(*part));
    EXPECT_EQ(fp->tolerance, FP_DEFAULT_TOLERANCE);
    EXPECT_FALSE(part->Placement.GetMirrorX());
}

TEST_F(PartFitTest, NoFitLeavesThePlacementAndTheTolerance)
{
    CLayer* top = Layer(0, LT_TOP);
    CFootPrint* fp = FootprintOf({{0, 0}, {40000, 0}, {0, 20000}});
    // Six rounds double 2,540 up to 81,280: pads 200,000 apart stay beyond every one.
    const std::vector<CDbFlash*> pads = {FlashOf(top, 50000, 50000, kDot), FlashOf(top, 250000, 50000, kDot),
                                         FlashOf(top, 50000, 450000, kDot)};
    CPartBlock* part = BoundPart(1, fp, pads, "Angle 180000");
    const CTransform before = part->Placement;
    const TPt<int> location = part->Location;
    EXPECT_FALSE(FitPlacement(*part));
    EXPECT_EQ(part->Placement, before);
    EXPECT_EQ(part->Location, location);
    EXPECT_EQ(fp->tolerance, FP_DEFAULT_TOLERANCE);
    // A tolerance of 0 is not doubled: every round tries it, and it stays.
    fp->tolerance = 0;
    EXPECT_FALSE(FitPlacement(*part));
    EXPECT_EQ(fp->tolerance, 0);
    fp->tolerance = FP_DEFAULT_TOLERANCE;
    // A pin without pad: nothing is tried.
    CPartBlock* partial = BoundPart(2, fp, {pads[0], pads[1], nullptr});
    EXPECT_FALSE(FitPlacement(*partial));
}

// --- the footprint fitted to the pads

TEST_F(PartFitTest, FootprintSharedByAssociatedPartsIsNotChanged)
{
    CLayer* top = Layer(0, LT_TOP);
    CFootPrint* fp = FootprintOf({{-5000, 0}, {5000, 0}});
    for (CPin& pin : fp->pins)
        pin.aperture = pin.placedAperture = kDot;
    fp->NewDevice("R", "R-1");
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    const size_t footprints = library.GetCount();
    // Parts 1 and 2 lie on their pads; 3 and 4 have their second pad 300 to the right.
    const int shift[5] = {0, 0, 0, 300, 300};
    for (int id = 1; id <= 4; ++id) {
        const int y = 50000 + 30000 * id;
        FlashOf(top, 45000, y, kDot);
        FlashOf(top, 55000 + shift[id], y, kDot);
        char location[64];
        std::snprintf(location, sizeof location, "Location C350 %X", y);
        Part(id, fp->number, location);
    }
    ASSERT_EQ(AssociateImportedParts(*m_table), 4);
    const std::vector<CPartBlock*> parts = m_table->GetPartBlocks();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]->FootPrintId, static_cast<uint32_t>(fp->number));
    EXPECT_EQ(parts[1]->FootPrintId, static_cast<uint32_t>(fp->number));
    EXPECT_EQ(PlaceFootprintPoint(*parts[0], fp->pins[1].GetLocation(true)), TPt<int>(55000, 80000));
    // The third took a copy with its pin on the pad, the fourth found that copy.
    ASSERT_EQ(library.GetCount(), footprints + 1);
    const CFootPrint* fitted = PartFootprint(*parts[2]);
    ASSERT_NE(fitted, nullptr);
    EXPECT_NE(fitted, fp);
    EXPECT_EQ(parts[3]->FootPrintId, parts[2]->FootPrintId);
    EXPECT_EQ(PlaceFootprintPoint(*parts[2], fitted->pins[1].GetLocation(true)), TPt<int>(55300, 140000));
    EXPECT_EQ(parts[2]->DeviceId, static_cast<uint32_t>(fitted->devices.at(0)->number));
}

TEST_F(PartFitTest, FootprintOfOnePartTakesItsPadsOffsetsAndApertures)
{
    CLayer* top = Layer(0, LT_TOP);
    FlashOf(top, 45000, 50000, kDot);
    FlashOf(top, 55000, 50300, kDot);
    CFootPrint* fp = Footprint();  // pins without pads
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    const size_t footprints = library.GetCount();
    CPartBlock* part = Part(1, fp->number);
    ASSERT_EQ(AssociateImportedParts(*m_table), 1);
    EXPECT_EQ(library.GetCount(), footprints);
    EXPECT_EQ(part->FootPrintId, static_cast<uint32_t>(fp->number));
    EXPECT_EQ(PlaceFootprintPoint(*part, fp->pins[0].GetLocation(true)), TPt<int>(45000, 50000));
    EXPECT_EQ(PlaceFootprintPoint(*part, fp->pins[1].GetLocation(true)), TPt<int>(55000, 50300));
    for (const CPin& pin : fp->pins) {
        const CAperture* pad = m_apertures.GetAt(pin.aperture);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->GetWidth(), 1000);
    }
}

// A CAD job's library may give a pin a round pad of its pad's smaller size: with takePads the pin
// takes the rectangle it lands on, a pin whose pad already matches keeps its own, and without
// takePads every defined pad stays.
TEST_F(PartFitTest, ImportedPinsTakeThePadsTheyLandOnUnlessTheirOwnMatches)
{
    constexpr int kRound = 14;  // 2,000 round: the rectangle's smaller size
    m_apertures.SetShape(kRound, ApShapeRound, 2000, 2000, ApTypeSMT, -1);
    struct Case {
        const char* name;
        int pinPad;
        bool takePads;
        int width, height;  // of the pin's pad after association
        bool sameDCode;
    } cases[] = {
        {"round placeholder taken over", kRound, true, 6000, 2000, false},
        {"round placeholder kept without takePads", kRound, false, 2000, 2000, true},
        {"matching pad kept", kPad, true, 6000, 2000, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
            m_apertures.SetShape(kRound, ApShapeRound, 2000, 2000, ApTypeSMT, -1);
        }
        first = false;
        CLayer* top = Layer(0, LT_TOP);
        FlashOf(top, 45000, 50000, kPad);
        FlashOf(top, 55000, 50000, kPad);
        CFootPrint* fp = Footprint();
        for (CPin& pin : fp->pins) {
            pin.aperture = c.pinPad;
            pin.SetPlacedAperture(fp->GetApertures());
        }
        Part(1, fp->number);
        ASSERT_EQ(AssociateImportedParts(*m_table, nullptr, c.takePads), 1);
        for (const CPin& pin : fp->pins) {
            const CAperture* pad = fp->GetApertures().GetAt(pin.aperture);
            ASSERT_NE(pad, nullptr);
            EXPECT_EQ(pad->GetWidth(), c.width);
            EXPECT_EQ(pad->GetHeight(), c.height);
            EXPECT_EQ(pin.aperture == c.pinPad, c.sameDCode);
        }
    }
}

// Ordering puts a footprint's origin on pin 1 and moves its centroid with it; association puts
// the pins back onto the job's pads by offsets in their transforms, and the recorded frame brings
// the centroid back between them. Without the restore the centroid stays on the moved origin.
TEST_F(PartFitTest, ImportedFootprintCentroidFollowsItsPinsBackOntoThePads)
{
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restored" : "not restored");
        if (restore) {
            TearDown();
            SetUp();
        }
        CLayer* top = Layer(0, LT_TOP);
        FlashOf(top, 45000, 50000, kPad);
        FlashOf(top, 55000, 50000, kPad);
        CFootPrint* fp = Footprint();
        fp->centroid = TPt<int>(0, 0);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        const ImportedFrames frames = RecordImportedFrames(library);
        library.OrderAllPins();
        EXPECT_EQ(fp->pins[0].location, TPt<int>(0, 0));
        EXPECT_EQ(std::abs(fp->centroid.x), 5000);
        CPartBlock* part = Part(1, fp->number);
        ASSERT_EQ(AssociateImportedParts(*m_table), 1);
        if (restore)
            RestoreImportedFrames(library, frames);
        const int x0 = PlaceFootprintPoint(*part, fp->pins[0].GetLocation(true)).x;
        const int x1 = PlaceFootprintPoint(*part, fp->pins[1].GetLocation(true)).x;
        EXPECT_EQ(std::min(x0, x1), 45000);
        EXPECT_EQ(std::max(x0, x1), 55000);
        EXPECT_EQ(fp->pins[0].location, TPt<int>(0, 0));
        EXPECT_EQ(PartCentroid(*part) == TPt<int>(50000, 50000), restore);
    }
}

// --- pin checks

struct PinCheckCase {
    const char* name;
    TPt<int> pin1, pin2;  // pad offsets from the placed pins; a missing pad where absent
    bool pad1, pad2;
    int errors;
    int aligned;  // pins in the alignment error; -1 none
    int missingPin;  // pin flagged missing in the primary flags; -1 none
};

TEST_F(PartFitTest, PinsCheckedAgainstThePlacedFootprint)
{
    const PinCheckCase cases[] = {
        {"exact", {0, 0}, {0, 0}, true, true, 0, -1, -1},
        {"pin 2 at the tolerance", {0, 0}, {2540, 0}, true, true, 0, -1, -1},
        {"pin 2 one unit beyond", {0, 0}, {2541, 0}, true, true, 1, 1, -1},
        {"pin 1 off is never checked", {0, 3000}, {0, 0}, true, true, 0, -1, -1},
        {"pin 1 without pad", {0, 0}, {0, 0}, false, true, 1, -1, 0},
        {"pin 2 without pad", {0, 0}, {0, 0}, true, false, 1, -1, 1},
    };
    CLayer* top = Layer(0, LT_TOP);
    CFootPrint* fp = Footprint();
    int id = 1;
    for (const PinCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int y = 50000 + 20000 * id;
        std::vector<CDbFlash*> pads = {
            c.pad1 ? FlashOf(top, 45000 + c.pin1.x, y + c.pin1.y, kDot) : nullptr,
            c.pad2 ? FlashOf(top, 55000 + c.pin2.x, y + c.pin2.y, kDot) : nullptr,
        };
        // Location 50000 across, y up (hex).
        char location[64];
        std::snprintf(location, sizeof location, "Location C350 %X", y);
        CPartBlock* part = BoundPart(id++, fp, pads, location);
        CAnalysisErrorList errors;
        ASSERT_EQ(CheckPins(*part, &errors, kThroughHoleTolerance), c.errors);
        ASSERT_EQ(errors.GetCount(), c.errors);
        for (int i = 0; i < errors.GetCount(); ++i) {
            if (const auto* aligned = dynamic_cast<const CAREPinAlignmentError*>(errors.GetAt(i))) {
                ASSERT_EQ(aligned->pins.size(), 1u);
                EXPECT_EQ(aligned->pins[0].pin, c.aligned);
                EXPECT_EQ(aligned->pins[0].at, TPt<int>(55000, y));
                EXPECT_EQ(aligned->value, kThroughHoleTolerance);
            } else {
                const auto* missing = dynamic_cast<const CAREMissingPadDrlError*>(errors.GetAt(i));
                ASSERT_NE(missing, nullptr);
                ASSERT_GE(c.missingPin, 0);
                std::vector<uint8_t> flags(2, 0);
                flags[static_cast<size_t>(c.missingPin)] = 1;
                EXPECT_EQ(missing->perPad[CAREMissingPadDrlError::Primary], flags);
            }
        }
    }
    // Without footprint nothing is checked.
    CPartBlock* loose = Part(99, 99, {}, false);
    CAnalysisErrorList errors;
    EXPECT_EQ(CheckPins(*loose, &errors, kThroughHoleTolerance), 0);
}

TEST_F(PartFitTest, ThroughHolePinsHaveTheirDrillsAndOppositePadsChecked)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* bottom = Layer(1, LT_BOTTOM);
    CLayer* drills = Layer(4, LT_NC);
    for (int x : {45000, 55000})
        FlashOf(top, x, 50000, kDot);
    FlashOf(bottom, 45000, 50000, kDot);
    FlashOf(bottom, 55000, 50000, kDot);
    Drill(drills, 45000, 50000);
    Drill(drills, 55000, 50000);
    CPartBlock* part = Part(1, FootprintOf({{-5000, 0}, {5000, 0}}, {PIN_MOUNT_THROUGH, PIN_MOUNT_THROUGH})->number);
    CAnalysisErrorList errors;
    ASSERT_EQ(AssociateImportedParts(*m_table, &errors), 1);
    ASSERT_EQ(errors.GetCount(), 0);
    EXPECT_EQ(CheckPins(*part, &errors, kThroughHoleTolerance), 0);
    // The second pin's drill let go: one missing-pad error with it in the drill flags.
    ClearPinSlot(part->MutablePins()[1], m_table.get(), static_cast<uint32_t>(part->DrlLyr), PIN_SLOT_DRILL);
    ASSERT_EQ(CheckPins(*part, &errors, kThroughHoleTolerance), 1);
    const auto* missing = dynamic_cast<const CAREMissingPadDrlError*>(errors.GetAt(0));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->perPad[CAREMissingPadDrlError::Drill], (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(missing->drillLayer.id, drills->ID);
}

// --- through-hole binding

TEST_F(PartFitTest, DrillSearchSquareReachesHalfTheToleranceEachWay)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* drills = Layer(4, LT_NC);
    // The square of tolerance 2,540 reaches 1,270 each way: a hit (without tool size) on its edge
    // is found, one unit beyond it is not.
    FlashOf(top, 45000, 50000, kDot);
    FlashOf(top, 55000, 50000, kDot);
    Drill(drills, 45000 + 1270, 50000);
    Drill(drills, 55000 + 1271, 50000);
    CPartBlock* part = BoundPart(1, FootprintOf({{-5000, 0}, {5000, 0}}, {PIN_MOUNT_THROUGH, PIN_MOUNT_THROUGH}),
                                 {FlashAt(top, 45000, 50000), FlashAt(top, 55000, 50000)});
    CAnalysisErrorList errors;
    EXPECT_TRUE(BindThroughHole(*part, &errors, drills, kThroughHoleTolerance) == false);
    EXPECT_NE(part->GetPins()[0].uid[PIN_SLOT_DRILL], 0u);
    EXPECT_EQ(part->GetPins()[1].uid[PIN_SLOT_DRILL], 0u);
    ASSERT_EQ(errors.GetCount(), 1);
    const auto* missing = dynamic_cast<const CAREMissingPadDrlError*>(errors.GetAt(0));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->perPad[CAREMissingPadDrlError::Drill], (std::vector<uint8_t>{0, 1}));
    // Without a Bottom layer every pin misses its opposite pad: the markers go to both pins.
    EXPECT_EQ(missing->perPad[CAREMissingPadDrlError::Secondary], (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(missing->padFlags, (std::vector<uint8_t>{1, 1}));
}

TEST_F(PartFitTest, PinsChangedBetweenSurfaceAndThroughHoleAreBoundAgain)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* bottom = Layer(1, LT_BOTTOM);
    CLayer* drills = Layer(4, LT_NC);
    for (int x : {45000, 55000}) {
        FlashOf(top, x, 50000, kDot);
        FlashOf(bottom, x, 50000, kDot);
        Drill(drills, x, 50000);
    }
    CFootPrint* fp = FootprintOf({{-5000, 0}, {5000, 0}}, {PIN_MOUNT_THROUGH, PIN_MOUNT_THROUGH});
    CPartBlock* part = Part(1, fp->number);
    ASSERT_EQ(AssociateImportedParts(*m_table), 1);
    ASSERT_EQ(part->DrlLyr, static_cast<int32_t>(drills->ID));
    EXPECT_FALSE(PartMountKindsChanged(*part));
    EXPECT_FALSE(RebindThroughHole(*part, nullptr));

    // Through-hole to surface: the opposite side and the drills let go.
    for (CPin& pin : fp->pins)
        pin.mountType = PIN_MOUNT_SURFACE;
    EXPECT_TRUE(PartMountKindsChanged(*part));
    CAnalysisErrorList errors;
    EXPECT_TRUE(RebindThroughHole(*part, &errors));
    EXPECT_EQ(errors.GetCount(), 0);
    for (const tagPARTPIN& pin : part->GetPins()) {
        EXPECT_EQ(pin.uid[PIN_SLOT_BOTTOM], 0u);
        EXPECT_EQ(pin.uid[PIN_SLOT_DRILL], 0u);
        EXPECT_NE(pin.uid[PIN_SLOT_TOP], 0u);
        EXPECT_EQ(pin.mountType, 3);
    }
    EXPECT_EQ(part->MountType, PART_MOUNT_SMT);
    EXPECT_EQ(part->DrlLyr, 0);
    EXPECT_EQ(FlashAt(bottom, 45000, 50000)->GetPartId(), -1);

    // Back to through-hole: drills and bottom pads bound again.
    for (CPin& pin : fp->pins)
        pin.mountType = PIN_MOUNT_THROUGH;
    EXPECT_TRUE(RebindThroughHole(*part, &errors));
    EXPECT_EQ(errors.GetCount(), 0);
    for (const tagPARTPIN& pin : part->GetPins()) {
        EXPECT_NE(pin.uid[PIN_SLOT_BOTTOM], 0u);
        EXPECT_NE(pin.uid[PIN_SLOT_DRILL], 0u);
        EXPECT_EQ(pin.mountType, 1);
    }
    EXPECT_EQ(part->MountType, PART_MOUNT_THRU);
    EXPECT_EQ(part->DrlLyr, static_cast<int32_t>(drills->ID));
}

TEST_F(PartFitTest, CommandBindsTheThroughPinsOfAMixedFootprintInItsOwnList)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* bottom = Layer(1, LT_BOTTOM);
    for (int x : {45000, 55000})
        FlashOf(top, x, 50000, kDot);
    FlashOf(bottom, 45000, 50000, kDot);
    // Pin 1 through-hole, pin 2 surface; no drill layer at all.
    CPartBlock* part = Part(1, FootprintOf({{-5000, 0}, {5000, 0}}, {PIN_MOUNT_THROUGH, PIN_MOUNT_SURFACE})->number);
    EXPECT_EQ(AssociateParts(*m_table), "Associated 1 parts, all parts are now associated with layer data.");
    EXPECT_EQ(part->GetPins()[0].mountType, 1);
    EXPECT_NE(part->GetPins()[0].uid[PIN_SLOT_BOTTOM], 0u);
    EXPECT_EQ(part->GetPins()[1].uid[PIN_SLOT_BOTTOM], 0u);
    EXPECT_EQ(part->MountType, PART_MOUNT_SMT);
    const CAnalysisErrorList* list = nullptr;
    for (const CAnalysisErrorList* l : AnalysisResults().lists)
        if (l && std::string(StringPtr(l->name)) == kAssociationMountList)
            list = l;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    const auto* missing = dynamic_cast<const CAREMissingPadDrlError*>(list->GetAt(0));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->perPad[CAREMissingPadDrlError::Drill], (std::vector<uint8_t>{1, 0}));
}

}  // namespace
