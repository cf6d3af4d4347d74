/*
 * Turns the live items of one layer into its IPC-2581 LayerFeature. WriteLayerFeatures walks the
 * items and builds a CFeatureSetKey; BeginFeatureSet compares it with the open Set and either
 * stays in that Set or ends it and begins another, and the feature writers then add their elements
 * inside it. The open Set, the last colour written and the set attributes live in the context, so
 * ResetFeatureSets has to run before a layer's first item and EndFeatureSet before the
 * LayerFeature ends. Elements nest purely by call order, so each Begin needs its End. Writing,
 * counting and closed test of mill paths share SubPaths and so agree on what a path is.
 */
#include "io/ipc2581/write/FeatureSection.h"

#include <cstdio>
#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "io/ipc2581/write/DrillSection.h"
#include "io/ipc2581/write/Ipc2581Geometry.h"
#include "io/ipc2581/write/NetSection.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/UserProp.h"

namespace {

// Becomes a child of whatever element is open, so it has to be called before the End of the line,
// arc or path it describes.
void LineDesc(CIpc2581Context& c, int width, int shapeCode)
{
    c.Empty("LineDesc",
            {CIpc2581Context::Attr("lineWidth", c.FormatLength(width)),
             CIpc2581Context::Attr("lineEnd", DrillShapeName(shapeCode))});
}

// The size x and shape code of an item's aperture; 0 and round without one.
void ApertureWidth(const CDbItem& item, int& width, int& shapeCode)
{
    // An item whose D-code has no aperture is still written, with width 0 and round ends, instead
    // of being dropped.
    const CAperture* ap = item.GetAperture(item.GetDCodeValue());
    width = ap ? ap->GetWidth() : 0;
    shapeCode = ap ? ap->GetShapeType() : ApShapeRound;
}

// With nets switched off the name is empty, so the net neither splits Sets nor shows up as an
// attribute.
std::string NetName(const CIpc2581Context& c, const CDbItem& item)
{
    return c.writeNets ? StridText(static_cast<STRID>(item.GetNet())) : std::string();
}

// Fills what flashes, draws, arcs, polygons and text strokes have in common. Pad usage, V-cut
// index, tool and geometry stay at their "none" defaults until the caller sets them.
CFeatureSetKey ItemKey(const CIpc2581Context& c, const CDbItem& item, int colour)
{
    CFeatureSetKey key;
    key.colour = colour;
    key.net = NetName(c, item);
    key.dark = !item.IsClear();
    return key;
}

}  // namespace

// Overwrites the state without ending any element, so it belongs between layers, after
// EndFeatureSet. Because the written colour is forgotten too, the first Set of a layer gets a
// Color even when the layer before ended on the same one.
void ResetFeatureSets(CIpc2581Context& c)
{
    c.set = CIpc2581OpenSet{};
    c.set.dark = true;
    c.TakeSetAttributes(nullptr);
}

// Ends just the Set, not the LayerFeature around it. A second call in a row changes nothing and
// returns false, which keeps the nesting balanced.
bool EndFeatureSet(CIpc2581Context& c)
{
    if (!c.set.open)
        return false;
    c.End();
    c.set.open = false;
    return true;
}

