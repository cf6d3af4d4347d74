// The DXF import's layer map operations the dialog, the wizard and the macro language share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/DxfLayerMap.h"
#include "appsvc/Env.h"

namespace {

// Allocate must run first, since the names are then written by index. The order of the list gives
// each name its entry number, so "0" is entry 0 in the sequential cases.
tagDXFLAYERMAP Named(std::initializer_list<const char*> names)
{
    tagDXFLAYERMAP map;
    map.Allocate(static_cast<int>(names.size()));
    int i = 0;
    for (const char* n : names)
        map.names[static_cast<size_t>(i++)] = n;
    return map;
}

std::vector<std::vector<int>> Targets(const tagDXFLAYERMAP& map)
{
    return map.layers;
}

TEST(DxfLayerMapTest, SequentialMapping)
{
    struct Case {
        int first;
        bool include0;
        int layerCount;
        std::vector<std::vector<int>> targets;
        bool clamped;
    };
    // In the second row "A" gets 3 and "B" gets 4, the last of 4 layers. "C" and "D" would get 5
    // and 6 but are held at 4, and the call reports the clamping.
    const std::vector<Case> cases = {
        {3, false, 10, {{}, {3}, {4}, {5}, {6}}, false},
        {3, false, 4, {{}, {3}, {4}, {4}, {4}}, true},
        {1, true, 10, {{1}, {2}, {3}, {4}, {5}}, false},
        {2, true, 2, {{2}, {2}, {2}, {2}, {2}}, true},
    };
    for (const Case& c : cases) {
        tagDXFLAYERMAP map = Named({"0", "A", "B", "C", "D"});
        // An earlier target on "A" proves that the mapping replaces targets. If it added to them,
        // 9 would turn up in the result.
        map.Assign(1, 9);
        EXPECT_EQ(map.MapSequentially(c.first, c.include0, c.layerCount), c.clamped) << c.first;
        EXPECT_EQ(Targets(map), c.targets) << c.first << " " << c.layerCount;
    }
}

TEST(DxfLayerMapTest, TargetsByIndexAndName)
{
    tagDXFLAYERMAP map = Named({"PADS", "OUTLINE"});
    EXPECT_TRUE(map.Assign(0, 2));
    EXPECT_TRUE(map.Assign(0, 5));
    EXPECT_TRUE(map.Assign(0, 2));  // no duplicate
    // Two names give entries 0 and 1, so entry 2 is refused. Target 0 is refused below because
    // targets count from 1.
    EXPECT_FALSE(map.Assign(2, 1));
    EXPECT_FALSE(map.Assign(1, 0));
    EXPECT_EQ(map.AssignByName("OUTLINE", 7), 1);
    EXPECT_EQ(map.AssignByName("outline", 7), 0);
    EXPECT_EQ(map.TargetCount(0), 2);
    EXPECT_EQ(map.TargetCount(1), 1);
    EXPECT_EQ(map.TargetCount(5), 0);
    EXPECT_EQ(map.TotalTargets(), 3);
    EXPECT_EQ(map.Find("OUTLINE"), 1);
    EXPECT_EQ(map.Find("NONE"), -1);

    // Targets 2, 5 and 7 become 1, 4 and 6.
    map.Renumber(0);
    EXPECT_EQ(Targets(map), (std::vector<std::vector<int>>{{1, 4}, {6}}));

    // The current layer is passed counting from 0 while targets count from 1, so 3 is stored as 4.
    map.MapAllToCurrent(3);
    EXPECT_EQ(Targets(map), (std::vector<std::vector<int>>{{4}, {4}}));

    // The copy is taken before Free and has to keep its own two entries.
    const tagDXFLAYERMAP copy = map;
    map.Free();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.colours.size(), 2u);
}

TEST(DxfLayerMapTest, ImportSettingsDefaults)
{
    const tagDXFIMPORT s;
    EXPECT_EQ(s.PlaceAtOrigin, 1);
    EXPECT_EQ(s.CreateApertures, 1);
    EXPECT_EQ(s.FillPolygons, 1);
    EXPECT_EQ(s.FirstLayer, 1);
    EXPECT_EQ(s.MapAllToCurrent + s.ClearMergeLayers + s.MapByColour + s.IncludeLayer0 + s.Metric, 0);
    EXPECT_DOUBLE_EQ(s.Scale, 1.0);
    EXPECT_DOUBLE_EQ(s.LineWidth, 0.01);
    EXPECT_DOUBLE_EQ(s.TextLineWidth, 0.01);
    EXPECT_DOUBLE_EQ(s.FlashCircleLimit, 0.5);
    EXPECT_DOUBLE_EQ(s.PolylineWidthLimit, -1.0);
    EXPECT_EQ(s.JoinTolerance, 100);
    EXPECT_EQ(s.ArcMinPoints, 5);
    EXPECT_EQ(s.ArcDeviation, 100);
    EXPECT_DOUBLE_EQ(s.FilletMinAngle, 0.6);
    EXPECT_DOUBLE_EQ(s.FilletMaxAngle, 30.0);
    EXPECT_EQ(s.FilletRadius, 5000);
    EXPECT_EQ(s.LayerMap.Count(), 0);
}

}  // namespace
