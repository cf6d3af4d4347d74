// The external-net model, its External Net layer and the design-file section body.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ExternalNetFixture.h"
#include "model/Browse.h"
#include "netlist/external/ExternalNetData.h"
#include "platform/UiPort.h"

namespace {

// A point not yet in a net, for AddPt, which takes it over. Height 0 leaves the pad described by
// its width alone.
std::unique_ptr<CExternalNetPt> ExNetPoint(int x, int y, int side, int width, int height = 0)
{
    auto p = std::make_unique<CExternalNetPt>();
    p->location = TPt<int>(x, y);
    p->side = side;
    p->padWidth = width;
    p->padHeight = height;
    return p;
}

// ExNetLines of a text as a line source.
class ExNetLines {
public:
    explicit ExNetLines(const std::string& text) : m_in(text) {}
    // The reader pulls the text line by line through this callback, which returns false at the
    // end. The callback holds this, so the object must outlive the reading. An empty text gives no
    // line at all.
    ExNetLineSource Source()
    {
        return [this](std::string& line) { return static_cast<bool>(std::getline(m_in, line)); };
    }

private:
    std::istringstream m_in;
};

// True when the body reads without error. Nets read before an error stay in nets, so tests can
// check both.
bool ReadExNetBody(CExternalNets& nets, const std::string& body)
{
    ExNetLines lines(body);
    return ReadExternalNetData(nets, lines.Source());
}

using ExternalNetModelTest = ExternalNetTest;

// The text is split at its last '(' and the pin runs to the last ')'. (P10-P(D11)) thus gives the
// reference (P10-P and the pin D11), and joining them restores the text. If either half is empty,
// neither is set.
TEST_F(ExternalNetModelTest, ReferenceAndPinTextsReadBackAsWritten)
{
    struct Case {
        const char* text;
        const char* reference;
        const char* pin;
    };
    const Case cases[] = {
        {"U1(2)", "U1", "2"},
        {"(P10-P(D11))", "(P10-P", "D11)"},  // a reference that opens a parenthesis of its own
        {"U1(A)(3)", "U1(A)", "3"},
        {"U1(2)x", "U1", "2"},  // what follows the last ')' is not the pin's
        {"(5)", "", ""},        // no reference: nothing
        {"U1()", "", ""},       // no pin: nothing
        {"U1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CExternalNetPt pt;
        pt.SetRefPin(c.text);
        EXPECT_STREQ(pt.reference ? StringPtr(pt.reference) : "", c.reference);
        EXPECT_STREQ(pt.pin ? StringPtr(pt.pin) : "", c.pin);
        if (*c.reference) {
            CExternalNetPt again;
            // Compared through GetRefPin(), not with the input: U1(2)x comes back as U1(2), and
            // from there the form must be stable.
            again.SetRefPin(pt.GetRefPin());
            EXPECT_EQ(again.GetRefPin(), pt.GetRefPin());
        }
    }
}

// With both sizes given, the result is their mean in integer arithmetic: (100 + 61) / 2 = 80.
TEST_F(ExternalNetModelTest, PadSizeOfWidthHeightAndBoth)
{
    struct Case {
        int w, h, size;
    } cases[] = {{100, 0, 100}, {0, 60, 60}, {100, 61, 80}};
    for (const Case& c : cases) {
        CExternalNetPt p;
        p.padWidth = c.w;
        p.padHeight = c.h;
        EXPECT_EQ(p.GetPadSize(), c.size) << c.w << "/" << c.h;
    }
}

// Rotations are in thousandths of a degree, so 90000 swaps the half sizes 50 and 20. Height 0
// means as high as wide: the square of 100 at 45000 has a half diagonal of 70.7, rounded out to
// 71, hence 929 to 1071 around x 1000.
TEST_F(ExternalNetModelTest, PadRectangleTurnsWithThePadAndACopyHasNoHighlight)
{
    struct Case {
        int w, h, rotation;
        TRct<int> rect;
    } cases[] = {
        {100, 40, 0, {950, 1980, 1050, 2020}},
        {100, 40, 90000, {980, 1950, 1020, 2050}},
        {100, 0, 45000, {929, 1929, 1071, 2071}},
        {0, 0, 0, {1000, 2000, 1000, 2000}},
    };
    for (const Case& c : cases) {
        CExternalNetPt p;
        p.location = TPt<int>(1000, 2000);
        p.padWidth = c.w;
        p.padHeight = c.h;
        p.padRotation = c.rotation;
        EXPECT_EQ(p.GetPadRect(), c.rect) << c.w << "/" << c.h << " at " << c.rotation;
    }
    // No External Net layer: nothing is highlighted.
    CExternalNetPt p;
    p.Highlight(*m_design);
    EXPECT_FALSE(p.IsHighlighted());
    p.highlight.on = true;
    p.highlight.slot = 3;
    // The highlight stays with the original: a copy starts without one, and operator== leaves it
    // out of the compare.
    CExternalNetPt copy = p;
    EXPECT_FALSE(copy.IsHighlighted());
    EXPECT_EQ(copy.highlight.slot, -1);
    EXPECT_TRUE(copy == p);
    // Slot 3 was made up for this test and has no drawn item, so it is taken back before p is
    // destroyed.
    p.highlight.slot = -1;
}

TEST_F(ExternalNetModelTest, NetAddedTwiceByNameIsOneNetCoveringBoth)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AddPt(ExNetPoint(10, 20, 1, 100), StringId("A"));
    nets->AddPt(ExNetPoint(-30, 50, 3, 100), StringId("A"));
    ASSERT_EQ(nets->Nets().size(), 1u);
    EXPECT_EQ(nets->Nets()[0]->points.size(), 2u);
    // The extents join the locations and ignore the pads: a pad 100 wide at x -30 would otherwise
    // reach to -80.
    EXPECT_EQ(nets->extents.x1, -30);
    EXPECT_EQ(nets->extents.y1, 20);
    EXPECT_EQ(nets->extents.x2, 10);
    EXPECT_EQ(nets->extents.y2, 50);
    EXPECT_EQ(Name(nets->Nets()[0]->points[1]->netName), "A");
}

TEST_F(ExternalNetModelTest, RenamedNetIsFoundByItsNewNameOnly)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AddPt(ExNetPoint(0, 0, 1, 100), StringId("ALIAS1"));
    nets->AddPt(ExNetPoint(5, 0, 1, 100), StringId("B"));
    // The new name has to reach the lookup by name and the copies of the name in the net's points,
    // while the net keeps its place in the list.
    nets->RenameNet(*nets->FindNet(StringId("ALIAS1")), StringId("FULL_NAME"));
    EXPECT_EQ(nets->FindNet(StringId("ALIAS1")), nullptr);
    ASSERT_NE(nets->FindNet(StringId("FULL_NAME")), nullptr);
    EXPECT_EQ(Name(nets->FindNet(StringId("FULL_NAME"))->points[0]->netName), "FULL_NAME");
    // The list keeps its order.
    EXPECT_EQ(NetNames(*nets), (std::vector<std::string>{"FULL_NAME", "B"}));
}

