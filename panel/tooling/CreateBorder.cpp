/*
 * Turns the data of one layer into a board outline: a polygon is chosen, stripped of its voids and
 * stored unfilled, with its cut-outs, on a layer typed as Border. Two searches find the polygon by
 * subtraction, one from a rectangle around the layer's data and one from the area of a given item.
 * Both hand their largest piece to BuildBorder, which makes the item and type changes inside one
 * undo frame. The dialog class only gathers, checks and stores settings; it calls no builder, and
 * ChosenPath tells which way the outline is to be obtained.
 */
#include "panel/tooling/CreateBorder.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/WindowPlacement.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kSection = "Settings";
// Layer numbers are stored 0-based, with -1 for a new destination, while the dialog texts show
// them plus one.
constexpr const char* kSourceKey = "CreateBorderSourceLayerNumber";
constexpr const char* kDestinationKey = "CreateBorderDestinationLayerNumber";
constexpr const char* kDcodeKey = "CreateBorderDCode";
constexpr const char* kPositionKey = "CreateBorderDialogPos";
// The panel generation's own items are no data to build a border from.
constexpr uint32_t kGeneratedItem = 0x40000;

PolyListMode DataMode()
{
    PolyListMode mode;
    mode.exclusion = kGeneratedItem;
    return mode;
}

// A layer retyped by a border: undo gives it its old type back. Named by layer identifier.
class CLayerTypeUndo final : public IUndoAction {
public:
    // The layer is looked up again at each undo or redo, so no pointer to it is kept; when the
    // identifier is no longer found, nothing happens.
    CLayerTypeUndo(uint32_t id, int before, int after) : m_id(id), m_before(before), m_after(after) {}
    void Undo() override { Set(m_before); }
    void Redo() override { Set(m_after); }

private:
    void Set(int type) const
    {
        if (CLayerTable* design = GetLayerTable())
            if (CLayer* layer = design->FindLayerById(m_id))
                layer->Type = type;
    }
    uint32_t m_id;
    int m_before, m_after;
};

void Retype(CLayer& layer, int type)
{
    // The record reads the old type from the layer, so it must be made before the assignment
    // below.
    UndoRecorder().AddActionUndoRecord(UNDO_ACTION_LAYER_TYPE, std::make_unique<CLayerTypeUndo>(layer.ID, layer.Type, type));
    layer.Type = type;
}

template <typename F>
void ForLiveBorderItems(CLayer& layer, F&& f)
{
    // Storage and slot count are tested on every pass, so a layer without storage is simply
    // skipped. Callers that delete items gather them first instead of deleting during this walk.
    for (int64_t k = 0; layer.HasStorage() && k < layer.GetSlotCount(); ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->item && slot->IsLive())
            f(*slot->item);
    }
}

double BoxArea(const TRct<int>& r)
{
    // The differences and the product are taken in double because 32 bits are soon exceeded: a box
    // of 100,000 by 100,000 already has an area of 10,000,000,000.
    return (static_cast<double>(r.x2) - r.x1) * (static_cast<double>(r.y2) - r.y1);
}

bool Inside(const TRct<int>& inner, const TRct<int>& outer)
{
    // Shared edges count as inside.
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// The area a polygon item encloses, without stroke width.
std::unique_ptr<CZandroPolyList> EnclosedArea(const CDbPoly& outline)
{
    // Works on a copy set to filled, so that the region covers the interior and the caller's item
    // keeps its own state.
    CDbPoly filled(outline);
    filled.SetRaster(true);
    return MakeRegionPolyList(filled);
}

int ParseInt(const std::string& text, int fallback)
{
    int v = 0;
    const char* b = text.data();
    // from_chars does not skip blanks itself. It stops at the first character that is no digit, so
    // "12 mm" gives 12, while "New", an empty text or a number too large for int gives the
    // fallback.
    while (*b == ' ')
        ++b;
    const auto [end, ec] = std::from_chars(b, text.data() + text.size(), v);
    return ec == std::errc() && end != b ? v : fallback;
}

// One undo frame, closed also when a failure passes through.
class CBorderUndoFrame {
public:
    CBorderUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CBorderUndoFrame() { UndoRecorder().EndUndoFrame("Create Border"); }
    CBorderUndoFrame(const CBorderUndoFrame&) = delete;
    CBorderUndoFrame& operator=(const CBorderUndoFrame&) = delete;
};

// Returns false in every case, so that a check in OnOK can show its refusal and leave in one
// statement.
bool Warn(const std::string& text)
{
    ShowMessage(MsgOk | MsgIconWarning, CCreateBorderDlg::kWarning, text);
    return false;
}

}  // namespace

