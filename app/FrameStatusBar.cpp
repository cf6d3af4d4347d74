/*
 * Builds the status bar's widgets and switches them between the normal panes and the progress
 * layout. A non-zero m_currentBar marks the progress layout as active, and meanwhile SetPaneTexts
 * changes nothing. ShowProgressBar hands out the handle that later position and destroy calls must
 * present. DestroyProgressBar hides the bar but leaves the middle panes hidden; ShowNormalPanes is
 * the call that brings them back.
 */
#include "app/FrameStatusBar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <climits>

#include "appsvc/DialogServices.h"
#include "appsvc/FrameRules.h"
#include "app/Led.h"

namespace {

// The current folder's pane among the ten.
constexpr size_t kFolderPane = 3;

}  // namespace

CFrameStatusBar::CFrameStatusBar(QStatusBar& bar) : QObject(&bar), m_bar(bar)
{
    m_bar.setObjectName(QStringLiteral("59393"));
    m_button = new QPushButton(&m_bar);
    m_button->setObjectName(QStringLiteral("1400"));
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, [] { PressStatusButton(); });
    m_bar.addWidget(m_button);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        auto* pane = new QLabel(&m_bar);
        pane->setObjectName(QString::number(kStatusPaneIds[i]));
        if (i == 0)
            m_bar.addWidget(pane, 1);
        else
            m_bar.addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    // The 12 pixel alert icon goes into pane 1, and pane 9 is exactly as wide as the light placed
    // in it.
    m_panes[1]->setFixedWidth(16);
    m_panes[9]->setFixedWidth(20);
    m_light = new CLed(m_panes[9]);
    m_light->setObjectName(QStringLiteral("65535"));
    m_light->setGeometry(0, 0, 20, 20);
    m_progressLabel = new QLabel(&m_bar);
    m_progressLabel->hide();
    m_progress = new QProgressBar(&m_bar);
    m_progress->setObjectName(QStringLiteral("800"));
    m_progress->setRange(0, 100);
    m_progress->setFixedWidth(300);
    m_progress->hide();
    // The button holds index 0, so the label and the bar land between it and the message pane.
    m_bar.insertWidget(1, m_progressLabel);
    m_bar.insertWidget(2, m_progress);
    // The light blinks from a timer on the main thread: red on, off, at random lengths.
    m_blink = new QTimer(this);
    // Single shot, because each timeout picks the length of the next wait itself.
    m_blink->setSingleShot(true);
    connect(m_blink, &QTimer::timeout, this, [this] {
        SetLight(!m_lightOn);
        // m_lightOn already holds the new state here, so a lit phase lasts 150 to 329 ms and a
        // dark one 20 to 199 ms.
        m_blink->start(m_lightOn ? 150 + std::rand() % 180 : 20 + std::rand() % 180);
    });
    SetLight(false);
}

std::array<std::string, 10> CFrameStatusBar::PaneTexts() const
{
    std::array<std::string, 10> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = m_panes[i]->text().toStdString();
    return t;
}

void CFrameStatusBar::SetPaneTexts(const std::array<std::string, 10>& texts)
{
    if (ProgressShown())
        return;
    // The message pane belongs to the prompt and the services; the icon and light panes hold no text.
    for (size_t i = 2; i + 1 < texts.size(); ++i) {
        QString t = QString::fromStdString(texts[i]);
        // A folder wider than a quarter of the bar is shown shortened.
        if (i == kFolderPane && m_panes[i]->fontMetrics().horizontalAdvance(t) > m_bar.width() / 4)
            t = QString::fromStdString(ShortenPath(texts[i]));
        if (m_panes[i]->text() != t)
            m_panes[i]->setText(t);
    }
    // The prompt only fills an empty message pane, so a text from SetMessageText stays until
    // something clears it.
    if (m_panes[0]->text().isEmpty())
        m_panes[0]->setText(QString::fromStdString(texts[0]));
}

bool CFrameStatusBar::ProgressShown() const { return m_currentBar != 0; }

// Handles count up from 2 and so differ from 0, which means no bar. A second call reuses the same
// widgets and makes the earlier handle stale.
std::intptr_t CFrameStatusBar::ShowProgressBar(std::string_view label)
{
    for (size_t i = 2; i + 1 < m_panes.size(); ++i)
        m_panes[i]->hide();
    m_panes[1]->hide();
    m_progressLabel->setText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())) +
                             QStringLiteral(":"));
    m_progressLabel->show();
    m_progress->setValue(0);
    m_progress->show();
    m_panes[0]->setText(QStringLiteral(" [Esc] to stop"));
    // repaint() draws at once; an update would wait for the event loop, which a long operation may
    // hold up.
    m_bar.repaint();
    m_currentBar = m_nextBar++;
    return m_currentBar;
}

// A stale handle is ignored, so an earlier caller can't close a later bar. With no bar shown, 0
// passes the test and hides what is already hidden, which ShowNormalPanes relies on.
void CFrameStatusBar::DestroyProgressBar(std::intptr_t bar)
{
    if (bar != m_currentBar)
        return;
    m_progress->hide();
    m_progressLabel->hide();
    m_currentBar = 0;
}

void CFrameStatusBar::SetProgressPosition(std::intptr_t bar, int position)
{
    // Without the second test a handle of 0 would match while no bar is shown.
    if (bar == m_currentBar && m_currentBar != 0)
        m_progress->setValue(position);
}

void CFrameStatusBar::ShowNormalPanes()
{
    DestroyProgressBar(m_currentBar);
    for (QLabel* pane : m_panes)
        pane->show();
}

std::string CFrameStatusBar::MessageText() { return m_panes[0]->text().toStdString(); }

void CFrameStatusBar::SetMessageText(std::string_view text)
{
    m_panes[0]->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    m_bar.repaint();
}

void CFrameStatusBar::ShowBusy(bool busy, bool blink)
{
    // Qt keeps override cursors on a stack, so one is pushed or popped only when m_busy changes.
    // Repeated calls with the same value leave the stack balanced.
    if (busy && !m_busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && m_busy)
        QApplication::restoreOverrideCursor();
    m_busy = busy;
    if (busy && blink) {
        // A running blink keeps its rhythm when busy is reported again.
        if (!m_blink->isActive())
            m_blink->start(0);
    } else {
        // The timer stops first, or a pending timeout could light the lamp again.
        m_blink->stop();
        SetLight(false);
    }
}

void CFrameStatusBar::ShowButton(std::string_view text)
{
    if (text.empty()) {
        m_button->hide();
        m_button->setText(QString());
        return;
    }
    m_button->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    m_button->show();
}

void CFrameStatusBar::SetCoordinateLabel(std::string_view text) { m_coordinates = std::string(text); }

// INT_MAX removes the icon; a number without its own case shows the information icon.
void CFrameStatusBar::ShowAlertIcon(int icon)
{
    QLabel* pane = m_panes[1];
    if (icon == INT_MAX) {
        pane->clear();
        return;
    }
    const QStyle::StandardPixmap which = icon == 32513 ? QStyle::SP_MessageBoxCritical
        : icon == 32515                                ? QStyle::SP_MessageBoxWarning
                                                       : QStyle::SP_MessageBoxInformation;
    pane->setPixmap(m_bar.style()->standardIcon(which).pixmap(12, 12));
}

void CFrameStatusBar::SetLight(bool on)
{
    m_lightOn = on;
    // Red while lit; the idle look is green and off.
    if (on)
        m_light->SetLed(CLed::kRed, CLed::kOn, CLed::kRound);
    else
        m_light->SetLed(CLed::kGreen, CLed::kOff, CLed::kRound);
}