// Import layer numbers count from 1 and there is an entry 0 besides, so two copper layers give
// three entries with Bottom at 2. Asking for 5 grows the table to entries 0..5 and leaves 3 and 4
// null.
TEST_F(ExternalNetModelTest, BottomImportLayerBeyondTheTableGrowsIt)
{
    MakeDesign(2);
    CExternalNets* nets = CreateExternalNets();
    ASSERT_EQ(nets->GetImportLayerCount(), 3);
    nets->SetBottomImportLayer(5);
    ASSERT_EQ(nets->GetImportLayerCount(), 6);
    EXPECT_EQ(nets->GetImportLayer(3), nullptr);
    EXPECT_EQ(nets->GetImportLayer(4), nullptr);
    EXPECT_EQ(nets->GetImportLayer(5), m_design->FindLayerByType(LT_BOTTOM));
    // A number the table already gives the Bottom layer changes nothing; 0 neither.
    nets->SetBottomImportLayer(2);
    nets->SetBottomImportLayer(0);
    EXPECT_EQ(nets->GetImportLayerCount(), 6);
}

TEST_F(ExternalNetModelTest, BottomImportLayerInsideShiftsTheLayersBetween)
{
    MakeDesign(6);
    CExternalNets* nets = CreateExternalNets();
    // Bottom at 6 of 7 entries: not in 2..count-2, so entry 4 becomes the Bottom layer alone.
    nets->SetBottomImportLayer(4);
    // Import number 4 now gives the layer of index 5, while its neighbour 3 still gives index 2,
    // the usual difference of one. Nothing between them was shifted in this case.
    EXPECT_EQ(nets->GetImportLayer(4), Layer(5));
    EXPECT_EQ(nets->GetImportLayer(3), Layer(2));
}

// Sizes share a code up to a difference of 5080 inclusive. The compare is with the size that made
// the code, not with a later pad that joined it: d at 15081 is 1 from b but 5081 from a, and gets
// a code of its own.
TEST_F(ExternalNetModelTest, PadsWithin5080ShareADCodeAcrossNets)
{
    CExternalNets* nets = CreateExternalNets();
    CExternalNetPt* a = nets->AddPt(ExNetPoint(0, 0, 1, 10000), StringId("A"));
    CExternalNetPt* b = nets->AddPt(ExNetPoint(100, 0, 1, 15080), StringId("B"));
    CExternalNetPt* c = nets->AddPt(ExNetPoint(200, 0, 1, 10000), StringId("C"));
    CExternalNetPt* d = nets->AddPt(ExNetPoint(300, 0, 1, 15081), StringId("C"));
    CExternalNetPt* e = nets->AddPt(ExNetPoint(400, 0, 3, 10000), StringId("C"));
    ASSERT_TRUE(AssignExternalNetDCodes(*nets, *m_design));
    EXPECT_EQ(a->layerDCode, b->layerDCode);
    EXPECT_EQ(a->layerDCode, c->layerDCode);
    EXPECT_NE(a->layerDCode, d->layerDCode);
    EXPECT_NE(a->layerDCode, e->layerDCode);  // another side
    EXPECT_GE(a->layerDCode, kFirstHiddenDCode);
    CAperture* ap = m_design->GetApertureList()->GetAt(a->layerDCode);
    ASSERT_NE(ap, nullptr);
    EXPECT_TRUE(ap->HasFlag(kExNetApertureFlag));
}

