/*
 * Shows the pen sizes and plot options of an HPGL import and passes the edits to the model. A pen
 * field goes through the model as soon as it loses the focus, and the text is then read back
 * because the model may have rewritten it. Plot size, rotation and scaling are read on OK. The
 * window closes only if the model's OnOK agrees.
 */
#include "app/ImportHpglWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/hpgl/ImportHpglDialog.h"

namespace {

// A line edit that tells when the focus leaves it, as the pen fields' handlers want.
class CPenSizeEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // May be empty; focusOutEvent tests it before calling.
    std::function<void()> left;

protected:
    // The base class handles the event first, so the edit has finished its own focus work before
    // the callback replaces its text. Qt also sends this event when the whole window is
    // deactivated, so the callback can run without a move to another field.
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        if (left)
            left();
    }
};

}  // namespace

CImportHpglWindow::CImportHpglWindow(CImportHPGLDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CImportHPGLDlg::kTitle);
    auto* layout = new QHBoxLayout(this);
    // Widgets here are created without a parent. They get one when their layout is attached to the
    // window or group box, which then deletes them.
    auto* pens = new QGridLayout;
    pens->addWidget(new QLabel("Pen"), 0, 0);
    pens->addWidget(new QLabel("Size"), 0, 1);
    for (int i = 0; i < 8; ++i) {
        auto* edit = new CPenSizeEdit(QString::fromStdString(m_model.penTexts[static_cast<std::size_t>(i)]));
        // The index is captured by value, so the callback keeps its own pen number after the loop
        // ends. Row 0 holds the headings: pen 0 is labelled "#1:" and sits in row 1, pen 7 is
        // "#8:" in row 8.
        edit->left = [this, i] { PenLeft(i); };
        m_pens[static_cast<std::size_t>(i)] = edit;
        pens->addWidget(new QLabel(QString("#%1:").arg(i + 1)), i + 1, 0);
        pens->addWidget(edit, i + 1, 1);
    }
    layout->addLayout(pens);

    auto* right = new QVBoxLayout;
    auto* plot = new QGroupBox("Plot Size");
    auto* plotLayout = new QVBoxLayout(plot);
    m_small = new QRadioButton("A / B");
    m_large = new QRadioButton("C / D / E");
    plotLayout->addWidget(m_small);
    plotLayout->addWidget(m_large);
    (m_model.plotSizeIndex == 0 ? m_small : m_large)->setChecked(true);
    right->addWidget(plot);
    m_rotate = new QCheckBox("Rotate 90");
    m_rotate->setChecked(m_model.rotate);
    m_scaling = new QCheckBox("HPGL/2 Scaling");
    m_scaling->setChecked(m_model.scaling);
    right->addWidget(m_rotate);
    right->addWidget(m_scaling);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addStretch();
    right->addWidget(buttons);
    layout->addLayout(right);
}

// Text goes to the model, PenFieldLeft works on it there, and the result is shown. The order
// matters: reading back before PenFieldLeft would show the raw input again.
void CImportHpglWindow::PenLeft(int pen)
{
    QLineEdit* edit = m_pens[static_cast<std::size_t>(pen)];
    m_model.penTexts[static_cast<std::size_t>(pen)] = edit->text().toStdString();
    m_model.PenFieldLeft(pen);
    edit->setText(QString::fromStdString(m_model.penTexts[static_cast<std::size_t>(pen)]));
}

void CImportHpglWindow::Accept()
{
    // A field still being typed in has not lost its focus yet.
    for (int i = 0; i < 8; ++i)
        if (m_pens[static_cast<std::size_t>(i)]->text().toStdString() != m_model.penTexts[static_cast<std::size_t>(i)])
            PenLeft(i);
    // These values are stored before OnOK so that it judges what is on screen. If it returns
    // false, the window stays open for another try.
    m_model.plotSizeIndex = m_small->isChecked() ? 0 : 1;
    m_model.rotate = m_rotate->isChecked();
    m_model.scaling = m_scaling->isChecked();
    if (m_model.OnOK())
        accept();
}

bool CQtWindowDialogs::ShowImportHpgl(CImportHPGLDlg& dialog)
{
    CImportHpglWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
