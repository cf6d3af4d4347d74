/*
 * Holds the panel record of a design: size, origin, border choice, layer sets, optimiser
 * parameters and the images laid out on it. Images come in from an importer, from files or from
 * the design's panel blocks, and in the latter case the list gets copies while the block keeps its
 * own image. Spacing, area and outline are computed from those copies on demand. The record is
 * stored as a text section of keyed lines with nested "$" blocks, and the small parsers at the top
 * are the counterparts of the writers further down. Lengths are written in hexadecimal,
 * utilization in decimal.
 */
#include "panel/PanelData.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/Transform.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelBlockLoad.h"
#include "panel/PanelLayerSet.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

// Passed as a function pointer into the design's smart pointer, so the record is deleted here,
// where its type is complete.
void ReleasePanelData(CPanelData* record) { delete record; }

// The image's block in the panel design: the image file, Manual, its layers onto the panel layers
// of their numbers, one instance per place; the block writes itself with the design.
CPanelBlock* BuildImportedPanelBlock(CLayerTable& table, const std::string& path,
                                     const std::vector<IPanelImportSource::Place>& places,
                                     const std::vector<std::string>& names, const std::vector<int>& numbers)
{
    // Registered with the table before it is filled; from then on this code uses the block only
    // through the plain pointer and does not delete it.
    auto* block = new CPanelBlock(&table);
    table.RegisterBlock(block);
    CPanelImage& record = block->GetImage();
    record.FileName = path;
    record.Layout.Type = LAYOUT_MANUAL;
    // Names and numbers belong together by index, so the loop ends with the shorter list. A layer
    // takes the type of the panel layer with its number when there is one, and is then mapped onto
    // that same number.
    for (std::size_t i = 0; i < names.size() && i < numbers.size(); ++i) {
        CImageLyr layer;
        layer.number = numbers[i];
        layer.name = names[i];
        if (const CLayer* panelLayer = table.GetLayer(layer.number))
            layer.type = panelLayer->Type;
        record.LayerMap.Add(layer);
        record.LayerMap.MapLayer(&table, layer.number, layer.number);
    }
    for (const IPanelImportSource::Place& p : places) {
        // The location and the instance are made from the same place in one pass, so the layout
        // and the placed instances agree in count and order.
        record.Layout.Locations.push_back(tagImageLoc{p.at.x, p.at.y, p.angle, p.mirror, false});
        CDbInstance instance(block, CTransform(p.at, p.angle, p.mirror), p.at);
        table.AddInstanceItem(block, instance);
    }
    // The manual set mirrors the computed one: three places give three ManualLocations, and both
    // ManualCopies and ManualCount become 3.
    record.Layout.ManualLocations = record.Layout.Locations;
    record.Layout.ManualCopies = static_cast<int32_t>(record.Layout.Locations.size());
    record.Layout.ManualCount = record.Layout.ManualCopies;
    return block;
}

// Makes a separate copy of the block's image for the record's list. Later changes to the block's
// image do not show in it, so callers finish setting up the block first. The block pointer is set
// after CopyTo to bind the copy to this block.
std::unique_ptr<CPanelImage> ImageOfBlock(CPanelBlock& block)
{
    auto image = std::make_unique<CPanelImage>();
    block.GetImage().CopyTo(*image);
    image->Block = &block;
    return image;
}

// Bounding-box gap helpers of the minimum spacing.
bool InsideRect(const TPt<int>& p, const TRct<int>& r) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

