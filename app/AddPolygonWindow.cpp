#include "app/AddPolygonWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "commands/add/AddPolygonDialog.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

std::array<QRadioButton*, 2> RadioPair(QWidget* parent, QGridLayout* grid, int row, int column, const char* a,
                                       const char* b, int checked)
{
    auto* group = new QButtonGroup(parent);
    std::array<QRadioButton*, 2> out{new QRadioButton(QString::fromLatin1(a), parent),
                                     new QRadioButton(QString::fromLatin1(b), parent)};
    for (int i = 0; i < 2; ++i) {
        group->addButton(out[i]);
        grid->addWidget(out[i], row, column + i);
    }
    out[checked ? 1 : 0]->setChecked(true);
    return out;
}

QLineEdit* Field(QWidget* parent, QGridLayout* grid, int row, int column, const char* label, const std::string& text)
{
    if (label)
        grid->addWidget(new QLabel(QString::fromLatin1(label), parent), row, column++);
    auto* edit = new QLineEdit(Text(text), parent);
    grid->addWidget(edit, row, column);
    return edit;
}

}  // namespace

CAddPolygonWindow::CAddPolygonWindow(CAddPolygonDlg& model, tagAP_POUR& settings, QWidget* parent)
    : CAddPolygonWindow(model, nullptr, settings, parent)
{
}

CAddPolygonWindow::CAddPolygonWindow(CRasterToVectorDialog& model, tagAP_POUR& settings, QWidget* parent)
    : CAddPolygonWindow(model.fill, &model, settings, parent)
{
}

