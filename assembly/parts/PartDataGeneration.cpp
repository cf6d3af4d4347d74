/*
 * Draws the outlines and texts of placed parts onto generated layers, one board side at a time,
 * top first. GenerateSilkFromParts and GeneratePartInfo each check the settings, choose a layer
 * for the side and pass it to a per-side worker. The worker gathers the side's parts, finds round
 * apertures for the strokes and adds the items within one undo frame for that side. Both workers
 * share DrawPlacedOutline, MakeText and CentreOn. The settings record is written as well as read:
 * mirrorNow follows the side in hand and is cleared at the end, and part information stores its
 * resolved layer ids there.
 */
#include "assembly/parts/PartDataGeneration.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "model/UndoRecorder.h"

namespace {

std::vector<CPartBlock*> PartsOnSide(const CLayerTable& design, bool top)
{
    std::vector<CPartBlock*> parts;
    // The kind check must come before the static_cast: blocks that are not parts sit in the same
    // list. The pointers collected stay the design's own.
    for (CBlock* block : design.GetBlocks())
        if (block && block->GetKind() == BLOCK_PART) {
            auto* part = static_cast<CPartBlock*>(block);
            if (part->Top == top)
                parts.push_back(part);
        }
    return parts;
}

// Placing the footprint may mirror it: arcs then turn the other way.
bool PlacementMirrors(const CPartBlock& part)
{
    // Placing the origin as well lets the part's location cancel out of the differences, so only
    // its turn and mirroring reach the sign below.
    const TPt<int> o = PlaceFootprintPoint(part, TPt<int>(0, 0));
    const TPt<int> x = PlaceFootprintPoint(part, TPt<int>(100000, 0));
    const TPt<int> y = PlaceFootprintPoint(part, TPt<int>(0, 100000));
    // A plain turn keeps the cross product positive. Mirrored in x, the axes land at (-100000, 0)
    // and (0, 100000), which gives -1e10 and so true. The products are taken in double because
    // 1e10 does not fit a 32-bit int.
    const double cross =
        double(x.x - o.x) * double(y.y - o.y) - double(x.y - o.y) * double(y.x - o.x);
    return cross < 0;
}

// The footprint's outline placed by the part, as draws and arcs of the D-code; false when the
// part has no outline.
bool DrawPlacedOutline(CLayer& layer, const CPartBlock& part, int dcode)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp || fp->outline.GetCrns().size() < 2)
        return false;
    const bool flip = PlacementMirrors(part);
    int iter = 0;
    tagPOLYEDGE edge;
    const int flags = GetEnvironment().NewItemFlags;
    // The edges come in the footprint's own frame, so each point is placed singly. A straight edge
    // whose ends place onto the same point is left out, but an arc is kept, since a full circle
    // also starts and ends at one point. The sense of an arc is inverted exactly when the
    // placement mirrors.
    while (fp->outline.GetNextEdge(iter, edge)) {
        const TPt<int> a = PlaceFootprintPoint(part, edge.start);
        const TPt<int> b = PlaceFootprintPoint(part, edge.end);
        if (edge.arc)
            layer.AddArc(a, PlaceFootprintPoint(part, edge.centre), b, edge.cw != flip, dcode,
                         static_cast<uint32_t>(flags), 0, 0, true);
        else if (a != b)
            layer.AddDraw(a, b, dcode, static_cast<uint32_t>(flags), 0, 0, true);
    }
    // An outline whose last corner is not its first is closed all the same.
    const CPolygon::Corners& corners = fp->outline.GetCrns();
    // The closing edge is added here only when the last corner is a plain one. With corners A, B,
    // C and no return to A, this draws C to A.
    if (corners.back().Loc() != corners.front().Loc() && !corners.back().IsArc())
        layer.AddDraw(PlaceFootprintPoint(part, corners.back().Loc()), PlaceFootprintPoint(part, corners.front().Loc()),
                      dcode, static_cast<uint32_t>(flags), 0, 0, true);
    return true;
}

TPt<int> BoxCentre(const TRct<int>& r) { return r.GetCenter(); }

