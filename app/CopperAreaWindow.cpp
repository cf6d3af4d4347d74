/*
 * Edits a copper area model through a form, and shows lists of report lines in a separate
 * read-only window. The form starts from the model's texts and flags. The pick buttons and the
 * drill box write to the model at once, while the other fields reach it on OK, just before its
 * Accept runs. FollowDrill enables the NC layer and thickness controls as the model says, so it
 * runs after each change of the drill box and once at the end of construction.
 */
#include "app/CopperAreaWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "app/LayerSelectWindow.h"
#include "fab/CopperArea.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTypes.h"

namespace {

QString CopperText(const std::string& s) { return QString::fromStdString(s); }

// Layers with data of every type but Border and NC.
constexpr uint32_t kCopperPickMask = LFM_NON_EMPTY | (0x3FFFFC0u & ~(LFM_NC | LFM_NC2 | LFM_BORDER));

// An edit with its "..." button beside it, in one form row.
QPushButton* CopperPickRow(QFormLayout* form, QWidget* label, QLineEdit* edit, QWidget* parent)
{
    // The row layout has no parent here; addRow hands it to the form, which then owns it.
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(28);
    row->addWidget(button);
    form->addRow(label, row);
    return button;
}

}  // namespace

CCopperAreaWindow::CCopperAreaWindow(CCopperDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Copper Area"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layers = new QLineEdit(CopperText(model.layers), this);
    m_layersPick = CopperPickRow(form, new QLabel(QStringLiteral("Layers:"), this), m_layers, this);
    m_window = new QCheckBox(QStringLiteral("By Window"), this);
    m_window->setChecked(model.byWindow);
    form->addRow(m_window);
    m_drill = new QCheckBox(QStringLiteral("Use Drill Information"), this);
    m_drill->setChecked(model.useDrill);
    m_drill->setEnabled(model.useDrillEnabled);
    form->addRow(m_drill);
    m_ncLabel = new QLabel(QStringLiteral("NC Layer:"), this);
    m_nc = new QLineEdit(CopperText(model.ncLayer), this);
    m_ncPick = CopperPickRow(form, m_ncLabel, m_nc, this);
    m_thicknessLabel = new QLabel(QStringLiteral("Board Thickness:"), this);
    m_thickness = new QLineEdit(CopperText(model.thickness), this);
    form->addRow(m_thicknessLabel, m_thickness);
    box->addLayout(form);
    // Connected after setChecked, so filling the box from the model does not count as a click. The
    // model must take the new state before FollowDrill asks it which fields are enabled.
    connect(m_drill, &QCheckBox::toggled, this, [this](bool on) {
        m_model.UseDrillClicked(on);
        FollowDrill();
    });
    connect(m_layersPick, &QPushButton::clicked, this, [this] { PickLayers(); });
    connect(m_ncPick, &QPushButton::clicked, this, [this] {
        QMenu menu(m_ncPick);
        for (const std::string& row : m_model.NcLayerRows())
            menu.addAction(CopperText(row));
        // A row's text starts with its 1-based layer number followed by a space. For a row
        // starting with "3 ", section gives "3" and the call gets layer 2. Dismissing the menu
        // returns null and changes nothing.
        if (QAction* picked = menu.exec(m_ncPick->mapToGlobal(QPoint(0, m_ncPick->height()))))
            NcLayerPicked(picked->text().section(QLatin1Char(' '), 0, 0).toInt() - 1);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so the OK button reaches the override below that stores the
    // fields.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    FollowDrill();
}

void CCopperAreaWindow::PickLayers()
{
    // The typed text is stored first, so that PickSelection works from what the field shows now
    // and not from an earlier value.
    m_model.layers = m_layers->text().toStdString();
    CLayerSelectModel select(m_model.Table(), m_model.PickSelection(), kCopperPickMask, 1, false);
    CLayerSelectWindow window(select, this);
    if (window.exec() != QDialog::Accepted)
        return;
    // Reached only on OK. The model turns the result into its layers text, and the field then
    // shows that text.
    m_model.LayersPicked(select.Result());
    m_layers->setText(CopperText(m_model.layers));
}

void CCopperAreaWindow::NcLayerPicked(int layer)
{
    // The model decides the text for the layer; the field only copies it, so both hold the same
    // string.
    m_model.NcLayerPicked(layer);
    m_nc->setText(CopperText(m_model.ncLayer));
}

void CCopperAreaWindow::FollowDrill()
{
    const bool on = m_model.DrillFieldsEnabled();
    // The casts give the list one element type, which a braced list of label, edit and button
    // pointers would not have by itself.
    for (QWidget* w : {static_cast<QWidget*>(m_ncLabel), static_cast<QWidget*>(m_nc), static_cast<QWidget*>(m_ncPick),
                       static_cast<QWidget*>(m_thicknessLabel), static_cast<QWidget*>(m_thickness)})
        w->setEnabled(on);
}

void CCopperAreaWindow::accept()
{
    // The fields are copied before Accept, since until now the model may hold older texts than the
    // form. Cancel skips this, but what the drill box and the pick buttons wrote stays in the
    // model.
    m_model.layers = m_layers->text().toStdString();
    m_model.byWindow = m_window->isChecked();
    m_model.UseDrillClicked(m_drill->isChecked());
    m_model.ncLayer = m_nc->text().toStdString();
    m_model.thickness = m_thickness->text().toStdString();
    m_model.Accept();
    QDialog::accept();
}

CTextReportWindow::CTextReportWindow(const std::string& title, const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(CopperText(title));
    auto* box = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString all;
    // Each line gets its own line end, so the text closes with a newline unless there are no lines
    // at all.
    for (const std::string& line : lines)
        all += CopperText(line) + QLatin1Char('\n');
    m_text->setPlainText(all);
    box->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    resize(520, 360);
}

std::string CTextReportWindow::Text() const { return m_text->toPlainText().toStdString(); }

bool CQtWindowDialogs::ShowCopperArea(CCopperDialog& dialog)
{
    CCopperAreaWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

void CQtWindowDialogs::ShowTextReport(const std::string& title, const std::vector<std::string>& lines)
{
    CTextReportWindow window(title, lines, m_parent);
    window.exec();
}
