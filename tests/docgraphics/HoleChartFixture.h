// The program's wiring with the process-wide design as the current one: layer 1 an NC layer
// ("Drill"), layer 2 a drawing layer, the stroke fonts and the shipped symbol library loaded, the
// settings and the user's data folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"
#include "core/Session.h"
#include "docgraphics/HoleChart.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace hctest {

constexpr int kInch = 2540000;
constexpr int kDrill = 0;
constexpr int kDrawing = 1;

class HoleChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        SetApplicationFolder(PRADELIX_TEST_DATA "/../../resources");
        SetApplicationDataFolder(m_folder.Path());
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        NewDesign();
    }
    void TearDown() override
    {
        DeleteAllHoleCharts();
        SetCurrentLayerTable(nullptr);
        SetApplicationFolder({});
        SetApplicationDataFolder({});
        ResetSession();
    }

    // An empty design: layer 1 NC with no tools, layer 2 drawing, the rest free.
    void NewDesign()
    {
        DeleteAllHoleCharts();
        CLayerTable& t = Table();
        t.Reset(0);
        t.InitAllLayers(false);
        for (int n = 0; n < t.GetCount(); ++n)
            if (CLayer* l = t.GetLayer(n); l && l->ID == 0)
                l->ID = GetEnvironment().NextUniqueId(false);
        ASSERT_TRUE(t.GetLayer(kDrill)->SetType(LT_NC, false));
        ASSERT_TRUE(t.GetLayer(kDrawing)->SetType(LT_DRAWING, false));
        t.GetLayer(kDrill)->Visibility = 1;
        t.GetLayer(kDrawing)->Visibility = 1;
        SetCurrentLayerTable(&t);
        GetDesignEnv().DesignLoaded = 1;
    }

    static CLayerTable& Table() { return *GetMainLayerTable(); }
    static CLayer& Drill() { return *Table().GetLayer(kDrill); }
    static CLayer& Drawing() { return *Table().GetLayer(kDrawing); }

    static void AddTool(int number, int size, int usage = NC_USAGE_BOTH, const char* legend = "")
    {
        CNCTool* tool = Drill().GetNCToolTable()->AddSimpleTool(number, NC_TOOL_DRILL, size, usage, 0);
        ASSERT_NE(tool, nullptr);
        std::snprintf(tool->legend, sizeof tool->legend, "%.2s", legend);
    }
    // plating: 1 plated, 0 non-plated (stored as 2).
    static void Hit(int tool, int x, int y, int plating = 1)
    {
        ASSERT_TRUE(Drill().AddDrill({x, y}, tool, plating, 0, 0, 0, false));
    }

    // A chart of the drill layer on the drawing layer, its tools loaded.
    static std::shared_ptr<CHoleChart> Chart()
    {
        auto chart = std::make_shared<CHoleChart>();
        chart->id = GetEnvironment().NextUniqueId(false);
        chart->drillLayerId = Drill().ID;
        chart->drawingLayerId = Drawing().ID;
        chart->LoadTools(Drill());
        return chart;
    }

    static std::vector<std::string> Column(const CHoleChart& chart, int type)
    {
        std::vector<std::string> out;
        const int c = chart.FindColumn(type);
        if (c >= 0)
            for (const tagHCFIELD& f : chart.columns[static_cast<std::size_t>(c)].fields)
                out.push_back(f.text);
        return out;
    }

    static bool LogHas(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The live flashes of a layer.
    static std::vector<CDbItem*> Flashes(CLayer& layer)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
            CItemSlot* s = layer.GetSlot(i);
            if (s && s->item && s->HasLiveItem() && !s->IsDeleted() && s->item->GetType() == ITEM_FLASH)
                out.push_back(s->item);
        }
        return out;
    }

    pxtest::TempFolder m_folder{"holecharts"};
};

}  // namespace hctest
