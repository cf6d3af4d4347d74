#pragma once
// Button groups of the dialogs: a titled box of radio buttons whose ids are their values, and the
// OK, Cancel, Apply and Close row of the dialogs that either modify an item or stay open to add.
#include <functional>
#include <initializer_list>

#include <QtCore/Qt>

class QButtonGroup;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QLayout;
class QWidget;

// A titled box of radio buttons, laid out in a row or a column, added to the layout; button n has
// id n.
QButtonGroup* RadioGroup(QWidget* owner, QLayout* layout, const char* title, std::initializer_list<const char*> names,
                         Qt::Orientation orientation);
// Checks the button of the id, if the group has one.
void CheckButton(QButtonGroup* group, int id);

// OK, Cancel, Apply and Close in a row: the modify form shows OK (accepts) and Cancel (rejects), the
// modeless form Apply and Close, which store the page first and then apply or close.
struct tagDIALOGBUTTONS {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* close = nullptr;
    QHBoxLayout* row = nullptr;
};
tagDIALOGBUTTONS ModifyOrApplyButtons(QDialog* dialog, bool modify, const std::function<void()>& store,
                                      const std::function<void()>& apply, const std::function<void()>& close);
