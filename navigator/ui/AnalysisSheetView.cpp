#include "navigator/ui/AnalysisSheetView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

CAnalysisSheetView::CAnalysisSheetView(CAnalysisPropertySheet& sheet, QWidget* focusBack, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_sheet(sheet), m_focusBack(focusBack)
{
    setWindowTitle(QString::fromStdString(sheet.Title()));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    static const char* const kNames[] = {"Run", "Pass", "Error"};
    for (int i = 0; i < 3; ++i) {
        // Owned by the window, not the tab strip, so a page taken off the strip lives on.
        m_pages[i] = new QWidget(this);
        m_pages[i]->setObjectName(QString::fromLatin1(kNames[i]));
        m_pages[i]->hide();
    }
}

void CAnalysisSheetView::Sync()
{
    const bool changed = m_sheet.Revision() != m_shown;
    if (changed) {
        m_shown = m_sheet.Revision();
        while (m_tabs->count() > 0) {
            QWidget* page = m_tabs->widget(0);
            m_tabs->removeTab(0);
            page->setParent(this);
            page->hide();
        }
        for (int i = 0; i < m_sheet.PageCount(); ++i)
            m_tabs->addTab(m_pages[m_sheet.Pages()[static_cast<size_t>(i)]],
                           QString::fromStdString(m_sheet.TabTitle(i)));
        m_tabs->setCurrentIndex(m_sheet.ActiveIndex());
    }
    if (!m_sheet.IsVisible()) {
        if (isVisible())
            hide();
        return;
    }
    const bool showing = !isVisible();
    if (showing)
        show();
    // A new selection shown: the keyboard stays with the tree.
    if ((showing || changed) && m_focusBack)
        m_focusBack->setFocus();
}

void CAnalysisSheetView::closeEvent(QCloseEvent* event)
{
    m_sheet.Close();
    hide();
    event->ignore();
}
