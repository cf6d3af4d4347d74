// The errors of the netlist compare: opens, shorts, points on no copper, flashes of no external
// net and pads smaller than the external pad. They name external nets by name and points by
// net name and location, never by pointer: a reimport of the external nets frees the records.
#pragma once

#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "model/Highlights.h"
#include "netlist/external/ExternalNets.h"

class CAnalysisErrorList;
class CZandroPoly;

// An internal net entry the writers and listers pass over.
constexpr STRID kNlcSkippedNet = static_cast<STRID>(-1);
// No-net points stored per open error; the count goes on beyond.
constexpr int kNlcMaxNoNetPoints = 100;

// A point of an open net that found no copper.
struct CNLCOpenNoNetPt {
    TPt<int> location;
    uint32_t layerId = 0;  // 0 unknown
    bool thru = false;
    static CNLCOpenNoNetPt FromPoint(const CExternalNetPt& pt);
    bool operator==(const CNLCOpenNoNetPt&) const = default;
};

// An internal net an error names, with the copper layers that carry it (collected on first use).
class CNLCGTNetInfo {
public:
    CNLCGTNetInfo() = default;
    explicit CNLCGTNetInfo(STRID n) : name(n) {}
    STRID name = 0;  // 0 "Net None"
    bool layersCollected = false;
    std::vector<int> layers;  // ascending layer numbers

    void CollectLayers();
    // 1-based runs: layers 1, 2, 3 and 5 give "1-3, 5".
    std::string GetLayerText();
    bool IsEqual(CNLCGTNetInfo& other);
};

// The marker drawing of a shown error: a temporary layer of its own whose items carry their colour
// indices, registered as one highlight. A copy of an error starts without one.
class CNLCMarkers {
public:
    CNLCMarkers();
    CNLCMarkers(const CNLCMarkers&) : CNLCMarkers() {}
    CNLCMarkers& operator=(const CNLCMarkers&) = delete;
    ~CNLCMarkers();

    bool IsBuilt() const { return m_layer != nullptr; }
    // Makes the (empty) layer; the layer, null when it cannot be had.
    CLayer* Begin();
    CLayer* GetLayer() const { return m_layer.get(); }
    // After an Add call on the layer: the item added is kept with the colour.
    void Keep(bool added, int colour);
    const std::vector<tagCOLOUREDITEM>& Items() const { return m_items; }
    // Registered with the view (once); the slot, -1 without a view.
    int Register();
    bool IsRegistered() const;
    int Slot() const { return m_slot; }
    // Unregisters; true when it was registered.
    bool Unregister();
    // Unregisters and deletes the layer with its items.
    void Release();
    // Deletes the items kept from first up to end (indices into Items()).
    void RemoveRange(int first, int end);

private:
    std::unique_ptr<CLayer> m_layer;
    std::vector<tagCOLOUREDITEM> m_items;
    int m_slot = -1;
};

// The colours of the nets of shown errors, by a counter modulo 6 (red, green, blue, yellow,
// magenta, cyan), and the context, open pin point and no-net colours.
int NlcNetColour(int counter);
int NlcContextColour();
int NlcNoNetColour();
// The hidden round D-code of size / "NLC Error Scale" (0 for a size below the scale).
int NlcMarkerAperture(int size);
// The side symbol of a point: a triangle pointing at it for Top, the mirrored one for Bottom, a
// cross for a through point; nothing for an inner point.
void DrawSideMarker(const CExternalNetPt& pt, CNLCMarkers& markers, int colour);
// The net's points' symbols, segments and polygon edges (D-code 0).
void DrawNetOutline(const CExternalNet& net, CNLCMarkers& markers, int colour);
// The fields of a point that a pad-size error or a short pin point keeps: no owner links, so the
// copy outlives a reimport of the external nets.
CExternalNetPt NlcPointCopy(const CExternalNetPt& pt);

// Common part: the External Net layer when the error was made, the netlist it was made against
// and the text read from a design file until it is resolved.
class CNLCErrorBase : public CAnalysisError {
public:
    // Keeps the text (tabs removed, continued lines joined) until ResolveText.
    void ReadData(const char* text) override;
    // A text not resolved yet is written back as it was read: nothing of it is lost.
    std::string FormatData(bool fileForm) const override;
    virtual std::string ToText(bool fileForm) const = 0;
    // Reads the pending text with the design's external nets; does nothing without either.
    virtual void ResolveText() = 0;
    bool HasPendingText() const { return m_hasPending; }
    const std::string& PendingText() const { return m_pending; }
    std::string GetRuleText() const override { return "n/a"; }
    // The error goes with the External Net layer it was made for.
    bool DropLayer(const CLayer* layer) override { return IsOnLayer(layer); }
    // The stored External Net layer, or (when no layer has its id) only a null layer.
    bool IsOnLayer(const CLayer* layer);
    // Made against the design's current netlist, which is in step, with the layer still there.
    bool IsValid() override;
    // Shows the error: its markers (built once), registered, drawn when they fill the view, else
    // zoomed to; the rectangle shown (empty when there is nothing to show).
    TRct<int> Highlight() override { return Show(true); }
    virtual TRct<int> Show(bool zoom);
    // The current slot.
    int CreateHighlight() override { return GetHighlightSlot(); }
    // The highlight taken off the view and the area redrawn; the markers are kept.
    void Unhighlight() override;
    // The markers go as well.
    void ReleaseItems() override;
    const CNLCMarkers& Markers() const { return markers; }

