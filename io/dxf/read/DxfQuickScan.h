// The quick scan that fills the DXF import dialog: the layer table and the drawing's extents, read
// from ASCII group pairs without building the entity model; and the scale and origin proposed from
// those extents.
#pragma once

#include <istream>
#include <string>
#include <utility>

#include "appsvc/DxfLayerMap.h"
#include "platform/RegularFile.h"

struct DxfExtents {
    bool valid = false;
    // Which axes have a value yet (a lone x or y widens its own axis only).
    bool haveX = false, haveY = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void Widen(double x, double y);
    void WidenX(double x);
    void WidenY(double y);
    // The larger of width and height, 0 when nothing was seen.
    double Largest() const;
};

struct DxfQuickScanResult {
    bool opened = false;
    // Why the file was not opened.
    FileRefusal refusal = FileRefusal::None;
    // A complete layer table was read; the layer map holds it.
    bool ok = false;
    tagDXFLAYERMAP layers;
    DxfExtents extents;
};

DxfQuickScanResult DxfQuickScan(std::istream& in);
DxfQuickScanResult DxfQuickScanFile(const std::string& path);

// Reads the file's layer table into the map (names and colours, no destinations). A file that
// cannot be opened leaves the map alone and, with messages on, logs and shows
// "Can't open "%s". File not found or is in use.".
bool ScanDXFLayers(const std::string& path, tagDXFLAYERMAP& map, bool messages, DxfExtents* extents = nullptr);

// 1.0 while the larger extent fits the drawing limits (50 inches, 1270 mm), else a power of ten
// that brings it inside them.
double DxfAutoScale(double largestExtent, bool metric);

// The offsets subtracted after scaling when "Place at Origin" is on, plus the design origin
// (inches); without it both are 0.
std::pair<double, double> DxfOriginOffsets(bool placeAtOrigin, double scale, const DxfExtents& e,
                                           double originX, double originY);
