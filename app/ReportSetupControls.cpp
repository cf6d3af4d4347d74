/*
 * Builds two grids of widgets and keeps a pointer to each input widget in a member, which Connect,
 * Take and Show in the header then dereference. Those pointers start out null, so MakeHeader and
 * MakePages must both have run before any of the three is used. The widgets are children of the
 * owner passed in, while the returned grids have no parent until the caller places them.
 */
#include "app/ReportSetupControls.h"

#include <QHBoxLayout>
#include <QLabel>

QGridLayout* CReportSetupControls::MakeHeader(QWidget* owner,
                                              const std::vector<std::pair<const char*, QLineEdit**>>& extra)
{
    auto* header = new QGridLayout;
    embed = new QCheckBox(QStringLiteral("Embed Logo:"), owner);
    logo = new QLineEdit(owner);
    browse = new QPushButton(QStringLiteral("..."), owner);
    header->addWidget(embed, 0, 0);
    header->addWidget(logo, 0, 1);
    header->addWidget(browse, 0, 2);
    std::vector<std::pair<const char*, QLineEdit**>> lines = {
        {"Title:", &title}, {"Line 1 Label:", &label1}, {"Text:", &text1}, {"Line 2 Label:", &label2}, {"Text:", &text2}};
    // The logo takes row 0 and the five fixed lines rows 1 to 5, so the first extra line lands in
    // row 6.
    lines.insert(lines.end(), extra.begin(), extra.end());
    int row = 1;
    for (const auto& [label, edit] : lines) {
        header->addWidget(new QLabel(QString::fromLatin1(label), owner), row, 0);
        *edit = new QLineEdit(owner);
        // Spans columns 1 and 2 to end level with the browse button; the row advances only here,
        // after the label has used it.
        header->addWidget(*edit, row++, 1, 1, 2);
    }
    return header;
}

QGridLayout* CReportSetupControls::MakePages(QWidget* owner, const std::vector<std::string>& fonts,
                                             const std::vector<std::string>& pointChoices)
{
    auto* pages = new QGridLayout;
    pages->addWidget(new QLabel(QStringLiteral("Layers:"), owner), 0, 0);
    layers = new QLineEdit(owner);
    layersButton = new QPushButton(QStringLiteral("..."), owner);
    pages->addWidget(layers, 0, 1);
    pages->addWidget(layersButton, 0, 2);
    pages->addWidget(new QLabel(QStringLiteral("Print in:"), owner), 1, 0);
    colour = new QRadioButton(QStringLiteral("Color"), owner);
    // The doubled ampersand shows as one; a single one would mark a shortcut key.
    blackWhite = new QRadioButton(QStringLiteral("Black && White"), owner);
    auto* radios = new QHBoxLayout;
    radios->addWidget(colour);
    radios->addWidget(blackWhite);
    pages->addLayout(radios, 1, 1);
    background = new QCheckBox(QStringLiteral("Print Background"), owner);
    // Has no text until Show sets the model's caption.
    border = new QCheckBox(owner);
    pages->addWidget(background, 2, 1);
    pages->addWidget(border, 3, 1);
    pages->addWidget(new QLabel(QStringLiteral("Font:"), owner), 4, 0);
    font = new QComboBox(owner);
    points = new QComboBox(owner);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(font, 1);
    fontRow->addWidget(points);
    pages->addLayout(fontRow, 4, 1);
    for (const std::string& f : fonts)
        font->addItem(QString::fromStdString(f));
    for (const std::string& p : pointChoices)
        points->addItem(QString::fromStdString(p));
    return pages;
}

// Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is lifted
// while both are set. With -1 after a choice of 0, both end up clear, and Take reads -1 back.
void CReportSetupControls::ShowPrintIn(int index)
{
    colour->setAutoExclusive(false);
    blackWhite->setAutoExclusive(false);
    colour->setChecked(index == 0);
    blackWhite->setChecked(index == 1);
    colour->setAutoExclusive(true);
    blackWhite->setAutoExclusive(true);
}
