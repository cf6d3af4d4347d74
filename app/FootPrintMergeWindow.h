// "Footprint Library Merge" on the screen over the merge session: the shape-set box, the merge
// list drawn in its row colours, the information pane, Import and the row actions of the list's
// context menu, and with a design the selected row's base and imported sides in two previews.
#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>

#include "assembly/footprints/FootPrintMergeList.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "core/TPt.h"

class CFootPrintMergeOwner;
class CFootPrintMergeSession;
class CFootPrintPreview;
class CLayerTable;
class CFootPrintMergeWindow;
class QComboBox;
class QToolButton;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

// One of the two previews: the preview model's picture at the widget's size; the mouse drives
// the shared measure mode, Escape steps it back, the pop-up offers "Set Colors...".
class CMergePreviewWidget final : public QWidget {
public:
    CMergePreviewWidget(CFootPrintPreview& preview, CFootPrintMergeWindow& window, QWidget* parent);
    QImage Picture() const;
    CFootPrintPreview& Model() { return m_preview; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TPt<int> DesignAt(const QPoint& p) const;
    void Changed();
    CFootPrintPreview& m_preview;
    CFootPrintMergeWindow& m_window;
};

class CFootPrintMergeWindow final : public QDialog {
public:
    // Context menu commands.
    enum Command {
        kShowOnlyDifferences = 40000,
        kExpandAll = 40001,
        kCollapseAll = 40002,
        kOverwriteFootPrint = 40003,
        kOverwriteDevice = 40004,
        kAddFootPrint = 40005,
        kAddDevice = 40006,
        kAddAllFootPrints = 40007,
        kAddAllDevices = 40008,
        kSetListColours = 40009,
    };
    // The pop-up of a preview.
    static constexpr int kSetPreviewColours = 40030;
    // The switch and mode buttons: overlay, dimensions, annotation, then modes 1 to 4.
    static constexpr int kToggleButtons = 7;

    // Without a design the previews are left out.
    CFootPrintMergeWindow(CFootPrintMergeSession& session, QWidget* parent, CLayerTable* design = nullptr);
    ~CFootPrintMergeWindow() override;
    // The base (0) and import (1) preview; null without a design.
    CMergePreviewWidget* Preview(int n) const { return m_previewWidgets[n]; }
    QComboBox* ShapeSets() const { return m_sets; }
    QTableWidget* List() const { return m_list; }
    QPlainTextEdit* Info() const { return m_info; }
    const CFootPrintMergeList& Rows() const { return m_rows; }

    // Import of a library file; false (the window unchanged) when it cannot be read.
    bool ImportFile(const std::string& path);
    // Export of the working library; false (said in a message) when it cannot be written.
    bool ExportFile(const std::string& path);
    // OK: the list's sort, filter and row colours stored in "Settings", then the window closes.
    void accept() override;
    // Cancel ends a measure mode first and closes only without one; Escape never closes.
    void reject() override;
    CFootPrintMergeOwner& Owner() { return *m_owner; }
    // A context menu command on the row shown at the place (-1: none).
    void RunCommand(int command, int place);
    // A header click on the column.
    void SortBy(int column);
    // The list's context menu for the row shown at the place (-1: none); each entry's data is
    // its command.
    void BuildMenu(QMenu& menu, int place);
    // The switch or mode button (0 overlay, 1 dimensions, 2 annotation, 3 to 6 modes 1 to 4).
    QToolButton* ToggleButton(int n) const { return m_toggles[n]; }
    void PressToggle(int n);
    // The list's colour table and one of its colours changed as "Set colors..." does on OK.
    const MergeColourTable& ListColours() const { return m_colours; }
    void SetListColour(int entry, MergeRgb colour);
    // A preview's "Set Colors..." (the colour dialog on its display layers).
    void SetPreviewColours(int preview);
    // After a preview's measuring moved on: its result into the pane.
    void PreviewToolChanged(int preview);

protected:
    void resizeEvent(QResizeEvent* event) override;

    void keyPressEvent(QKeyEvent* event) override;

private:
    void RunListColours();
    void StoreLayout();
    void FillSets();
    void FillList();
    void ShowInfo();
    void RedrawPreviews();
    CFootPrintMergeSession& m_session;
    CFootPrintMergeList m_rows;
    QComboBox* m_sets = nullptr;
    QTableWidget* m_list = nullptr;
    QPlainTextEdit* m_info = nullptr;
    MergeColourTable m_colours;
    std::unique_ptr<CFootPrintMergeOwner> m_owner;
    std::unique_ptr<CFootPrintPreview> m_previews[2];
    CMergePreviewWidget* m_previewWidgets[2] = {nullptr, nullptr};
    QToolButton* m_toggles[kToggleButtons] = {};
    QSize m_setupSize;
    bool m_redrawing = false;  // the previews are being redrawn
};

// The runner the composition root installs: the window over the active window; true on OK.
bool RunFootPrintMergeWindow(CFootPrintMergeSession& session);