tagCREATEBORDERPARAMS& CreateBorderParams()
{
    static CSessionValue<tagCREATEBORDERPARAMS> params(SessionTier::Domain, "panel.createBorder");
    return *params;
}

// ---- builders ----------------------------------------------------------------------------------

bool BuildBorder(CLayerTable& design, const CDbPoly& outline, int destination, int dcode, int source)
{
    CLayer* dest = design.IsValidLayer(destination, false) ? design.GetLayer(destination) : design.GetFreeLayer(true);
    CLayer* src = design.IsValidLayer(source, true) ? design.GetLayer(source) : nullptr;
    if (source == design.GetCount())
        src = design.GetWorkLayer();
    // Leaves before the undo frame is opened, so a refusal here records nothing.
    if (!dest)
        return false;
    // The outline may be an item of the source layer, which is emptied below when it is also the
    // destination; from here on only this copy is used.
    auto border = std::make_unique<CDbPoly>(outline);
    border->DeleteVoids();
    border->SetRaster(false);
    border->SetDCode(dcode);
    border->SetFlags(border->GetFlags() & ~kGeneratedItem);

    std::unique_ptr<CZandroPolyList> data, enclosed;
    if (src) {
        // The source polygons are collected before the design changes: with source and destination
        // the same layer, the deletion below would take them away, and the new border would
        // otherwise be among them.
        data = MakeWindowPolyList(*src, src->GetExtents(false), false, DataMode());
        if (data && !data->IsEmpty())
            enclosed = EnclosedArea(*border);
    }

    // Held in an optional so that it can be closed before the end of the function; when an
    // exception passes through, its destructor closes it instead.
    std::optional<CBorderUndoFrame> frame(std::in_place);
    if (dest == src) {
        // The items are gathered first and deleted afterwards, so the slot walk does not run over
        // a layer that is being changed.
        std::vector<CDbItem*> all;
        ForLiveBorderItems(*src, [&](CDbItem& item) { all.push_back(&item); });
        for (CDbItem* item : all)
            src->DeleteItem(item, true, false, true);
    }
    const TRct<int> box = border->GetPolyExtents();
    dest->AddItem(border.get(), SLOT_INDEXED, true, false);
    // Cut-outs: source shapes wholly inside the one enclosed polygon, clear of its edge.
    if (enclosed && enclosed->NumPolys() == 1 && data) {
        const CZandroPoly* edge = enclosed->GetFirstPoly();
        for (auto* n = data->GetFirst(); n; n = data->GetNext(n)) {
            CZandroPoly* piece = n->Obj();
            if (!piece)
                continue;
            std::unique_ptr<CDbPoly> cut = PolyToPolyItem(piece);
            if (!cut)
                continue;
            cut->DeleteVoids();
            // A cheap box test that drops shapes reaching outside the border before the edge
            // distance is measured.
            if (!Inside(cut->GetPolyExtents(), box))
                continue;
            CZandroPt a, b;
            // Voids are dropped so that the outer contour alone is measured against the border's
            // edge. Only a negative distance lets the shape through; zero or more skips it.
            CZandroPolyList outer(*piece);
            outer.DeleteVoids();
            const CZandroPoly* solid = outer.GetFirstPoly();
            if (!solid || edge->DistEdge2Edge(*solid, a, b) >= 0)
                continue;
            cut->SetRaster(false);
            cut->SetDCode(dcode);
            cut->SetFlags(0);
            dest->AddItem(cut.get(), SLOT_INDEXED, true, false);
        }
    }
    // A destination that is already the Border layer causes no retyping. Otherwise each other
    // Border layer loses its type before the destination gets it, all within the frame, so one
    // undo restores the types together with the items.
    if (dest->Type != LT_BORDER) {
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* old = design.GetLayer(i); old && old != dest && old->Type == LT_BORDER)
                Retype(*old, LT_UNDEFINED);
        Retype(*dest, LT_BORDER);
    }
    // Closes the undo frame before the layer is shown, so the visibility change is not part of it.
    frame.reset();
    if (dest->Visibility == 0)
        dest->SetVisible(1, true);
    return true;
}

