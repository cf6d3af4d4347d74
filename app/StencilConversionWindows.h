// The stencil conversion windows on the screen: "Stencil Shapes Setup" as the shape picker, and
// "Automatic Stencil Conversion" with its rule list, layer pairs and options. Thin views over the
// dialog models of stencil/dialogs.
#pragma once

#include <QDialog>

#include "stencil/dialogs/AutoStencilConvert.h"
#include "stencil/dialogs/StencilShapesDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class CStencilShapesWindow final : public QDialog {
public:
    // The model must be open.
    CStencilShapesWindow(CStencilShapesDialog& model, QWidget* parent);

    QTreeWidget& Shapes() { return *m_list; }
    QLineEdit& Destination() { return *m_destination; }
    QCheckBox& DeleteSource() { return *m_delete; }
    QCheckBox& AnalysisInfo() { return *m_analysis; }
    QPushButton& DeleteButton() { return *m_deleteShape; }
    void accept() override;

    // The widgets follow the model.
    void Follow();

private:
    void Take();

    CStencilShapesDialog& m_model;
    QTreeWidget* m_list = nullptr;
    QLabel* m_destinationLabel = nullptr;
    QLineEdit* m_destination = nullptr;
    QToolButton* m_drop = nullptr;
    QCheckBox* m_delete = nullptr;
    QCheckBox* m_analysis = nullptr;
    QPushButton* m_deleteShape = nullptr;
};

class CQtStencilShapesWindow final : public IStencilShapesWindow {
public:
    explicit CQtStencilShapesWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowStencilShapes(CStencilShapesDialog& dialog) override;

private:
    QWidget* m_parent;
};

class CAutoStencilConvertWindow final : public QDialog {
public:
    // The model must be open.
    CAutoStencilConvertWindow(CAutomaticStencilConversionDialog& model, QWidget* parent);

    QTreeWidget& Rules() { return *m_rules; }
    QTreeWidget& Layers() { return *m_layers; }
    QCheckBox& IgnoreSelectGroup() { return *m_ignore; }
    QCheckBox& AnalysisInfo() { return *m_analysis; }
    QCheckBox& DeleteSourcePads() { return *m_delete; }
    // 1 Run, 2135 Close, 2 Cancel.
    int Answer() const { return m_answer; }
    void End(int answer);

    // The widgets follow the model.
    void Follow();
    // The right-click menu's entries on a row (-1: below the rows).
    void PickShapeForRow(int row);
    void LayerClicked(int row, int column);

private:
    void Take();
    void RuleMenu(const QPoint& at);

    CAutomaticStencilConversionDialog& m_model;
    QTreeWidget* m_rules = nullptr;
    QTreeWidget* m_layers = nullptr;
    QCheckBox* m_ignore = nullptr;
    QCheckBox* m_analysis = nullptr;
    QCheckBox* m_delete = nullptr;
    int m_answer = 2;
    bool m_following = false;
};

class CQtAutoStencilConvertWindow final : public IAutoStencilConvertWindow {
public:
    explicit CQtAutoStencilConvertWindow(QWidget* parent) : m_parent(parent) {}
    int ShowAutoStencilConvert(CAutomaticStencilConversionDialog& dialog) override;

private:
    QWidget* m_parent;
};