// A text item in the current text font, unrotated, unslanted, at the point.
std::unique_ptr<CDbText> MakeText(const std::vector<std::string>& lines, int height, int width, bool mirror, int dcode,
                                  const TPt<int>& at)
{
    // Works on a copy of the design's text settings, so the font and whatever is not overwritten
    // below carry over while the design's own settings stay unchanged.
    tagTEXT look = GetDesignEnv().Text;
    look.Height = height;
    look.Width = width;
    look.Rotate = 0;
    look.LineRotation = 0;
    look.CharRotation = 0;
    look.Slant = 0;
    look.Mirror = mirror ? 1 : 0;
    auto item = std::make_unique<CDbText>(dcode);
    item->ApplySettings(look);
    for (const std::string& line : lines)
        item->AddLine(line);
    item->SetLocation(at);
    return item;
}

// Moves the item so that the centre of its extents lies on the point (kept where it is when the
// font gives it no extents).
void CentreOn(CDbText& item, const TPt<int>& at)
{
    // The extents depend on the lines, size and rotation, so call this after those are set. A box
    // centred on (300, 200) with the target (1000, 1000) moves the item by (700, 800).
    const TRct<int> box = item.GetExtents();
    if (box.IsEmpty())
        return;
    const TPt<int> c = BoxCentre(box);
    item.Offset(TPt<int>(at.x - c.x, at.y - c.y));
}

// The first layer of the type, else a free layer (the table grows when none is) given the type
// and the name.
CLayer* SilkLayer(CLayerTable& design, int type, const char* name)
{
    if (CLayer* layer = design.FindLayerByType(type))
        return layer;
    // Reached only when no layer has the type yet. Setting the type on the free layer lets the
    // next run find the same layer instead of taking another.
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer)
        return nullptr;
    layer->SetType(type, false);
    layer->SetLyrName(name);
    return layer;
}

void GenerateSilkSide(CLayerTable& design, tagGENSILKFROMPARTS& s, CLayer& layer, bool top)
{
    // Kept in the shared record while this side is drawn; the top side always sets it to false.
    s.mirrorNow = !top && s.mirrorBottomRefDes;
    CApertureList* apertures = design.GetApertureList();
    bool opened = false;
    int outlineCode = -1, textCode = -1;
    for (CPartBlock* part : PartsOnSide(design, top)) {
        if (!opened) {
            // The frame opens with the first part, so a side without parts leaves no undo entry
            // and adds no apertures. The two aperture codes are found once here and serve the
            // whole side.
            UndoRecorder().BeginUndoFrame();
            opened = true;
            outlineCode = apertures ? apertures->FindOrAddRound(s.outlineThickness, true) : -1;
            textCode = apertures ? apertures->FindOrAddRound(s.refDesThickness, true) : -1;
        }
        DrawPlacedOutline(layer, *part, outlineCode);
        const TPt<int> centroid = PartCentroid(*part);
        // The text is first located at the centroid, and centring then shifts it so that its
        // extents, not its anchor point, lie there. Without centreRefDes, or without extents, the
        // anchor stays on the centroid.
        auto text = MakeText({part->RefDes}, s.refDesHeight, s.refDesWidth, s.mirrorNow, textCode, centroid);
        if (s.centreRefDes)
            CentreOn(*text, centroid);
        layer.AddItem(text.get(), SLOT_INDEXED, true, false);
        if (!s.pin1Markers || !apertures)
            continue;
        // Pin index 0 is the first pin. A part with no item for that pin, or whose pad has no
        // aperture, keeps its outline and text and just gets no marker.
        const CDbItem* pad = PartPinItem(*part, 0);
        const CAperture* ap = pad ? apertures->GetAperture(pad->GetDCodeValue()) : nullptr;
        if (!ap)
            continue;
        // The marker's diameter is the pad's smaller side, so it stays within the pad's width: a
        // 60000 by 25000 pad gets a round of 25000.
        const int d = std::min(ap->GetWidth(), ap->GetHeight());
        const int marker = apertures->FindOrAddShape(ApShapeRound, d, d, ApTypeSMT, -1, true);
        if (marker >= 0) {
            CDbFlash flash(PartItemCentre(*pad), marker);
            layer.AddItem(&flash, SLOT_INDEXED, true, false);
        }
    }
    if (opened)
        UndoRecorder().EndUndoFrame(top ? "Generated Top Silk Screen" : "Generated Bottom Silk Screen");
}

// The destination of one side: a valid layer number (renamed when a name is given), else a free
// layer with the name.
CLayer* PartInfoLayer(CLayerTable& design, int number, const std::string& name)
{
    // A valid number wins over the name, and the name then renames that existing layer. An empty
    // name leaves the layer's present name alone.
    CLayer* layer = design.IsValidLayer(number, false) ? design.GetLayer(number) : design.GetFreeLayer(true);
    if (layer && !name.empty())
        layer->SetLyrName(name.c_str());
    return layer;
}

