// Clip to Polyline: a layer's data cut at the areas of a border layer, Inside and Outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "commands/add/Clip.h"
#include "commands/edit/EditRun.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextFakes.h"
#include "model/TextItem.h"

namespace {

// The border: a closed square polyline 0 to 1,000,000 stroked 10,000 wide, whose area reaches
// out to 1,005,000 (and down to -5,000). Clip items stroke 20,000 wide.
constexpr int kBorderD = 11;
constexpr int kItemD = 12;

class ClipToLayerTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetAperture(kBorderD, new CApRound(10000));
        Apertures().SetAperture(kItemD, new CApRound(20000));
        for (int i = 0; i < 3; ++i)
            Layer(i)->Visibility = 1;
        CPolygon square;
        for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(1000000, 0), TPt<int>(1000000, 1000000),
                                  TPt<int>(0, 1000000), TPt<int>(0, 0)})
            square.AddCrn(p);
        square.SetFlagBits(POLY_RASTER, false);
        square.SetFlagBits(POLY_CLOSED, true);
        auto border = std::make_unique<CDbPoly>(square);
        border->SetDCode(kBorderD);
        ASSERT_FALSE(IsFilledItem(*border));
        ASSERT_TRUE(Layer(1)->AddItem(border.get(), SLOT_INDEXED, false, false));
    }

    static void AddFilled(CLayer& layer, int x1, int y1, int x2, int y2)
    {
        auto poly = std::make_unique<CDbPoly>(x1, y1, x2, y2);
        poly->SetDCode(kItemD);
        poly->SetFlag(kItemFilledFlag);
        ASSERT_TRUE(layer.AddItem(poly.get(), SLOT_INDEXED, false, false));
    }

    // What is left on the layer, one text per item, sorted.
    std::vector<std::string> Left(int layer = 0)
    {
        std::vector<std::string> out;
        char buf[160];
        for (CDbItem* item : LiveItemsOf(*Layer(layer))) {
            switch (item->GetType()) {
            case ITEM_FLASH:
                std::snprintf(buf, sizeof buf, "F %d,%d", item->GetLocation().x, item->GetLocation().y);
                break;
            case ITEM_DRAW: {
                const TLine<int> s = item->GetSegment();
                std::snprintf(buf, sizeof buf, "D %d,%d %d,%d", s.p1.x, s.p1.y, s.p2.x, s.p2.y);
                break;
            }
            case ITEM_ARC: {
                const auto& a = static_cast<const CDbArc&>(*item);
                std::snprintf(buf, sizeof buf, "A %d,%d %d,%d", a.GetStart().x, a.GetStart().y, a.GetEnd().x,
                              a.GetEnd().y);
                break;
            }
            case ITEM_POLY: {
                const auto& p = static_cast<const CDbPoly&>(*item);
                if (IsFilledItem(p)) {
                    std::snprintf(buf, sizeof buf, "P %.0f", item->GetArea() / 1e6);
                } else {
                    std::string pts = "L";
                    for (const CPolyCrn& c : p.GetOutline()->GetCrns())
                        pts += " " + std::to_string(c.Loc().x) + "," + std::to_string(c.Loc().y);
                    std::snprintf(buf, sizeof buf, "%s", pts.c_str());
                }
                break;
            }
            case ITEM_TEXT:
                std::snprintf(buf, sizeof buf, "T");
                break;
            default:
                std::snprintf(buf, sizeof buf, "? %d", item->GetType());
            }
            out.push_back(buf);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string Run(bool outside, int size = 0, int minSize = 0)
    {
        std::string text;
        if (!ClipToBorderPolygons(outside, size, 1, 0, minSize, text))
            return text;
        return "";
    }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(ClipToLayerTest, EachItemKindInsideAndOutsideThePolylineBoundary)
{
    struct Case {
        const char* name;
        std::function<void(CLayer&)> add;
        Strings inside;   // what Inside leaves
        Strings outside;  // what Outside leaves
    };
    const std::vector<Case> cases = {
        {"draw within", [](CLayer& l) { l.AddDraw({100000, 100000}, {300000, 100000}, kItemD, 0, 0, 0, false); },
         {},
         {"D 100000,100000 300000,100000"}},
        {"draw beyond", [](CLayer& l) { l.AddDraw({2000000, 0}, {2500000, 0}, kItemD, 0, 0, 0, false); },
         {"D 2000000,0 2500000,0"},
         {}},
        // Cut at the area's edge (1,005,000), each piece pulled back by half the stroke.
        {"draw across", [](CLayer& l) { l.AddDraw({500000, 500000}, {1500000, 500000}, kItemD, 0, 0, 0, false); },
         {"D 1015000,500000 1500000,500000"},
         {"D 500000,500000 995000,500000"}},
        {"flash within", [](CLayer& l) { l.AddFlash({200000, 800000}, kItemD, 0, 0, 0, false); },
         {},
         {"F 200000,800000"}},
        {"flash beyond", [](CLayer& l) { l.AddFlash({1200000, 800000}, kItemD, 0, 0, 0, false); },
         {"F 1200000,800000"},
         {}},
        // A flash on the edge is never cut: it stays either way.
        {"flash on the edge", [](CLayer& l) { l.AddFlash({1005000, 800000}, kItemD, 0, 0, 0, false); },
         {"F 1005000,800000"},
         {"F 1005000,800000"}},
        // 200,000 x 100,000 square from 900,000 to 1,100,000: 105,000 of its width within.
        {"filled across", [](CLayer& l) { AddFilled(l, 900000, 300000, 1100000, 400000); },
         {"P 9500"},
         {"P 10500"}},
        {"polyline across",
         [](CLayer& l) {
             CPolygon line;
             for (const TPt<int>& p : {TPt<int>(500000, 600000), TPt<int>(1500000, 600000), TPt<int>(1500000, 700000)})
                 line.AddCrn(p);
             line.SetFlagBits(POLY_RASTER, false);
             auto poly = std::make_unique<CDbPoly>(line);
             poly->SetDCode(kItemD);
             l.AddItem(poly.get(), SLOT_INDEXED, false, false);
         },
         {"L 1015000,600000 1500000,600000 1500000,700000"},
         {"L 500000,600000 995000,600000"}},
    };
    for (const Case& c : cases)
        for (bool outside : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (outside ? " Outside" : " Inside"));
            Layer(0)->Clear(false);
            c.add(*Layer(0));
            ASSERT_EQ(Run(outside), "");
            EXPECT_EQ(Left(), outside ? c.outside : c.inside);
            // The border layer is never touched.
            EXPECT_EQ(Left(1), (Strings{"L 0,0 1000000,0 1000000,1000000 0,1000000 0,0"}));
        }
}

TEST_F(ClipToLayerTest, AnArcCrossingTheEdgeIsCutIntoSubArcsOnItsCentre)
{
    // A half circle of radius 300,000 about (905,000, 500,000), counter-clockwise from below
    // round the right to above: the edge at 1,005,000 cuts off its middle, the ends lie within.
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside);
        Layer(0)->Clear(false);
        Layer(0)->AddArc({905000, 200000}, {905000, 500000}, {905000, 800000}, false, kItemD, 0, 0, 0, false);
        ASSERT_EQ(Run(outside), "");
        std::vector<CDbItem*> left = LiveItemsOf(*Layer(0));
        ASSERT_EQ(left.size(), outside ? 2u : 1u);
        for (CDbItem* item : left) {
            ASSERT_EQ(item->GetType(), ITEM_ARC);
            const auto& a = static_cast<const CDbArc&>(*item);
            EXPECT_EQ(a.GetCentre(), TPt<int>(905000, 500000));
            EXPECT_FALSE(a.IsClockwise());
            // Each end the cut made is pulled back along the arc by half the stroke (10,000), which
            // meets the edge at cos 1/3: 9,428 across it, less (beyond) or more (within) on the curve.
            for (const TPt<int>& p : {a.GetStart(), a.GetEnd()}) {
                if (p.x != 905000) {
                    EXPECT_NEAR(std::abs(p.x - 1005000), outside ? 9483 : 9373, 20) << p.x << "," << p.y;
                }
            }
        }
    }
}

