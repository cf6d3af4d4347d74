/*
 * Builds the controls for one aperture shape from the concrete type of its page model and keeps
 * both in step. The constructor adds that shape's controls and registers a Binding for each one
 * that shows a model value. An edit runs from the control's signal into the model, usually through
 * Changed to the page's ValueChanged, and comes back through Refresh, which shows the whole model
 * again. m_showing is raised during Refresh so that signals set off by it write nothing back. The
 * lambdas hold bare pointers into the page, so page and owner must outlive this widget.
 */
#include "commands/edit/ui/ApShapePageView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "apertures/ApShapePages.h"
#include "apertures/Aperture.h"

// The first cast that matches decides the layout; a page of another type gets just the stretch.
// The helpers below are locals, so the slots and bindings they create capture pointers and
// callbacks by value to outlive the constructor.
CApShapePageView::CApShapePageView(CShpPropPage& page, IApShapePageOwner& owner, QWidget* parent)
    : QWidget(parent), m_page(page), m_owner(owner)
{
    auto* column = new QVBoxLayout(this);
    auto form = [column](const QString& title) {
        auto* box = new QGroupBox(title);
        if (title.isEmpty())
            box->setFlat(true);
        auto* f = new QFormLayout(box);
        column->addWidget(box);
        return f;
    };
    // The field is only read here; a user's choice goes to chosen, which does the writing, so a
    // model can react in its own method, as the thermal page does with ShapeChanged. The items go
    // in before the signal is connected, so filling the list reports nothing. When the field's
    // text is not in the list, setCurrentText leaves the current item as it was.
    auto addCombo = [this](QFormLayout* f, const QString& label, const std::vector<std::string>& items,
                           std::string* field, std::function<void(const std::string&)> chosen,
                           std::function<bool()> enabled) {
        auto* combo = new QComboBox;
        combo->setObjectName(label);
        for (const auto& i : items)
            combo->addItem(QString::fromStdString(i));
        f->addRow(label, combo);
        m_bindings.push_back({combo, label, {},
                              [combo, field] { combo->setCurrentText(QString::fromStdString(*field)); },
                              std::move(enabled)});
        connect(combo, &QComboBox::currentTextChanged, this, [this, chosen](const QString& text) {
            if (m_showing)
                return;
            chosen(text.toStdString());
            Changed();
        });
        return combo;
    };
    auto addCheck = [this](QLayout* l, const QString& label, bool* field, std::function<bool()> enabled) {
        auto* box = new QCheckBox(label);
        l->addWidget(box);
        m_bindings.push_back({box, label, {}, [box, field] { box->setChecked(*field); }, std::move(enabled)});
        // toggled fires for setChecked as well as for clicks, so without the m_showing test
        // Refresh would report changes of its own.
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_showing)
                return;
            *field = on;
            Changed();
        });
    };
    auto addRadios = [this](QLayout* l, const QStringList& labels, int* field, std::function<void(int)> chosen,
                            std::function<bool()> enabled = {}) {
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < labels.size(); ++i) {
            auto* radio = new QRadioButton(labels[i]);
            group->addButton(radio, i);
            l->addWidget(radio);
            // Qt refuses to uncheck the checked button of an exclusive group. When the field goes
            // from 0 to 2, radio 0 ignores its setChecked(false), and radio 2's setChecked(true)
            // then clears it. A value that matches no radio leaves the old choice on screen.
            m_bindings.push_back({radio, labels[i], {}, [radio, field, i] { radio->setChecked(*field == i); },
                                  enabled});
        }
        connect(group, &QButtonGroup::idClicked, this, [this, field, chosen](int id) {
            if (m_showing)
                return;
            // With a callback the model stores the id itself, as the rectangle's SetStyle does;
            // without one, as on the butterfly page, the id is written straight to the field.
            if (chosen)
                chosen(id);
            else
                *field = id;
            Changed();
        });
    };

    if (auto* p = dynamic_cast<CShpRoundPropPage*>(&page)) {
        auto* f = form({});
        AddText(f, {}, "Diameter:", &p->diameter, [p] { return !p->messageShown; });
        auto* message = new QLabel;
        message->setObjectName("message");
        message->setStyleSheet("color: rgb(90, 90, 90);");
        column->addWidget(message);
        m_labels.push_back({message, [p] { return QString::fromStdString(p->message); }});
        m_bindings.push_back({message, "message", {}, [message, p] { message->setVisible(p->messageShown); }, {}});
    } else if (auto* sq = dynamic_cast<CShpSquarePropPage*>(&page)) {
        // The label is read once, when the page is built; Refresh does not ask for it again.
        AddText(form({}), {}, sq->WidthLabel(), &sq->width);
    } else if (auto* r = dynamic_cast<CShpRectPropPage*>(&page)) {
        auto* f = form({});
        AddText(f, {}, "Width:", &r->width);
        AddText(f, {}, "Height:", &r->height);
        auto* styles = new QHBoxLayout;
        column->addLayout(styles);
        addRadios(styles, {"Square", "Rounded", "Chamfered"}, &r->style, [r](int id) { r->SetStyle(id); });
        AddCorners(column, r->corners, r->radius, [r] { return r->CornersEnabled(); });
    } else if (auto* s = dynamic_cast<CShpSizePropPage*>(&page)) {
        auto* f = form({});
        AddText(f, {}, "Width:", &s->width);
        AddText(f, {}, "Height:", &s->height);
    } else if (auto* o = dynamic_cast<CShpPolygonPropPage*>(&page)) {
        auto* f = form({});
        AddText(f, {}, "Width:", &o->width);
        AddText(f, {}, "Height:", &o->height);
        AddText(f, {}, "Corner Size:", &o->corner);
        auto* equilateral = new QPushButton("Equilateral");
        column->addWidget(equilateral);
        connect(equilateral, &QPushButton::clicked, this, [this, o] {
            o->Equilateral();
            Changed();
        });
    } else if (auto* d = dynamic_cast<CShpDonutPropPage*>(&page)) {
        auto* f = form({});
        addCombo(f, "Shape:", CShpDonutPropPage::ShapeNames(), &d->shape, [d](const std::string& t) { d->shape = t; },
                 {});
        addCheck(column, "Round Center", &d->roundCenter, [d] { return d->RoundCenterEnabled(); });
        auto* sizes = form({});
        QLineEdit* outer = AddText(sizes, {}, "Outer:", &d->outer);
        QLineEdit* inner = AddText(sizes, {}, "Inner:", &d->inner);
        // These captions are asked from the model at every Refresh, but the bindings keep "Outer:"
        // and "Inner:", so Field finds both edits under those names whatever the screen says.
        m_labels.push_back({qobject_cast<QLabel*>(sizes->labelForField(outer)), [d] { return d->OuterLabel(); }});
        m_labels.push_back({qobject_cast<QLabel*>(sizes->labelForField(inner)), [d] { return d->InnerLabel(); }});
        AddText(sizes, {}, "Line Width:", &d->lineWidth, [d] { return d->LineWidthEnabled(); });
        AddCorners(column, d->corners, d->radius, [d] { return d->CornersEnabled(); });
    } else if (auto* t = dynamic_cast<CShpThermalPropPage*>(&page)) {
        auto* f = form({});
        addCombo(f, "Shape:", CShpThermalPropPage::ShapeNames(), &t->shape,
                 [t](const std::string& name) { t->ShapeChanged(name); }, {});
        addCheck(column, "Round Center", &t->roundCenter, [t] { return t->RoundCenterEnabled(); });
        auto* size = form("Size");
        AddText(size, "Size", "Width:", &t->width);
        AddText(size, "Size", "Height:", &t->height, [t] { return t->HeightEnabled(); });
        auto* gap = form("Air Gap");
        AddText(gap, "Air Gap", "Width:", &t->airGap);
        QComboBox* ends = addCombo(gap, "End Style:", {}, &t->endStyle,
                                   [t](const std::string& name) { t->EndStyleChanged(name); },
                                   [t] { return t->EndStylesEnabled(); });
        // A second binding for the same combo: the list starts empty and is refilled from the
        // model at every Refresh, after the first binding has run over the old list. clear and
        // addItem emit currentTextChanged, which would reach EndStyleChanged with passing texts if
        // m_showing were not set.
        m_bindings.push_back({ends, "End Style:", {}, [ends, t] {
                                  ends->clear();
                                  for (const auto& e : t->EndStyles())
                                      ends->addItem(QString::fromStdString(e));
                                  ends->setCurrentText(QString::fromStdString(t->endStyle));
                              },
                              [t] { return t->EndStylesEnabled(); }});
        auto* spokes = form("Spokes");
        auto* count = new QSpinBox;
        count->setObjectName("Count:");
        // setValue clamps to this range, so a count outside it shows as the nearest limit while
        // the model keeps its own number until the user changes the spin box.
        count->setRange(0, CShpThermalPropPage::kMaxSpokeSpin);
        spokes->addRow("Count:", count);
        m_bindings.push_back({count, "Count:", "Spokes", [count, t] { count->setValue(t->count); }, {}});
        connect(count, &QSpinBox::valueChanged, this, [this, t](int v) {
            if (m_showing)
                return;
            t->count = v;
            Changed();
        });
        QLineEdit* angle = AddText(spokes, "Spokes", "Angle:", &t->angle);
        auto* angleSpin = new QSpinBox;
        angleSpin->setObjectName("AngleSpin");
        angleSpin->setRange(0, CShpThermalPropPage::kMaxAngleSpin);
        spokes->addRow({}, angleSpin);
        m_bindings.push_back({angleSpin, "AngleSpin", "Spokes", [angleSpin, t] { angleSpin->setValue(t->angleSpin); },
                              {}});
        connect(angleSpin, &QSpinBox::valueChanged, this, [this, t](int v) {
            if (m_showing)
                return;
            t->AngleSpinMoved(v);
            Changed();
        });
        // AddText connected its own handler first and Qt runs slots in connection order, so
        // t->angle already holds the typed text when AngleEdited reads the model. The extra
        // Refresh shows what AngleEdited changed.
        connect(angle, &QLineEdit::editingFinished, this, [this, t] {
            t->AngleEdited();
            Refresh();
        });
        QLineEdit* spokeWidth = AddText(spokes, "Spokes", "Width:", &t->spokeWidth);
        // Enter walks the spoke fields: count, angle, width.
        connect(count, &QSpinBox::editingFinished, this, [angle, count] {
            // editingFinished comes on Enter and also on loss of focus. The test keeps the jump
            // for Enter; otherwise leaving the count by mouse or Tab would pull the focus to the
            // angle.
            if (count->hasFocus())
                angle->setFocus();
        });
        connect(angle, &QLineEdit::returnPressed, this, [spokeWidth] { spokeWidth->setFocus(); });
        AddCorners(column, t->corners, t->radius, [t] { return t->CornersEnabled(); });
    } else if (auto* b = dynamic_cast<CShpButterflyPropPage*>(&page)) {
        auto* shape = new QGroupBox("Shape");
        auto* row = new QHBoxLayout(shape);
        column->addWidget(shape);
        addRadios(row, {"Round", "Square"}, &b->style, {});
        AddText(form({}), {}, "Width:", &b->width);
    } else if (auto* m = dynamic_cast<CShpMoirePropPage*>(&page)) {
        auto* rings = form("Rings");
        AddText(rings, "Rings", "Count:", &m->count);
        AddText(rings, "Rings", "Width:", &m->ringWidth);
        AddText(rings, "Rings", "Gap:", &m->gap);
        auto* lines = form("Lines");
        AddText(lines, "Lines", "Width:", &m->lineWidth);
        AddText(lines, "Lines", "Length:", &m->length);
    } else if (auto* c = dynamic_cast<CShpCustomPropPage*>(&page)) {
        auto* names = form("Custom Aperture Name");
        auto* combo = new QComboBox;
        combo->setObjectName("Custom Aperture Name");
        names->addRow(combo);
        // the custom menu adds, renames and deletes definitions while the page stands
        m_bindings.push_back({combo, "Custom Aperture Name", {},
                              [combo, c] {
                                  QStringList wanted;
                                  for (const auto& n : c->Names())
                                      wanted << QString::fromStdString(n);
                                  QStringList shown;
                                  for (int i = 0; i < combo->count(); ++i)
                                      shown << combo->itemText(i);
                                  // The list is rebuilt only when names or their order differ, so
                                  // an ordinary Refresh leaves the items in place. After a rebuild
                                  // the first item is current until setCurrentText finds the
                                  // model's name.
                                  if (shown != wanted) {
                                      combo->clear();
                                      combo->addItems(wanted);
                                  }
                                  combo->setCurrentText(QString::fromStdString(c->name));
                              },
                              {}});
        connect(combo, &QComboBox::currentTextChanged, this, [this, c](const QString& text) {
            if (m_showing)
                return;
            // The model gets the owner directly here, so this path goes round Changed and needs
            // just the Refresh to show the chosen definition's width and height.
            c->ChooseName(text.toStdString(), m_owner);
            Refresh();
        });
        auto* sizes = form({});
        AddText(sizes, {}, "Width:", &c->width, {}, true);
        AddText(sizes, {}, "Height:", &c->height, {}, true);
    }
    column->addStretch(1);
    Refresh();
}

