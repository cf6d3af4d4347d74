/*
 * Lets the user map CAD layers to design layers by dragging between two trees, edits the
 * cross-probe settings, and drives the probe poll from a timer. The trees hold no mapping of their
 * own: a drop or a button changes the dialog model, and both trees are then filled again from it.
 * Tree items therefore live only until the next fill, and no pointer to one may be kept across it.
 * The settings page works on its model directly, with Store writing the check boxes back.
 */
#include "app/CrossProbeWindows.h"

#include <QBrush>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "assembly/parts/CrossProbeLayerMapDialog.h"
#include "assembly/parts/CrossProbeSettingsPage.h"
#include "layers/LayerTable.h"

namespace {

constexpr const char* kDragFormat = "application/x-pradelix-cross-probe-layer";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The part of a CAD child's full name its parent (the class item) gives.
std::string FullName(const QTreeWidgetItem& child)
{
    // The child must have a parent, which DropCadOnCam checks before it calls this. Child "B"
    // under class "A" gives "A/B", the same key FillCad passes to IsMapped.
    return child.parent()->text(0).toStdString() + "/" + child.text(0).toStdString();
}

}  // namespace

CCrossProbeLayerTree::CCrossProbeLayerTree(CCrossProbeLayerMapWindow& owner, bool cad, QWidget* parent)
    : QTreeWidget(parent), m_owner(owner), m_cad(cad)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void CCrossProbeLayerTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    // Only CAD layers move; the classes and the design's layers stay.
    if (!item || !item->parent())
        return;
    auto* data = new QMimeData;
    // The format only marks the drag as one of these trees'. The data is not read on a drop;
    // dropEvent takes the dragged item from the source tree's current item.
    data->setData(QString::fromLatin1(kDragFormat), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    m_owner.dragging = true;
    // exec returns only when the drag has ended, and a drop inside it may already have refilled
    // both trees, so item must not be used afterwards. The result is ignored too: even after a
    // move no row is removed here, since the fills show the change.
    drag->exec(m_cad ? Qt::CopyAction : Qt::MoveAction);
    m_owner.dragging = false;
}

