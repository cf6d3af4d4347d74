// The footprint preview: one footprint of a footprint library drawn as a small picture. The
// preview fills eight display layers of its own with ordinary design items (pads, paste
// openings, step areas, marks and texts, dimension lines) and paints them through the view's
// layer drawing into any drawing port (the dialog's widget, a QImage, the recording canvas).
// What it shows it asks of its owner, so that the library window and the merge window can each
// hold previews; the same painting serves any other preview made of display layers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/ScreenTypes.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CDevice;
class CDrawPort;
class CFootPrint;
class CFootPrintLibrary;
class CLayer;
class CLayerTable;

// The display layers, in painting order.
enum FootPrintPreviewLayer : int {
    kPreviewStep = 0,
    kPreviewElectrical = 1,
    kPreviewPaste = 2,
    kPreviewPaste2 = 3,  // emptied with the paste layer, never filled
    kPreviewHighlight = 4,
    kPreviewAnnotation = 5,
    kPreviewDimensions = 6,
    kPreviewFixedGap = 7,  // kept for its colour and legend entry; nothing draws on it
    kPreviewLayerCount = 8,
};

// The size of the square an empty preview shows, from (0, 0).
constexpr int kEmptyPreviewSide = 2540000;
// A pad turned by up to this much (thousandths of a degree, modulo 90 degrees) is dimensioned as
// if it were not turned.
constexpr int kAxisAlignedTolerance = 1000;

// What a preview asks its owner. Every call names the preview by its number, so that one owner
// can hold several. The defaults suit an owner that only shows a footprint.
class IFootPrintPreviewOwner {
public:
    virtual ~IFootPrintPreviewOwner() = default;

    virtual CFootPrint* GetCurrentFootPrint(int preview) = 0;
    virtual CDevice* GetCurrentDevice(int /*preview*/) { return nullptr; }
    // 0: every shape set of the library, one over the other.
    virtual STRID GetCurrentShapeSetName(int /*preview*/) { return 0; }
    virtual bool UsesStencilData(int /*preview*/) { return true; }
    virtual bool IsRebuildPending(int /*preview*/) { return false; }
    // Paste openings of selected pins go to the highlight layer.
    virtual bool DrawsPasteShapes(int /*preview*/) { return false; }
    // Receives the highlighted paste flashes (not owned); null: none wanted.
    virtual std::vector<CDbItem*>* GetPastePreviewItems(int /*preview*/) { return nullptr; }
    virtual bool DrawsPartMarks(int /*preview*/) { return true; }
    virtual bool IsPastePageCurrent(int /*preview*/) { return false; }
    virtual bool IsStepPageCurrent(int /*preview*/) { return false; }
    virtual bool IsCurrentPageStencil(int /*preview*/) { return false; }
    virtual bool IsOverlayOn(int /*preview*/) { return false; }
    virtual bool IsAnnotateOn(int /*preview*/) { return true; }
    virtual bool IsDimensionOn(int /*preview*/) { return true; }
    // 0 none (pin selection), 1 query, 2 measure, 3 edge to edge, 4 centre to centre.
    virtual int GetToolMode(int /*preview*/) { return 0; }
    virtual bool IsSelectAllAvailable(int /*preview*/) { return false; }
    virtual bool IsPageBusy(int /*preview*/) { return false; }
    virtual void UpdateInfoText(int /*preview*/) {}
    virtual void EndToolMode(int /*preview*/) {}
    virtual void OnPinSelectionChanged(int /*preview*/) {}
    // Several items under a pick: the index of the one chosen, -1 for none (the pick dialog).
    virtual int ChoosePick(int /*preview*/, const std::vector<CDbItem*>& /*candidates*/) { return 0; }
    // A queried flash: its properties for the item query bar.
    virtual void ShowItemQuery(int /*preview*/, const CDbItem& /*item*/) {}
    // The view moved or zoomed: repaint (and move the scroll bars).
    virtual void ViewChanged(int /*preview*/) {}
    virtual std::string GetSettingsSection(int /*preview*/) { return "Settings"; }
    virtual std::string GetSettingsPrefix(int /*preview*/) { return "FPL"; }
};

