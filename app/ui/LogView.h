// The log view of the "Log" tab: the log list's control, two columns (type, text).
#pragma once

#include <QTreeWidget>

#include "app/LogList.h"

class CLogView final : public QTreeWidget, public ILogListControl {
public:
    explicit CLogView(QWidget* parent = nullptr);

    void DeleteAllRows() override;
    void AppendRow(std::string_view typeName, int imageIndex, std::string_view text) override;
    void SizeColumns() override;
    void SetRedraw(bool on) override;
};
