// The set-up's preview of the panel as it would be generated, built on private layers: the panel
// outline, the images' placed outlines, the pattern of the current layer set, the robber bars,
// the origin marks and the copies' numbers. It keeps the world rectangle it shows, zooms, pans
// and scrolls within the home rectangle, finds the copy under a point and edits it through its
// menu. The window only converts pixels and paints the layers.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/PanelBlock.h"

class CLayer;
class CPanelSetupDlg;

// The rounded marks of the preview: a hidden round of 0.254 mm.
constexpr int kPreviewMarkSize = 25400;
// One inch square: the home rectangle of an empty preview.
constexpr int kPreviewEmptyHome = 2540000;

// The copy a right-click found: which location of the selected image, and whether it is manual.
struct tagPreviewTarget {
    tagImageLoc loc;
    int index = -1;
    bool manual = false;
};

// The menu on a copy.
enum PreviewMenuCommand : int {
    kPreviewMove = 40000,
    kPreviewRotate = 40001,
    kPreviewMirrored = 40002,
    kPreviewDelete = 40003,
};

// A scroll bar as the window shows it; min == max hides it.
struct tagPreviewScrollBar {
    int min = 0, max = 0, page = 0, pos = 0;
};
enum PreviewScroll : int {
    kScrollLineBack,   // left or down
    kScrollLineAhead,  // right or up
    kScrollPageBack,
    kScrollPageAhead,
    kScrollThumb,
    kScrollToStart,  // left or top end
    kScrollToEnd,    // right or bottom end
};

class CPanelPreview {
public:
    explicit CPanelPreview(CPanelSetupDlg& owner);
    // The private layers go, the layer sets drop their preview layers, the marks D-code leaves
    // the aperture list.
    ~CPanelPreview();
    CPanelPreview(const CPanelPreview&) = delete;
    CPanelPreview& operator=(const CPanelPreview&) = delete;

    // The panel preview built again (build false: the layers only emptied, the first build waits);
    // the view becomes the home rectangle.
    void Rebuild(bool build);
    // The pattern preview: the current layer set's pattern sample alone.
    void RebuildPattern();

    // What the window paints, in order: draw layer, selection, marks; or the pattern layer.
    CLayer* DrawLayer() const { return m_draw; }
    CLayer* ImagesLayer() const { return m_images.get(); }
    CLayer* SelectionLayer() const { return m_selection.get(); }
    CLayer* MarksLayer() const { return m_marks.get(); }
    CLayer* PatternLayer() const { return m_pattern.get(); }
    // The pattern layer's extents grown by a twentieth of their width and height on each side.
    TRct<int> PatternWindow() const;
    int MarksDCode() const { return m_marksDCode; }

    const TRct<int>& Home() const { return m_home; }
    const TRct<int>& View() const { return m_view; }
    void SetView(const TRct<int>& view) { m_view = view; }

    // A pixel of a client area of that size to the world under the view (the aspect ratio kept,
    // the view centred), and back.
    TPt<int> PixelToWorld(int px, int py, int width, int height) const;
    TPt<int> WorldToPixel(const TPt<int>& p, int width, int height) const;

    // Each true when the view changed (the window then moves the pointer to its centre, updates
    // the bars and repaints).
    bool ZoomInAt(int px, int py, int width, int height);
    bool ZoomOutAt(int px, int py, int width, int height);
    bool PanTo(const TPt<int>& p);
    bool GoHome();
    // A rubber band released: shorter than the drag time or on the press point does nothing.
    bool ZoomToBand(const TPt<int>& a, const TPt<int>& b, int pressedMs);
    tagPreviewScrollBar ScrollBar(bool horizontal) const;
    bool Scroll(bool horizontal, PreviewScroll code, int thumb = 0);

    // The selected image's copy under the point: a manual one of a Manual layout first.
    std::optional<tagPreviewTarget> FindTarget(const TPt<int>& p) const;
    // "Mirrored" is checked when the copy's mirror differs from its flip.
    static bool MirroredChecked(const tagPreviewTarget& target) { return target.loc.mirror != target.loc.flipped; }
    // The editors the window opens for "Move..." and "Rotate..." (the image location and rotation
    // dialogs); each true for OK with the location edited. Rotate starts from the last angle.
    using LocationEditor = std::function<bool(tagImageLoc&)>;
    using RotationEditor = std::function<bool(tagImageLoc&, double startDegrees)>;
    // The command on the copy under the point; false when there is none or the editor cancelled.
    bool RunMenu(const TPt<int>& p, int command, const LocationEditor& move = {}, const RotationEditor& rotate = {});
    double LastRotation() const { return m_lastRotation; }

private:
    void Build();
    void AddRobberBars();
    void AddMarks();
    void ComputeHome();
    void KeepInside(bool horizontal);

    CPanelSetupDlg& m_owner;
    std::unique_ptr<CLayer> m_images, m_selection, m_marks, m_pattern;
    CLayer* m_draw = nullptr;
    TRct<int> m_view{0, 0, kPreviewEmptyHome, kPreviewEmptyHome};
    TRct<int> m_home{0, 0, kPreviewEmptyHome, kPreviewEmptyHome};
    int m_marksDCode = -1;
    double m_lastRotation = 0;
};
