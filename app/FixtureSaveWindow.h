// "Test Fixture File Creation" over its model: seven plate rows, the map and netlist files, the
// side switch and the NC format and tool setup buttons.
#pragma once

#include <QDialog>

#include <array>

class CFixtureSaveDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CFixtureSaveWindow final : public QDialog {
public:
    CFixtureSaveWindow(CFixtureSaveDialog& model, QWidget* parent);

    QCheckBox& PlateCheck(int i) { return *m_checks[static_cast<size_t>(i)]; }
    QLineEdit& PlateFile(int i) { return *m_files[static_cast<size_t>(i)]; }
    QLineEdit& MapFile() { return *m_map; }
    QLineEdit& NetlistFile() { return *m_netlist; }
    QPushButton& SideButton() { return *m_side; }

private:
    void Show();
    void Read();
    void Enable();
    void Browse(QLineEdit& edit, const char* title, int filter);

    CFixtureSaveDialog& m_model;
    std::array<QCheckBox*, 7> m_checks{};
    std::array<QLineEdit*, 7> m_files{}, m_distances{}, m_thicknesses{};
    QLineEdit *m_map = nullptr, *m_netlist = nullptr;
    QCheckBox* m_ipc = nullptr;
    QPushButton* m_side = nullptr;
};
