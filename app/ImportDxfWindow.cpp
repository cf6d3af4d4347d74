/*
 * Edits the settings of a DXF import: the paths, the layer mapping, the numeric fields and the
 * options. The model holds the state, and most handlers run the same round: Collect copies the
 * widgets to the model, one model method acts, and Show writes the whole model back, including
 * which controls are enabled. Leaving out Collect would let Show overwrite what the user has just
 * typed. m_showing keeps the signals raised by Show from starting another round. The mapping lives
 * in the model's working map, shown as a source list and a destination tree, and ShowMap rebuilds
 * both from it.
 */
#include "app/ImportDxfWindow.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/DxfImportSubWindows.h"
#include "app/ExportNcWindow.h"
#include "appsvc/Messages.h"
#include "io/dxf/read/DxfSmoothPolyDialog.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "io/dxf/read/MapDxfBlocksDialog.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DestLayerTreeView.h"
#include "platform/UiPort.h"

namespace {

// Takes the bytes as UTF-8, the same encoding toStdString uses on the way back in Collect.
QString DxfText(const std::string& s) { return QString::fromStdString(s); }

// "Map Sequentially...": the first destination layer and whether layer "0" is mapped too.
bool AskSequentialMapping(QWidget* parent, int& first, bool& include0, int layerCount)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Map Sequentially"));
    auto* form = new QFormLayout(&dialog);
    auto* spin = new QSpinBox(&dialog);
    // The range has to be set before the value, as a spin box starts with 0 to 99 and would cut a
    // larger value. A first beyond the range is clamped: with layerCount 4, a first of 9 is shown
    // as 4.
    spin->setRange(0, std::max(1, layerCount));
    spin->setValue(first);
    auto* check = new QCheckBox(QStringLiteral("Include DXF Layer 0"), &dialog);
    check->setChecked(include0);
    form->addRow(QStringLiteral("First Destination Layer:"), spin);
    form->addRow(check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // On Cancel first and include0 keep the caller's values; they are written only after OK.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    first = spin->value();
    include0 = check->isChecked();
    return true;
}

// Starts a drag on a source row and drops it where the mouse is let go.
class CSourceDragFilter final : public QObject {
public:
    // The list is the parent, so it owns the filter and the two go together; the caller keeps no
    // pointer to it.
    CSourceDragFilter(QListWidget* list, std::function<void(int, QPoint)> drop)
        : QObject(list), m_list(list), m_drop(std::move(drop))
    {
    }
    // Has to be installed on the list's viewport: that is where the mouse events arrive, and
    // itemAt expects viewport coordinates. Returning false lets the list handle the same events,
    // so selecting rows still works.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            // A press on empty space finds no item, row() gives -1, and the release that follows
            // is then ignored.
            m_row = m_list->row(m_list->itemAt(m->position().toPoint()));
            m_pressAt = m->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease && m_row >= 0) {
            auto* m = static_cast<QMouseEvent*>(event);
            // Short moves count as a click. With a drag distance of 10, a move of 4 across and 3
            // down adds up to 7 and drops nothing, while 6 and 5 give 11 and drop. The release
            // reaches the list even over another widget, because the pressed widget keeps the
            // mouse, so the target is passed in global coordinates.
            if ((m->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
                m_drop(m_row, m->globalPosition().toPoint());
            m_row = -1;
        }
        return false;
    }

private:
    QListWidget* m_list;
    std::function<void(int, QPoint)> m_drop;
    int m_row = -1;
    QPoint m_pressAt;
};

}  // namespace

