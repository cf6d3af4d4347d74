/*
 * Runs the polygon sizing dialog and the Join dialog, each directly over a model owned by the
 * caller. Both follow one pattern: the constructor fills the controls from the model, Refresh()
 * writes the deciding radio buttons back and asks the model which fields are enabled, and accept()
 * copies the remaining values before closing. Part of the input therefore reaches the model while
 * the window is still open.
 */
#include "app/PolygonWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "commands/add/Join.h"
#include "fab/PolyOverUnder.h"

CPolyOverUnderWindow::CPolyOverUnderWindow(CPolyOverUnderDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Polygon Oversize/Undersize"));
    auto* box = new QVBoxLayout(this);
    auto* method = new QGroupBox(QStringLiteral("Sizing Method"), this);
    auto* grid = new QGridLayout(method);
    // Builds one row with an Oversize and an Undersize button and stores them as out[0] and
    // out[1]. The button group of its own is needed because all four buttons share one parent,
    // where Qt would otherwise let only one of them be checked.
    const auto pair = [&](int row, const char* label, QRadioButton** out, bool oversize) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), method), row, 0);
        auto* group = new QButtonGroup(method);
        out[0] = new QRadioButton(QStringLiteral("Oversize"), method);
        out[1] = new QRadioButton(QStringLiteral("Undersize"), method);
        group->addButton(out[0]);
        group->addButton(out[1]);
        (oversize ? out[0] : out[1])->setChecked(true);
        grid->addWidget(out[0], row, 1);
        grid->addWidget(out[1], row, 2);
    };
    pair(0, "Outer:", m_outer, model.outerOversize != 0);
    pair(1, "Voids:", m_voids, model.voidOversize != 0);
    box->addWidget(method);

    m_group = new QGroupBox(this);
    auto* size = new QGridLayout(m_group);
    auto* by = new QButtonGroup(m_group);
    m_byAmount = new QRadioButton(QStringLiteral("Amount:"), m_group);
    m_byPercent = new QRadioButton(QStringLiteral("Percent:"), m_group);
    by->addButton(m_byAmount);
    by->addButton(m_byPercent);
    (model.byAmount ? m_byAmount : m_byPercent)->setChecked(true);
    m_amount = new QLineEdit(QString::fromStdString(model.amountText), m_group);
    m_percent = new QLineEdit(QString::fromStdString(model.percentText), m_group);
    size->addWidget(m_byAmount, 0, 0);
    size->addWidget(m_amount, 0, 1);
    size->addWidget(m_byPercent, 1, 0);
    size->addWidget(m_percent, 1, 1);
    size->addWidget(new QLabel(QStringLiteral("based on the:"), m_group), 1, 2);
    // The basis buttons need their own group, since the amount and percent buttons are children of
    // the same box.
    auto* bases = new QButtonGroup(m_group);
    const char* names[] = {"Area of extents (Width * Height)", "Minimum extent (Width or Height)",
                           "Maximum extent (Width or Height)"};
    for (int i = 0; i < 3; ++i) {
        m_basis[i] = new QRadioButton(QString::fromLatin1(names[i]), m_group);
        bases->addButton(m_basis[i]);
        size->addWidget(m_basis[i], 2 + i, 1, 1, 2);
    }
    // A basis other than 1 or 2 falls back to the first button, so 7 selects index 0, the area of
    // extents.
    m_basis[model.basis == 1 || model.basis == 2 ? model.basis : 0]->setChecked(true);
    box->addWidget(m_group);

    // The void buttons are left out because Refresh() does not read them; their choice is picked
    // up in accept().
    for (QRadioButton* r : {m_outer[0], m_outer[1], m_byAmount, m_byPercent})
        connect(r, &QRadioButton::toggled, this, [this] { Refresh(); });
    // On leaving the field the model gets the raw text first, then may rewrite it in
    // LeaveAmount(), and the result is shown. The percent field works the same way.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        m_model.amountText = m_amount->text().toStdString();
        m_model.LeaveAmount();
        m_amount->setText(QString::fromStdString(m_model.amountText));
    });
    connect(m_percent, &QLineEdit::editingFinished, this, [this] {
        m_model.percentText = m_percent->text().toStdString();
        m_model.LeavePercent();
        m_percent->setText(QString::fromStdString(m_model.percentText));
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    // The override below runs although the base method is named, because accept() is virtual.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    Refresh();
}

// The two flags are written first, since the title and the enabled states are then asked of the
// model and have to match the current buttons.
void CPolyOverUnderWindow::Refresh()
{
    m_model.outerOversize = m_outer[0]->isChecked() ? 1 : 0;
    m_model.byAmount = m_byAmount->isChecked() ? 1 : 0;
    m_group->setTitle(QString::fromStdString(m_model.GroupTitle()));
    m_amount->setEnabled(m_model.AmountEnabled());
    m_percent->setEnabled(m_model.PercentEnabled());
    for (QRadioButton* b : m_basis)
        b->setEnabled(m_model.PercentEnabled());
}

// Both texts are read again from the edits, whether or not their field is enabled, so the model
// ends with exactly what the window shows.
void CPolyOverUnderWindow::accept()
{
    m_model.outerOversize = m_outer[0]->isChecked() ? 1 : 0;
    m_model.voidOversize = m_voids[0]->isChecked() ? 1 : 0;
    m_model.byAmount = m_byAmount->isChecked() ? 1 : 0;
    m_model.basis = m_basis[2]->isChecked() ? 2 : m_basis[1]->isChecked() ? 1 : 0;
    m_model.amountText = m_amount->text().toStdString();
    m_model.percentText = m_percent->text().toStdString();
    QDialog::accept();
}

// The window edits d in place, even before OK. After Cancel it may hold changed values, so the
// return value tells whether they were accepted.
bool CQtWindowDialogs::ShowPolyOverUnder(CPolyOverUnderDlg& d)
{
    CPolyOverUnderWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}

CJoinWindow::CJoinWindow(CJoinDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Join"));
    auto* box = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modes = new QVBoxLayout(group);
    auto* radios = new QButtonGroup(group);
    const char* names[] = {"Chamfer", "Normal", "Fillet"};
    // The buttons appear as Normal, Chamfer, Fillet, but each keeps its index in m_mode, which is
    // the mode value less one: mode 2 checks m_mode[1], Normal.
    for (int i : {1, 0, 2}) {
        m_mode[i] = new QRadioButton(QString::fromLatin1(names[i]), group);
        radios->addButton(m_mode[i]);
        modes->addWidget(m_mode[i]);
    }
    if (model.mode >= 1 && model.mode <= 3)
        m_mode[model.mode - 1]->setChecked(true);
    box->addWidget(group);
    m_trim = new QCheckBox(QStringLiteral("Trim Second Item to First Only"), this);
    m_trim->setChecked(model.trimSecondOnly);
    box->addWidget(m_trim);
    auto* row = new QGridLayout();
    row->addWidget(new QLabel(QStringLiteral("Size:"), this), 0, 0);
    m_size = new QLineEdit(QString::fromStdString(model.sizeText), this);
    m_size->setMaxLength(15);
    row->addWidget(m_size, 0, 1);
    box->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    for (QRadioButton* r : m_mode)
        connect(r, &QRadioButton::toggled, this, [this] { Refresh(); });
    // The starting button was checked before the signals were connected, so the enabled states are
    // set by this call. If the model's mode was outside 1 to 3, no button is checked and Refresh()
    // turns the mode into Normal.
    Refresh();
}

void CJoinWindow::Refresh()
{
    m_model.mode = m_mode[0]->isChecked() ? kJoinChamfer : m_mode[2]->isChecked() ? kJoinFillet : kJoinNormal;
    m_trim->setEnabled(m_model.TrimEnabled());
    m_size->setEnabled(m_model.SizeEnabled());
}

void CJoinWindow::accept()
{
    // Refresh() stores the mode; the trim flag and the size are stored next even when their
    // controls are disabled, so the mode decides whether they matter.
    Refresh();
    m_model.trimSecondOnly = m_trim->isChecked();
    m_model.sizeText = m_size->text().toStdString();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowJoin(CJoinDialog& d)
{
    CJoinWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
