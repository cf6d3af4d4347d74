// The CAM350 reader's apertures and layers made on demand, and the test-point state at the end.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Color.h"
#include "appsvc/DefaultRecords.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"

namespace {

// Checks what CCam350Reader creates only when asked: test-point, moire and hairline apertures, the
// special layers, and the global test-point record. The fixture gives each test a reader over the
// table *m_table, and the getters work on that table, so a repeated request must return the same
// D-code or layer. New apertures take the lowest free D-code from 10 up, which makes the expected
// numbers depend on the order of requests. When no D-code or layer is free, the getters answer -1
// or a null pointer.
class Cam350OnDemand : public Cam350Test {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the reader is built on *m_table in the next
        // step.
        Cam350Test::SetUp();
        m_reader = std::make_unique<cam350::CCam350Reader>(*m_table);
    }
    CApertureList& Apertures() { return *m_table->GetApertureList(); }
    // A name the palette lacks gives -1, so a misspelt colour fails the comparison instead of
    // matching by chance.
    static int Colour(const char* name) { return ProgramColors().FindName(name).value_or(-1); }
};

TEST_F(Cam350OnDemand, TestPointMarkersAreMadeOnce)
{
    // Counted before the first request, so the later check shows that two requests add exactly one
    // definition.
    const std::size_t before = Apertures().Definitions().size();
    const int top = m_reader->GetTestPointDcode(1);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(m_reader->GetTestPointDcode(1), top);
    EXPECT_EQ(Apertures().Definitions().size(), before + 1);
    const CCustomAp* def = Apertures().GetCustomAp(top);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, "TopTestPoint");
    // two strokes and three dots of 2540 over a V 101600 wide and high above the flash point
    EXPECT_EQ(Apertures().GetWidth(top), 104140);
    // The V reaches 101600 above the flash point plus half a 2540 stroke, 102870 in all; doubled
    // about the flash point that is 205740.
    EXPECT_EQ(Apertures().GetHeight(top), 205740);  // sizes are about the flash point
    EXPECT_EQ(Apertures().GetType(top), ApTypeThruHole);

    const std::pair<int, const char*> others[] = {{2, "BotTestPoint"}, {3, "ThruTestPoint"}};
    // D10 went to the top marker above, so the two other kinds must get 11 and 12 in this order.
    int expected = 11;
    for (const auto& [kind, name] : others) {
        const int d = m_reader->GetTestPointDcode(kind);
        EXPECT_EQ(d, expected++) << name;
        ASSERT_NE(Apertures().GetCustomAp(d), nullptr);
        EXPECT_EQ(Apertures().GetCustomAp(d)->name, name);
    }
    EXPECT_EQ(Apertures().GetHeight(11), 205740);
    // Here the shape lies evenly about the flash point, so the height is 101600 plus one stroke of
    // 2540.
    EXPECT_EQ(Apertures().GetHeight(12), 104140);  // the X spans 101600 both ways
    // Kinds run from 1 to 3; a value on either side gives -1 and not a default marker.
    EXPECT_EQ(m_reader->GetTestPointDcode(0), -1);
    EXPECT_EQ(m_reader->GetTestPointDcode(4), -1);
}

TEST_F(Cam350OnDemand, NoFreeDCodeGivesNone)
{
    // Fills every D-code the reader may hand out, leaving it nothing to allocate.
    for (int d = 10; d <= 9999; ++d)
        Apertures().SetAperture(d, new CApRound(100));
    const std::size_t before = Apertures().Definitions().size();
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(m_reader->GetTestPointDcode(kind), -1);
    EXPECT_EQ(m_reader->GetMoireDcode(), -1);
    EXPECT_EQ(m_reader->GetHairlineDcode(), -1);
    // A refused request must not leave a custom definition behind that no D-code uses.
    EXPECT_EQ(Apertures().Definitions().size(), before);
    // a D-code freed later is taken by the next request
    Apertures().SetAperture(500, nullptr);
    EXPECT_EQ(m_reader->GetHairlineDcode(), 500);
}

