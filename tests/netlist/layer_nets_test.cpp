// The hatch test and net numbering of one layer's copper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "nc/NcLayerFixture.h"
#include "netlist/LayerNets.h"

namespace {

// Builds one top copper layer from draws and flashes, then checks what IsLayerHatched and
// NumberLayerNets make of it. The hatch tests add families of equal draws first and sum the
// lengths returned; most then add one long draw of another D-code, which brings the families to a
// wanted share of the total length. The net test adds its items one by one and reads their numbers
// back by index, so the order of adding matters there.
class LayerNetsTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        Apertures().SetAperture(10, new CApRound(100));
        Apertures().SetAperture(11, new CApRound(200));
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        m_layer->Type = LT_TOP;
    }
    // count parallel draws of D10 at the angle (degrees), each about 10,000 units long; their
    // total length in units as the test measures it.
    double Family(int count, double degrees, int dcode = 10, int y0 = 0)
    {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const int dx = static_cast<int>(std::lround(10000 * std::cos(a)));
        const int dy = static_cast<int>(std::lround(10000 * std::sin(a)));
        // The end point is rounded to whole units before the length is floored, so a draw can
        // count for less than 10,000: at 45 degrees dx and dy are 7071, the root is about 9999.9
        // and each draw counts 9999.
        const double each = std::floor(std::sqrt(double(dx) * dx + double(dy) * dy));
        std::vector<tagRUNITEM> run(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            tagRUNITEM& r = run[static_cast<size_t>(i)];
            r.type = ITEM_DRAW;
            r.start = TPt<int>(0, y0 + i * 300);
            r.end = r.start + TPt<int>(dx, dy);
            r.dcode = dcode;
        }
        EXPECT_TRUE(m_layer->AddRun(run.data(), run.size()));
        return each * count;
    }
    // One long horizontal draw of D11 so that the family holds the share (percent) of all draws,
    // just above it (above) or just below.
    void Rest(double family, double percent, bool above)
    {
        // Solves family / (family + rest) = percent / 100 for the rest. 5,000 draws at 45 degrees
        // make 49,995,000, so 65 % needs a rest of about 26,920,384.6; a draw of 26,920,382 then
        // puts the family just above the limit and one of 26,920,387 just below.
        const double rest = family * (100.0 - percent) / percent;
        const int length = static_cast<int>(above ? std::floor(rest) - 2 : std::ceil(rest) + 2);
        ASSERT_TRUE(m_layer->AddDraw(TPt<int>(0, -5000), TPt<int>(length, -5000), 11, 0, 0, 0, false));
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

TEST_F(LayerNetsTest, HatchShares)
{
    struct Case {
        const char* name;
        int count;
        double degrees;
        double percent;
        bool above;
        bool hatched;
    } cases[] = {
        {"4,999 draws are never a hatch", 4999, 0, 99, true, false},
        {"45 degrees at 65 %", 5000, 45, 65, true, true},
        {"45 degrees below 65 %", 5000, 45, 65, false, false},
        {"30 degrees at 70 % is not enough", 5000, 30, 70, true, false},
        {"30 degrees at 80 %", 5000, 30, 80, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws left over from the case before would change both the count and the shares.
        m_layer->Clear(false);
        m_layer->Init(false);
        const double family = Family(c.count, c.degrees);
        Rest(family, c.percent, c.above);
        int angle = -1;
        EXPECT_EQ(IsLayerHatched(*m_layer, false, &angle), c.hatched);
        if (c.hatched) {
            EXPECT_EQ(angle, static_cast<int>(c.degrees));
        }
    }
}

TEST_F(LayerNetsTest, CrossHatchCountsBothFamilies)
{
    const double across = Family(5000, 0);
    const double up = Family(5000, 90, 10, 2000000);
    // Each family alone holds 40 %, both together 80 %.
    Rest(across + up, 80, true);
    int angle = -1;
    EXPECT_TRUE(IsLayerHatched(*m_layer, false, &angle));
    // A negative plane is never hatched.
    m_layer->Type = LT_PLANE_NEG;
    EXPECT_FALSE(IsLayerHatched(*m_layer, false, &angle));
}

TEST_F(LayerNetsTest, TwoDrawCodesAtOneAngleAreTwoFamilies)
{
    // Taken together these would be 6,000 draws at one angle, past the 5,000 that suffice above;
    // kept apart, each has 3,000 and half the length.
    const double a = Family(3000, 0, 10);
    const double b = Family(3000, 0, 11, 2000000);
    (void)a;
    (void)b;
    EXPECT_FALSE(IsLayerHatched(*m_layer, false, nullptr));
}

TEST_F(LayerNetsTest, NumbersTheCopperAndAClearFlashGetsNone)
{
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(m_layer->AddDraw(TPt<int>(0, 0), TPt<int>(5000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(100000, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(200000, 0), 11, IF_CLEAR, 0, 0, false));
    // The draw starts at the centre of the first flash and joins it; the flash at 100,000 lies far
    // beyond the draw's end at 5,000. That makes two nets, and the clear flash does not raise the
    // last number.
    const int last = NumberLayerNets(0, *m_layer, nullptr, nullptr);
    EXPECT_EQ(last, 2);
    const uint64_t a = m_layer->GetItem(0)->GetNet(), b = m_layer->GetItem(2)->GetNet();
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_layer->GetItem(1)->GetNet(), a);
    EXPECT_EQ(m_layer->GetItem(3)->GetNet(), 0u);
}

}  // namespace
