#pragma once
// What the aperture library needs from the subsystems above it, one narrow interface per
// providing subsystem, and the "aperture list changed" listeners. The program installs the
// providers it has once, at start-up (shell/Ports.cpp); tests install their own through the
// same Set calls and uninstall them (null) afterwards. Without a provider each accessor answers
// with a built-in one that gives "nothing": no graphic, no aperture, no tool, no change.
// Installed providers and listeners are wiring: a session reset leaves them alone.

#include <optional>
#include <string>

#include "core/TPt.h"

class CApCustom;
class CAperture;
class CApertureList;
class CGraphic;
class CZandroPolyList;

// Polygon lists made into design data, as the polygon conversion of the design does it: through
// a temporary layer and the custom-aperture builders that work on layers.
class IAperturePolygons {
public:
    virtual ~IAperturePolygons() = default;
    // The polygons on a temporary layer made into a custom graphic of polygon primitives for the
    // list (the layer-to-graphic route); the caller owns it; null when it gives nothing.
    virtual CGraphic* PolyListToCustomGraphic(const CZandroPolyList& polys, CApertureList& list) = 0;
    // The polygons on a temporary layer table made into an aperture macro and evaluated (the
    // layer-to-macro route, dark primitives only); the caller owns it; null when it gives nothing.
    virtual CGraphic* PolyListToMacroGraphic(const CZandroPolyList& polys, CApertureList& list) = 0;
    // A custom aperture made from the polygons under the name (its definition added to the list,
    // the design's when null), centred on the point; the caller owns it; null for none.
    virtual CApCustom* PolyListToCustomAp(const CZandroPolyList& polys, CApertureList* list, const std::string& name,
                                          TPt<int> centre) = 0;
    // True when b equals a turned by some rotation within the tolerance; the rotation
    // (thousandths of a degree) is reported.
    virtual bool ComparePolyLists(const CZandroPolyList& a, const CZandroPolyList& b, int tolerance, int& rotation) = 0;
};
void SetAperturePolygons(IAperturePolygons* provider);
IAperturePolygons& AperturePolygons();

// The recogniser of standard shapes drawn as custom graphics.
class IShapeRecogniser {
public:
    virtual ~IShapeRecogniser() = default;
    // A new standard aperture (owned by the caller) equal to the graphic, with its rotation
    // relative to the graphic set; null when there is none.
    virtual CAperture* RecogniseStandardShape(const CGraphic& graphic) = 0;
};
void SetShapeRecogniser(IShapeRecogniser* provider);
IShapeRecogniser& ShapeRecogniser();

// The stroke font of text items.
class ITextStroker {
public:
    virtual ~ITextStroker() = default;
    // The strokes of a text (rotation in whole degrees) drawn with the round aperture at the
    // D-code of the list, as a graphic about the origin; the caller owns it; null when the text
    // gives no strokes.
    virtual CGraphic* StrokeText(const std::string& text, int charWidth, int charHeight, int rotationDegrees,
                                 bool mirror, int dcode, CApertureList& list) = 0;
};
void SetTextStroker(ITextStroker* provider);
ITextStroker& TextStroker();

// The design's standard drill tool table ("DrillTools").
class IDrillTools {
public:
    virtual ~IDrillTools() = default;
    // The size of the tool of that number; nothing when the table has no such tool.
    virtual std::optional<int> DrillToolSize(int tool) = 0;
};
void SetDrillTools(IDrillTools* provider);
IDrillTools& DrillTools();

// The macro language's system variables.
class IMacroVariables {
public:
    virtual ~IMacroVariables() = default;
    // Sets "$STATUS", the result a macro reads after a command.
    virtual void SetStatus(int value) = 0;
};
void SetMacroVariables(IMacroVariables* provider);
IMacroVariables& MacroVariables();

// The drawing view's device, which owns the bitmaps it draws apertures with.
class IApertureBitmaps {
public:
    virtual ~IApertureBitmaps() = default;
    // A bitmap handle an aperture no longer keeps.
    virtual void ReleaseBitmap(void* handle) = 0;
};
void SetApertureBitmaps(IApertureBitmaps* provider);
IApertureBitmaps& ApertureBitmaps();

// Parties that follow changes of aperture lists (the document's modified state, the layer
// bar's D-code list).
class IApertureListListener {
public:
    virtual ~IApertureListListener() = default;
    // The list was marked modified: a D-code or a custom definition changed.
    virtual void ApertureListChanged(const CApertureList& list) = 0;
};
// A listener is added once however often it is given; removing an unknown one does nothing.
void AddApertureListListener(IApertureListListener* listener);
void RemoveApertureListListener(IApertureListListener* listener);
void NotifyApertureListChanged(const CApertureList& list);
