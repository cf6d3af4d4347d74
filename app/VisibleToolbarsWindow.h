// The Visible Toolbars window: one checked row per bar, All On, OK and Cancel.
#pragma once

#include <QDialog>

#include "appsvc/VisibleToolbars.h"

class QTreeWidget;

class CVisibleToolbarsWindow final : public QDialog {
public:
    CVisibleToolbarsWindow(CVisibleToolbars& model, QWidget* parent = nullptr);
    QTreeWidget& List() { return *m_list; }
    void AllOn();
    // OK: the rows take the check marks.
    void accept() override;

private:
    CVisibleToolbars& m_model;
    QTreeWidget* m_list = nullptr;
};
