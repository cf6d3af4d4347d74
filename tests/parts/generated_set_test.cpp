// One real board in two CAD formats, as bench/cad-set.py makes them (tests/data/cadset/README.md):
// KiCad 6's GenCAD and pcb-rnd's PADS ASCII of the ecc83-pp demo, opened through the format
// readers of the open chain. Each pin, placed by its part from the footprint, stands on a pad
// whose net is the one the file's own net list gives it; the file's routes and layers arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "io/FormatReader.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/pads/PadsImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "native/DesignTableFixture.h"
#include "parts/PartShapes.h"

namespace {

std::string CadsetPath(const char* name) { return std::string(PRADELIX_TEST_DATA) + "/cadset/" + name; }

std::string CadsetLog()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        out += e.text + "\n";
    return out;
}

class GeneratedSet : public DesignTableFixture {
protected:
    GeneratedSet() : DesignTableFixture("generated-set") {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        m_table = GetMainLayerTable();
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table);
        SetPartGeometry(&m_geometry);
    }
    void TearDown() override
    {
        SetPartGeometry(nullptr);
        DesignTableFixture::TearDown();
    }
    // The fixture copied into the test's folder (the import writes its temporary design beside
    // the file) and read by the format reader.
    bool Open(std::unique_ptr<IFormatReader> reader, const char* name)
    {
        const std::filesystem::path source = std::filesystem::path(m_folder.Path()) / name;
        std::filesystem::copy_file(CadsetPath(name), source);
        FileProbe probe;
        probe.path = source.string();
        return reader->Read(probe, *m_table);
    }
    bool OpenText(std::unique_ptr<IFormatReader> reader, const char* name, const std::string& text)
    {
        const std::filesystem::path source = std::filesystem::path(m_folder.Path()) / name;
        std::ofstream(source, std::ios::binary) << text;
        FileProbe probe;
        probe.path = source.string();
        return reader->Read(probe, *m_table);
    }
    // The boxes of the flashes' aperture outlines on the layers of the type, placed where they
    // are (a custom aperture's drawing may lie off its origin).
    std::vector<TRct<int>> FlashBoxes(int layerType) const
    {
        CApertureList* apertures = GetDesignApertureList();
        std::vector<TRct<int>> out;
        for (int n = 0; n < m_table->GetCount(); ++n) {
            CLayer* l = m_table->GetLayer(n);
            if (!l || !l->HasStorage() || l->Type != layerType)
                continue;
            for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i) {
                CItemSlot* slot = l->GetSlot(i);
                if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                    continue;
                const auto* flash = static_cast<const CDbFlash*>(slot->item);
                CAperture* ap = apertures ? apertures->GetAperture(flash->GetDCode()) : nullptr;
                TRct<int> box = ap ? ap->GetOutlineExtents() : TRct<int>();
                box.x1 += flash->GetLocation().x;
                box.x2 += flash->GetLocation().x;
                box.y1 += flash->GetLocation().y;
                box.y2 += flash->GetLocation().y;
                out.push_back(box);
            }
        }
        return out;
    }
    // The flash box on the layers of the type whose centre is nearest the point; none when no
    // centre lies within the tolerance.
    std::optional<TRct<int>> FlashCentredAt(int layerType, const TPt<int>& at, int tolerance) const
    {
        std::optional<TRct<int>> best;
        double nearest = -1;
        for (const TRct<int>& b : FlashBoxes(layerType)) {
            const double d = std::hypot((b.x1 + (double)b.x2) / 2 - at.x, (b.y1 + (double)b.y2) / 2 - at.y);
            if (d <= tolerance && (nearest < 0 || d < nearest)) {
                nearest = d;
                best = b;
            }
        }
        return best;
    }
    // Where the part puts its pin, or with its transform the point it binds its pad at (a pad's
    // offset from its pin); (INT_MIN, INT_MIN) when it has no such pin.
    TPt<int> PinPoint(const std::string& ref, const std::string& pin, bool withTransform) const
    {
        const CPartBlock* part = m_table->FindPartBlockByName(ref);
        const CFootPrint* fp = part ? PartFootprint(*part) : nullptr;
        if (fp)
            for (const CPin& p : fp->pins)
                if (p.GetName() == pin)
                    return PlaceFootprintPoint(*part, p.GetLocation(withTransform));
        return TPt<int>(INT_MIN, INT_MIN);
    }
    // The copper pads under the point, nearest first: (distance, layer type, net name).
    struct PadHit {
        double distance = -1;
        int layerType = -1;
        std::string layer;
        std::string net;
    };
    PadHit PadAt(const TPt<int>& at) const
    {
        PadHit best;
        for (int n = 0; n < m_table->GetCount(); ++n) {
            CLayer* l = m_table->GetLayer(n);
            if (!l || !l->HasStorage() || !l->IsCopperLayer())
                continue;
            for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i) {
                CItemSlot* slot = l->GetSlot(i);
                if (!slot || !slot->HasLiveItem() || (slot->item->GetType() != ITEM_FLASH && !slot->item->IsPoly()))
                    continue;
                const TPt<int> p = slot->item->GetLocation();
                const double d = std::hypot(static_cast<double>(p.x) - at.x, static_cast<double>(p.y) - at.y);
                // a pad with a net before one without at the same place
                const bool better = best.distance < 0 || d < best.distance - 1 ||
                    (d <= best.distance + 1 && best.net.empty() && slot->item->GetNet());
                if (better) {
                    best.distance = d;
                    best.layerType = l->Type;
                    best.layer = l->LyrName;
                    best.net = slot->item->GetNet() ? StringPtr(static_cast<STRID>(slot->item->GetNet())) : "";
                }
            }
        }
        return best;
    }
    // The pad under the part's pin; distance -1 when the part, its footprint or the pin is not
    // there, or no pad lies within 0.001 inch.
    PadHit PinPad(const std::string& ref, const std::string& pin) const
    {
        const CPartBlock* part = m_table->FindPartBlockByName(ref);
        const CFootPrint* fp = part ? PartFootprint(*part) : nullptr;
        if (!fp)
            return {};
        for (const CPin& p : fp->pins)
            if (p.GetName() == pin) {
                const PadHit hit = PadAt(PlaceFootprintPoint(*part, p.GetLocation(true)));
                return hit.distance >= 0 && hit.distance <= 2540 ? hit : PadHit{};
            }
        return {};
    }
    // Its net; "?" without a pad.
    std::string PinNet(const std::string& ref, const std::string& pin) const
    {
        const PadHit hit = PinPad(ref, pin);
        return hit.distance < 0 ? "?" : hit.net;
    }
    int CountItems(int layerType, int itemType) const
    {
        int count = 0;
        for (int n = 0; n < m_table->GetCount(); ++n) {
            CLayer* l = m_table->GetLayer(n);
            if (!l || !l->HasStorage() || l->Type != layerType)
                continue;
            for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i) {
                CItemSlot* slot = l->GetSlot(i);
                count += slot && slot->HasLiveItem() && slot->item->GetType() == itemType;
            }
        }
        return count;
    }
    std::vector<std::string> LayerNamesOfType(int type) const
    {
        std::vector<std::string> out;
        for (int n = 0; n < m_table->GetCount(); ++n)
            if (const CLayer* l = m_table->GetLayer(n); l && !l->IsUnused() && l->Type == type)
                out.push_back(l->LyrName);
        return out;
    }

    CLayerTable* m_table = nullptr;
    CPartGeometryProvider m_geometry;
};

