#include "app/AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <memory>

#include "appsvc/HelpLinks.h"
#include "appsvc/Messages.h"
#include "platform/Process.h"

namespace {

constexpr int kVersionTextMax = 1000;

}  // namespace

CStaticLink::CStaticLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    ShowState();
}

std::string CStaticLink::Target() const { return m_target.empty() ? text().toStdString() : m_target; }

QColor CStaticLink::LinkColour() const { return m_visited ? QColor(128, 0, 128) : QColor(0, 0, 255); }

bool CStaticLink::Open()
{
    if (!OpenDocument(Target())) {
        QApplication::beep();
        return false;
    }
    m_visited = true;
    ShowState();
    return true;
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Open();
    QLabel::mouseReleaseEvent(event);
}

void CStaticLink::ShowState()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, LinkColour());
    setPalette(p);
    update();
}

CAboutDialog::CAboutDialog(const std::string& frameTitle, const std::string& versionText, const std::string& site,
                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + QString::fromStdString(frameTitle));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_version = new QLabel(QString::fromStdString(versionText.substr(0, kVersionTextMax)), this);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_version);
    if (!site.empty()) {
        m_link = new CStaticLink(QString::fromStdString(site), this);
        layout->addWidget(m_link);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::unique_ptr<CAboutDialog> MakeAboutBox(const std::string& frameTitle, QWidget* parent)
{
    return std::make_unique<CAboutDialog>(
        frameTitle, GetTitleText() + "\nCAM for printed-circuit-board fabrication and assembly data.",
        WebAddress("Web Site"), parent);
}

void ShowAboutBox(const std::string& frameTitle, QWidget* parent) { MakeAboutBox(frameTitle, parent)->exec(); }