// Tells on which side of the line a-b the point c lies: 1 for left, -1 for right, 0 when the three
// are in line. For a (0,0), b (10,0), c (5,3) the product is 10*3 - 0*5 = 30, so 1. The
// differences are widened to 64 bits before multiplying, because coordinates in the millions would
// overflow an int.
long long Orient(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c)
{
    const long long v = (static_cast<long long>(b.x) - a.x) * (static_cast<long long>(c.y) - a.y) -
                        (static_cast<long long>(b.y) - a.y) * (static_cast<long long>(c.x) - a.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Only compares p with the bounding box of a-b, so the answer holds just for a point already known
// to be in line with them; SegmentsCross asks only where Orient gave 0.
bool OnSegment(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool SegmentsCross(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d)
{
    const long long o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    // The ends of each segment lie on different sides of the other one. Touching at an end or
    // overlapping along one line is settled by the tests below.
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
           (o4 == 0 && OnSegment(c, d, b));
}

double PointSegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double len = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, clamped to its ends. For p
    // (13,4) and the segment (0,0)-(10,0) it is 1.3, clamped to 1, and the distance is 5. A
    // segment of no length uses t = 0, which measures to a.
    double t = len > 0 ? ((static_cast<double>(p.x) - a.x) * dx + (static_cast<double>(p.y) - a.y) * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

void RectEdges(const TRct<int>& r, TPt<int> (&e)[4][2])
{
    const TPt<int> c[4] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
    for (int k = 0; k < 4; ++k) {
        e[k][0] = c[k];
        // The modulo closes the ring: the fourth edge runs from corner 3 back to corner 0.
        e[k][1] = c[(k + 1) % 4];
    }
}

// The gap between the boxes: measured from S's edges to R's (not from R's corners to S).
double BoxGap(const TRct<int>& r, const TRct<int>& s)
{
    TPt<int> re[4][2], se[4][2];
    RectEdges(r, re);
    RectEdges(s, se);
    double gap = INFINITY;
    // An edge of S with an end inside R counts as 0, as does one that crosses an edge of R;
    // otherwise its two ends are measured against R's four edges. For R (0,0,10,10) and S
    // (13,14,20,20) the corner (13,14) is nearest to (10,10), which gives 5.
    for (auto& e : se) {
        double edgeGap = INFINITY;
        if (InsideRect(e[0], r) || InsideRect(e[1], r))
            edgeGap = 0;
        else
            for (auto& f : re) {
                const double d = SegmentsCross(e[0], e[1], f[0], f[1])
                                     ? 0.0
                                     : std::min(PointSegmentDistance(e[0], f[0], f[1]), PointSegmentDistance(e[1], f[0], f[1]));
                edgeGap = std::min(edgeGap, d);
            }
        gap = std::min(gap, edgeGap);
    }
    return gap;
}

// Reads a hexadecimal number after optional blanks and moves the view past it. There is no sign or
// prefix: negative values are written as their 32-bit pattern, so "ffffffff" reads as -1. Without
// a digit it returns false and leaves both the view and the output untouched.
bool ParseHex32(std::string_view& text, int32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint32_t v = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // Bits shifted out at the top are lost, so of more than eight digits the last eight count.
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (digits == 0)
        return false;
    out = static_cast<int32_t>(v);
    text.remove_prefix(i);
    return true;
}

bool ParseDec32(std::string_view& text, int32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long v = 0;
    std::size_t digits = 0;
    // Holding the value at 2^32 in each step keeps a long run of digits from overflowing. The
    // clamp below then brings it into range: "99999999999" ends as 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 32);
    if (digits == 0)
        return false;
    v = negative ? -v : v;
    out = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    text.remove_prefix(i);
    return true;
}

// The separator of two numbers: a comma with blanks on either side.
bool ParseComma(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i >= text.size() || text[i] != ',')
        return false;
    text.remove_prefix(i + 1);
    return true;
}

// count numbers separated by commas.
bool ParseNumberList(std::string_view text, int32_t* out, int count, bool hex)
{
    // The first number needs no comma before it, and text after the last one is ignored. A failure
    // part way leaves the earlier numbers in out, which is why callers parse into local arrays and
    // copy them only on success.
    for (int k = 0; k < count; ++k) {
        if (k > 0 && !ParseComma(text))
            return false;
        if (!(hex ? ParseHex32(text, out[k]) : ParseDec32(text, out[k])))
            return false;
    }
    return true;
}

std::string_view StripLead(std::string_view t)
{
    const std::size_t i = t.find_first_not_of(" \t");
    // A text of blanks alone gives an empty view, as does an empty one.
    return i == std::string_view::npos ? std::string_view() : t.substr(i);
}

std::string_view StripBoth(std::string_view t)
{
    t = StripLead(t);
    // Line ends are stripped here too, so a line that came with a carriage return still compares
    // equal to "$End".
    const std::size_t e = t.find_last_not_of(" \t\r\n");
    return e == std::string_view::npos ? std::string_view() : t.substr(0, e + 1);
}

// "Key\t..." with the key exact: the rest after the tab.
bool TakeKey(std::string_view line, std::string_view key, std::string_view& rest)
{
    // The tab must follow the key directly, so a longer word that begins with the key does not
    // match. The rest is a view into the caller's line and is valid only until that line is read
    // over.
    line = StripLead(line);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '\t')
        return false;
    rest = line.substr(key.size() + 1);
    return true;
}

std::string PanelHex(int32_t v)
{
    char text[16];
    // Formatted as unsigned, so -1 is written as "ffffffff", which ParseHex32 turns back into -1.
    std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(v));
    return text;
}

const char* YesNo(bool flag) { return flag ? "Yes" : "No"; }

// The lines of a "$PanelLayerSets" block up to its own "$End" (nested "$" blocks counted);
// false when the file ends inside it.
bool CaptureLayerSets(const DesignLineReader& nextLine, std::string& out)
{
    out.clear();
    // Counts the nested blocks that are open. A line starting with "$" raises it and "$End" lowers
    // it; an "$End" at depth 0 closes the layer sets themselves and is not put into the text.
    int depth = 0;
    std::string line;
    while (nextLine(line)) {
        const std::string_view word = StripBoth(line);
        if (word == "$End") {
            if (depth == 0)
                return true;
            --depth;
        } else if (!word.empty() && word.front() == '$') {
            ++depth;
        }
        // The line is kept with its indentation; only carriage returns at its end go, and one line
        // feed is added.
        out.append(line.data(), line.size());
        while (!out.empty() && out.back() == '\r')
            out.pop_back();
        out += '\n';
    }
    // The blocks the file left open are closed, so that what is kept reads back the same.
    for (; depth > 0; --depth)
        out += "\t\t$End\n";
    return false;
}

}  // namespace

IPanelImportSource::~IPanelImportSource() = default;

