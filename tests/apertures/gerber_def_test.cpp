// Aperture definition statements of RS-274X data.
#include <gtest/gtest.h>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "aplist_fixture.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

class GerberDefTest : public ApListTest {};

TEST_F(GerberDefTest, StandardTemplatesOnAnEmptyInchList)
{
    CApertureList list(true);
    EXPECT_EQ(list.DefineGerberAperture("ADD10C,0.0100", true, true), 10);
    EXPECT_EQ(list.GetShape(10), ApShapeRound);
    // An inch is 2540000 units, so 0.01 inch gives 25400. The other sizes in these tests follow
    // from the same factor.
    EXPECT_EQ(list.GetWidth(10), 25400);

    // The sides differ by 0.0000001 inch, a quarter of a unit. Both become 127000, and equal sides
    // make a square, not a rectangle.
    EXPECT_EQ(list.DefineGerberAperture("ADD11R,0.05X0.0500001", true, true), 11);
    EXPECT_EQ(list.GetShape(11), ApShapeSquare);
    EXPECT_EQ(list.GetWidth(11), 127000);

    // An obround with equal sides is a circle, and with one round hole it becomes a donut: 0.05
    // inch outside is 127000 and 0.02 inside is 50800.
    EXPECT_EQ(list.DefineGerberAperture("ADD12O,0.05X0.05X0.02", true, true), 12);
    ASSERT_EQ(list.GetShape(12), ApShapeDonut);
    // Only the donut class has an inner size; the cast gives null for another class, which the
    // next check catches.
    auto* donut = dynamic_cast<CApDonut*>(list.GetAt(12));
    ASSERT_NE(donut, nullptr);
    EXPECT_EQ(donut->GetWidth(), 127000);
    EXPECT_EQ(donut->GetInnerSize(), 50800);

    // Two hole sizes mean a rectangular hole. No simple shape can hold that, so the aperture
    // becomes a custom one.
    EXPECT_EQ(list.DefineGerberAperture("ADD13C,0.05X0.01X0.01", true, true), 13);
    EXPECT_EQ(list.GetShape(13), ApShapeCustom);

    EXPECT_EQ(list.DefineGerberAperture("ADD14R,0.1X0.05", true, true), 14);
    EXPECT_EQ(list.GetShape(14), ApShapeRectangle);
    EXPECT_EQ(list.GetType(14), ApTypeSMT);
    EXPECT_EQ(list.GetWidth(14), 254000);
    EXPECT_EQ(list.GetHeight(14), 127000);

    EXPECT_EQ(list.DefineGerberAperture("ADD16O,0.1X0.05", true, true), 16);
    EXPECT_EQ(list.GetShape(16), ApShapeOblong);
    // A polygon with 6 corners has no simple shape of its own either.
    EXPECT_EQ(list.DefineGerberAperture("ADD17P,0.1X6", true, true), 17);
    EXPECT_EQ(list.GetShape(17), ApShapeCustom);
    EXPECT_FALSE(LoggedContaining("not defined"));
}

TEST_F(GerberDefTest, ObroundWithARectangularHoleKeepsTheHole)
{
    CApertureList list(true);
    // The first outline is a true oblong, the second has equal sides and would be a round. With a
    // rectangular hole both must turn into customs, since an oblong or a donut would lose the hole
    // or its form.
    for (const char* def : {"ADD12O,0.050X0.025X0.025X0.0150", "ADD13O,0.05X0.05X0.02X0.01"}) {
        SCOPED_TRACE(def);
        const int d = list.DefineGerberAperture(def, true, true);
        ASSERT_EQ(list.GetShape(d), ApShapeCustom);
        CAperture* ap = list.GetAt(d);
        ASSERT_NE(ap, nullptr);
        ASSERT_NE(ap->GetGraphic(true), nullptr);
        // The hole is drawn as a clear primitive over the dark outline, so its presence shows that
        // the hole survived.
        EXPECT_TRUE(ap->HasClearPrimitive());
    }
}

