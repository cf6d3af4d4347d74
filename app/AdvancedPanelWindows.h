// "Promote Image Data to Panel" (dialog 5617) over its model: the image and layer lists with their
// check states and Select All. "Advanced Panelization" is in PanelSetupWindow.h.
#pragma once

#include <QDialog>

class CPromoteImageDataDlg;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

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
