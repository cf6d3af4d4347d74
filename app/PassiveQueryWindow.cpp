/*
 * Puts the embedded passive search on the screen and passes traffic two ways. Button clicks become
 * calls on the model, and the model's listener calls Refresh, which copies the search text and
 * information line back into the widgets. The zoom choice travels apart from the model, through
 * SetQueryPassiveZoom and QueryPassiveZoom. The handlers and Refresh test m_model first, because
 * the window can still be there when it has no model.
 */
#include "app/PassiveQueryWindow.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/passives/PassiveQuery.h"

CPassiveQueryView::CPassiveQueryView(CEPQueryDialog& model, QWidget* parent) : CModelessQueryView(model, parent)
{
    setWindowTitle(QStringLiteral("Query Embedded Passive"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Query by Mouse or Reference Designator"), this));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search For:"), this));
    m_search = new QLineEdit(this);
    // The field stops typing at the model's own limit, so a longer text never reaches SetSearch
    // from here.
    m_search->setMaxLength(static_cast<int>(CEPQueryDialog::kSearchLimit));
    search->addWidget(m_search, 1);
    m_find = new QPushButton(QStringLiteral("Fin&d"), this);
    m_find->setDefault(true);
    search->addWidget(m_find);
    layout->addLayout(search);
    m_info = new QLabel(this);
    // Room for about 48 average characters is kept from the start, so short and long information
    // lines do not make the window jump in width.
    m_info->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 48);
    layout->addWidget(m_info);
    auto* steps = new QHBoxLayout;
    m_first = new QPushButton(QStringLiteral("&First"), this);
    m_next = new QPushButton(QStringLiteral("&Next"), this);
    m_previous = new QPushButton(QStringLiteral("&Previous"), this);
    m_last = new QPushButton(QStringLiteral("&Last"), this);
    for (QPushButton* b : {m_first, m_next, m_previous, m_last})
        steps->addWidget(b);
    layout->addLayout(steps);
    auto* row = new QHBoxLayout;
    m_zoom = new QCheckBox(QStringLiteral("Zoom to Embedded Passive"), this);
    row->addWidget(m_zoom);
    m_clear = new QPushButton(QStringLiteral("Cl&ear Highlights"), this);
    row->addWidget(m_clear);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    row->addWidget(m_close);
    layout->addLayout(row);

    auto find = [this] {
        if (!m_model)
            return;
        // The typed text has to be in the model before Find runs, since Find takes no argument.
        // The step buttons do not hand the field over, so text typed without Find has no effect on
        // them.
        m_model->SetSearch(m_search->text().toStdString());
        m_model->Find();
    };
    // Enter reaches Find as the default button (the line edit passes it on), so it is not
    // connected to the field as well: that would search twice.
    connect(m_find, &QPushButton::clicked, this, find);
    connect(m_first, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->First();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Next();
    });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Previous();
    });
    connect(m_last, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Last();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->ClearHighlights();
    });
    // Each click sets the run's zoom choice; showing the dialog does not.
    connect(m_zoom, &QCheckBox::clicked, this, [](bool on) { SetQueryPassiveZoom(on); });
    connect(m_close, &QPushButton::clicked, this, [this] { CloseCommand(); });
    // Set only after all widgets exist, because Refresh writes to them as soon as the model
    // reports a change.
    model.SetListener([this] { Refresh(); });
    // Without a stored position the window is left where the window system puts it.
    if (const auto p = model.StoredPosition())
        move(p->first, p->second);
    Refresh();
}

CPassiveQueryView::~CPassiveQueryView() = default;

// Overwrites whatever stands in the search field with the model's text, so typed text that was not
// yet handed over by Find is lost when the model reports a change.
void CPassiveQueryView::Refresh()
{
    if (!m_model)
        return;
    m_search->setText(QString::fromStdString(m_model->Search()));
    m_info->setText(QString::fromStdString(m_model->Info()));
    // setChecked emits toggled but not clicked, so this does not come back through the handler
    // that sets the choice.
    m_zoom->setChecked(QueryPassiveZoom());
}