struct PinCase {
    const char* ref;
    const char* pin;
    const char* net;
};

// Pins of the GenCAD file's $SIGNALS: R1 and R4, R2 and R3, P2 and P3 share a SHAPE each.
const PinCase kGenCadPins[] = {
    {"C1", "1", "Net-(C1-Pad1)"}, {"U1", "6", "Net-(C1-Pad1)"}, {"R1", "1", "Net-(R1-Pad1)"},
    {"R1", "2", "Net-(C2-Pad2)"}, {"R4", "1", "Net-(P1-Pad2)"}, {"R4", "2", "GND"},
    {"R2", "1", "Net-(R2-Pad1)"}, {"R3", "1", "Net-(C2-Pad1)"}, {"P2", "1", "Net-(C2-Pad1)"},
    {"P3", "1", "Net-(C1-Pad1)"}, {"U1", "3", "Net-(R2-Pad1)"}, {"P4", "2", "Net-(P4-Pad2)"},
};

}  // namespace

TEST_F(GeneratedSet, GenCadPartsAllArriveAndStandOnPads)
{
    ASSERT_TRUE(Open(MakeGenCADFormatReader(), "kicad6-ecc83-pp.cad")) << CadsetLog();
    // 15 COMPONENT records
    ASSERT_EQ(m_table->GetPartBlocks().size(), 15u);
    for (const char* ref : {"C1", "C2", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "R1", "R2", "R3", "R4", "U1"})
        EXPECT_NE(m_table->FindPartBlockByName(ref), nullptr) << ref;
    for (const PinCase& c : kGenCadPins)
        EXPECT_NE(PinNet(c.ref, c.pin), "?") << c.ref << "-" << c.pin;
}

