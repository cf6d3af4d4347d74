/*
 * Finds the filled polygons that lie on a board layer around a placed part and carries them back
 * into the coordinates of its footprint. The dialog class checks the source layer, lists the part
 * instances that have such polygons and remembers the chosen one. CollectPartPolygons then gathers
 * the polygons of a part, and PlaceStepInFootPrint returns moved copies of them. Layer numbers are
 * counted from 1 in the dialog's text and from 0 elsewhere.
 */
#include "stencil/dialogs/ImportStep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kImportSection = "Paste Page Settings";
constexpr const char* kImportLayerKey = "Import Step Source Layer";

void ImportStepBox(const std::string& text)
{
    MessageRequest r;
    r.caption = "Import Step Area";
    r.text = text;
    r.buttons = MsgButtons::Ok;
    r.icon = MsgIcon::Warning;
    UiPort().MessageBox(r);
}

bool IsSourceLayerType(int type)
{
    switch (type) {
    case LT_TOP:
    case LT_INNER:
    case LT_BOTTOM:
    case LT_SILK_TOP:
    case LT_SILK_BOT:
    case LT_MASK_TOP:
    case LT_MASK_BOT:
    case LT_PASTE_TOP:
    case LT_PASTE_BOT:
    case LT_UNDEFINED:
        return true;
    default:
        return false;
    }
}

// The filled polygons of a layer that are not deleted.
std::vector<CDbPoly*> LayerPolygons(const CLayerTable& design, int index)
{
    std::vector<CDbPoly*> out;
    if (!design.IsValidLayer(index, false))
        return out;
    CLayer* layer = design.GetLayer(index);
    if (!layer)
        return out;
    // The layer keeps its own browse position, so it has to be reset before BrowseNext can start
    // from the beginning.
    layer->ResetBrowser(false);
    for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
        if (item->GetType() == ITEM_POLY)
            if (auto* poly = dynamic_cast<CDbPoly*>(item); poly && poly->IsRaster())
                out.push_back(poly);
    return out;
}

// Uses the part's own extents when it has them and computes them otherwise. False means that both
// came out empty, so the part has no area to search.
bool PartBox(const CPartBlock& part, TRct<int>& box)
{
    if (part.GetExtents(box) && !box.IsEmpty())
        return true;
    box = ComputePartExtents(part);
    return !box.IsEmpty();
}

void InstancePolygons(const std::vector<CDbPoly*>& layer, const TRct<int>& box, std::vector<CDbPoly*>& list)
{
    for (CDbPoly* poly : layer) {
        const TRct<int> e = poly->GetExtents();
        // Inside or crossing the part's box.
        if (e.x1 <= box.x2 && e.x2 >= box.x1 && e.y1 <= box.y2 && e.y2 >= box.y1)
            list.push_back(poly);
    }
}

// Orders by refDes without regard to case. The characters are taken as unsigned because tolower is
// undefined for negative values.
bool LessText(const ImportStepEntry& a, const ImportStepEntry& b)
{
    return std::lexicographical_compare(a.refDes.begin(), a.refDes.end(), b.refDes.begin(), b.refDes.end(),
                                        [](unsigned char x, unsigned char y) {
                                            return std::tolower(x) < std::tolower(y);
                                        });
}

// The part's placement without its location: the implicit bottom mirror, then its own transform.
TPt<int> PlacementLinear(const CPartBlock& part, TPt<int> v)
{
    // The mirror must come before the part's own transform; after a rotation it would act across a
    // different axis of the part.
    if (!part.Top && DesignMirrorsBottomImplicitly(PartDesign(part)))
        v.x = -v.x;
    CTransform t(TPt<int>(0, 0), 0, part.Placement.GetMirrorX(), part.Placement.GetMirrorY());
    t.SetAngleWord(part.Placement.GetAngleWord());
    t.Transform(v);
    return v;
}

// The voids get the same transform as the outline, or the holes would no longer sit where they
// belong.
void TransformContours(CDbPoly& poly, const CTransform& t)
{
    if (CPolygon* outline = poly.GetOutline())
        outline->Transform(t);
    if (auto* voids = poly.GetVoids())
        for (auto& v : *voids)
            v->Transform(t);
}

}  // namespace

bool IsStepSourceLayer(const CLayerTable& design, int index)
{
    if (!design.IsValidLayer(index, false))
        return false;
    const CLayer* layer = design.GetLayer(index);
    return layer && !layer->IsEmpty(true) && IsSourceLayerType(layer->Type);
}

// Gives -1 when no layer qualifies, which SetUp shows as layer 0.
int LowestStepSourceLayer(const CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (IsStepSourceLayer(design, i))
            return i;
    return -1;
}

// The list is emptied first, so a false result, for a part without a box or without polygons,
// leaves it empty.
bool CollectPartPolygons(const CLayerTable& design, const CPartBlock& part, int index, std::vector<CDbPoly*>& list)
{
    list.clear();
    TRct<int> box;
    if (!PartBox(part, box))
        return false;
    InstancePolygons(LayerPolygons(design, index), box, list);
    return !list.empty();
}

