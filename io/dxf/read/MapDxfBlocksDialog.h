// "Map DXF Blocks": the block to D-code map of the DXF import without the toolkit. It edits a
// working copy of the import's block map; OK moves it into the settings, Cancel drops it.
#pragma once

#include <string>
#include <vector>

#include "appsvc/DxfBlockMap.h"
#include "appsvc/Env.h"

class CApertureList;

// The block names of a DXF file into the map (emptied first); false for an empty path, a file
// that does not open or one without a BLOCKS section.
bool ScanDXFBlocks(tagDXFBLOCKMAP& map, const std::string& path);

class CMapDXFBlocksDialog {
public:
    static constexpr const char* kTitle = "Map DXF Blocks";
    static constexpr const char* kHint =
        "To map a block, click on the desired Source DXF Block, then click on its destination D-Code.";
    static constexpr const char* kNoBlocks = "No blocks found in DXF file";

    struct Row {
        int dcode = 0;
        std::string text;
    };

    CMapDXFBlocksDialog(tagDXFIMPORT& settings, const CApertureList* apertures);

    std::string inputPath;

    // Scans the input file; false (the caller shows kNoBlocks) when no block list comes of it.
    bool Open();
    const tagDXFBLOCKMAP& WorkingMap() const { return m_map; }
    const std::vector<Row>& Rows() const { return m_rows; }
    int SelectedBlock() const { return m_block; }
    // The selected rows (indices into Rows()).
    const std::vector<int>& SelectedRows() const { return m_selected; }

    // Stores the choice of the block selected so far, then shows the new one's.
    void SelectBlock(int index);
    // A click on a D-code row (-1 clears the selection).
    void SelectRow(int row);
    void AutoMap();
    void ClearMap();
    void Ok();
    void Cancel();

private:
    void StoreChoice();
    void Refresh();

    tagDXFIMPORT& m_settings;
    const CApertureList* m_apertures;
    tagDXFBLOCKMAP m_map;
    std::vector<Row> m_rows;
    std::vector<int> m_selected;
    int m_block = -1;
    bool m_filled = false;
};
