// Size texts, IPC-D-356 size codes and Gerber aperture definitions.

#include <functional>
#include <memory>

#include "ApTestSupport.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Transform.h"

using NamesTest = ApertureTest;

// With the first argument false, GetSizeText gives the record form that SetSizeText reads back.
// Lengths are lowercase hex without prefix or padding, so 8000 becomes 1f40 and 254000 becomes
// 3e030. The second argument puts the shape's name and a comma in front. Fields are known by their
// position alone, so a changed order breaks reading.
TEST_F(NamesTest, RecordTexts)
{
    EXPECT_EQ(CApRound(8000).GetSizeText(false, true), "Round,1f40");
    EXPECT_EQ(CApRectangle(0x100, 0x80).GetSizeText(false, false), "100 80 1 0 0");
    EXPECT_EQ(CApMoire(2, 16, 32, 5, 50).GetSizeText(false, true), "Moire,2 10 20 5 32");
    // The style number 0 is written as the word Round, while the size before it stays hex.
    EXPECT_EQ(CApButterFly(16, 0).GetSizeText(false, true), "ButterFly,10 Round");
    EXPECT_EQ(CApUndef(254000).GetSizeText(false, true), "Undefined,3e030");
    // This constructor takes an outer and an inner size, and the record holds the ring width
    // derived from them: (100 - 60) / 2 = 20, written 14. The 4 and the 18 are the spoke count and
    // spoke width, which the constructor fills in by itself.
    EXPECT_EQ(CApThermal(100, 60, false, ApShapeRound, ApTypeThermal, 0).GetSizeText(false, true),
              "Thermal,64 64 14 Parallel Round Round 4 18 0 0 0");
    EXPECT_EQ(CApDonut(100, 60, ApShapeRound).GetSizeText(false, true), "Donut,Round Round 64 3c 14 0 0");
    // A negative size is written as its 32-bit two's complement pattern, with no minus sign.
    EXPECT_EQ(CApRound(-1).GetSizeText(false, false), "ffffffff");
}

// A record read, written and read again into an aperture that starts elsewhere gives the same aperture.
TEST_F(NamesTest, RecordTextsRoundTrip)
{
    struct Case {
        const char* text;
        std::function<CAperture*()> make;
    };
    // Both factories start from sizes and shapes that differ from the records, so a field that
    // SetSizeText fails to set shows up as a difference.
    auto thermal = [] { return new CApThermal(10, 6, false, ApShapeSquare, ApTypeThermal, 0); };
    auto donut = [] { return new CApDonut(10, 6, ApShapeSquare); };
    const Case cases[] = {
        {"Thermal,64 32 a Spiral Round Round 4 8 0 0 0", thermal},
        {"Thermal,64 32 a Unknown Round Round 4 8 0 0 0", thermal},
        {"Thermal,64 64 a Parallel Round Round 4 8 0 0 0", thermal},
        {"Thermal,64 32 a Round Oblong Round 2 8 0 0 0", thermal},
        {"Donut,64 44 5", donut},  // a shape given by number has no name
        {"Donut,Undefined Undefined 64 44 14 0 0", donut},
        {"Donut,Round Round 64 3c 14 0 0", donut},
        {"Donut,Oblong Oblong 64 32 8 0 0", donut},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CAperture> first(c.make());
        first->SetSizeText(c.text);
        // The second aperture is compared with this text and not with c.text, because reading may
        // normalise a record. A round thermal given as 64 32, for instance, ends up with height
        // 0x64.
        const std::string written = first->GetSizeText(false, true);
        std::unique_ptr<CAperture> second(c.make());
        second->SetSizeText(written);
        EXPECT_EQ(second->GetSizeText(false, true), written) << c.text;
        EXPECT_EQ(second->GetWidth(), first->GetWidth()) << c.text;
        EXPECT_EQ(second->GetHeight(), first->GetHeight()) << c.text;
        // The cast on the first aperture picks the checks. Both apertures come from the same
        // factory, so the static_cast on the second is valid once this one succeeds.
        if (auto* d = dynamic_cast<CApDonut*>(first.get())) {
            EXPECT_EQ(static_cast<CApDonut*>(second.get())->GetInnerSize(), d->GetInnerSize()) << c.text;
            EXPECT_EQ(static_cast<CApDonut*>(second.get())->GetOuterShape(), d->GetOuterShape()) << c.text;
        }
        if (auto* t = dynamic_cast<CApThermal*>(first.get())) {
            auto* back = static_cast<CApThermal*>(second.get());
            EXPECT_EQ(back->GetStyle(), t->GetStyle()) << c.text;
            EXPECT_EQ(back->GetSpokeCount(), t->GetSpokeCount()) << c.text;
            EXPECT_EQ(back->GetRingWidth(), t->GetRingWidth()) << c.text;
        }
    }
    // A style the program has no name for reads back as an unknown style, the fields after it in place.
    CApThermal odd(100, 60, 20, ApShapeRound, 7, 4, 8, 0, 0, 0, ApTypeThermal, 0, false);
    CApThermal back(10, 6, false, ApShapeSquare, ApTypeThermal, 0);
    // The style 7 must still be written as one word. Were it left out, the shape names and the
    // spoke fields would each be read one place too early, which the checks on shape, count and
    // width below would catch.
    back.SetSizeText(odd.GetSizeText(false, true));
    EXPECT_EQ(back.GetStyle(), ApThermalUnknown);
    EXPECT_EQ(back.GetOuterShape(), ApShapeRound);
    EXPECT_EQ(back.GetSpokeCount(), 4);
    EXPECT_EQ(back.GetSpokeWidth(), 8);
}

