// Pieces, texts, line items, decals, pad stacks, vias, part types and parts.
#include <fstream>
#include <sstream>

#include "PadsTestSupport.h"

namespace padstest {
namespace {

using Records = PadsTest;

std::string Fixture(const char* name)
{
    std::ifstream in(std::string(PRADELIX_TEST_DATA) + "/pads/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A parser past a header of its own, unit scale, with the default layers set up; `lines` follow.
struct Records1 : BufferParser {
    explicit Records1(const std::string& lines, const char* header = "!PADS-POWERPCB-V5.0-MILS")
        : BufferParser(std::string(header) + "\n*END*\n" + lines)
    {
        EXPECT_TRUE(parser->ReadHeaderSections());
        parser->SetUpLayers();
        parser->SetScale(1);
    }
    bool Next() { return parser->ReadLine(true) == durnet::PL_DATA; }
};

struct CornerWant {
    int x, y;
    bool arc, cw;
};

void ExpectCorners(pxdb::CPolygon* poly, const std::vector<CornerWant>& want)
{
    ASSERT_NE(poly, nullptr);
    std::vector<CornerWant> got;
    for (auto it = poly->GetFirstCrn(); it; ++it)
        got.push_back({(*it)->GetLoc().x, (*it)->GetLoc().y, (*it)->IsArc(), (*it)->IsCW()});
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].arc, want[i].arc) << i;
        EXPECT_EQ(got[i].cw, want[i].cw) << i;
    }
}

pxdb::CPolygon* PieceOf(Records1& r, const char* name = "P")
{
    EXPECT_TRUE(r.Next());
    int terminal = 0;
    return r->ReadPiece(StringId(name), TPt<int>(0, 0), terminal);
}

struct Freed {
    pxdb::CPolygon* p;
    ~Freed() { durnet::CPadsParser::FreePolygon(p); }
};

TEST(PadsPieces, ArcCornerLines)
{
    Records1 ccw("OPEN 2 10 1\n100 0 0 900 -100 -100 100 100\n0 100\n");
    Freed a{PieceOf(ccw)};
    ExpectCorners(a.p, {{100, 0, false, false}, {0, 0, true, false}, {0, 100, false, false}, {0, 100, false, false}});
    Records1 cw("OPEN 2 10 1\n100 0 0 -900 -100 -100 100 100\n0 -100\n");
    Freed b{PieceOf(cw)};
    ExpectCorners(b.p, {{100, 0, false, false}, {0, 0, true, true}, {0, -100, false, false}, {0, -100, false, false}});
}

TEST(PadsPieces, OpenClosedAndCircles)
{
    Records1 open("OPEN 3 10 1\n0 0\n100 0\n100 100\n");
    Freed o{PieceOf(open)};
    EXPECT_FALSE(o.p->IsClosed());
    EXPECT_EQ(o.p->CornerCount(), 3);

    Records1 closed("CLOSED 4 10 1\n0 0\n100 0\n100 100\n0 100\n");
    Freed c{PieceOf(closed)};
    EXPECT_TRUE(c.p->IsClosed());
    EXPECT_EQ(c.p->CornerCount(), 5);

    Records1 circle("CIRCLE 2 10 1\n0 0\n200 0\n");
    Freed ci{PieceOf(circle)};
    EXPECT_TRUE(ci.p->IsCircle());
    ExpectCorners(ci.p, {{0, 0, false, false}, {100, 0, false, false}, {0, 0, false, false}});

    Records1 copper("COPCIR 2 10 1\n0 0\n200 0\n");
    Freed cc{PieceOf(copper)};
    EXPECT_FALSE(cc.p->IsCircle());
    ExpectCorners(cc.p, {{0, 0, false, false}, {100, 0, true, false}, {0, 0, false, false}});
    const pxdb::CContext* ctx = cc.p->GetContext();
    ASSERT_TRUE(ctx && ctx->GetFillContext());
    EXPECT_EQ(ctx->GetFillContext()->GetStyle(), 2);
}

TEST(PadsPieces, CutPiecesAndTheCutItem)
{
    Records1 r("COPCUT 2 10 1\n0 0\n10 0\n");
    r->SetContextName(StringId("COPCUT"));
    EXPECT_EQ(PieceOf(r), nullptr);
    EXPECT_TRUE(r.log().empty());

    Records1 other("COPCUT 2 10 1\n0 0\n10 0\n");
    other->SetContextName(StringId("COPPER"));
    Freed p{PieceOf(other)};
    ASSERT_NE(p.p, nullptr);
    pxdb::VARIABLE usage;
    ASSERT_TRUE(p.p->Do(pxdb::DoAction::Get, pxdb::PropId::Usage, usage));
    EXPECT_EQ(usage.i, 5);
    EXPECT_EQ(p.p->GetContext()->GetFillContext()->GetStyle(), 5);
}

TEST(PadsPieces, UnknownPieceSkipsItsCorners)
{
    // The corner lines of an unknown piece are not headers of further pieces.
    Records1 r("HATCH 2 10 1\n0 0\n10 0\nOPEN 2 10 1\n0 0\n5 5\n");
    EXPECT_EQ(PieceOf(r), nullptr);
    EXPECT_EQ(r.log(), std::vector<std::string>{"Error on line 3: Unknown PIECE type."});
    Freed next{PieceOf(r)};
    ASSERT_NE(next.p, nullptr);
    EXPECT_EQ(next.p->CornerCount(), 2);
}

// A piece of more corners than are read is said with its line, and its corner lines are not taken
// for further pieces.
TEST(PadsPieces, APieceOfTooManyCornersIsSaidAndItsCornersPassedOver)
{
    std::string lines = "CLOSED 10001 10 1\n";
    for (int i = 0; i < 10001; ++i)
        lines += std::to_string(i % 100) + " " + std::to_string(i / 100) + "\n";
    lines += "OPEN 2 10 1\n0 0\n5 5\n";
    Records1 r(lines);
    EXPECT_EQ(PieceOf(r), nullptr);
    EXPECT_EQ(r.log(),
              std::vector<std::string>{"Error on line 3: A piece has 10001 corners; 2 to 10000 are read: it is left out."});
    Freed next{PieceOf(r)};
    ASSERT_NE(next.p, nullptr);
    EXPECT_EQ(next.p->CornerCount(), 2);
}

TEST(PadsPieces, TextSizes)
{
    struct Case {
        int stroke, wantStroke;
    };
    for (const Case c : {Case{16, 8}, Case{15, 15}}) {
        Records1 r("0 0 0 1 100 " + std::to_string(c.stroke) + " N LEFT UP\nTEXT\n");
        ASSERT_TRUE(r.Next());
        std::unique_ptr<pxdb::CText> t(r->ReadText(TPt<int>(0, 0)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(S(t->GetName()), "TEXT");
        EXPECT_EQ(t->GetTextHeight(), 80);
        EXPECT_EQ(t->GetTextWidth(), 48);
        EXPECT_EQ(t->GetLineWidth(), c.wantStroke);
        EXPECT_EQ(t->GetLoc().GetOrigin(), TPt<int>(0, -10));
    }
}

TEST_F(Records, LineItemsShareLineContextsAndMarkTheBoard)
{
    ASSERT_TRUE(
        Parse("!PADS-POWERPCB-V9.4-MILS\n*LINES*\nA BOARD 0 0 1 0\nOPEN 2 10 1\n0 0\n10 0\n"
              "B LINES 0 0 1 0 NETX\nOPEN 2 10 1\n0 0\n10 10\nC LINES 0 0 1 0 2.5\nOPEN 2 10 1\n0 0\n1 1\n*END*\n"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Error on line 11: Unknown extra parameter.", "1 Error encountered."}));
    auto* shape = Named<pxdb::CShape>(Domain(), pxdb::DBC_SHAPE, "A");
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetChildList().GetCount(), 1);
    auto* outline = static_cast<pxdb::CPolygon*>(*shape->GetFirstChild());
    pxdb::VARIABLE usage;
    ASSERT_TRUE(outline->Do(pxdb::DoAction::Get, pxdb::PropId::Usage, usage));
    EXPECT_EQ(usage.i, 2);
    auto* net = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "NETX");
    ASSERT_NE(net, nullptr);
    ASSERT_TRUE(net->GetFirstPoly());
    EXPECT_EQ((*net->GetFirstPoly())->GetContext()->GetLineContext(), outline->GetContext()->GetLineContext());
    EXPECT_EQ(All<pxdb::CLineContext>(Domain(), pxdb::DBC_LINECONTEXT).size(), 1u);
}

TEST_F(Records, BoardFixtureReadsWhole)
{
    ASSERT_TRUE(Parse(Fixture("board.asc")));
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
    pxdb::CPcbDomain* d = Domain();

    // The decal: one silk piece of its own, the all-layers piece on the silk screen of pin 2.
    auto* decal = Named<pxdb::CFootprint>(d, pxdb::DBC_FOOTPRINT, "R0805");
    ASSERT_NE(decal, nullptr);
    std::vector<pxdb::CFootprintPin*> pins;
    for (auto it = decal->GetFirstFootprintPin(); it; ++it)
        pins.push_back(*it);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(S(pins[0]->GetName()), "A");
    EXPECT_EQ(S(pins[1]->GetName()), "B");
    EXPECT_EQ(pins[0]->GetLoc().GetOrigin(), TPt<int>(-50 * 2540, 0));
    EXPECT_EQ(pins[0]->GetPadStack(), pins[1]->GetPadStack());
    ASSERT_TRUE(pins[1]->GetFirstPoly());
    EXPECT_EQ((*pins[1]->GetFirstPoly())->GetLayer(), d->FindLayerIdx(StringId("Silkscreen Top")));
    EXPECT_FALSE(pins[0]->GetFirstPoly());

    // Its pad stack: the RF finger on the top, a round pad on the inner layers, null pads elsewhere.
    auto* stack = const_cast<pxdb::CPadStack*>(pins[0]->GetPadStack());
    ASSERT_NE(stack, nullptr);
    pxdb::CPrimitive* finger = nullptr;
    int pads = 0;
    for (auto it = stack->GetFirstPad(); it; ++it, ++pads)
        if (S((*it)->GetName()).rfind("L1RF", 0) == 0)
            finger = static_cast<pxdb::CPrimitive*>(*it);
    EXPECT_EQ(pads, 33);
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->GetShape(), pxdb::CPrimitive::PS_RECTANGLE);
    EXPECT_EQ(finger->GetWidth(), 254000);
    EXPECT_EQ(finger->GetHeight(), 152400);
    EXPECT_EQ(finger->GetAngle(), 45000);
    EXPECT_EQ(finger->GetLoc().GetOrigin(), TPt<int>(25400, 0));
    // Pad serials count from 1 in a fresh session: the via's two pads came first.
    EXPECT_EQ(S(finger->GetName()), "L1RFW100H60X10Y0R45I0S3");

    // The via: its hole takes the drill of its second pad line.
    auto* via = Named<pxdb::CPadStack>(d, pxdb::DBC_PADSTACK, "STANDARDVIA");
    ASSERT_NE(via, nullptr);
    ASSERT_TRUE(via->GetFirstHole());
    EXPECT_EQ(static_cast<pxdb::CSimpleHole*>(*via->GetFirstHole())->GetDiameter(), 15 * 2540);

    // Parts: copies of the decal, the mirrored one on the bottom; their reference designators.
    auto* r1 = Named<pxdb::CComp>(d, pxdb::DBC_COMP, "R1");
    auto* r2 = Named<pxdb::CComp>(d, pxdb::DBC_COMP, "R2");
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1->GetFootprint(), decal);
    EXPECT_EQ(S(r1->GetFootprint()->GetName()), "R0805");
    EXPECT_EQ(r1->GetLayer(), d->FindLayerIdx(StringId("Top")));
    EXPECT_EQ(r2->GetLayer(), d->FindLayerIdx(StringId("Bottom")));
    EXPECT_TRUE(r2->GetLoc().GetMirrorX());
    EXPECT_EQ(r2->GetLoc().GetAngle(), 90000);
    EXPECT_EQ(S(r1->GetDevice()->GetName()), "RES");
    int refs = 0;
    for (auto* t : All<pxdb::CText>(d, pxdb::DBC_TEXT))
        if (t->GetUserPropList() && t->GetUserPropList()->FindProp(StringId("^RefDes")))
            ++refs;
    EXPECT_EQ(refs, 2);

    // The signal: two pin pads, a via, and the route split where the layer changes.
    auto* gnd = Named<pxdb::CNet>(d, pxdb::DBC_NET, "GND");
    ASSERT_NE(gnd, nullptr);
    std::vector<std::string> padNames;
    for (auto it = gnd->GetFirstNetPad(); it; ++it)
        padNames.push_back(S((*it)->GetName()));
    EXPECT_EQ(padNames, (std::vector<std::string>{"R1.B", "R2.A", "Via"}));
    // The pour's hatch on the net; the outline it supersedes is gone.
    int hatch = 0, outline = 0, routes = 0;
    for (auto it = gnd->GetFirstPoly(); it; ++it) {
        const std::string n = S((*it)->GetName());
        hatch += n == "H1-0";
        outline += n == "P1-0";
        routes += n.empty();
    }
    EXPECT_EQ(hatch, 1);
    EXPECT_EQ(outline, 0);
    EXPECT_EQ(routes, 2);
}

// A board pcb-rnd 3.0.6 wrote (tests/data/pads/README.md): no layer marked COMPONENT, finger pads
// with their drill after the offset.
TEST_F(Records, PcbRndBoardPadsSitOnItsOwnCopperWithTheirDrills)
{
    ASSERT_TRUE(Parse(Fixture("pcbrnd-tiny.asc")));
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
    pxdb::CPcbDomain* d = Domain();
    EXPECT_EQ(d->FindLayer(StringId("Top")), nullptr);
    EXPECT_EQ(d->FindLayer(StringId("Bottom")), nullptr);
    auto layersOf = [&](const char* stackName) {
        std::vector<std::string> out;
        auto* stack = Named<pxdb::CPadStack>(d, pxdb::DBC_PADSTACK, stackName);
        EXPECT_NE(stack, nullptr) << stackName;
        if (stack)
            for (auto it = stack->GetFirstPad(); it; ++it)
                if (S((*it)->GetName()).rfind("NullPad", 0) != 0)
                    out.push_back(S(d->GetLayer((*it)->GetLayer())->GetName()));
        return out;
    };
    // J1's square pin 1 (a finger pad) and round pin 2; R1's top pads.
    const std::vector<std::string> through{"top_copper", "bottom_copper", "top_mask", "bottom_mask", "Inner Layers"};
    EXPECT_EQ(layersOf("subc_2-0"), through);
    EXPECT_EQ(layersOf("subc_2-1"), through);
    EXPECT_EQ(layersOf("subc_0-0"), (std::vector<std::string>{"top_copper", "top_mask", "top_paste"}));
    for (const char* name : {"subc_2-0", "subc_2-1"}) {
        auto* stack = Named<pxdb::CPadStack>(d, pxdb::DBC_PADSTACK, name);
        ASSERT_TRUE(stack && stack->GetFirstHole()) << name;
        EXPECT_EQ(static_cast<pxdb::CSimpleHole*>(*stack->GetFirstHole())->GetDiameter(), 88900) << name;
        for (auto it = stack->GetFirstPad(); it; ++it)
            EXPECT_EQ(static_cast<pxdb::CPrimitive*>(*it)->GetLoc().GetOrigin(), TPt<int>(0, 0)) << name;
    }
    auto* r2 = Named<pxdb::CComp>(d, pxdb::DBC_COMP, "R2");
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->GetLayer(), d->FindLayerIdx(StringId("bottom_copper")));
    auto* a = Named<pxdb::CNet>(d, pxdb::DBC_NET, "A");
    ASSERT_NE(a, nullptr);
    std::vector<std::string> pins;
    for (auto it = a->GetFirstNetPad(); it; ++it)
        pins.push_back(S((*it)->GetName()));
    EXPECT_EQ(pins, (std::vector<std::string>{"J1.1", "R1.1"}));
}

