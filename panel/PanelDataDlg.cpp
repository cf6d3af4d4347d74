/*
 * Moves values between the page's public state (texts, check states, origin) and the set-up's
 * working copy, which Working() returns and which may be null, so the handlers that use it test
 * for that first. Edits go straight into the working copy, and the texts are then formatted back
 * from it. Whether the design has a border outline decides which of the two border choices can
 * take effect.
 */
#include "panel/PanelDataDlg.h"

#include "appsvc/Units.h"
#include "panel/PanelData.h"
#include "panel/PanelSetupDlg.h"

namespace {

// Maps a field number to the integer it edits inside the panel, so loading and storing share one
// table. An unknown number gives null, which LeaveField relies on to return before it indexes
// texts.
int* FieldValue(CPanelData& panel, int field)
{
    switch (field) {
    case kPanelSizeX: return &panel.sizeX;
    case kPanelSizeY: return &panel.sizeY;
    case kToolingX: return &panel.toolingOffset.x;
    case kToolingY: return &panel.toolingOffset.y;
    case kEdgeX: return &panel.borderOffset.x;
    case kEdgeY: return &panel.borderOffset.y;
    default: return nullptr;
    }
}

}  // namespace

void CPanelDataDlg::OnInitDialog()
{
    CPanelData* panel = Working();
    if (!panel) {
        createChecked = useChecked = false;
        createEnabled = useEnabled = false;
        UpdateControls();
        return;
    }
    if (HasBorderOutline(Design())) {
        useChecked = panel->useBorder;
        useEnabled = true;
        createChecked = false;
        createEnabled = false;
    } else {
        useChecked = false;
        useEnabled = false;
        createChecked = panel->createBorder;
        createEnabled = true;
    }
    UpdatePage();
}

void CPanelDataDlg::UpdatePage()
{
    CPanelData* panel = Working();
    if (!panel)
        return;
    for (int field = 0; field < kPanelDataFieldCount; ++field)
        texts[static_cast<std::size_t>(field)] = FormatCoord(*FieldValue(*panel, field));
    createChecked = panel->createBorder && !HasBorderOutline(Design());
    // An origin code outside the known range is shown as lower left; the working copy itself keeps
    // its value.
    origin = panel->origin >= kPanelCenter && panel->origin <= kPanelUpperRight ? panel->origin : kPanelLowerLeft;
    UpdateControls();
}

void CPanelDataDlg::OnShowPage(bool shown)
{
    CTabDialog::OnShowPage(shown);
    if (shown)
        Redraw();
}

void CPanelDataDlg::LeaveField(int field)
{
    CPanelData* panel = Working();
    int* value = panel ? FieldValue(*panel, field) : nullptr;
    if (!value)
        return;
    std::string& text = texts[static_cast<std::size_t>(field)];
    if (field == kPanelSizeX || field == kPanelSizeY) {
        if (CheckLength(text, *value)) {
            // The size is what the field now shows, rounded to the design's precision.
            *value = ReadLength(text);
            if (CPanelSetupDlg* owner = Owner())
                owner->UpdateDialog();
        } else {
            Warn(field == kPanelSizeX ? "Panel size X is invalid, restored to original value."
                                      : "Panel size Y is invalid, restored to original value.");
        }
    } else {
        *value = ReadLength(text);
        Redraw();
    }
    // Runs after both outcomes: an accepted length is shown in its normal format, and a refused
    // one is replaced by the old value, since *value was not touched.
    text = FormatCoord(*value);
    UpdateControls();
}

void CPanelDataDlg::ClickOrigin(int code)
{
    CPanelData* panel = Working();
    if (!panel || code < kPanelCenter || code > kPanelUpperRight)
        return;
    panel->origin = code;
    origin = code;
    Redraw();
}

void CPanelDataDlg::ClickCreateBorder(bool checked)
{
    CPanelData* panel = Working();
    if (!panel)
        return;
    createChecked = checked;
    panel->createBorder = checked && !HasBorderOutline(Design());
}

void CPanelDataDlg::ClickUseBorder(bool checked)
{
    CPanelData* panel = Working();
    if (!panel)
        return;
    const bool outline = HasBorderOutline(Design());
    // Stored before Redraw, so the new choice is already in the working copy when the preview is
    // refreshed. Without an outline the flag stays false whatever was clicked.
    panel->useBorder = checked && outline;
    Redraw();
    useChecked = panel->useBorder && outline;
    UpdateControls();
}
