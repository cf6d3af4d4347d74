/*
 * Implements the windows for turning segments into arcs, for unsegmenting and for inserting
 * tangential fillets. The arcs window copies its texts to the model only on OK or Defaults, while
 * the other two store a field as soon as it is left and let the model react. One arcs class serves
 * both the full command and its setup form, told apart by whether a full model is passed. The
 * models judge the values, and the Show functions at the end report whether the window was
 * accepted.
 */
#include "app/UnsegmentWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Messages.h"
#include "commands/edit/UnsegmentDialogs.h"

namespace {

// Reads the bytes as UTF-8, the encoding toStdString writes when a field is stored.
QString UnsegText(const std::string& s) { return QString::fromStdString(s); }

// The optional Defaults button has the reset role, which triggers neither accepted nor rejected,
// so the window stays open. The box is returned for the caller to connect that button.
QDialogButtonBox* UnsegButtons(QDialog* d, QVBoxLayout* box, bool defaults)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    if (defaults)
        buttons->addButton(QStringLiteral("Defaults"), QDialogButtonBox::ResetRole);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    box->addStretch(1);
    box->addWidget(buttons);
    return buttons;
}

void UnsegPlain(QDialog* d, const char* title)
{
    d->setWindowFlags(d->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    d->setWindowTitle(QString::fromLatin1(title));
}

}  // namespace

// A null full model makes the setup form: no report, layer or attach widgets are created and there
// is no Defaults button. Code that touches those widgets must therefore test m_full first.
CUnsegmentArcsWindow::CUnsegmentArcsWindow(CUnsegmentArcsDataDlg& form, CUnsegmentArcsDialog* full, QWidget* parent)
    : QDialog(parent), m_form(form), m_full(full)
{
    UnsegPlain(this, full ? "Segmented to Real Arcs" : "Segmented to Real Arcs Setup");
    auto* box = new QVBoxLayout(this);
    if (full) {
        auto* top = new QFormLayout;
        auto* report = new QHBoxLayout;
        m_report = new QLineEdit(this);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        connect(browse, &QPushButton::clicked, this, [this] {
            std::string path = m_report->text().toStdString();
            // The path starts as the field's text and is updated by the browse call; a result of 0
            // leaves the field alone.
            if (BrowseForFile(path, "Report File", BuildFileFilter("Report Files", "*.rpt"), "rpt") != 0)
                m_report->setText(UnsegText(path));
        });
        report->addWidget(m_report);
        report->addWidget(browse);
        top->addRow(QStringLiteral("Report File:"), report);
        m_layer = new QLineEdit(this);
        top->addRow(QStringLiteral("Layer:"), m_layer);
        box->addLayout(top);
    }
    auto* arcs = new QGroupBox(QStringLiteral("Arcs"), this);
    auto* form2 = new QFormLayout(arcs);
    // The order must match the text arrays in Show and accept, which pair label, field and value
    // by index alone: index 2 is "Short Seg. Length:" here and shortLength there.
    const char* labels[5] = {
        "Minimum Segments:", "Maximum Length:", "Short Seg. Length:", "Length Tolerance:", "Angle Tolerance:"};
    for (int i = 0; i < 5; ++i) {
        m_fields[i] = new QLineEdit(arcs);
        form2->addRow(QString::fromLatin1(labels[i]), m_fields[i]);
    }
    box->addWidget(arcs);
    if (full) {
        auto* lines = new QGroupBox(QStringLiteral("Lines"), this);
        auto* row = new QVBoxLayout(lines);
        m_attach = new QCheckBox(QStringLiteral("Attach Short Segments to Lines"), lines);
        row->addWidget(m_attach);
        box->addWidget(lines);
    }
    QDialogButtonBox* buttons = UnsegButtons(this, box, full != nullptr);
    // The button is found by its role, as the helper returns only the box. OK and Cancel have
    // other roles, so Defaults is the only match.
    if (full)
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::ResetRole)
                connect(b, &QAbstractButton::clicked, this, &CUnsegmentArcsWindow::Defaults);
    // Comes last because it writes into every widget created above.
    Show();
}

// Copies the model into the widgets, overwriting what was typed. Anything worth keeping has to be
// stored in the model first.
void CUnsegmentArcsWindow::Show()
{
    std::string* texts[5] = {&m_form.minSegments, &m_form.maxLength, &m_form.shortLength, &m_form.lengthTolerance,
                             &m_form.angleTolerance};
    for (int i = 0; i < 5; ++i)
        m_fields[i]->setText(UnsegText(*texts[i]));
    if (m_full) {
        m_report->setText(UnsegText(m_full->reportFile));
        m_layer->setText(UnsegText(m_full->layerText));
        m_attach->setChecked(m_full->attachShortSegments);
    }
}

