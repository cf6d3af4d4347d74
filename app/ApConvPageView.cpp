/*
 * Shows the conversion page's rows and source folder, and passes each edit on to the model. Fill
 * rebuilds the list from the model, while Taken carries a changed tick or description the other
 * way; m_filling keeps the first from setting off the second. Rows are matched by position, so the
 * list must stay in the model's order.
 */
#include "app/ApConvPageView.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "appsvc/Messages.h"
#include "io/convert/ApConvPage.h"

CApConvPageView::CApConvPageView(CCfgApConvPage& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* grid = new QGridLayout(this);
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Filename"), QStringLiteral("Count")});
    m_list->header()->setSectionsClickable(false);
    // Column widths follow the font: at an average of 7 pixels a character, the first column is
    // 126 wide.
    const int unit = QFontMetrics(font()).averageCharWidth();
    m_list->setColumnWidth(0, 18 * unit);
    m_list->setColumnWidth(1, 20 * unit);
    m_list->setColumnWidth(2, 5 * unit);
    // Only the description is edited, on a double click.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own edit triggers are off and the editable flag holds for the whole row, so this check
    // is what keeps the other columns closed.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            m_list->editItem(item, 0);
    });
    // itemChanged comes for a tick as well as for a new text and does not say which; Taken works
    // that out.
    connect(m_list, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { Taken(m_list->indexOfTopLevelItem(item), column); });
    grid->addWidget(m_list, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Source Folder:")), 1, 0);
    m_folder = new QLineEdit(QString::fromStdString(m_model.folder));
    m_folder->setMaxLength(static_cast<int>(CCfgApConvPage::kMaxFolder));
    // textEdited follows typing but not setText, which is why the browse button tells the model
    // itself.
    connect(m_folder, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.FolderTyped(t.toStdString()); });
    connect(m_folder, &QLineEdit::editingFinished, this, [this] { FolderEditEnded(); });
    grid->addWidget(m_folder, 1, 1);
    auto* browse = new QPushButton(QStringLiteral("..."));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, QString::fromLatin1(CCfgApConvPage::kBrowseTitle), m_folder->text());
        // An empty result means the chooser was cancelled, and the folder stays.
        if (chosen.isEmpty())
            return;
        m_folder->setText(chosen);
        m_model.FolderTyped(chosen.toStdString());
        FolderEditEnded();
    });
    grid->addWidget(browse, 1, 2);
    m_selectAll = new QPushButton(QString::fromStdString(m_model.SelectAllText()));
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        // SelectAll changes the rows and returns the button's next text; Fill then shows the new
        // ticks.
        m_selectAll->setText(QString::fromStdString(m_model.SelectAll()));
        Fill();
    });
    m_clear = new QPushButton(QStringLiteral("&Clear Use Counts"));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_model.ClearUseCounts();
        Fill();
    });
    grid->addWidget(m_selectAll, 2, 0);
    grid->addWidget(m_clear, 2, 1);
    Fill();
}

void CApConvPageView::Fill()
{
    m_filling = true;
    m_list->clear();
    for (int r = 0; r < static_cast<int>(m_model.rows.size()); ++r) {
        QStringList texts;
        for (const std::string& t : m_model.RowTexts(r))
            texts << QString::fromStdString(t);
        auto* item = new QTreeWidgetItem(texts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, m_model.rows[static_cast<std::size_t>(r)].selected ? Qt::Checked : Qt::Unchecked);
        m_list->addTopLevelItem(item);
    }
    m_filling = false;
}

void CApConvPageView::Taken(int row, int column)
{
    // A row of -1 means the item is not in the list.
    if (m_filling || row < 0 || row >= static_cast<int>(m_model.rows.size()) || column != 0)
        return;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const bool checked = item->checkState(0) == Qt::Checked;
    // Toggle flips the state, so it may be called only on a real difference; a mere rename would
    // otherwise change the tick too.
    if (checked != m_model.rows[static_cast<std::size_t>(row)].selected)
        m_model.Toggle(row);
    const std::string text = item->text(0).toStdString();
    if (text != m_model.rows[static_cast<std::size_t>(row)].entry.name)
        m_model.SetDescription(row, text);
}

void CApConvPageView::Activate()
{
    // The model returns a message only when there is something to report.
    if (const auto message = m_model.Activate())
        ReportError(*message, -2);
}

void CApConvPageView::FolderEditEnded()
{
    // The box's text is passed again because setText cuts a browsed path at kMaxFolder; the model
    // thus ends with what the box shows.
    m_model.FolderTyped(m_folder->text().toStdString());
    m_model.FolderEditEnded();
    // Ending the edit may change the rows, so the list is built anew.
    Fill();
}
