// The set-up's "Panel" page: the panel's size, its origin corner, the two border choices and the
// edge and tooling offsets of the working copy. Lengths are typed in the design's units.
#pragma once

#include <array>
#include <string>

#include "panel/TabDialog.h"

// The edit fields in the page's order.
enum PanelDataField : int {
    kPanelSizeX = 0,
    kPanelSizeY,
    kToolingX,
    kToolingY,
    kEdgeX,
    kEdgeY,
    kPanelDataFieldCount,
};

class CPanelDataDlg final : public CTabDialog {
public:
    // The border choices as the design's outline allows them, then a refresh.
    void OnInitDialog() override;
    // The fields, the create state and the origin from the working copy (the use state stays).
    void UpdatePage() override;
    // Shown, the page is refreshed and the preview redrawn.
    void OnShowPage(bool shown) override;
    int GetPageKind() const override { return kPageKindPanel; }

    // The field left after typing: sizes refuse a negative length (the old one comes back with a
    // warning) and store what the reformatted text says; offsets take any sign.
    void LeaveField(int field);
    // The origin button of the code (PanelOrigin).
    void ClickOrigin(int code);
    void ClickCreateBorder(bool checked);
    void ClickUseBorder(bool checked);

    std::array<std::string, kPanelDataFieldCount> texts;
    bool createChecked = true;
    bool useChecked = true;
    bool createEnabled = true;
    bool useEnabled = true;
    int origin = 1;
};
