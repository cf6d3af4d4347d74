// "Import IDF": one row per record of the IDF reader with its target layer and fill choice; OK
// writes the choices back into the records for the import.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/idf/IdfReader.h"

class CImportIDFDialog {
public:
    static constexpr const char* kTitle = "Import IDF";
    // The layer text of holes going to an NC layer of their own.
    static constexpr const char* kNewNcLayerText = "New NC layer";
    struct Row {
        std::string name;
        std::string layer;  // 1-based number, "None" or, for holes, kNewNcLayerText
        std::string fill;  // "Yes", "No", or "n/a" for holes
        int count = 0;
        bool holes = false;
    };

    // validLayer tells whether a 0-based layer number names a layer of the design. Picking
    // changes no layer: a new NC layer for holes is made by the import.
    CImportIDFDialog(CImportIDF& reader, std::string fileName, std::function<bool(int)> validLayer);

    void OnInitDialog();
    std::string Title() const { return std::string(kTitle) + " (" + m_fileName + ")"; }
    // The layer pick of a row: 0-based, -1 "None" (for a holes row: a new NC layer, as is any
    // pick that names no layer).
    void PickLayer(int row, int layer);
    // The 0-based layer a row shows (-1 for "None", CImportIDF::kNewNcLayer for a new NC layer).
    int RowLayer(int row) const;
    void ToggleFill(int row);
    // "Map All Sequential...": row k gets layer first + k (0-based first).
    void MapAllSequential(int first);
    // "All Yes" / "All No".
    void FillAll(bool yes);
    void OnOK();

    std::vector<Row> rows;
    int layerCount = 0;  // the layers a view offers, 1 to layerCount

private:
    std::string LayerText(int layer) const;

    CImportIDF& m_reader;
    std::string m_fileName;
    std::function<bool(int)> m_validLayer;
};