// design may be null: the destination tree is then never initialised or filled, the sequential
// mapping counts one layer, and the block mapping gets no aperture list.
CImportDxfWindow::CImportDxfWindow(CImportDXFDialog& model, const CLayerTable* design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(QString::fromLatin1(CImportDXFDialog::kTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* files = new QGridLayout;
    // Adds one row of label, field and browse button. The field is stored through the reference
    // into the member passed in, and the button is returned so that it can be connected later.
    const auto fileRow = [&](int row, const char* label, QLineEdit*& edit) {
        files->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        edit = new QLineEdit(this);
        files->addWidget(edit, row, 1);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        files->addWidget(browse, row, 2);
        return browse;
    };
    QPushButton* browseInput = fileRow(0, "Input File:", m_input);
    QPushButton* browseReport = fileRow(1, "Report File:", m_report);
    QPushButton* browseFonts = fileRow(2, "Font Directory:", m_fonts);
    layout->addLayout(files);

    auto* mapping = new QHBoxLayout;
    auto* sourceBox = new QGroupBox(QStringLiteral("Source DXF Layers"), this);
    auto* sourceLayout = new QVBoxLayout(sourceBox);
    m_source = new QListWidget(sourceBox);
    sourceLayout->addWidget(m_source);
    auto* destBox = new QGroupBox(QStringLiteral("Destination Layers"), this);
    auto* destLayout = new QVBoxLayout(destBox);
    if (m_design)
        m_destTree.Initialise(*m_design, &m_model.WorkingMap());
    m_tree = new CDestLayerTreeView(m_destTree, destBox);
    m_tree->SetRemoveList(m_source);
    destLayout->addWidget(m_tree);
    mapping->addWidget(sourceBox);
    mapping->addWidget(destBox);
    layout->addLayout(mapping);

    auto* mapButtons = new QHBoxLayout;
    m_mapAll = new QPushButton(QStringLiteral("Map All to Current"), this);
    m_clearMap = new QPushButton(QStringLiteral("Clear Map"), this);
    m_mapSeq = new QPushButton(QStringLiteral("Map Sequentially..."), this);
    m_byColour = new QCheckBox(QStringLiteral("Map by Color"), this);
    mapButtons->addWidget(m_mapAll);
    mapButtons->addWidget(m_clearMap);
    mapButtons->addWidget(m_mapSeq);
    mapButtons->addWidget(m_byColour);
    layout->addLayout(mapButtons);

    auto* values = new QFormLayout;
    m_scale = new QLineEdit(this);
    m_lineWidth = new QLineEdit(this);
    m_textWidth = new QLineEdit(this);
    values->addRow(QStringLiteral("Scale Factor:"), m_scale);
    values->addRow(QStringLiteral("Line Width:"), m_lineWidth);
    values->addRow(QStringLiteral("Text Line Width:"), m_textWidth);
    layout->addLayout(values);

    auto* checks = new QGridLayout;
    m_origin = new QCheckBox(QStringLiteral("Place at Origin"), this);
    m_clearMerge = new QCheckBox(QStringLiteral("Clear Merge Layers"), this);
    m_createAps = new QCheckBox(QStringLiteral("Create Apertures"), this);
    m_fill = new QCheckBox(QStringLiteral("Fill Polygons"), this);
    m_metric = new QCheckBox(QStringLiteral("Metric"), this);
    checks->addWidget(m_origin, 0, 0);
    checks->addWidget(m_clearMerge, 0, 1);
    checks->addWidget(m_createAps, 0, 2);
    checks->addWidget(m_fill, 1, 0);
    checks->addWidget(m_metric, 1, 1);
    layout->addLayout(checks);

    auto* polyBox = new QGroupBox(QStringLiteral("Polylines to Draws"), this);
    auto* polyLayout = new QHBoxLayout(polyBox);
    m_polyAll = new QRadioButton(QStringLiteral("All"), polyBox);
    m_polyNone = new QRadioButton(QStringLiteral("None"), polyBox);
    m_polyLess = new QRadioButton(QStringLiteral("If Width Less than"), polyBox);
    m_polyWidth = new QLineEdit(polyBox);
    polyLayout->addWidget(m_polyAll);
    polyLayout->addWidget(m_polyNone);
    polyLayout->addWidget(m_polyLess);
    polyLayout->addWidget(m_polyWidth);
    layout->addWidget(polyBox);

    auto* flash = new QHBoxLayout;
    flash->addWidget(new QLabel(QStringLiteral("Circles less than "), this));
    m_flashLimit = new QLineEdit(this);
    flash->addWidget(m_flashLimit);
    flash->addWidget(new QLabel(QStringLiteral("become Round Flashes"), this));
    layout->addLayout(flash);

    auto* smoothing = new QHBoxLayout;
    m_smoothing = new QCheckBox(QStringLiteral("Advanced Poly Smoothing:"), this);
    m_settings = new QPushButton(QStringLiteral("Settings..."), this);
    smoothing->addWidget(m_smoothing);
    smoothing->addWidget(m_settings);
    layout->addLayout(smoothing);

    auto* buttons = new QDialogButtonBox(this);
    m_mapBlocks = buttons->addButton(QStringLiteral("Map Blocks..."), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    // The first fill comes before the connections, so it reaches none of the handlers below.
    Show();

    // textEdited is emitted for typing only, not for setText, so Show can write to this field
    // without coming back here.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        Collect();
        m_model.SetInputPath(text.toStdString(), false);
        Show();
    });
    connect(browseInput, &QPushButton::clicked, this, [this] {
        Collect();
        std::string path = m_model.inputPath;
        // The path goes in as the starting value and comes back changed. On a result other than 1
        // the model keeps its path and nothing is redrawn.
        if (BrowseForFile(path, CImportDXFDialog::kTitle, "DXF Files (*.dxf)", "dxf") == 1) {
            m_model.SetInputPath(path, true);
            Show();
        }
    });
    connect(browseReport, &QPushButton::clicked, this, [this] {
        std::string path = m_report->text().toStdString();
        if (BrowseForFile(path, "Report Files", "Report Files (*.rpt)", "rpt") == 1)
            m_report->setText(DxfText(path));
    });
    connect(browseFonts, &QPushButton::clicked, this, [this] {
        std::string path = m_fonts->text().toStdString();
        if (BrowseForFileEx(path, "Select Folder where DXF fonts are stored.", "", "", kFileDialogAcceptFolder) == 1)
            m_fonts->setText(DxfText(path));
    });
    connect(m_mapAll, &QPushButton::clicked, this, [this] {
        Collect();
        m_model.MapAllToCurrent();
        Show();
    });
    connect(m_clearMap, &QPushButton::clicked, this, [this] {
        Collect();
        m_model.ClearMap();
        Show();
    });
    connect(m_mapSeq, &QPushButton::clicked, this, [this] {
        Collect();
        // The question starts from the stored settings, and these local copies go to the model
        // only when it is answered with OK.
        int first = m_model.Settings().FirstLayer;
        bool include0 = m_model.Settings().IncludeLayer0 != 0;
        if (m_model.WorkingMap().Count() == 0) {
            m_model.MapSequentially(first, include0);  // says there is nothing to map
            return;
        }
        if (AskSequentialMapping(this, first, include0, m_design ? m_design->GetCount() : 1))
            m_model.MapSequentially(first, include0);
        Show();
    });
    connect(m_byColour, &QCheckBox::toggled, this, [this](bool on) {
        // Show's setChecked emits toggled as well. Without this test, Show setting Map by Color
        // would run Collect while the Metric box still has its old state, and that old state would
        // overwrite the model's new one before Show reached it.
        if (m_showing)
            return;
        Collect();
        m_model.SetMapByColour(on);
        Show();
    });
    connect(m_metric, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        // Collect has already stored the new state in m_model.metric, so SetMetric finds it in the
        // field as well as in its argument.
        Collect();
        m_model.SetMetric(on);
        Show();
    });
    connect(m_smoothing, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        Collect();
        m_model.SetAdvancedSmoothing(on);
        Show();
    });
    const auto poly = [this](QRadioButton* button, int mode) {
        connect(button, &QRadioButton::toggled, this, [this, mode](bool on) {
            // A change of choice toggles two buttons. Going from All to None, the switching off of
            // All is ignored here and only the switching on of None sets the mode.
            if (!on || m_showing)
                return;
            Collect();
            m_model.SetPolylineMode(mode);
            Show();
        });
    };
    poly(m_polyAll, CImportDXFDialog::PolyAll);
    poly(m_polyNone, CImportDXFDialog::PolyNone);
    poly(m_polyLess, CImportDXFDialog::PolyLessThan);
    m_source->viewport()->installEventFilter(new CSourceDragFilter(m_source, [this](int row, QPoint global) {
        // Finds the widget under the release point and accepts only the destination tree. itemAt
        // needs viewport coordinates, hence the conversion; a drop below the last entry finds no
        // item and does nothing.
        QWidget* under = QApplication::widgetAt(global);
        if (under && (under == m_tree->viewport() || under == m_tree))
            if (QTreeWidgetItem* item = m_tree->itemAt(m_tree->viewport()->mapFromGlobal(global)))
                DropSourceRow(row, m_tree->PlaceOf(item));
    }));
    connect(m_settings, &QPushButton::clicked, this, [this] {
        Collect();
        // The settings dialog works on a copy, so Cancel leaves the model as it was; OK hands back
        // just the six smoothing values.
        tagDXFIMPORT values = m_model.Settings();
        CDXFSmoothPolyDlg model(values);
        CDxfSmoothPolyWindow window(model, values, this);
        if (window.exec() == QDialog::Accepted)
            m_model.StoreSmoothing(values.JoinTolerance, values.ArcMinPoints, values.ArcDeviation, values.FilletMinAngle,
                                   values.FilletMaxAngle, values.FilletRadius);
    });
    connect(m_mapBlocks, &QPushButton::clicked, this, [this] {
        // The block dialog opens the file named in m_model.inputPath, so the text in the field
        // must be collected first.
        Collect();
        CMapDXFBlocksDialog model(m_model.SettingsRecord(), m_design ? m_design->GetApertureList() : nullptr);
        model.inputPath = m_model.inputPath;
        if (!model.Open()) {
            ShowMessage(MsgOk | MsgIconWarning, CMapDXFBlocksDialog::kTitle, CMapDXFBlocksDialog::kNoBlocks);
            return;
        }
        CMapDxfBlocksWindow window(model, this);
        window.exec();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CImportDxfWindow::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_model.Cancel();
        reject();
    });
}

