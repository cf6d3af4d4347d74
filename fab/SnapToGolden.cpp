/*
 * Moves flashes and drills that lie slightly off a pad of a golden layer exactly onto that pad.
 * SnapPadsToGolden works in two passes: a scan collects and marks the mis-aligned items without
 * changing the design, then, once confirmed, the collected items are moved in one undo frame.
 * FindGoldenTarget decides for each item by searching the sorted list from GoldenPadLocations.
 * CSnapToGoldDialog translates between the 0-based layer numbers of the settings and the 1-based
 * texts the user sees.
 */
#include "fab/SnapToGolden.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// Sorting and binary search must both use this order; a list sorted in another way would make
// FindGoldenTarget miss pads.
bool SnapLess(const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

bool SnapIsPad(const CDbItem* item) { return item && (item->GetType() == ITEM_FLASH || item->GetType() == ITEM_DRILL); }

// Distances in 64 bits: coordinates far apart do not wrap.
long long SnapDelta(int a, int b) { return static_cast<long long>(a) - b; }

class CSnapPadsFrame {
public:
    CSnapPadsFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CSnapPadsFrame() { UndoRecorder().EndUndoFrame("Snap Pads"); }
    CSnapPadsFrame(const CSnapPadsFrame&) = delete;
    CSnapPadsFrame& operator=(const CSnapPadsFrame&) = delete;
};

// Busy state and prompt ended on every way out.
class CSnapBusy {
public:
    CSnapBusy() { SetBusy(true, false); }
    ~CSnapBusy() { SetBusy(false, false); }
    CSnapBusy(const CSnapBusy&) = delete;
    CSnapBusy& operator=(const CSnapBusy&) = delete;
};

// The mis-aligned items shown in colour 0 (copy pen) while the scan marks them; taken back to
// their own colours and dropped on every way out.
class CSnapMarks {
public:
    CSnapMarks()
    {
        IHighlights& h = Highlights();
        // The highlight procedure is given the addresses of m_items and m_colour, so this object
        // must stay in place while registered, and the destructor removes the procedure before the
        // members go.
        m_slot = h.AddHighlightProc(h.StandardProc(HighlightKind::ItemPtrList), &m_items, &m_colour);
    }
    ~CSnapMarks()
    {
        Off();
        if (m_slot >= 0)
            Highlights().RemoveHighlightProc(m_slot);
    }
    CSnapMarks(const CSnapMarks&) = delete;
    CSnapMarks& operator=(const CSnapMarks&) = delete;
    bool On() const { return m_on; }
    void Mark(CDbItem* item)
    {
        if (m_on)
            m_items.push_back(item);
    }
    // Draws the whole list gathered so far, not just the last layer's items; with the copy pen,
    // drawing an item again does no harm.
    void Show()
    {
        if (m_on && m_slot >= 0 && !m_items.empty())
            Highlights().CallHighlightProc(m_slot, 0, 1, kHighlightCopyRop);
    }
    // Final: after this, Mark and Show do nothing, so a second call, such as the destructor's, is
    // harmless.
    void Off()
    {
        if (m_on && m_slot >= 0 && !m_items.empty())
            Highlights().CallHighlightProc(m_slot, kHighlightItemColours, 1, kHighlightCopyRop);
        m_on = false;
    }

private:
    std::vector<CDbItem*> m_items;
    int m_colour = 0;
    int m_slot = -1;
    bool m_on = true;
};

}  // namespace

std::vector<TPt<int>> GoldenPadLocations(CLayer& golden)
{
    std::vector<TPt<int>> out;
    golden.ResetBrowser(false);
    for (CDbItem* item = golden.BrowseNext(); item; item = golden.BrowseNext())
        if (SnapIsPad(item))
            out.push_back(item->GetLocation());
    std::sort(out.begin(), out.end(), SnapLess);
    return out;
}

