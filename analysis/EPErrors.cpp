// The embedded-passive errors: records, layers, highlight and the hand-over of their fixes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisView.h"
#include "analysis/EPFix.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "analysis/MarkerLayer.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

// Answers while no fixer is installed. Fix returns the state the error already has, so
// CEPError::Fix stores the same value back.
class CNoEPFix final : public IEPFix {
public:
    int Fix(CEPError& error) override { return error.GetFixState(); }
    void FixUndone(CEPError&) override {}
};

// constinit rules out run-time initialisation, so the port is usable from the static initialisers
// of other files, whatever their order.
constinit TPort<IEPFix, CNoEPFix> epFixPort;

// One layer for the marks of every passive error: made by the first mark, dropped with the last.
CMarkerLayer& SharedMarks()
{
    // The object is not deleted, so errors destroyed during program exit can still erase their
    // marks through it.
    static CMarkerLayer* const marks = new CMarkerLayer;
    return *marks;
}

CLayer* LayerWithId(int32_t id)
{
    // Id 0 means "no layer" in the records, so it is not looked up.
    CLayerTable* table = GetLayerTable();
    return table && id != 0 ? table->FindLayerById(static_cast<uint32_t>(id)) : nullptr;
}

int NumberOf(const CLayer* layer)
{
    // Gives -1 without a table or a layer. FormatData adds 1 when it shows the number, so 0 stands
    // for "none" there.
    CLayerTable* table = GetLayerTable();
    return table && layer ? table->LayerNumberFromId(layer->ID) : -1;
}

// Reads the next field into the value only when it is there.
void NextKept(CDrcFieldReader& in, int32_t& value)
{
    // Reads into a local first, so a missing field leaves the caller's value as the default.
    int32_t read = 0;
    if (in.Next('x', read))
        value = read;
}

std::string Hex(int32_t v) { return DrcPrinted("%x", DrcHex(v)); }

// The marks are deleted before the list is cleared, and the layer is dropped last, since marks of
// other errors may still be on it.
void EraseMarks(std::vector<CDbItem*>& marks)
{
    if (CLayer* layer = marks.empty() ? nullptr : SharedMarks().Get(false))
        for (CDbItem* mark : marks)
            layer->DeleteItem(mark, false, false, true);
    marks.clear();
    SharedMarks().DropIfEmpty();
}

}  // namespace

IEPFix::~IEPFix() = default;

void SetEPFix(IEPFix* fix) { epFixPort.Install(fix); }

const CLayer* PassiveHighlightLayer() { return SharedMarks().Get(false); }

// Without an item the error keeps fix state 0 and its reference and extents stay unset.
CEPError::CEPError(int type, CDbItem* resistor) : CRefError(type)
{
    m_fixState = 0;
    if (!resistor)
        return;
    SetAnalysisItemRefFromItem(item, resistor);
    TRct<int> r = resistor->GetExtents();
    // A flash grows by an eighth of its aperture's larger side: 80 by 40 gives 10. Other item
    // types get 0.
    int grow = 0;
    if (resistor->GetType() == ITEM_FLASH)
        if (const CAperture* ap = static_cast<const CDbGerber*>(resistor)->GetItemAperture())
            grow = std::max(ap->GetWidth(), ap->GetHeight()) / 8;
    // An empty box is left alone, since growing it could turn it into a real one.
    if (!r.IsEmpty())
        r.Inflate(grow);
    SetExtents(r);
}

CEPError::~CEPError() { CEPError::ReleaseItems(); }

std::string CEPError::Shown(const char* caption, int value) { return caption + FormatCoord(value); }

// Index 0 is the passive layer, 1 the conductor layer named in its passive info, anything else
// null. As a side effect the stored layer number is brought up to date.
CLayer* CEPError::GetLayer(int i)
{
    CLayer* passive = LayerWithId(item.layerId);
    item.layerIndex = NumberOf(passive);
    if (!passive || i == 0)
        return passive;
    if (i != 1)
        return nullptr;
    if (!IsPassiveType(passive->Type) || !passive->HasPassiveInfo())
        return nullptr;
    return LayerWithId(static_cast<int32_t>(passive->GetPassiveInfo()->EPCondLyr));
}

int CEPError::GetLayerIndex(int i) { return NumberOf(GetLayer(i)); }

bool CEPError::DropLayer(const CLayer* layer)
{
    CLayer* passive = GetLayer(0);
    return passive && layer && (layer == passive || layer == GetLayer(1));
}