// Maps source row to the layer of the tree root that was hit and redraws both sides. Returns
// false, with nothing changed, when row is not an entry of the working map or the target names no
// root.
bool CImportDxfWindow::DropSourceRow(int row, const CDestLayerTree::tagPLACE& target)
{
    const auto& roots = m_destTree.Roots();
    if (row < 0 || row >= m_model.WorkingMap().Count() || target.root < 0 ||
        target.root >= static_cast<int>(roots.size()))
        return false;
    // Saves the tree's present assignments to the map first, since ShowMap refills the tree from
    // the map and would lose those not yet stored.
    m_destTree.StoreMapping(&m_model.WorkingMap());
    // target.root is an index into the roots, not a layer number, so the layer is looked up. The
    // result is true only if Assign succeeds and the row then has at least one target.
    const bool changed = m_model.WorkingMap().Assign(row, roots[static_cast<std::size_t>(target.root)].layer) &&
                         m_model.WorkingMap().TargetCount(row) > 0;
    ShowMap();
    return changed;
}

void CImportDxfWindow::Accept()
{
    Collect();
    // When the model refuses, the window stays open with the user's input still in it.
    if (m_model.Ok())
        accept();
}

// The numeric fields are passed on as text, with no parsing here. The polyline mode is not
// collected: it reaches the model only through SetPolylineMode, when a radio button is switched
// on.
void CImportDxfWindow::Collect()
{
    m_model.inputPath = m_input->text().toStdString();
    m_model.reportPath = m_report->text().toStdString();
    m_model.fontFolder = m_fonts->text().toStdString();
    m_model.scaleText = m_scale->text().toStdString();
    m_model.lineWidthText = m_lineWidth->text().toStdString();
    m_model.textWidthText = m_textWidth->text().toStdString();
    m_model.flashLimitText = m_flashLimit->text().toStdString();
    m_model.polyWidthText = m_polyWidth->text().toStdString();
    m_model.mapByColour = m_byColour->isChecked();
    m_model.placeAtOrigin = m_origin->isChecked();
    m_model.clearMerge = m_clearMerge->isChecked();
    m_model.createApertures = m_createAps->isChecked();
    m_model.fillPolygons = m_fill->isChecked();
    m_model.metric = m_metric->isChecked();
    m_model.advancedSmoothing = m_smoothing->isChecked();
    // With an empty map there are no source layers to assign, so the tree is not read.
    if (m_model.WorkingMap().Count() > 0)
        m_destTree.StoreMapping(&m_model.WorkingMap());
}

