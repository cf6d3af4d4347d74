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

class CFootPrintMergeOwner;
class CFootPrintMergeSession;
class CFootPrintPreview;
class CLayerTable;
class QComboBox;
class QPlainTextEdit;
class QTableWidget;

// One of the two previews: the preview model's picture at the widget's size.
class CMergePreviewWidget final : public QWidget {
public:
    CMergePreviewWidget(CFootPrintPreview& preview, QWidget* parent);
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFootPrintPreview& m_preview;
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
    };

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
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
};

// The runner the composition root installs: the window over the active window; true on OK.
bool RunFootPrintMergeWindow(CFootPrintMergeSession& session);
