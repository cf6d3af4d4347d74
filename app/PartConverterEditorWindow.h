// The BOM and centroid converter editors' window over the headless editor model.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "io/convert/PartConverterEditor.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPoint;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QTableWidget;

class CPartConverterEditorWindow final : public QDialog {
public:
    // The folder the save dialog opens in; the converter's own name when one is edited.
    CPartConverterEditorWindow(CPartConverterEditor& model, std::string folder, std::string converterFile,
                               QWidget* parent);
    // Saves to that path: true after a save; else the failure is shown and the window stays.
    bool SaveTo(const std::string& path);
    const std::string& SavedFileName() const { return m_saved; }
    QTableWidget& Samples() { return *m_samples; }
    QTableWidget& Preview() { return *m_preview; }
    QLabel& MatchedLabel() { return *m_matched; }
    QButtonGroup& Delimiters() { return *m_delimiter; }
    QCheckBox& FixedWidth() { return *m_fixed; }
    QSpinBox& HeaderLines() { return *m_header; }

private:
    void Refresh();
    void RunColumnMenu(int position, const QPoint& at);
    void RunSideMenu(int row, int column, const QPoint& at);

    CPartConverterEditor& m_model;
    std::string m_folder;
    std::string m_file;
    std::string m_saved;
    QTabBar* m_tabs = nullptr;
    QTableWidget* m_samples = nullptr;
    QTableWidget* m_preview = nullptr;
    QLabel* m_matched = nullptr;
    QButtonGroup* m_delimiter = nullptr;
    QButtonGroup* m_units = nullptr;
    QLineEdit* m_other = nullptr;
    QLineEdit* m_comment = nullptr;
    QCheckBox* m_fixed = nullptr;
    QCheckBox* m_modal = nullptr;
    QSpinBox* m_header = nullptr;
};

// The editor on a converter of the folder (none: a new one) over the sample file: a converter it
// cannot read is told in a "Warning" box and the editor does not open. The name saved, or "".
// Shown runs the window in place of its modal loop (tests drive it there).
std::string RunPartConverterEditor(PartConverterKind kind, const std::string& folder, const std::string& converterFile,
                                   const std::string& sampleFile, QWidget* parent,
                                   const std::function<void(CPartConverterEditorWindow&)>& shown = {});