// Adds a labelled edit bound to a model string. The optional enabled test is used twice: the show
// function greys the label with it, and Refresh applies it to the edit. A read-only field gets no
// handler, so it is shown but not written back.
QLineEdit* CApShapePageView::AddText(QFormLayout* form, const QString& group, const QString& label,
                                     std::string* field, std::function<bool()> enabled, bool readOnly)
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(readOnly);
    form->addRow(label, edit);
    auto* text = qobject_cast<QLabel*>(form->labelForField(edit));
    m_bindings.push_back({edit, label, group,
                          [edit, field, text, enabled] {
                              edit->setText(QString::fromStdString(*field));
                              if (text && enabled)
                                  text->setEnabled(enabled());
                          },
                          enabled});
    // The text is stored as typed, with no check here, and only on Enter or when the field is
    // left, so until then the model holds the old value. The guard matters because disabling a
    // focused field during Refresh moves the focus and can end its editing.
    if (!readOnly)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            if (m_showing)
                return;
            *field = edit->text().toStdString();
            Changed();
        });
    return edit;
}

void CApShapePageView::AddCorners(QVBoxLayout* column, ApCornerBoxes& boxes, std::string& radius,
                                  std::function<bool()> enabled)
{
    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    column->addWidget(group);
    struct Corner {
        const char* label;
        bool ApCornerBoxes::*flag;
        int row, col;
    };
    const Corner corners[] = {{"Upper Left", &ApCornerBoxes::upperLeft, 0, 0},
                              {"Upper Right", &ApCornerBoxes::upperRight, 0, 1},
                              {"Lower Right", &ApCornerBoxes::lowerRight, 1, 1},
                              {"Lower Left", &ApCornerBoxes::lowerLeft, 1, 0}};
    for (const Corner& c : corners) {
        auto* box = new QCheckBox(c.label);
        grid->addWidget(box, c.row, c.col);
        // The address is taken now because the slots outlive the corners array; capturing c by
        // reference would leave them with a dangling one.
        bool* flag = &(boxes.*(c.flag));
        m_bindings.push_back({box, c.label, {}, [box, flag] { box->setChecked(*flag); }, enabled});
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            if (m_showing)
                return;
            *flag = on;
            Changed();
        });
    }
    auto* form = new QFormLayout;
    grid->addLayout(form, 2, 0, 1, 2);
    AddText(form, {}, "Radius", &radius, enabled);
}

