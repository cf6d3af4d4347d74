// The DXF import run: the entities of a DXF file turned into design items on the layers the user
// mapped, inserts expanded through their blocks, in one undoable change "Import DXF".
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "core/TPt.h"
#include "io/dxf/read/DxfReader.h"

class CLayer;
class CLayerTable;
class CPolygon;
class CShxFont;
class CAtomicFile;
class IFormatReader;
struct ShxStrokes;

// A text to stroke: a TEXT, an ATTRIB or a piece of an MTEXT.
struct DxfTextSpec {
    std::string text, style;
    tagDXF3D insert;
    double height = 0, widthFactor = 1, oblique = 0, rotation = 0, z = 1;
    int generation = 0;
};

struct DxfImportCounts {
    int texts = 0, mtexts = 0, shapes = 0, lines = 0, circles = 0, ellipses = 0, arcs = 0, traces = 0, solids = 0,
        splines = 0, polylines = 0, polylineSegments = 0, polylineArcs = 0, meshes3d = 0, polyfaceMeshes = 0,
        dimensions = 0, points = 0, inserts = 0, deepestNesting = 0;
};

class CImportDXF : public IDxfConversion {
public:
    // Nesting of inserts beyond this and array cells beyond kMaxArrayCells are refused, logged.
    static constexpr int kMaxNesting = 64;
    static constexpr long long kMaxArrayCells = 1000000;
    // Entities converted from blocks and cells entered in one run (an insert without an array is
    // one cell): nested arrays multiply, this bounds the product.
    static constexpr long long kMaxExpansionSteps = 5000000;
    // Items in the design's layers while blocks are expanded: a small file of nested arrays of
    // curves would otherwise fill memory before the step bound is reached.
    static constexpr long long kMaxExpandedItems = 4000000;
    // Warnings of one kind (the text before its first ": ") logged in one run; the rest are
    // counted and the end of the run says how many of each were left out. An insert expanded a
    // million times would otherwise log the same refusal a million times.
    static constexpr int kMaxLoggedOfAKind = 100;

    explicit CImportDXF(CLayerTable& design);
    ~CImportDXF() override;

    // True in every case; success or failure goes to the log.
    bool Run(const tagDXFIMPORT& settings);
    // "Map All to Current" goes to this layer (from 0) instead of the design's active one.
    void SetCurrentLayer(int layer) { m_currentLayer = layer; }
    // The result of the last run: false when it aborted.
    bool Succeeded() const { return m_succeeded; }
    bool Oversize() const { return m_oversize; }
    const DxfImportCounts& Counts() const { return m_counts; }
    const CDXFReader& Reader() const { return m_reader; }

    bool DXFPointToDb(double x, double y, double z, TPt<int>& out);
    bool DXFLengthToDb(double length, int& out);
    bool DrawDXFLine(int layer, const TPt<double>& from, const TPt<double>& to, double z, int dcode);
    int ApertureForWidth(int width, bool create);
    int NewLineAperture(double inches);

    bool ConvertEntity(const CDXFEntity& e, const std::string* parentLayer, int level);
    bool ConvertEntityOnLayer(const CDXFEntity& e, const std::string& layerName, int layer);

    // Texts (ATTRIBs as TEXT); a missing style or font draws nothing and is no failure.
    bool ConvertText(const DxfTextSpec& text, int layer, int dcode);
    bool ConvertMText(const CDXFMText& m, int layer, int dcode);
    bool ConvertShape(const CDXFShape& s, int layer, int dcode);
    // The font of a style, searched in the font folder, the style's folder, the current folder
    // and the DXFFonts folder of the application data; null when none reads.
    const CShxFont* LoadFont(const CDXFStyleTableEntry& style);
    const CShxFont* SearchFont(const CDXFStyleTableEntry& style);

    // IDxfConversion
    bool ConvertPoint(double x, double y, double extrusionZ, CZandroPt& out) override;
    bool AddDraw(int layer, const TPt<double>& from, const TPt<double>& to, double extrusionZ, int dcode) override;
    // A warning of the run, bounded per kind (kMaxLoggedOfAKind).
    void Log(const std::string& text) override;

private:
    struct Pending {
        int layer = -1;
        int dcode = 0;
        std::vector<TPt<int>> corners;
        std::vector<bool> arcCentre, clockwise;
    };

    bool ConvertAll();
    // One line for each kind of warning that went over kMaxLoggedOfAKind.
    void LogLeftOut();
    // The information report: its head when the run starts, the counts and styles at its end;
    // written as a whole when closed. True when a report was written.
    void OpenReport();
    // The polyline repair of every non-empty mapped layer: join, unsegment arcs, fillet joints.
    // Returns the number of joints that could not be filleted.
    int SmoothLayers();
    bool CloseReport();
    long long DesignItemCount() const;
    bool ExpandInsert(const CDXFInsert& insert, const std::string& layerName, int level);
    bool FlashAt(int layer, const tagDXF3D& at, double z, int dcode);
    void NameLayer(CLayer& layer, const std::string& dxfName, int colour);
    void Track(const TPt<int>& p);
    void Origin();

