/*
 * Builds the teardrop window from its model and hands the edited values back to it. The
 * constructor copies the model's texts and flags into the widgets, and accept() copies them back
 * and lets the model decide whether the window may close. Two values reach the model earlier, the
 * layer text when the layer picker is opened and the delete flag when its box is toggled, because
 * other model calls depend on them at once. The enabled state of the value fields comes from the
 * model through Follow().
 */
#include "app/TeardropWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "app/LayerSelectWindow.h"
#include "app/ToolFilterPick.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTypes.h"

namespace {

QString TeardropText(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* TeardropField(const std::string& value, QWidget* parent)
{
    auto* edit = new QLineEdit(TeardropText(value), parent);
    // One character more than kTextMax fits, so a text past that limit can still reach the model.
    // Qt cuts anything longer, including the starting value passed in above.
    edit->setMaxLength(static_cast<int>(CTearDropDialog::kTextMax) + 1);
    return edit;
}

}  // namespace

CTeardropWindow::CTeardropWindow(CTearDropDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromUtf8(CTearDropDialog::kCaption));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* reportRow = new QHBoxLayout;
    m_report = TeardropField(model.reportFile, this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    // Kept as a member so that Follow() can grey it. The layer row's button is not kept, because
    // the layer choice stays usable in both states.
    m_browse = browse;
    reportRow->addWidget(m_report);
    reportRow->addWidget(browse);
    form->addRow(QStringLiteral("Report File:"), reportRow);
    m_layers = TeardropField(model.layers, this);
    auto* layerRow = new QHBoxLayout;
    auto* layerPick = new QPushButton(QStringLiteral("..."), this);
    layerPick->setFixedWidth(32);
    layerRow->addWidget(m_layers);
    layerRow->addWidget(layerPick);
    form->addRow(QStringLiteral("Layer:"), layerRow);
    connect(layerPick, &QPushButton::clicked, this, [this] {
        // The typed text goes into the model first, so that LayerSelection() starts from what the
        // field shows now and not from the last pick.
        m_model.layers = m_layers->text().toStdString();
        CLayerSelectModel pick(m_model.Table(), m_model.LayerSelection(), LFM_NON_EMPTY | LFM_COPPER, 1, false);
        CLayerSelectWindow window(pick, this);
        if (window.exec() != QDialog::Accepted)
            return;
        // The model turns the picked layers into its text and the field is filled from that, so
        // both hold the same string.
        m_model.LayersPicked(pick.Result());
        m_layers->setText(TeardropText(m_model.layers));
    });
    m_dcodes = TeardropField(model.dcodes, this);
    auto* dcodeRow = new QHBoxLayout;
    auto* dcodePick = new QPushButton(QStringLiteral("..."), this);
    dcodePick->setFixedWidth(32);
    m_dcodePick = dcodePick;
    dcodeRow->addWidget(m_dcodes);
    dcodeRow->addWidget(dcodePick);
    form->addRow(QStringLiteral("D-Code:"), dcodeRow);
    connect(dcodePick, &QPushButton::clicked, this, [this] {
        // The test is on whether a result came back, not on its text. Without one the field stays
        // as it was, and the model sees the new text only in accept().
        if (const auto text = PickToolFilterDcodes(m_dcodes->text().toStdString(), m_model.Table(), this))
            m_dcodes->setText(TeardropText(*text));
    });
    box->addLayout(form);

    auto* groups = new QHBoxLayout;
    // Adds a titled box to the shared row and returns its form layout, so the order of the calls
    // sets the order of the boxes.
    const auto group = [&](const char* title) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        auto* f = new QFormLayout(g);
        groups->addWidget(g);
        return f;
    };
    QFormLayout* pads = group("Pads");
    m_percent = TeardropField(model.percent, this);
    pads->addRow(QStringLiteral("Percent of Host:"), m_percent);
    QFormLayout* tees = group("T- Junctions");
    m_length = TeardropField(model.lengthMultiple, this);
    tees->addRow(QStringLiteral("Length Multiple:"), m_length);
    m_width = TeardropField(model.widthMultiple, this);
    tees->addRow(QStringLiteral("Width Multiple:"), m_width);
    QFormLayout* spacing = group("Minimum Spacing");
    m_padToTrace = TeardropField(model.padToTrace, this);
    spacing->addRow(QStringLiteral("Pad/Trace:"), m_padToTrace);
    m_traceToTrace = TeardropField(model.traceToTrace, this);
    spacing->addRow(QStringLiteral("Trace/Trace:"), m_traceToTrace);
    box->addLayout(groups);

    m_window = new QCheckBox(QStringLiteral("Window"), this);
    m_window->setChecked(model.window);
    box->addWidget(m_window);
    m_delete = new QCheckBox(QStringLiteral("Delete Existing Teardrops"), this);
    m_delete->setChecked(model.deleteExisting);
    box->addWidget(m_delete);
    connect(m_delete, &QCheckBox::toggled, this, [this](bool on) {
        // Follow() asks the model and not the check box, so the new state has to be stored before
        // the call.
        m_model.deleteExisting = on;
        Follow();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Report Files"), m_report->text(),
                                                          QStringLiteral("Report Files (*.rep);;All Files (*)"));
        // A cancelled file dialog returns an empty path, and the name already in the field is then
        // kept.
        if (!path.isEmpty())
            m_report->setText(path);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so this connection runs the override below, with the model's
    // check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    // Has to come last: Follow() uses nearly every widget made above, and this call sets the
    // starting state for a model that already has the delete flag on.
    Follow();
}

void CTeardropWindow::Follow()
{
    const bool on = m_model.ValuesEnabled();
    // The casts give the braced list a single element type; the two browse buttons are already
    // stored as QWidget pointers. The layer field and both check boxes are left out, so the delete
    // box can be cleared again.
    for (QWidget* w : {static_cast<QWidget*>(m_report), m_browse, static_cast<QWidget*>(m_dcodes), m_dcodePick,
                       static_cast<QWidget*>(m_percent), static_cast<QWidget*>(m_length),
                       static_cast<QWidget*>(m_width), static_cast<QWidget*>(m_padToTrace),
                       static_cast<QWidget*>(m_traceToTrace)})
        w->setEnabled(on);
}

void CTeardropWindow::accept()
{
    // Every field is copied, greyed or not. If the model refuses, these values stay in it and the
    // window stays open with the text as typed, so the next OK simply copies them again.
    m_model.reportFile = m_report->text().toStdString();
    m_model.layers = m_layers->text().toStdString();
    m_model.dcodes = m_dcodes->text().toStdString();
    m_model.percent = m_percent->text().toStdString();
    m_model.lengthMultiple = m_length->text().toStdString();
    m_model.widthMultiple = m_width->text().toStdString();
    m_model.padToTrace = m_padToTrace->text().toStdString();
    m_model.traceToTrace = m_traceToTrace->text().toStdString();
    m_model.window = m_window->isChecked();
    m_model.deleteExisting = m_delete->isChecked();
    if (m_model.Accept())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowTeardrops(CTearDropDialog& dialog)
{
    CTeardropWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
