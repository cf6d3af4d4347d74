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
#include "netlist/external/ExternalNets.h"

class CAnalysisErrorList;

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

    STRID net = 0;  // the external net's name; 0 unresolved
    std::vector<CNLCOpenNoNetPt> noNetPoints;
    int noNetCount = 0;
    std::vector<CNLCGTNetInfo> internalNets;
    std::vector<CNLCOpenErrorPinPoint> pinPoints;

protected:
    CNLCOpenError(const CNLCOpenError& o);
};

struct CNLCShortErrorPinPoint {
    CExternalNetPt a, b;
    CAnalysisLayerRef layer;
    int highlightSlot = -1;
    bool shown = false;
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

    std::vector<STRID> nets;  // external net names, q first
    CNLCGTNetInfo internalNet;
    std::vector<CNLCShortErrorPinPoint> pinPoints;
    int colourStart = -1;

protected:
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

    STRID net = 0;  // the owning net; 0 unresolved
    TPt<int> location;
    int side = 1;

protected:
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

    TPt<int> location;
    int side = 1;
    CNLCGTNetInfo internalNet;

protected:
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

    CExternalNetPt pad;
    CAnalysisItemRef item;
    CNLCPadMarker marker;

protected:
    CNLCPadSizeError(const CNLCPadSizeError& o);
};

// The five classes made by the analysis error factory for types 104-108 (installed at start-up).
void RegisterNetlistCompareErrors();
// Resolves the texts of every netlist-compare error of the design's analysis set-up and stored
// results against the external nets just loaded.
void ResolveNetlistCompareErrors();
void ResolveNetlistCompareErrors(CAnalysisErrorList& list);
