// The log view of the "Log" tab: the log list's control, two columns ("Type" with the type's icon,
// "Details"), a pop-up menu to copy, save and filter the entries, and the function keys passed on
// to the hot keys so that they work while the log has the focus.
#pragma once

#include <QTreeWidget>
#include <string>

#include "appsvc/LogList.h"

class CLogView final : public QTreeWidget, public ILogListControl {
public:
    explicit CLogView(QWidget* parent = nullptr);

    void DeleteAllRows() override;
    void AppendRow(std::string_view typeName, int imageIndex, std::string_view text) override;
    void SizeColumns() override;
    void SetRedraw(bool on) override;

    // The pop-up menu's commands, in menu order.
    enum class MenuCommand { Copy, SaveLog, HideInformation };
    void RunMenuCommand(MenuCommand command);
    // The text "Copy to Clipboard" puts there: the selected rows in list order, or every row when
    // none is selected; each "<type> : <details>" and CR LF.
    std::string CopyText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowMenu(const QPoint& at);
};