// A finger pad's line: level, size, RF or OF, angle, finger length, offset, then the drill.
TEST_F(Records, FingerPadsTakeTheDrillAfterTheirOffset)
{
    struct Case {
        const char* line;
        int drill;
        TPt<int> offset;
    } cases[] = {
        {"-2 60 RF 90 100 10 35", 35 * 2540, TPt<int>(25400, 0)},
        {"-2 60 OF 0 100 0 20", 20 * 2540, TPt<int>(0, 0)},
        {"-2 60 RF 0 100 10", 0, TPt<int>(25400, 0)},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Parse(std::string("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nF I 0 0 0 1 1 0 0\nT0 0 0 0 1\n"
                                      "PAD 0 1\n") +
                          c.line + "\n*END*\n"));
        EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."}) << c.line;
        auto* stack = Named<pxdb::CPadStack>(Domain(), pxdb::DBC_PADSTACK, "F-0");
        ASSERT_NE(stack, nullptr) << c.line;
        if (c.drill) {
            ASSERT_TRUE(stack->GetFirstHole()) << c.line;
            EXPECT_EQ(static_cast<pxdb::CSimpleHole*>(*stack->GetFirstHole())->GetDiameter(), c.drill) << c.line;
        } else {
            EXPECT_FALSE(stack->GetFirstHole()) << c.line;
        }
        pxdb::CPrimitive* finger = nullptr;
        for (auto it = stack->GetFirstPad(); it; ++it)
            if (S((*it)->GetName()).rfind("NullPad", 0) != 0)
                finger = static_cast<pxdb::CPrimitive*>(*it);
        ASSERT_NE(finger, nullptr) << c.line;
        EXPECT_EQ(finger->GetLoc().GetOrigin(), c.offset) << c.line;
        EXPECT_EQ(finger->GetWidth(), 100 * 2540) << c.line;
        EXPECT_EQ(finger->GetHeight(), 60 * 2540) << c.line;
    }
}