const char* PanelOriginName(int code)
{
    switch (code) {
    case kPanelCenter: return "Center";
    case kPanelLowerRight: return "LowerRight";
    case kPanelUpperLeft: return "UpperLeft";
    case kPanelUpperRight: return "UpperRight";
    default: return "LowerLeft";
    }
}

// The counterpart of PanelOriginName. The match is exact, including case, and a word that is not
// known gives the lower left corner, the same fallback as in the other direction.
int PanelOriginFromName(std::string_view text)
{
    if (text == "LowerRight")
        return kPanelLowerRight;
    if (text == "UpperLeft")
        return kPanelUpperLeft;
    if (text == "UpperRight")
        return kPanelUpperRight;
    if (text == "Center")
        return kPanelCenter;
    return kPanelLowerLeft;
}

CPanelData* GetPanelData(const CLayerTable& design) { return design.panelData.get(); }

CPanelData& SetPanelData(CLayerTable& design, std::unique_ptr<CPanelData> record)
{
    // The assignment destroys the record the design held before, so pointers got earlier from
    // GetPanelData are no longer valid afterwards.
    design.panelData = std::unique_ptr<CPanelData, CPanelDataRelease>(record.release(), CPanelDataRelease{ReleasePanelData});
    return *design.panelData;
}

bool HasBorderOutline(CLayerTable* design)
{
    if (!design)
        return false;
    // GetBoardOutline hands over a polygon that the caller must free; here it is wanted only for
    // the test.
    const std::unique_ptr<CPolygon> outline(GetBoardOutline(design, false));
    return outline != nullptr;
}

std::unique_ptr<CPolygon> RectToPolygon(const TRct<int>& rect)
{
    if (rect == TRct<int>::Empty())
        return nullptr;
    // Swapped sides are put in order, so the corners run the same way round for any input:
    // (10,0,0,5) becomes (0,0,10,5).
    TRct<int> r = rect;
    if (r.x2 < r.x1)
        std::swap(r.x1, r.x2);
    if (r.y2 < r.y1)
        std::swap(r.y1, r.y2);
    auto polygon = std::make_unique<CPolygon>();
    polygon->AddCrn(TPt<int>(r.x1, r.y1));
    polygon->AddCrn(TPt<int>(r.x2, r.y1));
    polygon->AddCrn(TPt<int>(r.x2, r.y2));
    polygon->AddCrn(TPt<int>(r.x1, r.y2));
    polygon->Close(true);
    return polygon;
}

namespace {

// The distance of two outlines edge by edge, 0 when one holds the other: for shapes the polygon
// engine drops as slivers (narrower than its tolerance of some tens of units).
int OutlineEdgeDistance(const CPolygon& a, const CPolygon& b)
{
    const std::unique_ptr<CZandroPEdgeList> ea(PolygonToContour(a, true, false)), eb(PolygonToContour(b, true, false));
    if (!ea || !eb || ea->IsEmpty() || eb->IsEmpty())
        return INT_MAX;
    // Edge by edge: the contour's own walk rounds gaps of up to ten units to none.
    double d = kZandroNoDist;
    // Measures a's edges one at a time against the whole contour of b and keeps the smallest
    // distance.
    for (auto* n = ea->GetStart(); n; n = ea->GetNext(n)) {
        CZandroPt onA, onB;
        d = std::min(d, n->Obj()->DDist(eb.get(), onA, onB));
    }
    // Written with a negated comparison so that a NaN is turned away as well, and lround below
    // gets a value that fits an int.
    if (!(d < static_cast<double>(INT_MAX)))
        return INT_MAX;
    // Outlines whose edges do not touch are either apart or one inside the other, so testing a
    // single corner of each is enough to tell.
    if (d > 0.0 && (a.ContainsPoint(b.GetCrn(0).Loc(), true) || b.ContainsPoint(a.GetCrn(0).Loc(), true)))
        return 0;
    return static_cast<int>(std::lround(std::max(d, 0.0)));
}

}  // namespace