void CImportDxfWindow::ShowMap()
{
    m_source->clear();
    const tagDXFLAYERMAP& map = m_model.WorkingMap();
    // Rows are added in map order, so list row i is map entry i; DropSourceRow relies on this, and
    // sorting the list would break it. A row reads as name, tab, colour number, for example "0",
    // tab, "7".
    for (int i = 0; i < map.Count(); ++i)
        m_source->addItem(DxfText(map.names[static_cast<std::size_t>(i)]) + QStringLiteral("\t") +
                          QString::number(map.colours[static_cast<std::size_t>(i)]));
    if (m_design)
        m_destTree.Fill(*m_design, &m_model.WorkingMap());
    // Has to follow Fill, so that the view is built from the refilled tree.
    m_tree->Rebuild();
}

void CImportDxfWindow::Show()
{
    m_showing = true;
    // setText moves the cursor to the end. While the user types in the middle of the path, Collect
    // has made both sides equal, so the field is left alone and the cursor stays put.
    if (m_input->text().toStdString() != m_model.inputPath)
        m_input->setText(DxfText(m_model.inputPath));
    m_report->setText(DxfText(m_model.reportPath));
    m_fonts->setText(DxfText(m_model.fontFolder));
    m_scale->setText(DxfText(m_model.scaleText));
    m_lineWidth->setText(DxfText(m_model.lineWidthText));
    m_textWidth->setText(DxfText(m_model.textWidthText));
    m_flashLimit->setText(DxfText(m_model.flashLimitText));
    m_polyWidth->setText(DxfText(m_model.polyWidthText));
    m_byColour->setChecked(m_model.mapByColour);
    m_origin->setChecked(m_model.placeAtOrigin);
    m_clearMerge->setChecked(m_model.clearMerge);
    m_createAps->setChecked(m_model.createApertures);
    m_fill->setChecked(m_model.fillPolygons);
    m_metric->setChecked(m_model.metric);
    m_smoothing->setChecked(m_model.advancedSmoothing);
    const int mode = m_model.GetPolylineMode();
    m_polyAll->setChecked(mode == CImportDXFDialog::PolyAll);
    m_polyNone->setChecked(mode == CImportDXFDialog::PolyNone);
    m_polyLess->setChecked(mode == CImportDXFDialog::PolyLessThan);
    // The enabled states come from the model, not from the widgets, so a model change that affects
    // them shows only after another Show.
    m_polyWidth->setEnabled(m_model.PolyWidthEnabled());
    m_settings->setEnabled(m_model.SettingsEnabled());
    m_mapBlocks->setEnabled(m_model.MapBlocksEnabled());
    m_source->setEnabled(m_model.MappingControlsEnabled());
    m_tree->setEnabled(m_model.MappingControlsEnabled());
    ShowMap();
    // Cleared last, so that the whole refresh, ShowMap included, runs under the guard.
    m_showing = false;
}

// Runs the window modally and returns true only when Accept closed it, which means the model's Ok
// succeeded.
bool CQtWindowDialogs::ShowImportDXF(CImportDXFDialog& dialog)
{
    CImportDxfWindow window(dialog, GetLayerTable(), m_parent);
    return window.exec() == QDialog::Accepted;
}
