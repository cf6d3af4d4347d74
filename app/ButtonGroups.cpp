/*
 * Builds the radio boxes and the button row shared by dialogs. The widgets belong to their Qt
 * parents, so the returned pointers are for use and not for deleting.
 */
#include "app/ButtonGroups.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

QButtonGroup* RadioGroup(QWidget* owner, QLayout* layout, const char* title, std::initializer_list<const char*> names,
                         Qt::Orientation orientation)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), owner);
    // The casts give both branches one type; the two layout classes do not convert to each other.
    QBoxLayout* inner = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                                      : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    // As a child of the box the group lives as long as its buttons. Ids count from 0 in the order
    // of the names, so three names get 0, 1 and 2.
    auto* buttons = new QButtonGroup(box);
    int id = 0;
    for (const char* name : names) {
        auto* b = new QRadioButton(QString::fromLatin1(name), box);
        buttons->addButton(b, id++);
        inner->addWidget(b);
    }
    layout->addWidget(box);
    return buttons;
}

void CheckButton(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

// All four buttons are made in either form, so no pointer is null; the unused pair is hidden. The
// row has no parent yet and the caller must add it to a layout. OK and Cancel do not call store:
// they reach the dialog's own accept and reject, overrides included.
tagDIALOGBUTTONS ModifyOrApplyButtons(QDialog* dialog, bool modify, const std::function<void()>& store,
                                      const std::function<void()>& apply, const std::function<void()>& close)
{
    tagDIALOGBUTTONS b;
    b.row = new QHBoxLayout;
    b.ok = new QPushButton(QStringLiteral("OK"), dialog);
    b.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    b.apply = new QPushButton(QStringLiteral("Apply"), dialog);
    b.close = new QPushButton(QStringLiteral("Close"), dialog);
    for (QPushButton* button : {b.ok, b.cancel, b.apply, b.close})
        b.row->addWidget(button);
    b.ok->setVisible(modify);
    b.cancel->setVisible(modify);
    b.apply->setVisible(!modify);
    b.close->setVisible(!modify);
    QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The functions are captured by value because the references end with this call, while the
    // clicks come later. store and apply must not be empty when Apply can be clicked.
    QObject::connect(b.apply, &QPushButton::clicked, dialog, [store, apply] {
        store();
        apply();
    });
    QObject::connect(b.close, &QPushButton::clicked, dialog, [store, close] {
        store();
        close();
    });
    return b;
}