// An item of another type at the reference counts as gone. BuildHighlight relies on this when it
// casts the result to CDbGerber.
CDbItem* CEPError::GetResistor()
{
    CDbItem* flash = ResolveItemReference(item);
    return flash && flash->GetType() == ITEM_FLASH ? flash : nullptr;
}

CDbItem* CEPError::GetBar1()
{
    CDbItem* flash = GetResistor();
    return flash ? GetBar(flash, "EPTBar1UId", "EPTBar1Idx") : nullptr;
}

CDbItem* CEPError::GetBar2()
{
    CDbItem* flash = GetResistor();
    return flash ? GetBar(flash, "EPTBar2UId", "EPTBar2Idx") : nullptr;
}

// The error holds as long as the flash resolves and PassiveLinksExist accepts it.
bool CEPError::IsValid()
{
    CDbItem* flash = GetResistor();
    return flash && PassiveLinksExist(flash);
}

// Fields are read in the order FormatData writes them: layer id, item id, four extents, then the
// values of RecordValues. A short record changes the leading values and keeps the rest.
void CEPError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t layerId = item.layerId, uid = item.itemId;
    NextKept(in, layerId);
    NextKept(in, uid);
    // An empty extents value is replaced by zeros, so that missing box fields do not bring its
    // marker coordinates back.
    const TRct<int> old = m_extents.IsEmptyValue() ? TRct<int>(0, 0, 0, 0) : m_extents;
    int32_t box[4] = {old.x1, old.y1, old.x2, old.y2};
    for (int32_t& v : box)
        NextKept(in, v);
    SetExtents(TRct<int>(box[0], box[1], box[2], box[3]));
    for (int32_t* v : RecordValues())
        NextKept(in, *v);
    // The old reference is cleared before the ids are resolved, so nothing of the former item is
    // left in it.
    item.Clear();
    ResolveItemRef(item, static_cast<uint32_t>(layerId), static_cast<uint32_t>(uid));
}

std::string CEPError::FormatData(bool fileForm) const
{
    // The cast is needed because the layer number is refreshed here and RecordValues hands out
    // pointers to writable members.
    auto* self = const_cast<CEPError*>(this);
    CLayer* passive = LayerWithId(item.layerId);
    self->item.layerIndex = NumberOf(passive);
    const TRct<int> r = m_extents.IsEmptyValue() ? TRct<int>(0, 0, 0, 0) : m_extents;
    std::string text;
    // The file form holds ids, with 0 for a layer that is gone. The other form holds the layer
    // number counted from 1 and the item's position on the layer.
    if (fileForm) {
        text = Hex(passive ? item.layerId : 0) + ", " + Hex(item.itemId);
    } else {
        int index = -1;
        if (passive && !passive->IsEmpty(true) && item.itemId != 0)
            index = passive->FindItemByUID(item.itemId);
        text = DrcPrinted("%d, ", passive ? item.layerIndex + 1 : 0) + Hex(index);
    }
    for (int v : {r.x1, r.y1, r.x2, r.y2})
        text += ", " + Hex(v);
    for (int32_t* v : self->RecordValues())
        text += ", " + Hex(*v);
    return text;
}

void CEPError::BuildHighlight()
{
    // Existing marks are reused until ReleaseItems erases them.
    if (!m_marks.empty())
        return;
    TRct<int> box = GetExtents();
    if (box.IsEmptyValue() || box.IsEmpty())
        return;
    // Done before drawing, since draws on the marks layer pass D code 0.
    if (CLayerTable* table = GetLayerTable(); table && table->GetApertureList())
        table->GetApertureList()->InitDCodeZero();
    CLayer* layer = SharedMarks().Get(true);
    if (layer->AddRectangle(box, 0, 0, 0, 0, false))
        m_marks.push_back(layer->GetLastItem());
}