// Each pin's net comes from its own component's $SIGNALS node, also where components share a
// SHAPE. Fails before the GenCAD import is mended (issue 93, fault 3): enable it with the mend.
TEST_F(GeneratedSet, GenCadPinsOfSharedShapesTakeTheirOwnNets)
{
    ASSERT_TRUE(Open(MakeGenCADFormatReader(), "kicad6-ecc83-pp.cad")) << CadsetLog();
    for (const PinCase& c : kGenCadPins)
        EXPECT_EQ(PinNet(c.ref, c.pin), c.net) << c.ref << "-" << c.pin;
}

// KiCad writes TRACK and LAYER only where they change: a ROUTE without them continues on the
// previous one's layer with its track. The file's $ROUTES hold 59 LINE records, all on BOTTOM
// (only the first of its eight ROUTEs names the layer).
TEST_F(GeneratedSet, GenCadRoutesWithoutTheirOwnLayerKeepTheirLines)
{
    ASSERT_TRUE(Open(MakeGenCADFormatReader(), "kicad6-ecc83-pp.cad")) << CadsetLog();
    // each LINE an item of its own (a draw, or a polygon of the track's outline); the pads are flashes
    EXPECT_EQ(CountItems(LT_BOTTOM, ITEM_DRAW) + CountItems(LT_BOTTOM, ITEM_ARC) + CountItems(LT_BOTTOM, ITEM_POLY),
              59);
}

// KiCad's microwave demo has four COMPONENT records named "POLY" (its microstrip shapes). None may
// vanish without a word: each arrives as a part, or the log names what was left out.
TEST_F(GeneratedSet, GenCadComponentsOfOneNameAllArriveOrAreSaid)
{
    ASSERT_TRUE(Open(MakeGenCADFormatReader(), "kicad6-microwave.cad")) << CadsetLog();
    const std::string log = CadsetLog();
    EXPECT_TRUE(m_table->GetPartBlocks().size() == 4u || log.find("POLY") != std::string::npos)
        << m_table->GetPartBlocks().size() << " parts; log:\n"
        << log;
}

// The later three take the first free "POLYN<k>", each said once with its file and line.
TEST_F(GeneratedSet, GenCadComponentsOfOneNameArriveUnderNamesOfTheirOwn)
{
    ASSERT_TRUE(Open(MakeGenCADFormatReader(), "kicad6-microwave.cad")) << CadsetLog();
    for (const char* ref : {"POLY", "POLYN1", "POLYN2", "POLYN3"})
        EXPECT_NE(m_table->FindPartBlockByName(ref), nullptr) << ref;
    const std::string log = CadsetLog();
    for (const char* said : {"Component name 'POLY' on line 66 of ", "Component name 'POLY' on line 76 of ",
                             "Component name 'POLY' on line 86 of "}) {
        const std::size_t at = log.find(said);
        ASSERT_NE(at, std::string::npos) << said << "\n" << log;
        EXPECT_EQ(log.find(said, at + 1), std::string::npos) << said;
        EXPECT_NE(log.find("kicad6-microwave.cad is taken by line 56", at), std::string::npos) << log;
    }
}

