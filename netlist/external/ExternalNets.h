// The external nets: the netlist the board's CAD system released (points with side and pad size,
// conductor segments, copper polygons, legal shorts), held beside the copper for the netlist
// compare and drawn on the External Net layer. A design has at most one set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/Polygon.h"
#include "model/Browse.h"

class CAnalysisErrorList;
class CDbItem;
class CLayer;
class CNLCOpenError;
class CLayerTable;
class CSelectFilter;

// Side of an external point: on which copper layers it exists.
enum ExNetSide : int { ExNetThrough = 0, ExNetTop = 1, ExNetInner = 2, ExNetBottom = 3 };

// Item flags of External Net layer points.
constexpr uint32_t kExNetTopFlag = 0x10000;
constexpr uint32_t kExNetBottomFlag = 0x20000;
// Aperture flag of the External Net layer's own D-codes.
constexpr uint32_t kExNetApertureFlag = 0x1000;
// Pads within this distance of a size share one D-code.
constexpr int kExNetPadSizeShare = 5080;
// The pad width of a point given without one (0.025 inch).
constexpr int kExNetDefaultPadWidth = 63500;

STRID ExNetLayerPropName();  // $$EXNET_LAYER
STRID ExNetPadSizePropName();  // $$EXNET_PADSIZE
STRID ExNetUniqueIdPropName();  // $$EXNET_UNIQID
// True when the item carries $$EXNET_UNIQID: a pad that stands for an external-net point.
bool CarriesExNetUniqueId(const CDbItem& item);

// 1 for a layer of type Top, 3 for Bottom, 2 for any other.
int LayerSideCode(const CLayer& layer);

class CExternalNetPt {
public:
    int uniqueId = 0;
    TPt<int> location;
    int side = ExNetThrough;
    int padShape = -1;
    int padWidth = 0;
    int padHeight = 0;  // 0: round or square of the width
    int padRotation = 0;  // thousandths of a degree
    int layerDCode = -1;
    STRID internalNet = 0;
    STRID netName = 0;
    int layerIndex = 0;  // into the import-layer table; 0 through
    uint32_t layerId = 0;
    STRID reference = 0;
    STRID pin = 0;
    bool accessPresent = false;
    bool accessFlag1 = true;
    bool accessFlag2 = false;
    int accessSide = 0;
    TPt<int> accessLocation;
    // Attributes of points from IPC-2581 physical-net data.
    STRID textA = 0;
    int numberA = 4;
    STRID textB = 0;
    STRID textC = 0;
    bool flagA = false;
    bool flagB = false;
    int numberB = 0;
    bool physicalNet = false;
    bool legalShort = false;

    // "%s(%s)" of reference and pin; empty unless both are set.
    std::string GetRefPin() const;
    // "REF(PIN)" into reference and pin; anything else clears both.
    void SetRefPin(const std::string& text);
    void SetAccess(int sideCode, const TPt<int>& at);
    // Narrows the pad by a second pad record of the same point.
    void MergePadSize(int width, int height, int rotation);
    bool IsOnLayer(const CLayer& layer) const;
    // What the test data says of the point: accessFlag1 marks a test point, accessFlag2 a mid
    // point, numberA holds the exposure (1-4), flagA a via and textA the comment.
    bool IsTestable() const { return accessFlag1; }
    bool IsMidPoint() const { return accessFlag2; }
    int GetExposure() const { return numberA; }
    bool IsVia() const { return flagA; }
    STRID GetComment() const { return textA; }
    int GetPadSize() const;
    int GetUniqueId();

    CExternalNetPt() = default;
    CExternalNetPt(const CExternalNetPt&) = default;
    CExternalNetPt& operator=(const CExternalNetPt&) = default;
    ~CExternalNetPt();
    // Shows the point: its side's copper layer made shown when it was not, the External Net
    // layer's pad at the point highlighted, and the view zoomed to the pad unless it fills the
    // view already. Nothing without an External Net layer.
    void Highlight(CLayerTable& table);
    // Removes the highlight and repaints around the pad.
    void Unhighlight();
    bool IsHighlighted() const { return highlight.on; }
    // The pad (width by height, or the width twice) turned about the point.
    TRct<int> GetPadRect() const;