TEST_F(GerberDefTest, IncompleteAndUnknownDefinitionsDefineNothing)
{
    CApertureList list(true);
    // The D-code comes back even when nothing was defined. A caller must ask IsDefined and cannot
    // take the number for success.
    EXPECT_EQ(list.DefineGerberAperture("ADD30", true, true), 30);
    EXPECT_TRUE(Logged("Aperture definition not complete for D30."));
    EXPECT_FALSE(list.IsDefined(30));

    EXPECT_EQ(list.DefineGerberAperture("ADD31BAR,0.1", true, true), 31);
    EXPECT_TRUE(Logged("Aperture macro used but not defined: \"BAR\"."));
    EXPECT_FALSE(list.IsDefined(31));

    // Far above the range: the number is returned as read, and the aperture is not moved to a free
    // low code either, which would have been D10 in this empty list.
    EXPECT_EQ(list.DefineGerberAperture("ADD99999999C,0.1", true, true), 99999999);
    EXPECT_TRUE(Logged("D99999999 lies outside the D-code range; aperture not defined."));
    EXPECT_FALSE(list.IsDefined(10));
    // a reserved D-code would replace what items fall back to
    list.DefineGerberAperture("ADD5C,0.1", true, true);
    // An undefined D-code answers -1 as its shape and 0 as its width.
    EXPECT_EQ(list.GetShape(5), -1);
    EXPECT_EQ(list.GetWidth(0), 0);
}

TEST_F(GerberDefTest, SpecialApertureFileDefaultsToRound)
{
    CApertureList list(true);
    EXPECT_EQ(list.DefineGerberAperture("ADD20FOO.DES", true, true), 20);
    EXPECT_EQ(list.GetShape(20), ApShapeRound);
    // 100 mil is 0.1 inch, so 254000 units. The aperture is defined all the same, so that items
    // using D20 still have a size.
    EXPECT_EQ(list.GetWidth(20), 254000);
    EXPECT_TRUE(Logged("\"FOO.DES\" special aperture file not supported. Defaulting to 100 mil Round."));
}

TEST_F(GerberDefTest, SecondFileRemapsAClashingDCode)
{
    CApertureList list(true);
    list.DefineGerberAperture("ADD10C,0.0100", true, true);
    list.ClearRenumbering();  // the reader starts a new file
    // D10 is taken by a round of another size, so the new one goes to the first free code from 10
    // upwards, here 11.
    EXPECT_EQ(list.DefineGerberAperture("ADD10C,0.0200", true, true), 11);
    EXPECT_TRUE(Logged("Remapping: D10 to D11."));
    // Later statements of the same file still say D10, and MapDCode is what leads them to D11.
    EXPECT_EQ(list.MapDCode(10), 11);
    EXPECT_EQ(list.GetWidth(11), 50800);
    // a free D-code below 10000 is defined as it is, even when an equal aperture exists
    list.ClearRenumbering();
    // The log is emptied because the remapping message above would otherwise still be found by the
    // checks that follow.
    ResetLogList();
    // D11 already holds an equal round of 50800, but D25 is free and is not merged into it.
    EXPECT_EQ(list.DefineGerberAperture("ADD25C,0.0200", true, true), 25);
    EXPECT_EQ(list.MapDCode(25), 25);
    // the same definition at the same D-code stays
    ResetLogList();
    EXPECT_EQ(list.DefineGerberAperture("ADD10C,0.0100", true, true), 10);
    EXPECT_FALSE(LoggedContaining("Remapping"));
    // without merging the D-code is taken as it is
    EXPECT_EQ(list.DefineGerberAperture("ADD10C,0.0300", true, false), 10);
    EXPECT_EQ(list.GetWidth(10), 76200);
}

TEST_F(GerberDefTest, CustomAperturesMergeByGraphic)
{
    CApertureList list(true);
    EXPECT_EQ(list.DefineGerberAperture("ADD13C,0.05X0.01X0.01", true, true), 13);
    list.ClearRenumbering();
    // Equal graphics count as the same aperture, so D13 stays and the list keeps one custom
    // definition instead of adding a twin.
    EXPECT_EQ(list.DefineGerberAperture("ADD13C,0.05X0.01X0.01", true, true), 13);
    EXPECT_EQ(list.CountCustomAps(false), 1);
    list.ClearRenumbering();
    // The outer size differs, so this is a clash. The first free code is searched from 10 and not
    // from 13 on, which gives D10.
    EXPECT_EQ(list.DefineGerberAperture("ADD13C,0.06X0.01X0.01", true, true), 10);
    EXPECT_TRUE(Logged("Remapping: D13 to D10."));
    EXPECT_EQ(list.CountCustomAps(false), 2);
    list.ClearRenumbering();
    // As with rounds, a free code is kept although D10 has the same graphic.
    EXPECT_EQ(list.DefineGerberAperture("ADD40C,0.06X0.01X0.01", true, true), 40);
    // the definitions are named after the template and made unique per D-code
    EXPECT_EQ(list.GetCustomAp(13)->name, "C-D13");
    EXPECT_EQ(list.GetCustomAp(10)->name, "C-D10");
}