// The segment D-code is written into the design file: it does not follow the hidden pads made
// before the nets (a reopened design makes its footprints' pads first), and the one a file names
// is kept when it is free.
TEST_F(ExternalNetModelTest, SegmentDCodeIsTheFilesOrTheLastFreeHiddenOne)
{
    CApertureList& aps = *m_design->GetApertureList();
    const struct {
        int wanted;  // the nets' D-code before (as read from a file); -1 none
        bool padBefore;  // a hidden pad is made first
        int wantedTaken;  // a hidden aperture at this D-code; -1 none
        int expected;
    } cases[] = {
        {-1, false, -1, kLastHiddenDCode},
        {-1, true, -1, kLastHiddenDCode},
        {-1, false, kLastHiddenDCode, kLastHiddenDCode - 1},
        {12345, true, -1, 12345},
        {12345, false, 12345, kLastHiddenDCode},
        {20, false, -1, kLastHiddenDCode},  // not a hidden D-code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted << " " << c.padBefore << " " << c.wantedTaken);
        // The rows share one aperture list; without this, a code taken in one row would change the
        // result of the next.
        aps.Clear(false);
        if (c.padBefore) {
            // Hidden pads are numbered from the first hidden code and segments from the last one
            // downward, so making a pad first leaves the segment code as it was.
            EXPECT_EQ(aps.AddHiddenShape(ApShapeRound, 500, 0, 1, -1, false), kFirstHiddenDCode);
        }
        if (c.wantedTaken >= 0) {
            ASSERT_TRUE(aps.SetShape(c.wantedTaken, ApShapeRound, 700, 0, 1, -1));
        }
        CExternalNets* nets = CreateExternalNets();
        // Set before the assignment, as if read from a file. 12345 is kept when free and gives way
        // to the last free hidden code when taken; 20 lies outside the hidden range and is
        // ignored.
        nets->segmentDCode = c.wanted;
        ASSERT_TRUE(AssignExternalNetDCodes(*nets, *m_design));
        EXPECT_EQ(nets->segmentDCode, c.expected);
        const CAperture* ap = aps.GetAt(nets->segmentDCode);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), ApShapeRound);
        EXPECT_EQ(ap->GetWidth(), 0);
        EXPECT_TRUE(ap->HasFlag(kExNetApertureFlag));
        EXPECT_TRUE(ap->IsHidden());
        DeleteExternalNets();
    }
}

TEST_F(ExternalNetModelTest, LayerItemsCarryFlagsPropertiesAndTheirNet)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AddPt(ExNetPoint(0, 0, ExNetThrough, 1000), StringId("A"));
    CExternalNetPt* inner = nets->AddPt(ExNetPoint(10, 0, ExNetInner, 1000), StringId("A"));
    // Points and segments name their layer by its ID, not by its index. ID 0 means no layer.
    inner->layerId = Layer(1)->ID;
    auto seg = std::make_unique<CExternalNetSeg>();
    seg->end = TPt<int>(500, 0);
    seg->layerId = Layer(0)->ID;
    nets->AddSeg(std::move(seg), StringId("B"));
    auto hidden = std::make_unique<CExternalNetSeg>();
    hidden->end = TPt<int>(0, 500);
    nets->AddSeg(std::move(hidden), StringId("B"));  // layer id 0: not drawn
    CLayer* layer = m_design->GetFreeLayer(true);
    layer->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    EXPECT_EQ(CountItems(layer), 3);
    CDbItem* through = layer->GetItem(0);
    ASSERT_NE(through, nullptr);
    // A through point carries both bits of 0x30000, an inner one neither. The inner point's layer
    // is kept as a property of the item instead.
    EXPECT_EQ(through->GetFlags() & 0x30000u, 0x30000u);
    EXPECT_EQ(through->GetNet(), StringId("A"));
    CDbItem* innerItem = layer->GetItem(1);
    EXPECT_EQ(innerItem->GetFlags() & 0x30000u, 0u);
    EXPECT_EQ(innerItem->GetPropertyList()->Find(ExNetLayerPropName())->GetInteger(),
              static_cast<int32_t>(Layer(1)->ID));
    EXPECT_EQ(nets->FindPtOfLayerItem(*innerItem), inner);
    EXPECT_TRUE(ValidateExternalNetLayer(*m_design));
    // The item filter of scans: an inner point shows with its layer.
    Layer(1)->Visibility = 0;
    EXPECT_FALSE(IsExternalNetItemShown(*m_design, *innerItem));
    // The through point stays shown because other copper layers are still visible; the inner one
    // went with its own layer.
    EXPECT_TRUE(IsExternalNetItemShown(*m_design, *through));
}