// Only the Set now open is compared; earlier ones are not searched. Items in the order net A, net
// B, net A therefore give three Sets, while neighbours with equal keys share one.
void BeginFeatureSet(CIpc2581Context& c, const CFeatureSetKey& key, const CPropertyList* props)
{
    CIpc2581OpenSet& s = c.set;
    // An item without properties matches only a Set without attributes. This has to be worked out
    // before TakeSetAttributes replaces what the context holds.
    const bool sameAttributes = props ? c.SameSetAttributes(props) : c.setAttributes.empty();
    // The tool reference is compared in every revision although it is written only up to revision
    // A, so a change of tool begins a new Set in later revisions as well.
    if (s.open && s.colourWritten && key.colour == s.colour && (!c.writeNets || key.net == s.net) &&
        key.dark == s.dark && sameAttributes && key.toolIdRef == s.toolIdRef && key.padUsage == s.padUsage &&
        key.vcutIndex == s.vcutIndex && key.geometry == s.geometry)
        return;
    // The colour is not copied along with these: the Color step further down still needs the
    // previously written one for its comparison.
    s.net = key.net;
    s.dark = key.dark;
    s.toolIdRef = key.toolIdRef;
    s.padUsage = key.padUsage;
    s.vcutIndex = key.vcutIndex;
    s.geometry = key.geometry;
    c.TakeSetAttributes(props);
    if (s.open)
        c.End();
    std::vector<CAttribute> a;
    if (c.writeNets && !key.net.empty())
        a.push_back(CIpc2581Context::Attr("net", key.net));
    if (!key.dark)
        a.push_back(CIpc2581Context::Attr("polarity", "NEGATIVE"));
    // The value packs a code and two bits: 0x10B is code 11 with the plated bit, which gives plate
    // "true" and testPoint "false". At 0 the usage, testPoint and plate attributes are all left
    // out and only the geometry may remain.
    if (key.padUsage != 0) {
        std::string usage = PadUsageText(key.padUsage & 0xFF, c.options.revision);
        // Usage names that contain "_FIDUCIAL" fall together here, so this attribute does not tell
        // a local fiducial from a global one.
        if (usage.find("_FIDUCIAL") != std::string::npos)
            usage = "FIDUCIAL";
        a.push_back(CIpc2581Context::Attr("padUsage", usage));
        a.push_back(CIpc2581Context::Attr("testPoint", (key.padUsage & kPadUsageTestPoint) ? "true" : "false"));
        if (key.geometry)
            a.push_back(CIpc2581Context::Attr("geometry", StridText(key.geometry)));
        a.push_back(CIpc2581Context::Attr("plate", (key.padUsage & kPadUsagePlated) ? "true" : "false"));
    } else if (key.geometry) {
        a.push_back(CIpc2581Context::Attr("geometry", StridText(key.geometry)));
    }
    if (c.options.revision <= IPC2581_REV_A && !key.toolIdRef.empty())
        a.push_back(CIpc2581Context::Attr("toolIdRef", key.toolIdRef));
    c.Begin("Set", a);
    s.open = true;
    c.WriteSetAttributes();
    // Color is written only when it differs from the last one written in this layer, so a Set that
    // differs just in its net has none. Red is the low byte: 0x804020 gives r 32, g 64, b 128.
    if (!s.colourWritten || key.colour != s.colour) {
        s.colourWritten = true;
        s.colour = key.colour;
        c.Empty("Color",
                {CIpc2581Context::Attr("r", key.colour & 0xFF), CIpc2581Context::Attr("g", (key.colour >> 8) & 0xFF),
                 CIpc2581Context::Attr("b", (key.colour >> 16) & 0xFF)});
    }
    // An index of -1 means no requirement set. One past the end of the list gives an empty id
    // instead of a read outside the vector.
    if (key.vcutIndex >= 0) {
        const std::size_t i = static_cast<std::size_t>(key.vcutIndex);
        c.Empty(kReqSetRefElement, {CIpc2581Context::Attr("id", i < c.vcuts.size() ? c.vcuts[i].name : std::string())});
    }
}

// Knows nothing of Sets: the caller must have begun the right one with BeginFeatureSet first.
void WriteLineFeature(CIpc2581Context& c, const TPt<int>& start, const TPt<int>& end, int width, int shapeCode)
{
    c.Begin("Features");
    c.Begin("Line",
            {CIpc2581Context::Attr("startX", c.FormatLength(start.x)),
             CIpc2581Context::Attr("startY", c.FormatLength(start.y)),
             CIpc2581Context::Attr("endX", c.FormatLength(end.x)),
             CIpc2581Context::Attr("endY", c.FormatLength(end.y))});
    LineDesc(c, width, shapeCode);
    c.End();
    c.End();
}