TEST_F(GerberDefTest, MetricDataAndMacros)
{
    CApertureList list(true);
    // The same 0.254 that would be a quarter of an inch is now millimetres: 25400 units, the size
    // of 0.01 inch.
    list.SetOptions(APLIST_METRIC);
    EXPECT_EQ(list.DefineGerberAperture("ADD10C,0.254", true, true), 10);
    EXPECT_EQ(list.GetWidth(10), 25400);
    // Back to inches, because the macro sizes below are meant as such.
    list.SetOptions(0);

    tagAPMACRO* m = list.FindOrAddMacro("RECT", 1);
    ASSERT_NE(m, nullptr);
    // Primitive 21 is a rectangle about its centre; here the modifiers give width and height. With
    // no turn it is a plain rectangle, and the list recognizes it as one instead of keeping a
    // custom.
    m->AddPrimitive("21,1,$1,$2,0,0,0");
    EXPECT_EQ(list.DefineGerberAperture("ADD15RECT,0.1X0.05", true, true), 15);
    EXPECT_EQ(list.GetShape(15), ApShapeRectangle);
    EXPECT_EQ(list.GetWidth(15), 254000);

    tagAPMACRO* t = list.FindOrAddMacro("THERM1", 1);
    // Primitive 7 is a thermal: outer diameter 0.090, inner 0.060, gap 0.015, turned by 45
    // degrees. The aperture's type follows from it.
    t->AddPrimitive("7,0,0,0.090,0.060,0.015,45");
    EXPECT_EQ(list.DefineGerberAperture("ADD16THERM1", true, true), 16);
    EXPECT_EQ(list.GetShape(16), ApShapeCustom);
    EXPECT_EQ(list.GetType(16), ApTypeThermal);
    // A macro may be used without modifiers.
    EXPECT_FALSE(LoggedContaining("not complete"));
    CCustomAp* def = list.GetCustomAp(16);
    ASSERT_NE(def, nullptr);
    // The macro's plain name, without the D-code that the customs made from standard templates
    // carry.
    EXPECT_EQ(def->name, "THERM1");
    // Its clear primitives clear only within its own flash.
    EXPECT_EQ(def->drawMode, 1);
}

TEST_F(GerberDefTest, ReadingFormatTurnsAndScales)
{
    CApertureList list(true);
    tagGERBERFORMAT f;
    // The angle is in thousandths of a degree, so this is a quarter turn, and width and height
    // change places.
    f.rotation = 90000;
    EXPECT_EQ(list.DefineGerberAperture("ADD10R,0.1X0.05", true, true, nullptr, &f), 10);
    EXPECT_EQ(list.GetWidth(10), 127000);
    EXPECT_EQ(list.GetHeight(10), 254000);
    tagGERBERFORMAT s;
    // The scale applies to the size after conversion: 0.01 inch is 25400 units, doubled 50800.
    s.scaleX = s.scaleY = 2;
    EXPECT_EQ(list.DefineGerberAperture("ADD11C,0.01", true, true, nullptr, &s), 11);
    EXPECT_EQ(list.GetWidth(11), 50800);
}

TEST_F(GerberDefTest, HighDCodesAreRemappedWhileTheSwitchIsOn)
{
    CApertureList list(true);
    list.SetRemapping(true);
    // Codes from 10000 up are moved to the first free low code while the switch is on, and
    // MapDCode knows where they went.
    int d = list.DefineGerberAperture("ADD10010C,0.03", true, true);
    EXPECT_EQ(d, 10);
    EXPECT_EQ(list.MapDCode(10010), 10);
    // Unlike a free low code such as D25 above, a high code does share an equal aperture, so
    // D10011 ends at D10 as well and no D11 is made.
    int e = list.DefineGerberAperture("ADD10011C,0.03", true, true);
    EXPECT_EQ(e, 10);
}