TEST_F(Cam350OnDemand, MoireAndHairline)
{
    // The moire is asked for first and so gets D10; swapping these two calls would swap the
    // numbers expected below.
    const int moire = m_reader->GetMoireDcode();
    const int hairline = m_reader->GetHairlineDcode();
    EXPECT_EQ(moire, 10);
    EXPECT_EQ(hairline, 11);
    EXPECT_EQ(m_reader->GetMoireDcode(), moire);
    EXPECT_EQ(m_reader->GetHairlineDcode(), hairline);
    EXPECT_EQ(Apertures().GetShape(moire), ApShapeMoire);
    EXPECT_EQ(Apertures().GetWidth(moire), 254000);
    EXPECT_EQ(Apertures().GetShape(hairline), ApShapeRound);
    EXPECT_EQ(Apertures().GetWidth(hairline), 2540);
}

TEST_F(Cam350OnDemand, SpecialLayers)
{
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can
    // drive three different getters.
    struct Case {
        int (*get)(cam350::CCam350Reader&);
        const char* name;
        const char* colour;
    } cases[] = {
        {[](cam350::CCam350Reader& r) { return r.GetTestPointLayer(1); }, "TopTestPoints", "red"},
        {[](cam350::CCam350Reader& r) { return r.GetTestPointLayer(2); }, "BotTestPoints", "cyan"},
        {[](cam350::CCam350Reader& r) { return r.GetCentroidLayer(); }, "PartCentroids", "green"},
    };
    // Loading a file that uses layer 0 first means a special layer must be found elsewhere, hence
    // the index of at least 1 below.
    ASSERT_TRUE(m_reader->OpenText("t.cam", Header() + "LAYER 0\nAPERID 1\nLINE 2 0 0 500 0 0\n"));
    for (const Case& c : cases) {
        const int index = c.get(*m_reader);
        ASSERT_GE(index, 1) << c.name;
        EXPECT_EQ(c.get(*m_reader), index);
        const CLayer* layer = m_table->GetLayer(index);
        EXPECT_EQ(layer->LyrName, c.name);
        EXPECT_EQ(layer->Type, LT_UNDEFINED);
        EXPECT_EQ(static_cast<int>(layer->FlashColor), Colour(c.colour));
        EXPECT_EQ(static_cast<int>(layer->DrawColor), Colour(c.colour));
    }
    // Unlike GetTestPointDcode, the layer getter accepts 0 and treats it as side 1.
    EXPECT_EQ(m_reader->GetTestPointLayer(0), m_reader->GetTestPointLayer(1));
}

TEST_F(Cam350OnDemand, BorderLayer)
{
    // no Border layer: the first Other layer no CAM350 layer maps to becomes one
    ASSERT_TRUE(m_reader->OpenText("t.cam", Header() + "*LAYERSWID\n0 Top 0 1 2 0\n*END_LAYERS\n"));
    CLayer* border = m_reader->GetBorderLayer(*m_table);
    ASSERT_NE(border, nullptr);
    EXPECT_NE(border, m_table->GetLayer(0));
    EXPECT_EQ(border->Type, LT_BORDER);
    EXPECT_EQ(border->LyrName, "Cam350Border");
    EXPECT_EQ(border->File, "Cam350Border.gbr");
    EXPECT_EQ(m_reader->GetBorderLayer(*m_table), border);
    // no layer left to take
    for (int i = 0; i < m_table->GetCount(); ++i)
        m_table->GetLayer(i)->SetType(LT_TOP, false);
    // The loop above also retyped the border made earlier, so neither an existing border nor a
    // spare layer remains and the answer is null.
    EXPECT_EQ(m_reader->GetBorderLayer(*m_table), nullptr);
}

TEST_F(Cam350OnDemand, TestPointStateAtTheEndOfTheLoad)
{
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    // Set beforehand so that the check after the load proves the reader resets the record, and not
    // that it was false all along.
    tp.Present = true;
    ASSERT_TRUE(Read(Header()));
    EXPECT_FALSE(tp.Present);
    EXPECT_EQ(tp.Layer, -1);

    // Only the bottom layer exists at this point, so the shared Layer field must fall back to it.
    const int bottom = m_reader->GetTestPointLayer(2);
    m_reader->SetTestPointState();
    EXPECT_TRUE(tp.Present);
    EXPECT_EQ(tp.Bottom.GetTargetLayer(), bottom);
    EXPECT_EQ(tp.Layer, bottom);
    EXPECT_NE(m_table->FindToolTableEntry("TestTools"), nullptr);
    const int top = m_reader->GetTestPointLayer(1);
    m_reader->SetTestPointState();
    EXPECT_EQ(tp.Top.GetTargetLayer(), top);
    EXPECT_EQ(tp.Layer, top);  // top wins
}

}  // namespace