void CUnsegmentArcsWindow::Defaults()
{
    if (!m_full)
        return;
    // The typed report file and layer go into the model first, or Show would put back the older
    // texts. The five arc values are not stored, since the defaults are about to replace them.
    m_full->reportFile = m_report->text().toStdString();
    m_full->layerText = m_layer->text().toStdString();
    m_full->Defaults();
    Show();
}

void CUnsegmentArcsWindow::accept()
{
    // Pointers into the model, so the loop below writes straight into its fields.
    std::string* texts[5] = {&m_form.minSegments, &m_form.maxLength, &m_form.shortLength, &m_form.lengthTolerance,
                             &m_form.angleTolerance};
    for (int i = 0; i < 5; ++i)
        *texts[i] = m_fields[i]->text().toStdString();
    bool ok = false;
    if (m_full) {
        m_full->reportFile = m_report->text().toStdString();
        m_full->layerText = m_layer->text().toStdString();
        m_full->attachShortSegments = m_attach->isChecked();
        // The full model checks the whole form; the setup form has only the base values to check.
        // Either way a refusal keeps the window open with the texts as typed.
        ok = m_full->Accept();
    } else {
        ok = m_form.Accept();
    }
    if (ok)
        QDialog::accept();
}

CUnsegmentWindow::CUnsegmentWindow(CUnsegmentDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    UnsegPlain(this, model.title.c_str());
    auto* box = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Unsegment Parameters"), this);
    auto* form = new QFormLayout(g);
    m_min = new QLineEdit(UnsegText(model.minSegments), g);
    m_dev = new QLineEdit(UnsegText(model.maxDeviation), g);
    form->addRow(QStringLiteral("Minimum number of segments:"), m_min);
    form->addRow(QStringLiteral("Maximum point deviation:"), m_dev);
    // editingFinished comes on Enter or when the field loses the focus, not on each key. The
    // number passed to FieldLeft tells the model which field it was: 0 for the segments, 1 for the
    // deviation.
    connect(m_min, &QLineEdit::editingFinished, this, [this] {
        m_model.minSegments = m_min->text().toStdString();
        m_model.FieldLeft(0);
    });
    connect(m_dev, &QLineEdit::editingFinished, this, [this] {
        m_model.maxDeviation = m_dev->text().toStdString();
        m_model.FieldLeft(1);
        // Shows the text again from the model, since FieldLeft may have changed it.
        m_dev->setText(UnsegText(m_model.maxDeviation));
    });
    box->addWidget(g);
    UnsegButtons(this, box, false);
}

// Stores nothing itself; the texts reach the model when their fields are left.
void CUnsegmentWindow::accept() { QDialog::accept(); }

CTangentializeWindow::CTangentializeWindow(CTangentializeDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    UnsegPlain(this, model.title.c_str());
    auto* box = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Fillet Parameters"), this);
    auto* col = new QVBoxLayout(g);
    col->addWidget(
        new QLabel(QStringLiteral("Insert tangential fillet between edges when their tangents differ by:"), g));
    auto* range = new QHBoxLayout;
    m_min = new QLineEdit(UnsegText(model.minText), g);
    m_max = new QLineEdit(UnsegText(model.maxText), g);
    range->addWidget(m_min);
    range->addWidget(new QLabel(QStringLiteral("to"), g));
    range->addWidget(m_max);
    range->addWidget(new QLabel(QStringLiteral("Degrees"), g));
    col->addLayout(range);
    auto* radius = new QFormLayout;
    m_radius = new QLineEdit(UnsegText(model.radiusText), g);
    radius->addRow(QStringLiteral("Radius of fillet arc:"), m_radius);
    col->addLayout(radius);
    // The index is also the number FieldLeft gets: 0 for the lower angle, 1 for the upper and 2
    // for the radius.
    QLineEdit* fields[3] = {m_min, m_max, m_radius};
    for (int i = 0; i < 3; ++i)
        connect(fields[i], &QLineEdit::editingFinished, this, [this, i, field = fields[i]] {
            std::string* text[3] = {&m_model.minText, &m_model.maxText, &m_model.radiusText};
            *text[i] = field->text().toStdString();
            m_model.FieldLeft(i);
            field->setText(UnsegText(*text[i]));
        });
    box->addWidget(g);
    UnsegButtons(this, box, false);
}

// The texts are already in the model, so only its verdict is needed; a refusal keeps the window
// open.
void CTangentializeWindow::accept()
{
    if (m_model.Accept())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowUnsegmentArcs(CUnsegmentArcsDialog& d)
{
    // The same object is passed twice, as the form with the five arc values and as the full model
    // with report, layer and attach option.
    CUnsegmentArcsWindow window(d, &d, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowUnsegmentArcsData(CUnsegmentArcsDataDlg& d)
{
    // The null selects the setup form.
    CUnsegmentArcsWindow window(d, nullptr, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowUnsegment(CUnsegmentDlg& d)
{
    CUnsegmentWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowTangentialize(CTangentializeDlg& d)
{
    CTangentializeWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
