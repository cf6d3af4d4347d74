/*
 * Runs the promote dialog as a thin face over its model: the rows are made once in the
 * constructor, in the model's order, and a row's position in the tree serves as its index in the
 * model. A click is passed to the model, and Refill then writes the states of both lists and the
 * button text back, so the controls keep no state of their own. The CQtWindowDialogs functions at
 * the end run a window modally over a model the caller owns and report whether it was accepted.
 */
#include "app/AdvancedPanelWindows.h"

#include <QBrush>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/ExportNcWindow.h"
#include "app/PanelSetupWindow.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PromoteImageData.h"

namespace {

// An unavailable row is shown unchecked and grey, but its flags stay as they are, so it can still
// be clicked and the model decides what the click does.
void ShowState(QTreeWidgetItem& item, int state, int columns, const QPalette& palette)
{
    item.setCheckState(0, state == kRowChecked ? Qt::Checked : Qt::Unchecked);
    // The normal colour is set explicitly too, because a row that becomes available again would
    // otherwise stay grey.
    const QBrush text = state == kRowUnavailable ? palette.brush(QPalette::Disabled, QPalette::Text)
                                                 : palette.brush(QPalette::Active, QPalette::Text);
    for (int c = 0; c < columns; ++c)
        item.setForeground(c, text);
}

}  // namespace

CPromoteImageDataWindow::CPromoteImageDataWindow(CPromoteImageDataDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle("Promote Image Data to Panel");
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    m_images = new QTreeWidget(this);
    m_images->setObjectName("3371");
    m_images->setRootIsDecorated(false);
    m_images->setHeaderLabels({"Images to Promote Data From"});
    m_layers = new QTreeWidget(this);
    m_layers->setObjectName("3372");
    m_layers->setRootIsDecorated(false);
    m_layers->setHeaderLabels({"Layers to Promote", "Type"});
    // This is the one place where rows are added; Refill just updates them, so the model's rows
    // must keep their number and order while the window is open.
    for (const auto& row : model.ImageRows())
        new QTreeWidgetItem(m_images, {QString::fromStdString(row.text)});
    for (const auto& row : model.LayerRows())
        new QTreeWidgetItem(m_layers, {QString::fromStdString(row.text), QString::fromStdString(row.typeName)});
    lists->addWidget(m_images);
    lists->addWidget(m_layers);
    layout->addLayout(lists);
    auto* bottom = new QHBoxLayout;
    m_selectAll = new QPushButton(this);
    bottom->addWidget(m_selectAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_model.ClickSelectAll();
        Refill();
    });
    connect(m_images, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { ImageClicked(item); });
    connect(m_layers, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { LayerClicked(item); });
    // This has to follow the making of the rows and the button, which has no text until now.
    Refill();
    resize(560, 320);
    const std::vector<int> widths = CPromoteImageDataDlg::StoredLayerColumnWidths();
    // With no stored widths the first column gets 200 pixels and the second keeps Qt's default.
    m_layers->header()->resizeSection(0, widths.size() > 0 ? widths[0] : 200);
    if (widths.size() > 1)
        m_layers->header()->resizeSection(1, widths[1]);
    // The stored position is used as it is, but the size is raised to the minimum hint: a stored
    // width of 100 with a hint of 300 gives 300.
    if (const auto r = CPromoteImageDataDlg::StoredRect())
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumSizeHint().width()),
                    std::max((*r)[3], minimumSizeHint().height()));
}

void CPromoteImageDataWindow::Refill()
{
    const auto& images = m_model.ImageRows();
    for (int i = 0; i < m_images->topLevelItemCount() && i < static_cast<int>(images.size()); ++i)
        ShowState(*m_images->topLevelItem(i), images[static_cast<std::size_t>(i)].state, 1, palette());
    const auto& layers = m_model.LayerRows();
    for (int i = 0; i < m_layers->topLevelItemCount() && i < static_cast<int>(layers.size()); ++i)
        ShowState(*m_layers->topLevelItem(i), layers[static_cast<std::size_t>(i)].state, 2, palette());
    m_selectAll->setText(QString::fromLatin1(m_model.SelectAllText()));
}

void CPromoteImageDataWindow::ImageClicked(QTreeWidgetItem* item)
{
    // Qt has already flipped the box if the click was on it; Refill overwrites that with the
    // model's answer.
    m_model.ClickImage(m_images->indexOfTopLevelItem(item));
    Refill();
}

void CPromoteImageDataWindow::LayerClicked(QTreeWidgetItem* item)
{
    m_model.ClickLayer(m_layers->indexOfTopLevelItem(item));
    Refill();
}

void CPromoteImageDataWindow::accept()
{
    const QRect g = geometry();
    // The order x, y, width, height matches what the constructor passes to setGeometry. Cancel
    // does not come here, so it leaves the stored placement alone.
    CPromoteImageDataDlg::StorePlacement({g.x(), g.y(), g.width(), g.height()}, m_layers->columnWidth(0),
                                         m_layers->columnWidth(1));
    m_model.OnOK();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowPanelSetup(CPanelSetupDlg& dialog)
{
    CPanelSetupWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowImageLayerMap(CPanelLyrMapDlg& dialog)
{
    CImageLayerMapWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowPromoteImageData(CPromoteImageDataDlg& dialog)
{
    CPromoteImageDataWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