// Subtracts the layer's data from a rectangle somewhat larger than its extents and takes the
// largest piece left. The margin leaves a band around the data, so the space outside a closed
// outline is a piece separate from the space inside; a gap in the outline would join the two.
bool CreateBorderFromLayer(CLayerTable& design, int source, int destination, int dcode)
{
    CLayer* src = design.IsValidLayer(source, false) ? design.GetLayer(source) : nullptr;
    if (!src)
        return false;
    const TRct<int> e = src->GetExtents(false);
    // Computed in 64 bits, because extents within 100 units of the int limits would overflow; such
    // a layer is refused.
    const int64_t x1 = static_cast<int64_t>(e.x1) - 100, y1 = static_cast<int64_t>(e.y1) - 100;
    const int64_t x2 = static_cast<int64_t>(e.x2) + 100, y2 = static_cast<int64_t>(e.y2) + 100;
    if (x1 < INT32_MIN || y1 < INT32_MIN || x2 > INT32_MAX || y2 > INT32_MAX)
        return false;
    CDbPoly region(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
    std::unique_ptr<CZandroPolyList> area = EnclosedArea(region);
    std::unique_ptr<CZandroPolyList> data = MakePolyList(*src, DataMode(), false, 0);
    if (!area || area->IsEmpty())
        return false;
    // Without data there is nothing to bound a region, so the result stays null and no border is
    // made.
    std::unique_ptr<CZandroPolyList> free(data && !data->IsEmpty() ? area->Subtract(data.get(), 4) : nullptr);
    if (!free)
        return false;
    std::vector<std::unique_ptr<CDbItem>> pieces;
    PolyListToItems(pieces, free.get());
    const CDbPoly* best = nullptr;
    double bestArea = 0;
    for (const auto& p : pieces) {
        const auto* poly = dynamic_cast<const CDbPoly*>(p.get());
        // Pieces below 50 units are slivers of the fill, not a board.
        if (!poly || poly->IsClear() || BoxArea(poly->GetPolyExtents()) < 50.0 * 50.0)
            continue;
        // The first acceptable piece is taken whatever its area; after that only a strictly larger
        // one replaces it, so the earlier of two equals wins. The pointer borrows from pieces,
        // which must live until BuildBorder has made its copy.
        if (const double a = poly->GetArea(); !best || a > bestArea) {
            best = poly;
            bestArea = a;
        }
    }
    return best && BuildBorder(design, *best, destination, dcode, source);
}

namespace {

bool BorderFromOutline(CLayerTable& design, const CDbPoly& outline, int source, int destination, int dcode)
{
    CLayer* src = design.IsValidLayer(source, false) ? design.GetLayer(source) : nullptr;
    if (!src)
        return false;
    std::unique_ptr<CZandroPolyList> enclosed = EnclosedArea(outline);
    if (!enclosed || enclosed->IsEmpty())
        return false;
    // The outline itself is left out, since subtracting it would cut its own shape from the area
    // it encloses.
    std::unique_ptr<CZandroPolyList> others = MakePolyListExcept(*src, &outline, DataMode(), false, 0);
    if (!others || others->IsEmpty())
        return false;
    std::unique_ptr<CZandroPolyList> difference(enclosed->Subtract(others.get(), 4));
    if (!difference || difference->IsEmpty())
        return false;
    std::vector<std::unique_ptr<CDbItem>> pieces;
    PolyListToItems(pieces, difference.get());
    const CDbPoly* best = nullptr;
    double bestArea = 0;
    for (const auto& p : pieces)
        if (const auto* poly = dynamic_cast<const CDbPoly*>(p.get()))
            if (const double a = BoxArea(poly->GetPolyExtents()); a > bestArea) {
                best = poly;
                bestArea = a;
            }
    return best && BuildBorder(design, *best, destination, dcode, source);
}

}  // namespace

bool CreateBorderFromOutline(CLayerTable& design, const CDbPoly& outline, int source, int destination, int dcode)
{
    // Esc ends a long subtraction; what failed is reported once, the design keeps what was done.
    BeginAbortCheck(true);
    // Set only when BorderFromOutline returns, so a run ended midway reports false even if part of
    // the border was already added.
    bool built = false;
    RunWithStandardCatch("create border",
                         [&] { built = BorderFromOutline(design, outline, source, destination, dcode); });
    EndAbortCheck();
    return built;
}

// ---- dialog ------------------------------------------------------------------------------------

CCreateBorderDlg::CCreateBorderDlg(CLayerTable& design) : m_design(design)
{
    m_source = ProfileGetInt(kSection, kSourceKey, -1);
    m_destination = ProfileGetInt(kSection, kDestinationKey, -1);
    m_dcode = ProfileGetInt(kSection, kDcodeKey, -1);
    // The search covers the numbered layers only. When none has data the stored number stays, and
    // OnOK refuses it later.
    if (!ValidSource(m_source))
        for (int i = 0; i < design.GetCount(); ++i)
            if (ValidSource(i)) {
                m_source = i;
                break;
            }
    // An existing Border layer takes precedence over the stored destination.
    if (const int border = design.FindLayerNumberByType(LT_BORDER); border >= 0)
        m_destination = border;
    if (m_destination != -1 && !design.IsValidLayer(m_destination, false))
        m_destination = -1;
    CApertureList* apertures = design.GetApertureList();
    if (!apertures || !apertures->IsDefined(m_dcode))
        m_dcode = GetDesignEnv().CurrentDcode;
    SourceText = std::to_string(m_source + 1);
    DestinationText = m_destination < 0 ? "New" : std::to_string(m_destination + 1);
    DcodeText = std::to_string(m_dcode);
    // Comes last because it searches the source layer settled above.
    FindOutline();
}

bool CCreateBorderDlg::ValidSource(int layer) const
{
    if (!m_design.IsValidLayer(layer, true))
        return false;
    // The number equal to the layer count stands for the work layer.
    CLayer* l = layer == m_design.GetCount() ? m_design.GetWorkLayer() : m_design.GetLayer(layer);
    return l && !l->IsEmpty(true);
}

void CCreateBorderDlg::FindOutline()
{
    m_outline = nullptr;
    CLayer* layer = m_design.IsValidLayer(m_source, false) ? m_design.GetLayer(m_source) : nullptr;
    if (layer) {
        // Starting at the threshold makes one comparison do both jobs. On a layer of 1,000 by 800
        // it is 480,000: a polygon of 900 by 700 passes with 630,000 and becomes the new mark to
        // beat, while one of exactly 480,000 does not.
        double best = 0.6 * BoxArea(layer->GetExtents(false));
        ForLiveBorderItems(*layer, [&](CDbItem& item) {
            auto* poly = dynamic_cast<CDbPoly*>(&item);
            if (!poly || poly->IsRaster())
                return;
            if (const double a = BoxArea(item.GetExtents()); a > best) {
                best = a;
                m_outline = poly;
            }
        });
    }
    UseSelectedOutline = m_outline != nullptr;
    if (m_outline)
        SelectExistingOutline = false;
}

void CCreateBorderDlg::ChooseSource(int layer)
{
    // Choosing the same layer again keeps the switches as the user set them; a new search would
    // reset them.
    if (layer == m_source)
        return;
    m_source = layer;
    SourceText = std::to_string(layer + 1);
    FindOutline();
}

void CCreateBorderDlg::SetUseSelectedOutline(bool on)
{
    // Cannot be turned on without an outline. The two switches exclude each other, but both may be
    // off, which means the layer's data is used.
    UseSelectedOutline = on && m_outline;
    if (UseSelectedOutline)
        SelectExistingOutline = false;
}

void CCreateBorderDlg::SetSelectExistingOutline(bool on)
{
    SelectExistingOutline = on;
    if (on)
        UseSelectedOutline = false;
}

// Works from the texts and writes the members and the profile only after every check and the
// question have passed, so a refusal or Cancel leaves the earlier values in place.
bool CCreateBorderDlg::OnOK()
{
    const int dcode = ParseInt(DcodeText, -1);
    CApertureList* apertures = m_design.GetApertureList();
    if (!apertures || !apertures->IsDefined(dcode))
        return Warn("The border DCode (" + std::to_string(dcode) + ") is not valid, it must be a defined DCode.");
    const int shape = apertures->GetShape(dcode);
    if (shape != ApShapeRound && shape != ApShapeSquare && shape != ApShapeRectangle)
        return Warn("The border DCode (" + std::to_string(dcode) +
                    ") is not valid, it must a round, square, or rectangle.");
    // Refused only when both sizes are 0; one nonzero size is enough.
    if (apertures->GetWidth(dcode) == 0 && apertures->GetHeight(dcode) == 0)
        return Warn("The border DCode (" + std::to_string(dcode) + ") does not have a size.");
    const int source = ParseInt(SourceText, 0) - 1;
    if (!ValidSource(source))
        return Warn("The source layer (" + std::to_string(source + 1) +
                    ") is not valid: it must be an existing layer with data.");
    // "New" is no number and parses as 0, giving -1; "3" gives layer 2. A number that names no
    // layer also becomes -1, a new layer.
    int destination = ParseInt(DestinationText, 0) - 1;
    if (destination != -1 && !m_design.IsValidLayer(destination, false))
        destination = -1;
    if (const int border = m_design.FindLayerNumberByType(LT_BORDER); border >= 0 && border != destination) {
        const std::string question =
            destination < 0
                ? "A new layer has been specified as the destination layer but a border layer already exists, the "
                  "existing border layer (" +
                      std::to_string(border + 1) + ") will be retyped to \"Other\"."
                : "The destination layer (" + std::to_string(destination + 1) +
                      ") is not the same as the existing border layer (" + std::to_string(border + 1) +
                      "), the existing border layer will be retyped to \"Other\".";
        if (ShowMessage(MsgOkCancel | MsgIconWarning, kWarning, question) != IdOk)
            return false;
    }
    m_dcode = dcode;
    m_source = source;
    m_destination = destination;
    if (WindowRect)
        ProfilePutString(kSection, kPositionKey, FormatDialogRect(*WindowRect).c_str());
    ProfilePutInt(kSection, kSourceKey, source);
    ProfilePutInt(kSection, kDestinationKey, destination);
    ProfilePutInt(kSection, kDcodeKey, dcode);
    return true;
}

std::optional<std::array<int, 4>> CCreateBorderDlg::StoredWindowRect()
{
    return ParseDialogRect(ProfileGetString(kSection, kPositionKey));
}

CCreateBorderDlg::Path CCreateBorderDlg::ChosenPath() const
{
    if (UseSelectedOutline && m_outline)
        return Path::SelectedOutline;
    if (SelectExistingOutline)
        return Path::PickOutline;
    return Path::LayerData;
}
