#pragma once
// Writer features: the items of one layer's $LayerData block, built from domain objects, and the
// mill-path groups of the drill layers.
#include <memory>
#include <vector>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TPt.h"

namespace pxdb {
class CPropertyList;
class CText;
}  // namespace pxdb

namespace kelvane {

class CApertureBase;

enum FeatureKind : int { FK_FLASH = 1, FK_DRAW = 2, FK_POLY = 3, FK_HOLE = 4, FK_SLOT = 5, FK_TEXT = 6, FK_ARC = 7 };

class CFeatureBase : public CoreBase {
public:
    explicit CFeatureBase(int k) : kind(k) {}
    int kind;
    bool dark = true;
    int net = -1;
    CApertureBase* aperture = nullptr;
    STRID userData = 0;
    int sequence = -1;
    pxdb::CPropertyList* props = nullptr;  // the source object's (not owned)

    const char* GetClassName() const override { return "CFeatureBase"; }
    virtual TPt<int> Location() const = 0;
};

class CFlashFeature : public CFeatureBase {
public:
    CFlashFeature() : CFeatureBase(FK_FLASH) {}
    const char* GetClassName() const override { return "CFlashFeature"; }
    TPt<int> Location() const override { return at; }
    TPt<int> at;
    int padFlags = 0;
    bool via = false;
};

class CDrawFeature : public CFeatureBase {
public:
    CDrawFeature() : CFeatureBase(FK_DRAW) {}
    const char* GetClassName() const override { return "CDrawFeature"; }
    TPt<int> Location() const override { return start; }
    STRID vcut = 0;
    TPt<int> start, end;
};

class CArcFeature : public CFeatureBase {
public:
    CArcFeature() : CFeatureBase(FK_ARC) {}
    const char* GetClassName() const override { return "CArcFeature"; }
    TPt<int> Location() const override { return start; }
    TPt<int> centre, start, end;
    bool clockwise = false;
};

// The corners in board coordinates (the domain's polygon is left as it is).
struct CCorner {
    TPt<int> at;
    bool arc = false;
    bool cw = false;
};

class CPolyFeature : public CFeatureBase {
public:
    CPolyFeature() : CFeatureBase(FK_POLY) {}
    const char* GetClassName() const override { return "CPolyFeature"; }
    TPt<int> Location() const override { return corners.empty() ? TPt<int>() : corners.front().at; }
    std::vector<CCorner> corners;
    bool filled = false;
    bool cutout = false;
    bool hasPlaneSpacing = false;
    long long planeSpacing = 0;
};

class CHoleFeature : public CFeatureBase {
public:
    CHoleFeature() : CFeatureBase(FK_HOLE) {}
    const char* GetClassName() const override { return "CHoleFeature"; }
    TPt<int> Location() const override { return at; }
    TPt<int> at;
    int tool = 0;
    bool via = false;
    bool tooling = false;
};

class CSlotFeature : public CHoleFeature {
public:
    CSlotFeature() { kind = FK_SLOT; }
    const char* GetClassName() const override { return "CSlotFeature"; }
    TPt<int> end;
};

class CTextFeature : public CFeatureBase {
public:
    CTextFeature() : CFeatureBase(FK_TEXT) {}
    const char* GetClassName() const override { return "CTextFeature"; }
    TPt<int> Location() const override { return at; }
    pxdb::CText* text = nullptr;  // the domain's
    TPt<int> at;
    int rotation = 0;
    bool mirror = false;
};

// A mill path: draws and arcs of one layer and tool, joined end to start. The tool key is a drill
// tool number or an index in the mill size list; the kind goes with it.
struct CMillInfo {
    int layer = 0;
    int key = 0;
    bool drillTool = false;
    std::vector<CFeatureBase*> features;  // owned by the state's feature store
    TPt<int> Start() const;
    TPt<int> End() const;
};

using FeatureList = std::vector<std::unique_ptr<CFeatureBase>>;

}  // namespace kelvane