TEST_F(ExternalNetModelTest, DeletingClearsTheLayerWithoutRecursing)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AddPt(ExNetPoint(0, 0, ExNetTop, 1000), StringId("A"));
    CLayer* layer = m_design->GetFreeLayer(true);
    layer->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    // Read before the delete, which frees the point along with its net.
    const int d = nets->Nets()[0]->points[0]->layerDCode;
    // Clearing the layer releases the nets through the port, which finds a delete running.
    DeleteExternalNets();
    EXPECT_EQ(GetExternalNets(), nullptr);
    // Deleting also undoes what BuildExternalNetLayer made: the items, the layer type and the
    // hidden aperture. The old nets pointer is dangling from here, so the checks go through the
    // design.
    EXPECT_EQ(CountItems(layer), 0);
    EXPECT_NE(layer->Type, LT_EXTERNAL_NET);
    EXPECT_FALSE(m_design->GetApertureList()->IsDefined(d, true));
    // And clearing an External Net layer from outside deletes them once.
    nets = CreateExternalNets();
    // The delete above took the type away. It is set again because the type is what makes Clear()
    // release the nets.
    layer->Type = LT_EXTERNAL_NET;
    layer->Clear(false);
    EXPECT_EQ(GetExternalNets(), nullptr);
}

// OffsetExternalNets works on the installed nets, so they come from CreateExternalNets(). AddPt,
// AddSeg and AddPoly return plain pointers to objects the nets own, which stay valid through the
// shift.
TEST_F(ExternalNetModelTest, OffsetMovesPointsSegmentsPolygonsAndShorts)
{
    CExternalNets* nets = CreateExternalNets();
    CExternalNetPt* p = nets->AddPt(ExNetPoint(1, 2, 1, 100), StringId("A"));
    auto seg = std::make_unique<CExternalNetSeg>();
    seg->start = TPt<int>(0, 0);
    seg->end = TPt<int>(10, 0);
    CExternalNetSeg* s = nets->AddSeg(std::move(seg), StringId("A"));
    auto poly = std::make_unique<CExternalNetPoly>();
    poly->AddLineTo(TPt<int>(0, 0));
    poly->AddLineTo(TPt<int>(10, 0));
    poly->AddLineTo(TPt<int>(10, 10));
    CExternalNetPoly* pg = nets->AddPoly(std::move(poly), StringId("A"));
    nets->LegalShorts().push_back(std::make_unique<CLegalNetShort>(CLegalNetShort{TPt<int>(5, 5), {}}));
    OffsetExternalNets(100, -100);
    EXPECT_EQ(p->location, TPt<int>(101, -98));
    EXPECT_EQ(s->end, TPt<int>(110, -100));
    EXPECT_EQ(pg->outline.GetCrn(2).Loc(), TPt<int>(110, -90));
    EXPECT_EQ(nets->LegalShorts()[0]->location, TPt<int>(105, -95));
}

// In these rows the merge never enlarges a pad. Width and height are compared separately when both
// pads have a height and the rotations agree: 100 x 50 with 80 x 60 gives 80 x 50. Otherwise the
// smallest size present becomes the width and the height is 0: with one of the same two pads
// turned by 90 degrees, the result is 50.
TEST_F(ExternalNetModelTest, MergePadSizeByTheRecordsHeights)
{
    struct Case {
        int w, h, rot, mw, mh, mrot, ew, eh;
    } cases[] = {
        {100, 50, 0, 80, 60, 0, 80, 50},  // both with heights, same rotation
        {100, 50, 0, 80, 60, 90000, 50, 0},  // rotations differ
        {100, 0, 0, 80, 60, 0, 60, 0},  // the record has a height
        {100, 50, 0, 80, 0, 0, 50, 0},  // the point has one
        {100, 0, 0, 80, 0, 0, 80, 0},  // neither
        {100, 0, 0, 0, 0, 0, 100, 0},  // no width: nothing
    };
    for (const Case& c : cases) {
        CExternalNetPt p;
        p.padWidth = c.w;
        p.padHeight = c.h;
        p.padRotation = c.rot;
        p.MergePadSize(c.mw, c.mh, c.mrot);
        EXPECT_EQ(p.padWidth, c.ew) << c.mw << "x" << c.mh;
        EXPECT_EQ(p.padHeight, c.eh) << c.mw << "x" << c.mh;
    }
}

// ---- the section body

using ExternalNetSectionTest = ExternalNetTest;

TEST_F(ExternalNetSectionTest, HeaderAndEndAloneGiveNoNets)
{
    CExternalNets* nets = CreateExternalNets();
    // The header is six numbers, the last being the segment D-code, here -1 for none.
    ASSERT_TRUE(ReadExNetBody(*nets, "0 0 0 0 0 -1\n$End\n"));
    EXPECT_TRUE(nets->Nets().empty());
    EXPECT_EQ(nets->segmentDCode, -1);
}

TEST_F(ExternalNetSectionTest, NegativeNumbersAreEightHexDigits)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AddPt(ExNetPoint(-1, -2, 1, 100), StringId("A"));
    // true writes the body although the design has no External Net layer; with false it would be
    // empty.
    const std::string body = WriteExternalNetData(*nets, true);
    // Coordinates and sizes are in hex: -1 becomes ffffffff and the width 100 becomes 64, while
    // the D-code stays a decimal -1. Reading has to turn the eight digits back into a negative
    // int.
    EXPECT_NE(body.find("P1 ffffffff fffffffe 64 0 -1 1 0 0 0"), std::string::npos) << body;
    CExternalNets back(m_design);
    // back is a second, local set on the same design beside the installed one, so it is not made
    // the owner of the External Net layer.
    back.ownsLayer = false;
    ASSERT_TRUE(ReadExNetBody(back, body + "$End\n"));
    EXPECT_EQ(back.Nets()[0]->points[0]->location, TPt<int>(-1, -2));
}

