// The user-interface port of the window: the engine's questions become Qt dialogs (message boxes,
// the file picker, the string and list dialogs, the palette picker); its prompt line, progress and
// busy state go through the status-bar services to the window's status bar.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UiPort.h"

class QMenu;
class QWidget;

// A filter of the engine's file dialogs ("Gerber Files(*.gbr;*.pho)\n*.gbr;*.pho\nAll Files(*.*)\n
// *.*\n\n": pairs of a shown text and its patterns) as Qt's name filters ("Gerber Files (*.gbr
// *.pho)", "All Files (*)"). An empty filter gives none.
std::vector<QString> QtNameFilters(std::string_view filter);

// Fills a menu with the request's entries: each action carries its identifier as its data, radio
// marks sit in one exclusive group per run of radio entries, sub-menus become QMenus.
void FillQtPopupMenu(QMenu& menu, const std::vector<PopupMenuEntry>& entries);
// The identifier of the triggered action; 0 for none.
int QtPopupMenuChoice(const class QAction* action);

class CQtUiPort final : public IUiPort {
public:
    // The dialogs open over the parent.
    explicit CQtUiPort(QWidget* parent);
    ~CQtUiPort() override;

    MessageReply MessageBox(const MessageRequest& request) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    FileDialogReply FileDialogEx(const FileDialogRequest& request) override;
    std::optional<std::string> StringDialog(const StringDialogRequest& request) override;
    std::optional<std::vector<int>> ListDialog(const ListDialogRequest& request) override;
    std::optional<int> PickColor(const ColorPickRequest& request) override;
    int PopupMenu(const PopupMenuRequest& request) override;
    void SetPromptTitle(std::string_view title) override;
    void SetPromptText(std::string_view text) override;
    void ProgressBegin(std::string_view caption) override;
    void ProgressSetCaption(std::string_view caption) override;
    void ProgressSet(int percent) override;
    void ProgressEnd() override;
    void SetBusy(bool on, bool blink) override;

private:
    QWidget* m_parent;
    std::string m_promptTitle;
    std::intptr_t m_progress = 0;
    bool m_progressOpen = false;
};