// Parts without a usable outline are passed over entirely, text included, because both the size
// and the place of the text come from the outline.
void GeneratePartInfoSide(CLayerTable& design, tagGENPARTINFOLAYER& s, CLayer& layer, bool top)
{
    s.mirrorNow = !top && s.mirrorBottomText;
    CApertureList* apertures = design.GetApertureList();
    bool opened = false;
    int outlineCode = -1;
    for (CPartBlock* part : PartsOnSide(design, top)) {
        if (!opened) {
            UndoRecorder().BeginUndoFrame();
            opened = true;
            outlineCode = apertures ? apertures->FindOrAddRound(s.outlineThickness, true) : -1;
        }
        const CFootPrint* fp = PartFootprint(*part);
        if (!fp || fp->outline.GetCrns().size() < 2)
            continue;
        // Two boxes are in play: this one, of the outline as placed, gives the point to centre on,
        // while the footprint's own extents further down give the text size. The placed box of a
        // turned part would be the wrong measure for text that turns with it.
        const TRct<int> box = PartOutlineExtents(*part);
        DrawPlacedOutline(layer, *part, outlineCode);
        std::vector<std::string> lines;
        if (s.refDes)
            lines.push_back(part->RefDes);
        if (s.deviceName)
            lines.push_back(PartDevice(*part) ? PartDeviceName(*part) : std::string("<Unknown>"));
        if (s.partNumber)
            lines.push_back(PartNumber(*part));
        if (lines.empty())
            continue;
        size_t longest = 0;
        for (const std::string& line : lines)
            longest = std::max(longest, line.size());
        const TRct<int> extents = fp->GetOutlineExtents();
        const tagPARTINFOTEXT size =
            PartInfoTextSize(static_cast<int>(lines.size()), static_cast<int>(longest), part->GetAngle(), true,
                             extents.Width(), extents.Height());
        // Shorter lines are padded on the left by half their shortfall: with a longest line of 10,
        // a line of 4 gets 3 spaces. No line grows past the longest, so the size worked out above
        // still holds.
        if (s.centreText && lines.size() > 1)
            for (std::string& line : lines)
                line.insert(0, (longest - line.size()) / 2, ' ');
        int textCode = 0;
        if (size.strokeDiameter > 0 && apertures)
            textCode = apertures->FindOrAddRound(size.strokeDiameter, true);
        auto text = MakeText(lines, size.height, size.width, s.mirrorNow, textCode, TPt<int>(0, 0));
        // Turn first, centre second: the turn changes the extents that CentreOn measures.
        text->Rotate(size.rotation, TPt<int>(0, 0));
        CentreOn(*text, BoxCentre(box));
        layer.AddItem(text.get(), SLOT_INDEXED, true, false);
    }
    if (opened)
        UndoRecorder().EndUndoFrame(top ? "Generated Top Part Data" : "Generated Bottom Part Data");
}

}  // namespace

tagGENSILKFROMPARTS& SilkFromPartsSettings()
{
    static CSessionValue<tagGENSILKFROMPARTS> v(SessionTier::Domain, "assembly.silkFromParts");
    return *v;
}

tagGENPARTINFOLAYER& PartInfoSettings()
{
    static CSessionValue<tagGENPARTINFOLAYER> v(SessionTier::Domain, "assembly.partInfoLayer");
    return *v;
}

// The checks run in order and the first failure sets the message, which is left untouched on
// success. The thickness limit follows the smaller text dimension: for a height of 60000 and a
// width of 40000 it is 10000, so 10001 fails.
bool ValidateSilkFromParts(const tagGENSILKFROMPARTS& s, std::string& message)
{
    if (!s.top && !s.bottom)
        message = "Neither top nor bottom was specified";
    else if (s.outlineThickness <= 0)
        message = "Part outline thickness must be specified";
    else if (s.refDesHeight <= 0)
        message = "Reference designator height must be specified";
    else if (s.refDesWidth <= 0)
        message = "Reference designator width must be specified";
    else if (s.refDesThickness <= 0)
        message = "Reference designator thickness must be specified";
    else if (s.refDesThickness > RoundHalfAway(0.25 * std::min(s.refDesHeight, s.refDesWidth)))
        message = "Reference designator thickness must be less than 25% of the minimum of the width or height";
    else
        return true;
    return false;
}