// One entry of the colour dialog's legend: an entry without a name is no row.
struct FootPrintPreviewLegendEntry {
    std::string name;
    int colour = 0;
};
using FootPrintPreviewLegend = std::array<FootPrintPreviewLegendEntry, kPreviewLayerCount>;

// The union of the non-empty layers' extents grown on every side by 5 % of its smaller side; the
// square (0, 0)-(kEmptyPreviewSide, kEmptyPreviewSide) when all are empty; each side shorter than
// the zoom limit widened about its centre to it.
TRct<int> PreviewLayersExtents(const std::vector<CLayer*>& layers, int zoomLimit);

// Paints the layers (null entries skipped) in order into the whole port over exactly the view
// rectangle, on the background colour (an index of the colour table), the port clipped to
// itself; the view's own window, scale and drawing switches are given back afterwards. False
// when no layer was drawn.
bool PaintPreviewLayers(const std::vector<CLayer*>& layers, CDrawPort& dc, const TRct<int>& view,
                        int backgroundColour, bool overlay);

// A position of the port's pixels and the design point under it, for a port of that size showing
// the view rectangle as the preview paints it (no grid snap).
CPoint PreviewToPixel(const TRct<int>& view, int width, int height, const TPt<int>& point);
TPt<int> PreviewToDesign(const TRct<int>& view, int width, int height, const CPoint& pixel);

// Keys of the preview (the window maps its toolkit's keys onto these).
enum class PreviewKey {
    Home,  // in measure mode: the flash under the cursor as a point; else fit
    SelectAll,  // Ctrl+A
    Next,  // N
    Previous,  // P
    Fit,  // Ctrl+R
    ZoomIn,  // numeric-pad plus, "="
    ZoomOut,  // numeric-pad minus, "-"
    Other,
};

// Tool modes of the owner.
enum : int { kToolNone = 0, kToolQuery = 1, kToolMeasure = 2, kToolEdgeToEdge = 3, kToolCentreToCentre = 4 };

// A press and release closer together than this (milliseconds) is a click, not a window.
constexpr int kPreviewDragDelay = 500;
// The cursor moved this many pixels from the press shows the rubber rectangle.
constexpr int kRubberStart = 2;

// A scroll bar of the preview: its range, page and position in database units; a bar whose page
// covers the whole range has the range 0-0.
struct PreviewScrollBar {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};
enum class FootPrintPreviewScroll { LineBack, LineForward, PageBack, PageForward, Thumb, Begin, End };

// One dimension the preview drew: from, to and the length its text gives.
struct PreviewDimension {
    TPt<int> from;
    TPt<int> to;
    int length = 0;
};

class CFootPrintPreview {
public:
    // Takes the next preview number of the run, reads the colours and the step-area flag from the
    // owner's settings, and keeps the view's "ViewComposites" switch on while it lives. The
    // library's aperture list receives the D-codes the preview makes (see MadeDCodes).
    CFootPrintPreview(IFootPrintPreviewOwner& owner, CFootPrintLibrary& library, CLayerTable& design);
    // Writes the colours and the step-area flag back, gives "ViewComposites" its old value.
    ~CFootPrintPreview();
    CFootPrintPreview(const CFootPrintPreview&) = delete;
    CFootPrintPreview& operator=(const CFootPrintPreview&) = delete;

    int Number() const { return m_number; }

    // Rebuilds every layer from the owner's footprint; with resetView the view becomes the new
    // extents.
    void Rebuild(bool resetView);
    // Redraws pads and paste openings after a change of the pin selection.
    void RefreshPins();
    bool IsBuilt() const { return m_built; }

