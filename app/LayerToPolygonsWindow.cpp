#include "app/LayerToPolygonsWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "fab/LayerToPolygons.h"

CLayerToPolygonsWindow::CLayerToPolygonsWindow(CCompo2LyrDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Layer to Polygons"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = new QLineEdit(QString::fromStdString(model.source), this);
    m_destination = new QLineEdit(QString::fromStdString(model.destination), this);
    form->addRow(QStringLiteral("Source Layer:"), m_source);
    form->addRow(QStringLiteral("Destination Layer:"), m_destination);
    box->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
}

void CLayerToPolygonsWindow::accept()
{
    m_model.source = m_source->text().toStdString();
    m_model.destination = m_destination->text().toStdString();
    if (m_model.Accept())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowLayerToPolygons(CCompo2LyrDlg& dialog)
{
    CLayerToPolygonsWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
