#include "shell/AnalysisViewPort.h"

#include <algorithm>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "shell/ShellOperations.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace {

struct tagHIGHLIGHT {
    const CDbSelectedList* items = nullptr;  // null: a free slot
    int colour = 0;
};

std::vector<tagHIGHLIGHT>& Highlights()
{
    static CSessionValue<std::vector<tagHIGHLIGHT>> table(SessionTier::Shell, "shell.highlights");
    return *table;
}

bool SlotInUse(int slot)
{
    return slot >= 0 && slot < static_cast<int>(Highlights().size()) &&
        Highlights()[static_cast<size_t>(slot)].items != nullptr;
}

// Each listed item that still exists on a shown layer, in the colour (-1 its own colours).
void DrawList(const CDbSelectedList& items, int colour, int rop, CDrawPort* target)
{
    for (const CDbSelectedItem& sel : items) {
        const CDbItem* item = sel.GetItem();
        if (!item)
            continue;
        CLayer* layer = item->GetLayer();
        if (layer && !layer->Visibility)
            continue;
        DrawSingleItem(*item, layer, colour, rop, target);
    }
}

}  // namespace

TRct<int> CProgramAnalysisView::GetViewRect() { return ::GetViewRect(); }

TPt<int> CProgramAnalysisView::GetClientSize() { return ::GetClientSize(); }

void CProgramAnalysisView::SetViewWindow(const TRct<int>& r)
{
    const TRct<int> now = ::GetViewRect();
    tagVIEWWINDOWS& previous = GetDesignEnv().PreviousView;
    previous.x1 = now.x1;
    previous.y1 = now.y1;
    previous.x2 = now.x2;
    previous.y2 = now.y2;
    SetViewWindowRect(r);
    NewScale();
    if (HasViewOperation(ViewOp::Redraw))
        RunViewOperation(ViewOp::Redraw);
}

void CProgramAnalysisView::AutoRedraw() { ::AutoRedraw(); }

void CProgramAnalysisView::InvalidateRect(const TRct<int>& r)
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window || r.IsEmpty())
        return;
    const CPoint a = WorldToPixel(r.x1, r.y1);
    const CPoint b = WorldToPixel(r.x2, r.y2);
    const CRect area(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
    ViewHost().Repaint(window, &area);
}

int CProgramAnalysisView::AddHighlightProc(const CDbSelectedList* items, int colour)
{
    if (!items)
        return -1;
    auto& table = Highlights();
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].items) {
            table[i] = tagHIGHLIGHT{items, colour};
            return static_cast<int>(i);
        }
    table.push_back(tagHIGHLIGHT{items, colour});
    return static_cast<int>(table.size()) - 1;
}

bool CProgramAnalysisView::IsHighlightProcData(int slot, const void* data)
{
    return SlotInUse(slot) && Highlights()[static_cast<size_t>(slot)].items == data;
}

void CProgramAnalysisView::CallHighlightProc(int slot, int colour, int, int rop)
{
    if (!SlotInUse(slot))
        return;
    const tagHIGHLIGHT entry = Highlights()[static_cast<size_t>(slot)];
    if (!GetEnvSwitch(EnvSwitch::Highlights))
        return;
    DrawList(*entry.items, colour == -2 ? entry.colour : colour, rop, nullptr);
}

bool CProgramAnalysisView::RemoveHighlightProc(int slot)
{
    if (!SlotInUse(slot))
        return false;
    Highlights()[static_cast<size_t>(slot)] = tagHIGHLIGHT{};
    while (!Highlights().empty() && !Highlights().back().items)
        Highlights().pop_back();
    return true;
}

void CProgramAnalysisView::Beep() { ViewHost().Beep(); }

void CProgramAnalysisView::DrawOverRedraw(CDrawPort& dc)
{
    if (!GetEnvSwitch(EnvSwitch::Highlights))
        return;
    const std::vector<tagHIGHLIGHT> now = Highlights();
    for (const tagHIGHLIGHT& h : now)
        if (h.items)
            DrawList(*h.items, h.colour, RopCopyPen, &dc);
}

int CProgramAnalysisView::CountHighlights() const
{
    int n = 0;
    for (const tagHIGHLIGHT& h : Highlights())
        if (h.items)
            ++n;
    return n;
}

CProgramAnalysisView& ProgramAnalysisView()
{
    static CProgramAnalysisView view;
    return view;
}
