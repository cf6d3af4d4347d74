// The NC item property dialogs over their models: "Drill Properties", "Mill Circle Properties",
// "Mill Path Properties" and, from their "Sieb && Meyer Properties" button, "Sieb & Meyer
// Properties". OK hands the controls to the model, whose refusal keeps the dialog open.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "app/ExportNcWindow.h"
#include "layers/Layer.h"
#include "navigator/ui/DropList.h"
#include "nc/NcPropertyDialogs.h"
#include "nc/tools/NCTool.h"
#include "shell/WindowDialogs.h"

namespace {

QString PropQ(const std::string& s) { return QString::fromStdString(s); }

bool RunSiebMeyer(SiebMeyerItemData& data, bool pinless, QWidget* parent)
{
    CNCSiebMeyerPropertiesDlg model(data, pinless);
    model.Open();
    QDialog dlg(parent);
    dlg.setWindowTitle(QString::fromUtf8(CNCSiebMeyerPropertiesDlg::kCaption));
    auto* outer = new QVBoxLayout(&dlg);
    auto* group = new QGroupBox(QStringLiteral("Depth Control"), &dlg);
    auto* form = new QFormLayout(group);
    struct Row {
        CNCSiebMeyerPropertiesDlg::Plane* plane;
        QCheckBox* box;
        QLineEdit* edit;
    };
    auto row = [&](const char* text, CNCSiebMeyerPropertiesDlg::Plane& plane) {
        Row r{&plane, new QCheckBox(QString::fromUtf8(text), group), new QLineEdit(PropQ(plane.text), group)};
        form->addRow(r.box, r.edit);
        return r;
    };
    Row z = row("Absolute Working Plane (Z):", model.z);
    Row k = row("Relative Working Plane (K):", model.k);
    Row h = row("Absolute Traveling Plane (H):", model.h);
    outer->addWidget(group);
    auto* pin = new QCheckBox(QStringLiteral("Pinless Rout"), &dlg);
    pin->setVisible(model.pinlessShown);
    pin->setChecked(model.pinless);
    outer->addWidget(pin);
    auto show = [&] {
        for (Row* r : {&z, &k, &h}) {
            r->box->setChecked(r->plane->checked);
            r->edit->setEnabled(r->plane->enabled);
        }
    };
    show();
    QObject::connect(z.box, &QCheckBox::clicked, &dlg, [&](bool on) { model.CheckZ(on); show(); });
    QObject::connect(k.box, &QCheckBox::clicked, &dlg, [&](bool on) { model.CheckK(on); show(); });
    QObject::connect(h.box, &QCheckBox::clicked, &dlg, [&](bool on) { model.CheckH(on); show(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    outer->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        for (Row* r : {&z, &k, &h})
            r->plane->text = r->edit->text().left(80).toStdString();
        model.pinless = pin->isChecked();
        if (model.OnOK())
            dlg.accept();
    });
    return dlg.exec() == QDialog::Accepted;
}

// The tool row and the plated buttons every item dialog has.
struct tagPROPTOOLROW {
    QLineEdit* tool = nullptr;
    QRadioButton* yes = nullptr;
    QRadioButton* no = nullptr;
};

tagPROPTOOLROW AddToolRow(QDialog& dlg, QFormLayout* form, CNCItemDialogBase& model, int toolKind)
{
    tagPROPTOOLROW r;
    r.tool = new QLineEdit(PropQ(model.toolText), &dlg);
    auto* pick = new QToolButton(&dlg);
    pick->setArrowType(Qt::DownArrow);
    auto* toolRow = new QHBoxLayout;
    toolRow->addWidget(r.tool);
    toolRow->addWidget(pick);
    form->addRow(QStringLiteral("Tool:"), toolRow);
    r.yes = new QRadioButton(QStringLiteral("Yes"), &dlg);
    r.no = new QRadioButton(QStringLiteral("No"), &dlg);
    auto* plated = new QHBoxLayout;
    plated->addWidget(r.yes);
    plated->addWidget(r.no);
    form->addRow(QStringLiteral("Plated:"), plated);
    auto show = [r, &model] {
        r.yes->setChecked(model.platedYes);
        r.no->setChecked(!model.platedYes);
        r.yes->setEnabled(model.platedEnabled);
        r.no->setEnabled(model.platedEnabled);
    };
    show();
    QObject::connect(pick, &QToolButton::clicked, &dlg, [r, pick, toolKind, &model, show] {
        CLayer* layer = model.Layer();
        const int current = r.tool->text().toInt();
        const int chosen =
            PickToolDropList(layer ? layer->GetNCToolTable() : nullptr, pick, nullptr, toolKind, false, current, false);
        if (chosen <= 0)
            return;
        model.OnToolPicked(chosen);
        r.tool->setText(PropQ(model.toolText));
        show();
    });
    return r;
}

void TakeToolRow(const tagPROPTOOLROW& r, CNCItemDialogBase& model)
{
    model.toolText = r.tool->text().left(64).toStdString();
    model.platedYes = r.yes->isChecked();
}

QPushButton* AddSiebMeyerButton(QDialog& dlg, QVBoxLayout* outer, CNCItemDialogBase& model, SiebMeyerItemData& data,
                                bool pinless)
{
    // "&&" shows one ampersand on a button.
    auto* sm = new QPushButton(QStringLiteral("Sieb && Meyer Properties"), &dlg);
    sm->setEnabled(model.siebMeyerEnabled);
    outer->addWidget(sm);
    QObject::connect(sm, &QPushButton::clicked, &dlg, [&dlg, &data, pinless] { RunSiebMeyer(data, pinless, &dlg); });
    return sm;
}

bool RunButtons(QDialog& dlg, QVBoxLayout* outer, const std::function<bool()>& ok)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    outer->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&dlg, ok] {
        if (ok())
            dlg.accept();
    });
    return dlg.exec() == QDialog::Accepted;
}