// Gives the gap between two outlines in whole units, 0 when they touch or overlap, and INT_MAX
// when there is nothing to measure. Works on closed copies, so the caller's polygons keep their
// open or closed state.
int PolygonDistance(const CPolygon* a, const CPolygon* b)
{
    if (!a || !b)
        return INT_MAX;
    // A design's border polygon may be an open polyline; the engine reads closed outlines.
    CPolygon ca(*a), cb(*b);
    ca.Close(true);
    cb.Close(true);
    const std::unique_ptr<CZandroPolyList> la = PolygonToPolyList(&ca), lb = PolygonToPolyList(&cb);
    // An outline that leaves no polygon in the engine is measured by its edges instead of being
    // taken as missing.
    if (!la || !lb || la->IsEmpty() || lb->IsEmpty())
        return OutlineEdgeDistance(ca, cb);
    CZandroPt onA, onB;
    const double d = la->DDist(*lb, onA, onB);
    if (!(d < static_cast<double>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(std::lround(std::max(d, 0.0)));
}

// ---------------------------------------------------------------------------------------
// the record

CPanelData::CPanelData(CLayerTable* design)
    : images(std::make_unique<CPanelImageList>()), layerSets(std::make_unique<CPanelLyrSetList>()), useBorder(HasBorderOutline(design))
{
    // A new record has just one of the two border flags on: the design's border is used when it
    // has one, otherwise a border is to be created.
    createBorder = !useBorder;
}

CPanelData::CPanelData(const IPanelImportSource& source, const std::string& name, CLayerTable* design)
    : CPanelData(design)
{
    const TPt<int> size = source.PanelSize();
    // The size must be set before GetPanelRect is called below, as the CAM350 block is laid out in
    // that rectangle.
    sizeX = size.x;
    sizeY = size.y;
    if (design) {
        if (CPanelBlock* block = NewCam350PanelBlock(source.PanelRecord(), name, GetPanelRect(), design)) {
            images->push_back(ImageOfBlock(*block));
            return;
        }
    }
    // Reached without a design or when the file did not load. The image then holds just the name
    // and the importer's places as a manual layout, with no block behind it.
    auto image = std::make_unique<CPanelImage>();
    image->FileName = name;
    image->Layout.Type = LAYOUT_MANUAL;
    for (const IPanelImportSource::Place& p : source.ImagePlaces())
        image->Layout.Locations.push_back(tagImageLoc{p.at.x, p.at.y, p.angle, p.mirror, false});
    image->Layout.ManualLocations = image->Layout.Locations;
    image->Layout.ManualCount = image->Layout.ManualCopies = static_cast<int32_t>(image->Layout.Locations.size());
    images->push_back(std::move(image));
}

CPanelData::~CPanelData() = default;

void CPanelData::CopyTo(CPanelData& target) const
{
    // Copying a record onto itself would only replace its image list with a copy and leave
    // pointers into the old list dangling.
    if (&target == this)
        return;
    target.origin = origin;
    target.sizeX = sizeX;
    target.sizeY = sizeY;
    target.toolingOffset = toolingOffset;
    target.borderOffset = borderOffset;
    target.createBorder = createBorder;
    target.useBorder = useBorder;
    // A part that is null here leaves the target's own part as it was; it is not cleared.
    if (layerSets) {
        if (!target.layerSets)
            target.layerSets = std::make_unique<CPanelLyrSetList>();
        layerSets->CopyTo(*target.layerSets);
    }
    if (images) {
        // The new list is completed before it takes the place of the target's. The images are
        // copied one by one, so the two records share none, and Hidden is set explicitly beside
        // CopyTo.
        auto copy = std::make_unique<CPanelImageList>();
        for (const std::unique_ptr<CPanelImage>& image : *images) {
            copy->push_back(std::make_unique<CPanelImage>());
            image->CopyTo(*copy->back());
            copy->back()->Hidden = image->Hidden;
        }
        target.images = std::move(copy);
    }
}

// Takes the settings from the other record but the images from the design's panel blocks; the
// other record's image list is not read. Images are appended, so a record that already has some
// keeps them in front.
void CPanelData::LoadFrom(const CPanelData& other, CLayerTable& design)
{
    sizeX = other.sizeX;
    sizeY = other.sizeY;
    origin = other.origin;
    toolingOffset = other.toolingOffset;
    borderOffset = other.borderOffset;
    // The design's present state outranks the stored flags. With a border nothing is to be
    // created, and without one UseBorder is off whatever the other record says.
    if (HasBorderOutline(&design)) {
        useBorder = other.useBorder;
        createBorder = false;
    } else {
        useBorder = false;
        createBorder = other.createBorder;
    }
    PanelLyrTypeTable().Init(&design, true);
    if (other.layerSets) {
        if (!layerSets)
            layerSets = std::make_unique<CPanelLyrSetList>();
        other.layerSets->CopyTo(*layerSets);
    }
    if (!images)
        images = std::make_unique<CPanelImageList>();
    for (CBlock* block : design.GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PANEL)
            continue;
        auto* panel = static_cast<CPanelBlock*>(block);
        std::unique_ptr<CPanelImage> image = ImageOfBlock(*panel);
        image->FromDesign = true;
        // A block without a live instance still gets its image in the list, but hidden, so that it
        // counts in neither area nor spacing.
        image->Hidden = !panel->HasLiveInstance();
        image->SyncWithBlock();
        images->push_back(std::move(image));
    }
}

void CPanelData::AddImportedImage(const IPanelImportSource& importer, const std::string& path, CLayerTable& table,
                                  const std::vector<std::string>& layerNames, const std::vector<int>& layerNumbers,
                                  int count)
{
    // The number of layers is held to what both lists can supply, and a negative count becomes 0:
    // count 5 with three names and four numbers gives 3.
    const std::size_t n =
        std::min({static_cast<std::size_t>(std::max(count, 0)), layerNames.size(), layerNumbers.size()});
    const std::vector<std::string> names(layerNames.begin(), layerNames.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<int> numbers(layerNumbers.begin(), layerNumbers.begin() + static_cast<std::ptrdiff_t>(n));
    // The block is built completely, with layers and instances, before its image is copied into
    // the list.
    CPanelBlock* block = BuildImportedPanelBlock(table, path, importer.ImagePlaces(), names, numbers);
    if (!images)
        images = std::make_unique<CPanelImageList>();
    images->push_back(ImageOfBlock(*block));
}

CPanelImage* CPanelData::AddImageFile(const std::string& path, CLayerTable& table,
                                      const std::vector<std::string>& layerNames, const std::vector<int>& layerNumbers,
                                      int count)
{
    std::unique_ptr<CPanelBlock> made = NewPanelBlockFromFile(path, &table);
    if (!made)
        return nullptr;
    CPanelBlock* block = made.release();
    // Registered before the layers are mapped; a file that did not load has returned above and
    // leaves nothing in the table.
    table.RegisterBlock(block);
    const std::size_t n =
        std::min({static_cast<std::size_t>(std::max(count, 0)), layerNames.size(), layerNumbers.size()});
    CImageLyrMap& map = block->GetImage().LayerMap;
    // Loading has already built a map; this maps the given layers onto the panel layers of their
    // own numbers. Numbers the image does not have are passed over.
    for (std::size_t i = 0; i < n; ++i)
        if (map.FindByNumber(layerNumbers[i]))
            map.MapLayer(&table, layerNumbers[i], layerNumbers[i]);
    if (!images)
        images = std::make_unique<CPanelImageList>();
    // Copied after the mapping, so the list's image carries the same layer map as the block's.
    images->push_back(ImageOfBlock(*block));
    return images->back().get();
}

CPanelImage* CPanelData::AddSymbolPlacements(const std::string& path, CLayerTable& table,
                                             const std::vector<TPt<int>>& locations,
                                             const std::vector<int32_t>& angles)
{
    // A point without an angle, or an angle without a point, is dropped: four locations with three
    // angles place three copies.
    const int count = static_cast<int>(std::min(locations.size(), angles.size()));
    CPanelBlock* block = NewPlacedPanelBlock(path, &table, locations.data(), angles.data(), count, false);
    if (!block)
        return nullptr;
    CPanelImage& image = block->GetImage();
    // By number, not by type: a panel of several Other layers would put them all on the first.
    for (const std::unique_ptr<CImageLyr>& layer : image.LayerMap.All())
        if (layer && table.GetLayer(layer->number))
            image.LayerMap.MapLayer(&table, layer->number, layer->number);
    // Set on the block's image before it is copied, so both images have optimising off.
    image.Optimize = false;
    if (!images)
        images = std::make_unique<CPanelImageList>();
    images->push_back(ImageOfBlock(*block));
    return images->back().get();
}

// The origin names the point of the panel that sits at the border offset. With offset (100,50) and
// size 400 by 200, the lower left origin gives (100,50,500,250), lower right (-300,50,100,250) and
// centre (-100,-50,300,150). A code that is not listed counts as lower left.
TRct<int> CPanelData::GetPanelRect() const
{
    const int bx = borderOffset.x, by = borderOffset.y, sx = sizeX, sy = sizeY;
    switch (origin) {
    case kPanelCenter: return TRct<int>(bx - sx / 2, by - sy / 2, bx + sx / 2, by + sy / 2);
    case kPanelLowerRight: return TRct<int>(bx - sx, by, bx, by + sy);
    case kPanelUpperLeft: return TRct<int>(bx, by - sy, bx + sx, by);
    case kPanelUpperRight: return TRct<int>(bx - sx, by - sy, bx, by);
    default: return TRct<int>(bx, by, bx + sx, by + sy);
    }
}

// Returns a polygon the caller owns: the design's border when the record uses it, otherwise the
// panel rectangle. It can change the record: when the border is wanted but not found, or no design
// is given, the flags switch to creating one. For an empty rectangle the result is null.
std::unique_ptr<CPolygon> CPanelData::GetPanelOutline(CLayerTable* design)
{
    if (useBorder) {
        if (CPolygon* outline = design ? GetBoardOutline(design, false) : nullptr)
            return std::unique_ptr<CPolygon>(outline);
        // The border outline is gone: the record makes a border from now on.
        createBorder = true;
        useBorder = false;
    }
    return RectToPolygon(GetPanelRect());
}

double CPanelData::GetUtilization(double area) const
{
    // Percent of the panel covered: an area of 500000 on a 2000 by 1000 panel gives 25. The sides
    // are multiplied as doubles because the product of two sizes in these units does not fit an
    // int. Both sizes must be non-zero.
    return area / (static_cast<double>(sizeY) * static_cast<double>(sizeX)) * 100.0;
}

double CPanelData::GetImagesArea() const
{
    if (!images)
        return 0.0;
    double area = 0.0;
    // An image counts once for each of its locations, and hidden ones are left out. Copies that
    // overlap are counted in full.
    for (const std::unique_ptr<CPanelImage>& image : *images)
        if (image && !image->Hidden)
            area += image->GetArea() * static_cast<double>(image->Layout.Locations.size());
    return area;
}

// Finds the smallest gap between the image's copies and the visible copies on the panel, its own
// included. Boxes are compared first because placing outlines is costly: outlines are measured for
// pairs whose boxes touch and, if there are none, for the one pair with the closest boxes. The
// result is 0 when there is nothing to compare.
int CPanelData::GetMinImageSpacing(const CPanelImage& image) const
{
    if (!images || image.Layout.Locations.empty())
        return 0;
    // Each copy's placed box once: the pairs below would otherwise place every outline again
    // for every other copy.
    auto boxesOf = [](const CPanelImage& q) {
        std::vector<TRct<int>> boxes;
        boxes.reserve(q.Layout.Locations.size());
        for (int i = 0; i < static_cast<int>(q.Layout.Locations.size()); ++i)
            boxes.push_back(q.GetLocationExtents(i));
        return boxes;
    };
    // The image itself is in this list too unless it is hidden, since the gaps between its own
    // copies count as well.
    std::vector<std::pair<const CPanelImage*, std::vector<TRct<int>>>> others;
    for (const std::unique_ptr<CPanelImage>& q : *images)
        if (q && !q->Hidden)
            others.emplace_back(q.get(), boxesOf(*q));
    const std::vector<TRct<int>> ownBoxes = boxesOf(image);
    double bestGap = INFINITY;
    const CPanelImage* bestImage = nullptr;
    int bestB = -1, bestI = -1;
    bool zeroGap = false;
    int bestExact = INT_MAX;
    const int own = static_cast<int>(image.Layout.Locations.size());
    for (int b = 0; b < own; ++b) {
        std::unique_ptr<CPolygon> p;
        const TRct<int>& r = ownBoxes[static_cast<std::size_t>(b)];
        for (const auto& [q, boxes] : others) {
            for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
                const TRct<int>& s = boxes[static_cast<std::size_t>(i)];
                // An equal box is how a copy is kept from being measured against itself; this also
                // passes over another copy at exactly the same place.
                if (s == r)
                    continue;
                // The boxes' separation along an axis never exceeds their gap: a pair farther
                // apart than the best so far cannot beat it (and cannot touch).
                const double dx = std::max({0.0, static_cast<double>(s.x1) - r.x2, static_cast<double>(r.x1) - s.x2});
                const double dy = std::max({0.0, static_cast<double>(s.y1) - r.y2, static_cast<double>(r.y1) - s.y2});
                // With R ending at x = 100, S starting at 130 and a best gap of 20, dx is 30 and
                // the pair is skipped without looking at its edges.
                if (std::max(dx, dy) > bestGap)
                    continue;
                const double g = BoxGap(r, s);
                if (g == 0.0) {
                    // The copy's outline is placed once, at the first pair that needs it, and used
                    // again for the rest of this copy's pairs.
                    if (!p)
                        p = image.GetLocationOutline(b);
                    const std::unique_ptr<CPolygon> outline = q->GetLocationOutline(i);
                    // Touching boxes say little about the shapes in them, so the real distance is
                    // taken at once, and the smallest over these pairs is kept apart from the box
                    // gaps.
                    bestExact = std::min(bestExact, PolygonDistance(p.get(), outline.get()));
                    zeroGap = true;
                } else if (g < bestGap) {
                    bestGap = g;
                    bestImage = q;
                    bestB = b;
                    bestI = i;
                }
            }
        }
    }
    // Once boxes have touched, the answer comes from those pairs alone, and the closest separated
    // pair is not measured.
    if (zeroGap)
        return bestExact;
    // No pair was compared, for example with a single copy on the panel.
    if (!bestImage)
        return 0;
    const std::unique_ptr<CPolygon> a = image.GetLocationOutline(bestB), c = bestImage->GetLocationOutline(bestI);
    return PolygonDistance(a.get(), c.get());
}

// ---------------------------------------------------------------------------------------
// optimiser parameters

void tagPANELOPTPARMS::InitFromImages(const CPanelImageList* images)
{
    const CPanelImage* largest = nullptr;
    // Starts below zero so that even an image with an empty extent is chosen over none. The
    // comparison below is strict, so of equal areas the first in the list wins.
    double largestArea = -1.0;
    if (images)
        for (const std::unique_ptr<CPanelImage>& image : *images) {
            if (!image || image->Hidden)
                continue;
            const TRct<int>& e = image->Extents;
            const double area = (static_cast<double>(e.x2) - e.x1) * (static_cast<double>(e.y2) - e.y1);
            if (area > largestArea) {
                largestArea = area;
                largest = image.get();
            }
        }
    if (largest) {
        const CImageLayout& l = largest->Layout;
        // The flags are opposites: margins tied to the edge mean a layout that is not symmetric.
        symmetric = !l.MarginEdge;
        symmetricSpacing = l.MarginMinSpace;
        topMargin = l.TopMargin;
        bottomMargin = l.BottomMargin;
        leftMargin = l.LeftMargin;
        rightMargin = l.RightMargin;
        // The optimiser has one spacing for both directions, so the smaller of the two is taken;
        // for a layout type without such a pair a fixed value stands in.
        if (l.Type == LAYOUT_MINIMUM_SPACE)
            imageSpacing = std::min(l.MinSpaceX, l.MinSpaceY);
        else if (l.Type == LAYOUT_OFFSET)
            imageSpacing = std::min(l.OffsetX, l.OffsetY);
        else
            imageSpacing = 1270000;
    } else {
        // A fresh object supplies the defaults, so they are written down in one place only.
        const tagPANELOPTPARMS defaults;
        symmetric = true;
        symmetricSpacing = defaults.symmetricSpacing;
        topMargin = defaults.topMargin;
        bottomMargin = defaults.bottomMargin;
        leftMargin = defaults.leftMargin;
        rightMargin = defaults.rightMargin;
        imageSpacing = defaults.imageSpacing;
    }
    // The utilization limits do not depend on the images: they are set to 25 and 90 in either
    // case, over any earlier values.
    set = true;
    minUtilization = 25;
    maxUtilization = 90;
}

// Reads the four lines strictly in the order Write puts them out. Values are collected in locals
// and stored only when the lines have parsed, so a broken block leaves the old numbers in place
// with set off.
bool tagPANELOPTPARMS::Read(const DesignLineReader& nextLine)
{
    set = false;
    std::string line;
    std::string_view rest;
    // Symmetric: a word directly followed by ", " and the spacing.
    if (!nextLine(line) || !TakeKey(line, "Symmetric", rest))
        return false;
    // The word before the comma must be there and hold no blank; only "Yes" turns the flag on, and
    // another word means no.
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos || comma == 0)
        return false;
    const std::string_view word = rest.substr(0, comma);
    if (word.find_first_of(" \t") != std::string_view::npos)
        return false;
    const bool yes = word == "Yes";  // the line is read over below
    std::string_view number = rest.substr(comma + 1);
    int32_t spacing = 0;
    if (!ParseHex32(number, spacing))
        return false;
    // In the order top, bottom, left, right, the same as in Write.
    int32_t margins[4];
    if (!nextLine(line) || !TakeKey(line, "Margin", rest) || !ParseNumberList(rest, margins, 4, true))
        return false;
    int32_t image = 0;
    if (!nextLine(line) || !TakeKey(line, "Spacing", rest) || !ParseNumberList(rest, &image, 1, true))
        return false;
    int32_t utilization[2];
    // These are percentages and are read as decimal, unlike the lengths above.
    if (!nextLine(line) || !TakeKey(line, "Utilization", rest) || !ParseNumberList(rest, utilization, 2, false))
        return false;
    symmetric = yes;
    symmetricSpacing = spacing;
    topMargin = margins[0];
    bottomMargin = margins[1];
    leftMargin = margins[2];
    rightMargin = margins[3];
    imageSpacing = image;
    minUtilization = utilization[0];
    maxUtilization = utilization[1];
    set = true;
    // By now the values are stored and set is on, so a false from here means only that the closing
    // line was not found. The caller tells the two cases apart by set.
    return nextLine(line) && StripLead(line) == "$End";
}

