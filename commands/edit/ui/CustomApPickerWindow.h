// "Select Custom Aperture" on the screen: the picker's rows in a list (names editable in place in
// rename mode), the selected definition drawn beside it, the tolerance field in convert mode.
#pragma once

#include <QDialog>

#include "commands/edit/CustomApPicker.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CCustomApPreview final : public QWidget {
public:
    CCustomApPreview(const COpenCustomApDialog& model, QWidget* parent);
    // The picture the widget shows; null without a definition to draw.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const COpenCustomApDialog& m_model;
};

class CCustomApPickerWindow final : public QDialog {
public:
    explicit CCustomApPickerWindow(COpenCustomApDialog& model, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    CCustomApPreview* Preview() const { return m_preview; }
    QLineEdit* Tolerance() const { return m_tolerance; }
    QLabel* ToleranceLabel() const { return m_toleranceLabel; }
    void DoubleClick();
    void accept() override;

private:
    void TakeSelection();
    void EditEnded(QTreeWidgetItem* item);

    COpenCustomApDialog& m_model;
    QTreeWidget* m_list = nullptr;
    CCustomApPreview* m_preview = nullptr;
    QLabel* m_toleranceLabel = nullptr;
    QLineEdit* m_tolerance = nullptr;
    bool m_filling = false;
};

class CQtCustomApPickerView final : public ICustomApPickerView {
public:
    explicit CQtCustomApPickerView(QWidget* parent) : m_parent(parent) {}
    bool Run(COpenCustomApDialog& dialog) override;

private:
    QWidget* m_parent;
};