// A feed-rate edit checked when it loses the focus.
QLineEdit* AddFeedRow(QDialog& dlg, QFormLayout* form, std::string& text, const std::function<bool()>& check)
{
    auto* feed = new QLineEdit(PropQ(text), &dlg);
    form->addRow(QStringLiteral("Feed Rate:"), feed);
    QObject::connect(feed, &QLineEdit::editingFinished, &dlg, [feed, &text, check] {
        text = feed->text().left(64).toStdString();
        check();
        feed->setText(PropQ(text));
    });
    return feed;
}

}  // namespace

bool CQtWindowDialogs::ShowDrillProperties(CNCDrillPropertiesDlg& model)
{
    QDialog dlg(m_parent);
    dlg.setWindowTitle(QString::fromUtf8(CNCDrillPropertiesDlg::kCaption));
    auto* outer = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    const tagPROPTOOLROW tool = AddToolRow(dlg, form, model, NC_TOOL_DRILL);
    auto* peck = new QCheckBox(QStringLiteral("Peck Drilled"), &dlg);
    peck->setChecked(model.peckChecked);
    outer->addWidget(peck);
    AddSiebMeyerButton(dlg, outer, model, model.siebMeyer, false);
    return RunButtons(dlg, outer, [&] {
        TakeToolRow(tool, model);
        model.peckChecked = peck->isChecked();
        return model.OnOK();
    });
}