    // Paints the layers the owner switches on over View() into the port.
    bool Paint(CDrawPort& dc) const;

    const TRct<int>& View() const { return m_view; }
    void SetView(const TRct<int>& view) { m_view = view; }
    const TRct<int>& Extents() const { return m_extents; }
    void FitView() { m_view = m_extents; }

    // Null before the first rebuild or outside 0..kPreviewLayerCount-1.
    CLayer* Layer(int n) const;
    std::vector<CLayer*> Layers() const;
    // The flashes of the electrical and the paste layers (the paste list also holds those that
    // went to the highlight layer), in pin order, with their pins.
    const std::vector<CPinItem>& ElectricalItems() const { return m_electrical; }
    const std::vector<CPinItem>& PasteItems() const { return m_paste; }
    // The flash of the pin on the layer (electrical, paste, else highlight); null when none.
    CDbItem* FindPinFlash(int layer, int pin) const;

    int Colour(int layer) const;
    void SetColour(int layer, int colour);
    bool ShowsStepArea() const { return m_showStepArea; }
    bool ToggleShowStepArea();

    // mode: the owner's page kind (0 Footprint, 1 Paste, 2 Step, 4 Set Pins, 3 merge); false for
    // any other mode. Entries not named by the mode keep what the caller gave.
    bool GetLegend(int mode, FootPrintPreviewLegend& legend) const;
    void ApplyLegendColours(const FootPrintPreviewLegend& legend);

    // The D-codes the preview itself added to the aperture list (hidden rounds, target marks,
    // text strokes, through-hole clears), in the order made: nothing else of the design refers
    // to them, so the owner may delete exactly these when it closes.
    const std::vector<int>& MadeDCodes() const { return m_madeDCodes; }

    // The dimensions of the last rebuild, in the order drawn.
    const std::vector<PreviewDimension>& Dimensions() const { return m_dimensions; }

    // --- interaction (points in database units; the window converts its pixels)
    void SetPickLayers(bool electrical, bool paste);
    bool PicksElectrical() const { return m_pickElectrical; }
    bool PicksPaste() const { return m_pickPaste; }
    // The candidates under the point (electrical flashes first, then paste); the owner chooses
    // among several.
    CDbItem* PickAt(const TPt<int>& at);
    // Forgets picked items and points, drops the highlights and the feedback.
    void ResetTool();
    // Escape: one step of the tool back (the owner's mode ends after the last).
    void CancelToolStep();
    // The information text of the owner's tool mode, ending in "\r\n\r\n"; empty without one.
    std::string GetToolText();
    void LeftDown(const TPt<int>& at, const CPoint& pixel, long long timeMs);
    void MouseMove(const TPt<int>& at, const CPoint& pixel);
    // dragDelay: kPreviewDragDelay, or 0 while a macro runs.
    void LeftUp(const TPt<int>& at, const CPoint& pixel, long long timeMs, int dragDelay = kPreviewDragDelay);
    void DoubleClick(const TPt<int>& at);
    // True when the key was the preview's.
    bool Key(PreviewKey key, bool shift, const TPt<int>& cursor);
    void CaptureLost();
    // Zoom about the point; false when the view cannot shrink in either direction.
    bool ZoomIn(const TPt<int>& about);
    void ZoomOut(const TPt<int>& about);
    // The scroll bars over the extents, and a scroll message (thumb: the bar's position on
    // release; vertical positions count from the top of the extents).
    PreviewScrollBar ScrollBar(bool vertical) const;
    void Scroll(bool vertical, FootPrintPreviewScroll action, int thumb = 0);
    bool IsTracking() const { return m_tracking; }
    bool HasFirstPoint() const { return m_firstSet; }
    bool IsSecondPointFixed() const { return m_secondFixed; }
    const TPt<int>& FirstPoint() const { return m_first; }
    const TPt<int>& SecondPoint() const { return m_second; }
    CDbItem* FirstItem() const { return m_firstItem; }
    CDbItem* SecondItem() const { return m_secondItem; }
    size_t HighlightCount() const { return m_highlights.size(); }
    // The XOR feedback over the painted picture: the measuring line (design points) and the
    // rubber rectangle (pixels). The window repaints them as an overlay after every paint.
    bool MeasuringLine(TPt<int>& from, TPt<int>& to) const;
    bool RubberRect(CPoint& from, CPoint& to) const;
    void PaintFeedback(CDrawPort& dc) const;

