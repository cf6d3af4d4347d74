#pragma once
// Exclusive button groups of the dialogs: a titled box of radio buttons whose ids are their values.
#include <initializer_list>

#include <QtCore/Qt>

class QButtonGroup;
class QLayout;
class QWidget;

// A titled box of radio buttons, laid out in a row or a column, added to the layout; button n has
// id n.
QButtonGroup* RadioGroup(QWidget* owner, QLayout* layout, const char* title, std::initializer_list<const char*> names,
                         Qt::Orientation orientation);
// Checks the button of the id, if the group has one.
void CheckButton(QButtonGroup* group, int id);
