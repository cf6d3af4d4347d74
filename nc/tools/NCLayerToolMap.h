// The NC tool map of an image layer of a panel as it is built: the tools of the two layers'
// tables taken or mapped through the tool map dialog.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/NcToolMap.h"

class CLayer;
class CNCToolTable;

// Merges the source's tools into the destination under their mapped numbers.
void MergeTools(CNCToolTable& destination, const CNCToolTable& source);
// Adds copies of every source tool under its own number.
void CopyToolsInto(CNCToolTable& destination, const CNCToolTable& source);

// The tool map of one image layer of a panel (first: the image layer's tool, second: the panel
// layer's tool it stands for), built by asking the user where the tool tables differ.
class CNCLayerToolMap : public CNCToolMap {
public:
    // Asks for a mapping at most this many times before giving up.
    static constexpr int kMaxAsks = 5;

    CNCLayerToolMap() = default;
    // The map of an image layer onto a panel layer: a panel table without tools takes the image's
    // tools one to one, an image table without tools copies of the panel's; tables that differ are mapped through the tool map dialog after the
    // message (when not empty) is shown, asking again after each refusal up to kMaxAsks times.
    CNCLayerToolMap(CLayer& image, CLayer& panel, const std::string& message);
    // The same without a note. Without check, a panel table that was empty stops after taking the
    // image's tools; with check, the dialog runs whatever the tables hold.
    CNCLayerToolMap(CLayer& image, CLayer& panel, bool check);
    explicit CNCLayerToolMap(std::vector<std::pair<int, int>> cells) : CNCToolMap(std::move(cells)) {}

    // The tool map dialog with the image table as destination and the panel's as source; on OK
    // each renumbered panel tool gives a cell and the panel table is merged into the image table.
    bool AskMapping(CNCToolTable& image, CNCToolTable& panel);
    bool Confirmed() const { return m_confirmed; }

    // The "$NCToolMap" record written to a file.
    bool Write(std::FILE* f, int layerIndex) const;
    using CNCToolMap::Write;

private:
    // The tables as they are; false when the dialog is still wanted.
    bool TakeWithoutAsking(CLayer& image, CLayer& panel);
    void AskUntilSpecified(CLayer& image, CLayer& panel);

    bool m_confirmed = false;
};