// A finger pad of length 0 (pcb-rnd writes "OF" so for a round pad) is as long as its size; a
// length the line gives stays, also one shorter than the size.
TEST_F(Records, FingerPadsOfNoLengthAreAsLongAsWide)
{
    struct Case {
        const char* line;
        int shape, width, height;
    } cases[] = {
        {"-2 1.6000 OF 0.000 0.0000 0.0000 0.0000", pxdb::CPrimitive::PS_OVAL, 160000, 160000},
        {"-2 1.6000 RF 90.000 0.0000 0.0000", pxdb::CPrimitive::PS_RECTANGLE, 160000, 160000},
        {"-2 1.2700 RF -90.000 1.0160 0.0000 0.0000", pxdb::CPrimitive::PS_RECTANGLE, 101600, 127000},
        {"-2 1.0000 OF 0.000 2.5000 0.0000", pxdb::CPrimitive::PS_OVAL, 250000, 100000},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Parse(std::string("!PADS-POWERPCB-V9.4-METRIC\n*PARTDECAL*\nF M 0 0 0 1 1 0 0\nT0 0 0 0 1\n"
                                      "PAD 0 1\n") +
                          c.line + "\n*END*\n"));
        EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."}) << c.line;
        auto* stack = Named<pxdb::CPadStack>(Domain(), pxdb::DBC_PADSTACK, "F-0");
        ASSERT_NE(stack, nullptr) << c.line;
        pxdb::CPrimitive* finger = nullptr;
        for (auto it = stack->GetFirstPad(); it; ++it)
            if (S((*it)->GetName()).rfind("NullPad", 0) != 0)
                finger = static_cast<pxdb::CPrimitive*>(*it);
        ASSERT_NE(finger, nullptr) << c.line;
        EXPECT_EQ((int)finger->GetShape(), c.shape) << c.line;
        EXPECT_EQ(finger->GetWidth(), c.width) << c.line;
        EXPECT_EQ(finger->GetHeight(), c.height) << c.line;
    }
}

