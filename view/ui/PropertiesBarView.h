// The Properties pane: the name/value rows of whatever was queried last (CPropertiesBarModel),
// in two columns. It shows the model again whenever the model changed since it last looked.
#pragma once

#include <QWidget>

class QTreeWidget;
class CPropertiesBarModel;

class CPropertiesBarView : public QWidget {
public:
    explicit CPropertiesBarView(CPropertiesBarModel& model, QWidget* parent = nullptr);
    // True when the rows were shown again.
    bool Refresh();
    QTreeWidget* Tree() const { return m_tree; }
    // "Copy to Clipboard" of the right button: every row as plain text (nothing when empty).
    void CopyToClipboard() const;

private:
    CPropertiesBarModel& m_model;
    QTreeWidget* m_tree = nullptr;
    int m_revision = -1;
};
