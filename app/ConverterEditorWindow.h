// The converter editor window over its model (io/convert/ConverterEditorModel.h): the aperture
// converter editor and the tool-converter editor.
#pragma once

#include <string>

#include <QDialog>

class CConverterEditorModel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QTabBar;
class QTableWidget;

class CConverterEditorWindow final : public QDialog {
public:
    static constexpr int kListWidth = 640;

    CConverterEditorWindow(CConverterEditorModel& model, QWidget* parent);

    QTabBar& Tabs() { return *m_tabs; }
    QTableWidget& Lines() { return *m_lines; }
    QTableWidget& Matched() { return *m_matched; }
    QLabel& MatchedLabel() { return *m_matchedLabel; }
    QButtonGroup& Delimiters() { return *m_delimiters; }
    QButtonGroup& Units() { return *m_units; }
    QLineEdit& Other() { return *m_other; }
    QLineEdit& InitialLines() { return *m_initial; }
    QLineEdit& Comment() { return *m_comment; }

    // The menus as a right click opens them; the command chosen runs.
    void RunColumnMenuCommand(int column, int command);
    void RunCellMenuCommand(int row, int column, int command);
    void AddFormat();
    void DeleteFormat(int tab);
    // "Save Converter...": the file dialog, then SaveTo.
    void Save();
    // Writes to the path: closes with OK, or shows why it could not and stays open.
    void SaveTo(const std::string& path);

protected:
    // It never gets smaller than it opened.
    void showEvent(QShowEvent* event) override;

private:
    void Changed();
    void Take();
    void SyncOrder();
    void FillColumns();
    void FillRows();
    void FillMatched();
    void ShowAll();
    void ChangeTab(int tab);
    void ColumnMenuAt(const QPoint& pos);
    void CellMenuAt(const QPoint& pos);
    void TabMenuAt(const QPoint& pos);

    CConverterEditorModel& m_model;
    QTabBar* m_tabs = nullptr;
    QTableWidget* m_lines = nullptr;
    QTableWidget* m_matched = nullptr;
    QLabel* m_matchedLabel = nullptr;
    QButtonGroup* m_delimiters = nullptr;
    QButtonGroup* m_units = nullptr;
    QLineEdit* m_other = nullptr;
    QLineEdit* m_initial = nullptr;
    QLineEdit* m_comment = nullptr;
    bool m_filling = false;
    bool m_pending = false;
    bool m_shown = false;
};

// Opens the aperture converter editor on a sample list and a converter ("" for a new one): the
// file name it saved, or "" when cancelled or when the converter cannot be edited (after its
// error box).
std::string RunApConverterEditor(QWidget* parent, const std::string& samplePath, const std::string& converterFile,
                                 int* savedIndex = nullptr);
// The same for the tool-converter editor; a converter that cannot be read shows a warning box.
std::string RunToolConverterEditor(QWidget* parent, const std::string& samplePath, const std::string& converterFile,
                                   int* savedIndex = nullptr);