TEST_F(ClipToLayerTest, TextGoesWholeOrBecomesTheCutDrawsOfItsStrokes)
{
    LoadStrokeFont({{'A', {0x0088}}});
    struct Case {
        TPt<int> at;
        const char* where;
    };
    for (const Case& c : {Case{{100000, 100000}, "within"}, Case{{3000000, 3000000}, "beyond"},
                          Case{{960000, 500000}, "across"}}) {
        SCOPED_TRACE(c.where);
        Layer(0)->Clear(false);
        CDbText text(kItemD);
        text.SetOwner(m_table.get());
        text.ApplySettings(tagTEXT());
        text.SetHeight(100000);
        text.SetLocation(c.at);
        text.AddLine("AAA");
        ASSERT_TRUE(Layer(0)->AddItem(&text, SLOT_INDEXED, false, false));
        const TRct<int> ext = LiveItemsOf(*Layer(0)).front()->GetExtents();
        ASSERT_LT(ext.x1, ext.x2);
        ASSERT_EQ(Run(false), "");
        const Strings left = Left();
        if (std::string(c.where) == "within") {
            EXPECT_EQ(left, Strings{});
        } else if (std::string(c.where) == "beyond") {
            EXPECT_EQ(left, Strings{"T"});
        } else {
            ASSERT_LT(ext.x1, 1005000);
            ASSERT_GT(ext.x2, 1005000);
            // Only the strokes' pieces beyond the edge stay, pulled back from it.
            ASSERT_FALSE(left.empty());
            for (CDbItem* item : LiveItemsOf(*Layer(0))) {
                ASSERT_EQ(item->GetType(), ITEM_DRAW);
                const TLine<int> s = item->GetSegment();
                EXPECT_GT(std::min(s.p1.x, s.p2.x), 1005000);
            }
        }
    }
}

