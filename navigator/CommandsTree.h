#pragma once
// The navigator's Commands tab without the toolkit: "My Commands" (the user's tree of favourite
// commands and macros, kept in MyCommands.txt in the data folder), "System Commands" (the main
// window's menu) and "Macros" (the macros in the store). The view shows the nodes and passes the
// user's double clicks, drops, deletes and renames here.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CMenuModel;

// What the tree needs from the program: the named commands, where a menu identifier goes, running
// a command or a macro, and the macros loaded. The main window hands it to the tree; without one
// nothing resolves and nothing runs.
class ICommandsTreeHost {
public:
    virtual ~ICommandsTreeHost();
    // The command number of a named command (case ignored, a leading "." ignored); -1 for none.
    virtual int FindCommand(std::string_view name) = 0;
    // The name of a command number; empty for none.
    virtual std::string CommandName(int command) = 0;
    // The dispatcher number a menu identifier runs; -1 when it runs none.
    virtual int MenuCommand(int menuId) = 0;
    virtual void RunCommand(int command) = 0;
    // Ends the interactive command in progress and runs the stored macro of that name.
    virtual void RunMacro(const std::string& name) = 0;
    virtual std::vector<std::string> MacroNames() = 0;
    // Changes whenever the store has loaded a macro file (or text); 0 for a store that never does.
    virtual unsigned MacroLoads() { return 0; }
};

constexpr size_t kMaxCommandLabel = 99;  // an item's label
constexpr size_t kMaxCommandBranchLabel = 259;  // a branch's label
constexpr int kMaxCommandDepth = 16;  // tabs of indentation, nesting levels below the root
constexpr int kFirstRunnableCommand = 500;
constexpr int kLastRunnableCommand = 3198;
constexpr const char* kMyCommandsFile = "MyCommands.txt";
constexpr const char* kNotAssigned = "<NotAssigned>";

enum class CommandsRoot { Mine, System, Macros };

struct tagCMDNODE {
    std::string label;
    bool branch = false;  // a root, a menu, or a branch of My Commands
    int command = -1;  // the dispatcher number it runs; -1 none
    std::string macro;  // the macro it runs (by name: an index would move when the store changes)
    // A My Commands item whose name named nothing when it was read keeps the name: it runs
    // nothing until that name resolves, and it is written back as it was read.
    std::string unresolved;
    int image = 3;
    CommandsRoot root = CommandsRoot::Mine;
    tagCMDNODE* parent = nullptr;
    std::vector<std::unique_ptr<tagCMDNODE>> children;

    bool IsMine() const { return root == CommandsRoot::Mine; }
    int Depth() const;
};

class CCommandsTree {
public:
    explicit CCommandsTree(ICommandsTreeHost* host = nullptr);
    void SetHost(ICommandsTreeHost* host) { m_host = host; }

    // The three roots, each filled: the menu's items, the store's macros, the My Commands file of
    // the data folder.
    void Fill(const CMenuModel* menu);
    void FillSystemCommands(const CMenuModel* menu);
    void RefreshMacros();
    // The Macros branch rebuilt when the store has loaded since it was last filled; true then.
    bool RefreshMacrosAfterLoad();
    // Reads the My Commands text under the root: what precedes a fault is kept and the fault is
    // logged. False when the text is no My Commands file (its first line no Branch line).
    bool LoadMyCommands(std::string_view text);
    bool LoadMyCommandsFile();
    std::string MyCommandsText() const;
    // Written whole or not at all: a failed write keeps the old file (logged).
    bool SaveMyCommands() const;
    static std::string MyCommandsPath();

    tagCMDNODE& Mine() { return *m_mine; }
    tagCMDNODE& System() { return *m_system; }
    tagCMDNODE& Macros() { return *m_macros; }

    // A double click: runs the item's command or macro; a branch or an unresolved item runs
    // nothing. False when nothing ran.
    bool Run(const tagCMDNODE& node);
    // Drops the item on a My Commands node: after a command item, into a branch as its last
    // child. A My Commands item moves, the others are copied. False (the view beeps) for a
    // dragged branch, a target outside My Commands, or a drop onto itself or below itself.
    tagCMDNODE* Drop(const tagCMDNODE& dragged, tagCMDNODE& target);
    // The Delete key: a My Commands item with a parent goes with its subtree; saves.
    bool Delete(tagCMDNODE& node);
    // A new label for a My Commands item (bounded like the file's); saves.
    bool Rename(tagCMDNODE& node, std::string_view label);
    // "Add Branch": a "New Branch" as the branch's last child; saves.
    tagCMDNODE* AddBranch(tagCMDNODE& branch);

private:
    void Resolve(tagCMDNODE& item, std::string_view name);
    ICommandsTreeHost* m_host = nullptr;
    std::unique_ptr<tagCMDNODE> m_mine, m_system, m_macros;
    unsigned m_macroLoads = 0;  // the store's loads the Macros branch shows
};
