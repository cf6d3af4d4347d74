// Copper area: each layer drawn into one-bit bands at a fixed resolution, its set pixels counted;
// a text report of one line per layer and a total. The drawing itself is the view's, reached
// through a port that the composition root installs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CPolygon;
struct tagCOPPERAREA;

// Section "Copper Area": "DPI" (2000, limited to 2000..10,000) and "Band Memory MB".
inline constexpr int kCopperAreaMinDpi = 2000;
inline constexpr int kCopperAreaMaxDpi = 10000;
inline constexpr int kCopperAreaBandMemoryMb = 256;

int CopperAreaResolution(int requested);
// "DPI" of the settings, limited.
int CopperAreaResolution();

// The bytes one band may take: "Band Memory MB", never above three quarters of the memory the
// system has available; 0 or less when there is none.
int64_t CopperAreaBandMemory();

// One band to draw: the design rectangle it covers, its pixels (rows from the top, y = window.y2
// is row 0, each row widthPx / 8 bytes, the lowest bit of a byte its leftmost pixel), pixels per
// database unit, and the rectangle beyond which items are culled.
struct tagCOPPERBAND {
    TRct<int> window;
    int widthPx = 0;
    int rows = 0;
    double scale = 0;
    TRct<int> limits;
    std::vector<uint8_t> bits;
};

// One drill hit that cuts the copper: centre, size, tool and plating.
struct tagCOPPERHOLE {
    TPt<int> pt;
    int size = 0;
    int tool = 0;
    bool nonPlated = false;
};

// The drill hits of a design's NC layers, kept for one run.
class CCopperDrills {
public:
    virtual ~CCopperDrills();
    // The hits of the drill sets (or through holes) that span the layer.
    virtual std::vector<tagCOPPERHOLE> HolesSpanning(int layer) = 0;
};

// The view's solid drawing as copper area needs it: copper sets bits, clear data and removed holes
// clear them. Declared here, installed by the composition root.
class ICopperAreaDraw {
public:
    virtual ~ICopperAreaDraw();
    // Draws the layer over the band's bits, as they stand.
    virtual void DrawLayer(CLayer& layer, tagCOPPERBAND& band) = 0;
    // Sets the bits of the polygon drawn filled (the board border under a negative plane).
    virtual void FillPolygon(CLayer& layer, const CPolygon& polygon, tagCOPPERBAND& band) = 0;
    // Clears the bits of each hole, drawn as a drill of its size.
    virtual void CutHoles(CLayer& layer, const std::vector<tagCOPPERHOLE>& holes, tagCOPPERBAND& band) = 0;
    // The drill data of the design's NC layers, the through layer's holes spanning every layer.
    // Throws CCommandAbortException for a drilled NC layer without a tool table.
    virtual std::unique_ptr<CCopperDrills> BuildDrills(CLayerTable& table, int throughLayer) = 0;
    // Bytes a pixel of the drawing surface takes while a band is drawn.
    virtual int BytesPerPixel() const = 0;
};
void SetCopperAreaDraw(ICopperAreaDraw* draw);
ICopperAreaDraw* GetCopperAreaDraw();

// How a rectangle is cut into bands: pixels across (a multiple of 32) and down, the number of
// bands and the rows of each. No height or width gives no bands.
struct tagCOPPERBANDPLAN {
    int64_t widthPx = 0;
    int64_t heightPx = 0;
    int64_t bands = 0;
    int64_t rowsPerBand = 0;
    int bandHeight = 0;  // database units
};
// False when the memory allows no band or a row does not fit in it.
bool PlanCopperAreaBands(const TRct<int>& rect, int dpi, int64_t memoryBytes, int bytesPerPixel,
                         tagCOPPERBANDPLAN& plan);

// Set pixels of a one-bit buffer.
int64_t CountSetBits(const std::vector<uint8_t>& bits);

// Item areas in square inches.
double FlashArea(int dcode);
double DrawArea(int dcode, const TPt<int>& from, const TPt<int>& to);
double ArcArea(int dcode, int radius, int sweep);

// Wall area of the plated holes of an NC layer in square inches, over the items that touch the
// window (null: the layer's extents); t = the settings' board thickness.
double BarrelArea(const CLayer& ncLayer, const TRct<int>* window, int boardThickness);

