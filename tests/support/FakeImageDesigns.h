// A stand-in for the image-design port in tests that give panel blocks designs built in memory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ImageDesignPort.h"
#include "model/PanelBlock.h"

// Image designs of panel blocks: every stored path is found, and each load hands out the table the
// test set (kept by the test), or nothing when none is set. A block frees only the handle it was
// given, never the table.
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
        CLayerTable* t = m_next ? *m_next : table;
        m_next.reset();
        return t ? std::make_unique<Design>(*t, fromImport) : nullptr;
    }

    // The block loads the design by its image's file name, as the program loads one; the table
    // is handed out for this load only.
    bool LoadInto(CPanelBlock& block, CLayerTable& design)
    {
        m_next = &design;
        return block.LoadDesign(block.GetImage().FileName);
    }
    // The block's image file can no longer be read: reloading it leaves the block without a design
    // (and its image at the no-design extents).
    bool LoseDesign(CPanelBlock& block)
    {
        m_next.emplace(nullptr);
        return !block.ReloadDesign() && !block.HasDesign();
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

    std::optional<CLayerTable*> m_next;  // the next load's table (null: it fails), once
};

// Installs image designs while it lives, then gives the port back to the one installed before.
class CInstalledImageDesigns {
public:
    explicit CInstalledImageDesigns(IImageDesigns& designs) : m_previous(&ImageDesigns())
    {
        SetImageDesigns(&designs);
    }
    ~CInstalledImageDesigns() { SetImageDesigns(m_previous); }
    CInstalledImageDesigns(const CInstalledImageDesigns&) = delete;
    CInstalledImageDesigns& operator=(const CInstalledImageDesigns&) = delete;

private:
    IImageDesigns* m_previous;
};