// Takes the first pad in sorted order that fits, to the right before the left, not the nearest
// one. The tolerance is a square: x and y may each differ by up to that much. For golden pads
// (100,5) and (103,0), p (98,0) and tolerance 5, the target is (100,5), since its differences 2
// and 5 both fit.
bool FindGoldenTarget(const std::vector<TPt<int>>& golden, TPt<int> p, int tolerance, TPt<int>& target)
{
    if (golden.empty())
        return false;
    const long long tol = tolerance;
    // The first pad not before p. A pad exactly at p would be found here, ahead of any neighbour,
    // so an aligned item is never pulled to another pad close by.
    const size_t j = static_cast<size_t>(std::lower_bound(golden.begin(), golden.end(), p, SnapLess) - golden.begin());
    for (size_t k = j; k < golden.size(); ++k) {
        const TPt<int>& g = golden[k];
        if (g.x == p.x && g.y == p.y)
            return false;
        // The list ascends in x, so no later pad can come back within tolerance.
        if (SnapDelta(g.x, p.x) > tol)
            break;
        if (std::llabs(SnapDelta(g.x, p.x)) <= tol && std::llabs(SnapDelta(g.y, p.y)) <= tol) {
            target = g;
            return true;
        }
    }
    // Goes left from j, or from the last pad when p lies beyond all of them: with 3 pads and j = 3
    // it visits 2, 1, 0. The decrement sits in the condition because an unsigned k cannot go below
    // 0.
    for (size_t k = std::min(j, golden.size() - 1) + 1; k-- > 0;) {
        const TPt<int>& g = golden[k];
        if (g.x == p.x && g.y == p.y)
            return false;
        if (SnapDelta(p.x, g.x) > tol)
            break;
        if (std::llabs(SnapDelta(g.x, p.x)) <= tol && std::llabs(SnapDelta(g.y, p.y)) <= tol) {
            target = g;
            return true;
        }
    }
    return false;
}

tagSNAPRUN SnapPadsToGolden(CLayerTable& table, const tagSNAPTOGOLDEN& settings)
{
    tagSNAPRUN run;
    const bool macro = GetDesignEnv().MacroRunning != 0;
    if (!table.IsValidLayer(settings.Golden, false))
        return run;
    CLayer* golden = table.GetLayer(settings.Golden);
    const std::vector<TPt<int>> pads = GoldenPadLocations(*golden);
    if (pads.empty()) {
        if (!macro) {
            char text[120];
            std::snprintf(text, sizeof text, "No pads/drills found on golden layer %d.", settings.Golden + 1);
            ShowMessage(MsgOk | MsgIconInformation, "Note", text);
        }
        return run;
    }
    std::vector<tagSNAPPAD> pending;
    // Declared outside the scan's block so that the marks stay visible while the user is asked to
    // confirm.
    CSnapMarks marks;
    {
        SetPrompt("Snap pads", "working...");
        CSnapBusy busy;
        long long counted = 0;
        for (int n = 0; n < table.GetCount() && !run.cancelled; ++n) {
            CLayer* l = table.GetLayer(n);
            // The golden layer is left out as the reference. A negative Layer setting means all
            // layers, but even a layer chosen by number is skipped when it is hidden or empty.
            if (!l || l == table.GetWorkLayer() || l->IsEmpty(true) || !l->Visibility || n == settings.Golden ||
                (settings.Layer >= 0 && n != settings.Layer))
                continue;
            char caption[80];
            std::snprintf(caption, sizeof caption, "Processing Layer %d Pads", n + 1);
            const ProgressHandle bar = BeginProgress(caption);
            l->ResetBrowser(false);
            for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext()) {
                if (!SnapIsPad(item))
                    continue;
                TPt<int> target;
                if (FindGoldenTarget(pads, item->GetLocation(), settings.Distance, target)) {
                    pending.push_back(tagSNAPPAD{l, item, target});
                    marks.Mark(item);
                }
                // Counts every pad and drill looked at, across layers, so the user's break is
                // polled once per 200 of them, not once per mis-aligned one.
                if (++counted % 200 == 0 && CheckUserBreak(false, false)) {
                    // The first break stops the marking; a second one drops the run.
                    if (marks.On()) {
                        marks.Off();
                    } else {
                        pending.clear();
                        run.cancelled = true;
                        // Leaves only the item loop; the progress bar is still ended below, and
                        // the cancelled flag stops the layer loop.
                        break;
                    }
                }
            }
            EndProgress(bar);
            marks.Show();
        }
    }
    // A cancelled run reports 0 here, as its list was emptied.
    run.found = static_cast<int>(pending.size());
    if (run.cancelled) {
        SetPrompt(nullptr, nullptr);
        return run;
    }
    if (pending.empty()) {
        if (!macro)
            ShowMessage(MsgOk | MsgIconInformation, "Note", "No mis-aligned pads found within tolerance.");
        SetPrompt(nullptr, nullptr);
        return run;
    }
    SetPrompt("Snap pads", "Confirm");
    // A macro gets no question and goes straight on to the move.
    if (!macro) {
        char text[120];
        std::snprintf(text, sizeof text, "Snap %d mis-aligned pads and/or drills?", run.found);
        if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm:", text) != IdYes) {
            SetPrompt(nullptr, nullptr);
            // A refusal returns with found set but snapped false; the marks' destructor restores
            // the colours.
            return run;
        }
    }
    // The marks hold pointers to the items, so they are taken off before any item is updated.
    marks.Off();
    {
        CSnapBusy busy;
        CSnapPadsFrame frame;
        for (const tagSNAPPAD& entry : pending) {
            // The move is made on a clone, so the layer's item changes only through UpdateItem.
            // The clone stays owned here and is freed after each pass.
            std::unique_ptr<CDbItem> moved(entry.item->Clone());
            moved->SetLocation(entry.target);
            entry.layer->UpdateItem(entry.item, moved.get(), true, false, false);
        }
    }
    run.snapped = true;
    SetPrompt(nullptr, nullptr);
    return run;
}