    // The point's own highlight: a copy starts without one, and it does not take part in
    // comparisons.
    struct tagHIGHLIGHT {
        bool on = false;
        int slot = -1;
        CDbSelectedList items;
        tagHIGHLIGHT() = default;
        tagHIGHLIGHT(const tagHIGHLIGHT&) {}
        tagHIGHLIGHT& operator=(const tagHIGHLIGHT&) { return *this; }
        bool operator==(const tagHIGHLIGHT&) const { return true; }
    } highlight;
    bool operator==(const CExternalNetPt&) const = default;
};

class CExternalNetSeg {
public:
    TPt<int> start, end;
    bool flag1 = false, flag2 = false;
    int layerDCode = -1;
    int layerIndex = 0;
    uint32_t layerId = 0;
    // Not saved with the design.
    int width = 0, height = 0;
    bool round = true;
};

class CExternalNetPoly {
public:
    int layerIndex = 0;
    uint32_t layerId = 0;
    CPolygon outline;
    std::vector<CPolygon> voids;

    // The contour being filled: the outline for -1, else that void.
    CPolygon& Contour(int v) { return v < 0 || v >= static_cast<int>(voids.size()) ? outline : voids[v]; }
    void AddLineTo(const TPt<int>& p, int v = -1);
    // An arc from the last corner through mid to end; two straight corners when no circle fits.
    void AddArcTo(const TPt<int>& mid, const TPt<int>& end, int v = -1);
    TPt<int> GetLastCorner(int v = -1) const;
    // Closes the contours: the outline ends reversed, each void keeps its corner order.
    void Finish();
    TRct<int> GetExtents() const;
};

// A point of the sorted point array of a layer: the point's location and pad, sorted by x, then y.
struct tagEXNETPOINTREC {
    int x = 0, y = 0;
    int sizeX = 0, sizeY = 0;
    int rotation = 0;
    CExternalNetPt* point = nullptr;
};

struct CLegalNetShort {
    TPt<int> location;
    std::vector<STRID> nets;
    bool operator==(const CLegalNetShort&) const = default;
};

// A pad the netlist lists as connected to nothing (the net "N/C"). No net holds it (as one net
// it would tie every unconnected pad together), but the pad is the netlist's: the search for
// flashes of no external net passes it over.
struct tagEXNETFREEPAD {
    TPt<int> location;
    int side = ExNetThrough;
    uint32_t layerId = 0;
    bool operator==(const tagEXNETFREEPAD&) const = default;
};

class CExternalNet {
public:
    CExternalNet() = default;
    explicit CExternalNet(STRID n) : name(n) {}
    virtual ~CExternalNet() = default;
    CExternalNet(const CExternalNet&) = delete;
    CExternalNet& operator=(const CExternalNet&) = delete;

    std::vector<std::unique_ptr<CExternalNetPt>> points;
    std::vector<std::unique_ptr<CExternalNetSeg>> segments;
    std::vector<std::unique_ptr<CExternalNetPoly>> polygons;
    int id = 0;
    STRID name = 0;
    STRID internalNet = 0;
    bool split = false;

    CExternalNetPt* AddPt(std::unique_ptr<CExternalNetPt> pt);
    CExternalNetSeg* AddSeg(std::unique_ptr<CExternalNetSeg> seg);
    CExternalNetPoly* AddPoly(std::unique_ptr<CExternalNetPoly> poly);
    int GetId();
    CExternalNetPt* FindPtAtSide(const TPt<int>& at, int side) const;
    CExternalNetPt* FindPtForItem(const TPt<int>& at, int side, const CDbItem& item) const;
    CExternalNetPt* FindPtOfLayerItem(const CDbItem& item) const;
    TRct<int> GetExtents() const;
    bool UsesLayer(const CLayer& layer) const;
    // Whether the name is the net's internal net or, for a split net only, some point's.
    bool TouchesInternalNet(STRID name) const;
    // The locations of the points of the side or of side 0; all zero when none.
    TRct<int> GetSideExtents(int side) const;
    // The open test: resets the internal net and split flag and finds them again; the error when
    // the points lie on more than one internal net or on no copper, else null. Nets named "N/C"
    // (any case) or holding "Unused" are never open.
    CNLCOpenError* MakeOpenError();

    // The highlight (CExternalNets::Highlight): the copper layers shown when it was built, the
    // flag, the registration (-1 none) and its items on the set's scratch layer.
    std::vector<int> highlightLayers;
    bool highlighted = false;
    int highlightHandle = -1;
    std::vector<CDbItem*> highlightItems;
};

class CExternalNets {
public:
    // The import-layer table is built from the given design's copper layers.
    explicit CExternalNets(CLayerTable* table);
    virtual ~CExternalNets();
    CExternalNets(const CExternalNets&) = delete;
    CExternalNets& operator=(const CExternalNets&) = delete;

