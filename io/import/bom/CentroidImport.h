#pragma once
// Use Centroid File: a centroid (pick-and-place) list turned into centroid parts by a centroid
// converter of the centroid converter folder.
#include <cstddef>
#include <string>
#include <vector>

#include "assembly/bom/CentroidPart.h"
#include "io/import/bom/BomImport.h"

// The run's list (a session value): scanned once, when first needed while empty.
std::vector<BomConverterEntry>& CentroidConverterList();
// The options' "Centroid Converters" of section "Paths", default the application data folder's
// "CentroidConv".
std::string CentroidConverterFolder();
// Fills the list from the folder as the BOM list does; no folder: "Cannot find centroid list
// converter folder '%s'." (box "Use Centroid File"). The number of entries.
std::size_t ScanCentroidConverters();
// The file of the first entry of that display name; "" when none has it.
std::string FindCentroidConverterFile(const std::string& display);

// Runs the converter (a bare file name in the converter folder) over the list file; the parts
// read, 0 on any failure with the reason in *why.
int ConvertCentroidList(const std::string& listFile, const std::string& converterFile,
                        std::vector<CCentroidPart>& parts, std::string* why = nullptr);
