// The DXF export run: one AutoCAD 2000 DXF file for the design or one per layer, and the report.
#pragma once

#include <memory>
#include <string>

class CLayerTable;
class IFormatWriter;
struct tagDXF_EXPORT;

// The path of one layer's file in one-file-per-layer mode: the output file cut at its file name's
// last dot, the layer number + 1 and ".dxf" (board.dxf, layer 0: board1.dxf).
std::string DxfLayerFilePath(const std::string& outputFile, int layer);

// Writes the design's layers with the settings. Interactive runs show the failure to open a file;
// every other failure (a file or the report not written, an exception) is reported in any run.
// False when a file was not written; the files it replaces are kept then.
bool ExportDxfFile(const CLayerTable& design, const tagDXF_EXPORT& settings, bool interactive);

// The writer "DXF": the export settings of TFormatOptions<tagDXF_EXPORT> (none: the design's) with
// the request's path as the output file; the layers are the settings' choice. Interactive requests
// show the failure to open a file.
std::unique_ptr<IFormatWriter> MakeDxfFormatWriter();
