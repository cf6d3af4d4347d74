// The aperture set-up's tree of D-codes by shape over its model: Delete and Insert on a node run
// the model's commands, the rotation is edited in place, the selection goes to the model.
#pragma once

#include <QTreeWidget>

#include "apertures/ApShapeTree.h"

class CApShapeTreeCtrl final : public QTreeWidget {
public:
    CApShapeTreeCtrl(CApShapeTree& model, QWidget* parent = nullptr);

    // Shows the model again, its selected node current.
    void Reshow();
    // The model's node an item stands for; null when the model no longer has it.
    CApShapeTree::Node* NodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(const CApShapeTree::Node* node) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ItemEdited(QTreeWidgetItem* item);

    CApShapeTree& m_model;
    bool m_showing = false;
};
