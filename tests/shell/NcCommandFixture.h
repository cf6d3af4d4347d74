// A design whose second layer is a visible NC layer with a one-tool rout table and the active layer,
// the first hidden; the program's tool port is replaced by a library of the test's own and put back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "commands/edit/EditRun.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCToolTable.h"
#include "shell/CommandState.h"
#include "shell/NcEditCommands.h"
#include "shell/ViewContextMenu.h"
#include "view/ViewWindow.h"

namespace shelltest {

template <class Dialogs>
class NcCommandTest : public CommandTest<Dialogs> {
protected:
    void SetUp() override
    {
        CommandTest<Dialogs>::SetUp();
        m_tools = &NcTools();
        SetNcTools(&m_library);
        this->m_table->GetLayer(0)->Visibility = 0;
        m_nc = this->m_table->GetLayer(1);
        ASSERT_TRUE(m_nc->SetType(LT_NC, false));
        m_nc->Visibility = 1;
        CNCToolTable* tools = this->m_table->NewNCToolTable("Rout", 0);
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, NC_TOOL_BOTH, kInch / 40, 0, 0);
        m_nc->SetNCToolTable(tools);
        GetDesignEnv().ActiveLayer = 1;
        SetViewWindowRect(TRct<int>(-2 * kInch, -2 * kInch, 2 * kInch, 2 * kInch));
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        NcEditPromptsOff() = false;
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetNcTools(m_tools);
        CommandTest<Dialogs>::TearDown();
    }
    // A straight path of tool 1 from (0, y) to (0.5 inch, y) with the compensation side.
    CDbMillPath* AddPath(int y, int side)
    {
        CDbMillPath p(1, side, 0);
        p.AddLine(TPt<int>(0, y), TPt<int>(kInch / 2, y), false);
        EXPECT_TRUE(m_nc->AddItem(&p, SLOT_INDEXED, false, false));
        return static_cast<CDbMillPath*>(m_nc->GetLastItem());
    }
    // The compensation side of every live mill path, in layer order.
    std::vector<int> Sides() const
    {
        std::vector<int> out;
        for (CDbItem* item : LiveItemsOf(*m_nc))
            if (item->GetType() == ITEM_MILL_PATH)
                out.push_back(static_cast<CDbMillPath*>(item)->GetCompensation());
        return out;
    }
    int Count(int type) const
    {
        int n = 0;
        for (CDbItem* item : LiveItemsOf(*m_nc))
            n += item->GetType() == type;
        return n;
    }
    void Mouse(int message, int x, int y)
    {
        const CPoint p = WorldToPixel(TPt<int>(x, y));
        CurrentViewInputHandler()(tagVIEWEVENT{message, 0, 0, p.x, p.y, 1});
    }
    // The pop-up menu at the point, answered with the entry.
    void RightClickChoose(const TPt<int>& at, const char* entry)
    {
        HeadlessUiPort().PushMenuAnswer(std::string(entry));
        ShowViewContextMenu(WorldToPixel(at));
    }

    CNcToolLibrary m_library;
    INcTools* m_tools = nullptr;
    CLayer* m_nc = nullptr;
};

}  // namespace shelltest