// Start, end and flag belong together: swapping the two points without flipping clockwise would
// describe the other part of the circle.
void WriteArcFeature(CIpc2581Context& c, const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre,
                     bool clockwise, int width, int shapeCode)
{
    c.Begin("Features");
    c.Begin("Arc",
            {CIpc2581Context::Attr("startX", c.FormatLength(start.x)),
             CIpc2581Context::Attr("startY", c.FormatLength(start.y)),
             CIpc2581Context::Attr("endX", c.FormatLength(end.x)), CIpc2581Context::Attr("endY", c.FormatLength(end.y)),
             CIpc2581Context::Attr("centerX", c.FormatLength(centre.x)),
             CIpc2581Context::Attr("centerY", c.FormatLength(centre.y)),
             CIpc2581Context::Attr("clockwise", clockwise ? "true" : "false")});
    LineDesc(c, width, shapeCode);
    c.End();
    c.End();
}

// WritePadFeature tests for the same 11 and 12 when it picks the element name, so the two must
// change together. An item that is no CDbFlash fails the cast and gives 0.
int FlashPadUsage(const CDbItem& flash)
{
    const auto* f = dynamic_cast<const CDbFlash*>(&flash);
    if (!f || !f->IsFiducial())
        return 0;
    return f->GetPartId() == CDbFlash::kPartFiducial ? 11 : 12;
}

// There are three cases: revision 0, a part's flash in a later revision, and a flash without a
// part. Each begins exactly one element, so the single End at the bottom fits them all. The pin
// attributes are gathered on the way and written last, as a PinRef, or not at all when none were
// found.
void WritePadFeature(CIpc2581Context& c, CDbItem& flash, int padUsage)
{
    const int usage = padUsage & 0xFF;
    // The fiducial names take effect only in the last case, for a flash without a part and without
    // a padstack reference; otherwise the element is a Pad.
    const char* element = usage == 12 ? "GlobalFiducial" : usage == 11 ? "LocalFiducial" : "Pad";
    std::vector<CAttribute> pinRef;
    CPartBlock* part = c.Design() ? PartOfFlash(*c.Design(), flash) : nullptr;
    if (c.options.revision == 0) {
        std::vector<CAttribute> a;
        if (part) {
            // Revision 0 joins part and pin into one text: part U1 and pin 3 give "U1.3", and a
            // pin without a name gives "U1.". The same attribute goes on the Pad and on its
            // PinRef.
            const char* pinName = PartPinNameOfItem(*part, flash);
            pinRef.push_back(CIpc2581Context::Attr("pin", part->GetRefDes() + "." + (pinName ? pinName : "")));
            a = pinRef;
        }
        c.Begin("Pad", a);
    } else if (part) {
        const CPin* pin = PartFootprintPinOfItem(*part, flash);
        std::vector<CAttribute> a;
        // Padstack and pin references are written only when the section with their definitions is
        // exported too; without it they would point to something the file does not contain.
        if (pin && pin->padStackRef && c.options.Has(SECTION_PADSTACK_DEFINITIONS))
            a.push_back(CIpc2581Context::Attr("padstackDefRef", StridText(pin->padStackRef)));
        if (pin && c.options.Has(SECTION_COMPONENT_PACKAGES)) {
            pinRef.push_back(CIpc2581Context::Attr("pin", StridText(pin->name)));
            pinRef.push_back(CIpc2581Context::Attr("componentRef", part->GetRefDes()));
            if (pin->title)
                pinRef.push_back(CIpc2581Context::Attr("title", StridText(pin->title)));
        }
        c.Begin("Pad", a);
    } else {
        std::vector<CAttribute> a;
        const CPropertyList* props = flash.GetPropertyList();
        const CUserProp* stack = props ? props->Find(StringId("padstackDefRef")) : nullptr;
        // The property counts only when it holds a string. A missing one or one of another kind
        // leaves the name empty, and the flash is written without a padstack reference.
        const std::string stackName = stack && stack->GetKind() == UPK_STRING ? StridText(stack->GetString()) : "";
        const bool withStack = !stackName.empty() && c.options.Has(SECTION_PADSTACK_DEFINITIONS);
        if (withStack)
            a.push_back(CIpc2581Context::Attr("padstackDefRef", stackName));
        c.Begin(withStack ? "Pad" : element, a);
        CPinRefText ref;
        if (c.options.Has(SECTION_COMPONENT_PACKAGES) && ItemPinRef(flash, ref))
            pinRef = PinRefAttributes(ref);
    }
    // Without primitive transforms the pad's own aperture turn goes on the pad.
    if (!c.options.allowXformInStandardPrimitive)
        if (const CAperture* ap = flash.GetAperture(flash.GetDCodeValue()))
            WriteApertureXform(c, *ap);
    // The calls from the Xform above to the PinRef below fix the order of the children, as
    // elements come out in the order they are written.
    WriteLocation(c, flash.GetLocation());
    WritePrimitiveRef(c, flash.GetDCodeValue());
    if (!pinRef.empty())
        c.Empty("PinRef", pinRef);
    c.End();
}