// A pad whose copper lies off its hole: the pin stays at the hole, the flash keeps the offset the
// PAD's outline gives, turned and mirrored with its part (mirror before rotation). Lengths in the
// file are design units.
TEST_F(GeneratedSet, GenCadPadsOffTheirPinsKeepTheirOffset)
{
    const std::string text = "$HEADER\nGENCAD 1.4\nUNITS USER 2540000\n$ENDHEADER\n"
                             "$PADS\nPAD OFF RECTANGULAR 80000\nRECTANGLE -25000 -130000 110000 180000\n"
                             "PAD DOT ROUND 0\nCIRCLE 30000 20000 25000\n$ENDPADS\n"
                             "$PADSTACKS\nPADSTACK PS 80000\nPAD OFF TOP 0 0\nPAD OFF BOTTOM 0 0\n$ENDPADSTACKS\n"
                             "$SHAPES\nSHAPE S\nPIN 1 PS 0 0 TOP 0 0\nPIN 2 DOT 254000 0 TOP 0 0\n$ENDSHAPES\n"
                             "$COMPONENTS\nCOMPONENT U1\nPLACE 1000000 1000000\nLAYER TOP\nROTATION 90\nSHAPE S 0 0\n"
                             "COMPONENT U2\nPLACE 3000000 1000000\nLAYER BOTTOM\nROTATION 0\nSHAPE S MIRRORX FLIP\n"
                             "$ENDCOMPONENTS\n";
    ASSERT_TRUE(OpenText(MakeGenCADFormatReader(), "offset.cad", text)) << CadsetLog();
    // The pins at the holes; with their transforms at their pads.
    EXPECT_EQ(PinPoint("U1", "1", false), TPt<int>(1000000, 1000000));
    EXPECT_EQ(PinPoint("U1", "2", false), TPt<int>(1000000, 1254000));
    EXPECT_EQ(PinPoint("U2", "1", false), TPt<int>(3000000, 1000000));
    EXPECT_EQ(PinPoint("U2", "2", false), TPt<int>(3254000, 1000000));
    EXPECT_EQ(PinPoint("U1", "1", true), TPt<int>(1040000, 1030000));
    EXPECT_EQ(PinPoint("U1", "2", true), TPt<int>(980000, 1284000));
    EXPECT_EQ(PinPoint("U2", "1", true), TPt<int>(3030000, 1040000));
    EXPECT_EQ(PinPoint("U2", "2", true), TPt<int>(3284000, 980000));
    struct Case {
        const char* what;
        int layerType;
        TPt<int> centre;
        int width, height;
    };
    const Case cases[] = {
        // (30000, -40000) turned a quarter: (40000, 30000); the rectangle turns with it
        {"U1-1 top", LT_TOP, TPt<int>(1040000, 1030000), 180000, 110000},
        {"U1-1 bottom", LT_BOTTOM, TPt<int>(1040000, 1030000), 180000, 110000},
        // (30000, 20000) turned: (-20000, 30000)
        {"U1-2", LT_TOP, TPt<int>(980000, 1284000), 50000, 50000},
        // MIRRORX: y mirrored
        {"U2-1", LT_BOTTOM, TPt<int>(3030000, 1040000), 110000, 180000},
        {"U2-1 other side", LT_TOP, TPt<int>(3030000, 1040000), 110000, 180000},
        {"U2-2", LT_BOTTOM, TPt<int>(3284000, 980000), 50000, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TRct<int>> box = FlashCentredAt(c.layerType, c.centre, 2);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->x2 - box->x1, c.width);
        EXPECT_EQ(box->y2 - box->y1, c.height);
    }
    // Nothing is left at the pins themselves.
    for (int side : {LT_TOP, LT_BOTTOM})
        for (const TPt<int>& pin : {TPt<int>(1000000, 1000000), TPt<int>(3000000, 1000000)})
            EXPECT_FALSE(FlashCentredAt(side, pin, 2)) << pin.x;
    // The holes stay at the pins.
    std::vector<TPt<int>> holes;
    for (int n = 0; n < m_table->GetCount(); ++n) {
        CLayer* l = m_table->GetLayer(n);
        if (!l || !l->HasStorage() || l->Type != LT_NC)
            continue;
        for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i)
            if (CItemSlot* slot = l->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_DRILL)
                holes.push_back(slot->item->GetLocation());
    }
    std::sort(holes.begin(), holes.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x < b.x; });
    EXPECT_EQ(holes, (std::vector<TPt<int>>{TPt<int>(1000000, 1000000), TPt<int>(3000000, 1000000)}));
}

