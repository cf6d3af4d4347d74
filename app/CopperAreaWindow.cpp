#include "app/CopperAreaWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "fab/CopperArea.h"

namespace {

QString CopperText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CCopperAreaWindow::CCopperAreaWindow(CCopperDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Copper Area"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layers = new QLineEdit(CopperText(model.layers), this);
    form->addRow(QStringLiteral("Layers:"), m_layers);
    m_window = new QCheckBox(QStringLiteral("By Window"), this);
    m_window->setChecked(model.byWindow);
    form->addRow(m_window);
    m_drill = new QCheckBox(QStringLiteral("Use Drill Information"), this);
    m_drill->setChecked(model.useDrill);
    m_drill->setEnabled(model.useDrillEnabled);
    form->addRow(m_drill);
    m_ncLabel = new QLabel(QStringLiteral("NC Layer:"), this);
    m_nc = new QLineEdit(CopperText(model.ncLayer), this);
    form->addRow(m_ncLabel, m_nc);
    m_thicknessLabel = new QLabel(QStringLiteral("Board Thickness:"), this);
    m_thickness = new QLineEdit(CopperText(model.thickness), this);
    form->addRow(m_thicknessLabel, m_thickness);
    box->addLayout(form);
    connect(m_drill, &QCheckBox::toggled, this, [this](bool on) {
        m_model.UseDrillClicked(on);
        FollowDrill();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    FollowDrill();
}

void CCopperAreaWindow::FollowDrill()
{
    const bool on = m_model.DrillFieldsEnabled();
    for (QWidget* w : {static_cast<QWidget*>(m_ncLabel), static_cast<QWidget*>(m_nc),
                       static_cast<QWidget*>(m_thicknessLabel), static_cast<QWidget*>(m_thickness)})
        w->setEnabled(on);
}

void CCopperAreaWindow::accept()
{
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
    for (const std::string& line : lines)
        all += CopperText(line) + QLatin1Char('\n');
    m_text->setPlainText(all);
    box->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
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