TEST_F(NamesTest, ReadableTextsUseTheDesignUnits)
{
    // The expected number comes from FormatCoord, the same helper for the design units, so the
    // test does not fix a unit or a number of decimals.
    std::string w = FormatCoord(254000);
    EXPECT_EQ(CApRound(254000).GetSizeText(true, true), "Rnd," + w);
    EXPECT_EQ(CApRectangle(254000, 254000).GetSizeText(true, false), w + "x" + w);
    // The readable text of an undefined aperture shows a size of zero, although its record text
    // carries the stored 254000.
    EXPECT_EQ(CApUndef(254000).GetSizeText(true, true), std::string("Undef") + FormatCoord(0));
}

// Every shape's record text reads back into an equal aperture.
TEST_F(NamesTest, RecordTextsRoundTripForEveryShape)
{
    std::vector<std::unique_ptr<CAperture>> aps;
    aps.emplace_back(new CApRound(12345));
    aps.emplace_back(new CApSquare(2222));
    aps.emplace_back(new CApRectangle(3000, 1000, AP_CORNER_CHAMFERED, 6, 300));
    aps.emplace_back(new CApOblong(5000, 2000));
    // Octagons, and hexagons further down, appear both with zero height and inset and with
    // explicit ones, so both ways of building them have to survive the round trip.
    aps.emplace_back(new CApOctagon(100000, 0, 0));
    aps.emplace_back(new CApOctagon(100000, 80000, 12000));
    aps.emplace_back(new CApThermal(100000, 50000, 10000, ApShapeRectangle, ApThermalSquare, 4, 8000, 45000, 15, 3000,
                                    ApTypeThermal, 0, false));
    aps.emplace_back(
        new CApThermal(100000, 10000, ApThermalRound, ApShapeSquare, false, 2, 8000, 0, 0, 0, ApTypeThermal, 0, false));
    aps.emplace_back(new CApDonut(100000, 60000, ApShapeRound));
    aps.emplace_back(new CApDonut(100000, 50000, 10000, ApShapeRectangle, 15, 5000, ApTypeThruHole, 0, false));
    aps.emplace_back(new CApDonut(100000, 60000, true, 0, 0, ApTypeThruHole, 0, false));
    aps.emplace_back(new CApDiamond(4000, 3000));
    aps.emplace_back(new CApHexagon(100000, 0, 0));
    aps.emplace_back(new CApHexagon(100000, 70000, 20000));
    aps.emplace_back(new CApButterFly(5000, 0));
    aps.emplace_back(new CApButterFly(5000, 1));
    aps.emplace_back(new CApTriangle(5000, 4000));
    aps.emplace_back(new CApBullet(6000, 3000));
    aps.emplace_back(new CApMoire(3, 1000, 2000, 500, 25000));
    aps.emplace_back(new CApEllipse(6000, 3000));
    for (auto& ap : aps) {
        // SetSizeText has to accept a record with or without the leading shape name, so each
        // aperture is written and read both ways.
        for (bool withName : {true, false}) {
            std::string text = ap->GetSizeText(false, withName);
            // The new aperture starts at size 1 by 1, so equality can only come from the text.
            // Shape and type are passed separately: the type has no field in the record, and the
            // unnamed form does not tell the shape either.
            std::unique_ptr<CAperture> back(m_list->CreateAperture(ap->GetShapeType(), 1, 1, ap->GetType(), -1));
            ASSERT_NE(back, nullptr) << text;
            back->SetSizeText(text);
            EXPECT_TRUE(ap->IsEqual(*back)) << text << " -> " << back->GetSizeText(false, true);
            EXPECT_EQ(back->GetSizeText(false, withName), text);
        }
    }
}