    bool AddStroke(int layer, const TPt<int>& a, const TPt<int>& b, int dcode);
    bool AddArcItem(int layer, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode);
    bool AddFilled(int layer, const std::vector<TPt<int>>& corners, int dcode);
    bool AddTaperedArc(int layer, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int w0,
                       int w1, int dcode);
    void FlushPolygon();

    bool ConvertArc(const CDXFArc& a, int layer, int dcode);
    bool ConvertCircle(const CDXFCircle& c, int layer, int dcode);
    bool ConvertPolyline(const CDXFPolyline& p, int layer, int dcode);
    // Segments first..end-1 of a wide polyline as mitred bands joined into filled polygons.
    bool AddOutlineRun(const CDXFPolyline& p, const std::vector<TPt<int>>& pts, std::size_t first, std::size_t end,
                       double sx, int layer, int dcode);
    bool ConvertSolid(const CDXFSolid& s, int layer, int dcode);
    bool ConvertEllipse(const CDXFEllipse& e, int layer, int dcode);
    bool ConvertSpline(const CDXFSpline& s, int layer, int dcode);
    bool ConvertHatch(const CDXFHatch& h, int layer, int dcode);
    bool Convert3DFace(const CDXF3DFace& f, int layer, int dcode);
    bool ConvertMesh(const CDXFPolyline& p, int layer, int dcode);
    bool ConvertPolyface(const CDXFPolyline& p, int layer, int dcode);
    bool ConvertLine(const CDXFLine& l, int layer, int dcode);
    bool ArcThrough(int layer, const tagDXF3D& s, const tagDXF3D& centre, double radius, double a0, double a1,
                    bool cw, double z, int dcode);
    double InsertScaleX() const;
    struct TextFrame {
        double height = 0, widthFactor = 1, oblique = 0, rotation = 0, above = 1, z = 1;
        int generation = 0;
        tagDXF3D insert;
    };
    // Maps font-unit strokes onto the drawing; into out when given, else onto the layer.
    bool MapStrokes(const ShxStrokes& strokes, const TextFrame& frame, int layer, int dcode,
                    std::vector<std::pair<TPt<int>, TPt<int>>>* out, int* measure);
    bool RenderTextSpec(const DxfTextSpec& text, int layer, int dcode,
                        std::vector<std::pair<TPt<int>, TPt<int>>>* out, int* measure);
    int TextDcode(int d) const;
    int StrokeWidth(int dcode) const;
    bool StrokeAsItem(int width) const;

    CLayerTable& m_design;
    CDXFReader m_reader;
    tagDXFIMPORT m_settings;
    std::vector<const CDXFInsert*> m_stack;
    // Column and row of each insert of the stack (the file's entity stays untouched).
    std::vector<std::pair<int, int>> m_cells;
    ProgressHandle m_progress = kNoProgressBar;
    int m_lineDcode = -1, m_textDcode = -1;
    int m_widthLimit = -1;
    int m_currentLayer = -1;
    bool m_oversize = false;
    long long m_expanded = 0;
    bool m_expansionCapped = false;
    bool m_succeeded = false;
    bool m_tracked = false;
    int m_minX = 0, m_minY = 0;
    bool m_transform = true;
    Pending m_pending;
    std::map<std::string, std::unique_ptr<CShxFont>> m_fonts;
    std::set<std::string> m_fontLogged;
    std::map<std::string, const CShxFont*> m_fontOfName;
    std::unique_ptr<CAtomicFile> m_report;
    std::string m_reportText;
    DxfImportCounts m_counts;
    std::map<std::string, long long> m_logKinds;
};

// The same on a given design; true when the import succeeded.
bool ImportDXFInto(CLayerTable& design, const tagDXFIMPORT& settings);
// The batch import's DXF file: the whole drawing onto one layer (from 0) with the file's settings.
bool ImportDxfFile(CLayerTable& design, int layer, const std::string& path, const tagDXFIMPORT& settings);

// The reader "DXF" (onto layers of the open design). Its options are the import settings
// (TFormatOptions<tagDXFIMPORT>; none: the design's). A request with a layer reads the file as the
// batch import does, onto that layer and the layers its map spans from there; without one the
// settings' layer map places it. The file is the request's path, not the settings' file name.
std::unique_ptr<IFormatReader> MakeDxfFormatReader();
