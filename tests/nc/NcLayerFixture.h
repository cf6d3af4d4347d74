// The layer fixture with the NC tool library installed: the layer tables of these tests make
// real tool tables and mill tab definitions.
#pragma once

#include <memory>

#include "layers/LayerFixture.h"
#include "layers/LayerTableListener.h"
#include "layers/NCTestItems.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "support/KeptPorts.h"

class NcLayerTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_ncPorts.Keep(NcTools, SetNcTools);
        SetNcTools(&m_library);
    }
    void TearDown() override
    {
        LayerTest::TearDown();
        m_ncPorts.Restore();
    }

    CNcToolLibrary m_library;
    // Put back what was installed before: the program's wiring is installed once per process.
    pxtest::CKeptPorts m_ncPorts;
};

// A mill tab definition of a kind under a name.
inline std::unique_ptr<INcMillTab> NamedTab(const char* name, int kind)
{
    auto tab = std::make_unique<CMillTab>(kind);
    tab->Name = StringId(name);
    return tab;
}

// The tab definitions most mill path tests use: a fixed "Break" and a variable "Var" break.
template <class Table>
void AddBreakTabs(Table& table)
{
    table.AddMillTab(NamedTab("Break", TAB_BREAK));
    auto var = std::make_unique<CMillTab>(TAB_BREAK);
    var->Name = StringId("Var");
    var->SizeVariable = true;
    table.AddMillTab(std::move(var));
}