TEST_F(NamesTest, SetSizeTextRules)
{
    CApRectangle r(1, 1);
    r.SetSizeText("Rectangle,100 80 2 f 60");
    // The corner size is limited to half the shorter side. The record asks for 0x60, but the
    // height is 0x80, so 0x40 is kept.
    EXPECT_EQ(r.GetCornerSize(), 0x40);
    EXPECT_EQ(r.GetCornerMask(), 15u);

    CApDonut d(1, 1, ApShapeSquare);
    d.SetSizeText("Donut,Round Round 64 64 10 0 0");
    EXPECT_EQ(d.GetWidth(), 0x64);
    EXPECT_EQ(d.GetHeight(), 0x64);
    // Inner size and ring width are taken as written. With 64 outside and 64 inside the ring would
    // work out as 0, yet the 10 from the record stays.
    EXPECT_EQ(d.GetInnerSize(), 0x64);
    EXPECT_EQ(d.GetRingWidth(), 0x10);

    CApDonut old(1, 1, ApShapeSquare);
    // The short form holds outer size, inner size and one shape name at the end. The height
    // follows the outer size.
    old.SetSizeText("Donut,64 44 Round");
    EXPECT_EQ(old.GetWidth(), 0x64);
    EXPECT_EQ(old.GetHeight(), 0x64);
    EXPECT_EQ(old.GetInnerSize(), 0x44);
    EXPECT_EQ(old.GetOuterShape(), ApShapeRound);

    // An odd outer-shape word still reads the inner size it was written with.
    CApDonut odd(3000, 2000, ApShapeRound);
    odd.SetSizeText("Donut,Donut Donut 3e8 1f4 fa 0 0");
    EXPECT_EQ(odd.GetWidth(), 0x3e8);
    EXPECT_EQ(odd.GetHeight(), 0x3e8);
    EXPECT_EQ(odd.GetInnerSize(), 0x1f4);
    // The shape word is written back unchanged, so reading and saving such a record loses nothing.
    // The ring fa is 250, which is (1000 - 500) / 2.
    EXPECT_EQ(odd.GetSizeText(false, true), "Donut,Donut Donut 3e8 1f4 fa 0 0");

    // An unknown inner name keeps the outer shape; a macro name picks the newer form.
    CApDonut e(1, 1, ApShapeRound);
    e.SetSizeText("Square Nothing 64 40 12 0 0");
    EXPECT_EQ(e.GetOuterShape(), ApShapeSquare);
    EXPECT_EQ(e.GetInnerShape(), ApShapeSquare);
    EXPECT_EQ(e.GetInnerSize(), 0x40);

    int h = 0, inset = 0;
    // Fills in the height and inset that make an octagon of width 100000 (186a0 in hex) regular.
    // The texts below are built around these two values.
    RegularOctagon(100000, h, inset);
    CApOctagon o(5, 5, 1);
    o.SetSizeText("186a0 " + std::to_string(h) + " 0");
    EXPECT_FALSE(o.IsRegular());
    char buf[64];
    // One unit off in height and in inset still counts as regular, so rounding in a stored record
    // does not turn a regular octagon into an irregular one.
    snprintf(buf, sizeof buf, "Octagon,186a0 %x %x", h + 1, inset - 1);
    o.SetSizeText(buf);
    EXPECT_TRUE(o.IsRegular());

    CApThermal t(100, 60, false, ApShapeRound, ApTypeThermal, 0);
    t.SetSizeText("Thermal,64 32 a Spiral Round Round 4 8 0 0 0");
    EXPECT_EQ(t.GetStyle(), ApThermalUnknown);
    // The second size in the record, 0x32, does not become the height; the height follows the
    // width.
    EXPECT_EQ(t.GetHeight(), 0x64);

    // Counts beyond reason are refused with a log line and the old value stays.
    t.SetSizeText("Thermal,64 64 a Parallel Round Round 2000000000 8 0 0 0");
    EXPECT_EQ(t.GetSpokeCount(), 4);
    CApMoire moire(2, 10, 20, 5, 50);
    moire.SetSizeText("Moire,-5 a 14 5 32");
    EXPECT_EQ(moire.GetRings(), 2);
    moire.SetSizeText("Moire,1000 30 30 64 186a0");
    EXPECT_EQ(moire.GetRings(), 2);
    // The whole log is searched, because other refused counts may have added lines of their own.
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text == "Moire ring count 1000 out of range (0 to 100); kept 2.";
    EXPECT_TRUE(logged);
    // The ring count is decimal, unlike the lengths after it: 100 means a hundred rings, the
    // highest count accepted, while 186a0 is 100000.
    moire.SetSizeText("Moire,100 30 30 64 186a0");
    EXPECT_EQ(moire.GetRings(), 100);
    ASSERT_NE(moire.GetGraphic(), nullptr);
    EXPECT_GE(moire.GetGraphic()->GetCount(), 2 * 100);  // a dark and (but the last) a clear circle per ring, two lines

    // A short record keeps the values it does not give.
    CApOblong ob(300, 200);
    // The width becomes 0x190, which is 400, and the height keeps the 200 given to the
    // constructor.
    ob.SetSizeText("Oblong,190");
    EXPECT_EQ(ob.GetWidth(), 0x190);
    EXPECT_EQ(ob.GetHeight(), 200);

    // Older files wrote the butterfly prefix with a full stop.
    CApButterFly f(1, 1);
    // The aperture starts with style 1, so the 0 found afterwards comes from the word Round.
    f.SetSizeText("ButterFly.64 Round");
    EXPECT_EQ(f.GetWidth(), 0x64);
    EXPECT_EQ(f.GetStyle(), 0);

    CApUndef u(254000);
    // Reading a record leaves the size of an undefined aperture as it was.
    u.SetSizeText("Undefined,10");
    EXPECT_EQ(u.GetWidth(), 254000);
}

