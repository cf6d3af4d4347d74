/*
 * A modal dialog edits a construction line's type and width text above a live preview. A change in
 * either control runs Renew, which turns the text into inches and hands them to the preview to
 * repaint. This code writes the model only in accept, so Cancel leaves it as it was, and OK closes
 * the window only once the model takes the values.
 */
#include "app/ConstructionLineWindow.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/add/ConstructionLines.h"

CConstructionLinePreview::CConstructionLinePreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(320, 60);
}

void CConstructionLinePreview::SetLine(int type, double widthInches)
{
    m_type = type;
    m_width = widthInches;
    update();
}

void CConstructionLinePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    constexpr double kLength = 4.0;
    const double margin = 8.0;
    // A box 320 pixels wide leaves 304 for the 4 inches, which is 76 pixels an inch; a width of
    // 0.1 inch is then drawn 7.6 pixels thick.
    const double scale = (width() - 2 * margin) / kLength;
    QPen pen(Qt::black);
    // At that scale 0.005 inch comes to 0.38 pixels, so the pen is held at one pixel or more.
    pen.setWidthF(std::max(1.0, m_width * scale));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double y = height() / 2.0;
    for (const auto& [from, to] : ConstructionLineDashes(kLength, m_type))
        painter.drawLine(QPointF(margin + from * scale, y), QPointF(margin + to * scale, y));
}

CConstructionLineWindow::CConstructionLineWindow(CConstructionLineDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromStdString(model.caption));
    auto* box = new QVBoxLayout(this);
    auto* settings = new QGroupBox(QStringLiteral("Line Settings"), this);
    auto* form = new QFormLayout(settings);
    m_type = new QComboBox(settings);
    for (int i = 0; i < kConstructionLineTypes; ++i)
        m_type->addItem(QString::fromLatin1(ConstructionLineTypeName(i)));
    m_type->setCurrentIndex(model.type);
    m_width = new QLineEdit(QString::fromStdString(model.widthText), settings);
    form->addRow(QStringLiteral("Type:"), m_type);
    form->addRow(QStringLiteral("Width:"), m_width);
    box->addWidget(settings);
    auto* appearance = new QGroupBox(QStringLiteral("Appearance"), this);
    auto* row = new QVBoxLayout(appearance);
    m_preview = new CConstructionLinePreview(appearance);
    row->addWidget(m_preview);
    box->addWidget(appearance);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    // OK reaches this class's accept, since the function is virtual.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    box->addWidget(buttons);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { Renew(); });
    connect(m_width, &QLineEdit::textChanged, this, [this] { Renew(); });
    // Must come last: Renew reads both controls and writes to the preview, so all three have to
    // exist.
    Renew();
}

void CConstructionLineWindow::Renew()
{
    double value = 0;
    // Used while the text gives no positive number, so the preview keeps a thin line during
    // typing; the model still gets the text itself.
    double inches = 0.005;
    if (ParseNumber(m_width->text().toStdString(), value) && value > 0)
        inches = static_cast<double>(UserToDbUnits(value, GetDesignEnv().ViewMetric != 0)) / kDbUnitsPerInch;
    m_preview->SetLine(m_type->currentIndex(), inches);
}

void CConstructionLineWindow::accept()
{
    // Stored before the check, so that Accept judges what the window shows now.
    m_model.type = m_type->currentIndex();
    m_model.widthText = m_width->text().toStdString();
    // A width that is no positive length keeps the window open.
    if (!m_model.Accept())
        return;
    QDialog::accept();
}

bool CQtWindowDialogs::ShowConstructionLine(CConstructionLineDialog& d)
{
    CConstructionLineWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
