// A CAD import's design read by the native reader into the test's table, with no view to show,
// and the fixture that installs both over the main design table.
#pragma once

#include <memory>
#include <string>

#include "appsvc/Env.h"
#include "core/TRct.h"
#include "io/import/cad/EdaImport.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "native/DesignTableFixture.h"

namespace partstest {

class CTableImportHost final : public IImportedDesignHost {
public:
    explicit CTableImportHost(CLayerTable& table) : m_table(table) {}
    bool OpenDesignFile(const std::string& path) override
    {
        CDesignFileContext ctx(&m_table);
        if (ReadDesignFile(ctx, path) != 1)
            return false;
        ctx.ReleaseLock(false);
        GetDesignEnv().DesignName = path;
        return true;
    }
    std::string UniqueDesignPath(const std::string& path) override { return path; }

private:
    CLayerTable& m_table;
};

class CNoImportView final : public IImportView {
public:
    void ShowWindow(const TRct<int>&) override {}
    void RefreshLayers() override {}
};

// The main design table, emptied and current, with the import host and view installed.
class CadImportTest : public DesignTableFixture {
protected:
    explicit CadImportTest(const char* folder) : DesignTableFixture(folder) {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        m_table = GetMainLayerTable();
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table);
        m_host = std::make_unique<CTableImportHost>(*m_table);
        SetImportedDesignHost(m_host.get());
        SetImportView(&m_view);
    }
    void TearDown() override
    {
        SetImportView(nullptr);
        SetImportedDesignHost(nullptr);
        DesignTableFixture::TearDown();
    }

    CLayerTable* m_table = nullptr;
    std::unique_ptr<CTableImportHost> m_host;
    CNoImportView m_view;
};

}  // namespace partstest
