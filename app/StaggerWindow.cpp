// "Stagger Test Points" over its model: the side, its test layer, the three lengths, Use Middle,
// Window and the initial direction.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "netlist/testpoints/TestPointStagger.h"

namespace {

// Modal window that edits the caller's CStaggerDlg in place. Show copies the model into the
// widgets and Read copies the widgets back, so whatever changes the model needs Read first and
// Show after, or typed text is lost. The side is the exception: it reaches the model through
// SelectSide at the click, not through Read.
class CStaggerWindow final : public QDialog {
public:
    CStaggerWindow(CStaggerDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowTitle(CStaggerDlg::kTitle);
        auto* sides = new QGroupBox("Side to Stagger", this);
        m_top = new QRadioButton("Top", sides);
        m_bottom = new QRadioButton("Bottom", sides);
        m_layer = new QLabel(sides);
        auto* sideRow = new QHBoxLayout(sides);
        sideRow->addWidget(m_top);
        sideRow->addWidget(m_bottom);
        sideRow->addWidget(m_layer);
        m_probe = new QLineEdit(this);
        m_edge = new QLineEdit(this);
        m_max = new QLineEdit(this);
        auto* form = new QFormLayout;
        form->addRow("&Probe Spacing:", m_probe);
        form->addRow("&Edge Spacing:", m_edge);
        form->addRow("&Max Flash Size:", m_max);
        m_middle = new QCheckBox("&Use Middle", this);
        m_window = new QCheckBox("&Window", this);
        auto* direction = new QGroupBox("Initial Direction", this);
        m_left = new QRadioButton("&Left / Up", direction);
        m_right = new QRadioButton("&Right / Down", direction);
        auto* dirRow = new QHBoxLayout(direction);
        dirRow->addWidget(m_left);
        dirRow->addWidget(m_right);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
        buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
        // Read comes before Ok, so that the model works on what the fields hold now and not on
        // what the last Show put there.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            Read();
            m_model.Ok();
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // The signal is clicked and not toggled: Show calls setChecked, which would emit toggled
        // and come back in here. Picking Bottom saves the fields, calls SelectSide(true) and
        // reloads the whole window, the layer text included.
        for (QRadioButton* b : {m_top, m_bottom})
            connect(b, &QRadioButton::clicked, this, [this, b] {
                Read();
                m_model.SelectSide(b == m_bottom);
                Show();
            });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(sides);
        layout->addLayout(form);
        layout->addWidget(m_middle);
        layout->addWidget(m_window);
        layout->addWidget(direction);
        layout->addWidget(buttons);
        Show();
    }

private:
    void Show()
    {
        (m_model.bottom ? m_bottom : m_top)->setChecked(true);
        m_layer->setText(QString::fromStdString(m_model.layerText));
        m_probe->setText(QString::fromStdString(m_model.probeSpacing));
        m_edge->setText(QString::fromStdString(m_model.edgeSpacing));
        m_max->setText(QString::fromStdString(m_model.maxFlashSize));
        m_middle->setChecked(m_model.useMiddle);
        m_window->setChecked(m_model.window);
        (m_model.leftUp ? m_left : m_right)->setChecked(true);
    }
    // Neither the side nor the layer text is read here. The m_left button alone decides leftUp,
    // because radio buttons in one group box exclude each other.
    void Read()
    {
        m_model.probeSpacing = m_probe->text().toStdString();
        m_model.edgeSpacing = m_edge->text().toStdString();
        m_model.maxFlashSize = m_max->text().toStdString();
        m_model.useMiddle = m_middle->isChecked();
        m_model.window = m_window->isChecked();
        m_model.leftUp = m_left->isChecked();
    }

    // Held by reference and not owned, so the model must outlive the window; cancelling does not
    // undo a side already selected in it.
    CStaggerDlg& m_model;
    QRadioButton *m_top, *m_bottom, *m_left, *m_right;
    QLabel* m_layer;
    QLineEdit *m_probe, *m_edge, *m_max;
    QCheckBox *m_middle, *m_window;
};

}  // namespace

// Blocks until the window closes; true means OK, after the fields were written to the model.
bool CQtWindowDialogs::ShowStagger(CStaggerDlg& dialog)
{
    CStaggerWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
