/*
 * Fills a popup menu with a design's layers and returns the number of the chosen one. The numbers
 * are one-based throughout, which leaves 0 free to mean that nothing was chosen.
 */
#include "app/LayerPickList.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "layers/Layer.h"
#include "layers/LayerTable.h"

CLayerPickList::CLayerPickList(CLayerTable& design, int currentLayer, unsigned typeMask, QWidget* parent)
    : QMenu(parent)
{
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        if (!layer)
            continue;
        const int type = layer->Type;
        // The range test comes before the shift, since shifting by 32 or more is undefined. Type 3
        // passes a mask of 8, as 1 << 3 is 8; the any-type mask skips the range test too.
        if (typeMask != kPickAnyLayerType && (type < 0 || type > 31 || !(typeMask & (1u << type))))
            continue;
        QAction* action = addAction(QString::fromStdString(layer->GetLabel()));
        action->setCheckable(true);
        action->setChecked(i + 1 == currentLayer);
        action->setData(i + 1);
        m_layers.push_back(i + 1);
        if (i + 1 == currentLayer)
            setActiveAction(action);
    }
}

int CLayerPickList::DropUnder(QAbstractButton* button)
{
    // Without a button the list opens at the mouse cursor.
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    QAction* chosen = exec(at, activeAction());
    return chosen ? chosen->data().toInt() : 0;
}

int PickLayerDropList(CLayerTable& design, QAbstractButton* button, QLineEdit* edit, int currentLayer,
                      unsigned typeMask)
{
    CLayerPickList list(design, currentLayer, typeMask, button ? button->window() : nullptr);
    const int layer = list.DropUnder(button);
    if (layer > 0 && edit)
        edit->setText(QString::number(layer));
    return layer;
}
