// "VCut Extend" and "VCut Trim" over their model: the reference layer with its pick list, the
// overshoot, the extents box (Extend) and the Shift-only box.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ExportNcWindow.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "panel/VCutTrimExtend.h"

namespace {

// One window serves both commands: IsExtend decides whether the extents box is made. Widget
// contents reach the model through Collect alone, which runs around the layer pick and on OK. The
// layer table and the model are held by reference and must outlive the window, which holds here
// because ShowVCutTrimExtend runs it modally from its own stack.
class CVCutTrimExtendWindow final : public QDialog {
public:
    CVCutTrimExtendWindow(CLayerTable& design, CVCutTrimExtendDlg& model, QWidget* parent)
        : QDialog(parent), m_design(design), m_model(model)
    {
        setWindowTitle(QString::fromUtf8(m_model.Caption()));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto* grid = new QGridLayout(this);
        m_layer = new QLineEdit(QString::fromStdString(m_model.LayerText), this);
        m_pick = new QToolButton(this);
        m_pick->setArrowType(Qt::DownArrow);
        m_overshoot = new QLineEdit(QString::fromStdString(m_model.OvershootText), this);
        grid->addWidget(new QLabel(QStringLiteral("Reference Data Layer:"), this), 0, 0);
        grid->addWidget(m_layer, 0, 1);
        grid->addWidget(m_pick, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Overshoot (+)/Undershoot(-):"), this), 1, 0);
        grid->addWidget(m_overshoot, 1, 1, 1, 2);
        // The counter lets the lower rows close up when the extents box is left out: the Shift box
        // is in row 3 for Extend and in row 2 for Trim.
        int row = 2;
        if (m_model.IsExtend()) {
            m_extents = new QCheckBox(QString::fromStdString(m_model.ExtentsText()), this);
            m_extents->setChecked(m_model.ToExtents);
            grid->addWidget(m_extents, row++, 0, 1, 3);
        }
        m_shift = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed."), this);
        m_shift->setChecked(m_model.ShiftOnly);
        grid->addWidget(m_shift, row++, 0, 1, 3);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        grid->addWidget(buttons, row, 0, 1, 3);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // The first Collect brings typed text into the model before Layer() is read for the list;
        // the second reads the layer field again once the list has returned.
        connect(m_pick, &QToolButton::clicked, this, [this] {
            Collect();
            PickLayerDropList(m_design, m_pick, m_layer, m_model.Layer(), m_model.PickMask());
            Collect();
        });
    }
    // The window closes only if the model's OnOK agrees; otherwise it stays open with the typed
    // text.
    void accept() override
    {
        Collect();
        if (m_model.OnOK())
            QDialog::accept();
    }

private:
    // ReadFields runs after the texts are stored, and the extents caption is fetched anew after
    // it, so that the caption follows the current values.
    void Collect()
    {
        m_model.LayerText = m_layer->text().trimmed().toStdString();
        m_model.OvershootText = m_overshoot->text().trimmed().toStdString();
        m_model.ShiftOnly = m_shift->isChecked();
        if (m_extents)
            m_model.ToExtents = m_extents->isChecked();
        m_model.ReadFields();
        if (m_extents)
            m_extents->setText(QString::fromStdString(m_model.ExtentsText()));
    }

    CLayerTable& m_design;
    CVCutTrimExtendDlg& m_model;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_pick = nullptr;
    QLineEdit* m_overshoot = nullptr;
    // Stays null for Trim, so Collect tests it before each use.
    QCheckBox* m_extents = nullptr;
    QCheckBox* m_shift = nullptr;
};

}  // namespace

bool CQtWindowDialogs::ShowVCutTrimExtend(CVCutTrimExtendDlg& dialog)
{
    CLayerTable* design = GetLayerTable();
    // Without a layer table no window is shown, and the caller gets the same false as for Cancel.
    if (!design)
        return false;
    CVCutTrimExtendWindow window(*design, dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