    CAnalysisLayerRef externalLayer;
    int netIdentity = -1;  // the design's NetID when made; -1 read from a file

protected:
    // stampNet: the current NetID is taken (all but the pad-size error).
    CNLCErrorBase(int type, bool stampNet);
    CNLCErrorBase(const CNLCErrorBase& o, RootCopy how);
    void DropPendingText()
    {
        m_pending.clear();
        m_hasPending = false;
    }
    // Builds the markers; the extents they cover (empty: nothing to show).
    virtual TRct<int> BuildMarkers() = 0;
    // Called at every show before the markers are built or registered.
    virtual void BeforeShow() {}
    // Whether the extents are drawn without zooming (zoom flag clear).
    virtual bool DrawsWithoutZoom(bool zoom) const { return !zoom; }

    CNLCMarkers markers;

    std::string m_pending;
    bool m_hasPending = false;
};

// A pair of copper items of two pieces of an open net, by reference.
struct CNLCOpenErrorPinPoint {
    CAnalysisItemRef a, b;
    bool shown = false;
    int firstMarker = -1;
    int endMarker = -1;
};

class CNLCOpenError : public CNLCErrorBase {
public:
    CNLCOpenError();
    // The net and its first point, which is added.
    CNLCOpenError(const CExternalNet& net, const CExternalNetPt& first);
    CAnalysisError* Clone() const override { return new CNLCOpenError(*this); }
    // No net: counted, the first 100 stored; a net: listed once.
    void AddPoint(const CExternalNetPt& pt);
    std::string ToText(bool fileForm) const override;
    void ResolveText() override;
    // Option 0: the multi-line form of the description pane; else the one-line form of lists.
    std::string GetDescription(int option) override;
    bool Matches(CAnalysisError& other) override;
    // The net now (null when unresolved or gone).
    CExternalNet* GetNet() const;
    // Replaces the pin points: for each piece of the net (its items on one internal net) the
    // closest pair between one of its items and an item of a later piece.
    void PinPoint();
    // A pin point drawn in white on the error's markers: both items' boxes and a line joining
    // them. An index out of range does nothing.
    bool IsPinPointShown(int i) const;
    void ShowPinPoint(int i);
    void HidePinPoint(int i);
    // Shown: hidden and the error drawn again; else shown and zoomed to unless it fills the view.
    // The rectangle of the two items (empty when hidden).
    TRct<int> TogglePinPoint(int i);
    // The navigator's records: the pin points, "Open %d".
    int GetSubRecordCount() const override { return static_cast<int>(pinPoints.size()); }
    std::string GetSubRecordLabel(int i) override;
    bool IsSubRecordHighlighted(int i) const override { return IsPinPointShown(i); }
    TRct<int> SetSubRecordHighlight(int i, bool on) override;
    void SetNetId(int id) override { netIdentity = id; }
    void Unhighlight() override;

    STRID net = 0;  // the external net's name; 0 unresolved
    std::vector<CNLCOpenNoNetPt> noNetPoints;
    int noNetCount = 0;
    std::vector<CNLCGTNetInfo> internalNets;
    std::vector<CNLCOpenErrorPinPoint> pinPoints;

protected:
    TRct<int> BuildMarkers() override;
    CNLCOpenError(const CNLCOpenError& o);
};

struct CNLCShortErrorPinPoint {
    CExternalNetPt a, b;
    CAnalysisLayerRef layer;
    bool shown = false;
    CNLCMarkers markers;  // its flashes, circles and the line between them, built once
};

class CNLCShortError : public CNLCErrorBase {
public:
    CNLCShortError();
    CNLCShortError(const CExternalNet& q, const CExternalNet& p, STRID internalNet);
    CAnalysisError* Clone() const override { return new CNLCShortError(*this); }
    std::string ToText(bool fileForm) const override;
    void ResolveText() override;
    std::string GetDescription(int option) override;
    bool Matches(CAnalysisError& other) override;
    // Pairs of points of different nets on one connected copper region of the internal net, layer
    // by layer; true when any was found (the count is told to the user).
    bool PinPoint();
    void DeletePinPoints();
    void PinPointAgain();
    bool IsPinPointShown(int i) const;
    // Its markers (built once) registered; zoomed to the two pads grown by 0.1 inch unless they
    // fill the view.
    TRct<int> ShowPinPoint(int i);
    void HidePinPoint(int i);
    TRct<int> TogglePinPoint(int i);
    // The navigator's records: "Layer %d: %s <-> %s" with the layer and the two points' nets.
    int GetSubRecordCount() const override { return static_cast<int>(pinPoints.size()); }
    std::string GetSubRecordLabel(int i) override;
    bool IsSubRecordHighlighted(int i) const override { return IsPinPointShown(i); }
    TRct<int> SetSubRecordHighlight(int i, bool on) override;
    void SetNetId(int id) override { netIdentity = id; }
    void Unhighlight() override;