TEST_F(ExternalNetSectionTest, NetShortTextGivesOneLegalShortOfThreeNames)
{
    CExternalNets* nets = CreateExternalNets();
    // Stops before the record's last number so that three lengths can be tried. 64 c8 is the
    // location in hex, 100 and 200, and the colons part the names of the short.
    const std::string p2 =
        "P2 7 64 c8 10 0 Round 1 1 0 0 0 0 1 Y N \" \" \" \" \" \" 4 \" \" \"NET_SHORT = A:B:C\" N N";
    ASSERT_TRUE(ReadExNetBody(*nets, "0 0 0 0 0 -1\nE \"N1\" \"\" N\n" + p2 + " 0\n"));
    ASSERT_EQ(nets->LegalShorts().size(), 1u);
    const CLegalNetShort& s = *nets->LegalShorts()[0];
    EXPECT_EQ(s.location, TPt<int>(0x64, 0xc8));
    ASSERT_EQ(s.nets.size(), 3u);
    EXPECT_EQ(Name(s.nets[0]), "A");
    EXPECT_EQ(Name(s.nets[2]), "C");
    // The short is kept twice: in the list with its names, and as a mark on its point.
    EXPECT_TRUE(nets->Nets()[0]->points[0]->legalShort);
    EXPECT_TRUE(nets->Nets()[0]->points[0]->physicalNet);

    // Without its last number the record reads; without the last two it does not.
    CExternalNets shorter(m_design);
    shorter.ownsLayer = false;
    EXPECT_TRUE(ReadExNetBody(shorter, "0 0 0 0 0 -1\nE \"N1\" \"\" N\n" + p2 + "\n"));
    CExternalNets tooShort(m_design);
    tooShort.ownsLayer = false;
    EXPECT_FALSE(ReadExNetBody(tooShort, "0 0 0 0 0 -1\nE \"N1\" \"\" N\n" + p2.substr(0, p2.size() - 2) + "\n"));
}

// The rows pair the result with the number of nets kept, since a failure does not undo what was
// read before it. A net record must come before its points, a $ line other than $End is an error,
// and the end of the file serves as well as $End. A P1 record reads with eight numbers and no
// texts, but not with seven.
TEST_F(ExternalNetSectionTest, RecordsBeforeANetOrUnknownFailAndEndOfFileKeepsWhatWasRead)
{
    struct Case {
        const char* body;
        bool ok;
        std::size_t nets;
    } cases[] = {
        {"0 0 0 0 0 -1\nP1 0 0 64 0 -1 1 0 0 0 \"\" \"\"\n", false, 0},
        {"0 0 0 0 0 -1\nE \"A\" \"\" N\nQ what\n", false, 1},
        {"0 0 0 0 0 -1\nE \"A\" \"\" N\n$Other\n", false, 1},
        {"0 0 0 0 0\n", false, 0},
        {"0 0 0 0 0 -1\nE \"A\" \"\" N\nP1 0 0 64 0 -1 1 0 0 0 \"\" \"\"\n", true, 1},
        {"0 0 0 0 0 -1\nE \"A\" \"\" N\nS1 0 0 64 0 -1 1 0 Y\n", false, 1},
        {"0 0 0 0 0 -1\nE \"A\" \"\" N\nP1 0 0 64 0 -1 1 0 0\n", true, 1},
        {"0 0 0 0 0 -1\nE \"A\" \"\" N\nP1 0 0 64 0 -1 1 0\n", false, 1},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        CExternalNets nets(m_design);
        nets.ownsLayer = false;
        EXPECT_EQ(ReadExNetBody(nets, c.body), c.ok) << c.body;
        EXPECT_EQ(nets.Nets().size(), c.nets) << c.body;
    }
}