namespace {

// A polygon item: a filled one as a Contour of its outline and voids, else its stroked outline.
void WritePolygonItem(CIpc2581Context& c, const CDbItem& item)
{
    // The cast is unchecked, so the item has to be an ITEM_POLY.
    const auto& poly = static_cast<const CDbPoly&>(item);
    c.Begin("Features");
    if (item.IsRasterPoly()) {
        c.Begin("Contour");
        // Width and line end are 0 because an unstroked polygon gets no LineDesc. The Contour
        // holds the outline first, then one Cutout per void.
        WritePolygonIfAny(c, poly.GetOutline(), false, true, 0, 0, false);
        if (const CBasePoly::VoidList* voids = poly.GetVoids())
            for (const auto& v : *voids)
                WritePolygonIfAny(c, v.get(), false, true, 0, 0, true);
        c.End();
    } else {
        int width = 0, shape = 0;
        ApertureWidth(item, width, shape);
        // The voids are written in the filled branch only; here just the outline is drawn, with
        // the item's aperture as its pen.
        WritePolygonIfAny(c, poly.GetOutline(), true, false, width, shape, false);
    }
    c.End();
}

// Meant for the two drilled kinds only: whatever is not a drilled circle is cast to a drilled text
// without a check. The holes of a text also depend on the drill dialect set in the environment.
std::vector<TPt<int>> DrillHits(const CDbItem& item)
{
    if (item.GetType() == ITEM_DRILLED_CIRCLE)
        return static_cast<const CDbDrilledCircle&>(item).GetHits();
    std::vector<TPt<int>> hits;
    static_cast<const CDbDrilledText&>(item).GetDrillHits(GetEnvironment().IsNotSiebMeyerDialect(), hits);
    return hits;
}

// A text item as the draws and arcs of its strokes, in the Sets of the layer's draw colour;
// false when it could not be stroked.
bool WriteTextStrokes(CIpc2581Context& c, CDbItem& item, int colour, const CPropertyList* props)
{
    const auto& text = static_cast<const CDbText&>(item);
    CScratchLayer strokes = StrokeTextToLayer(text, text.GetLocation(), text.GetDCodeValue(), c.Design());
    if (!strokes)
        return false;
    ForEachLiveItem(*strokes, [&](CDbItem& each) {
        CDbItem* stroke = &each;
        int width = 0, shape = 0;
        ApertureWidth(*stroke, width, shape);
        // The key comes from the text and not from the stroke, so all strokes carry the text's net
        // and polarity.
        CFeatureSetKey key = ItemKey(c, item, colour);
        if (stroke->GetType() == ITEM_DRAW) {
            // Asked for at each stroke, so a text that yields no draws or arcs begins no Set. From
            // the second stroke on the key is equal and the call returns at once.
            BeginFeatureSet(c, key, props);
            const auto* draw = static_cast<const CDbDraw*>(stroke);
            WriteLineFeature(c, draw->GetStart(), draw->GetEnd(), width, shape);
        } else if (stroke->GetType() == ITEM_ARC) {
            BeginFeatureSet(c, key, props);
            const auto* arc = static_cast<const CDbArc*>(stroke);
            WriteArcFeature(c, arc->GetStart(), arc->GetEnd(), arc->GetCentre(), arc->IsClockwise(), width, shape);
        }
    });
    return true;
}

// The sub-paths of a rout's moves: each starts at a plunge (or the first move) and ends before
// the next plunge or at an end move.
std::vector<std::vector<tagMILLMOVE>> SubPaths(const std::vector<tagMILLMOVE>& moves)
{
    // Example: plunge a, move b, plunge c, move d, end e gives the paths {a, b} and {c, d, e}. The
    // end move belongs to the path it closes, and the next move begins a new path even if it is no
    // plunge.
    std::vector<std::vector<tagMILLMOVE>> paths;
    bool open = false;
    for (const tagMILLMOVE& m : moves) {
        if (m.kind == tagMILLMOVE::Plunge || !open) {
            paths.emplace_back();
            open = true;
        }
        // Tab moves are not stored. One that comes first after an end still begins a path, which
        // then starts out empty.
        if (m.kind != tagMILLMOVE::Tab)
            paths.back().push_back(m);
        if (m.kind == tagMILLMOVE::End)
            open = false;
    }
    // A path with fewer than two moves has no step to write. Callers rely on this removal when
    // they read front() and back() without a check.
    std::erase_if(paths, [](const std::vector<tagMILLMOVE>& p) { return p.size() < 2; });
    return paths;
}

int Rgb(int colourIndex) { return static_cast<int>(ColorFromIndex(colourIndex)); }

// A mill path (a mill circle as the path it cuts): its tool-compensated path in a Set of the
// item's colour and the tool's reference; nothing without a path.
void WriteMillItem(CIpc2581Context& c, CDbItem& item, const CLayer& layer, const CPropertyList* props)
{
    const IMillRout* rout = nullptr;
    // Declared outside the branch so that the temporary path made from a circle lives until its
    // moves have been copied; rout is only a pointer.
    std::unique_ptr<CDbMillPath> fromCircle;
    if (item.GetType() == ITEM_MILL_PATH) {
        rout = static_cast<const CDbMillPath&>(item).GetOffsetPath();
    } else {
        fromCircle = std::make_unique<CDbMillPath>(static_cast<const CDbMillCirc&>(item));
        // Layer and owner are passed on before the offset path is asked for, so the temporary path
        // has the circle's surroundings by then.
        fromCircle->SetLayerNumber(item.GetLayerNumber());
        fromCircle->SetOwner(item.GetOwner());
        rout = fromCircle->GetOffsetPath();
    }
    if (!rout)
        return;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    // Tested before BeginFeatureSet, which could otherwise begin a Set that receives no feature.
    if (SubPaths(moves).empty())
        return;
    // Net and polarity keep their defaults, so a mill path goes into a dark Set without a net.
    CFeatureSetKey key;
    key.colour = Rgb(CIpc2581Context::ItemDisplayColour(&item, &layer, false));
    key.toolIdRef = CIpc2581Context::ToolLayerName(&layer, item.GetTool());
    BeginFeatureSet(c, key, props);
    WriteMillPathFeatures(c, moves, static_cast<const CDbNC&>(item).GetToolSize());
}

}  // namespace

