// The controls both report set-up windows ("Print Report Setup", "Print Paste Layer Report Setup")
// have: the logo row and the labelled header lines, and the layer pages with the colour choice,
// background, border and font. The models differ but name these members alike, so one piece
// builds, fills and reads them for either.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CReportSetupControls {
public:
    // The logo row, then "Title:", the two labelled lines and the window's own lines after them.
    QGridLayout* MakeHeader(QWidget* owner, const std::vector<std::pair<const char*, QLineEdit**>>& extra = {});
    // Rows 0 to 4: the layers with their button, "Print in:", background, border, font and points.
    QGridLayout* MakePages(QWidget* owner, const std::vector<std::string>& fonts,
                           const std::vector<std::string>& points);

    // Logo and layer actions through the model; `take` reads the window into it first, `refresh`
    // shows the model again.
    template <class Model>
    void Connect(QWidget* owner, Model& model, const bool& refreshing, std::function<void()> take,
                 std::function<void()> refresh)
    {
        QObject::connect(embed, &QCheckBox::clicked, owner, [&model, take, refresh](bool on) {
            take();
            model.OnEmbedLogoClicked(on);
            refresh();
        });
        QObject::connect(browse, &QPushButton::clicked, owner, [&model, take, refresh] {
            take();
            model.OnLogoBrowse();
            refresh();
        });
        QObject::connect(layers, &QLineEdit::editingFinished, owner, [&model, &refreshing, take, refresh] {
            if (refreshing)
                return;
            take();
            model.OnLayersKillFocus();
            refresh();
        });
        QObject::connect(layersButton, &QPushButton::clicked, owner, [&model, take, refresh] {
            take();
            model.OnLayersButton();
            refresh();
        });
    }

    // The header texts, the layers text, the page options while they are enabled and the font.
    template <class Model>
    void Take(Model& m) const
    {
        m.logoPath = logo->text().toStdString();
        m.title = title->text().toStdString();
        m.label1 = label1->text().toStdString();
        m.text1 = text1->text().toStdString();
        m.label2 = label2->text().toStdString();
        m.text2 = text2->text().toStdString();
        m.layersText = layers->text().toStdString();
        if (m.layerOptionsEnabled) {
            m.printIn = colour->isChecked() ? 0 : blackWhite->isChecked() ? 1 : -1;
            m.printBackground = background->isChecked();
            m.addBorder = border->isChecked();
        }
        m.fontName = font->currentText().toStdString();
        m.pointsText = points->currentText().toStdString();
    }

    template <class Model>
    void Show(const Model& m, bool logoEnabled)
    {
        embed->setChecked(m.embedLogo);
        logo->setText(QString::fromStdString(m.logoPath));
        logo->setEnabled(logoEnabled);
        browse->setEnabled(logoEnabled);
        title->setText(QString::fromStdString(m.title));
        label1->setText(QString::fromStdString(m.label1));
        text1->setText(QString::fromStdString(m.text1));
        label2->setText(QString::fromStdString(m.label2));
        text2->setText(QString::fromStdString(m.text2));
        layers->setText(QString::fromStdString(m.layersText));
        for (QWidget* w : std::initializer_list<QWidget*>{layers, layersButton, colour, blackWhite, background, border})
            w->setEnabled(m.layerOptionsEnabled);
        ShowPrintIn(m.printIn);
        background->setChecked(m.printBackground);
        border->setChecked(m.addBorder);
        border->setText(QString::fromStdString(m.BorderCaption()));
        font->setCurrentIndex(std::max(0, font->findText(QString::fromStdString(m.fontName))));
        points->setCurrentIndex(std::max(0, points->findText(QString::fromStdString(m.pointsText))));
    }

    QCheckBox* embed = nullptr;
    QLineEdit* logo = nullptr;
    QPushButton* browse = nullptr;
    QLineEdit* title = nullptr;
    QLineEdit* label1 = nullptr;
    QLineEdit* text1 = nullptr;
    QLineEdit* label2 = nullptr;
    QLineEdit* text2 = nullptr;
    QLineEdit* layers = nullptr;
    QPushButton* layersButton = nullptr;
    QRadioButton* colour = nullptr;
    QRadioButton* blackWhite = nullptr;
    QCheckBox* background = nullptr;
    QCheckBox* border = nullptr;
    QComboBox* font = nullptr;
    QComboBox* points = nullptr;

private:
    // -1 leaves both buttons unchosen.
    void ShowPrintIn(int index);
};
