// "New Stencil Shape": one stencil shape edited as control values (name, kind, five size modifiers
// as a length or a percent, the kind's options, the window pane and the area check), with the
// controls' states by kind and the sample pads the preview shows. A view drives it; tests too.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "stencil/StencilShape.h"

class CStencilFile;

class CNewStencilShapeDialog {
public:
    // The five size modifiers in control order.
    static constexpr int kSizeModifiers[5] = {kModHeight, kModWidth, kModInset, kModInsetWidth, kModCornerRadius};

    struct Values {
        std::string name;
        int kindIndex = -1;  // the combo entry
        std::array<std::string, 5> sizeText;
        std::array<bool, 5> sizePercent{};
        bool innerRadius = false, reverse = false, justify = false, justifyInner = false;
        bool windowPane = false;
        std::string gapText;
        bool gapPercent = false;
        std::string horizontalGaps, verticalGaps;
        bool areaCheck = false, areaPercent = true;
        std::string areaMin, areaMax;
    };
    struct RowState {
        bool enabled = true, shown = true;
        std::string label;
    };
    struct States {
        bool ok = false;
        RowState length, width, innerRadius, reverse, justify;
        bool justifyEdges = false;
        bool pane = false, area = false;
    };

    // new: the working shape takes a fresh name ("StencilShape" numbered) in the file.
    CNewStencilShapeDialog(CStencilShape& target, int kindFilter, bool isNew, const CStencilFile& file,
                           std::string title = {});

    std::string Caption() const { return m_title.empty() ? "New Stencil Shape" : m_title; }
    const CStencilShape& Working() const { return m_working; }
    // The kinds the combo offers, in order, and their texts. A kind the combo cannot offer (Array,
    // C-Notch, Fixed Array) is shown as the only entry and kept.
    const std::vector<StencilShapeKind>& Kinds() const { return m_kinds; }
    std::vector<std::string> KindTexts() const;

    Values values;
    const States& State() const { return m_states; }

    // The controls read into the working shape, then refreshed (an edit losing focus, a click).
    void ControlsChanged();
    // A new entry of the kind combo: that kind's defaults, the controls loaded again.
    void KindChanged(int index);
    // Amount/Percent of a size modifier (0-4 in control order): the stored value of the other
    // method shown, nothing converted.
    void SetSizeMethod(int control, bool percent);
    // Amount/Percent of the pane gap: converted for the current sample pad.
    void SetGapMethod(bool percent);
    // Amount/Percent of the area check: the limits converted.
    void SetAreaMethod(bool percent);

    // The sample pad of the preview (width, height, offset of a directional kind's two pads).
    struct SamplePad {
        int width = 254000, height = 508000, offset = 0;
    };
    SamplePad Sample() const;
    // The sample pads' places: one at (0, 0) for a non-directional kind, else two.
    std::vector<TPt<int>> SamplePlaces() const;

    // OK: a name another shape of the file bears is refused (new shapes, and edited ones whose
    // name changed); false after the warning keeps the dialog open.
    bool Ok();

private:
    void Load();
    void Save();
    void Refresh();

    CStencilShape& m_target;
    CStencilShape m_working;
    int m_kindFilter = 0;
    bool m_new = true;
    const CStencilFile& m_file;
    std::string m_title;
    STRID m_openedName = 0;
    std::vector<StencilShapeKind> m_kinds;
    States m_states;
};

// The process's current stencil shape (a session value) that the manual conversion and the shapes
// dialog share.
CStencilShape& CurrentStencilShape();
// The new stencil shape window the composition root installs; true on OK. Without one the dialog
// changes nothing (logged).
using NewStencilShapeRunner = bool (*)(CNewStencilShapeDialog& dialog);
void SetNewStencilShapeWindow(NewStencilShapeRunner runner);
bool RunNewStencilShape(CNewStencilShapeDialog& dialog);
// The dialog in edit mode on the current stencil shape (every kind, no title), names checked in
// the file; true on OK.
bool EditCurrentStencilShape(const CStencilFile& file);
