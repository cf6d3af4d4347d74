// A stand-in for the image-design port in tests that read panel blocks without image files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ImageDesignPort.h"

// Image designs of panel blocks: every stored path is found, and each load hands out the table the
// test set (kept by the test), or nothing when none is set.
class CFakeImageDesigns : public IImageDesigns {
public:
    tagImageLocation Locate(const std::string& stored) override
    {
        tagImageLocation where;
        where.path = stored;
        return where;
    }
    std::unique_ptr<CImageDesign> Load(const std::string& path) override
    {
        loaded.push_back(path);
        return table ? std::make_unique<Design>(*table, fromImport) : nullptr;
    }

    CLayerTable* table = nullptr;
    bool fromImport = false;
    std::vector<std::string> loaded;

private:
    class Design final : public CImageDesign {
    public:
        Design(CLayerTable& t, bool imported) : m_table(t), m_imported(imported) {}
        CLayerTable& Table() override { return m_table; }
        bool FromImport() const override { return m_imported; }
        std::string Created() const override { return "?"; }

    private:
        CLayerTable& m_table;
        bool m_imported;
    };
};
