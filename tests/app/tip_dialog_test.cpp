// The tip-of-the-day window on the offscreen platform: the first tip, Next Tip, and the start-up
// box kept on Close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "QtWidgetsApp.h"
#include "appsvc/Options.h"
#include "appsvc/TipOfTheDay.h"
#include "app/TipDialog.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

bool HasLabel(QWidget* w, const QString& text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text)
            return true;
    return false;
}

QPushButton* Button(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

TEST(TipDialogTest, NextTipAndTheStartUpBox)
{
    pxtest::EnsureQtWidgetsApplication();
    pxtest::TempFolder folder{"tipdialog"};
    pxtest::StartCleanSession(folder);
    const std::string program = folder / "Program";
    std::filesystem::create_directories(program);
    std::ofstream(program + "/tips.txt") << "; tips\nfirst tip\nsecond tip\n";
    Options().folders.application = folder.Path();
    ASSERT_EQ(TipsFilePath(), program + "/tips.txt");

    bool first = false, second = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        first = HasLabel(w, "first tip") && HasLabel(w, "Did you know...");
        if (QPushButton* next = Button(w, "&Next Tip"))
            next->click();
        second = HasLabel(w, "second tip");
        if (auto* box = w->findChild<QCheckBox*>())
            box->setChecked(false);
        if (QPushButton* close = Button(w, "&Close"))
            close->click();
    });
    timer->start(10);
    ShowTipOfTheDay(nullptr);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(AppSettings().GetInt("Tip", "StartUp", 0), 1);
    ResetSession();
}
