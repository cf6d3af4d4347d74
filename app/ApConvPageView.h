// The "Ap List Converters" page of the "Configuration" sheet over its model
// (io/convert/ApConvPage.h).
#pragma once

#include <QWidget>

class CCfgApConvPage;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CApConvPageView final : public QWidget {
public:
    CApConvPageView(CCfgApConvPage& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QLineEdit& Folder() { return *m_folder; }
    QPushButton& SelectAll() { return *m_selectAll; }
    QPushButton& ClearCounts() { return *m_clear; }
    // The page turned to: a scan's trouble in the error box.
    void Activate();
    // The folder edit ended (also after "...").
    void FolderEditEnded();

private:
    void Fill();
    void Taken(int row, int column);

    CCfgApConvPage& m_model;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clear = nullptr;
    bool m_filling = false;
};
