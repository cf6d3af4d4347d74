// The cross-probe link's windows: "Map CAD to CAM Layers" with its two trees over the headless
// model, the configuration sheet's "Cross Probe" page, and the window port that runs the poll's
// timer and opens the map dialog.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "assembly/parts/CrossProbeLink.h"

class CCfgCrossProbePage;
class CCrossProbeLayerMapDialog;
class CLayerTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CCrossProbeLayerMapWindow;

// A tree of the dialog: child items drag; a drop from the other tree hands the item over.
class CCrossProbeLayerTree final : public QTreeWidget {
public:
    CCrossProbeLayerTree(CCrossProbeLayerMapWindow& owner, bool cad, QWidget* parent);

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CCrossProbeLayerMapWindow& m_owner;
    bool m_cad;
};

class CCrossProbeLayerMapWindow final : public QDialog {
public:
    CCrossProbeLayerMapWindow(CCrossProbeLayerMapDialog& model, QWidget* parent);
    QTreeWidget& CadTree() { return *m_cadTree; }
    QTreeWidget& CamTree() { return *m_camTree; }
    QPushButton& Button(const char* text) const;
    // A CAD child item dropped on a CAM item (a CAM layer or one of its CAD layers).
    void DropCadOnCam(QTreeWidgetItem* cadChild, QTreeWidgetItem* target);
    // A CAM child item dragged back to the CAD tree.
    void DropCamOnCad(QTreeWidgetItem* camChild);
    // A drag is under way (Cancel waits for it).
    bool dragging = false;
    void reject() override;

private:
    void FillCad();
    void FillCam();
    void Ok();

    CCrossProbeLayerMapDialog& m_model;
    CCrossProbeLayerTree* m_cadTree = nullptr;
    CCrossProbeLayerTree* m_camTree = nullptr;
};

// "Cross Probe": the four switches, the exchange folder for the CAD side and "Map Layers...".
class CCrossProbePageView final : public QWidget {
public:
    CCrossProbePageView(CCfgCrossProbePage& model, QWidget* parent);
    QCheckBox& Check(int control) const;
    QLineEdit& Folder() const { return *m_folder; }
    QPushButton& MapLayers() const { return *m_map; }
    // The check boxes into the model.
    void Store();

private:
    CCfgCrossProbePage& m_model;
    QCheckBox* m_checks[4] = {};
    QLineEdit* m_folder = nullptr;
    QPushButton* m_map = nullptr;
};

// The window side of the link: a timer that ticks the poll while it runs, and the map dialog.
// Without anyone to answer (no screen) the dialog counts as cancelled.
class CQtCrossProbeWindow final : public ICrossProbeWindow {
public:
    CQtCrossProbeWindow(QWidget* parent, bool canAsk);
    void StartPollTimer() override;
    void StopPollTimer() override;
    bool RunLayerMapDialog(CLayerTable& design) override;
    QTimer& Timer() { return m_timer; }

private:
    QWidget* m_parent;
    bool m_canAsk;
    QTimer m_timer;
};
