/*
 * Holds the import choices as display text: rows are filled from the reader's records, the picks
 * and toggles edit only the rows, and OnOK parses the text back into the records, found by name.
 * The records keep their old values until then.
 */
#include "io/idf/ImportIdfDialog.h"

#include <cstdlib>
#include <string>
#include <utility>

CImportIDFDialog::CImportIDFDialog(CImportIDF& reader, std::string fileName, std::function<bool(int)> validLayer)
    : m_reader(reader), m_fileName(std::move(fileName)), m_validLayer(std::move(validLayer))
{}

std::string CImportIDFDialog::LayerText(int layer) const
{
    // Tested first, since the marker names no existing layer and must not be checked as one. Layer
    // 0 shows as "1"; without a validLayer callback a number shows as "None".
    if (layer == CImportIDF::kNewNcLayer)
        return kNewNcLayerText;
    return layer >= 0 && m_validLayer && m_validLayer(layer) ? std::to_string(layer + 1) : "None";
}

void CImportIDFDialog::OnInitDialog()
{
    rows.clear();
    for (const auto& r : m_reader.Records()) {
        // A record with nothing to import gets no row.
        if (!r->hasHoles && r->polygons.empty() && r->placements.empty())
            continue;
        Row row;
        row.name = r->name;
        row.holes = r->hasHoles;
        row.layer = LayerText(r->targetLayer);
        row.fill = r->hasHoles ? "n/a" : r->fill ? "Yes" : "No";
        // Holes count before polygons and polygons before placements: 3 polygons with 7 placements
        // show 3.
        row.count = static_cast<int>(r->hasHoles           ? r->holes.size()
                                     : !r->polygons.empty() ? r->polygons.size()
                                                            : r->placements.size());
        rows.push_back(std::move(row));
    }
}

int CImportIDFDialog::RowLayer(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].layer == "None")
        return -1;
    if (rows[static_cast<std::size_t>(row)].layer == kNewNcLayerText)
        return CImportIDF::kNewNcLayer;
    // Undoes the 1-based text of LayerText: "5" gives 4.
    return std::atoi(rows[static_cast<std::size_t>(row)].layer.c_str()) - 1;
}

void CImportIDFDialog::PickLayer(int row, int layer)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    Row& r = rows[static_cast<std::size_t>(row)];
    // A holes row therefore never becomes "None" through a pick.
    if (r.holes && !(layer >= 0 && m_validLayer && m_validLayer(layer)))
        layer = CImportIDF::kNewNcLayer;
    r.layer = LayerText(layer);
}

void CImportIDFDialog::ToggleFill(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].holes)
        return;
    Row& r = rows[static_cast<std::size_t>(row)];
    r.fill = r.fill == "Yes" ? "No" : "Yes";
}

void CImportIDFDialog::MapAllSequential(int first)
{
    // Holes rows take a number too; with first = 2 the rows read "3", "4", "5".
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].layer = std::to_string(first + static_cast<int>(k) + 1);
}

void CImportIDFDialog::FillAll(bool yes)
{
    for (Row& r : rows)
        if (!r.holes)
            r.fill = yes ? "Yes" : "No";
}

void CImportIDFDialog::OnOK()
{
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (CImportIDF::tagIDFRecord* r = m_reader.FindRecord(rows[k].name)) {
            r->targetLayer = RowLayer(static_cast<int>(k));
            // The "n/a" of a holes row is stored as false.
            r->fill = rows[k].fill == "Yes";
        }
}
