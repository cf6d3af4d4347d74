// What the analysis needs of the drawing view to show an error: the view window and the drawing
// window's size, zooming to a rectangle, redrawing, and the highlight table in which errors
// register the drawing of their items. The view answers for the program (installed by the
// composition root); without it nothing is drawn and the view is the all-zero rectangle.
#pragma once

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/Browse.h"

class CAnalysisError;
class CDbItem;
class CLayer;
class CRefError;

class IAnalysisView {
public:
    virtual ~IAnalysisView();
    // The view window in database units, and the drawing window's client size in pixels.
    virtual TRct<int> GetViewRect() = 0;
    virtual TPt<int> GetClientSize() = 0;
    // Makes the rectangle the view window (the previous view is kept) and redraws.
    virtual void SetViewWindow(const TRct<int>& r) = 0;
    // Redraws the view unless redraws are kept to a minimum.
    virtual void AutoRedraw() = 0;
    // Repaints the part of the view over the rectangle (database units).
    virtual void InvalidateRect(const TRct<int>& r) = 0;
    // Registers the drawing of the item list in the colour setting (read at every redraw); the slot,
    // -1 when no list or colour was given.
    virtual int AddHighlightProc(const CDbSelectedList* items, int* colour) = 0;
    // True when the slot is in use and registered with that data.
    virtual bool IsHighlightProcData(int slot, const void* data) = 0;
    // Draws one registered highlight now: colour -2 is the slot's own colour, -1 the items' own.
    virtual void CallHighlightProc(int slot, int colour, int mode, int rop) = 0;
    // Frees the slot; false for a slot not in use.
    virtual bool RemoveHighlightProc(int slot) = 0;
    virtual void Beep() = 0;
};

class CNullAnalysisView : public IAnalysisView {
public:
    TRct<int> GetViewRect() override { return TRct<int>(0, 0, 0, 0); }
    TPt<int> GetClientSize() override { return TPt<int>(0, 0); }
    void SetViewWindow(const TRct<int>&) override {}
    void AutoRedraw() override {}
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList*, int*) override { return -1; }
    bool IsHighlightProcData(int, const void*) override { return false; }
    void CallHighlightProc(int, int, int, int) override {}
    bool RemoveHighlightProc(int) override { return false; }
    void Beep() override {}
};

// Null uninstalls.
void SetAnalysisView(IAnalysisView* view);
IAnalysisView& AnalysisView();

// The colour the analysis highlights its errors in (the display option "Highlight DRC").
int AnalysisHighlightColor();

// Registers the listed items as the error's highlight in the analysis colour, or in the colour
// setting given (the list must live as long as the highlight), and switches highlights on; the
// new slot.
int AddErrorHighlight(CAnalysisError& error, const CDbSelectedList* items, int* colour = nullptr);

// Takes the error's highlight off when the slot still draws the resolved items, and redraws it.
void UnhighlightResolved(CAnalysisError& error, CDbSelectedList& resolved);
// Drops the error's highlight procedure (when the slot still draws the resolved items) without a
// redraw and empties the list; the items the error drew for it are the caller's to erase.
void DropResolvedHighlight(CAnalysisError& error, CDbSelectedList& resolved);

// The view-fit test against the current view: RectFillsView of ItemText.h with the view window and
// the drawing window's size.
bool RectFillsView(const TRct<int>& r, int percent);

// Shows an error's one or two items: with the error's highlighted flag clear, the highlight is
// drawn once more in the items' own colours and removed (all-zero rectangle). Else the items are
// listed and highlighted, the layers shown when hidden (the other layers hidden then), and the
// view zooms to them unless they already fill it; the rectangle shown. Null items are left out;
// layer2 defaults to item2's layer.
TRct<int> ShowDrcErrorItems(CRefError& error, CDbItem* item1, CDbItem* item2, CLayer* layer2);
