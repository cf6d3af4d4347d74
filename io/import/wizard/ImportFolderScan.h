// The import wizard's folder scan: every file of the folder typed by its content, foreign lists
// given the converter that reads them, and the formats of Gerber, NC, HPGL and DXF files filled in.
#pragma once

#include <memory>
#include <string>

#include "io/import/batch/BatchImport.h"

// The folder's files sorted by name; null after "No importable files found in folder: %s", or
// when a converter trial was aborted.
std::unique_ptr<ImportFileMap> ScanImportFolder(const std::string& folder);

// The DXF file of the settings read for its layer names, given consecutive targets from the first
// layer on, and scale and origin proposed from its extents; false when it cannot be read.
bool PreReadDxfLayers(tagDXFIMPORT& settings);