TEST_F(NamesTest, IpcCodes)
{
    // Sizes are counted in 0.0001 inch, which is 254 units, so 25400 gives 0100. The four trailing
    // spaces stand where a rotation such as R045 would go and keep the field width constant.
    CApSquare s(25400);
    EXPECT_EQ(s.GetIpcSizeCode(), "X0100Y0100    ");
    EXPECT_EQ(s.GetIpcShapeCode(), "RW0100H0100    ");
    // With true the size is counted in 0.001 mm. There are 100000 units to a millimetre, so 25400
    // is 0.254 mm, written 0254.
    EXPECT_EQ(CApRound(25400).GetIpcShapeCode(true), "C0254");
    // A corner radius below one 0.0001 inch step, 254 units, cannot be told apart in the code, so
    // 253 still counts as a plain rectangle and 254 does not.
    CApRectangle r253(25400, 50800, AP_CORNER_ROUNDED, 15, 253);
    EXPECT_EQ(r253.GetIpcShapeCode().substr(0, 2), "RW");
    CApRectangle r254(25400, 50800, AP_CORNER_ROUNDED, 15, 254);
    EXPECT_EQ(r254.GetIpcShapeCode().substr(0, 2), "OW");
    CApSquare turned(25400, ApTypeThruHole, 45000, false);
    EXPECT_EQ(turned.GetIpcSizeCode(), "X0100Y0100R045");
    // A diamond with equal diagonals is a square turned by 45 degrees. Its side is 25400 /
    // sqrt(2), about 17961, which is 70.7 steps and rounds to 0071.
    CApDiamond dia(25400, 25400);
    EXPECT_EQ(dia.GetIpcShapeCode(), "RW0071H0071R045");
    // At a side ratio of 0.8 the oblong is coded as a round of its shorter side: 20320 / 254 = 80.
    CApOblong nearlyRound(25400, 20320);
    EXPECT_EQ(nearlyRound.GetIpcSizeCode(), "X0080");
    // A long oblong is coded by its straight part: 76200 - 25400 = 50800, which is 200 steps, by
    // the width of 100.
    CApOblong longOne(76200, 25400);
    EXPECT_EQ(longOne.GetIpcSizeCode(), "X0200Y0100    ");
    EXPECT_EQ(CApDonut(25400, 12700, ApShapeRound).GetIpcShapeCode(), "DO0100I0050");
    // The code describes the outermost ring and leaves out the cross lines. Two rings with two
    // steps each per side give a diameter of 8, and a ring one step wide leaves 6 inside.
    EXPECT_EQ(CApMoire(2, 254, 254, 254, 5080).GetIpcShapeCode(), "DO0008I0006");
    EXPECT_EQ(CApUndef(254000).GetIpcSizeCode(), "X1000");
    // The largest circle about the box centre of a triangle with base 2 and height 2 (x 25400).
    CApTriangle tri(50800, 50800);
    // In units of 25400 the slanted side lies 1 / sqrt(5) from the box centre, so the diameter is
    // 0.894 and the code 0089.
    EXPECT_EQ(tri.GetIpcShapeCode(), "C0089");
}

