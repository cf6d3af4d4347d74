// "Advanced Panelization" (dialog 416) as an OK/Cancel window over the set-up until its pages come,
// and "Promote Image Data to Panel" (dialog 5617) over its model: the image and layer lists with
// their check states and Select All.
#pragma once

#include <QDialog>

class CPanelSetupDlg;
class CPromoteImageDataDlg;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CPanelSetupWindow final : public QDialog {
public:
    CPanelSetupWindow(CPanelSetupDlg& model, QWidget* parent);
    QLabel& Summary() { return *m_summary; }
    // The regeneration, then the window closes.
    void accept() override;

private:
    CPanelSetupDlg& m_model;
    QLabel* m_summary = nullptr;
};

class CPromoteImageDataWindow final : public QDialog {
public:
    CPromoteImageDataWindow(CPromoteImageDataDlg& model, QWidget* parent);
    QTreeWidget& Images() { return *m_images; }
    QTreeWidget& Layers() { return *m_layers; }
    QPushButton& SelectAll() { return *m_selectAll; }
    // The rows' states and the button text shown again from the model.
    void Refill();
    void accept() override;

private:
    void ImageClicked(QTreeWidgetItem* item);
    void LayerClicked(QTreeWidgetItem* item);

    CPromoteImageDataDlg& m_model;
    QTreeWidget* m_images = nullptr;
    QTreeWidget* m_layers = nullptr;
    QPushButton* m_selectAll = nullptr;
};
