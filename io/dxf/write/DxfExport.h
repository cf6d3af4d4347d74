// The context of one DXF export run and the writers every section shares: units, the layer
// test, group writers, handles, the group hook that turns the file module's release-12 entities
// into AutoCAD 2000 ones, and the polyline helpers (arcs, wide lines, caps, drawn outlines).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "appsvc/Env.h"
#include "core/TPt.h"
#include "io/dxf/write/DxfShared.h"
#include "libs/dxf/DxfFile.h"

class CAperture;
class CDbItem;
class CDbPoly;
class CDbText;
class CGraphic;
class CLayerTable;
class CPolygon;
class CZandroPolyList;
class INcToolTable;
struct tagADPRIM;

// Arc descriptor flags; line descriptor flags.
enum : int { DXF_ARC_CLOCKWISE = 0x100 };
enum : int { DXF_LINE_ADD_START = 0x2 };

// An arc to be appended to a polyline: points in export units, angles in radians from the centre.
struct tagDXFARC {
    int flags = 0;
    tagDXFENTITY* polyline = nullptr;
    bool first = false;  // the polyline takes the layer name
    double sx = 0, sy = 0, ex = 0, ey = 0, cx = 0, cy = 0;
    double startAngle = 0, endAngle = 0;
    double radius = 0;
    std::string layer;
    double width = -1;  // -1: no width groups
};

// A segment to be appended to a polyline (or written as one of its own when there is none).
struct tagDXFLINE {
    int flags = 0;
    tagDXFENTITY* polyline = nullptr;
    bool first = false;
    double sx = 0, sy = 0, ex = 0, ey = 0;
    std::string layer;
    double width = -1;
};

// What the report tells; counted over the whole run, never reset between files.
struct tagDXFREPORTCOUNTS {
    int layers = 0;
    int flashInserts = 0;
    int lines = 0;
    int arcs = 0;
    int polygons = 0;
    int blocks = 0;
};

// A length in database units in millimetres (metric) or inches.
double ToDxfUnits(double value, bool metric);

// Groups written straight into the stream: the code as "  %d" (not right-aligned), then the value.
bool WriteDxfGroupCode(std::FILE* stream, int code);
bool WriteDxfGroupString(std::FILE* stream, int code, std::string_view text);
bool WriteDxfGroupInt(std::FILE* stream, int code, long value);
bool WriteDxfGroupReal(std::FILE* stream, int code, double value);  // "%g"

// The outline a Square or Rectangle aperture of width x height sweeps along a draw (its rotation
// not applied): a rectangle for an axis draw, else the six-cornered hull; closed and filled.
std::unique_ptr<CPolygon> SweptDrawOutline(const TPt<int>& start, const TPt<int>& end, int width, int height);

// The file module's group hook; the context is the run's CDXFExport.
void DxfGroupHook(tagDXFFILE* file, int before, int code, const char* text, void* context);

class CDXFExport {
public:
    // The settings are copied; the segmented-arcs switch and the chord angle are read now.
    CDXFExport(const CLayerTable& design, const tagDXF_EXPORT& settings);
    ~CDXFExport();  // closes a file still open
    CDXFExport(const CDXFExport&) = delete;
    CDXFExport& operator=(const CDXFExport&) = delete;

    // --- files
    // Takes the file (opened for ASCII writing) for the layers first ... last: the handle counter
    // starts at 8A again, the hook's state and the block lists are emptied, the hook installed.
    void BeginFile(tagDXFFILE* opened, int first, int last);
    // Completes and closes the file; false when any write of it failed.
    bool EndFile();
    // True once a group of this file could not be written.
    bool WriteFailed() const;

    // --- shared writers
    double ToDxfUnits(double value) const { return ::ToDxfUnits(value, settings.Metric != 0); }
    bool IsLayerExported(int layer) const;
    bool WriteString(int code, std::string_view text);
    bool WriteInt(int code, long value);
    bool WriteReal(int code, double value);
    bool WritePoint(int codeX, double x, int codeY, double y, int codeZ, double z);
    std::string NextHandle();
    // The block-record handle of a block name; empty when it is not listed.
    std::string BlockRecordHandleOf(std::string_view blockName) const;
    // The group hook's work after one string group.
    void OnGroup(int code, const char* text);

    // --- polylines
    // A new POLYLINE with the by-layer flags set; null when the file module cannot make one.
    tagDXFENTITY* NewPolyline(int flags70);
    tagDXFENTITY* AddVertex(tagDXFENTITY* polyline, double x, double y, double bulge, int flags, const std::string& layer,
                            double startWidth = -1, double endWidth = -1);
    bool WriteEntity(tagDXFENTITY* entity);
    void AddArcVertices(const tagDXFARC& arc);
    void AddArcChords(const tagDXFARC& arc);
    void AddLineVertices(const tagDXFLINE& line);
    // Points in database units, width in export units.
    void WriteWideLine(const TPt<int>& start, const TPt<int>& end, double width, const std::string& layer);
    void WriteWideArc(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise,
                      double width, const std::string& layer);
    // Position and diameter in export units.
    void WriteRoundCap(const std::string& layer, double x, double y, double diameter);
    void WriteDrawnOutline(const CDbPoly& poly, const std::string& layer);
    // An arc descriptor of an arc in database units (the origin offset added).
    tagDXFARC ArcOf(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise) const;
    CAperture* ApertureOf(int dcode) const;  // of the design's aperture list
    double X(int x) const;  // a design coordinate in export units, the origin offset added
    double Y(int y) const;