CSnapToGoldDialog::CSnapToGoldDialog(tagSNAPTOGOLDEN& settings, CLayerTable& table)
    : m_settings(settings), m_table(table)
{
}

void CSnapToGoldDialog::Open()
{
    golden = m_table.IsValidLayer(m_settings.Golden, false) ? std::to_string(m_settings.Golden + 1) : "Invalid";
    snap = m_settings.Layer >= 0 ? std::to_string(m_settings.Layer + 1) : "All";
    tolerance = FormatCoord(m_settings.Distance);
}

std::vector<std::string> CSnapToGoldDialog::GoldenRows() const
{
    std::vector<std::string> rows;
    for (int n = 0; n < m_table.GetCount(); ++n)
        if (const CLayer* l = m_table.GetLayer(n))
            rows.push_back(std::to_string(n + 1) + " " + l->GetName());
    return rows;
}

std::vector<std::string> CSnapToGoldDialog::SnapRows() const
{
    std::vector<std::string> rows{"0 All Visible"};
    // Hidden layers are not offered, because the run would skip them; GoldenRows does list them,
    // since a golden layer need not be visible.
    for (int n = 0; n < m_table.GetCount(); ++n)
        if (const CLayer* l = m_table.GetLayer(n); l && l->Visibility)
            rows.push_back(std::to_string(n + 1) + " " + l->GetName());
    return rows;
}

void CSnapToGoldDialog::Accept()
{
    // "Invalid" and "All" read as 0, as the leading number of a picked row does.
    const auto number = [](const std::string& text) {
        long long n = std::strtoll(text.c_str(), nullptr, 10);
        return static_cast<int>(std::clamp(n, 0LL, static_cast<long long>(INT_MAX)));
    };
    m_settings.Golden = number(golden) - 1;
    m_settings.Layer = number(snap) - 1;
    double value = 0;
    int db = 0;
    // Text that is no number, does not fit the database units or is negative leaves the previous
    // tolerance in place, while the two layer choices above are stored regardless.
    if (ParseNumber(tolerance, value) &&
        ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db) && db >= 0)
        m_settings.Distance = db;
}