CAddPolygonWindow::CAddPolygonWindow(CAddPolygonDlg& model, CRasterToVectorDialog* r2v, tagAP_POUR& settings,
                                     QWidget* parent)
    : QDialog(parent), m_model(model), m_r2v(r2v), m_settings(settings)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(r2v ? CRasterToVectorDialog::kCaption : CAddPolygonDlg::kCaption));
    auto* box = new QVBoxLayout(this);

    if (r2v) {
        auto* conversion = new QGroupBox(QStringLiteral("Conversion Control"), this);
        auto* cg = new QGridLayout(conversion);
        m_layer = Field(conversion, cg, 0, 0, "Layer:", r2v->layerText);
        cg->addWidget(new QLabel(QStringLiteral("Outset:"), conversion), 1, 0);
        m_outset = RadioPair(conversion, cg, 1, 1, "Enable", "Disable", !r2v->outset);
        box->addWidget(conversion);
    }
    auto* top = new QGroupBox(this);
    if (r2v)
        top->hide();
    auto* grid = new QGridLayout(top);
    grid->addWidget(new QLabel(QStringLiteral("Polygon Border"), top), 0, 0);
    m_border = RadioPair(top, grid, 0, 1, "Draw", "Select", model.borderSource);
    m_destLayer = Field(top, grid, 0, 3, "Destination Layer:", model.destLayerText);
    grid->addWidget(new QLabel(QStringLiteral("Fill Method"), top), 1, 0);
    m_method = RadioPair(top, grid, 1, 1, "Flood Fill", "Pour Around", model.fillMethod);
    m_drawClearance = Field(top, grid, 1, 3, "Draw Clearance:", model.drawClearanceText);
    m_flashClearance = Field(top, grid, 2, 3, "Flash Clearance:", model.flashClearanceText);
    grid->addWidget(new QLabel(QStringLiteral("Fill Type"), top), 3, 0);
    m_fillType = RadioPair(top, grid, 3, 1, "Raster", "Vector", model.fillType);
    m_minimumSize = Field(top, grid, 3, 3, "Minimum Size:", model.minimumSizeText);
    m_smooth = new QCheckBox(QStringLiteral("Smooth Polygons"), top);
    m_smooth->setChecked(model.smooth);
    grid->addWidget(m_smooth, 4, 3, 1, 2);
    box->addWidget(top);

    auto* patternBox = new QGroupBox(QStringLiteral("Vector Fill Pattern"), this);
    auto* pg = new QGridLayout(patternBox);
    auto* patterns = new QButtonGroup(patternBox);
    const char* names[] = {"None", "Solid", "Hatched", "Dotted"};
    for (int i = 0; i < 4; ++i) {
        m_pattern[i] = new QRadioButton(QString::fromLatin1(names[i]), patternBox);
        patterns->addButton(m_pattern[i]);
        pg->addWidget(m_pattern[i], 0, i);
    }
    m_pattern[model.pattern]->setChecked(true);
    m_borderDcode = Field(patternBox, pg, 1, 0, "Border D-Code:", model.borderDcodeText);
    box->addWidget(patternBox);

    m_solidGroup = new QGroupBox(QStringLiteral("Solid Parameters"), this);
    auto* sg = new QGridLayout(m_solidGroup);
    m_fillDcode = Field(m_solidGroup, sg, 0, 0, "Fill D-Code:", model.fillDcodeText);
    sg->addWidget(new QLabel(QStringLiteral("Fill Style"), m_solidGroup), 1, 0);
    m_fillStyle = RadioPair(m_solidGroup, sg, 1, 1, "Horizontal", "Inset", model.fillStyle);
    box->addWidget(m_solidGroup);

    m_hatchGroup = new QGroupBox(QStringLiteral("Hatch Parameters"), this);
    auto* hg = new QGridLayout(m_hatchGroup);
    hg->addWidget(new QLabel(QStringLiteral("Line Spacing:"), m_hatchGroup), 0, 0);
    m_spacing = RadioPair(m_hatchGroup, hg, 0, 1, "Proportional", "Absolute", model.hatchAbsolute);
    const char* heads[] = {"Line", "D-Code", "Step Size", "Angle"};
    for (int c = 0; c < 4; ++c)
        hg->addWidget(new QLabel(QString::fromLatin1(heads[c]), m_hatchGroup), 1, c);
    for (int i = 0; i < 3; ++i) {
        m_hatchUsed[i] = new QCheckBox(QString::number(i + 1), m_hatchGroup);
        m_hatchUsed[i]->setChecked(model.hatchUsed[i]);
        hg->addWidget(m_hatchUsed[i], 2 + i, 0);
        m_hatchDcode[i] = Field(m_hatchGroup, hg, 2 + i, 1, nullptr, model.hatchDcodeText[i]);
        m_hatchStep[i] = Field(m_hatchGroup, hg, 2 + i, 2, nullptr, model.hatchStepText[i]);
        m_hatchAngle[i] = Field(m_hatchGroup, hg, 2 + i, 3, nullptr, model.hatchAngleText[i]);
    }
    box->addWidget(m_hatchGroup);

    m_dotGroup = new QGroupBox(QStringLiteral("Dot Parameters"), this);
    auto* dg = new QGridLayout(m_dotGroup);
    m_dotDcode = Field(m_dotGroup, dg, 0, 0, "D-Code", model.dotDcodeText);
    m_rowSpacing = Field(m_dotGroup, dg, 1, 0, "Row (X) Spacing", model.rowSpacingText);
    m_columnSpacing = Field(m_dotGroup, dg, 2, 0, "Col (Y) Spacing", model.columnSpacingText);
    dg->addWidget(new QLabel(QStringLiteral("Measure:"), m_dotGroup), 3, 0);
    m_measure = RadioPair(m_dotGroup, dg, 3, 1, "Center to Center", "Edge to Edge", !model.centreToCentre);
    m_stagger = new QCheckBox(QStringLiteral("Row Stagger -"), m_dotGroup);
    m_stagger->setChecked(model.rowStagger);
    dg->addWidget(m_stagger, 4, 0);
    m_offset1 = Field(m_dotGroup, dg, 4, 1, "Offset Row 1:", model.offsetRow1Text);
    m_offset2 = Field(m_dotGroup, dg, 5, 1, "Offset Row 2:", model.offsetRow2Text);
    box->addWidget(m_dotGroup);

    if (r2v) {
        auto* diff = new QGroupBox(QStringLiteral("Difference Detection"), this);
        auto* dd = new QGridLayout(diff);
        m_check = new QCheckBox(QStringLiteral("Check for differences larger than:"), diff);
        m_check->setChecked(r2v->checkDifferences);
        dd->addWidget(m_check, 0, 0);
        m_tolerance = Field(diff, dd, 0, 1, nullptr, r2v->toleranceText);
        box->addWidget(diff);
        connect(m_check, &QCheckBox::toggled, this, [this] {
            Collect();
            Refresh();
        });
    }

    auto leave = [this](QLineEdit* edit, auto fix) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, fix] {
            Collect();
            fix();
            Refresh();
        });
    };
    leave(m_destLayer, [this] { m_model.LeaveDestLayer(); });
    for (QLineEdit* e : {m_borderDcode, m_fillDcode, m_dotDcode, m_hatchDcode[0], m_hatchDcode[1], m_hatchDcode[2],
                         m_drawClearance, m_flashClearance, m_minimumSize, m_hatchStep[0], m_hatchStep[1],
                         m_hatchStep[2], m_hatchAngle[0], m_hatchAngle[1], m_hatchAngle[2], m_rowSpacing,
                         m_columnSpacing, m_offset1, m_offset2})
        leave(e, [this] { m_model.LeaveAll(); });
    for (QRadioButton* r : {m_method[0], m_method[1], m_fillType[1], m_pattern[0], m_pattern[1], m_pattern[2],
                            m_pattern[3]})
        connect(r, &QRadioButton::toggled, this, [this] {
            Collect();
            Refresh();
        });
    connect(m_fillType[0], &QRadioButton::toggled, this, [this](bool on) {
        Collect();
        if (on)
            m_model.ChooseFillType(0);
        Refresh();
    });
    for (QCheckBox* c : {m_hatchUsed[0], m_hatchUsed[1], m_hatchUsed[2], m_stagger})
        connect(c, &QCheckBox::toggled, this, [this] {
            Collect();
            Refresh();
        });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    Refresh();
}

