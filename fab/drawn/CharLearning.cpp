/*
 * Makes character definitions out of strokes on a layer, found automatically or picked by hand,
 * with the user confirming them in a dialog. The automatic way groups the layer's items by net,
 * drops groups of the wrong size and repeated shapes, and asks about the rest; the manual way
 * collects a selection and asks once. Both show a working CCharDef that the dialog's handlers turn
 * and mirror. The set is given the original items with the dialog's character, mirror and angle,
 * so those fields have to describe what was done to the working definition.
 */
#include "fab/drawn/CharLearning.h"

#include <algorithm>
#include <cmath>

#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "fab/drawn/CharData.h"
#include "fab/drawn/CharDefs.h"
#include "fab/drawn/DrawnTextFailures.h"
#include "fab/drawn/StrDef.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/UiPort.h"

namespace {

CharConfirmPort& CharConfirmPortSlot()
{
    static CharConfirmPort port;
    return port;
}

// Centred copies of both, the other's turned by the angle, compared.
bool ClSameTurned(CCharDefs& set, const CCharData& a, const CCharData& other, int angle, int tolerance)
{
    std::unique_ptr<CLayer> la = NewCharScratchLayer(set.Design());
    std::unique_ptr<CLayer> lb = NewCharScratchLayer(set.Design());
    CopyCentredTo(a, *la);
    CopyCentredTo(other, *lb);
    TurnCharLayerItems(*lb, angle, false);
    return SameCharDrawing(*la, *lb, tolerance);
}

}  // namespace

// Adds clones moved so that the centre of the extents lies at the origin, the point
// TurnCharLayerItems turns about; the group itself stays where it is.
void CopyCentredTo(const CCharData& c, CLayer& layer)
{
    const TPt<int> centre = c.GetCentre();
    for (const CDbItem* item : c.items) {
        std::unique_ptr<CDbItem> copy(item->Clone());
        copy->Offset(TPt<int>(-centre.x, -centre.y));
        layer.AddItem(copy.get(), 0, false, false);
    }
}

// Whether the groups match at some quarter turn. The sides are compared first because ClSameTurned
// clones both groups. Sides of 30000 by 50000 against 50000 by 30000 at tolerance 1270 rule out 0
// and 180000 and leave 90000 and 270000; near squares may be tried at all four.
bool IsSameShape(CCharDefs& set, const CCharData& a, const CCharData& other, int tolerance)
{
    const long long w = static_cast<long long>(a.extents.x2) - a.extents.x1;
    const long long h = static_cast<long long>(a.extents.y2) - a.extents.y1;
    const long long wo = static_cast<long long>(other.extents.x2) - other.extents.x1;
    const long long ho = static_cast<long long>(other.extents.y2) - other.extents.y1;
    if (std::llabs(w - wo) <= tolerance && std::llabs(h - ho) <= tolerance) {
        if (ClSameTurned(set, a, other, 0, tolerance) || ClSameTurned(set, a, other, 180000, tolerance))
            return true;
    }
    if (std::llabs(w - ho) > tolerance)
        return false;
    if (std::llabs(h - wo) <= tolerance)
        return ClSameTurned(set, a, other, 90000, tolerance) || ClSameTurned(set, a, other, 270000, tolerance);
    return false;
}

// ---------------------------------------------------------------------------------------------

void SetCharConfirmPort(CharConfirmPort port) { CharConfirmPortSlot() = std::move(port); }

int ShowCharConfirm(CD2TCharConfirmDlg& dlg)
{
    // Without a port the answer is kIdIgnore, so no definition is added.
    return CharConfirmPortSlot() ? CharConfirmPortSlot()(dlg) : static_cast<int>(CD2TCharConfirmDlg::kIdIgnore);
}

// Whole degrees with the sign kept, unlike NormalizeCharAngle: 450 gives 90, -450 gives -90 and
// 360 gives 0.
int CD2TCharConfirmDlg::NormalizeAngle(int value)
{
    if (value >= 0)
        return value % 360;
    return -((-value) % 360);
}

// Mirroring twice undoes itself, so a repeated notice of the same state must not reach the
// definition.
void CD2TCharConfirmDlg::OnMirror(bool checked)
{
    if (checked == mirror)
        return;
    m_def.Mirror();
    mirror = checked;
}

void CD2TCharConfirmDlg::OnRotate(bool checked, int typedAngle)
{
    if (checked) {
        const int a = NormalizeAngle(typedAngle);
        if (a != 0 && !rotate)
            m_def.Rotate(a);
        angle = a;
        rotate = true;
    } else {
        if (rotate && angle != 0)
            m_def.Rotate(-angle);
        angle = 0;
        rotate = false;
    }
}

