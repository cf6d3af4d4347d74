// "NC Tool Setup" over its model: the table and type combos, the three pages with their lists,
// the table and tool buttons, OK and Cancel. Enter and Esc end a cell edit, not the dialog.
#pragma once

#include <QDialog>

class CNCToolTblDlg;
class CNCToolListView;
class CNCCompIdxListView;
class QComboBox;
class QPushButton;
class QTabWidget;

class CNCToolSetupWindow final : public QDialog {
public:
    CNCToolSetupWindow(CNCToolTblDlg& model, QWidget* parent);

    QComboBox& Tables() { return *m_tables; }
    QComboBox& Types() { return *m_types; }
    QTabWidget& Pages() { return *m_pages; }
    CNCToolListView& DesignList() { return *m_design; }
    CNCToolListView& ExportList() { return *m_export; }
    CNCCompIdxListView& CompensationList() { return *m_compensation; }
    QPushButton& Button(const char* text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void AttachShown();
    int SelectedTool() const;
    void AddTool();
    void DeleteTool();
    void Ok();

    CNCToolTblDlg& m_model;
    QComboBox* m_tables = nullptr;
    QComboBox* m_types = nullptr;
    QTabWidget* m_pages = nullptr;
    CNCToolListView* m_design = nullptr;
    CNCToolListView* m_export = nullptr;
    CNCCompIdxListView* m_compensation = nullptr;
    bool m_filling = false;
};
