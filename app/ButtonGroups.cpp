#include "app/ButtonGroups.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>

QButtonGroup* RadioGroup(QWidget* owner, QLayout* layout, const char* title, std::initializer_list<const char*> names,
                         Qt::Orientation orientation)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), owner);
    QBoxLayout* inner = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                                      : static_cast<QBoxLayout*>(new QVBoxLayout(box));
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
