// What the merge window's two footprint previews ask of it: which footprint and device each
// shows for the selected row, the shape set, their settings prefixes, the shared measure mode
// (the import preview told none while a cancel runs) and the information pane's text.
#pragma once

#include <cstddef>
#include <string>

#include "assembly/footprints/FootPrintMergeList.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "stencil/dialogs/FootPrintPreview.h"

class CFootPrintMergeOwner final : public IFootPrintPreviewOwner {
public:
    static constexpr int kBasePreview = 0;
    static constexpr int kImportPreview = 1;

    CFootPrintMergeOwner(CFootPrintMergeSession& session, const CFootPrintMergeList& list)
        : m_session(session), m_list(list)
    {
    }

    // The previews' run numbers, which every call names; until set, 0 is the base preview and 1
    // the import preview.
    void SetPreviewNumbers(int base, int import)
    {
        m_baseNumber = base;
        m_importNumber = import;
    }

    // The row shown at the place becomes the selected one (-1: none).
    void Select(int place) { m_selected = place; }
    const CMergeRecord* SelectedRecord() const;

    // The measure mode both previews share; Cancel ends it first, and only a Cancel without a
    // mode (and not from the Escape key) closes the window.
    CMergeMeasureState& Measure() { return m_measure; }
    bool Cancel(bool escapeDown);

    // The information pane: the selected row's text, then the measuring preview's result while a
    // mode is on (the base preview's unless the import preview asks outside a cancel).
    const std::string& InfoText() const { return m_info; }
    void SetMeasureResult(int preview, const std::string& text);

    CFootPrint* GetCurrentFootPrint(int preview) override;
    CDevice* GetCurrentDevice(int preview) override;
    STRID GetCurrentShapeSetName(int) override { return m_session.CurrentShapeSet(); }
    bool UsesStencilData(int) override { return true; }
    bool IsPastePageCurrent(int) override { return true; }
    bool DrawsPasteShapes(int) override { return false; }
    // The overlay, dimensions and annotation switches both previews draw with.
    void SetSwitches(bool overlay, bool dimension, bool annotate)
    {
        m_overlay = overlay;
        m_dimension = dimension;
        m_annotate = annotate;
    }
    void ToggleOverlay() { m_overlay = !m_overlay; }
    void ToggleDimension() { m_dimension = !m_dimension; }
    void ToggleAnnotate() { m_annotate = !m_annotate; }
    bool IsOverlayOn(int) override { return m_overlay; }
    bool IsDimensionOn(int) override { return m_dimension; }
    bool IsAnnotateOn(int) override { return m_annotate; }
    // A mode button (1 query, 2 point to point, 3 edge to edge, 4 centre to centre): the active
    // mode ends, another replaces the current one. The new mode (0: none).
    int ToggleTool(int mode);
    int GetToolMode(int preview) override;
    void EndToolMode(int) override { m_measure = CMergeMeasureState(); }
    void UpdateInfoText(int preview) override;
    std::string GetSettingsSection(int) override { return "Settings"; }
    std::string GetSettingsPrefix(int preview) override
    {
        return IsImport(preview) ? "FPLM Imported" : "FPLM Base";
    }

private:
    bool IsImport(int preview) const { return preview == m_importNumber && preview != m_baseNumber; }
    CFootPrintMergeSession& m_session;
    const CFootPrintMergeList& m_list;
    CMergeMeasureState m_measure;
    int m_selected = -1;
    int m_baseNumber = kBasePreview;
    int m_importNumber = kImportPreview;
    bool m_cancelling = false;
    bool m_overlay = false;
    bool m_dimension = false;
    bool m_annotate = false;
    std::string m_results[2];
    std::string m_info;
};