// A terminal line names its pin; a PAD group may name its terminal instead of numbering it
// (pcb-rnd writes the terminal's name): the stack goes to the terminals of that name; a name no
// terminal has is logged, the decal kept.
TEST_F(Records, PadGroupsMayNameTheirTerminals)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nN I 0 0 0 3 4 0 0\nT0 0 0 0 1\nT100 0 100 0 @1\n"
                      "T200 0 200 0 rotate\nPAD 0 1\n-2 10 R\nPAD @1 1\n-2 20 R\nPAD rotate 1\n-2 30 R\n"
                      "PAD nowhere 1\n-2 40 R\n*END*\n"));
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Error on line 14: Pad stack for terminal 'nowhere', which the decal does not have.",
                         "1 Error encountered."}));
    auto* decal = Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "N");
    ASSERT_NE(decal, nullptr);
    std::vector<std::string> stacks, names;
    for (auto it = decal->GetFirstFootprintPin(); it; ++it) {
        stacks.push_back((*it)->GetPadStack() ? S((*it)->GetPadStack()->GetName()) : "");
        names.push_back(S((*it)->GetName()));
    }
    EXPECT_EQ(stacks, (std::vector<std::string>{"N-0", "N-1", "N-2"}));
    // The pins are named as their terminal lines name them.
    EXPECT_EQ(names, (std::vector<std::string>{"1", "@1", "rotate"}));

    // A number is the terminal of that pin number first, the terminal of that place only when
    // no terminal line gives it.
    Reset();
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nM I 0 0 0 3 2 0 0\nT0 0 0 0 2\nT100 0 100 0 1\n"
                      "T200 0 200 0 X\nPAD 1 1\n-2 10 R\nPAD 3 1\n-2 20 R\n*END*\n"));
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
    decal = Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "M");
    ASSERT_NE(decal, nullptr);
    stacks.clear();
    for (auto it = decal->GetFirstFootprintPin(); it; ++it)
        stacks.push_back((*it)->GetPadStack() ? S((*it)->GetPadStack()->GetName()) : "");
    EXPECT_EQ(stacks, (std::vector<std::string>{"", "M-0", "M-1"}));
}