void CEPToCopperError::BuildHighlight()
{
    // Tested before the base call, because the base adds the box to the same list.
    if (!m_marks.empty())
        return;
    CEPError::BuildHighlight();
    CDbItem* flash = GetResistor();
    if (!flash)
        return;
    // Half the arm length of a cross: a sixteenth of the aperture's larger side, so 160 gives 10.
    // Without an aperture it stays 0.
    int d = 0;
    if (const CAperture* ap = static_cast<const CDbGerber*>(flash)->GetItemAperture())
        d = std::max(ap->GetWidth(), ap->GetHeight()) / 16;
    CLayer* layer = SharedMarks().Get(true);
    const auto draw = [&](int x1, int y1, int x2, int y2) {
        if (layer->AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), 0, 0, 0, 0, false))
            m_marks.push_back(layer->GetLastItem());
    };
    const auto crossX = [&](const TPt<int>& p) {
        draw(p.x - d, p.y + d, p.x + d, p.y - d);
        draw(p.x - d, p.y - d, p.x + d, p.y + d);
    };
    const auto crossUpright = [&](const TPt<int>& p) {
        draw(p.x - d, p.y, p.x + d, p.y);
        draw(p.x, p.y - d, p.x, p.y + d);
    };
    // Equal points give no direction, so one diagonal cross is drawn and no line.
    if (copperPoint == resistorPoint) {
        crossX(resistorPoint);
        return;
    }
    draw(resistorPoint.x, resistorPoint.y, copperPoint.x, copperPoint.y);
    double a = std::atan2(static_cast<double>(resistorPoint.y) - copperPoint.y,
                          static_cast<double>(resistorPoint.x) - copperPoint.x) *
               180.0 / M_PI;
    // The direction is folded into 0 to 90 degrees: -135 becomes -45, then 45. Near 0 or 90 the
    // crosses are diagonal, otherwise upright, so their arms stand clear of the connecting line.
    a = std::fmod(a, 90.0);
    if (a < 0)
        a += 90.0;
    for (const TPt<int>& p : {resistorPoint, copperPoint})
        (a < 25.0 || a > 65.0) ? crossX(p) : crossUpright(p);
}

int CEPError::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    const int slot = GetHighlightSlot();
    // The slot number alone proves nothing, as it may have passed to another error. The address of
    // this error's list is compared too.
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    BuildHighlight();
    m_resolved.clear();
    for (CDbItem* mark : m_marks)
        m_resolved.push_back(CDbSelectedItem{0, mark->GetStoreSlot()});
    if (m_resolved.empty())
        return -1;
    return AddErrorHighlight(*this, &m_resolved);
}

TRct<int> CEPError::Highlight()
{
    CLayer* passive = GetLayer(0);
    if (!passive)
        return TRct<int>::Empty();
    SetHighlighted(true);
    const int slot = CreateHighlight();
    if (passive->Visibility == 0) {
        passive->SetVisible(1, false);
        ColorBarChanged(false);
    }
    IAnalysisView& view = AnalysisView();
    // A box that fills the view well enough is drawn in place; otherwise the view zooms to it.
    if (RectFillsView(GetExtents(), 40)) {
        if (slot >= 0)
            view.CallHighlightProc(slot, -2, 1, RopCopyPen);
    } else {
        ZoomTo();
    }
    return view.GetViewRect();
}

void CEPError::Unhighlight() { UnhighlightResolved(*this, m_resolved); }

void CEPError::ReleaseItems()
{
    DropResolvedHighlight(*this, m_resolved);
    EraseMarks(m_marks);
}

int CEPError::Fix()
{
    if (!CanBeFixed())
        return CAnalysisError::Fix();
    // The port expects the flash and both bars to resolve, so a missing one makes the error not
    // fixable before the port is asked.
    if (!GetResistor() || !GetBar1() || !GetBar2()) {
        m_fixState = 0;
        return 0;
    }
    // State 1 goes on to the port; an error already fixed (2) or not fixable (0) just reports its
    // state.
    if (m_fixState != 1)
        return m_fixState;
    m_fixState = epFixPort.Get().Fix(*this);
    return m_fixState;
}

int CEPTBarWidthError::Unfix()
{
    if (!HasFixUndo())
        return m_fixState;
    // The base takes the change back first; the view is then redrawn and the fixer is told last,
    // when the design is restored.
    const int state = CEPLimitError::Unfix();
    AnalysisView().AutoRedraw();
    epFixPort.Get().FixUndone(*this);
    return state;
}

std::string CEPTBarOverEtchError::GetDescription(int)
{
    // When the flash is gone the centre of the stored extents still gives a place.
    CDbItem* flash = GetResistor();
    const TPt<int> at = flash ? flash->GetLocation() : GetExtents().GetCenter();
    return "Location: " + FormatCoord(at.x) + ", " + FormatCoord(at.y);
}

std::string CEPSizeError::GetDescription(int)
{
    return Shown("Actual Width: ", actualWidth) + Shown("\nActual Height: ", actualHeight);
}

std::string CEPSizeError::GetRuleText() const
{
    return Shown((std::string(m_limitWord) + " Width: ").c_str(), limitWidth) +
           Shown(("; " + std::string(m_limitWord) + " Height: ").c_str(), limitHeight);
}