// KiCad's TO-92_HandSolder: each pad's copper 0.4 mm off its hole. The pins stand where the
// position file puts the parts (pin 1 at the part), the pads where KiCad's own Gerber flashes them.
// Pin 1's rectangle gives its pin the offset as its transform; the rounded pads of pins 2 and 3
// are outlines drawn off their pins' points, which stay at the holes
// (complex_hierarchy-F_Cu.gbr of the same board: Q1's at X131445000Y-115716000, X132715000Y-113646000
// and X133985000Y-115716000, Q3's turned half a turn at X151765000Y-123425000...). 1.1 x 1.8 mm
// pads; the design's unit is 10 nm.
TEST_F(GeneratedSet, GenCadHandSolderPadsLieWhereKiCadFlashesThem)
{
    ASSERT_TRUE(Open(MakeGenCADFormatReader(), "kicad6-complex_hierarchy.cad")) << CadsetLog();
    struct Case {
        const char* ref;
        const char* pin;
        TPt<int> pin_at;
        TPt<int> pad_at;
        bool offsetPin;  // the pin's transform reaches the pad
    };
    const Case cases[] = {
        {"Q1", "1", TPt<int>(13144500, -11531600), TPt<int>(13144500, -11571600), true},
        {"Q1", "2", TPt<int>(13271500, -11404600), TPt<int>(13271500, -11364600), false},
        {"Q1", "3", TPt<int>(13398500, -11531600), TPt<int>(13398500, -11571600), false},
        {"Q3", "1", TPt<int>(15176500, -12382500), TPt<int>(15176500, -12342500), true},
        {"Q3", "3", TPt<int>(14922500, -12382500), TPt<int>(14922500, -12342500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ref) + "-" + c.pin);
        const TPt<int> pin = PinPoint(c.ref, c.pin, false);
        EXPECT_NEAR(pin.x, c.pin_at.x, 10);
        EXPECT_NEAR(pin.y, c.pin_at.y, 10);
        const TPt<int> bound = PinPoint(c.ref, c.pin, true), want = c.offsetPin ? c.pad_at : c.pin_at;
        EXPECT_NEAR(bound.x, want.x, 10);
        EXPECT_NEAR(bound.y, want.y, 10);
        for (int side : {LT_TOP, LT_BOTTOM}) {
            const std::optional<TRct<int>> box = FlashCentredAt(side, c.pad_at, 100);
            ASSERT_TRUE(box) << "side " << side;
            EXPECT_NEAR(box->x2 - box->x1, 110000, 100);
            EXPECT_NEAR(box->y2 - box->y1, 180000, 100);
            // nothing centred on the hole
            EXPECT_FALSE(FlashCentredAt(side, c.pin_at, 100)) << "side " << side;
        }
    }
}

TEST_F(GeneratedSet, PadsPartsAllArriveAtTheirPlaces)
{
    ASSERT_TRUE(Open(MakePadsFormatReader(), "pcbrnd-ecc83-pp.asc")) << CadsetLog();
    ASSERT_EQ(m_table->GetPartBlocks().size(), 15u);
    // *PART* U1 subc_4 149.2250 22.8600 (mm, the design's units 100,000 a millimetre)
    const CPartBlock* u1 = m_table->FindPartBlockByName("U1");
    ASSERT_NE(u1, nullptr);
    EXPECT_NEAR(u1->Location.x, 14922500, 10);
    EXPECT_NEAR(u1->Location.y, 2286000, 10);
}

// The file's routing layers 1 and 2 are top_cu and bottom_cu; no other copper layer is made,
// and the through-hole pads (stack levels -2 and 0) lie on them. (pcb-rnd's *SIGNAL* sections
// name no pins: the file carries no net to compare.) Fails before the PADS import puts those
// pads on the file's own layers (issue 93, fault 7): enable it with the mend.
TEST_F(GeneratedSet, PadsPadsLieOnTheFilesRoutingLayers)
{
    ASSERT_TRUE(Open(MakePadsFormatReader(), "pcbrnd-ecc83-pp.asc")) << CadsetLog();
    EXPECT_EQ(LayerNamesOfType(LT_TOP), std::vector<std::string>{"top_cu"});
    EXPECT_EQ(LayerNamesOfType(LT_BOTTOM), std::vector<std::string>{"bottom_cu"});
    for (const char* ref : {"C1", "R1", "R4", "P2", "U1"}) {
        const PadHit hit = PinPad(ref, "1");
        EXPECT_GE(hit.distance, 0) << ref;
        EXPECT_TRUE(hit.layer == "top_cu" || hit.layer == "bottom_cu") << ref << " on " << hit.layer;
    }
}

// Every pin of the file's two-pin parts stands on a pad of its own: pin 2's stack is the decal's
// second PAD group ("PAD 2 2", a round pad where pin 1 has a square one).
TEST_F(GeneratedSet, PadsEveryPinStandsOnItsPad)
{
    ASSERT_TRUE(Open(MakePadsFormatReader(), "pcbrnd-ecc83-pp.asc")) << CadsetLog();
    for (const char* ref : {"C1", "C2", "R1", "R4", "P2", "P3", "P4"})
        for (const char* pin : {"1", "2"})
            EXPECT_GE(PinPad(ref, pin).distance, 0) << ref << "-" << pin;
}