// Turns by the difference only, as the drawing already stands at the old angle: from 30 to 90 it
// turns by 60. With rotation off the value is normalized and returned but not applied.
int CD2TCharConfirmDlg::OnAngleEdited(int typed)
{
    const int a = NormalizeAngle(typed);
    if (rotate && a != angle) {
        m_def.Rotate(a - angle);
        angle = a;
    }
    return a;
}

void CD2TCharConfirmDlg::OnFlip()
{
    if (rotate) {
        // Keeps the angle below 360: 90 becomes 270 and 200 becomes 20.
        angle = angle + 180 >= 360 ? angle - 180 : angle + 180;
    } else {
        angle = 180;
        rotate = true;
    }
    m_def.Rotate(180);
}

// Accepts one permitted character with blanks around it; blank text trims to nothing and is
// refused. The fields are set only after both checks, so a refusal leaves the dialog and the
// definition as they were.
bool CD2TCharConfirmDlg::OnOk(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t\r\n");
    const size_t e = text.find_last_not_of(" \t\r\n");
    const std::string t = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    if (t.size() != 1) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The character must be a single character!");
        return false;
    }
    if (!IsPermittedChar(t[0])) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "The character must be one of these characters:\n\n" + PermittedChars());
        return false;
    }
    character = t[0];
    m_def.character = t[0];
    placementValid = true;
    return true;
}

// ---------------------------------------------------------------------------------------------

int IdentifyAutomatically(CCharDefs& set, int layerNumber, int width, int height, bool mirrored)
{
    CLayer* layer = set.Design().GetLayer(layerNumber);
    if (!layer || layer->IsEmpty(true))
        return 0;
    CDrawnTextAbortScope abortable;
    SetPrompt("Drawn Text Conversion", "Finding possible characters...");
    // The grouping writes group numbers into the items' nets; the nets they had come back after,
    // so that learning on a copper layer keeps its netlist.
    std::vector<std::pair<CDbItem*, uint64_t>> nets;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
            nets.emplace_back(s->item, s->item->GetNet());
    // Restores on every way out, exceptions included. It relies on the items staying alive until
    // then, so nothing in this function may delete them.
    struct NetsBack {
        std::vector<std::pair<CDbItem*, uint64_t>>& nets;
        ~NetsBack()
        {
            for (auto& [item, net] : nets)
                item->SetNet(net);
        }
    } back{nets};
    const int groups = GenerateLayerNetlist(*layer, 2000, false, false);
    if (groups <= 0)
        return 0;
    SetPrompt("Drawn Text Conversion", "Building characters...");
    uint64_t largest = 0;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
            largest = std::max(largest, s->item->GetNet());
    // group numbers beyond the items' count are no groups this layer can have
    largest = std::min<uint64_t>(largest, static_cast<uint64_t>(layer->GetSlotCount()) + 1);
    // Indexed by group number, 0 to largest. A layer of 50 slots has at most 52 entries, and a net
    // above 51 is folded into the last one.
    std::vector<std::unique_ptr<CCharData>> array(static_cast<size_t>(largest) + 1);
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        const uint64_t g = std::min<uint64_t>(s->item->GetNet(), largest);
        if (!array[g])
            array[g] = std::make_unique<CCharData>(s->item);
        else
            array[g]->AddItem(s->item);
    }
    // A character of this width and height reaches no further than its diagonal however it is
    // turned: 30000 by 40000 gives 50001. Squaring as double avoids int overflow.
    const long long diagonal =
        static_cast<long long>(std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height) + 1);
    const long long smallest = std::min(width, height) / 5;
    std::vector<std::unique_ptr<CCharData>> kept;
    for (auto& g : array) {
        if (!g)
            continue;
        const long long w = static_cast<long long>(g->extents.x2) - g->extents.x1;
        const long long h = static_cast<long long>(g->extents.y2) - g->extents.y1;
        if (w > diagonal || h > diagonal || (w < smallest && h < smallest))
            continue;
        kept.push_back(std::move(g));
    }
    SetPrompt("Drawn Text Conversion", "Removing duplicates...");
    // Equal shapes have equally many strokes, so sorting by count puts possible duplicates
    // together and lets the inner loop stop at the first smaller count.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a->items.size() > b->items.size(); });
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i])
            continue;
        for (size_t j = i + 1; j < kept.size(); ++j) {
            if (!kept[j])
                continue;
            if (kept[j]->items.size() != kept[i]->items.size())
                break;
            if (IsSameShape(set, *kept[i], *kept[j], set.GetTolerance()))
                kept[j].reset();
        }
    }
    kept.erase(std::remove(kept.begin(), kept.end(), nullptr), kept.end());
    if (!kept.empty())
        layer->SetVisible(1, true);
    // Kept between calls, so a new run opens the dialog where the last one left it.
    static bool shownBefore = false;
    static int lastX = 0, lastY = 0;
    int count = 0;
    const int m = static_cast<int>(kept.size());
    for (int k = 0; k < m; ++k) {
        const std::string prompt = "Identify character " + std::to_string(k + 1) + " of " + std::to_string(m) +
                                   " possible characters...";
        SetPrompt("Drawn Text Conversion", prompt.c_str());
        CCharData& group = *kept[static_cast<size_t>(k)];
        CCharDef def(set.Design(), ' ', group.items);
        CD2TCharConfirmDlg dlg(def);
        dlg.showAbort = true;
        dlg.cancelCaption = false;
        // The dialog's fields are set along with the drawing; otherwise OnMirror and OnRotate
        // would start from a wrong state.
        if (mirrored) {
            def.Mirror();
            dlg.mirror = true;
        }
        const TPt<int> size = def.GetSize();
        // Wider than high is taken as lying on its side: 50000 by 30000 is turned by -90, or by 90
        // when mirrored.
        if (size.x > size.y) {
            const int turn = mirrored ? 90 : -90;
            def.Rotate(turn);
            dlg.rotate = true;
            dlg.angle = turn;
        }
        if (shownBefore) {
            dlg.placementValid = true;
            dlg.placementX = lastX;
            dlg.placementY = lastY;
        }
        int end = CD2TCharConfirmDlg::kIdIgnore;
        {
            CDrawnTextHighlight shown(group.items);
            end = ShowCharConfirm(dlg);
        }
        shownBefore = true;
        lastX = dlg.placementX;
        lastY = dlg.placementY;
        // Ignore falls through to the next group; abort stops the loop, and definitions added so
        // far stay and are counted.
        if (end == CD2TCharConfirmDlg::kIdOk) {
            if (set.AddCharDef(dlg.character, group.items, dlg.mirror, dlg.rotate ? dlg.angle : 0))
                ++count;
        } else if (end == CD2TCharConfirmDlg::kIdAbort) {
            break;
        }
    }
    SetPrompt(nullptr, nullptr);
    return count;
}

