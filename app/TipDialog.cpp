/*
 * Builds and runs a modal dialog in a single call, with the tip model and the dialog both living
 * on the stack. The model supplies the text and the button states; Next Tip moves it on and
 * redraws the label. The startup choice is handed back only when the dialog is accepted.
 */
#include "app/TipDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "appsvc/TipOfTheDay.h"

void ShowTipOfTheDay(QWidget* parent)
{
    CTipOfTheDay tips;
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Tip of the Day"));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(QString::fromLatin1(kDidYouKnow), &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    // Scales from the current font, so a 10 point default gives a 14 point heading.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    heading->setFont(bold);
    auto* text = new QLabel(&dialog);
    text->setWordWrap(true);
    text->setMinimumSize(380, 120);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setAutoFillBackground(true);
    text->setStyleSheet(QStringLiteral("background: white; padding: 10px;"));
    // Captures by reference, as the click handler does; this works because exec blocks until the
    // dialog is done, so the locals are still alive.
    auto show = [&] { text->setText(QString::fromStdString(tips.TipText()).trimmed()); };
    show();
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    auto* startup = new QCheckBox(QStringLiteral("&Show Tips on StartUp"), &dialog);
    startup->setChecked(tips.ShowAtStartup());
    auto* next = new QPushButton(QStringLiteral("&Next Tip"), &dialog);
    next->setEnabled(tips.NextTipEnabled());
    auto* close = new QPushButton(QStringLiteral("&Close"), &dialog);
    close->setDefault(true);
    row->addWidget(startup);
    row->addStretch(1);
    row->addWidget(next);
    row->addWidget(close);
    layout->addLayout(row);
    QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
        tips.NextTip();
        show();
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Only the Close button accepts. Escape or the title bar's close rejects, and then neither the
    // check box state nor tips.Close is applied.
    if (dialog.exec() == QDialog::Accepted) {
        tips.SetShowAtStartup(startup->isChecked());
        tips.Close();
    }
}