// pcb-rnd counts two PAD groups in a decal's header and writes one more for every pin whose pads
// differ: the groups the count leaves out are read (and the count's fault logged once).
TEST_F(Records, PadGroupsPastTheHeadersCountAreRead)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nE I 0 0 0 3 1 0 0\nT0 0 0 0 1\nT100 0 100 0 2\n"
                      "T200 0 200 0 3\nPAD 0 1\n-2 10 R\nPAD 2 1\n0 20 R\nPAD 3 1\n0 30 R\n"
                      "NEXT I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 1\n-2 10 R\n*END*\n"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Error on line 9: More PAD groups than the decal header counts; read.",
                                               "1 Error encountered."}));
    auto* decal = Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "E");
    ASSERT_NE(decal, nullptr);
    std::vector<std::string> stacks;
    for (auto it = decal->GetFirstFootprintPin(); it; ++it)
        stacks.push_back((*it)->GetPadStack() ? S((*it)->GetPadStack()->GetName()) : "");
    EXPECT_EQ(stacks, (std::vector<std::string>{"E-0", "E-1", "E-2"}));
    // The decal after it is read as before.
    EXPECT_NE(Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "NEXT"), nullptr);
}

TEST_F(Records, DecalUnitsHoldForTheDecalOnly)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nMM M 0 0 0 1 1 0 0\nT1 0 1 0 1\nPAD 0 1\n-2 1 R\n"
                      "BAD M 0 0 0 1 1 0 0\nX1 0 1 0 1\n*TEXT*\n1 0 0 1 100 10 N LEFT UP\nfont\nAFTER\n*END*\n"));
    auto* mm = Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "MM");
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ((*mm->GetFirstFootprintPin())->GetLoc().GetOrigin(), TPt<int>(100000, 0));
    EXPECT_EQ(Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "BAD"), nullptr);
    auto texts = All<pxdb::CText>(Domain(), pxdb::DBC_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    // One mil after the failed millimetre decal.
    EXPECT_EQ(texts[0]->GetLoc().GetX(), 2540);
    EXPECT_EQ(Log().front(), "Error on line 8: Syntax error. Expecting 'T' statement.");
}

