// The compare runs the layer and design compare dialogs hand their pairs to, and the other design
// a design compare works on. The runs themselves come with the compare core; until then they
// report that they are not available.
#pragma once

#include <string>

#include "core/TRct.h"
#include "layers/LayerCompareEntries.h"

class CLayerTable;

// The other design of a design compare: its layers, read apart from the current design, and the
// file they were read from.
class CDesignCompareContext {
public:
    CDesignCompareContext(CLayerTable* layers, std::string path) : m_layers(layers), m_path(std::move(path)) {}
    CLayerTable* Layers() const { return m_layers; }
    const std::string& Path() const { return m_path; }
    // The file name without its folder; without folder and extension.
    std::string FileName() const;
    std::string BaseName() const;

private:
    CLayerTable* m_layers;
    std::string m_path;
};

// The multi-pair layer compare: each entry's pair compared in order, inside the window when one
// is given with the window flag, else within the select group when that flag is set.
void RunLayerCompareEntries(const CLayerComparisonEntries& entries, bool window, bool selectGroup,
                            const TRct<int>* windowRect);

// Design compare against the design file (asked for when null), over the entries (the dialog is
// shown when null); false when nothing was compared.
bool RunDesignCompare(const std::string* path, const CLayerComparisonEntries* entries);
