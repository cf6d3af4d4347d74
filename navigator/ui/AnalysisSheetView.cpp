/*
 * Builds the widgets of the three pages once and afterwards only changes their texts, rows and
 * place on the tab strip. Sync drives this: it compares the sheet's revision with the one last
 * shown, puts the tabs up again, and calls a Fill method for each listed page whose own revision
 * moved. A Fill method asks the sheet for the object to show, hands it to the page model and
 * copies the model's fields into the widgets. Closing goes the other way, from the window to the
 * sheet.
 */
#include "navigator/ui/AnalysisSheetView.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"

namespace {

// N is deduced from the array, and index i is cast to the model's Field, so the array must be as
// long as the enum and its slots follow the enum's numbering. FieldLabel, FieldValue and the Fill
// methods rely on the same match.
template <size_t N>
void MakeSheetFields(QWidget* page, QFormLayout* form, auto (&fields)[N], const auto& model)
{
    for (size_t i = 0; i < N; ++i) {
        using FieldEnum = typename std::remove_cvref_t<decltype(model)>::Field;
        const tagPAGEFIELD& text = model.Get(static_cast<FieldEnum>(i));
        fields[i].label = new QLabel(QString::fromStdString(text.label), page);
        fields[i].value = new QLineEdit(page);
        fields[i].value->setReadOnly(true);
        fields[i].value->setFrame(false);
        // Each value can be found by name within its page: the third field is "value2". The names
        // repeat from page to page, so a search has to start at the page widget.
        fields[i].value->setObjectName(QStringLiteral("value%1").arg(i));
        form->addRow(fields[i].label, fields[i].value);
    }
}

}  // namespace