    // --- blocks
    void CollectUsedDCodes();
    void CollectUsedTools();
    void CollectBlockNames();
    void AssignBlockHandles();
    // Throws std::invalid_argument for an index outside the list.
    const std::string& GetBlockRecordHandle(int index) const;
    std::string ApertureBlockNameOf(int dcode) const;
    // The tool block of an NC item: "Oops_T<tool>" when its layer has no tool table.
    std::string DrillBlockName(const CDbItem& item) const;
    bool WriteBlocksSection();
    bool WriteRoundBlock(const std::string& name, double a, double b);
    bool WriteRectBlock(const std::string& name, double a, double b);
    bool WriteOblongBlock(const std::string& name, double a, double b);
    bool WriteOctagonBlock(const std::string& name, double a, double b);
    bool WriteThermalBlock(const std::string& name, double a, double b);
    bool WriteDonutBlock(const std::string& name, double a, double b);
    bool WriteDiamondBlock(const std::string& name, double a, double b);
    bool WriteMoireBlock(const std::string& name, double a, double b);
    bool WriteGraphicBlock(const std::string& name, const CGraphic* graphic);
    bool WriteToolBlock(int tool, INcToolTable& table);

    // --- areas
    void WriteArea(CDbPoly& poly, const std::string& layer);
    void WriteSweptArea(const CPolygon& outline, const std::string& layer);
    void WritePolygonOutline(CDbPoly& poly, const std::string& layer);
    void WritePolygonHatch(CDbPoly& poly, const std::string& layer);
    void WriteOutlinePolyline(const CPolygon& outline, const std::string& layer);
    void WriteHatch(const CPolygon& outline, const std::string& layer);
    void WriteItemVectorFill(CDbPoly& poly, const std::string& layer);
    void WritePolygonVectorFill(const CPolygon& outline, const std::string& layer);
    void WriteVectorFill(CZandroPolyList& list, const std::string& layer);

    // --- entities
    bool WriteEntitiesSection();
    void WriteLayerItems(const std::string& layerName, int layer, bool progress);
    void WriteInsert(const std::string& layer, double x, double y, const std::string& blockName);
    void WriteDrillInserts(const std::vector<TPt<int>>& points, const std::string& blockName, const std::string& layer);
    void WriteMText(const CDbText& text, const std::string& layer);

    // --- the fixed sections (DxfSections.cpp); each refused section shows its message box
    bool WriteHeaderSection();
    void WriteClassesSection();
    bool WriteTablesSection();
    bool WriteObjectsSection();
    void WriteVportTable();
    bool WriteLtypeTable();
    bool WriteLayerTable();
    void WriteStyleTable();
    void WriteViewTable();
    void WriteUcsTable();
    void WriteAppidTable();
    void WriteDimstyleTable();
    void WriteBlockRecordTable();

    // --- the run (DxfExportRun.cpp)
    // Every file of the settings, then the report. False when a file was not written (the file it
    // would have replaced stays); exceptions pass to the caller.
    bool Run(bool interactive);
    // The items of the file's exported layers, polygons twice (they are visited in two passes).
    int64_t CountItems();
    // The report's text; WriteReport writes it (nothing without a report path).
    std::string ReportText() const;
    bool WriteReport();

    // --- the run's state, in the order the run keeps it
    const CLayerTable& design;
    tagDXF_EXPORT settings;
    bool segmentedArcs = false;  // "DXF" / "Export Segmented Arcs"
    int chordAngle = 10;         // whole degrees, from the environment record
    std::string outputPath;
    std::string reportPath;
    tagDXFFILE* file = nullptr;
    bool oneFilePerLayer = false;
    bool visibleLayersOnly = false;
    int firstLayer = 0, lastLayer = -1;
    int64_t itemCounter = 0;
    int64_t itemTotal = 0;
    tagDXFREPORTCOUNTS counts;
    std::string lineTypeName = "Continuous";
    std::string blockLayerName = "0";
    unsigned handleCounter = 0x8A;
    bool inBlock = false, blockBegun = false, blockNameSeen = false;
    std::string currentBlockName;
    std::string modelSpaceOwner;
    std::string plotStyleHandle;
    std::vector<int> usedDCodes;
    std::vector<int> usedTools;
    std::unordered_map<int, INcToolTable*> toolTables;
    std::vector<std::string> blockNames;
    std::vector<std::string> blockRecordHandles;

private:
    // One output file at outputPath for the layers firstLayer ... lastLayer.
    bool WriteFile(bool interactive);
    void WriteLayerRecord(const std::string& tableHandle, const std::string& name, int colour);

    // The draw chain of one layer pass.
    void FlushChain();
    void AddSegment(const TPt<int>& start, const TPt<int>& end, double width, const std::string& layer);
    void WriteItem(CDbItem& item, int pass, const std::string& layer);
    void WriteMillPath(CDbItem& item, const std::string& layer);
    void WriteMillCircle(CDbItem& item, const std::string& layer);
    void WriteClosedPoints(const std::vector<TPt<double>>& points, const std::string& layer);
    void WriteGraphicWithClears(const CGraphic& graphic);
    void WriteGraphicPrimitives(const tagADPRIM* head);
    void WriteSpokes(double D, double d);
    void WriteWidePolyline(const std::vector<TPt<double>>& points, double width, const std::string& layer);

    tagDXFENTITY* m_chain = nullptr;
    TPt<int> m_chainEnd;
    double m_chainWidth = 0;
    bool m_writeFailed = false;
    std::intptr_t m_progress = 0;  // the ENTITIES section's progress bar
    int m_lostDrills = 0;  // drill hits of the layer being written that have no tool table
    TPt<int> m_offset;  // the design's origin offset
};
