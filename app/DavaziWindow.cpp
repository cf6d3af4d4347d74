/*
 * Builds a modal form from the model's fields and writes the widgets back into them when OK is
 * pressed. The pick buttons and leave-field handlers change only the edits, so a Cancel with no OK
 * before it leaves the fields as they were. The To Layer field shows numbers from 1 while the
 * layer table counts from 0, so its two handlers convert both ways. OK stores all ten values
 * before the model judges them, and the window closes only if the model agrees.
 */
#include "app/DavaziWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "app/ToolFilterPick.h"
#include "appsvc/Units.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/LayerTable.h"

namespace {

QLineEdit* DavaziEdit(const std::string& text, QWidget* parent)
{
    return new QLineEdit(QString::fromStdString(text), parent);
}

std::string DavaziText(const QLineEdit* edit) { return edit->text().toStdString(); }

// The field with its "..." button beside it, as one row of the form.
QHBoxLayout* DavaziPickRow(QLineEdit* edit, QPushButton*& button, QWidget* parent)
{
    // The row has no parent yet; form->addRow() takes it over. The button goes back through the
    // reference so that the constructor can connect it.
    auto* row = new QHBoxLayout;
    button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(32);
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}

}  // namespace

CDavaziWindow::CDavaziWindow(CDavaziDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Davazi"));
    const tagDAVAZIDIALOG& f = model.fields;
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QPushButton* browse = nullptr;
    QPushButton* layerPick = nullptr;
    QPushButton* dcodePick = nullptr;
    QPushButton* toPick = nullptr;
    m_report = DavaziEdit(f.ReportFile, this);
    form->addRow(QStringLiteral("Report File:"), DavaziPickRow(m_report, browse, this));
    m_from = DavaziEdit(f.FromLayer, this);
    form->addRow(QStringLiteral("From Layer:"), DavaziPickRow(m_from, layerPick, this));
    m_to = DavaziEdit(f.ToLayer, this);
    form->addRow(QStringLiteral("To Layer:"), DavaziPickRow(m_to, toPick, this));
    m_dcodes = DavaziEdit(f.Dcodes, this);
    form->addRow(QStringLiteral("D-Code:"), DavaziPickRow(m_dcodes, dcodePick, this));
    m_browse = browse;
    m_layerPick = layerPick;
    m_dcodePick = dcodePick;
    m_toPick = toPick;
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Report Files"), m_report->text(),
                                                          QStringLiteral("Report Files (*.rep);;All Files (*)"));
        // A cancelled file dialog gives an empty path, which must not wipe the field.
        if (!path.isEmpty())
            m_report->setText(path);
    });
    connect(layerPick, &QPushButton::clicked, this, [this] {
        if (const auto text = PickCopperLayers(DavaziText(m_from), m_model.Table(), this))
            m_from->setText(QString::fromStdString(*text));
    });
    // The layers a head may go on: every type the drop list of the destination offers.
    connect(toPick, &QPushButton::clicked, this, [this] {
        // A text that is no whole number leaves number false and passes -1 as the current layer.
        // Otherwise "12" becomes table index 11, and a picked index 11 is written back as "12".
        bool number = false;
        const int shown = m_to->text().trimmed().toInt(&number);
        constexpr unsigned kDestinationLayers = 0x2ffffc5;
        if (const auto layer = PickOneLayer(number ? shown - 1 : -1, m_model.Table(), kDestinationLayers, this))
            m_to->setText(QString::number(*layer + 1));
    });
    connect(dcodePick, &QPushButton::clicked, this, [this] {
        if (const auto text = PickToolFilterDcodes(DavaziText(m_dcodes), m_model.Table(), this))
            m_dcodes->setText(QString::fromStdString(*text));
    });
    m_window = new QCheckBox(QStringLiteral("Window"), this);
    m_window->setChecked(f.Window);
    form->addRow(m_window);
    box->addLayout(form);

    auto* spacing = new QGroupBox(QStringLiteral("Minimum Spacing"), this);
    auto* spacingForm = new QFormLayout(spacing);
    m_padToPad = DavaziEdit(f.PadToPad, spacing);
    spacingForm->addRow(QStringLiteral("Pad/Pad:"), m_padToPad);
    m_padToTrace = DavaziEdit(f.PadToTrace, spacing);
    spacingForm->addRow(QStringLiteral("Pad/Trace:"), m_padToTrace);
    box->addWidget(spacing);

    auto* host = new QGroupBox(QStringLiteral("Relative To Host Pad"), this);
    auto* hostForm = new QFormLayout(host);
    m_minPercent = DavaziEdit(f.MinPercent, host);
    hostForm->addRow(QStringLiteral("Min Percent:"), m_minPercent);
    m_maxPercent = DavaziEdit(f.MaxPercent, host);
    hostForm->addRow(QStringLiteral("Max Percent:"), m_maxPercent);
    m_offset = DavaziEdit(f.Offset, host);
    hostForm->addRow(QStringLiteral("Offset:"), m_offset);
    box->addWidget(host);

    // A layer number that names no layer becomes the next layer's (after the last, the first)
    // when the field is left; a text starting with a letter is left alone.
    connect(m_to, &QLineEdit::editingFinished, this, [this] {
        const QString typed = m_to->text().trimmed();
        const CLayerTable& table = m_model.Table();
        const int count = table.GetCount();
        // The empty test must come first, since front() needs a character. Without the count test,
        // an empty table would still get "1" written into the field.
        if (typed.isEmpty() || typed.front().isLetter() || count <= 0)
            return;
        // toInt() gives 0 for a text it can't read, so the index becomes -1 and the search starts
        // at the first layer.
        int index = typed.toInt() - 1;
        if (index < 0 || index >= count)
            index = 0;
        // With four slots and a layer only at index 1, a typed "3" starts at index 2, goes on to
        // 3, 0 and 1, and the field becomes "2". Counting the tries ends the loop after one round
        // when no slot holds a layer.
        for (int tries = 0; tries < count && !table.GetLayer(index); ++tries)
            index = (index + 1) % count;
        m_to->setText(QString::number(index + 1));
    });

    // Lengths are written back in the design's units when their field is left.
    for (QLineEdit* length : {m_padToPad, m_padToTrace, m_offset})
        connect(length, &QLineEdit::editingFinished, this, [length] {
            // The pointer is captured by value because the loop variable is gone when the signal
            // comes. If NormalizeLengthEdit() returns false, the typed text stays.
            std::string text = DavaziText(length);
            if (NormalizeLengthEdit(text, kEditKillFocus, kDesignDecimals))
                length->setText(QString::fromStdString(text));
        });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so this connection reaches CDavaziWindow::accept() and its store step.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
}

void CDavaziWindow::accept()
{
    tagDAVAZIDIALOG& f = m_model.fields;
    // Accept() takes no arguments, so the fields must be filled first. After a refusal they keep
    // the typed values.
    f.ReportFile = DavaziText(m_report);
    f.FromLayer = DavaziText(m_from);
    f.ToLayer = DavaziText(m_to);
    f.Dcodes = DavaziText(m_dcodes);
    f.Window = m_window->isChecked();
    f.PadToPad = DavaziText(m_padToPad);
    f.PadToTrace = DavaziText(m_padToTrace);
    f.MinPercent = DavaziText(m_minPercent);
    f.MaxPercent = DavaziText(m_maxPercent);
    f.Offset = DavaziText(m_offset);
    if (m_model.Accept())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowDavazi(CDavaziDialog& dialog)
{
    CDavaziWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