// Keeps a written macro as a macro of a second list, as a later read of the file would.
class MacroKeepingOutput : public CGerberApOutput {
public:
    // Keeps a reference, so the list has to outlive this object.
    explicit MacroKeepingOutput(CApertureList& list) : m_list(list) {}
    bool IsMetric() const override { return false; }
    uint32_t GetFormatFlags() const override { return 0; }
    bool WriteParameterBlock(const std::string& block) override
    {
        // Kept for the test, which feeds the block to the second list as its definition. A further
        // block would replace it.
        parameters = block;
        return true;
    }
    bool WriteMacroDefinition(const tagAPMACRO& macro) override
    {
        std::string text;
        // The text may arrive in several pieces, so it is gathered whole before it is split; a
        // statement can then run over more than one piece.
        macro.WriteText([&](const std::string& line) { text += line; }, nullptr, false);
        tagAPMACRO* m = m_list.FindOrAddMacro(macro.name, 1);
        size_t start = 0;
        // Each statement ends with a star, so "a*b*" gives a and b, and whatever follows the last
        // star is dropped.
        for (size_t star = text.find('*'); star != std::string::npos; star = text.find('*', start)) {
            std::string st = text.substr(start, star - start);
            // Line breaks are layout and may fall inside a statement, so they are taken out before
            // the statement is stored.
            std::erase_if(st, [](char c) { return c == '\n' || c == '\r'; });
            if (!st.empty())
                m->AddPrimitive(st);
            start = star + 1;
        }
        return true;
    }
    std::string parameters;

private:
    CApertureList& m_list;
};

// A macro rectangle turned off the axis is a custom. The writer's nine decimals of an inch show
// even a turn that moves its ends by a unit, so it comes back a custom of the same size (with six
// decimals the smallest turn came back as a rectangle).
TEST_F(GerberDefTest, TurnedMacroRectangleComesBackAsFarAsTheWriterCanShow)
{
    // 0.002 degrees is about 0.000035 radians. Over half the width, 35001 units, that moves an end
    // by about 1.2 units. A step in the sixth decimal of an inch is 2.54 units and would hide it;
    // one in the ninth is 0.00254.
    for (const char* rotation : {"270.00200", "270.2"}) {
        SCOPED_TRACE(rotation);
        CApertureList first(true);
        tagAPMACRO* m = first.FindOrAddMacro("VB_RECTANGLE", 1);
        // The third modifier is the turn, so both cases use one macro.
        m->AddPrimitive("21,1,$1,$2,0,0,$3");
        const int d = first.DefineGerberAperture(std::string("ADD71VB_RECTANGLE,0.02756X0.01969X") + rotation,
                                                 true, true);
        ASSERT_EQ(d, 71);
        EXPECT_EQ(first.GetShape(71), ApShapeCustom);

        CApertureList second(true);
        MacroKeepingOutput out(second);
        ASSERT_TRUE(first.GetAt(71)->WriteGerberDefinition(out, 71, nullptr, nullptr));
        // The definition is written without modifiers: the sizes and the turn now stand as numbers
        // in a macro named for this D-code, which the second list received through the output.
        EXPECT_EQ(out.parameters, "ADD71D71_VB_RECTANGLE");
        ASSERT_EQ(second.DefineGerberAperture(out.parameters, true, true), 71);
        EXPECT_EQ(second.GetShape(71), ApShapeCustom);
        // Compared with the first list and not with fixed numbers, since the box of a turned
        // rectangle is slightly larger than its sides.
        EXPECT_EQ(second.GetWidth(71), first.GetWidth(71));
        EXPECT_EQ(second.GetHeight(71), first.GetHeight(71));
    }
}