TEST_F(Records, DecalShortOfPiecesLeavesTheSectionLine)
{
    // The decal announces two pieces; the *TEXT* line after the first is a section line again.
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nD I 0 0 2 0 0 0 0\nOPEN 2 1 1\n0 0\n1 1\n*TEXT*\n"
                      "0 0 0 1 100 10 N LEFT UP\nfont\nSEEN\n*END*\n"));
    EXPECT_EQ(Log().front(), "Error on line 7: Expecting a line of data.");
    auto texts = All<pxdb::CText>(Domain(), pxdb::DBC_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(S(texts[0]->GetName()), "SEEN");
}

TEST_F(Records, PadGroupsAlternatesAndThermals)
{
    ASSERT_TRUE(
        Parse("!PADS-POWERPCB-V9.4-MILS\n*MISC*\nLAYER MILS\n{\nLAYER 1\n{\nLAYER_NAME Top\nCOMPONENT Y\n}\n"
              "LAYER 3\n{\nLAYER_NAME Thermals\n}\n}\n*PARTDECAL*\nD I 0 0 0 2 2 0 0\nT0 0 0 0 1\nT10 0 10 0 2\n"
              "PAD 0 3\n1 10 R\n1 20 S\n3 30 R\nPAD 2 1\n1 40 R\n*END*\n"));
    auto* d = Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "D");
    ASSERT_NE(d, nullptr);
    auto it = d->GetFirstFootprintPin();
    const pxdb::CPadStack* first = (*it)->GetPadStack();
    ++it;
    const pxdb::CPadStack* second = (*it)->GetPadStack();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(S(first->GetName()), "D-0");
    EXPECT_EQ(S(second->GetName()), "D-1");
    pxdb::CPrimitive* top = nullptr;
    pxdb::CPrimitive* nullPad = nullptr;
    for (auto p = const_cast<pxdb::CPadStack*>(first)->GetFirstPad(); p; ++p) {
        if ((*p)->GetLayer() == 1)
            top = static_cast<pxdb::CPrimitive*>(*p);
        if ((*p)->GetLayer() == 5)
            nullPad = static_cast<pxdb::CPrimitive*>(*p);
    }
    ASSERT_TRUE(top && nullPad);
    EXPECT_EQ(top->GetAlternatePrimitives().GetCount(), 1);
    ASSERT_NE(top->GetAlternateThermal(), nullptr);
    EXPECT_EQ(top->GetAlternateThermal()->GetLayer(), 2);
    EXPECT_EQ(nullPad->GetAlternateThermal(), nullptr);
}

