// The "Analysis Properties" window: a tool window with the sheet's pages as tabs, following the
// toolkit-free sheet of the Analysis tree. Closing it only hides it; the sheet is kept. The pages
// show the run, pass and error the sheet names, looked up in the results each time it names a
// new one; they display only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include "analysis/AnalysisPropertyPages.h"
#include "analysis/AnalysisPropertySheet.h"

class CAnalysisResults;

class CAnalysisSheetView : public QWidget {
public:
    // focusBack: the tree that gets the keyboard focus back whenever the sheet is shown.
    CAnalysisSheetView(CAnalysisPropertySheet& sheet, CAnalysisResults& results, QWidget* focusBack,
                       QWidget* owner = nullptr);

    // Shows the pages, titles, active page and visibility of the sheet when they changed, and
    // refills a page that was given a new object.
    void Sync();
    QTabWidget& Tabs() { return *m_tabs; }
    // The page widget of a page, whether it is shown or not.
    QWidget* Page(AnalysisSheetPage page) const { return m_pages[page]; }
    // The label and the value of a field of a page (fields as the page models number them).
    QLabel* FieldLabel(AnalysisSheetPage page, int field) const;
    QLineEdit* FieldValue(AnalysisSheetPage page, int field) const;
    // The pass page's checks and the error page's description rows.
    QTreeWidget* PassTree() const { return m_passTree; }
    QTreeWidget* ErrorLines() const { return m_errorLines; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Field {
        QLabel* label = nullptr;
        QLineEdit* value = nullptr;
    };
    void FillRun();
    void FillPass();
    void FillError();
    static void ShowField(Field& f, const tagPAGEFIELD& text);

    CAnalysisPropertySheet& m_sheet;
    CAnalysisResults& m_results;
    QPointer<QWidget> m_focusBack;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_pages[3] = {};
    Field m_run[CRunPropertyPage::kFieldCount];
    Field m_pass[CPassPropertyPage::kFieldCount];
    Field m_error[CErrorPropertyPage::kFieldCount];
    QTreeWidget* m_passTree = nullptr;
    QTreeWidget* m_errorLines = nullptr;
    CRunPropertyPage m_runPage;
    CPassPropertyPage m_passPage;
    CErrorPropertyPage m_errorPage;
    uint64_t m_shown = ~uint64_t(0);
    uint64_t m_filled[3] = {~uint64_t(0), ~uint64_t(0), ~uint64_t(0)};
};
