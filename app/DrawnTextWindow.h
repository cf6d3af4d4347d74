// "Drawn Text Conversion" on the screen: the conversion page and the two character pages over
// the sheet's model, and the modal dialogs of learning, font, confirmation and string validation.
#pragma once

#include <QDialog>
#include <vector>

class CDrawToTextDlg;
class CD2TCharPage;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

class CDrawnTextSheetWindow final : public QDialog {
public:
    CDrawnTextSheetWindow(CDrawToTextDlg& model, QWidget* parent);
    void Detach() { m_model = nullptr; }
    // Captions, enabled states and the character slots from the model.
    void Refresh();
    QTabWidget& Tabs() { return *m_tabs; }
    QPushButton& ConvertButton() { return *m_convert; }
    QPushButton& SlotButton(int page, int slot) { return *m_slots[static_cast<size_t>(page)][static_cast<size_t>(slot)].button; }

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    struct Slot {
        class QLabel* label = nullptr;
        QPushButton* button = nullptr;
        QScrollBar* scroll = nullptr;
    };
    QWidget* MakeConversionPage();
    QWidget* MakeCharPage(int page);
    CD2TCharPage& Page(int page);
    void TakeFields();
    void SlotClicked(int page, int slot);

    CDrawToTextDlg* m_model = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QCheckBox* m_rotated = nullptr;
    QCheckBox* m_mirrored = nullptr;
    QCheckBox* m_window = nullptr;
    QRadioButton* m_strokeFont = nullptr;
    QRadioButton* m_useFont = nullptr;
    QLineEdit* m_fontName = nullptr;
    QPushButton* m_convert = nullptr;
    std::vector<Slot> m_slots[2];
};