TEST_F(Records, PartsFindTheirDecals)
{
    const std::string decals = "*PARTDECAL*\nDIP14 I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 1\n-2 10 R\n"
                               "SO14 I 0 0 0 1 1 0 0\nT5 0 5 0 1\nPAD 0 1\n-2 10 R\n";
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n" + decals +
                      "*PARTTYPE*\n7400 DIP14:SO14 TTL 0 0 0 0\n*PART*\nU1 7400 0 0 0 U N 1 -1 0 -1 0\n"
                      "U2 7400@SO14 0 0 0 U N 0 -1 0 -1 0\nU3 7400@QFP 0 0 0 U N 0 -1 0 -1 0\n"
                      "U4 NOSUCH 0 0 0 U N 0 -1 0 -1 0\n*END*\n"));
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
    auto* u1 = Named<pxdb::CComp>(Domain(), pxdb::DBC_COMP, "U1");
    auto* u2 = Named<pxdb::CComp>(Domain(), pxdb::DBC_COMP, "U2");
    ASSERT_TRUE(u1 && u2);
    EXPECT_EQ(S(u1->GetFootprint()->GetName()), "SO14");
    EXPECT_EQ(S(u2->GetFootprint()->GetName()), "SO14");
    EXPECT_EQ(Named<pxdb::CComp>(Domain(), pxdb::DBC_COMP, "U3"), nullptr);
    EXPECT_EQ(Named<pxdb::CComp>(Domain(), pxdb::DBC_COMP, "U4"), nullptr);
    EXPECT_EQ(All<pxdb::CDevice>(Domain(), pxdb::DBC_DEVICE).size(), 1u);
}

