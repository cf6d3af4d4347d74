// A design for the netlist tests: Top (0), Bottom (1), Inner (2) and a drill layer (3) with its
// NC tools, round apertures D10 (trace), D11 (pad), D12 (SMT pad), a fixed clock and a headless
// user interface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerFixture.h"
#include "nc/millpath/MillRouts.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "view/NetlistBitmapDraw.h"

// Builds a small typed layer table with apertures and a drill layer, and gives tests short calls
// to place copper and holes and to read net names and log lines back. The second fixture adds an
// external netlist over the same table. Each SetUp runs its base first and each TearDown its base
// last, so the netlist lives entirely within the life of the table.
class NetlistDesignTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        m_clock.Set(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
        SetClock(&m_clock);
        Apertures().SetAperture(10, new CApRound(10000));
        Apertures().SetAperture(11, new CApRound(60000));
        // D12 has the shape and size of D11, so the two differ in their aperture type alone.
        auto* smt = new CApRound(60000, ApTypeSMT);
        Apertures().SetAperture(12, smt);
        m_table = NewTable();
        m_top = m_table->GetLayer(0);
        m_top->Type = LT_TOP;
        m_bottom = m_table->GetLayer(1);
        m_bottom->Type = LT_BOTTOM;
        m_inner = m_table->GetLayer(2);
        m_inner->Type = LT_INNER;
        m_nc = m_table->GetLayer(3);
        m_nc->Type = LT_NC;
        // This is the table index of m_nc; the two have to change together.
        GetDesignEnv().Netlists[0].DrillLayer = 3;
        GetDesignEnv().Netlists[0].Flags = 0x4000;
        GetDesignEnv().MacroRunning = 0;
    }
    void TearDown() override
    {
        // The clock was registered by address and is a member of this fixture, so it must be taken
        // out before the fixture is destroyed.
        SetClock(nullptr);
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    void Tool(int number, int size)
    {
        // A failed assertion in a helper ends the helper but not the calling test. Here it also
        // keeps a missing tool from being dereferenced on the next line.
        ASSERT_NE(m_nc->GetNCTool(number), nullptr);
        m_nc->GetNCToolTable()->FindTool(number)->size = size;
    }
    void Draw(CLayer* layer, int x1, int y1, int x2, int y2, int dcode = 10)
    {
        ASSERT_TRUE(layer->AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), dcode, 0, 0, 0, false));
    }
    void Pad(CLayer* layer, int x, int y, int dcode = 11)
    {
        ASSERT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
    }
    void Drill(int x, int y, int tool = 1) { ASSERT_TRUE(m_nc->AddDrill(TPt<int>(x, y), tool, 1, 0, 0, 0, false)); }
    static std::string NetOf(const CLayer* layer, int index)
    {
        const CDbItem* item = layer->GetItem(index);
        // A missing item and an item with net 0 both read as an empty name, so a test that must
        // tell them apart has to check the item itself.
        const uint64_t net = item ? item->GetNet() : 0;
        const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
        return s ? s : "";
    }
    static bool LogHas(const std::string& text)
    {
        // The whole text must match; callers looking for a prefix have to walk the log themselves.
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

    CFixedClock m_clock;
    CLayerTable* m_table = nullptr;
    CLayer* m_top = nullptr;
    CLayer* m_bottom = nullptr;
    CLayer* m_inner = nullptr;
    CLayer* m_nc = nullptr;
};

// The same design with an empty external netlist, drawn into the compare bitmap at 1000 dpi as a
// running macro (no progress boxes).
class ExternalNetsDesignTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        // Set after the base SetUp, which puts the flag to 0 and would otherwise undo this.
        GetDesignEnv().MacroRunning = 1;
        AppSettings().PutInt("Netlist", "DPI", 1000);
        m_nets = std::make_unique<CExternalNets>(m_table);
    }
    void TearDown() override
    {
        // The netlist was built on m_table, so it is released before the drawing hook and the base
        // design.
        m_nets.reset();
        // Both entries are removed, so a test may set Bands too without passing it on to the next
        // one.
        for (const char* entry : {"DPI", "Bands"})
            AppSettings().DeleteEntry("Netlist", entry);
        SetNetlistBitmapDraw(nullptr);
        NetlistDesignTest::TearDown();
    }

    std::unique_ptr<CExternalNets> m_nets;
};