    bool ownsLayer = true;
    // The not-connected pads, in the order read.
    std::vector<tagEXNETFREEPAD> notConnectedPads;
    TRct<int> extents = TRct<int>::Empty();
    int highlightCounter = 0;
    int segmentDCode = -1;
    bool assigned = false;

    const std::vector<std::unique_ptr<CExternalNet>>& Nets() const { return m_nets; }
    std::vector<std::unique_ptr<CLegalNetShort>>& LegalShorts() { return m_legalShorts; }
    const std::vector<std::unique_ptr<CLegalNetShort>>& LegalShorts() const { return m_legalShorts; }
    CLayerTable* GetTable() const { return m_table; }
    bool IsSorted() const { return m_sorted; }

    // Appends a net (clears the sorted flag); a name already held gives that net.
    CExternalNet* AppendNet(STRID name);
    // Appends a net of no name yet (a record names it afterwards with RenameNet).
    CExternalNet* AppendUnnamedNet();
    void RenameNet(CExternalNet& net, STRID name);
    // Moves the net's points, segments and polygons to the other net and removes it.
    void MergeNetInto(CExternalNet& from, CExternalNet& into);
    CExternalNetPt* AddPt(std::unique_ptr<CExternalNetPt> pt, STRID name);
    CExternalNetSeg* AddSeg(std::unique_ptr<CExternalNetSeg> seg, STRID name);
    CExternalNetPoly* AddPoly(std::unique_ptr<CExternalNetPoly> poly, STRID name);
    void GrowExtents(const TPt<int>& p);
    void GrowExtents(const TRct<int>& r);

    CExternalNet* FindNet(STRID name) const;
    CExternalNet* FindNetById(int id) const;
    CExternalNet* FindNetByInternalNet(STRID net) const;
    STRID GetExternalName(STRID internalNet) const;
    CExternalNetPt* FindPoint(STRID name, int x, int y) const;
    CExternalNetPt* FindPtOfLayerItem(const CDbItem& item) const;
    int CountPoints() const;
    bool HasAccessData() const;
    bool HasTopPoints() const;
    bool HasBottomPoints() const;
    bool IsLegalShort(const CDbItem& item, STRID a, STRID b) const;
    // Whether some legal short lists both names, wherever it lies.
    bool IsLegalShortPair(STRID a, STRID b) const;
    // A copper layer some net has points, segments or polygons on.
    bool HasDataOnLayer(const CLayer& layer) const;
    int CountPointsOnLayer(const CLayer& layer) const;
    // Every point takes the named net of the copper under it, every net its first point's and the
    // split flag when a later point differs. Clears the assigned flag first, sets it at the end.
    bool AssignInternalNets();
    // The points on the layer sorted by x, then y; empty when it has none.
    std::vector<tagEXNETPOINTREC> GetSortedPoints(const CLayer& layer) const;
    // The five searches of the netlist compare; each appends its errors to the list in the
    // order found.
    bool CheckShorts(CAnalysisErrorList& errors);
    void CheckOpens(CAnalysisErrorList& errors);
    void CheckNoCopper(CAnalysisErrorList& errors);
    void CheckNoExternal(CAnalysisErrorList& errors);
    void CheckPadSizes(CAnalysisErrorList& errors);
    // A test point for the copper pad under each point (Top for through and top points on the top
    // layer, Bottom for through and bottom points on the bottom layer; a null layer is not
    // written) at the point's access location; without access data the point's own side and
    // location, or nothing when only access data is asked for. One undo step; the number added.
    int WriteTestPointLayers(CLayer* top, CLayer* bottom, bool onlyAccess);
    // The external names onto the items and net-list entries of the nets the points matched, but
    // for the nets a netlist-compare error names.
    void ApplyNetNames();
    // Each flash of a matched net takes its point's reference(pin), or the net's name, as user data.
    void ApplyNetData();
    void SortByName();

    // Import-layer table: entry 0 null (through), then the copper layers in layer order.
    int GetImportLayerCount() const { return static_cast<int>(m_importLayers.size()); }
    CLayer* GetImportLayer(int index) const;
    uint32_t GetImportLayerId(int index) const;
    int GetImportLayerIndex(int layerNumber) const;
    // Access layer 1 is the side the board's netlist calls its first: the Top layer takes entry
    // 1 whatever its number, the entries before its old place move up by one.
    void SetTopImportLayer();
    void SetBottomImportLayer(int n);

