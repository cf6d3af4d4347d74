/*
 * Turns text, arrows and scratch drawings into layer items and custom apertures. A caller draws on
 * a CDocScratchLayer with a CDocPen, then MakeDocAperture condenses that layer into one aperture
 * at a D-code, looking for an equal definition so that repeated drawings don't pile up copies.
 * DeleteDocAperture undoes this but keeps a definition that other apertures still use. The scratch
 * layer and pen clean up in their destructors, so the drawing must be converted while they are
 * alive.
 */
#include "docgraphics/DocText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/ApPorts.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "commands/edit/AddText.h"
#include "core/TRct.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/Text.h"
#include "libs/polygon/ZandroPoly.h"

std::vector<std::string> DocTextLines(std::string_view text)
{
    // Starting with one empty line means that empty text still yields a line, and text ending in a
    // break yields an empty last one. For example "A", CR LF, "B", a typed backslash and n, then
    // "C" gives A, B and C.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

tagDOCTEXTSIZE MeasureDocText(const std::vector<std::string>& lines, const tagTEXT& settings)
{
    tagTEXT flat = settings;
    flat.Rotate = 0;
    flat.Mirror = 0;
    const tagTEXTMEASURE m = MeasureTextLines(lines, flat, true);
    tagDOCTEXTSIZE size;
    // The ceiling is half the int range, so the sum of two such sizes still fits an int.
    size.width = static_cast<int>(std::clamp<long>(m.width, 0, 0x3FFFFFFF));
    size.height = static_cast<int>(std::clamp<long>(m.height, 0, 0x3FFFFFFF));
    size.first = m.corners[0];
    if (settings.FontType == TEXT_FONT_TRUETYPE && !lines.empty() && !lines.back().empty()) {
        const tagTEXTMEASURE last = MeasureTextLines({lines.back()}, flat, false);
        size.lastCharWidth = static_cast<int>(last.width / static_cast<long>(lines.back().size()));
    }
    return size;
}

bool AddDocText(CLayer& layer, const TPt<int>& at, const std::vector<std::string>& lines, const tagTEXT& settings,
                int pen)
{
    // A scratch layer borrowed from an NC layer's number would make drilled text; strokes only.
    if (layer.IsNCLayer())
        return false;
    return AddTextAt(layer, at, lines, settings, pen, 0, false);
}

CDocScratchLayer::CDocScratchLayer(CLayerTable& table) : m_layer(std::make_unique<CLayer>(LF_TEMPORARY, &table, 0))
{
    m_layer->Type = LT_DRAWING;
    m_layer->Init(false);
}

CDocScratchLayer::~CDocScratchLayer() { m_layer->Clear(true); }

CDocPen::CDocPen(CApertureList& list, int diameter) : m_list(list)
{
    m_dcode = list.AddHiddenShape(ApShapeRound, std::max(diameter, 1), 0, ApTypeThruHole, 0, false);
}

CDocPen::~CDocPen()
{
    if (m_dcode > 0)
        m_list.DeleteDCode(m_dcode, true);
}

std::string_view DocNamePrefix(std::string_view name)
{
    // The result points into the constant table and not into name, so it outlives the string
    // passed in.
    for (const char* p : kDocNamePrefixes) {
        const std::string_view prefix(p);
        if (name.substr(0, prefix.size()) == prefix)
            return prefix;
    }
    return {};
}

namespace {

constexpr int kShareTolerance = 10;

std::unique_ptr<CZandroPolyList> OutlineOf(const CCustomAp& def)
{
    return std::unique_ptr<CZandroPolyList>(def.graphic ? def.graphic->MakePolyList() : nullptr);
}

}  // namespace

int FindSameDocCustom(CApertureList& list, int index, bool internal)
{
    const CCustomAp* def = list.GetCustomApAt(index);
    if (!def || !def->graphic)
        return -1;
    const std::string_view prefix = DocNamePrefix(def->name);
    if (prefix.empty())
        return -1;
    const std::unique_ptr<CZandroPolyList> outline = OutlineOf(*def);
    if (!outline || outline->IsEmpty())
        return -1;
    // Cheap tests run first: flag and family, then extents. Only a candidate that passes them has
    // its outline built and compared.
    const TRct<int> extents = def->graphic->GetExtents();
    for (int k = 0; k < list.GetCustomApCount(); ++k) {
        const CCustomAp* other = list.GetCustomApAt(k);
        if (k == index || !other || !other->graphic)
            continue;
        if (((other->flags & kDocDefInternal) != 0) != internal || DocNamePrefix(other->name) != prefix)
            continue;
        if (!other->graphic->GetExtents().EqualWithin(extents, kShareTolerance))
            continue;
        const std::unique_ptr<CZandroPolyList> theirs = OutlineOf(*other);
        int rotation = 0;
        // A match that needs turning is refused, because the aperture keeps its own rotation and
        // would then be drawn at the wrong angle.
        if (theirs && AperturePolygons().ComparePolyLists(*outline, *theirs, kShareTolerance, rotation) &&
            rotation == 0)
            return k;
    }
    return -1;
}

int MakeDocAperture(CLayerTable& table, CLayer& scratch, int d, std::string_view name, int rotation,
                    TPt<int>& origin, bool live)
{
    CApertureList* list = table.GetApertureList();
    if (!list)
        return -1;
    if (d <= 0 || list->GetAt(d))
        d = live ? list->GetFreeHiddenDCode() : list->GetFreeDCode();
    if (d <= 0)
        return -1;
    CLayerShapes shapes(scratch);
    const uint32_t options = list->GetOptions();
    // The extra option bit holds for the creation call alone; the list gets its former options
    // back before the result is checked.
    list->SetOptions(options | 4);
    const int made = live ? CreateHiddenCustomFromLayer(shapes, *list, name, d, &origin, false)
                          : CreateCustomApFromLayer(shapes, *list, name, d, &origin, false);
    list->SetOptions(options);
    auto* custom = made > 0 ? dynamic_cast<CApCustom*>(list->GetAt(made)) : nullptr;
    if (!custom)
        return -1;
    d = made;
    custom->SetRotation(rotation);
    const int own = custom->GetDefinitionIndex();
    const int shared = FindSameDocCustom(*list, own, live);
    if (shared >= 0) {
        // The aperture is pointed at the shared definition before its own is deleted, so it is not
        // left referring to a deleted one.
        custom->SetCustomAp(shared);
        list->DeleteCustomAp(own);
        // A user aperture equal to this one makes the new D-code redundant, so d is given up and
        // custom is fetched again for the D-code that takes over.
        if (!live)
            for (int u = kFirstUserDCode; u <= kLastUserDCode; ++u)
                if (u != d && list->GetAt(u) && list->GetAt(u)->IsEqual(*custom)) {
                    list->DeleteDCode(d, false);
                    d = u;
                    custom = dynamic_cast<CApCustom*>(list->GetAt(d));
                    break;
                }
    }
    if (live && custom) {
        // A live definition ends up with both 0x200 and 0x8 set. FindSameDocCustom tests the 0x8,
        // so live and permanent drawings don't share definitions.
        custom->SetFlag(kDocApFlag);
        if (CCustomAp* def = list->GetCustomApAt(custom->GetDefinitionIndex()))
            def->flags |= kDocApFlag | kDocDefInternal;
    }
    return d;
}

void DeleteDocAperture(CApertureList& list, int d)
{
    const auto* custom = dynamic_cast<const CApCustom*>(list.GetAt(d));
    if (!custom) {
        if (list.GetAt(d))
            list.DeleteDCode(d, false);
        return;
    }
    // The index is read while the aperture still exists, and the users are gathered after it is
    // gone so that it doesn't count itself.
    const int index = custom->GetDefinitionIndex();
    list.DeleteDCode(d, false);
    std::vector<int> users;
    list.DCodesUsingCustomAp(users, index);
    if (users.empty() && list.GetCustomApAt(index))
        list.DeleteCustomAp(index);
}

std::vector<TPt<int>> ArrowHead(const TPt<int>& tail, const TPt<int>& tip, int length, int width)
{
    // For a tail at (0,0), a tip at (100,0), length 20 and width 10, the base centre is (80,0) and
    // the back corners are (80,5) and (80,-5).
    const double dx = static_cast<double>(tip.x) - tail.x;
    const double dy = static_cast<double>(tip.y) - tail.y;
    const double n = std::hypot(dx, dy);
    if (n <= 0)
        return {tip};
    const double ux = dx / n, uy = dy / n;
    const double bx = tip.x - ux * length, by = tip.y - uy * length;
    const double half = width / 2.0;
    auto at = [](double x, double y) { return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))); };
    return {tip, at(bx - uy * half, by + ux * half), at(bx + uy * half, by - ux * half)};
}

bool AddArrow(CLayer& layer, const TPt<int>& tail, const TPt<int>& tip, int length, int width, int pen)
{
    if (!layer.AddDraw(tail, tip, pen, 0, 0, 0, false))
        return false;
    const std::vector<TPt<int>> head = ArrowHead(tail, tip, length, width);
    // Equal end points give a head of one point, so just the shaft is drawn and that counts as
    // success.
    if (head.size() < 3)
        return true;
    const TPt<int> ring[4] = {head[0], head[1], head[2], head[0]};
    CDbPoly poly(CPolygon(ring, 4));
    return layer.AddItem(&poly, SLOT_INDEXED, false, false);
}

TRct<int> DocItemExtents(const CDbItem& item)
{
    const bool was = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    const TRct<int> e = item.GetExtents();
    SetTrueSizeExtents(was);
    return e;
}