// Called after the control's value is in the model: ValueChanged must see the new value, and
// Refresh must follow it to show whatever else the page adjusted.
void CApShapePageView::Changed()
{
    m_page.ValueChanged(m_owner);
    Refresh();
}

// Safe to repeat, since it only copies model to controls. The flag is a plain bool, not a counter:
// a show function that called Refresh would lower it early, and the remaining controls would then
// write back while being filled.
void CApShapePageView::Refresh()
{
    m_showing = true;
    for (const Binding& b : m_bindings) {
        if (b.show)
            b.show();
        if (b.enabled)
            b.control->setEnabled(b.enabled());
    }
    for (auto& [label, text] : m_labels)
        if (label)
            label->setText(text());
    m_showing = false;
}

// Labels repeat within a page, so the group settles which is meant: on the thermal page "Width:"
// alone gives the Size field, the first one registered, and "Width:" with "Spokes" gives the spoke
// width. A match of another control type is passed over, so "Count:" is null there, being a spin
// box, but an edit on the moire page.
QLineEdit* CApShapePageView::Field(const QString& label, const QString& group) const
{
    for (const Binding& b : m_bindings)
        if (b.label == label && (group.isEmpty() || b.group == group))
            if (auto* edit = qobject_cast<QLineEdit*>(b.control))
                return edit;
    return nullptr;
}

QComboBox* CApShapePageView::Combo(const QString& label) const
{
    for (const Binding& b : m_bindings)
        if (b.label == label)
            if (auto* combo = qobject_cast<QComboBox*>(b.control))
                return combo;
    return nullptr;
}

QSpinBox* CApShapePageView::Spin(const QString& label) const
{
    for (const Binding& b : m_bindings)
        if (b.label == label)
            if (auto* spin = qobject_cast<QSpinBox*>(b.control))
                return spin;
    return nullptr;
}
