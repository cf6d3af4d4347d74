// The layer fixture with the NC tool library installed: the layer tables of these tests make
// real tool tables and mill tab definitions.
#pragma once

#include "layers/LayerFixture.h"
#include "layers/LayerTableListener.h"
#include "layers/NCTestItems.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"

class NcLayerTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetNcTools(&m_library);
    }
    void TearDown() override
    {
        LayerTest::TearDown();
        SetNcTools(nullptr);
    }

    CNcToolLibrary m_library;
};

// A mill tab definition of a kind under a name.
inline std::unique_ptr<INcMillTab> NamedTab(const char* name, int kind)
{
    auto tab = std::make_unique<CMillTab>(kind);
    tab->Name = StringId(name);
    return tab;
}