// The first and last point must be exactly equal, with no tolerance. A rout of two closed loops
// gives false, since it has two paths.
bool IsClosedSinglePath(const std::vector<tagMILLMOVE>& moves)
{
    const auto paths = SubPaths(moves);
    return paths.size() == 1 && paths.front().front().pt == paths.front().back().pt;
}

// Whether the rout is closed is decided once for all its paths: a single loop becomes an Outline,
// while two loops become two Polylines. A rout without usable paths writes nothing.
void WriteMillPathFeatures(CIpc2581Context& c, const std::vector<tagMILLMOVE>& moves, int toolDiameter)
{
    const bool closed = IsClosedSinglePath(moves);
    for (const std::vector<tagMILLMOVE>& path : SubPaths(moves)) {
        c.Begin("Features");
        if (closed) {
            c.Begin("Outline");
            c.Begin("Polygon");
        } else {
            c.Begin("Polyline");
        }
        c.Empty("PolyBegin", {c.LengthAttr("x", path.front().pt.x), c.LengthAttr("y", path.front().pt.y)});
        for (std::size_t i = 1; i < path.size(); ++i) {
            // Arc data sit on the move a step leaves from, so the step to point i takes its centre
            // and direction from move i - 1. Taking them from move i would shift each arc by one
            // step.
            const tagMILLMOVE& from = path[i - 1];
            const TPt<int>& to = path[i].pt;
            if (from.arc)
                c.Empty("PolyStepCurve",
                        {c.LengthAttr("x", to.x), c.LengthAttr("y", to.y), c.LengthAttr("centerX", from.centre.x),
                         c.LengthAttr("centerY", from.centre.y),
                         CIpc2581Context::Attr("clockwise", from.cw ? "true" : "false")});
            else
                c.Empty("PolyStepSegment", {c.LengthAttr("x", to.x), c.LengthAttr("y", to.y)});
        }
        // For a closed path this ends the Polygon, so the LineDesc lands in the Outline; otherwise
        // it lands in the Polyline, which is still open. The two Ends after it then close that
        // element and the Features.
        if (closed)
            c.End();
        LineDesc(c, toolDiameter, ApShapeRound);
        c.End();
        c.End();
    }
}

