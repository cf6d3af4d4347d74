// The docking select filter bar on the screen: a tree of the six groups "Mode", "Types",
// "Layers", "D-Codes", "Tools" and "Polarity" showing the program's CSelectFilterBarModel. A
// click on a leaf goes to the model and, when the filter changed, to the apply callback (the
// waiting command restarts with it); a right click on Types, Layers or Polarity offers "All On"
// and "All Off"; the D-code and tool items open the picker callback or take an edited text.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "commands/edit/SelectFilter.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class CSelectFilterBarView : public QWidget {
public:
    // The picker gets the bar's D-code (or tool) text and answers the text to show, or nothing.
    using Picker = std::function<std::optional<std::string>(bool tools, const std::string& text)>;
    CSelectFilterBarView(CSelectFilterBarModel& model, std::function<void()> apply, QWidget* parent = nullptr);

    void SetPicker(Picker picker) { m_picker = std::move(picker); }
    // Shows the model's rows and state again.
    void Show();
    QTreeWidget* Tree() const { return m_tree; }
    // The group item of a name ("Mode" ...), null when none.
    QTreeWidgetItem* Group(const char* name) const;
    // The pop-up menu the right click would show on a group (null when it offers none); its
    // actions act at once.
    QMenu* MenuFor(QTreeWidgetItem* item);
    // A click on a leaf as the mouse gives it.
    void Click(QTreeWidgetItem* item);
    // A finished in-place edit of the D-code or tool item.
    void EditText(QTreeWidgetItem* item, const QString& text);

private:
    void Changed(bool changed);

    CSelectFilterBarModel& m_model;
    std::function<void()> m_apply;
    Picker m_picker;
    QTreeWidget* m_tree = nullptr;
    QMenu* m_menu = nullptr;
    bool m_showing = false;
};