// The order of these lines is fixed, because Read expects each key in its turn and gives up at the
// first that differs.
void tagPANELOPTPARMS::Write(std::string& out) const
{
    out += "\t$PanelOptParms\n";
    out += std::string("\t\tSymmetric\t") + YesNo(symmetric) + ", " + PanelHex(symmetricSpacing) + "\n";
    out += "\t\tMargin\t" + PanelHex(topMargin) + ", " + PanelHex(bottomMargin) + ", " + PanelHex(leftMargin) + ", " +
           PanelHex(rightMargin) + "\n";
    out += "\t\tSpacing\t" + PanelHex(imageSpacing) + "\n";
    out += "\t\tUtilization\t" + std::to_string(minUtilization) + ", " + std::to_string(maxUtilization) + "\n";
    out += "\t$End\n";
}

// ---------------------------------------------------------------------------------------
// the section

void SplitKeyWord(std::string& line, std::string& key)
{
    // Splits "Size\t64, 32" into the key "Size" and the line "64, 32". A line of one word leaves
    // the line empty.
    std::string_view rest = StripLead(line);
    const std::size_t end = rest.find_first_of(" \t");
    key.assign(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : StripLead(rest.substr(end + 1));
    // The view points into line itself, so a new string is built from it before line is
    // overwritten.
    line = std::string(rest);
}

// Takes one line and expects the keyword followed by a blank, so a longer word beginning with it
// is refused. With an empty keyword the line is just the value. Only "Yes" gives true; on a false
// return the flag is unchanged, although the line has been consumed.
bool ReadYesNo(const DesignLineReader& nextLine, std::string_view keyword, bool& flag)
{
    std::string line;
    if (!nextLine(line))
        return false;
    std::string_view rest = StripLead(line);
    if (rest.substr(0, keyword.size()) != keyword)
        return false;
    rest.remove_prefix(keyword.size());
    if (!keyword.empty() && (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')))
        return false;
    rest = StripBoth(rest);
    if (rest.empty())
        return false;
    const std::string_view word = rest.substr(0, rest.find_first_of(" \t"));
    flag = word == "Yes";
    return true;
}

std::string GetPathFileName(std::string_view path)
{
    // Both kinds of slash count as separators, the last one wins, and a path that ends in one
    // gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Reads keyed lines in any order until the section's own "$End" and returns true there. Keys it
// does not know are skipped. It returns false when the input ends first or a number pair does not
// parse; values stored up to that point stay in the record.
bool CPanelData::Read(const DesignLineReader& nextLine, const CApertureList* apertures)
{
    optParms.set = false;
    std::string line, key;
    while (nextLine(line)) {
        SplitKeyWord(line, key);
        const std::string_view value = StripBoth(line);
        if (key == "$End")
            return true;
        if (key == "Size" || key == "ToolingOffset" || key == "BorderOffset") {
            int32_t pair[2];
            // Both numbers are parsed before either is stored, so a bad line does not leave half a
            // pair behind.
            if (!ParseNumberList(value, pair, 2, true))
                return false;
            if (key == "Size") {
                sizeX = pair[0];
                sizeY = pair[1];
            } else if (key == "ToolingOffset") {
                toolingOffset = TPt<int>(pair[0], pair[1]);
            } else {
                borderOffset = TPt<int>(pair[0], pair[1]);
            }
        } else if (key == "Origin") {
            origin = PanelOriginFromName(value);
        } else if (key == "CreateBorder") {
            // Only an exact "No" turns the flag off; an empty or other word leaves it on.
            createBorder = value != "No";
        } else if (key == "UseBorder") {
            useBorder = value != "No";
        } else if (key == "$PanelOptParms") {
            // A broken block is passed over to its own "$End", so that the section reads on; an
            // "$End" at the line's start is the section's own (the block's is indented).
            std::string rest;
            bool atEnd = false;
            // Passes lines through while noting whether the last one was an "$End", because the
            // parameter block reports only success or failure and not where it stopped.
            const DesignLineReader watch = [&](std::string& l) {
                if (!nextLine(l))
                    return false;
                atEnd = StripBoth(l) == "$End";
                return true;
            };
            // Skips forward only when the block failed before its values were stored and its end
            // has not been consumed. Searching after a consumed "$End" would swallow the lines
            // that follow it.
            if (!optParms.Read(watch) && !optParms.set && !atEnd)
                while (nextLine(rest))
                    if (StripBoth(rest) == "$End") {
                        if (rest.front() == '$')
                            return true;
                        break;
                    }
        } else if (key == "$PanelLayerSets") {
            std::string text;
            // The nested text is gathered whole before it is parsed, so the section goes on after
            // the block's own end whatever the layer sets make of it. A block cut off by the end
            // of the file is still handed over before false is returned.
            const bool ok = CaptureLayerSets(nextLine, text);
            if (!layerSets)
                layerSets = std::make_unique<CPanelLyrSetList>();
            // A record that does not read is logged and left out; the section reads on.
            layerSets->Read(text, apertures);
            if (!ok)
                return false;
        }
    }
    return false;
}

// Read takes these keys in any order, so only the nesting matters: each "$" block must be closed
// by its own "$End". The end of the whole section is not written here. The optimiser block appears
// only when it has been set.
bool CPanelData::Write(std::string& out, const CLayerTable* table) const
{
    out += "\tSize\t" + PanelHex(sizeX) + ", " + PanelHex(sizeY) + "\n";
    out += "\tToolingOffset\t" + PanelHex(toolingOffset.x) + ", " + PanelHex(toolingOffset.y) + "\n";
    out += "\tBorderOffset\t" + PanelHex(borderOffset.x) + ", " + PanelHex(borderOffset.y) + "\n";
    out += std::string("\tCreateBorder\t") + YesNo(createBorder) + "\n";
    out += std::string("\tUseBorder\t") + YesNo(useBorder) + "\n";
    out += std::string("\tOrigin\t") + PanelOriginName(origin) + "\n";
    if (optParms.set)
        optParms.Write(out);
    if (layerSets) {
        out += "\t$PanelLayerSets\n";
        layerSets->Write(out, table);
        out += "\t$End\n";
    }
    return true;
}

bool CPanelData::IsEmptyForm() const
{
    // A default-made record is the yardstick, so a changed default needs no change here. The
    // images are not compared, and a record without a layer set list does not count as empty.
    const CPanelData fresh;
    return origin == fresh.origin && sizeX == fresh.sizeX && sizeY == fresh.sizeY &&
           toolingOffset == fresh.toolingOffset && borderOffset == fresh.borderOffset &&
           createBorder == fresh.createBorder && useBorder == fresh.useBorder && !optParms.set &&
           layerSets && layerSets->IsEmpty();
}

// ---------------------------------------------------------------------------------------
// layer mapping across images

void CopyImageLayerMapping(CLayerTable& design, const CPanelImage& image, int fromLayer, int toLayer)
{
    // Looks up which image layer now lies on fromLayer; a negative number means none does, and
    // there is nothing to copy.
    const int imageLayer = GetImageLayerNumber(image.LayerMap, &design, fromLayer);
    if (imageLayer < 0)
        return;
    // Changes the design's blocks, not the image that was passed in. Blocks are matched by name
    // against the image's file name, so each panel block of that file gets the same mapping.
    for (CBlock* block : design.GetBlocks())
        if (block && block->GetKind() == BLOCK_PANEL && block->GetName() == image.FileName)
            static_cast<CPanelBlock*>(block)->SetLayerMapping(toLayer, imageLayer);
}

void CopyPanelLayerMapping(CLayerTable& design, int fromLayer, int toLayer)
{
    const CPanelData* own = GetPanelData(design);
    if (!own)
        return;
    // Works from a temporary record filled from the design's panel blocks, so images are covered
    // whether or not the design's own record lists them, and that record is not altered. LoadFrom
    // makes sure the image list exists, so it can be used without a test.
    CPanelData copy;
    copy.LoadFrom(*own, design);
    for (const std::unique_ptr<CPanelImage>& image : *copy.images)
        CopyImageLayerMapping(design, *image, fromLayer, toLayer);
}