// Finds the path the way WriteMillItem does and counts with the same SubPaths, so the number
// matches what the built-in writer puts out; a change to one has to be made in the other. Other
// item types and items without an offset path give 0.
int MillPathFeatureCount(const CDbItem& item)
{
    const IMillRout* rout = nullptr;
    std::unique_ptr<CDbMillPath> fromCircle;
    if (item.GetType() == ITEM_MILL_PATH) {
        rout = static_cast<const CDbMillPath&>(item).GetOffsetPath();
    } else if (item.GetType() == ITEM_MILL_CIRCLE) {
        fromCircle = std::make_unique<CDbMillPath>(static_cast<const CDbMillCirc&>(item));
        fromCircle->SetLayerNumber(item.GetLayerNumber());
        fromCircle->SetOwner(item.GetOwner());
        rout = fromCircle->GetOffsetPath();
    }
    return rout ? static_cast<int>(SubPaths(rout->Moves()).size()) : 0;
}

void WriteLayerFeatures(CIpc2581Context& c, CLayer& layer, const CIpc2581ItemWriters& writers)
{
    ResetFeatureSets(c);
    bool started = false;
    const int flashColour = Rgb(static_cast<int>(layer.FlashColor));
    const int drawColour = Rgb(static_cast<int>(layer.DrawColor));
    ForEachLiveItem(layer, [&](CDbItem& each) {
        CDbItem* item = &each;
        const int type = item->GetType();
        // Skipped before the LayerFeature is begun, so a layer that holds nothing else writes no
        // element at all.
        if (type == ITEM_INSTANCE || type == ITEM_NONE)
            return;
        if (writers.checkAbort)
            writers.checkAbort();
        // The first item to be written begins the element, which is why the Ends at the bottom
        // depend on this flag.
        if (!started) {
            c.Begin("LayerFeature", {CIpc2581Context::Attr("layerRef", LayerName(c, &layer, true))});
            c.set.open = false;
            started = true;
        }
        const CPropertyList* props = item->GetPropertyList();
        // NC items take their tool's colour when the setting asks.
        const int ncColour = Rgb(CIpc2581Context::ItemDisplayColour(item, &layer, true));
        switch (type) {
        case ITEM_FLASH: {
            CFeatureSetKey key = ItemKey(c, *item, flashColour);
            // Goes into the key as well as to the pad writer, so fiducials never share a Set with
            // ordinary pads.
            key.padUsage = FlashPadUsage(*item);
            BeginFeatureSet(c, key, props);
            WritePadFeature(c, *item, key.padUsage);
            break;
        }
        case ITEM_DRAW: {
            CFeatureSetKey key = ItemKey(c, *item, drawColour);
            // A V-cut draw refers to its requirement set from revision B on.
            if (c.options.revision >= IPC2581_REV_B && (item->GetFlags() & IF_VSCORE))
                key.vcutIndex = c.VCutIndexOf(item);
            BeginFeatureSet(c, key, props);
            const auto* draw = static_cast<const CDbDraw*>(item);
            int width = 0, shape = 0;
            ApertureWidth(*item, width, shape);
            WriteLineFeature(c, draw->GetStart(), draw->GetEnd(), width, shape);
            break;
        }
        case ITEM_ARC: {
            BeginFeatureSet(c, ItemKey(c, *item, drawColour), props);
            const auto* arc = static_cast<const CDbArc*>(item);
            int width = 0, shape = 0;
            ApertureWidth(*item, width, shape);
            WriteArcFeature(c, arc->GetStart(), arc->GetEnd(), arc->GetCentre(), arc->IsClockwise(), width, shape);
            break;
        }
        case ITEM_POLY:
            BeginFeatureSet(c, ItemKey(c, *item, drawColour), props);
            WritePolygonItem(c, *item);
            break;
        case ITEM_DRILL: {
            // Built from the defaults and not with ItemKey: holes, slots, drilled circles and
            // drilled texts carry no net and count as dark.
            CFeatureSetKey key;
            key.colour = ncColour;
            // A usage other than 0 also makes the Set state testPoint and plate, both "false" here
            // since neither bit is set.
            key.padUsage = (item->GetFlags() & IF_TOOLING_HOLE) ? 4 : 0;
            BeginFeatureSet(c, key, props);
            WriteDrillHole(c, *item);
            break;
        }
        case ITEM_SLOT: {
            CFeatureSetKey key;
            key.colour = ncColour;
            BeginFeatureSet(c, key, props);
            const auto* slot = static_cast<const CDbSlot*>(item);
            const auto* nc = static_cast<const CDbNC*>(item);
            WriteSlot(c, c.NextSlotName(), slot->GetStart(), slot->GetEnd(), nc->GetToolSize(), nc->GetPlating() != 2);
            break;
        }
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT: {
            CFeatureSetKey key;
            key.colour = ncColour;
            BeginFeatureSet(c, key, props);
            WriteHoles(c, DrillHits(*item), static_cast<const CDbNC*>(item)->GetToolSize());
            break;
        }
        case ITEM_TEXT:
            // No Set is begun before a replacing writer runs, here or for mill paths: it finds the
            // one the previous item left open, or none if it handles the first item.
            if (writers.text)
                writers.text(c, *item, layer);
            else if (!WriteTextStrokes(c, *item, drawColour, props))
                AddLogLine(
                    "IPC-2581 Export: layer " + LayerName(c, &layer) + ": a text could not be stroked, left out.", 1);
            break;
        case ITEM_MILL_PATH:
        case ITEM_MILL_CIRCLE:
            if (writers.millPath)
                writers.millPath(c, *item, layer);
            else
                WriteMillItem(c, *item, layer, props);
            break;
        default:
            CIpc2581Context::Fail("Invalid data type");
        }
    });
    // The Set is a child of the LayerFeature and has to end first. For a layer without written
    // items this does nothing, as the reset left no Set open.
    EndFeatureSet(c);
    if (started)
        c.End();
}

// A null layer writes nothing; any other uses the built-in text and mill writers and is not polled
// for an abort.
void WriteLayerFeatures(CIpc2581Context& c, CLayer* layer)
{
    if (layer)
        WriteLayerFeatures(c, *layer, CIpc2581ItemWriters{});
}