CAnalysisSheetView::CAnalysisSheetView(CAnalysisPropertySheet& sheet, CAnalysisResults& results,
                                       QWidget* focusBack, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_sheet(sheet), m_results(results), m_focusBack(focusBack)
{
    setWindowTitle(QString::fromStdString(sheet.Title()));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    static const char* const kNames[] = {"Run", "Pass", "Error"};
    // The index serves both kNames and m_pages, and m_pages is read elsewhere with
    // AnalysisSheetPage values, so the names must stand in the order of that enum.
    for (int i = 0; i < 3; ++i) {
        // Owned by the window, not the tab strip, so a page taken off the strip lives on.
        m_pages[i] = new QWidget(this);
        m_pages[i]->setObjectName(QString::fromLatin1(kNames[i]));
        m_pages[i]->hide();
    }

    auto* runForm = new QFormLayout(m_pages[kSheetPageRun]);
    MakeSheetFields(m_pages[kSheetPageRun], runForm, m_run, m_runPage);

    auto* passLayout = new QVBoxLayout(m_pages[kSheetPagePass]);
    auto* passForm = new QFormLayout;
    passLayout->addLayout(passForm);
    MakeSheetFields(m_pages[kSheetPagePass], passForm, m_pass, m_passPage);
    m_passTree = new QTreeWidget(m_pages[kSheetPagePass]);
    m_passTree->setIconSize(QSize(16, 16));
    m_passTree->setColumnCount(3);
    QStringList titles;
    for (const char* t : CPassPropertyPage::kColumnTitles)
        titles << QString::fromLatin1(t);
    m_passTree->setHeaderLabels(titles);
    // The widths are given in characters of the dialog's font.
    const int charWidth = m_passTree->fontMetrics().averageCharWidth();
    for (int c = 0; c < 3; ++c)
        m_passTree->setColumnWidth(c, CPassPropertyPage::kColumnWidths[c] * charWidth);
    passLayout->addWidget(m_passTree);

    auto* errorLayout = new QVBoxLayout(m_pages[kSheetPageError]);
    auto* errorForm = new QFormLayout;
    errorLayout->addLayout(errorForm);
    MakeSheetFields(m_pages[kSheetPageError], errorForm, m_error, m_errorPage);
    m_errorLines = new QTreeWidget(m_pages[kSheetPageError]);
    m_errorLines->setColumnCount(1);
    m_errorLines->setHeaderLabels({QString::fromLatin1(CErrorPropertyPage::kColumnTitle)});
    m_errorLines->setRootIsDecorated(false);
    // With stretching on, the header would size the only column to the view and override the width
    // FillError works out from the longest line.
    m_errorLines->header()->setStretchLastSection(false);
    errorLayout->addWidget(m_errorLines);
}

QLabel* CAnalysisSheetView::FieldLabel(AnalysisSheetPage page, int field) const
{
    switch (page) {
    case kSheetPageRun:
        return field >= 0 && field < CRunPropertyPage::kFieldCount ? m_run[field].label : nullptr;
    case kSheetPagePass:
        return field >= 0 && field < CPassPropertyPage::kFieldCount ? m_pass[field].label : nullptr;
    case kSheetPageError:
        return field >= 0 && field < CErrorPropertyPage::kFieldCount ? m_error[field].label : nullptr;
    }
    return nullptr;
}

QLineEdit* CAnalysisSheetView::FieldValue(AnalysisSheetPage page, int field) const
{
    // FieldLabel makes the range check for both, so a field that passes it can index the array
    // below. A negative field, or one equal to the page's field count, gives null.
    QLabel* label = FieldLabel(page, field);
    if (!label)
        return nullptr;
    const Field* fields = page == kSheetPageRun ? m_run : page == kSheetPagePass ? m_pass : m_error;
    return fields[field].value;
}

void CAnalysisSheetView::ShowField(Field& f, const tagPAGEFIELD& text)
{
    f.label->setText(QString::fromStdString(text.label));
    f.value->setText(QString::fromStdString(text.value));
    // setText leaves the cursor at the end, which would scroll a long value to its tail; position
    // 0 shows its beginning.
    f.value->setCursorPosition(0);
    f.label->setVisible(text.shown);
    f.value->setVisible(text.shown);
}

void CAnalysisSheetView::FillRun()
{
    // The run page serves two sources: the list in list mode, the run otherwise. When the lookup
    // gives null, a fresh model replaces the old one, so no values of the earlier object stay on
    // the page.
    if (m_sheet.IsListMode()) {
        if (CAnalysisErrorList* list = m_sheet.ShownList(m_results))
            m_runPage.SetList(*list);
        else
            m_runPage = CRunPropertyPage();
    } else if (CAnalysisErrorRun* run = m_sheet.ShownRun(m_results)) {
        m_runPage.SetRun(*run);
    } else {
        m_runPage = CRunPropertyPage();  // nothing to show, or it is gone
    }
    for (int f = 0; f < CRunPropertyPage::kFieldCount; ++f)
        ShowField(m_run[f], m_runPage.Get(static_cast<CRunPropertyPage::Field>(f)));
}

void CAnalysisSheetView::FillPass()
{
    if (CAnalysisPass* pass = m_sheet.ShownPass(m_results))
        m_passPage.SetPass(*pass, AnalysisSetup());
    else
        m_passPage = CPassPropertyPage();
    for (int f = 0; f < CPassPropertyPage::kFieldCount; ++f)
        ShowField(m_pass[f], m_passPage.Get(static_cast<CPassPropertyPage::Field>(f)));
    m_passTree->clear();
    // Rows come flat, and a group row adopts the rows after it until the next group row. For A
    // (group), x, y, B (group), z the tree holds x and y under A and z under B; rows before the
    // first group stand at the top level.
    QTreeWidgetItem* group = nullptr;
    for (const tagPASSCHECKROW& row : m_passPage.Rows()) {
        if (row.group) {
            group = new QTreeWidgetItem(m_passTree, {QString::fromStdString(row.type)});
            continue;
        }
        const QStringList texts = {QString::fromStdString(row.type), QString::fromStdString(row.properties),
                                   QString::fromStdString(row.layers)};
        if (group)
            new QTreeWidgetItem(group, texts);
        else
            new QTreeWidgetItem(m_passTree, texts);
    }
    m_passTree->expandAll();
}

void CAnalysisSheetView::FillError()
{
    if (CAnalysisError* error = m_sheet.ShownError(m_results))
        m_errorPage.SetError(error);
    else
        m_errorPage = CErrorPropertyPage();
    for (int f = 0; f < CErrorPropertyPage::kFieldCount; ++f)
        ShowField(m_error[f], m_errorPage.Get(static_cast<CErrorPropertyPage::Field>(f)));
    m_errorLines->clear();
    const QFontMetrics metrics = m_errorLines->fontMetrics();
    // The column starts at a share of the viewport and grows to the widest line. If the share is
    // 300 pixels and the lines measure 250 and 420, the column ends at 420 and the view can scroll
    // sideways.
    int width = m_errorLines->viewport()->width() * CErrorPropertyPage::kColumnStartPercent / 100;
    for (const std::string& line : m_errorPage.Lines()) {
        const QString text = QString::fromStdString(line);
        auto* item = new QTreeWidgetItem(m_errorLines, {text});
        item->setToolTip(0, text);  // a line cut by the column shows whole in its tip
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    m_errorLines->setColumnWidth(0, width);
}

void CAnalysisSheetView::Sync()
{
    // m_shown starts at the largest uint64_t value, so the first call counts as a change for a
    // sheet with any lower revision.
    const bool changed = m_sheet.Revision() != m_shown;
    if (changed) {
        m_shown = m_sheet.Revision();
        // removeTab does not delete the page but leaves it with the tab widget's inner parent, so
        // the page is given back to this window and hidden. Taking index 0 until none is left
        // avoids skipping pages as the indexes shift.
        while (m_tabs->count() > 0) {
            QWidget* page = m_tabs->widget(0);
            m_tabs->removeTab(0);
            page->setParent(this);
            page->hide();
        }
        for (int i = 0; i < m_sheet.PageCount(); ++i) {
            const AnalysisSheetPage page = m_sheet.Pages()[static_cast<size_t>(i)];
            // A page off the strip is not filled, but its old number stays in m_filled, so it is
            // refilled when it comes back with another revision.
            if (m_filled[page] != m_sheet.PageState(page).revision) {
                m_filled[page] = m_sheet.PageState(page).revision;
                if (page == kSheetPageRun)
                    FillRun();
                else if (page == kSheetPagePass)
                    FillPass();
                else
                    FillError();
            }
            m_tabs->addTab(m_pages[page], QString::fromStdString(m_sheet.TabTitle(i)));
        }
        // Set after the last addTab, because removing and adding tabs moves the current index by
        // itself.
        m_tabs->setCurrentIndex(m_sheet.ActiveIndex());
    }
    // Visibility is compared on every call, also when the revision stood still.
    if (!m_sheet.IsVisible()) {
        if (isVisible())
            hide();
        return;
    }
    // Must be read before show(), which makes isVisible() true.
    const bool showing = !isVisible();
    if (showing)
        show();
    // A new selection shown: the keyboard stays with the tree.
    if ((showing || changed) && m_focusBack)
        m_focusBack->setFocus();
}

void CAnalysisSheetView::closeEvent(QCloseEvent* event)
{
    // The sheet has to hear of the closing, since Sync follows the sheet's visibility and would
    // show the window again. Ignoring the event then keeps Qt from closing the widget itself.
    m_sheet.Close();
    hide();
    event->ignore();
}
