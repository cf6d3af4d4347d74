// The "Analysis Properties" window: a tool window with the sheet's pages as tabs, following the
// toolkit-free sheet of the Analysis tree. Closing it only hides it; the sheet is kept.
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include "analysis/AnalysisPropertySheet.h"

class CAnalysisSheetView : public QWidget {
public:
    // focusBack: the tree that gets the keyboard focus back whenever the sheet is shown.
    CAnalysisSheetView(CAnalysisPropertySheet& sheet, QWidget* focusBack, QWidget* owner = nullptr);

    // Shows the pages, titles, active page and visibility of the sheet when they changed.
    void Sync();
    QTabWidget& Tabs() { return *m_tabs; }
    // The page widget of a page, whether it is shown or not.
    QWidget* Page(AnalysisSheetPage page) const { return m_pages[page]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CAnalysisPropertySheet& m_sheet;
    QPointer<QWidget> m_focusBack;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_pages[3] = {};
    uint64_t m_shown = ~uint64_t(0);
};
