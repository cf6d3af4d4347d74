// One-file imports of the document open chain: an RS-274-X or BARCO DPF file that is opened goes
// through the batch import as a map of one record, read onto the design's next free layer.
#pragma once

#include <memory>
#include <string>

class CLayerTable;
class IFormatReader;

// True when the file's layer holds what was read.
bool ImportOpenedGerberFile(CLayerTable& table, const std::string& path);
bool ImportOpenedDpfFile(CLayerTable& table, const std::string& path);

// The open chain's Gerber reader: the Gerber reader's test, the file read by ImportOpenedGerberFile.
std::unique_ptr<IFormatReader> MakeOpenedGerberFormatReader();