// A side that is switched on needs a layer name or a valid number. A side that is switched off is
// not checked for either, so an old number left there does no harm.
bool ValidatePartInfo(const tagGENPARTINFOLAYER& s, const CLayerTable& design, std::string& message)
{
    if (s.top && s.topLayerName.empty() && !design.IsValidLayer(s.topLayerNumber, false))
        message = "Top destination layer name or number must be specified to generate top layer data";
    else if (!s.top && !s.bottom)
        message = "Neither top nor bottom was specified";
    else if (s.bottom && s.bottomLayerName.empty() && !design.IsValidLayer(s.bottomLayerNumber, false))
        message = "Bottom destination layer name or number must be specified to generate bottom layer data";
    else
        return true;
    return false;
}

tagPARTINFOTEXT PartInfoTextSize(int lines, int longest, int partRotation, bool hasOutline, int outlineWidth,
                                 int outlineHeight)
{
    tagPARTINFOTEXT t;
    t.rotation = partRotation;
    // Without an outline or lines the default height, width and stroke are returned, and the
    // rotation is the part's own, not reduced to the half turn below.
    if (!hasOutline || lines <= 0)
        return t;
    int w = outlineWidth, h = outlineHeight;
    // Text runs along the footprint's longer side.
    if (w < h) {
        t.rotation += 90000;
        std::swap(w, h);
    }
    // Reduced to 0 up to but not including 180000, so the text is never turned by half a turn or
    // more: 270000 becomes 90000, and -30000 becomes 150000.
    t.rotation %= 180000;
    if (t.rotation < 0)
        t.rotation += 180000;
    // The lines together take 80% of the shorter side. For an outline of 100000 by 300000 and 3
    // lines, the height is 80000 / 3 = 26666 and the width 21333.
    t.height = RoundHalfAway(0.8 * h);
    if (lines > 1)
        t.height /= lines;
    t.width = RoundHalfAway(0.8 * t.height);
    const double needed = double(longest) * t.width;
    // Shrinks the text when the longest line would pass 90% of the longer side, scaling both
    // dimensions alike. In the example above, 20 characters need 426660 against 270000, so the
    // height drops to 16875 and the width to 13500.
    if (RoundHalfAway(0.9 * w) < needed && needed > 0) {
        const double f = 0.9 * w / needed;
        t.height = RoundHalfAway(t.height * f);
        t.width = RoundHalfAway(t.width * f);
    }
    // Integer division: a width below 10 gives a diameter of 0, for which the caller looks up no
    // aperture and keeps code 0.
    t.strokeDiameter = t.width / 10;
    return t;
}

bool GenerateSilkFromParts(CLayerTable& design, tagGENSILKFROMPARTS& s)
{
    std::string message;
    if (!ValidateSilkFromParts(s, message))
        return false;
    for (const bool top : {true, false}) {
        if (!(top ? s.top : s.bottom))
            continue;
        // The layer is settled before the side's parts are looked at, so a side without parts may
        // still claim and name a free layer.
        CLayer* layer = top ? SilkLayer(design, LT_SILK_TOP, "GenTopSilk") : SilkLayer(design, LT_SILK_BOT, "GenBottomSilk");
        if (!layer) {
            AddLogLine(std::string("Generate silk screen from parts: no layer is free for the ") +
                           (top ? "top" : "bottom") + " side.",
                       LOG_ERROR);
            return false;
        }
        GenerateSilkSide(design, s, *layer, top);
    }
    s.mirrorNow = false;
    return true;
}

bool GeneratePartInfo(CLayerTable& design, tagGENPARTINFOLAYER& s)
{
    std::string message;
    if (!ValidatePartInfo(s, design, message))
        return false;
    for (const bool top : {true, false}) {
        // A side without parts is skipped before its layer is resolved, so no layer is claimed or
        // renamed for it and its stored layer id keeps its earlier value.
        if (!(top ? s.top : s.bottom) || PartsOnSide(design, top).empty())
            continue;
        CLayer* layer = PartInfoLayer(design, top ? s.topLayerNumber : s.bottomLayerNumber,
                              top ? s.topLayerName : s.bottomLayerName);
        if (!layer) {
            AddLogLine(std::string("Generate part information: no layer is free for the ") + (top ? "top" : "bottom") +
                           " side.",
                       LOG_ERROR);
            return false;
        }
        (top ? s.topLayerId : s.bottomLayerId) = layer->ID;
        GeneratePartInfoSide(design, s, *layer, top);
    }
    s.mirrorNow = false;
    return true;
}
