// "Composite To Layer" on the screen: the source and destination fields with their pick buttons,
// the four methods of "Processing Method" and a hidden Analyze button, over the dialog's model.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class CDePolarizeDlg;
class CLayerTable;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDePolarizeWindow final : public QDialog {
public:
    CDePolarizeWindow(CDePolarizeDlg& model, const CLayerTable& design, QWidget* parent);

    QLineEdit& SourceEdit() { return *m_source; }
    QLineEdit& DestinationEdit() { return *m_destination; }
    QPushButton& SourcePick() { return *m_sourcePick; }
    QPushButton& DestinationPick() { return *m_destinationPick; }
    QPushButton& AnalyzeButton() { return *m_analyze; }
    // 3073-3076 in method order.
    QRadioButton& Radio(int method) { return *m_radios[(method - 1) & 3]; }
    void accept() override;
    // The layer list of a pick: the layer chosen, or -1; tests replace it.
    std::function<int(const std::vector<int>& layers, int current, const char* title)> chooser;

private:
    void PickSource();
    void PickDestination();
    void Analyze();
    void ShowMethod();
    int CheckedMethod() const;

    CDePolarizeDlg& m_model;
    const CLayerTable& m_design;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
    QPushButton* m_sourcePick = nullptr;
    QPushButton* m_destinationPick = nullptr;
    QPushButton* m_analyze = nullptr;
    QRadioButton* m_radios[4] = {};
};
