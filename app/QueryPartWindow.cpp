/*
 * Builds the Query Part window's widgets and keeps them in step with its model in both directions.
 * The constructor wires the controls to the model and registers Refresh as the model's listener;
 * the user's actions go to the model, and Refresh copies the model's state back into the controls.
 * m_filling is set while Refresh fills them, so that the signals this raises don't travel back to
 * the model as if the user had acted.
 */
#include "app/QueryPartWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

constexpr PartSearchKey kKeys[] = {PartSearchKey::RefDes, PartSearchKey::PartNumber, PartSearchKey::Footprint,
                                   PartSearchKey::Device};
// Both this table and m_keyActions are indexed by the key's numeric value, not by its position in
// kKeys, so the texts have to stand in the order of the enum's values, which must run from 0 to 3.
const char* const kKeyMenuTexts[] = {"&Ref Des", "&Part Number", "&Footprint", "&Device"};

}  // namespace

CQueryPartView::CQueryPartView(CQueryPartDialog& model, QWidget* parent) : CModelessQueryView(model, parent)
{
    setWindowTitle(QStringLiteral("Query Part"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    m_key = new QToolButton(this);
    m_key->setPopupMode(QToolButton::InstantPopup);
    m_key->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(m_key);
    // An action group is exclusive by default, so checking one key's action unchecks the one
    // before.
    auto* group = new QActionGroup(menu);
    for (PartSearchKey key : kKeys) {
        QAction* action = menu->addAction(QString::fromLatin1(kKeyMenuTexts[static_cast<int>(key)]));
        action->setCheckable(true);
        group->addAction(action);
        m_keyActions[static_cast<int>(key)] = action;
        connect(action, &QAction::triggered, this, [this, key] {
            if (!m_filling && m_model)
                m_model->SetKey(key);
        });
    }
    m_key->setMenu(menu);
    search->addWidget(m_key);
    m_entries = new QComboBox(this);
    m_entries->setEditable(true);
    // A typed text is searched but not added to the list, which holds just the model's values.
    m_entries->setInsertPolicy(QComboBox::NoInsert);
    m_entries->setMinimumContentsLength(16);
    search->addWidget(m_entries, 1);
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setDefault(true);
    search->addWidget(m_find);
    layout->addLayout(search);
    auto* row = new QHBoxLayout;
    m_zoom = new QCheckBox(QStringLiteral("Zoom to Part"), this);
    row->addWidget(m_zoom);
    m_clear = new QPushButton(QStringLiteral("C&lear Highlights"), this);
    row->addWidget(m_clear);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    row->addWidget(m_close);
    layout->addLayout(row);

    // Enter in the text and a value picked from the list both search, as the button does.
    connect(m_entries->lineEdit(), &QLineEdit::returnPressed, this, [this] { Find(); });
    connect(m_entries, &QComboBox::activated, this, [this] {
        if (!m_filling)
            Find();
    });
    connect(m_find, &QPushButton::clicked, this, [this] { Find(); });
    connect(m_zoom, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && m_model)
            m_model->SetZoom(on);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->ClearHighlights();
    });
    connect(m_close, &QPushButton::clicked, this, [this] { CloseCommand(); });
    model.SetListener([this] { Refresh(); });
    if (const auto p = model.StoredPosition())
        move(p->first, p->second);
    Refresh();
}

// Out of line: the model's base is complete only here.
CQueryPartView::~CQueryPartView() = default;

void CQueryPartView::Refresh()
{
    if (!m_model)
        return;
    m_filling = true;
    const PartSearchKey key = CQueryPartDialog::Key();
    m_key->setText(QString::fromLatin1(CQueryPartDialog::KeyName(key)));
    m_keyActions[static_cast<int>(key)]->setChecked(true);
    // Refilling wipes what the user has typed, so a refresh for another reason, such as the zoom
    // flag, leaves the box alone; the initial -1 matches no key and makes the first call fill it.
    if (m_filledKey != static_cast<int>(key)) {
        m_filledKey = static_cast<int>(key);
        m_entries->clear();
        for (const std::string& value : m_model->Entries())
            m_entries->addItem(QString::fromStdString(value));
        // The first item added to an empty combo box becomes the current one; this leaves the text
        // blank instead.
        m_entries->setCurrentIndex(-1);
        m_entries->clearEditText();
    }
    m_zoom->setChecked(CQueryPartDialog::Zoom());
    m_filling = false;
}

int CQueryPartView::Find()
{
    if (!m_model)
        return 0;
    return m_model->Find(m_entries->currentText().toStdString());
}