TEST_F(ExternalNetSectionTest, EveryRecordFormReadsBackEqual)
{
    CExternalNets* nets = CreateExternalNets();
    nets->highlightCounter = 3;
    // The name holds a blank, a double quote, an apostrophe and a backslash, which must not end
    // the quoted text early when it is read back.
    nets->AddPt(ExNetPoint(1, 2, 1, 300, 200), StringId("A b\"c'd\\e"));
    CExternalNet* a = nets->Nets()[0].get();
    a->internalNet = StringId("INT 1");
    a->split = true;
    // A point whose internal net is written as "" takes the net's own on reading, so both cases
    // are tried: the same name here and the differing OTHER below.
    a->points[0]->internalNet = a->internalNet;
    a->points[0]->SetRefPin("U 1(P\"2)");
    CExternalNetPt* access = nets->AddPt(ExNetPoint(5, 6, 2, 100), StringId("A b\"c'd\\e"));
    access->layerId = Layer(1)->ID;
    access->layerIndex = 2;
    access->SetAccess(3, TPt<int>(7, 8));
    access->internalNet = StringId("OTHER");
    CExternalNetPt* phy = nets->AddPt(ExNetPoint(-9, 10, 3, 50, 60), StringId("B"));
    phy->physicalNet = phy->accessPresent = true;
    phy->uniqueId = 77;
    phy->padShape = 2;
    phy->textA = StringId("with \"quote\" and blank");
    phy->textB = StringId("tb");
    phy->numberB = 12;
    phy->flagB = true;
    auto seg = std::make_unique<CExternalNetSeg>();
    seg->start = TPt<int>(-5, 0);
    seg->end = TPt<int>(5, 5);
    seg->layerIndex = 1;
    seg->layerId = Layer(0)->ID;
    seg->flag1 = true;
    nets->AddSeg(std::move(seg), StringId("B"));
    auto poly = std::make_unique<CExternalNetPoly>();
    poly->layerIndex = 1;
    poly->layerId = Layer(0)->ID;
    poly->AddLineTo(TPt<int>(0, 0));
    poly->AddLineTo(TPt<int>(100, 0));
    poly->AddArcTo(TPt<int>(150, 50), TPt<int>(100, 100));
    // The calls below with index 0 add to this void, those without an index to the outline.
    // Finish() follows the last corner of both.
    poly->voids.emplace_back();
    poly->AddLineTo(TPt<int>(10, 10), 0);
    poly->AddLineTo(TPt<int>(20, 10), 0);
    poly->AddLineTo(TPt<int>(20, 20), 0);
    poly->Finish();
    nets->AddPoly(std::move(poly), StringId("B"));

    const std::string first = WriteExternalNetData(*nets, true);
    CExternalNets back(m_design);
    back.ownsLayer = false;
    ASSERT_TRUE(ReadExNetBody(back, first + "$End\n")) << first;
    // Equal texts show that reading loses nothing the writer puts out, but not that the writer
    // puts out everything. The field checks below cover some of that.
    EXPECT_EQ(WriteExternalNetData(back, true), first);
    ASSERT_EQ(back.Nets().size(), 2u);
    EXPECT_EQ(Name(back.Nets()[0]->name), "A b\"c'd\\e");
    EXPECT_EQ(back.Nets()[0]->points[0]->GetRefPin(), "U 1(P\"2)");
    EXPECT_EQ(Name(back.Nets()[0]->points[0]->internalNet), "INT 1");
    EXPECT_EQ(Name(back.Nets()[1]->points[0]->textA), "with \"quote\" and blank");
    EXPECT_EQ(back.Nets()[1]->points[0]->padShape, 2);
    EXPECT_EQ(back.Nets()[1]->polygons[0]->voids.size(), 1u);
    // No External Net layer: nothing to write.
    EXPECT_EQ(WriteExternalNetData(*nets, false), "");
}

// A reader that trimmed its texts would turn these nets into unnamed ones.
TEST_F(ExternalNetSectionTest, NetsNamedByBlanksReadBackNamed)
{
    // Only "" is no name; a net or internal net named by blanks keeps them, in both net records.
    for (const char* name : {" ", "  "}) {
        CExternalNets* nets = CreateExternalNets();
        nets->AddPt(ExNetPoint(1, 2, 1, 100), StringId(name));
        nets->Nets()[0]->internalNet = StringId(name);
        const std::string first = WriteExternalNetData(*nets, true);
        CExternalNets back(m_design);
        back.ownsLayer = false;
        ASSERT_TRUE(ReadExNetBody(back, first + "$End\n")) << first;
        ASSERT_EQ(back.Nets().size(), 1u);
        EXPECT_EQ(Name(back.Nets()[0]->name), name);
        EXPECT_EQ(Name(back.Nets()[0]->internalNet), name);
        EXPECT_EQ(WriteExternalNetData(back, true), first);
        DeleteExternalNets();
    }
    CExternalNets old(m_design);
    old.ownsLayer = false;
    // The older form has the texts on lines of their own, here after a blank that is not part of
    // the name. " " stays a name, while "" gives id 0.
    ASSERT_TRUE(ReadExNetBody(old, "0 0 0 0 0 -1\nExtNet\n \" \"\n \"\"\n N\n"));
    ASSERT_EQ(old.Nets().size(), 1u);
    EXPECT_EQ(Name(old.Nets()[0]->name), " ");
    EXPECT_EQ(old.Nets()[0]->internalNet, 0u);
}

TEST_F(ExternalNetSectionTest, APolygonBlockCutShortIsKeptAsItsEndWouldMakeIt)
{
    // A void of two corners whose last is an arc: closing the contour drops the arc it cannot be.
    const std::string poly = "0 0 0 0 0 -1\nE \"A\" \"\" N\nPoly 1\n3 Y N\n0 0 N N\n64 0 N N\n64 64 N N\n"
                             "2 Y Y\na a N N\nb b Y Y\n";
    for (const std::string& body : {poly, poly + "EndPoly\n"}) {
        CExternalNets nets(m_design);
        nets.ownsLayer = false;
        // The result is left unchecked, because what counts is the polygon kept. Both bodies, with
        // and without EndPoly, must leave exactly one.
        ReadExNetBody(nets, body);
        ASSERT_EQ(nets.Nets().size(), 1u);
        ASSERT_EQ(nets.Nets()[0]->polygons.size(), 1u);
        const std::string first = WriteExternalNetData(nets, true);
        CExternalNets back(m_design);
        back.ownsLayer = false;
        // What was kept has to be complete enough to write a body that reads without error and
        // then gives the same text again.
        ASSERT_TRUE(ReadExNetBody(back, first + "$End\n")) << first;
        EXPECT_EQ(WriteExternalNetData(back, true), first);
    }
}

