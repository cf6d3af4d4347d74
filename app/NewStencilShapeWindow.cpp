#include "app/NewStencilShapeWindow.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QPainter>

#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/dialogs/StencilShapePreview.h"
#include "view/ui/QImageDrawPort.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }


// The preview frame: a green ground, then the two layers as the view draws them.
class CShapePreviewWidget final : public QWidget {
public:
    CShapePreviewWidget(const CStencilShapePreview* preview, const bool& overlay, QWidget* parent)
        : QWidget(parent), m_preview(preview), m_overlay(overlay)
    {
        setMinimumSize(200, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 255, 0));
        if (!m_preview)
            return;
        CQImageDrawPort port(std::max(1, width()), std::max(1, height()), 0);
        if (m_preview->Paint(port, m_overlay))
            painter.drawImage(0, 0, port.Image());
    }

private:
    const CStencilShapePreview* m_preview;
    const bool& m_overlay;
};

}  // namespace

CNewStencilShapeWindow::CNewStencilShapeWindow(CNewStencilShapeDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(Text(m_model.Caption()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_overlay = GetDesignEnv().OverlayMode != 0;
    if (CLayerTable* design = GetLayerTable())
        m_preview = std::make_unique<CStencilShapePreview>(*design);
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    auto* side = new QVBoxLayout;
    m_previewWidget = new CShapePreviewWidget(m_preview.get(), m_overlay, this);
    m_previewWidget->setObjectName(QStringLiteral("2514"));
    side->addWidget(m_previewWidget, 1);
    m_overlayButton = new QPushButton(QStringLiteral("Overlay"), this);
    m_overlayButton->setObjectName(QStringLiteral("2998"));
    m_overlayButton->setCheckable(true);
    m_overlayButton->setChecked(m_overlay);
    m_overlayButton->setToolTip(QStringLiteral("Toggle Overlay mode viewing on or off"));
    connect(m_overlayButton, &QPushButton::clicked, this, [this] {
        m_overlay = !m_overlay;
        m_overlayButton->setChecked(m_overlay);
        m_previewWidget->update();
    });
    side->addWidget(m_overlayButton);
    outer->addLayout(side);
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Shape Name:"), this), row, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("2326"));
    grid->addWidget(m_name, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Shape Type:"), this), row, 0);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("2503"));
    for (const std::string& k : m_model.KindTexts())
        m_kind->addItem(Text(k));
    grid->addWidget(m_kind, row++, 1, 1, 3);
    const char* labels[5] = {"Increase/Decrease Height:", "Increase/Decrease Width:", "Inset/Protrusion Length:",
                             "Inset Width:", "Corner Radius:"};
    const int edits[5] = {2509, 2510, 2504, 2507, 2506};
    for (int c = 0; c < 5; ++c) {
        m_sizeLabel[c] = new QLabel(QString::fromLatin1(labels[c]), this);
        m_size[c] = new QLineEdit(this);
        m_size[c]->setObjectName(QString::number(edits[c]));
        m_amount[c] = new QRadioButton(QStringLiteral("Amount"), this);
        m_percent[c] = new QRadioButton(QStringLiteral("Percent"), this);
        auto* group = new QButtonGroup(this);
        group->addButton(m_amount[c]);
        group->addButton(m_percent[c]);
        grid->addWidget(m_sizeLabel[c], row, 0);
        grid->addWidget(m_size[c], row, 1);
        grid->addWidget(m_amount[c], row, 2);
        grid->addWidget(m_percent[c], row++, 3);
        connect(m_size[c], &QLineEdit::editingFinished, this, &CNewStencilShapeWindow::Changed);
        connect(m_amount[c], &QRadioButton::clicked, this, [this, c] {
            Take();
            m_model.SetSizeMethod(c, false);
            Show();
        });
        connect(m_percent[c], &QRadioButton::clicked, this, [this, c] {
            Take();
            m_model.SetSizeMethod(c, true);
            Show();
        });
    }
    m_innerRadius = new QCheckBox(QStringLiteral("Include Inner Radius"), this);
    m_reverse = new QCheckBox(QStringLiteral("Reverse Direction"), this);
    m_justify = new QCheckBox(QStringLiteral("Justify the Replacement Shape to:"), this);
    m_inner = new QRadioButton(QStringLiteral("Inner Edges"), this);
    m_outer = new QRadioButton(QStringLiteral("Outer Edges"), this);
    auto* edges = new QButtonGroup(this);
    edges->addButton(m_inner);
    edges->addButton(m_outer);
    grid->addWidget(m_innerRadius, row, 0);
    grid->addWidget(m_reverse, row++, 1);
    grid->addWidget(m_justify, row, 0);
    grid->addWidget(m_inner, row, 1);
    grid->addWidget(m_outer, row++, 2);
    m_pane = new QCheckBox(QStringLiteral("Window Pane the Replacement Shape:"), this);
    grid->addWidget(m_pane, row++, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Gap Size:"), this), row, 0);
    m_gap = new QLineEdit(this);
    m_gapAmount = new QRadioButton(QStringLiteral("Amount"), this);
    m_gapPercent = new QRadioButton(QStringLiteral("Percent"), this);
    auto* gapGroup = new QButtonGroup(this);
    gapGroup->addButton(m_gapAmount);
    gapGroup->addButton(m_gapPercent);
    grid->addWidget(m_gap, row, 1);
    grid->addWidget(m_gapAmount, row, 2);
    grid->addWidget(m_gapPercent, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Number of Horizontal Gaps:"), this), row, 0);
    m_hGaps = new QLineEdit(this);
    grid->addWidget(m_hGaps, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number of Vertical Gaps:"), this), row, 0);
    m_vGaps = new QLineEdit(this);
    grid->addWidget(m_vGaps, row++, 1);
    m_area = new QCheckBox(QStringLiteral("Check area reduction/increase by:"), this);
    m_areaAmount = new QRadioButton(QStringLiteral("Amount"), this);
    m_areaPercent = new QRadioButton(QStringLiteral("Percent"), this);
    auto* areaGroup = new QButtonGroup(this);
    areaGroup->addButton(m_areaAmount);
    areaGroup->addButton(m_areaPercent);
    grid->addWidget(m_area, row, 0, 1, 2);
    grid->addWidget(m_areaAmount, row, 2);
    grid->addWidget(m_areaPercent, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Minimum area of replacement shape:"), this), row, 0);
    m_areaMin = new QLineEdit(this);
    grid->addWidget(m_areaMin, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum area of replacement shape:"), this), row, 0);
    m_areaMax = new QLineEdit(this);
    grid->addWidget(m_areaMax, row++, 1);
    layout->addLayout(grid);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (QLineEdit* e : {m_name, m_gap, m_hGaps, m_vGaps, m_areaMin, m_areaMax})
        connect(e, &QLineEdit::editingFinished, this, &CNewStencilShapeWindow::Changed);
    // The OK button follows the name as it is typed.
    connect(m_name, &QLineEdit::textEdited, this, &CNewStencilShapeWindow::Changed);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_innerRadius, m_reverse, m_justify, m_inner,
                                                                      m_outer, m_pane, m_area})
        connect(b, &QAbstractButton::clicked, this, &CNewStencilShapeWindow::Changed);
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing)
            return;
        Take();
        m_model.KindChanged(index);
        Show();
    });
    connect(m_gapAmount, &QRadioButton::clicked, this, [this] {
        Take();
        m_model.SetGapMethod(false);
        Show();
    });
    connect(m_gapPercent, &QRadioButton::clicked, this, [this] {
        Take();
        m_model.SetGapMethod(true);
        Show();
    });
    connect(m_areaAmount, &QRadioButton::clicked, this, [this] {
        Take();
        m_model.SetAreaMethod(false);
        Show();
    });
    connect(m_areaPercent, &QRadioButton::clicked, this, [this] {
        Take();
        m_model.SetAreaMethod(true);
        Show();
    });
    Show();
}

void CNewStencilShapeWindow::Take()
{
    CNewStencilShapeDialog::Values& v = m_model.values;
    v.name = m_name->text().toStdString();
    for (int c = 0; c < 5; ++c)
        v.sizeText[static_cast<std::size_t>(c)] = m_size[c]->text().toStdString();
    v.innerRadius = m_innerRadius->isChecked();
    v.reverse = m_reverse->isChecked();
    v.justify = m_justify->isChecked();
    v.justifyInner = m_inner->isChecked();
    v.windowPane = m_pane->isChecked();
    v.gapText = m_gap->text().toStdString();
    v.horizontalGaps = m_hGaps->text().toStdString();
    v.verticalGaps = m_vGaps->text().toStdString();
    v.areaCheck = m_area->isChecked();
    v.areaMin = m_areaMin->text().toStdString();
    v.areaMax = m_areaMax->text().toStdString();
}

void CNewStencilShapeWindow::Show()
{
    m_showing = true;
    const CNewStencilShapeDialog::Values& v = m_model.values;
    const CNewStencilShapeDialog::States& s = m_model.State();
    m_name->setText(Text(v.name));
    m_kind->setCurrentIndex(v.kindIndex);
    for (int c = 0; c < 5; ++c) {
        m_size[c]->setText(Text(v.sizeText[static_cast<std::size_t>(c)]));
        m_percent[c]->setChecked(v.sizePercent[static_cast<std::size_t>(c)]);
        m_amount[c]->setChecked(!v.sizePercent[static_cast<std::size_t>(c)]);
    }
    const auto row = [this](int c, const CNewStencilShapeDialog::RowState& state) {
        m_sizeLabel[c]->setText(Text(state.label));
        for (QWidget* w : {static_cast<QWidget*>(m_sizeLabel[c]), static_cast<QWidget*>(m_size[c]),
                           static_cast<QWidget*>(m_amount[c]), static_cast<QWidget*>(m_percent[c])})
            w->setEnabled(state.enabled);
    };
    row(2, s.length);
    row(3, s.width);
    m_innerRadius->setChecked(v.innerRadius);
    m_innerRadius->setVisible(s.innerRadius.shown);
    m_innerRadius->setEnabled(s.innerRadius.enabled);
    m_reverse->setChecked(v.reverse);
    m_reverse->setVisible(s.reverse.shown);
    m_reverse->setEnabled(s.reverse.enabled);
    m_justify->setChecked(v.justify);
    m_justify->setEnabled(s.justify.enabled);
    m_inner->setChecked(v.justifyInner);
    m_outer->setChecked(!v.justifyInner);
    m_inner->setEnabled(s.justifyEdges);
    m_outer->setEnabled(s.justifyEdges);
    m_pane->setChecked(v.windowPane);
    m_gap->setText(Text(v.gapText));
    m_gapPercent->setChecked(v.gapPercent);
    m_gapAmount->setChecked(!v.gapPercent);
    m_hGaps->setText(Text(v.horizontalGaps));
    m_vGaps->setText(Text(v.verticalGaps));
    for (QWidget* w : std::initializer_list<QWidget*>{m_gap, m_gapAmount, m_gapPercent, m_hGaps, m_vGaps})
        w->setEnabled(s.pane);
    m_area->setChecked(v.areaCheck);
    m_areaPercent->setChecked(v.areaPercent);
    m_areaAmount->setChecked(!v.areaPercent);
    m_areaMin->setText(Text(v.areaMin));
    m_areaMax->setText(Text(v.areaMax));
    for (QWidget* w : std::initializer_list<QWidget*>{m_areaAmount, m_areaPercent, m_areaMin, m_areaMax})
        w->setEnabled(s.area);
    m_ok->setEnabled(s.ok);
    m_showing = false;
    if (m_preview) {
        m_preview->Rebuild(m_model);
        m_previewWidget->update();
    }
}

CNewStencilShapeWindow::~CNewStencilShapeWindow() = default;

void CNewStencilShapeWindow::Changed()
{
    if (m_showing)
        return;
    Take();
    m_model.ControlsChanged();
    // While the name is typed only the OK button follows, so the caret stays.
    const QString typed = m_name->text();
    const int caret = m_name->cursorPosition();
    Show();
    m_name->setText(typed);
    m_name->setCursorPosition(caret);
}

void CNewStencilShapeWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        Take();
        if (!m_model.Ok())
            return;  // the model warned; the dialog stays
    }
    QDialog::done(result);
}

bool RunNewStencilShapeWindow(CNewStencilShapeDialog& model)
{
    CNewStencilShapeWindow window(model, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}