// The report buffer of a run.
struct tagCOPPERREPORT {
    std::vector<std::string> lines;
    int headerLines = 0;
    bool complete = false;
};

// What a run ends with.
struct tagCOPPERAREARESULT {
    bool ok = false;
    double total = 0;
    double lastArea = 0;  // the last area written, in square inches
    bool anyArea = false;
    std::string error;  // the failure's text
    tagCOPPERREPORT report;
};

// One object per measured layer, with the run's drill data (null: no holes cut) and the board
// border drawn under a negative plane (null: none).
class CCopperArea {
public:
    CCopperArea(CLayer& layer, int dpi, CCopperDrills* drills = nullptr, const CPolygon* border = nullptr);
    virtual ~CCopperArea();
    CCopperArea(const CCopperArea&) = delete;
    CCopperArea& operator=(const CCopperArea&) = delete;

    // Area of the layer in square inches within the window (null: the layer's extents, a
    // composite's members and the holes that cut it included); a window without height or width
    // measures 0. A composite layer is measured with all its members, dark ones adding and clear
    // ones cutting in table order. Throws std::bad_alloc on a memory failure and the user-abort
    // exception when the user breaks off.
    double CopperAreaOfLayer(const TRct<int>* window);
    // The other layers of the composite drawn into this one's area (table numbers).
    const std::vector<int>& DrawnMembers() const { return m_members; }

private:
    TRct<int> MeasuredRect(const TRct<int>* window, const std::vector<CLayer*>& layers,
                           const std::vector<tagCOPPERHOLE>& holes) const;
    CLayer& m_layer;
    int m_dpi;
    CCopperDrills* m_drills;
    const CPolygon* m_border;
    int m_margin = 0;
    TRct<int> m_rect;
    double m_total = 0;
    std::vector<int> m_members;
};

void StartCopperAreaReport(tagCOPPERREPORT& report, const std::string& designName);
void WriteCopperAreaLine(tagCOPPERREPORT& report, int layerNumber, const std::string& name, double area);
void EndCopperAreaReport(tagCOPPERREPORT& report, double total);

inline constexpr const char* kCopperBorderWarning = "Border layer not valid. Negative plane layers may not be accurate.";

// One full run over the table: layer >= 0 that layer alone, -1 the layers of the settings' list.
tagCOPPERAREARESULT RunCopperArea(CLayerTable& table, int layer, const TRct<int>* window,
                                  const std::string& designName);

// The "Copper Area" dialog: the layer list, "By Window", "Use Drill Information", the NC layer
// and the board thickness.
class CCopperDialog {
public:
    CCopperDialog(tagCOPPERAREA& settings, CLayerTable& table);
    // The fields from the settings.
    void Open();
    // "Use Drill Information" clicked: the NC layer and thickness fields follow it.
    void UseDrillClicked(bool on);
    bool DrillFieldsEnabled() const { return useDrillEnabled && useDrill; }
    // A layer picked from the NC layer list (0-based): its number, or "Invalid".
    void NcLayerPicked(int layer);
    // The layers picked in the layer selection (0-based), as range text.
    void LayersPicked(const std::vector<int>& layers);
    // The layers the selection opens with: the text's, "<All Visible>" the visible ones with data
    // that are neither Border nor NC (0-based).
    std::vector<int> PickSelection() const;
    // The rows of the NC layer pick list: "number name" of every NC layer.
    std::vector<std::string> NcLayerRows() const;
    CLayerTable& Table() const { return m_table; }
    // OK: the settings and the profile take the fields.
    void Accept();

    std::string layers;
    bool byWindow = false;
    bool useDrill = false;
    bool useDrillEnabled = true;
    std::string ncLayer;
    std::string thickness;

private:
    std::vector<int> VisibleCopperLayers() const;
    tagCOPPERAREA& m_settings;
    CLayerTable& m_table;
};

// Range text of 0-based layer numbers, 1-based ("1-3,5").
std::string CopperRangeText(std::vector<int> layers);
// "Layers", "WindowMode" and "UseDrill" of the profile into the settings (at start-up).
void LoadCopperAreaSettings(tagCOPPERAREA& settings);