void CCrossProbeLayerTree::dragEnterEvent(QDragEnterEvent* event)
{
    // source() is null for a drag from another application, and a drag within the same tree is
    // turned away as well.
    if (event->source() && event->source() != this && event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCrossProbeLayerTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() && event->source() != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCrossProbeLayerTree::dropEvent(QDropEvent* event)
{
    auto* source = dynamic_cast<CCrossProbeLayerTree*>(event->source());
    if (!source || source == this || !source->currentItem()) {
        event->ignore();
        return;
    }
    // A drop on the CAD tree needs no target, as the dragged child and its layer say which mapping
    // is meant. On the CAM tree the item under the pointer matters; over empty space it is null
    // and DropCadOnCam changes nothing.
    if (m_cad)
        m_owner.DropCamOnCad(source->currentItem());
    else
        m_owner.DropCadOnCam(source->currentItem(), itemAt(event->position().toPoint()));
    event->acceptProposedAction();
}

CCrossProbeLayerMapWindow::CCrossProbeLayerMapWindow(CCrossProbeLayerMapDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CCrossProbeLayerMapDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* trees = new QGridLayout;
    trees->addWidget(new QLabel(tr("CAD Layers"), this), 0, 0);
    trees->addWidget(new QLabel(tr("CAM Layers"), this), 0, 1);
    m_cadTree = new CCrossProbeLayerTree(*this, true, this);
    m_cadTree->setObjectName(QStringLiteral("cadLayers"));
    m_camTree = new CCrossProbeLayerTree(*this, false, this);
    m_camTree->setObjectName(QStringLiteral("camLayers"));
    trees->addWidget(m_cadTree, 1, 0);
    trees->addWidget(m_camTree, 1, 1);
    layout->addLayout(trees, 1);
    auto* hint = new QLabel(QString::fromLatin1(CCrossProbeLayerMapDialog::kHint), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    for (const char* text : {"Clear", "Defaults", "Map to Artwork/Film"}) {
        auto* b = new QPushButton(tr(text), this);
        // The untranslated text serves as the object name, so Button() finds the button whatever
        // language tr() shows.
        b->setObjectName(QString::fromLatin1(text));
        buttons->addWidget(b);
    }
    buttons->addStretch();
    for (const char* text : {"OK", "Cancel"}) {
        auto* b = new QPushButton(tr(text), this);
        b->setObjectName(QString::fromLatin1(text));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // The button's action may change any part of the mapping, so both trees are refilled: the CAM
    // side for the children, the CAD side for the grey marks.
    const auto rebuilt = [this](void (CCrossProbeLayerMapDialog::*button)()) {
        (m_model.*button)();
        FillCam();
        FillCad();
    };
    connect(&Button("Clear"), &QPushButton::clicked, this, [rebuilt] { rebuilt(&CCrossProbeLayerMapDialog::Clear); });
    connect(&Button("Defaults"), &QPushButton::clicked, this,
            [rebuilt] { rebuilt(&CCrossProbeLayerMapDialog::Defaults); });
    connect(&Button("Map to Artwork/Film"), &QPushButton::clicked, this,
            [rebuilt] { rebuilt(&CCrossProbeLayerMapDialog::MapToArtwork); });
    connect(&Button("OK"), &QPushButton::clicked, this, &CCrossProbeLayerMapWindow::Ok);
    connect(&Button("Cancel"), &QPushButton::clicked, this, &CCrossProbeLayerMapWindow::reject);
    Button("OK").setDefault(true);
    FillCam();
    FillCad();
    resize(520, 420);
    // The first size is the smallest.
    setMinimumSize(size());
    // Applied after the minimum size, so a stored 300 by 200 cannot open the window smaller than
    // its first size.
    if (const auto place = CCrossProbeLayerMapDialog::StoredPlace())
        setGeometry((*place)[0], (*place)[1], (*place)[2], (*place)[3]);
}

QPushButton& CCrossProbeLayerMapWindow::Button(const char* text) const
{
    // The result is dereferenced unchecked: text must be exactly one of the names given in the
    // constructor.
    return *findChild<QPushButton*>(QString::fromLatin1(text));
}

void CCrossProbeLayerMapWindow::FillCad()
{
    m_cadTree->clear();
    for (const auto& cls : m_model.CadTree()) {
        auto* item = new QTreeWidgetItem(m_cadTree, QStringList(Q(cls.name)));
        for (const std::string& sub : cls.subclasses) {
            auto* child = new QTreeWidgetItem(item, QStringList(Q(sub)));
            // Mapped somewhere: grey.
            if (m_model.IsMapped(cls.name + "/" + sub))
                child->setForeground(0, QBrush(QColor(192, 192, 192)));
        }
        item->setExpanded(true);
    }
}

void CCrossProbeLayerMapWindow::FillCam()
{
    m_camTree->clear();
    int index = 0;
    for (const auto& layer : m_model.CamTree()) {
        auto* item = new QTreeWidgetItem(m_camTree, QStringList(Q(layer.name)));
        // The position in CamTree() is how the model is told which layer a drop concerns; the drop
        // handlers read it back from here.
        item->setData(0, Qt::UserRole, index++);
        for (const std::string& name : layer.cadLayers)
            new QTreeWidgetItem(item, QStringList(Q(name)));
        item->setExpanded(true);
    }
}

void CCrossProbeLayerMapWindow::DropCadOnCam(QTreeWidgetItem* cadChild, QTreeWidgetItem* target)
{
    if (!cadChild || !cadChild->parent() || !target)
        return;
    // A drop may land on a layer or on a CAD name below it. On the layer itself child is -1; on
    // its third child it is 2, and layer is that child's parent.
    QTreeWidgetItem* layer = target->parent() ? target->parent() : target;
    const int child = target->parent() ? layer->indexOfChild(target) : -1;
    if (!m_model.DropOnCam(FullName(*cadChild), layer->data(0, Qt::UserRole).toInt(), child))
        return;
    // FillCam deletes layer and target, so the row number is kept to find the layer again. The
    // entry then selected is the one at the drop's index, or the last one when the drop was on the
    // layer itself.
    const int row = m_camTree->indexOfTopLevelItem(layer);
    FillCam();
    QTreeWidgetItem* filled = m_camTree->topLevelItem(row);
    m_camTree->setCurrentItem(filled->child(child < 0 ? filled->childCount() - 1 : child));
    FillCad();
}

void CCrossProbeLayerMapWindow::DropCamOnCad(QTreeWidgetItem* camChild)
{
    if (!camChild || !camChild->parent())
        return;
    QTreeWidgetItem* layer = camChild->parent();
    // Both indexes are read while the old items still exist; the fills below delete camChild and
    // its layer.
    if (!m_model.DropOnCad(layer->data(0, Qt::UserRole).toInt(), layer->indexOfChild(camChild)))
        return;
    FillCam();
    FillCad();
}

void CCrossProbeLayerMapWindow::Ok()
{
    // Taken while the window is still open and handed to the model before accept ends the dialog.
    const QRect r = geometry();
    m_model.Ok(r.left(), r.top(), r.width(), r.height());
    accept();
}

void CCrossProbeLayerMapWindow::reject()
{
    // Escape and the title bar's close button also arrive here, not only Cancel. The model learns
    // whether a drag is running, and the window stays open when it answers false.
    if (m_model.Cancel(dragging))
        QDialog::reject();
}

CCrossProbePageView::CCrossProbePageView(CCfgCrossProbePage& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    // The order of this table fixes the order of m_checks, which Store reads by index. The control
    // number becomes the object name Check() searches for, so a new row needs a matching line in
    // Store and room in the array.
    const struct {
        int control;
        const char* text;
        bool value;
    } checks[] = {{3136, "Enable on Open", model.enableOnStartup},
                  {3137, "Synchronize on Zoom changes", model.sendOnZoom},
                  {3138, "Synchronize Zoom on Probe Item", model.zoomOnProbe},
                  {3145, "Strict CAD Layer Control", model.strictLayerControl}};
    int n = 0;
    for (const auto& c : checks) {
        m_checks[n] = new QCheckBox(tr(c.text), this);
        m_checks[n]->setObjectName(QString::number(c.control));
        m_checks[n]->setChecked(c.value);
        layout->addWidget(m_checks[n++]);
    }
    m_map = new QPushButton(tr("Map Layers..."), this);
    layout->addWidget(m_map, 0, Qt::AlignLeft);
    // Where the CAD side reads and writes its two files.
    layout->addWidget(new QLabel(tr("Exchange folder for the CAD system:"), this));
    m_folder = new QLineEdit(Q(model.ExchangeFolder()), this);
    m_folder->setReadOnly(true);
    layout->addWidget(m_folder);
    layout->addStretch();
    auto* hint = new QLabel(QString::fromLatin1(CCfgCrossProbePage::kHint), this);
    hint->setAlignment(Qt::AlignRight);
    hint->setEnabled(false);  // the system's grey text
    layout->addWidget(hint);
    connect(m_map, &QPushButton::clicked, this, [this] {
        // Without a layer table there is nothing to map, and the click does nothing.
        if (CLayerTable* design = GetLayerTable())
            m_model.MapLayers(*design);
    });
}

// The control must be one of the numbers in the constructor's table, since a failed search would
// be dereferenced.
QCheckBox& CCrossProbePageView::Check(int control) const { return *findChild<QCheckBox*>(QString::number(control)); }

void CCrossProbePageView::Store()
{
    // Index 0 is control 3136, 1 is 3137, 2 is 3138 and 3 is 3145. The folder is read-only and is
    // not written back.
    m_model.enableOnStartup = m_checks[0]->isChecked();
    m_model.sendOnZoom = m_checks[1]->isChecked();
    m_model.zoomOnProbe = m_checks[2]->isChecked();
    m_model.strictLayerControl = m_checks[3]->isChecked();
}

CQtCrossProbeWindow::CQtCrossProbeWindow(QWidget* parent, bool canAsk) : m_parent(parent), m_canAsk(canAsk)
{
    // Finer than the poll's period, so that a late tick delays a probe by a fifth at most.
    m_timer.setInterval(static_cast<int>(CCrossProbePoll::kPeriodMs / 5));
    // The layer table is looked up at each tick and not captured, so the timer may keep running
    // while there is none. The handler captures nothing, and its connection ends with the timer.
    QObject::connect(&m_timer, &QTimer::timeout, [] {
        if (CLayerTable* design = GetLayerTable())
            CrossProbeTimerTick(*design);
    });
}

void CQtCrossProbeWindow::StartPollTimer() { m_timer.start(); }

void CQtCrossProbeWindow::StopPollTimer() { m_timer.stop(); }

bool CQtCrossProbeWindow::RunLayerMapDialog(CLayerTable& design)
{
    // When asking is not allowed the answer is the same as for a cancelled dialog.
    if (!m_canAsk)
        return false;
    // Declared before the window, which keeps a reference to it, so the model is destroyed last.
    CCrossProbeLayerMapDialog model(design);
    CCrossProbeLayerMapWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}