TEST_F(Records, PartTypeFailures)
{
    ASSERT_TRUE(
        Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTTYPE*\nT1 NODECAL X 0 0 0 0\nT2 NODECAL X 0 1 0 0\nPIN A 1 N\n*END*\n"));
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Error on line 3: Footprint not found.",
                                        "Error on line 5: Expecting 'SIGPIN' keyword.", "2 Errors encountered."}));
    EXPECT_EQ(All<pxdb::CDevice>(Domain(), pxdb::DBC_DEVICE).size(), 2u);
}

TEST_F(Records, PadLayerPastTheStackSlotsIsRefusedAndLogged)
{
    // Unnamed records may repeat their number: the named one after them gets a design layer past
    // the stack's 33 slots.
    std::string records;
    for (int i = 0; i < 34; ++i)
        records += "LAYER 1\n{\nLAYER_TYPE ROUTING\n}\n";
    records += "LAYER 5\n{\nLAYER_NAME Far\n}\n";
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*MISC*\nLAYER MILS\n{\n" + records +
                      "}\n*VIA*\nV 10 2\n5 20 R\n1 20 R\n*END*\n"));
    EXPECT_EQ(Log().front(), "Error on line 148: Pad layer out of range.");
    auto* via = Named<pxdb::CPadStack>(Domain(), pxdb::DBC_PADSTACK, "V");
    ASSERT_NE(via, nullptr);
}

// A decal refused for one wrong field says so on its own line, naming the field; the part type
// and the parts it takes with it say which line that was (before, the only message was
// "Footprint not found." on the part type's line). A pad line with a wrong field loses that pad
// only, said on its line.
TEST_F(Records, RefusedDecalsNameTheirLineAndField)
{
    struct Case {
        const char* decal;  // lines 3 to 6
        std::string want;
    };
    const Case cases[] = {
        {"D I 0 0 0 two 1 0 0\nT0 0 0 0 1\nPAD 0 1\n-2 10 R\n",
         "Error on line 3: Syntax error. Expecting a value for TERMINALS."},
        {"D I 0 0 0 1 1 0 0\nT@1 0 0 0 1\nPAD 0 1\n-2 10 R\n",
         "Error on line 4: Syntax error. Expecting a value for XLOC YLOC."},
        {"D I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 one\n-2 10 R\n",
         "Error on line 5: Syntax error. Expecting a value for STACKLINES."},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Parse(std::string("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\n") + c.decal +
                          "*PARTTYPE*\nPT D X 0 0 0 0\n*PART*\nU1 PT 0 0 0 U N 0 -1 0 -1 0\n*END*\n"))
            << c.decal;
        const int bad = std::stoi(c.want.substr(std::string("Error on line ").size()));
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             c.want,
                             "Error on line 8: Part type 'PT' left out: its decal 'D' was refused on line " +
                                 std::to_string(bad) + ".",
                             "Error on line 10: Part 'U1' left out: its part type 'PT' was refused on line 8.",
                             "3 Errors encountered."}))
            << c.decal;
        EXPECT_EQ(Named<pxdb::CFootprint>(Domain(), pxdb::DBC_FOOTPRINT, "D"), nullptr) << c.decal;
    }

    // A pad line whose size is not a number: that pad is left out and said; the decal and its
    // part stay.
    Reset();
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PARTDECAL*\nD I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 2\n-2 wide R\n"
                      "0 10 R\n*PARTTYPE*\nPT D X 0 0 0 0\n*PART*\nU1 PT 0 0 0 U N 0 -1 0 -1 0\n*END*\n"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Error on line 6: Syntax error. Expecting a value for SIZE.",
                                               "1 Error encountered."}));
    EXPECT_NE(Named<pxdb::CComp>(Domain(), pxdb::DBC_COMP, "U1"), nullptr);
}

}  // namespace
}  // namespace padstest
