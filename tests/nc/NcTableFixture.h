// A real layer table with what the NC library installs in the program: the mill rout and NC item
// kinds, the tool library and an undo recorder of the test's kind. Unlike NcLayerTest no fakes
// stand in for the layers above.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

// The caption of each outermost undo frame: nested frames merge into it.
class COuterUndoFrames : public CNullUndoRecorder {
public:
    void BeginUndoFrame() override { ++depth; }
    void EndUndoFrame(const char* label) override
    {
        if (--depth == 0)
            frames.emplace_back(label ? label : "");
    }
    int depth = 0;
    std::vector<std::string> frames;
};

template <class Undo>
class NcTableTest : public ::testing::Test {
protected:
    explicit NcTableTest(const char* folder) : m_folder(folder) {}

    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetUndoRecorder(&m_undo);
        SetNcTools(&m_library);
        HeadlessUiPort().Clear();
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
    }
    void TearDown() override
    {
        m_table.reset();
        HeadlessUiPort().Clear();
        ResetSession();
        SetUndoRecorder(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
    }

    // The layer made an NC layer with a new tool table of these tools (number, diameter); null
    // when the table could not be made.
    CNCToolTable* NcLayerWithTools(CLayer* layer, const char* tableName, std::initializer_list<std::pair<int, int>> tools)
    {
        layer->Type = LT_NC;
        CNCToolTable* table = m_table->NewNCToolTable(tableName, 0);
        if (!table)
            return nullptr;
        for (const auto& [number, diameter] : tools)
            table->AddSimpleTool(number, 0, diameter, 0, 0);
        layer->SetNCToolTable(table);
        return table;
    }

    pxtest::TempFolder m_folder;
    Undo m_undo;
    CNcToolLibrary m_library;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

// The live items of the layer of a type (any type when negative), in slot order.
inline std::vector<CDbItem*> LiveItemsOfType(CLayer* layer, int type)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && (type < 0 || s->item->GetType() == type))
            out.push_back(s->item);
    return out;
}
