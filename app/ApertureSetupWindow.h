// Setup > Apertures: the shape tree and Quick Add on the left, a page per shape on the right,
// the D-code commands beside them, over the set-up model.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "commands/edit/ApDcodeList.h"

class CApertureSetupModel;
class CApShapePageView;
class CApShapeTreeCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The configuration sheet's page "Units..." opens at.
inline constexpr int kApSetupUnitsPage = 7;

// The aperture being edited, centred and scaled to fit.
class CApSetupPreview final : public QWidget {
public:
    CApSetupPreview(const CApertureSetupModel& model, QWidget* parent);
    // The picture shown; null with nothing to draw.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CApertureSetupModel& m_model;
};

// "Find Text...": modeless, finding only; each Find Next searches the D-Code View.
class CApSetupFindText final : public QDialog {
public:
    // found runs after each search (the owner shows the row found).
    CApSetupFindText(CApDcodeListModel& list, std::function<void()> found, QWidget* parent);
    QLineEdit* Text() const { return m_text; }
    QCheckBox* MatchCase() const { return m_matchCase; }
    QCheckBox* WholeWord() const { return m_wholeWord; }
    QRadioButton* Up() const { return m_up; }
    bool FindNext();

private:
    CApDcodeListModel& m_list;
    std::function<void()> m_found;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
};

class CApertureSetupWindow final : public QDialog {
public:
    CApertureSetupWindow(CApertureSetupModel& model, QWidget* parent = nullptr);

    ~CApertureSetupWindow() override;

    CApShapeTreeCtrl* Tree() const { return m_tree; }
    QTableWidget* DcodeTable() const { return m_table; }
    CApDcodeListModel& DcodeList() { return m_list; }
    QTabWidget* ShapeTabs() const { return m_shapeTabs; }
    QTabWidget* ViewTabs() const { return m_viewTabs; }
    QPlainTextEdit* QuickAddBox() const { return m_quickAdd; }
    QLabel* SelectionLabel() const { return m_selection; }
    QLabel* PageMessage() const { return m_message; }
    CApSetupPreview* Preview() const { return m_preview; }
    // The find window while open (null when closed).
    CApSetupFindText* FindTextWindow() const { return m_find; }
    void OpenFindText();
    // The button of that caption (null when there is none).
    QPushButton* Button(const QString& caption) const;
    // The model's state shown again: tree, shape tab, page fields, texts and enabled buttons.
    void Sync();

    void accept() override;
    void reject() override;

private:
    void Run(void (CApertureSetupModel::*command)());
    void QuickAddApply();
    void FillTable();
    // The Custom tab added or removed as the list gains or loses its definitions.
    void SyncCustomTab();
    void CellClicked(int row, int column);

    CApertureSetupModel& m_model;
    CApDcodeListModel m_list;
    QTableWidget* m_table = nullptr;
    CApShapeTreeCtrl* m_tree = nullptr;
    QTabWidget* m_viewTabs = nullptr;
    QTabWidget* m_shapeTabs = nullptr;
    std::vector<CApShapePageView*> m_pages;
    std::vector<int> m_tabShapes;
    QPlainTextEdit* m_quickAdd = nullptr;
    QLabel* m_selection = nullptr;
    QLabel* m_message = nullptr;
    std::vector<QPushButton*> m_buttons;
    bool m_syncing = false;
    CApSetupPreview* m_preview = nullptr;
    QPointer<CApSetupFindText> m_find;
};
