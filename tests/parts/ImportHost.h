// A CAD import's design read by the native reader into the test's table, with no view to show.
#pragma once

#include <string>

#include "appsvc/Env.h"
#include "core/TRct.h"
#include "io/import/eda/EdaImport.h"
#include "io/import/eda/Ipc2581Import.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"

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

}  // namespace partstest