TEST_F(NamesTest, StandardGerberStatements)
{
    RecordingGerberOutput out;
    CApOblong obl(127000, 50800);
    EXPECT_TRUE(obl.WriteGerberDefinition(out, 12, nullptr, nullptr));
    // The standard O statement has no angle, so a quarter turn is written by exchanging the two
    // sizes.
    CApOblong turned(127000, 50800, ApTypeSMT, 90000, false);
    turned.WriteGerberDefinition(out, 13, nullptr, nullptr);
    CApRound rd(25400);
    rd.WriteGerberDefinition(out, 10, nullptr, nullptr);
    CApRectangle rc(50800, 25400);
    rc.WriteGerberDefinition(out, 11, nullptr, nullptr);
    // The P statement takes the diameter of the circle around the corners and puts the first
    // corner on the x axis. A diamond with equal diagonals therefore fits it with four corners and
    // no rotation.
    CApDiamond dia(50800, 50800);
    dia.WriteGerberDefinition(out, 14, nullptr, nullptr);
    CApDonut ring(50800, 25400, ApShapeRound);
    ring.WriteGerberDefinition(out, 15, nullptr, nullptr);
    // The hole is the outer size less the ring on both sides: 0.02 - 2 x 0.002 = 0.016 and 0.01 -
    // 2 x 0.002 = 0.006.
    CApDonut rect(50800, 25400, 5080, ApShapeRectangle, 0, 0, ApTypeThruHole, 0, false);
    rect.WriteGerberDefinition(out, 16, nullptr, nullptr);
    CApDonut sq(50800, 25400, false, 0, 0, ApTypeThruHole, 0, false);
    sq.WriteGerberDefinition(out, 17, nullptr, nullptr);
    CApSquare s(25400);
    s.WriteGerberDefinition(out, 18, nullptr, nullptr);
    ASSERT_EQ(out.blocks.size(), 9u);
    // Blocks are recorded in the order of the calls, not by D-code.
    EXPECT_EQ(out.blocks[0], "ADD12O,0.05X0.02");
    EXPECT_EQ(out.blocks[1], "ADD13O,0.02X0.05");
    EXPECT_EQ(out.blocks[2], "ADD10C,0.01");
    EXPECT_EQ(out.blocks[3], "ADD11R,0.02X0.01");
    EXPECT_EQ(out.blocks[4], "ADD14P,0.02X4");
    EXPECT_EQ(out.blocks[5], "ADD15C,0.02X0.01");
    EXPECT_EQ(out.blocks[6], "ADD16R,0.02X0.01X0.016X0.006");
    EXPECT_EQ(out.blocks[7], "ADD17R,0.02X0.02X0.01X0.01");
    EXPECT_EQ(out.blocks[8], "ADD18R,0.01X0.01");
    EXPECT_TRUE(out.macros.empty());

    RecordingGerberOutput mm(true);
    CApRound metric(100000);
    metric.WriteGerberDefinition(mm, 20, nullptr, nullptr);
    EXPECT_EQ(mm.blocks.at(0), "ADD20C,1");
}