// A list made without the intrinsic macros (a scratch list) defines the standard templates as
// the design's list does, taking what it lacks from the intrinsics file.
TEST_F(GerberDefTest, ListWithoutIntrinsicsDefinesAsTheDesignListDoes)
{
    // The last entry uses a macro that is no standard template, to show that other intrinsic
    // macros are found as well.
    const char* const defs[] = {"ADD10C,0.0100",        "ADD11R,0.05X0.0500001", "ADD12O,0.05X0.05X0.02",
                                "ADD13C,0.05X0.01X0.01", "ADD14R,0.1X0.05",       "ADD16O,0.1X0.05",
                                "ADD17P,0.1X6",          "ADD18VARNOTHERMAL,0.1X0.05X0.01"};
    CApertureList full(true);
    CApertureList bare(false);
    // Makes sure that the bare list starts without a macro, so what it defines below can come only
    // from the file.
    ASSERT_EQ(bare.GetMacroList(), nullptr);
    for (const char* def : defs) {
        SCOPED_TRACE(def);
        const int d = full.DefineGerberAperture(def, true, true);
        // Both lists take the definitions in the same order, so their D-codes must stay in step.
        ASSERT_EQ(bare.DefineGerberAperture(def, true, true), d);
        ASSERT_TRUE(bare.IsDefined(d));
        EXPECT_EQ(bare.GetShape(d), full.GetShape(d));
        EXPECT_EQ(bare.GetWidth(d), full.GetWidth(d));
        EXPECT_EQ(bare.GetHeight(d), full.GetHeight(d));
        EXPECT_EQ(bare.GetType(d), full.GetType(d));
        // Covers what shape and size cannot show, such as the graphics of the customs.
        EXPECT_TRUE(bare.GetAt(d)->IsEqual(*full.GetAt(d)));
    }
    EXPECT_FALSE(LoggedContaining("not defined"));
    EXPECT_FALSE(bare.IsDefined(0, true)) << "D0 is the reader's to make, when a polygon needs it";
}

TEST_F(GerberDefTest, ListWithoutIntrinsicsKeepsItsOwnMacros)
{
    CApertureList bare(false);
    // a macro of the data named as a standard template stays the data's
    tagAPMACRO* own = bare.FindOrAddMacro("R", 1);
    ASSERT_NE(own, nullptr);
    own->AddPrimitive("1,1,$1,0,0");
    // The list has no C of its own, which makes it fetch the intrinsics here. That must not
    // replace or double its R.
    EXPECT_EQ(bare.DefineGerberAperture("ADD10C,0.02", true, true), 10);
    EXPECT_EQ(bare.GetShape(10), ApShapeRound);
    EXPECT_EQ(bare.FindOrAddMacro("R", 0), own);
    EXPECT_FALSE(own->IsIntrinsic());
    int named = 0;
    // Walks the whole chain, because a second R behind the first would not show in a search by
    // name.
    for (const tagAPMACRO* m = bare.GetMacroList(); m; m = m->next)
        named += m->name == "R" ? 1 : 0;
    EXPECT_EQ(named, 1);
    // the data's R is a circle: a round, not the standard template's square
    EXPECT_EQ(bare.DefineGerberAperture("ADD11R,0.03", true, true), 11);
    EXPECT_EQ(bare.GetShape(11), ApShapeRound);
    // 0.03 inch is 76200 units, taken as the diameter by the circle primitive of the list's own
    // macro.
    EXPECT_EQ(bare.GetWidth(11), 76200);
}

TEST_F(GerberDefTest, ListWithoutIntrinsicsAndNoIntrinsicsFileSaysSoOnce)
{
    pxtest::TempFolder empty{"nointrinsics"};
    // Both folders are pointed at the empty one, so the intrinsics file cannot be found in either.
    SetApplicationDataFolder(empty.Path());
    SetApplicationFolder(empty.Path());
    CApertureList bare(false);
    EXPECT_EQ(bare.DefineGerberAperture("ADD10C,0.02", true, true), 10);
    EXPECT_EQ(bare.DefineGerberAperture("ADD11R,0.02X0.03", true, true), 11);
    // Reset before the checks, so later tests do not look for application files in a folder that
    // is removed with this test.
    SetApplicationFolder({});
    EXPECT_FALSE(bare.IsDefined(10));
    EXPECT_FALSE(bare.IsDefined(11));
    EXPECT_TRUE(Logged("Aperture macro used but not defined: \"C\"."));
    EXPECT_TRUE(Logged("Aperture macro used but not defined: \"R\"."));
    // Each of the two definitions needs a macro and reports it missing, but the file itself may be
    // reported only once, not again with every definition.
    int missing = 0;
    for (const std::string& t : LogTexts())
        missing += t.find("Can't find macro intrinsics file") != std::string::npos ? 1 : 0;
    EXPECT_EQ(missing, 1);
}

}  // namespace
