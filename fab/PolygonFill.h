// Areas of the polygon library turned into design items on a destination layer: filled polygon
// items (raster), or the same area drawn with apertures (vector: an outline, solid, hatched or
// dotted fill), with pour-around clearances for the Add Polygon command and an optional check of
// the vector result against its source area.
#pragma once

#include <memory>
#include <vector>

struct tagAP_POUR;
class CAnalysisErrorList;
class CDbItem;
class CLayer;
class CPolygon;
class CZandroPolyList;

class CPolygonFill {
public:
    // Without settings the Add Polygon settings of the environment record.
    explicit CPolygonFill(tagAP_POUR* settings = nullptr);
    // A differences list with errors goes to the design's analysis results.
    ~CPolygonFill();
    CPolygonFill(const CPolygonFill&) = delete;
    CPolygonFill& operator=(const CPolygonFill&) = delete;

    // The Add Polygon generation from the drawn border or the border formed by the selected items;
    // outerEdge puts the polygon edge on the items' outer edge instead of their centre line.
    // Out-of-memory and user aborts pass on.
    bool BuildPolygon(const CPolygon* border, const std::vector<CDbItem*>& borderItems, bool outerEdge);
    // The vector form of the area (which is left as it was).
    bool GenerateVector(const CZandroPolyList* area, bool sizeOutline, bool reportSmall);
    // The raster form: filled polygon items after the minimum-size clean-up.
    bool AddRaster(const CZandroPolyList* area);
    // Each outline and void of the list an outline-only polygon item of the D-code, on the layer
    // (the destination layer when null); the number added.
    int AddOutlines(const CZandroPolyList& list, int dcode, CLayer* layer = nullptr);
    // The border polygon of selected items sized so that the stroked outline lands on the items'
    // outer edge or centre line; null for an empty border.
    std::unique_ptr<CZandroPolyList> SizeBorderPolygon(const CPolygon& border, const std::vector<CDbItem*>& items,
                                                       bool outerEdge) const;
    // The area less the clearances around the current layer's items near it (the border items
    // excepted); null when nothing is left.
    std::unique_ptr<CZandroPolyList> PourAround(const CZandroPolyList& area, const std::vector<CDbItem*>& borderItems);

    // The settings' layer, or the active layer when it is -1; null when that is no layer.
    CLayer* GetDestLayer() const;
    tagAP_POUR& Settings() const { return *m_settings; }
    const CAnalysisErrorList* Differences() const { return m_differences.get(); }
    // Every item added from now on gets clear polarity.
    bool clear = false;

private:
    void Warn(const char* text) const;
    void WarnTooSmall() const;
    bool CheckDcodes() const;
    void AddHorizontalFill(const CZandroPolyList& area, CLayer& layer);
    void AddInsetFill(const CZandroPolyList& area, CLayer& layer);
    void AddHatch(const CZandroPolyList& area, CLayer& layer);
    void AddDots(const CZandroPolyList& area, CLayer& layer);
    void CheckDifferences(const CZandroPolyList& source, CLayer& layer, long long firstNew);

    tagAP_POUR* m_settings;
    std::unique_ptr<CAnalysisErrorList> m_differences;
};

// The spacing of a hatch line set: the step itself when absolute, else the step scaled along
// the axis nearer to the lines, rounded half away from zero. The angle is brought into 0 to 180.
int HatchSpacing(int step, double angle, bool absolute);
double HatchAngle(double angle);

// The "Raster to Polyline" of the view's pop-up menu: the filled polygon item becomes outline
// polygons of the current D-code drawn inside it (or is deleted when the user agrees, when the
// D-code is too large for any outline). True when the design changed.
bool RasterToPolyline(CPolygonFill& filler, CDbItem& item);