TEST_F(NamesTest, MacroPathNamesAreUniquePerFile)
{
    RecordingGerberOutput out(false, 0x20);
    // One list serves all three calls and gathers the names already used, which is how a repeated
    // D10_Octagon gets the endings N1 and N2.
    ApMacroNameList names;
    CApOctagon a(100000, 0, 0), b(200000, 0, 0);
    EXPECT_TRUE(a.WriteGerberDefinition(out, 10, &names, nullptr));
    EXPECT_TRUE(b.WriteGerberDefinition(out, 10, &names, nullptr));
    CApOctagon c(300000, 0, 0);
    c.WriteGerberDefinition(out, 10, &names, nullptr);
    ASSERT_EQ(out.macros.size(), 3u);
    EXPECT_EQ(out.macros[0], "D10_Octagon");
    EXPECT_EQ(out.macros[1], "D10_OctagonN1");
    EXPECT_EQ(out.macros[2], "D10_OctagonN2");
    EXPECT_EQ(out.blocks[0], "ADD10D10_Octagon");
    EXPECT_EQ(out.blocks[1], "ADD10D10_OctagonN1");
    EXPECT_EQ(names.size(), 3u);
    // Writing the definition marks the aperture itself, so the call changes more than the output.
    EXPECT_TRUE(a.HasFlag(AP_FLAG_GERBER_MACRO));
    EXPECT_GT(out.macroPrims[0], 0u);
}

TEST_F(NamesTest, ShapesWithoutAStandardStatementUseMacros)
{
    RecordingGerberOutput out;
    CApDonut octRound(100000, 50000, ApShapeOctagon);
    // The constructor takes a single shape, so the mix of an octagon with a round hole is set by
    // text: 100000 outside, 50000 inside, ring 25000.
    octRound.SetSizeText("Octagon Round 186a0 c350 61a8 0 0");
    octRound.WriteGerberDefinition(out, 21, nullptr, nullptr);
    // The R statement has no rotation and 30 degrees cannot be had by exchanging sides, so a macro
    // is needed.
    CApSquare turned(25400, ApTypeThruHole, 30000, false);
    turned.WriteGerberDefinition(out, 22, nullptr, nullptr);
    CApRectangle rounded(50800, 25400, AP_CORNER_ROUNDED, 15, 2540);
    rounded.WriteGerberDefinition(out, 23, nullptr, nullptr);
    CApSquare s(25400);
    CTransform t;
    // A square looks the same after a quarter turn, yet a transform with an angle still leads to a
    // macro.
    t.SetAngle(90000);
    s.WriteGerberDefinition(out, 24, nullptr, &t);
    ASSERT_EQ(out.macros.size(), 4u);
    EXPECT_EQ(out.macros[0], "D21_Donut");
    EXPECT_EQ(out.macros[1], "D22_Square");
    EXPECT_EQ(out.blocks.back(), "ADD24D24_Square");
    EXPECT_FALSE(turned.HasFlag(AP_FLAG_GERBER_MACRO));
}