bool CQtWindowDialogs::ShowMillCircleProperties(CNCMillCircPropertiesDlg& model)
{
    QDialog dlg(m_parent);
    dlg.setWindowTitle(QString::fromUtf8(CNCMillCircPropertiesDlg::kCaption));
    auto* outer = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    const tagPROPTOOLROW tool = AddToolRow(dlg, form, model, NC_TOOL_MILL);
    QLineEdit* feed = AddFeedRow(dlg, form, model.feedText, [&model] { return model.OnFeedKillFocus(); });
    auto pair = [&](const char* label, const char* a, const char* b, bool first) {
        auto* ra = new QRadioButton(QString::fromUtf8(a), &dlg);
        auto* rb = new QRadioButton(QString::fromUtf8(b), &dlg);
        auto* group = new QButtonGroup(&dlg);
        group->addButton(ra);
        group->addButton(rb);
        (first ? ra : rb)->setChecked(true);
        auto* row = new QHBoxLayout;
        row->addWidget(ra);
        row->addWidget(rb);
        form->addRow(QString::fromUtf8(label), row);
        return ra;
    };
    QRadioButton* cw = pair("Direction:", "CW", "CCW", model.cwChecked);
    QRadioButton* inside = pair("Type:", "Inside", "Outside", model.insideChecked);
    AddSiebMeyerButton(dlg, outer, model, model.siebMeyer, false);
    return RunButtons(dlg, outer, [&] {
        TakeToolRow(tool, model);
        model.feedText = feed->text().left(64).toStdString();
        model.cwChecked = cw->isChecked();
        model.insideChecked = inside->isChecked();
        return model.OnOK();
    });
}

bool CQtWindowDialogs::ShowMillPathProperties(CNCMillPathPropertiesDlg& model)
{
    QDialog dlg(m_parent);
    dlg.setWindowTitle(PropQ(model.caption));
    auto* outer = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    const tagPROPTOOLROW tool = AddToolRow(dlg, form, model, NC_TOOL_MILL);
    auto* plungeLength = new QLineEdit(PropQ(model.plungeLengthText), &dlg);
    auto* plungeAngle = new QLineEdit(PropQ(model.plungeAngleText), &dlg);
    auto* overshoot = new QLineEdit(PropQ(model.overshootText), &dlg);
    form->addRow(QStringLiteral("Plunge Length:"), plungeLength);
    form->addRow(QStringLiteral("Plunge Angle:"), plungeAngle);
    form->addRow(QStringLiteral("Overshoot Length:"), overshoot);
    QLineEdit* feed = AddFeedRow(dlg, form, model.feedText, [&model] { return model.OnFeedKillFocus(); });
    auto* comp = new QGroupBox(QStringLiteral("Compensation"), &dlg);
    auto* compForm = new QFormLayout(comp);
    auto* direction = new QComboBox(comp);
    for (const std::string& d : CNCMillPathPropertiesDlg::DirectionItems())
        direction->addItem(PropQ(d));
    direction->setCurrentIndex(model.direction);
    compForm->addRow(QStringLiteral("Direction:"), direction);
    auto* indexLabel = new QLabel(QStringLiteral("Index:"), comp);
    auto* index = new QComboBox(comp);
    for (const std::string& line : model.indexItems)
        index->addItem(PropQ(line));
    index->setCurrentIndex(model.indexSelection);
    compForm->addRow(indexLabel, index);
    auto* note = new QLabel(QString::fromUtf8(CNCMillPathPropertiesDlg::kNoIndexTable), comp);
    note->setWordWrap(true);
    compForm->addRow(note);
    outer->addWidget(comp);
    auto show = [&] {
        indexLabel->setVisible(model.indexShown);
        index->setVisible(model.indexShown);
        note->setVisible(model.noteShown);
        indexLabel->setEnabled(model.indexEnabled);
        index->setEnabled(model.indexEnabled);
        note->setEnabled(model.noteEnabled);
    };
    show();
    QObject::connect(direction, &QComboBox::currentIndexChanged, &dlg, [&](int i) {
        model.SetDirection(i);
        show();
    });
    AddSiebMeyerButton(dlg, outer, model, model.siebMeyer, true);
    return RunButtons(dlg, outer, [&] {
        TakeToolRow(tool, model);
        model.plungeLengthText = plungeLength->text().left(64).toStdString();
        model.plungeAngleText = plungeAngle->text().left(64).toStdString();
        model.overshootText = overshoot->text().left(64).toStdString();
        model.feedText = feed->text().left(64).toStdString();
        model.indexSelection = index->currentIndex() < 0 ? 0 : index->currentIndex();
        return model.OnOK();
    });
}
