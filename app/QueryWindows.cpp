// The query dialogs' windows beside the view and the "Choose Selection" window, for the commands.
#include "app/ExportNcWindow.h"
#include "app/PassiveQueryWindow.h"
#include "app/QueryPartWindow.h"
#include "commands/edit/ui/SelectionPickWindow.h"
#include "view/QueryDialogs.h"
#include "view/ui/QueryDialogViews.h"

namespace {

// The command frees the model right after: the window lets go of it now and goes when Qt is
// back in its loop (the close may come from one of its own buttons).
template <class View>
void CloseWindow(QDialog*& window)
{
    if (auto* view = dynamic_cast<View*>(window)) {
        view->Detach();
        view->hide();
        view->deleteLater();
    }
    window = nullptr;
}

}  // namespace

void CQtWindowDialogs::OpenQueryNet(CQueryNetDialog& dialog)
{
    CloseWindow<CQueryNetView>(m_queryNet);
    auto* view = new CQueryNetView(dialog, m_parent);
    view->show();
    m_queryNet = view;
}

void CQtWindowDialogs::CloseQueryNet() { CloseWindow<CQueryNetView>(m_queryNet); }

void CQtWindowDialogs::OpenQueryUserData(CQueryUserDataDialog& dialog)
{
    CloseWindow<CQueryUserDataView>(m_queryUserData);
    auto* view = new CQueryUserDataView(dialog, m_parent);
    view->show();
    m_queryUserData = view;
}

void CQtWindowDialogs::CloseQueryUserData() { CloseWindow<CQueryUserDataView>(m_queryUserData); }

void CQtWindowDialogs::OpenQueryPart(CQueryPartDialog& dialog)
{
    CloseWindow<CQueryPartView>(m_queryPart);
    auto* view = new CQueryPartView(dialog, m_parent);
    view->show();
    m_queryPart = view;
}

void CQtWindowDialogs::CloseQueryPart() { CloseWindow<CQueryPartView>(m_queryPart); }

void CQtWindowDialogs::OpenQueryPassive(CEPQueryDialog& dialog)
{
    CloseWindow<CPassiveQueryView>(m_queryPassive);
    auto* view = new CPassiveQueryView(dialog, m_parent);
    view->show();
    m_queryPassive = view;
}

void CQtWindowDialogs::CloseQueryPassive() { CloseWindow<CPassiveQueryView>(m_queryPassive); }

void CQtWindowDialogs::ShowQueryExtents(CQueryExtentsDialog& dialog)
{
    CQueryExtentsView view(dialog, m_parent);
    view.exec();
}

bool CQtWindowDialogs::ShowSelectionPick(CSelectionPickModel& dialog)
{
    CSelectionPickWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