TEST_F(ClipToLayerTest, TheSizeTakesAMarginMoreAwayOnEitherSide)
{
    // A draw ending 45,000 beyond the edge at 1,005,000: a size of 100,000 moves the edge out to
    // 1,105,000 for Inside (the whole draw within) and in to 905,000 for Outside.
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside);
        Layer(0)->Clear(false);
        Layer(0)->AddDraw({500000, 500000}, {1050000, 500000}, kItemD, 0, 0, 0, false);
        ASSERT_EQ(Run(outside, 100000), "");
        EXPECT_EQ(Left(), outside ? Strings{"D 500000,500000 895000,500000"} : Strings{});
    }
}

TEST_F(ClipToLayerTest, APieceShorterThanTheStrokeAndTheMinimumSizeIsDropped)
{
    // 30,000 of the draw lie beyond the edge: with a minimum size of 40,000 nothing of it is kept
    // there, and the part within goes too.
    Layer(0)->AddDraw({500000, 500000}, {1035000, 500000}, kItemD, 0, 0, 0, false);
    ASSERT_EQ(Run(false, 0, 40000), "");
    EXPECT_EQ(Left(), Strings{});
}

TEST_F(ClipToLayerTest, TheRunIsOneUndoStep)
{
    Layer(0)->AddDraw({500000, 500000}, {1500000, 500000}, kItemD, 0, 0, 0, false);
    Layer(0)->AddFlash({200000, 800000}, kItemD, 0, 0, 0, false);
    AddFilled(*Layer(0), 900000, 300000, 1100000, 400000);
    const Strings before = Left();
    const int steps = GetUndoCount();
    ASSERT_EQ(Run(false), "");
    ASSERT_NE(Left(), before);
    ASSERT_EQ(GetUndoCount(), steps + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Clip to Polyline");
    UndoLast(false);
    EXPECT_EQ(Left(), before);
}

TEST_F(ClipToLayerTest, TheJobStopsWithItsMessageBeforeAnyChange)
{
    Layer(0)->AddDraw({500000, 500000}, {1500000, 500000}, kItemD, 0, 0, 0, false);
    const Strings before = Left();
    std::string text;
    // Only a draw on the border layer: nothing to make an area of.
    ASSERT_TRUE(Layer(2)->AddDraw({0, 0}, {1000000, 0}, kItemD, 0, 0, 0, false));
    EXPECT_FALSE(ClipToBorderPolygons(false, 0, 2, 0, 0, text));
    EXPECT_EQ(text, "No valid clip areas on border layer 3");
    EXPECT_FALSE(ClipToBorderPolygons(false, 0, 1, 5, 0, text));
    EXPECT_EQ(text, "Clip layer 6 is empty");
    ASSERT_TRUE(Layer(0)->SetType(LT_NC, false));
    EXPECT_FALSE(ClipToBorderPolygons(false, 0, 1, 0, 0, text));
    EXPECT_EQ(text, "Clip layer 1 is an invalid layer type");
    EXPECT_FALSE(ClipToBorderPolygons(false, 0, 4, 0, 0, text));
    EXPECT_EQ(text, "Border layer 5 is empty");
    EXPECT_EQ(Left(), before);
}