// The body needs its length, 62, spelled out: built from the bare literal, the string would end at
// the first NUL, inside the net record. The internal name starts with a NUL, so the text up to it
// is empty and the id is 0, although an x follows.
TEST_F(ExternalNetSectionTest, NamesAreTextsUpToTheirFirstNul)
{
    // The net's internal name is a NUL: none, and its points' "" take that none.
    const std::string body = std::string("0 0 0 0 0 -1\nE \"A\" \0\0x N\nP1 64 c8 3e8 0 -1 1 1 0 0 \"U1(2)\" \"\"\n", 62);
    CExternalNets nets(m_design);
    nets.ownsLayer = false;
    ASSERT_TRUE(ReadExNetBody(nets, body + "$End\n"));
    ASSERT_EQ(nets.Nets().size(), 1u);
    EXPECT_EQ(nets.Nets()[0]->internalNet, 0u);
    const std::string first = WriteExternalNetData(nets, true);
    CExternalNets back(m_design);
    back.ownsLayer = false;
    ASSERT_TRUE(ReadExNetBody(back, first + "$End\n")) << first;
    EXPECT_EQ(WriteExternalNetData(back, true), first);
}

TEST_F(ExternalNetSectionTest, OlderRecordFormsRead)
{
    CExternalNets* nets = CreateExternalNets();
    // Two styles of older records in one body: ExtNet, NetPt and NetSeg have their values on the
    // lines that follow, P and S on the same line. The segments name a layer by number and carry
    // no ID, so the reader looks the ID up: number 1 gives Layer(0).
    const std::string body = "0 0 64 64 0 -1\n"
                             "ExtNet\nN\"OLD\"\nN\"INT\"\nY\n"
                             "P 10 20 64 0 5 7 1 0 U1(3) NETX\n"
                             "NetPt\n30 40 64 0 5 2\nN\"PT\"\n"
                             "S 0 0 64 0 5 1 Y N\n"
                             "NetSeg\n0 0 0 64 5 2 N Y\n"
                             "Poly 1\n3 Y N\n0 0 N N\n64 0 N N\n64 64 N N\nEndPoly\n"
                             "$End\n";
    ASSERT_TRUE(ReadExNetBody(*nets, body));
    ASSERT_EQ(nets->Nets().size(), 1u);
    const CExternalNet& n = *nets->Nets()[0];
    EXPECT_EQ(Name(n.name), "OLD");
    EXPECT_EQ(Name(n.internalNet), "INT");
    EXPECT_TRUE(n.split);
    ASSERT_EQ(n.points.size(), 2u);
    EXPECT_EQ(n.points[0]->side, 0);  // 7 is no side
    EXPECT_EQ(Name(n.points[0]->reference), "U1");
    EXPECT_EQ(Name(n.points[0]->internalNet), "NETX");
    EXPECT_EQ(n.points[0]->layerId, Layer(0)->ID);
    EXPECT_EQ(n.points[1]->side, ExNetBottom);
    EXPECT_EQ(n.points[1]->layerId, Layer(3)->ID);
    EXPECT_EQ(Name(n.points[1]->internalNet), "PT");
    ASSERT_EQ(n.segments.size(), 2u);
    EXPECT_EQ(n.segments[0]->layerId, Layer(0)->ID);
    EXPECT_TRUE(n.segments[1]->flag2);
    ASSERT_EQ(n.polygons.size(), 1u);
    EXPECT_EQ(n.polygons[0]->outline.GetCount(), 3);
}

}  // namespace