void CAddPolygonWindow::Collect()
{
    CAddPolygonDlg& m = m_model;
    if (m_r2v) {
        m_r2v->layerText = m_layer->text().toStdString();
        m_r2v->outset = m_outset[0]->isChecked();
        m_r2v->checkDifferences = m_check->isChecked();
        m_r2v->toleranceText = m_tolerance->text().toStdString();
    }
    m.borderSource = m_border[1]->isChecked();
    m.fillMethod = m_method[1]->isChecked();
    m.fillType = m_fillType[1]->isChecked();
    for (int i = 0; i < 4; ++i)
        if (m_pattern[i]->isChecked())
            m_r2v ? m_r2v->ChoosePattern(i) : void(m.pattern = i);
    m.fillStyle = m_fillStyle[1]->isChecked();
    m.smooth = m_smooth->isChecked();
    m.hatchAbsolute = m_spacing[1]->isChecked();
    m.centreToCentre = m_measure[0]->isChecked();
    m.rowStagger = m_stagger->isChecked();
    const auto take = [](QLineEdit* e, std::string& s) { s = e->text().toStdString(); };
    take(m_destLayer, m.destLayerText);
    take(m_drawClearance, m.drawClearanceText);
    take(m_flashClearance, m.flashClearanceText);
    take(m_minimumSize, m.minimumSizeText);
    take(m_borderDcode, m.borderDcodeText);
    take(m_fillDcode, m.fillDcodeText);
    take(m_dotDcode, m.dotDcodeText);
    take(m_rowSpacing, m.rowSpacingText);
    take(m_columnSpacing, m.columnSpacingText);
    take(m_offset1, m.offsetRow1Text);
    take(m_offset2, m.offsetRow2Text);
    for (int i = 0; i < 3; ++i) {
        m.hatchUsed[i] = m_hatchUsed[i]->isChecked();
        take(m_hatchDcode[i], m.hatchDcodeText[i]);
        take(m_hatchStep[i], m.hatchStepText[i]);
        take(m_hatchAngle[i], m.hatchAngleText[i]);
    }
}