// ---------------------------------------------------------------------------------------------

void CManualCharIdentify::Pick(CDbItem* item)
{
    if (!item)
        return;
    // The first item picked fixes the layer; items of another are ignored until the selection is
    // empty again.
    if (!m_selection.empty() && item->GetLayer() != m_selection.front()->GetLayer())
        return;
    auto it = std::find(m_selection.begin(), m_selection.end(), item);
    if (it != m_selection.end())
        m_selection.erase(it);
    else
        m_selection.push_back(item);
}

// The majority decides: with 3 of 5 items selected, those 3 are removed and the other 2 are not
// added, while at a tie the fresh ones are added. The list is expected to hold an item once.
void CManualCharIdentify::Window(const std::vector<CDbItem*>& items)
{
    std::vector<CDbItem*> selected, fresh;
    for (CDbItem* item : items)
        (std::find(m_selection.begin(), m_selection.end(), item) != m_selection.end() ? selected : fresh)
            .push_back(item);
    if (fresh.size() < selected.size()) {
        for (CDbItem* item : selected)
            m_selection.erase(std::find(m_selection.begin(), m_selection.end(), item));
    } else {
        m_selection.insert(m_selection.end(), fresh.begin(), fresh.end());
    }
}

// True means there was a selection to ask about, not that a definition was made; that is what
// added tells. character is written on OK only. The selection is emptied whatever the answer.
bool CManualCharIdentify::Finish(bool* added, char* character)
{
    cornerPending = false;
    if (added)
        *added = false;
    if (m_selection.empty())
        return false;
    CCharDef def(m_set.Design(), ' ', m_selection);
    CD2TCharConfirmDlg dlg(def);
    dlg.showAbort = false;
    dlg.cancelCaption = true;
    if (ShowCharConfirm(dlg) == CD2TCharConfirmDlg::kIdOk) {
        const bool ok = m_set.AddCharDef(dlg.character, m_selection, dlg.mirror, dlg.rotate ? dlg.angle : 0);
        if (added)
            *added = ok;
        if (character)
            *character = dlg.character;
    }
    m_selection.clear();
    return true;
}

// Takes back one step at a time, a pending corner first, then the last item of the selection;
// false tells the caller that nothing was left to undo.
bool CManualCharIdentify::Cancel()
{
    if (cornerPending) {
        cornerPending = false;
        return true;
    }
    if (m_selection.empty())
        return false;
    m_selection.pop_back();
    return true;
}

const char* CManualCharIdentify::Prompt(bool windowMode) const
{
    if (cornerPending)
        return "enter second point...[End] when all draws are selected";
    if (windowMode)
        return "enter first point...[End] when all draws are selected";
    return "select drawn data...[End] when all draws are selected";
}