namespace {

// In this four-layer design 0 is Top, 1 and 2 are inner and 3 is Bottom. any counts the inner
// layers too: in the second row both outer sides are hidden and it is still true.
TEST_F(ExternalNetModelTest, CopperVisibilityAndTheLayerSetOfItems)
{
    struct Case {
        int top, inner, bottom;
        bool wantTop, wantBottom, wantAny;
    } cases[] = {{1, 1, 0, true, false, true}, {0, 1, 0, false, false, true}, {0, 0, 0, false, false, false}};
    for (const Case& c : cases) {
        Layer(0)->Visibility = c.top;
        Layer(1)->Visibility = Layer(2)->Visibility = c.inner;
        Layer(3)->Visibility = c.bottom;
        const tagCOPPERVISIBILITY v = GetCopperVisibility(*m_design);
        EXPECT_EQ(v.top, c.wantTop);
        EXPECT_EQ(v.bottom, c.wantBottom);
        EXPECT_EQ(v.any, c.wantAny);
    }
    // Everything hidden: only the browser's layer set lets items through.
    CExternalNets* nets = CreateExternalNets();
    // The hidden state comes from the last row above, so a row added after it could change the
    // checks below.
    nets->AddPt(ExNetPoint(0, 0, ExNetTop, 1000), StringId("A"));
    CExternalNetPt* inner = nets->AddPt(ExNetPoint(10, 0, ExNetInner, 1000), StringId("A"));
    inner->layerId = Layer(1)->ID;
    nets->AddPt(ExNetPoint(20, 0, ExNetThrough, 1000), StringId("A"));
    CLayer* layer = m_design->GetFreeLayer(true);
    layer->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    CSelectFilter browser;
    // The set holds layer 1, an inner one: its own point and the through point pass, the Top point
    // does not. With an empty set even the through point fails. Once Top is shown again, the Top
    // point passes without the set's help.
    browser.layers = {1};
    EXPECT_FALSE(IsExternalNetItemInLayerSet(*m_design, browser, *layer->GetItem(0)));
    EXPECT_TRUE(IsExternalNetItemInLayerSet(*m_design, browser, *layer->GetItem(1)));
    EXPECT_TRUE(IsExternalNetItemInLayerSet(*m_design, browser, *layer->GetItem(2)));
    browser.layers = {};
    EXPECT_FALSE(IsExternalNetItemInLayerSet(*m_design, browser, *layer->GetItem(2)));
    Layer(0)->Visibility = 1;
    EXPECT_TRUE(IsExternalNetItemInLayerSet(*m_design, browser, *layer->GetItem(0)));
}

TEST_F(ExternalNetModelTest, FindItemAtPointTakesTheNearestLocationAndTheEarlierOnATie)
{
    CApertureList& aps = *m_design->GetApertureList();
    // Pads 10000 wide at 0, 3000 and -3000 overlap, so the first three points asked for lie in
    // more than one pad and the distance to the centre has to decide.
    aps.SetAperture(10, aps.CreateAperture(ApShapeRound, 10000, 10000, 0, -1));
    CLayer* top = Layer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(3000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(-3000, 0), 10, 0, 0, 0, false));
    EXPECT_EQ(FindItemAtPoint(TPt<int>(2000, 0), top), top->GetItem(1));
    EXPECT_EQ(FindItemAtPoint(TPt<int>(-1000, 0), top), top->GetItem(0));
    // (1500, 0) lies as far from the first as from the second: the earlier.
    EXPECT_EQ(FindItemAtPoint(TPt<int>(1500, 0), top), top->GetItem(0));
    EXPECT_EQ(FindItemAtPoint(TPt<int>(100000, 0), top), nullptr);
    EXPECT_EQ(FindItemAtPoint(TPt<int>(0, 0), nullptr), nullptr);
}

TEST_F(ExternalNetModelTest, HighlightDrawsWhatLiesOnShownCopperAndFollowsTheLayers)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AddPt(ExNetPoint(0, 0, ExNetTop, 1000), StringId("A"));
    nets->AddPt(ExNetPoint(100000, 0, ExNetBottom, 1000), StringId("A"));
    auto seg = std::make_unique<CExternalNetSeg>();
    seg->start = TPt<int>(0, 200000);
    seg->end = TPt<int>(100000, 200000);
    seg->layerId = Layer(0)->ID;
    nets->AddSeg(std::move(seg), StringId("A"));
    CLayer* layer = m_design->GetFreeLayer(true);
    layer->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    // Bottom is hidden before the highlight, so its point gets no highlight item.
    Layer(3)->Visibility = 0;
    CExternalNet& net = *nets->FindNet(StringId("A"));
    nets->Highlight(net);
    EXPECT_TRUE(net.highlighted);
    // The top point and the top segment.
    EXPECT_EQ(net.highlightItems.size(), 2u);
    ASSERT_NE(nets->HighlightLayer(), nullptr);
    EXPECT_EQ(net.highlightItems[0]->GetLocation(), TPt<int>(0, 0));
    EXPECT_FALSE(nets->ShownLayersChanged(net));
    Layer(3)->Visibility = 1;
    // The net is compared with the layers shown when it was highlighted. This call just reports
    // the change; RefreshHighlights() is what builds the items again, now 3 with the Bottom point.
    EXPECT_TRUE(nets->ShownLayersChanged(net));
    nets->RefreshHighlights();
    EXPECT_EQ(net.highlightItems.size(), 3u);
    // This is the one highlighted net, so the highlight layer goes with it.
    nets->Unhighlight(net, false);
    EXPECT_FALSE(net.highlighted);
    EXPECT_TRUE(net.highlightItems.empty());
    EXPECT_EQ(nets->HighlightLayer(), nullptr);

    // A point whose layer item is gone is left out with one warning.
    layer->DeleteItem(layer->GetItem(0), false, true, true);
    nets->Highlight(net);
    // Item 0 was the Top point's. The Bottom point and the segment remain, so these 2 are not the
    // pair of the first highlight.
    EXPECT_EQ(net.highlightItems.size(), 2u);
    int warned = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        warned += m.request.text == "Net data missing, not all net points are displayed!";
    EXPECT_EQ(warned, 1);
}

}  // namespace