    void Offset(int dx, int dy);
    void Rotate(const TPt<int>& pivot, int angle);
    void RenameInternalNet(STRID oldName, STRID newName);

    // Draws the net's points, segments and polygons that lie on shown copper over the picture
    // (rebuilt when the shown layers changed) and brings it into view.
    void Highlight(CExternalNet& net);
    void Unhighlight(CExternalNet& net, bool redraw);
    // The shown copper layers changed: each highlighted net is rebuilt, without zooming.
    void RefreshHighlights();
    bool ShownLayersChanged(const CExternalNet& net) const;
    // The scratch layer of the highlights; null before the first.
    CLayer* HighlightLayer() const { return m_highlightLayer.get(); }

private:
    void BuildHighlight(CExternalNet& net);
    void RemoveHighlight(CExternalNet& net);

    CLayerTable* m_table;
    std::vector<std::unique_ptr<CExternalNet>> m_nets;
    // Beside the list, which keeps its order: a file of 100k points on 20k nets looks a name up
    // for every record.
    std::unordered_map<STRID, CExternalNet*> m_byName;
    std::vector<std::unique_ptr<CLegalNetShort>> m_legalShorts;
    std::vector<CLayer*> m_importLayers;
    bool m_sorted = false;
    std::unique_ptr<CLayer> m_highlightLayer;
};

// The design's external nets; null when it has none.
CExternalNets* GetExternalNets();
// Replaces the design's set by a new empty one and returns it.
CExternalNets* CreateExternalNets();
// Makes the set (built aside) the design's, deleting the old one; null deletes.
void InstallExternalNets(std::unique_ptr<CExternalNets> nets);
// Deletes the design's set; a nested call while one runs does nothing.
void DeleteExternalNets();
// Hands the current set over without deleting it (a block load swaps a temporary one in).
std::unique_ptr<CExternalNets> DetachExternalNets();

// Moves the design's external nets (Align Layer moves them with the copper).
void OffsetExternalNets(int dx, int dy);
// Turns the design's external nets about the pivot by the angle (thousandths of a degree).
void RotateExternalNetData(const TPt<int>& pivot, int angle);

// Writes the nets onto the layer: D-codes first, then per net its points, segments, polygons.
// False when the layer refused an item or no D-code was free.
bool BuildExternalNetLayer(CExternalNets& nets, CLayer& layer);
// Gives every point without one a pad D-code, shared by pads of one side within 0.002 inch.
bool AssignExternalNetDCodes(CExternalNets& nets, CLayerTable& table);
// After a load: External Net layer items whose D-code is undefined get theirs again.
void RestoreExternalNetApertures(CLayerTable& table);
// Whether the inner points of the External Net layer name their layer.
bool ValidateExternalNetLayer(CLayerTable& table);
// Whether the layers of type Top and Bottom are shown, and whether any copper layer is (either
// of the two, else any other).
struct tagCOPPERVISIBILITY {
    bool top = false;
    bool bottom = false;
    bool any = false;
};
tagCOPPERVISIBILITY GetCopperVisibility(const CLayerTable& table);
// Whether an External Net layer item is drawn with the copper layers shown as they are.
bool IsExternalNetItemShown(const CLayerTable& table, CDbItem& item);
bool IsExternalNetItemShown(const CLayerTable& table, const CDbItem& item, const tagCOPPERVISIBILITY& shown);
// Whether the item's copper layer is in the browser's layer set or shown.
bool IsExternalNetItemInLayerSet(const CLayerTable& table, const CSelectFilter& browser, const CDbItem& item);
// Of the layer's items that contain the point, the one whose location is nearest (the earlier
// on a tie); null when none or no layer.
CDbItem* FindItemAtPoint(const TPt<int>& point, CLayer* layer);
// The items of the Top and Bottom layers under the points (with pad data) of their side take the
// points' unique ids as $$EXNET_UNIQID: generation with legal shorts then gives each such pad
// the net of what it touches. The number of items tagged.
int TagExternalNetPads(CLayerTable& table);

// Whether the item covers a probe of the point's pad (width, height 0 round, rotation) at the
// point, with the margin in design units.
bool PadCoversProbe(const CExternalNetPt& point, const CDbItem& item, int margin);
// The runs of the five netlist-compare check types (installed at start-up).
void RegisterNetlistCompareCheckRuns();

// What items and layers ask of the netlist subsystem, installed by the composition root.
class INetlist;
INetlist& ExternalNetsProvider();
