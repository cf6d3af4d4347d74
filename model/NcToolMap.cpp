/*
 * Looks up tool pairs in either direction and keeps them as a tab-separated text record, one "Map"
 * line to a pair.
 */
#include "model/NcToolMap.h"

#include <climits>

#include "model/BlockText.h"

using namespace blocktext;

int CNCToolMap::SecondOf(int first) const
{
    for (const auto& [f, second] : m_cells)
        if (f == first)
            return second;
    return first;
}

int CNCToolMap::FirstOf(int second) const
{
    // The earliest pair wins when several image tools share a panel tool: with (1, 5) and (2, 5),
    // FirstOf(5) gives 1, so tool 2 does not survive the round trip.
    for (const auto& [first, s] : m_cells)
        if (s == second)
            return first;
    return second;
}

void CNCToolMap::Write(std::string& out, int layerIndex) const
{
    Append(out, "\t\t$NCToolMap\n\t\t\tImageLayerNumber\t%d\n", layerIndex + 1);
    for (const auto& [first, second] : m_cells)
        Append(out, "\t\t\tMap\t%d\t%d\n", first, second);
    out += "\t\t$End\n";
}

bool CNCToolMap::Read(const BlockLineReader& nextLine, int& layerIndex)
{
    // The old pairs go before the first line is checked, so a failed read leaves the map empty or
    // partly filled.
    m_cells.clear();
    std::string line;
    std::string_view t;
    int32_t number = 0;
    // Numbers in the file count from 1; the lowest 32-bit value has no predecessor.
    if (!nextLine(line) || !StartsWithKey(t = Trim(line), "ImageLayerNumber") || !ReadDec(t, number) ||
        number == INT32_MIN)
        return false;
    while (nextLine(line)) {
        t = Trim(line);
        if (t.substr(0, 4) == "$End") {
            // The layer index is handed out at "$End", so a cut record leaves the caller's value
            // untouched.
            layerIndex = number - 1;
            m_imageLayer = layerIndex;
            return true;
        }
        int32_t first = 0, second = 0;
        if (!StartsWithKey(t, "Map") || !ReadDec(t, first))
            return false;
        SkipBlanks(t);
        if (!ReadDec(t, second))
            return false;
        m_cells.emplace_back(first, second);
    }
    return false;
}
