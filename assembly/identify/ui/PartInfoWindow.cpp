/*
 * Puts one question about a part to the user and passes each choice on to a CPartInfoDlg as it is
 * made: device, rotation, designator and view steps go to the model at once, not on closing.
 * Refresh then brings back the question and designator text, with m_filling marking that the
 * window itself is writing. Yes closes only if the model's OnYes agrees; the other answers, Escape
 * and the close button all go through Answer. The model therefore holds the result, and
 * ShowPartInfo returns none.
 */
#include "assembly/identify/ui/PartInfoWindow.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

QString PartInfoText(const std::string& s) { return QString::fromStdString(s); }

// The position of the last closed window, shared by all runs and empty before the first one
// closes.
std::optional<QPoint>& PartInfoPlacement()
{
    static std::optional<QPoint> at;
    return at;
}

}  // namespace

CPartInfoWindow::CPartInfoWindow(CPartInfoDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Part Information"));
    auto* layout = new QVBoxLayout(this);
    // Placeholder only; Refresh sets the model's question before the window is shown.
    m_question = new QLabel(QStringLiteral("???"), this);
    layout->addWidget(m_question);
    auto* form = new QFormLayout;
    m_devices = new QComboBox(this);
    // The entries keep the model's order, because the row number in this list is what SelectDevice
    // receives and SelectedDevice returns.
    for (const std::string& name : model.DeviceEntries())
        m_devices->addItem(PartInfoText(name));
    m_devices->setEnabled(model.DeviceListEnabled());
    form->addRow(QStringLiteral("Device:"), m_devices);
    m_refDes = new QLineEdit(this);
    m_refDes->setEnabled(model.RefDesEditable());
    form->addRow(QStringLiteral("Reference Designator:"), m_refDes);
    m_rotations = new QComboBox(this);
    for (const std::string& angle : model.RotationChoices())
        m_rotations->addItem(PartInfoText(angle));
    m_rotations->setEnabled(model.RotationListEnabled());
    form->addRow(QStringLiteral("Rotate Part:"), m_rotations);
    layout->addLayout(form);

    // The view control moves the main view without leaving the question.
    auto* view = new QGroupBox(QStringLiteral("View Control"), this);
    auto* grid = new QGridLayout(view);
    // Each button captures its own step by value, since the parameters are gone when the click
    // comes. The step goes straight to the model and the dialog stays open.
    const auto button = [this, view, grid](const char* text, int row, int column, PartInfoView step) {
        auto* b = new QPushButton(QString::fromLatin1(text), view);
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, [this, step] { m_model.MoveView(step); });
    };
    grid->addWidget(new QLabel(QStringLiteral("Zoom:"), view), 0, 0);
    button("+", 0, 1, PartInfoView::ZoomIn);
    button("-", 0, 2, PartInfoView::ZoomOut);
    grid->addWidget(new QLabel(QStringLiteral("Pan:"), view), 1, 0);
    // The four pan buttons form a cross: up and down in column 2, left and right in columns 1 and
    // 3 of the row between them.
    button("^", 1, 2, PartInfoView::PanUp);
    button("<", 2, 1, PartInfoView::PanLeft);
    button(">", 2, 3, PartInfoView::PanRight);
    button("V", 3, 2, PartInfoView::PanDown);
    m_backside = new QCheckBox(QStringLiteral("View Backside"), view);
    m_backside->setChecked(model.Backside());
    grid->addWidget(m_backside, 4, 0, 1, 4);
    connect(m_backside, &QCheckBox::clicked, this, [this] {
        m_model.ToggleBackside();
        // The click has already flipped the box, so it is set again from the model, whose state
        // counts. setChecked() does not emit clicked, so this does not call itself.
        m_backside->setChecked(m_model.Backside());
    });
    layout->addWidget(view);

    // This row has no layout: resizeEvent places its buttons by hand. Without the minimum height
    // the outer layout would have no size to reserve for it.
    m_buttonRow = new QWidget(this);
    m_buttonRow->setMinimumHeight(32);
    m_yes = new QPushButton(QStringLiteral("Yes"), m_buttonRow);
    m_no = new QPushButton(QStringLiteral("No"), m_buttonRow);
    m_skip = new QPushButton(QStringLiteral("Skip"), m_buttonRow);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_buttonRow);
    m_yes->setDefault(true);
    m_skip->setVisible(model.SkipShown());
    layout->addWidget(m_buttonRow);

    // Done before the signals are connected, so showing the initial device is not taken for a
    // choice by the user. The same holds for the first rotation, which the combo box selects by
    // itself when filled.
    m_devices->setCurrentIndex(model.SelectedDevice());
    Refresh();
    model.ShowPreview(true);
    connect(m_devices, &QComboBox::currentIndexChanged, this, [this](int entry) {
        if (m_filling)
            return;
        m_model.SelectDevice(entry);
        Refresh();
    });
    connect(m_refDes, &QLineEdit::editingFinished, this, &CPartInfoWindow::RefDesLeft);
    connect(m_rotations, &QComboBox::currentIndexChanged, this, [this](int entry) {
        // The index is -1 when the list has no current entry, and there is no angle to read then.
        if (m_filling || entry < 0)
            return;
        // The model takes the angle in thousandths of the listed number: "90" becomes 90000. The
        // entries must be whole numbers, as toInt() gives 0 for other text.
        m_model.ChooseRotation(m_rotations->itemText(entry).toInt() * 1000);
    });
    connect(m_yes, &QPushButton::clicked, this, [this] {
        // Takes the designator directly from the edit, so OnYes judges the text now on screen. If
        // it refuses, Refresh shows the question and designator as the model left them.
        m_model.refDesText = m_refDes->text().toStdString();
        if (!m_model.OnYes()) {
            Refresh();
            return;
        }
        accept();
    });
    connect(m_no, &QPushButton::clicked, this, [this] { Answer(PartInfoAnswer::No); });
    connect(m_skip, &QPushButton::clicked, this, [this] { Answer(PartInfoAnswer::Skip); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Answer(PartInfoAnswer::Cancel); });
}

