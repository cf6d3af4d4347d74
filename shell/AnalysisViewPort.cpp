/*
 * Answers the analysis's view calls by forwarding them to the program's own view functions and its
 * shared highlight table. The object has no data of its own, so one static instance serves every
 * caller. A slot number obtained when a highlight is added is the handle the other highlight calls
 * pass back to that same table.
 */
#include "shell/AnalysisViewPort.h"

#include <algorithm>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "shell/ShellOperations.h"
#include "view/Highlights.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

TRct<int> CProgramAnalysisView::GetViewRect() { return ::GetViewRect(); }

TPt<int> CProgramAnalysisView::GetClientSize() { return ::GetClientSize(); }

void CProgramAnalysisView::SetViewWindow(const TRct<int>& r)
{
    // The old window is saved before SetViewWindowRect replaces it, because GetViewRect would
    // afterwards return the new one and the previous view would be lost.
    ViewCommandHost().ViewChanging();
    const TRct<int> now = ::GetViewRect();
    tagVIEWWINDOWS& previous = GetDesignEnv().PreviousView;
    previous.x1 = now.x1;
    previous.y1 = now.y1;
    previous.x2 = now.x2;
    previous.y2 = now.y2;
    SetViewWindowRect(r);
    RescaleView();
    if (HasViewOperation(ViewOp::Redraw))
        RunViewOperation(ViewOp::Redraw);
}

void CProgramAnalysisView::AutoRedraw() { ::AutoRedraw(); }

void CProgramAnalysisView::InvalidateRect(const TRct<int>& r)
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window || r.IsEmpty())
        return;
    // Converting to pixels can swap which corner is smaller, so the corners are sorted again. The
    // added 1 keeps the last pixel inside, since a CRect excludes its right and bottom edges:
    // pixels (10, 40) and (30, 20) give 10, 20, 31, 41.
    const CPoint a = WorldToPixel(r.x1, r.y1);
    const CPoint b = WorldToPixel(r.x2, r.y2);
    const CRect area(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
    ViewHost().Repaint(window, &area);
}

int CProgramAnalysisView::AddHighlightProc(const CDbSelectedList* items, int* colour)
{
    // A null list takes no slot; the -1 returned is a number RemoveHighlightProc refuses.
    if (!items)
        return -1;
    IHighlights& table = Highlights();
    // The list stays the error's; the table hands it back to the list procedure.
    return table.AddHighlightProc(table.StandardProc(HighlightKind::ItemList), const_cast<CDbSelectedList*>(items),
                                  colour);
}

bool CProgramAnalysisView::IsHighlightProcData(int slot, const void* data)
{
    return Highlights().IsHighlightProcData(slot, data);
}

void CProgramAnalysisView::CallHighlightProc(int slot, int colour, int mode, int rop)
{
    Highlights().CallHighlightProc(slot, colour, mode, rop);
}

bool CProgramAnalysisView::RemoveHighlightProc(int slot)
{
    // A slot that is out of range or already empty is answered with false here and never reaches
    // the table's own removal.
    const auto& table = HighlightTable();
    if (slot < 0 || slot >= static_cast<int>(table.size()) || !table[static_cast<size_t>(slot)].procedure)
        return false;
    Highlights().RemoveHighlightProc(slot);
    return true;
}

void CProgramAnalysisView::Beep() { ViewHost().Beep(); }

CProgramAnalysisView& ProgramAnalysisView()
{
    static CProgramAnalysisView view;
    return view;
}
