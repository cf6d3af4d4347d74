// The step dialogs on the screen over their models: "Stencil Step Thickness Setup" (a table of the
// working copy with its right-click menu, Load and Save) and "Step Area Definition".
#pragma once

#include <QDialog>
#include <vector>

class CLayerTable;
class CStepAreaDefinitionDialog;
class CStepOutlineDialog;
class CStepThicknessTable;
class QCheckBox;
class QLineEdit;
class QTableWidget;
struct CST_Data;
struct CStepAreaSettings;
struct CStepOutlineSettings;

class CStepThicknessWindow final : public QDialog {
public:
    CStepThicknessWindow(CStepThicknessTable& model, QWidget* parent);
    QTableWidget* Table() const { return m_table; }
    // The table shown again from the model.
    void Fill();
    // The right-click menu's entries, for the menu and for tests.
    void AddRow();
    void DeleteRow(int row);
    void done(int result) override;

private:
    CStepThicknessTable& m_model;
    QTableWidget* m_table = nullptr;
    bool m_filling = false;
};

class CStepAreaDefinitionWindow final : public QDialog {
public:
    CStepAreaDefinitionWindow(CStepAreaDefinitionDialog& model, QWidget* parent);
    QLineEdit* Field(int control) const;
    QCheckBox* UseRadius() const { return m_useRadius; }
    void done(int result) override;

private:
    CStepAreaDefinitionDialog& m_model;
    QLineEdit* m_fields[5] = {};
    QCheckBox* m_useRadius = nullptr;
};

// "Step Outlines": weld, inside and outside, each a check box with its size and offset.
class CStepOutlineWindow final : public QDialog {
public:
    CStepOutlineWindow(CStepOutlineDialog& model, QWidget* parent);
    QCheckBox* On(int row) const { return m_on[row]; }
    QLineEdit* Size(int row) const { return m_size[row]; }
    QLineEdit* Offset(int row) const { return m_offset[row]; }
    void done(int result) override;

private:
    CStepOutlineDialog& m_model;
    QCheckBox* m_on[3] = {};
    QLineEdit* m_size[3] = {};
    QLineEdit* m_offset[3] = {};
};

// The runners the composition root installs: the window over the active window; true on OK.
bool RunStepThicknessWindow(std::vector<CST_Data>& list);
bool RunStepAreaDefinitionWindow(CStepAreaSettings& settings);
bool RunStepOutlineWindow(CStepOutlineSettings& settings);