void CAddPolygonWindow::Refresh()
{
    const CAddPolygonDlg& m = m_model;
    const QSignalBlocker block(this);
    const auto show = [](QLineEdit* e, const std::string& s) {
        if (e->text().toStdString() != s)
            e->setText(Text(s));
    };
    show(m_destLayer, m.destLayerText);
    show(m_drawClearance, m.drawClearanceText);
    show(m_flashClearance, m.flashClearanceText);
    show(m_minimumSize, m.minimumSizeText);
    show(m_borderDcode, m.borderDcodeText);
    show(m_fillDcode, m.fillDcodeText);
    show(m_dotDcode, m.dotDcodeText);
    show(m_rowSpacing, m.rowSpacingText);
    show(m_columnSpacing, m.columnSpacingText);
    show(m_offset1, m.offsetRow1Text);
    show(m_offset2, m.offsetRow2Text);
    for (int i = 0; i < 3; ++i) {
        show(m_hatchDcode[i], m.hatchDcodeText[i]);
        show(m_hatchStep[i], m.hatchStepText[i]);
        show(m_hatchAngle[i], m.hatchAngleText[i]);
    }
    if (!m_pattern[m.pattern]->isChecked()) {
        const QSignalBlocker b(m_pattern[m.pattern]);
        m_pattern[m.pattern]->setChecked(true);
    }
    const CAddPolygonDlg::Enabling e = m_r2v ? m_r2v->GetEnabling() : m.GetEnabling();
    if (m_r2v) {
        const QSignalBlocker b(m_check);
        m_check->setChecked(m_r2v->checkDifferences);
        m_check->setEnabled(m_r2v->CheckEnabled());
        m_tolerance->setEnabled(m_r2v->ToleranceEnabled());
    }
    for (QRadioButton* r : m_pattern)
        r->setEnabled(e.patterns);
    m_drawClearance->setEnabled(e.clearances);
    m_flashClearance->setEnabled(e.clearances);
    m_minimumSize->setEnabled(e.minimumSize);
    m_smooth->setEnabled(e.minimumSize);
    m_borderDcode->setEnabled(e.borderDcode);
    m_solidGroup->setEnabled(e.fill);
    m_hatchGroup->setVisible(e.hatchGroupShown);
    m_dotGroup->setVisible(!e.hatchGroupShown);
    for (QRadioButton* r : m_spacing)
        r->setEnabled(e.hatch);
    for (int i = 0; i < 3; ++i) {
        m_hatchUsed[i]->setEnabled(e.hatch);
        for (QLineEdit* f : {m_hatchDcode[i], m_hatchStep[i], m_hatchAngle[i]})
            f->setEnabled(e.hatch && e.hatchLine[i]);
    }
    m_dotGroup->setEnabled(e.dots);
    m_offset1->setEnabled(e.dots && e.rowOffsets);
    m_offset2->setEnabled(e.dots && e.rowOffsets);
}

void CAddPolygonWindow::accept()
{
    Collect();
    if (!(m_r2v ? m_r2v->OnOK(m_settings) : m_model.OnOK(m_settings))) {
        Refresh();
        return;
    }
    QDialog::accept();
}

bool CQtWindowDialogs::ShowAddPolygon(CAddPolygonDlg& d, tagAP_POUR& settings)
{
    CAddPolygonWindow window(d, settings, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowRasterToVector(CRasterToVectorDialog& d, tagAP_POUR& settings)
{
    CAddPolygonWindow window(d, settings, m_parent);
    return window.exec() == QDialog::Accepted;
}
