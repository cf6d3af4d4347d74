// The NC tool map of an image design's NC layer onto a panel NC layer: pairs of an image tool
// and the panel tool it stands for, and the "$NCToolMap" record that keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/Block.h"

class CNCToolMap {
public:
    CNCToolMap() = default;
    explicit CNCToolMap(std::vector<std::pair<int, int>> cells) : m_cells(std::move(cells)) {}

    // The panel tool paired with an image tool, and the image tool paired with a panel tool;
    // an unpaired tool keeps its number.
    int SecondOf(int first) const;
    int FirstOf(int second) const;
    void Clear() { m_cells.clear(); }
    void AddCell(int first, int second) { m_cells.emplace_back(first, second); }
    const std::vector<std::pair<int, int>>& Cells() const { return m_cells; }
    // The image layer the map was read or built for (0-based), -1 when none.
    int ImageLayer() const { return m_imageLayer; }
    void SetImageLayer(int n) { m_imageLayer = n; }
    // The unique id of the panel layer the map goes to.
    int32_t PanelLayerId() const { return m_panelLayerId; }
    void SetPanelLayerId(int32_t id) { m_panelLayerId = id; }

    // The record for the image layer index (written as the number from 1).
    void Write(std::string& out, int layerIndex) const;
    // The lines after "$NCToolMap" through its "$End": the image layer's index (the number in the
    // file minus 1); false for a malformed or cut record.
    bool Read(const BlockLineReader& nextLine, int& layerIndex);

protected:
    std::vector<std::pair<int, int>> m_cells;
    int m_imageLayer = -1;
    int32_t m_panelLayerId = -1;
};
