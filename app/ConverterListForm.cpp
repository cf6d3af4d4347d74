/*
 * Lays out the controls of a list-file dialog and returns pointers to those the caller has to work
 * with. OK and Cancel are wired here, while the browse, new and edit buttons are left for the
 * caller to connect. The converter box is filled by a separate function, so it can be refilled
 * later without rebuilding the form.
 */
#include "app/ConverterListForm.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ConverterListForm BuildConverterListForm(QDialog& dialog, const QString& fileLabel, const std::string& listFile,
                                         const std::vector<std::string>& converters, int selected)
{
    // Holds plain pointers: the dialog owns the widgets, so they are valid only while it lives.
    ConverterListForm form;
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(fileLabel, &dialog), 0, 0);
    form.list = new QLineEdit(QString::fromStdString(listFile), &dialog);
    grid->addWidget(form.list, 0, 1);
    form.browse = new QPushButton(QStringLiteral("..."), &dialog);
    grid->addWidget(form.browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Format:"), &dialog), 1, 0);
    form.converter = new QComboBox(&dialog);
    FillConverterBox(*form.converter, converters, selected);
    grid->addWidget(form.converter, 1, 1, 1, 2);
    form.newConverter = new QPushButton(QStringLiteral("&New Converter..."), &dialog);
    form.editConverter = new QPushButton(QStringLiteral("&Edit Converter..."), &dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(form.newConverter);
    buttons->addWidget(form.editConverter);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return form;
}

void FillConverterBox(QComboBox& box, const std::vector<std::string>& converters, int selected)
{
    // Emptied first, or a refill would append the names a second time.
    box.clear();
    for (const std::string& c : converters)
        box.addItem(QString::fromStdString(c));
    // Needed even for index 0 or -1 to be certain: adding to an empty box selects its first entry
    // by itself, and -1 clears that choice.
    box.setCurrentIndex(selected);
}