    // The largest pin size and height of the shown footprint, noted at the rebuild.
    int LargestPinSize() const { return m_maxPinSize; }
    int LargestPinHeight() const { return m_maxPinHeight; }

private:
    void CreateLayers();
    void DrawFootPrint(CFootPrint& footprint, CDevice* device, bool refresh);
    void DrawPads(CFootPrint& footprint, bool refresh);
    void DrawPaste(CFootPrint& footprint, CDevice* device, bool refresh);
    void DrawShapeSet(CFootPrint& footprint, CDevice* device, STRID shapeSet);
    void DrawStepAreas(CFootPrint& footprint, CDevice* device, STRID shapeSet);
    void DrawAnnotation(CFootPrint& footprint, CDevice* device);
    void DrawThroughHoleMark(CFootPrint& footprint, int pin, int textSize);
    void DrawDimensions(CFootPrint& footprint);
    void DrawPairDimensions(CFootPrint& footprint);
    void DrawGapDimensions();
    void AddText(int layer, const TPt<int>& at, int height, const std::string& text, bool centred, int rotation,
                 bool hairline);
    void AddDimension(const TPt<int>& p1, const TPt<int>& p2, const TRct<int>& beside, int arrow);
    void AddArrow(const TPt<int>& tip, const TPt<int>& from, int arrow);
    CDbItem* AddFlash(int layer, const TPt<int>& at, int dcode, int pin);
    int MadeRound(int diameter);
    int HiddenRound(int diameter);
    int TargetMark(int size);
    void ComputeExtents();
    STRID ShownShapeSet() const;

    IFootPrintPreviewOwner& m_owner;
    CFootPrintLibrary& m_library;
    CLayerTable& m_design;
    int m_number = 0;
    bool m_built = false;
    std::array<std::unique_ptr<CLayer>, kPreviewLayerCount> m_layers;
    std::array<int, kPreviewLayerCount> m_colours{};
    bool m_showStepArea = true;
    TRct<int> m_view{0, 0, kEmptyPreviewSide, kEmptyPreviewSide};
    TRct<int> m_extents{0, 0, kEmptyPreviewSide, kEmptyPreviewSide};
    int m_maxPinSize = 0;
    int m_maxPinHeight = 0;
    std::vector<CPinItem> m_electrical;
    std::vector<CPinItem> m_paste;
    std::vector<CDbItem*> m_highlights;  // copies on the highlight layer for picked items
    std::vector<int> m_madeDCodes;
    int m_hairline = 0;
    std::vector<PreviewDimension> m_dimensions;
    int m_keptViewComposites = 0;

    void ClickPin(const TPt<int>& at);
    void ToolClick(const TPt<int>& at);
    void Highlight(CDbItem* item);
    void Unhighlight(CDbItem* item);
    void ClearHighlights();
    void TakeItemPoints();
    void EndLine() { m_lineShown = false; }
    bool m_pickElectrical = true;
    bool m_pickPaste = true;
    TPt<int> m_first, m_second;
    bool m_firstSet = false;
    bool m_secondFixed = false;
    CDbItem* m_firstItem = nullptr;
    CDbItem* m_secondItem = nullptr;
    bool m_lineShown = false;
    bool m_rubberShown = false;
    bool m_tracking = false;
    long long m_pressTime = 0;
    CPoint m_pressPixel;
    CPoint m_rubberEnd;
    TPt<int> m_pressPoint;
};