    std::vector<STRID> nets;  // external net names, q first
    CNLCGTNetInfo internalNet;
    std::vector<CNLCShortErrorPinPoint> pinPoints;
    int colourStart = -1;

protected:
    TRct<int> BuildMarkers() override;
    void BeforeShow() override;
    // The pin point's markers built once and registered, marked shown; the two pads' rectangle.
    TRct<int> RegisterPinPoint(int i);
    CNLCShortError(const CNLCShortError& o);
};

class CNLCNoCopperError : public CNLCErrorBase {
public:
    CNLCNoCopperError();
    CNLCNoCopperError(const CExternalNet& owner, const CExternalNetPt& pt, int side);
    CAnalysisError* Clone() const override { return new CNLCNoCopperError(*this); }
    std::string ToText(bool fileForm) const override;
    void ResolveText() override;
    std::string GetDescription(int option) override;
    bool Matches(CAnalysisError& other) override;
    // The point now: the owning net's first point at the location (null when gone).
    CExternalNetPt* GetPoint() const;
    void SetNetId(int id) override { netIdentity = id; }

    STRID net = 0;  // the owning net; 0 unresolved
    TPt<int> location;
    int side = 1;

protected:
    TRct<int> BuildMarkers() override;
    CNLCNoCopperError(const CNLCNoCopperError& o);
};

class CNLCNoExNetError : public CNLCErrorBase {
public:
    CNLCNoExNetError();
    CNLCNoExNetError(const TPt<int>& at, const TRct<int>& flashExtents, int side, STRID internalNet);
    CAnalysisError* Clone() const override { return new CNLCNoExNetError(*this); }
    std::string ToText(bool fileForm) const override;
    void ResolveText() override;
    std::string GetDescription(int option) override;
    bool Matches(CAnalysisError& other) override;
    void SetNetId(int id) override { netIdentity = id; }

    TPt<int> location;
    int side = 1;
    CNLCGTNetInfo internalNet;

protected:
    TRct<int> BuildMarkers() override;
    CNLCNoExNetError(const CNLCNoExNetError& o);
};

// The outline of an external pad as the pad-size error draws it: a square of the width around
// the location for a round pad, else the (rotated) rectangle.
struct CNLCPadMarker {
    bool built = false;
    bool round = false;
    TPt<int> location;
    int width = 0, height = 0, rotation = 0;
    std::vector<TPt<int>> outline;  // closed: the first corner again at the end
    void Build(const TPt<int>& at, int w, int h, int rot);
    TRct<int> GetExtents() const;
};

class CNLCPadSizeError : public CNLCErrorBase {
public:
    CNLCPadSizeError();
    CNLCPadSizeError(const CExternalNetPt& pt, CDbItem* item);
    CAnalysisError* Clone() const override { return new CNLCPadSizeError(*this); }
    std::string ToText(bool fileForm) const override;
    void ResolveText() override;
    std::string GetDescription(int option) override;
    bool Matches(CAnalysisError& other) override;
    int GetItemCount() const override { return 1; }
    CDbItem* GetItem(int i) override;
    // Its layer is the External Net layer (any of that type).
    bool DropLayer(const CLayer* layer) override;
    // The External Net layer is there and the item resolves.
    bool IsValid() override;
    TRct<int> GetExtents() override;
    // Builds and registers the pad's marker (the External Net layer and the item's layer shown);
    // -1 when the item is gone.
    int CreateHighlight() override;
    // Nothing to show when the item is gone.
    TRct<int> Show(bool zoom) override;

    CExternalNetPt pad;
    CAnalysisItemRef item;
    CNLCPadMarker marker;

protected:
    TRct<int> BuildMarkers() override;
    CNLCPadSizeError(const CNLCPadSizeError& o);
};

// The NC layers whose items count as connected to the copper layer: the design's drill layer,
// then the NC layer of every valid drill layer set holding it, ascending, once each.
void GetConnectedLayers(int layerNumber, std::vector<int>& out);
// The short's search in one copper region: the points of the net with the most points there
// against each point of the others; true when a pin point was added.
bool PinPointInRegion(CNLCShortError& error, CLayer& layer, const CZandroPoly& region);

// The five classes made by the analysis error factory for types 104-108 (installed at start-up).
void RegisterNetlistCompareErrors();
// Resolves the texts of every netlist-compare error of the design's analysis set-up and stored
// results against the external nets just loaded.
void ResolveNetlistCompareErrors();
void ResolveNetlistCompareErrors(CAnalysisErrorList& list);
