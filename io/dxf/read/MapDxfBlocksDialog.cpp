/*
 * Assigns the blocks of a DXF file to D-codes of the design. Open scans the block names into a
 * working map and selects the first block; the first Refresh builds the aperture rows, and later
 * ones only move the selection. The choice for the current block stays in the selection until
 * StoreChoice writes it into the map, on a change of block or on Ok. Ok then moves the map into
 * the settings, and Cancel empties it.
 */
#include "io/dxf/read/MapDxfBlocksDialog.h"

#include <algorithm>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "libs/dxf/DxfFile.h"

bool ScanDXFBlocks(tagDXFBLOCKMAP& map, const std::string& path)
{
    // Emptied first, so a failed scan leaves no names of an earlier file.
    map.Free();
    if (path.empty())
        return false;
    tagDXFFILE* file = DxfOpen(path.c_str(), DXF_READ);
    if (!file)
        return false;
    if (!DxfSeek(file, nullptr, 1)) {
        DxfClose(file);
        return false;
    }
    SetPrompt("Map DXF Blocks", "Finding blocks...");
    while (tagDXFBLOCKHEADER* h = DxfReadBlockHeader(file, nullptr)) {
        const tagDXFFIELD* name = DxfField(h->fields, 2);
        map.Resize(map.Count() + 1);
        // A header without a name still gets an entry, an empty one, and the text is copied before
        // the header is freed.
        map.names.back() = name ? name->text : std::string();
        DxfFreeBlockHeader(h);
    }
    DxfClose(file);
    SetPrompt(nullptr, nullptr);
    return true;
}

CMapDXFBlocksDialog::CMapDXFBlocksDialog(tagDXFIMPORT& settings, const CApertureList* apertures)
    : m_settings(settings), m_apertures(apertures)
{
}

bool CMapDXFBlocksDialog::Open()
{
    // SelectBlock stores the old choice first; with no current block there is nothing for it to
    // store.
    m_block = -1;
    m_map.Free();
    m_rows.clear();
    m_selected.clear();
    m_filled = false;
    if (!ScanDXFBlocks(m_map, inputPath))
        return false;
    // A file without blocks still opens, with an empty list.
    if (m_map.Count() > 0)
        SelectBlock(0);
    return true;
}

void CMapDXFBlocksDialog::StoreChoice()
{
    if (m_block < 0 || m_block >= m_map.Count())
        return;
    // Clearing first leaves the block with at most one target, and with none when no row is
    // selected.
    m_map.targets[static_cast<std::size_t>(m_block)].clear();
    // The row holds its D-code: an undefined one's row text has no letter before the number.
    if (!m_selected.empty())
        m_map.AddTarget(m_block, m_rows[static_cast<std::size_t>(m_selected.front())].dcode);
}

void CMapDXFBlocksDialog::SelectBlock(int index)
{
    // Must come before the index changes, or the choice would land on the newly selected block.
    StoreChoice();
    m_block = index >= 0 && index < m_map.Count() ? index : -1;
    Refresh();
}

void CMapDXFBlocksDialog::SelectRow(int row)
{
    m_selected.clear();
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_selected.push_back(row);
}

void CMapDXFBlocksDialog::Refresh()
{
    const std::vector<int> none;
    const std::vector<int>& targets = m_block >= 0 ? m_map.targets[static_cast<std::size_t>(m_block)] : none;
    if (!m_filled) {
        m_filled = true;
        m_selected.clear();
        for (int d = 10; d <= 29999; ++d) {
            const bool target = std::find(targets.begin(), targets.end(), d) != targets.end();
            const CAperture* ap = m_apertures && m_apertures->IsDefined(d) ? m_apertures->GetAperture(d) : nullptr;
            Row row;
            row.dcode = d;
            if (ap) {
                const std::string what = ap->IsCustom() && !ap->GetName().empty() ? ap->GetName()
                                                                                   : ap->GetSizeText(true, false);
                char text[400];
                // The name is cut at 300 characters to leave room for the numbers in the buffer.
                // Sizes are shown in inches: 127000 units print as 0.0500.
                std::snprintf(text, sizeof text, "D%-4d %.300s %6.4lf,%6.4lf", d, what.c_str(),
                              ap->GetWidth() / 2540000.0, ap->GetHeight() / 2540000.0);
                row.text = text;
            } else if (target) {
                row.text = std::to_string(d);
            } else {
                // Codes neither defined nor targeted get no row, so a row's index does not give
                // its D-code.
                continue;
            }
            if (target)
                m_selected.push_back(static_cast<int>(m_rows.size()));
            m_rows.push_back(std::move(row));
        }
        return;
    }
    m_selected.clear();
    if (!targets.empty())
        for (std::size_t k = 0; k < m_rows.size(); ++k)
            if (m_rows[k].dcode == targets.front()) {
                m_selected.push_back(static_cast<int>(k));
                break;
            }
}

void CMapDXFBlocksDialog::AutoMap()
{
    m_map.AutoMap();
    // The index is set directly, not through SelectBlock, which would first store the old
    // selection over the new mapping.
    m_block = -1;
    Refresh();
    if (m_map.Count() > 0) {
        m_block = 0;
        Refresh();
    }
}

void CMapDXFBlocksDialog::ClearMap()
{
    m_map.FreeTargets();
    m_block = -1;
    Refresh();
    if (m_map.Count() > 0) {
        m_block = 0;
        Refresh();
    }
}

void CMapDXFBlocksDialog::Ok()
{
    // The current block's choice is still only in the selection, so it is stored before the map is
    // moved away.
    StoreChoice();
    m_settings.BlockMap = std::move(m_map);
    m_map.Free();
}

void CMapDXFBlocksDialog::Cancel() { m_map.Free(); }