// Updates only the question and the designator; both lists keep their current entry.
void CPartInfoWindow::Refresh()
{
    m_filling = true;
    m_question->setText(PartInfoText(m_model.Question()));
    m_refDes->setText(PartInfoText(m_model.refDesText));
    m_filling = false;
}

void CPartInfoWindow::RefDesLeft()
{
    if (m_filling)
        return;
    m_model.refDesText = m_refDes->text().toStdString();
    // The model may alter the text or the question when it commits, so Refresh follows at once.
    m_model.CommitRefDes();
    Refresh();
}

void CPartInfoWindow::Answer(PartInfoAnswer answer)
{
    m_model.OnClose(answer);
    // done() is called and not reject(), because reject() is overridden below to come back here
    // and would recurse without end. The model is told first, so it has the answer before exec()
    // returns.
    done(QDialog::Rejected);
}

// QDialog sends Escape and the window's close button here, so both count as Cancel and the model
// still gets its OnClose.
void CPartInfoWindow::reject() { Answer(PartInfoAnswer::Cancel); }

void CPartInfoWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = m_buttonRow->width();
    const int h = m_yes->sizeHint().height();
    if (m_model.SkipShown()) {
        // Four equal cells with a 2 pixel margin on each side: a row 400 wide gives cells of 100
        // and buttons 96 wide at 2, 102, 202 and 302. A remainder of the division stays free at
        // the right.
        const int width = w / 4;
        QPushButton* buttons[] = {m_yes, m_no, m_skip, m_cancel};
        for (int i = 0; i < 4; ++i)
            buttons[i]->setGeometry(i * width + 2, 0, width - 4, h);
        return;
    }
    // Without Skip the model supplies the places, each as a left edge and a width, in the order
    // Yes, No, Cancel.
    const auto places = CPartInfoDlg::ThreeButtonPlaces(w);
    QPushButton* buttons[] = {m_yes, m_no, m_cancel};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(places[static_cast<size_t>(i)][0], 0, places[static_cast<size_t>(i)][1], h);
}

void CQtPartInfoWindow::ShowPartInfo(CPartInfoDlg& dialog)
{
    CPartInfoWindow window(dialog, m_parent);
    if (PartInfoPlacement())
        window.move(*PartInfoPlacement());
    else if (m_parent)
        window.move(m_parent->geometry().topLeft() + QPoint(10, 20));
    // The result of exec() is not needed: OnYes or OnClose has already given the model the answer.
    window.exec();
    PartInfoPlacement() = window.pos();
}