std::vector<std::unique_ptr<CDbPoly>> PlaceStepInFootPrint(const CPartBlock& part, const CFootPrint& footprint,
                                                           const std::vector<CDbPoly*>& polygons)
{
    std::vector<std::unique_ptr<CDbPoly>> out;
    // The work is done on copies; the design's polygons stay where they are.
    for (const CDbPoly* p : polygons)
        out.push_back(std::make_unique<CDbPoly>(*p));
    // Without a pin there is no reference point, so the copies keep their board coordinates.
    if (footprint.GetPinCount() == 0)
        return out;
    const TPt<int> pin = footprint.pins.front().GetLocation(true);
    TPt<int> board;
    // The first pin ties the two coordinate systems together. Its pad location on the board is
    // preferred; failing that, it is worked out from the part's placement.
    if (!PartPinPadLocation(part, 0, board)) {
        board = PlacementLinear(part, pin);
        board = TPt<int>(board.x + part.Location.x, board.y + part.Location.y);
    }
    const TPt<int> e1 = PlacementLinear(part, TPt<int>(1000000, 0));
    const TPt<int> e2 = PlacementLinear(part, TPt<int>(0, 1000000));
    // The sign of the cross product of the two transformed axes tells a reflection from a
    // rotation. A plain x mirror gives (-1000000, 0) and (0, 1000000), so the product is negative.
    const bool mirrored = static_cast<long long>(e1.x) * e2.y - static_cast<long long>(e1.y) * e2.x < 0;
    for (auto& poly : out) {
        // Mirror and transform act about the origin, so the board pin is moved there first and the
        // result is moved out to the footprint's pin last.
        if (mirrored) {
            // A reflection is its own inverse: placing again about the pin undoes it.
            poly->Offset(TPt<int>(-board.x, -board.y));
            if (!part.Top && DesignMirrorsBottomImplicitly(PartDesign(part)))
                poly->Mirror(TPt<int>(0, 0));
            CTransform t(TPt<int>(0, 0), 0, part.Placement.GetMirrorX(), part.Placement.GetMirrorY());
            t.SetAngleWord(part.Placement.GetAngleWord());
            TransformContours(*poly, t);
            poly->Offset(pin);
            continue;
        }
        // The angle is in thousandths of a degree. An x axis that lands on (0, 1000000) gives
        // 90000, so the polygon is turned back by -90000 about the board pin.
        const int angle = static_cast<int>(std::lround(std::atan2(static_cast<double>(e1.y), static_cast<double>(e1.x)) *
                                                       180000.0 / 3.14159265358979323846));
        if (angle != 0)
            poly->Rotate(-angle, board);
        poly->Offset(TPt<int>(pin.x - board.x, pin.y - board.y));
    }
    return out;
}

CImportStepDlg::CImportStepDlg(CLayerTable& design, CFootPrint& footprint, CDevice* device)
    : m_design(design), m_footprint(footprint), m_device(device)
{
}

// Starts from the stored layer if it still qualifies, else from the lowest that does. The list is
// filled quietly, so opening brings no message about missing polygons.
void CImportStepDlg::SetUp()
{
    int index = AppSettings().GetInt(kImportSection, kImportLayerKey, -1);
    if (!IsStepSourceLayer(m_design, index))
        index = LowestStepSourceLayer(m_design);
    m_layerText = std::to_string(index + 1);
    FillPartInstances(index, true);
}

// Reads the leading number of the text, so "12" gives 12. Text without one, or a value out of
// range, gives 0, which callers turn into the invalid index -1.
int CImportStepDlg::SourceLayerNumber() const
{
    char* end = nullptr;
    const long n = std::strtol(m_layerText.c_str(), &end, 10);
    if (end == m_layerText.c_str() || n < 0 || n > 1000000)
        return 0;
    return static_cast<int>(n);
}

// Rebuilds the list of instances. An unsuitable layer leaves it empty with nothing selected.
void CImportStepDlg::FillPartInstances(int index, bool quiet)
{
    m_entries.clear();
    m_selection = -1;
    if (!IsStepSourceLayer(m_design, index))
        return;
    // The layer is browsed once here, and the result is then tested against each part's box.
    const std::vector<CDbPoly*> polygons = LayerPolygons(m_design, index);
    for (CPartBlock* part : m_design.GetPartBlocks()) {
        if (!part || static_cast<int>(part->FootPrintId) != m_footprint.number)
            continue;
        if (m_device && static_cast<int>(part->DeviceId) != m_device->number)
            continue;
        TRct<int> box;
        if (!PartBox(*part, box))
            continue;
        std::vector<CDbPoly*> found;
        InstancePolygons(polygons, box, found);
        if (!found.empty())
            m_entries.push_back({part->GetRefDes(), part});
    }
    if (m_entries.empty()) {
        if (!quiet)
            ImportStepBox("No polygons on layer " + std::to_string(index + 1) + " for any instance of " +
                          (m_device ? "device " + m_device->name : "footprint " + m_footprint.name));
        // The placeholder has a null part, so choosing it yields no part.
        m_entries.push_back({"<None>", nullptr});
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), LessText);
    // Selecting waits until after the sort, since the entry refers to a position in the sorted
    // list.
    Select(0);
}

void CImportStepDlg::PickLayer(int number)
{
    m_layerText = std::to_string(number);
    FillPartInstances(number - 1, false);
}

void CImportStepDlg::Select(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_entries.size()))
        return;
    m_selection = entry;
    m_chosen = m_entries[static_cast<size_t>(entry)].part;
}

// Refuses to close on an unsuitable layer, and nothing is stored then. Otherwise it saves the
// index counted from 0, as SetUp reads it.
bool CImportStepDlg::Ok()
{
    const int index = SourceLayerNumber() - 1;
    if (!IsStepSourceLayer(m_design, index)) {
        ImportStepBox("Invalid source layer, dialog can not be OKed.");
        return false;
    }
    AppSettings().PutInt(kImportSection, kImportLayerKey, index);
    // Null when nothing or the placeholder is selected, so the caller must be ready for no part.
    m_chosen = m_selection >= 0 ? m_entries[static_cast<size_t>(m_selection)].part : nullptr;
    return true;
}
