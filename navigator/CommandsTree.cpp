// The Commands tab's tree: reading and writing My Commands, the menu and macro branches, and the
// user's changes.
#include "navigator/CommandsTree.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "appsvc/LogList.h"
#include "appsvc/UserMenu.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

constexpr int kImageBranch = 0;
// AddBranch gives this image to the branch it makes; branches from the file, the menu and the
// three roots take kImageBranch.
constexpr int kImageNewBranch = 1;
constexpr int kImageItem = 3;
// A line longer than any label and name together is no My Commands line.
constexpr size_t kMaxCommandsLine = 1024;
// What an item runs: a command's or a macro's name.
constexpr size_t kMaxCommandName = 260;

// The node has no place in the tree yet; Append or Drop sets its parent.
std::unique_ptr<tagCMDNODE> Node(std::string label, bool branch, CommandsRoot root, int image)
{
    auto n = std::make_unique<tagCMDNODE>();
    n->label = std::move(label);
    n->branch = branch;
    n->root = root;
    n->image = image;
    return n;
}

// The returned pointer stays good while siblings are added, because a growing vector moves the
// unique_ptrs and not the nodes they own.
tagCMDNODE* Append(tagCMDNODE& parent, std::unique_ptr<tagCMDNODE> child)
{
    child->parent = &parent;
    parent.children.push_back(std::move(child));
    return parent.children.back().get();
}

// The text between the first double quote (from `from`) and the next; false when unclosed.
bool Quoted(std::string_view line, size_t from, std::string& label, size_t& after)
{
    // For the line "Zoom In" ViewZoom with its quotes and from 0, open is 0, close is 8, the label
    // is the 7 characters between and after is 9. Both outputs stay untouched on failure.
    const size_t open = line.find('"', from);
    if (open == std::string_view::npos)
        return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos)
        return false;
    label = std::string(line.substr(open + 1, close - open - 1));
    after = close + 1;
    return true;
}

// An overlong label costs a warning and its tail, not the entry: the load goes on with the cut
// text.
std::string Bounded(std::string label, size_t most, int lineNumber)
{
    if (label.size() > most) {
        AddLogLine(kMyCommandsFile + std::string(" line ") + std::to_string(lineNumber) + ": label of " +
                       std::to_string(label.size()) + " characters cut to " + std::to_string(most) + ".",
                   LOG_WARNING);
        label.resize(most);
    }
    return label;
}

bool Runnable(int command) { return command >= kFirstRunnableCommand && command <= kLastRunnableCommand; }

// Climbs the parent links starting at the node itself, so a node counts as within itself.
bool Within(const tagCMDNODE* node, const tagCMDNODE* ancestor)
{
    for (; node; node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

// Writes the text that LoadMyCommands reads: a Branch line, the children one tab deeper, then End
// at the branch's own indent. Labels are cut to the limits the reader applies, so a file written
// here raises no label warning on loading.
void WriteBranch(ICommandsTreeHost* host, const tagCMDNODE& branch, int level, std::string& out)
{
    const std::string tabs(static_cast<size_t>(level), '\t');
    out += tabs + "Branch \"" + branch.label.substr(0, kMaxCommandBranchLabel) + "\"\r\n";
    for (const auto& c : branch.children) {
        if (!c->children.empty()) {
            WriteBranch(host, *c, level + 1, out);
            continue;
        }
        std::string name;
        // Same three outcomes as Resolve. An unresolved name is written back as it was read, so
        // saving while its macro is not loaded does not lose it.
        if (!c->macro.empty())
            name = c->macro;
        else if (!c->unresolved.empty())
            name = c->unresolved;
        else if (c->command >= 0 && host)
            name = host->CommandName(c->command);
        // An item with nothing to run still needs a name in the file; Resolve reads this word back
        // as no command.
        if (name.empty())
            name = kNotAssigned;
        out += tabs + "\t\"" + c->label.substr(0, kMaxCommandLabel) + "\" " + name + "\r\n";
    }
    out += tabs + "End\r\n";
}

}  // namespace

ICommandsTreeHost::~ICommandsTreeHost() = default;

// A root has depth 0 and its direct children 1, so adding below a node is allowed while Depth() +
// 1 is at most kMaxCommandDepth.
int tagCMDNODE::Depth() const
{
    int d = 0;
    for (const tagCMDNODE* p = parent; p; p = p->parent)
        ++d;
    return d;
}

// Makes the three roots, empty until Fill. The host may be null, which the methods check, but
// otherwise must outlive its use here, since just the pointer is kept.
CCommandsTree::CCommandsTree(ICommandsTreeHost* host)
    : m_host(host),
      m_mine(Node("My Commands", true, CommandsRoot::Mine, kImageBranch)),
      m_system(Node("System Commands", true, CommandsRoot::System, kImageBranch)),
      m_macros(Node("Macros", true, CommandsRoot::Macros, kImageBranch))
{
}

void CCommandsTree::Fill(const CMenuModel* menu)
{
    FillSystemCommands(menu);
    RefreshMacros();
    LoadMyCommandsFile();
}

// Rebuilds the branch from nothing, so node pointers into it from before the call are dead
// afterwards, also when the menu is null.
void CCommandsTree::FillSystemCommands(const CMenuModel* menu)
{
    m_system->children.clear();
    if (!menu)
        return;
    // A static member of a local struct can call itself by name, which a lambda cannot. The level
    // equals the Depth() of the nodes it adds, hence the start at 1.
    struct Walk {
        static void Items(ICommandsTreeHost* host, const CMenuModel& m, tagCMDNODE& parent, int level)
        {
            // A menu that nests past the depth that a tree shows is cut there.
            if (level > kMaxCommandDepth)
                return;
            for (const CMenuModel::Item& item : m.items) {
                if (item.separator)
                    continue;
                std::string text;
                for (char ch : item.text)
                    if (ch != '&')
                        text += ch;
                // Drops the shortcut text after the tab: "&Open\tCtrl+O" becomes "Open". Without a
                // tab, find gives npos and the whole text stays.
                text = text.substr(0, text.find('\t'));
                // The comparison needs the cleaned text, and it applies at each level of the menu,
                // not just the top one.
                if (text == "Recent File" || text == "Help" || text == "User")
                    continue;
                if (item.sub) {
                    tagCMDNODE* sub = Append(parent, Node(text, true, CommandsRoot::System, kImageBranch));
                    Items(host, *item.sub, *sub, level + 1);
                    continue;
                }
                // Menu ids are the host's business; an item it maps to a negative number, or any
                // item when there is no host, is left out.
                const int command = host ? host->MenuCommand(item.id) : -1;
                if (command < 0)
                    continue;
                tagCMDNODE* n = Append(parent, Node(text, false, CommandsRoot::System, kImageItem));
                n->command = command;
            }
        }
    };
    Walk::Items(m_host, *menu, *m_system, 1);
}

void CCommandsTree::RefreshMacros()
{
    m_macros->children.clear();
    if (!m_host)
        return;
    // Remembers the load count these names belong to, which RefreshMacrosAfterLoad compares with
    // the current one.
    m_macroLoads = m_host->MacroLoads();
    for (const std::string& name : m_host->MacroNames()) {
        tagCMDNODE* n = Append(*m_macros, Node(name, false, CommandsRoot::Macros, kImageItem));
        n->macro = name;
    }
}

// Cheap to call often: the branch is rebuilt, and its old nodes destroyed, only when the host's
// load count has moved. True tells the caller that the branch is new.
bool CCommandsTree::RefreshMacrosAfterLoad()
{
    if (!m_host || m_host->MacroLoads() == m_macroLoads)
        return false;
    RefreshMacros();
    return true;
}

// Leaves at most one of command, macro and unresolved set. Commands are tried before macros, so a
// command wins when both have the name.
void CCommandsTree::Resolve(tagCMDNODE& item, std::string_view name)
{
    item.command = -1;
    item.macro.clear();
    item.unresolved.clear();
    if (name.empty() || name == kNotAssigned)
        return;
    if (m_host) {
        const int command = m_host->FindCommand(name);
        if (command >= 0) {
            item.command = command;
            return;
        }
        for (const std::string& m : m_host->MacroNames()) {
            // Macro names match without regard to case, and the item takes the host's spelling.
            // The casts matter because tolower is undefined for negative char values; the size
            // test keeps std::equal inside the shorter name.
            if (m.size() == name.size() &&
                std::equal(m.begin(), m.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                item.macro = m;
                return;
            }
        }
    }
    // Kept so that Run can look the name up again and saving can write it back.
    item.unresolved = std::string(name);
}

// False means the text is not a My Commands file and the tree was not touched. A fault further
// down still gives true, because the entries before it stay in the tree.
bool CCommandsTree::LoadMyCommands(std::string_view text)
{
    std::vector<std::string_view> lines;
    // CR LF counts as one line end and a lone CR or LF as one too. Blank lines are kept as empty
    // views so that the line numbers in the log match the file. The views point into the caller's
    // text.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    // The first line stands for the root, which exists already, so its label is not read and the
    // loop starts at the second line.
    if (lines.empty() || lines[0].substr(0, 6) != "Branch")
        return false;
    const auto fault = [](int line, const std::string& why, int kept) {
        AddLogLine(kMyCommandsFile + std::string(" line ") + std::to_string(line) + ": " + why + "; the " +
                       std::to_string(kept) + " entries before it were loaded, the rest of the file was not.",
                   LOG_ERROR);
    };
    tagCMDNODE* current = m_mine.get();
    int depth = 0, kept = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        std::string_view line = lines[i];
        if (line.size() > kMaxCommandsLine) {
            fault(number, "line longer than " + std::to_string(kMaxCommandsLine) + " characters", kept);
            return true;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        // Counts leading tabs only as a check against absurd input; nesting comes from the Branch
        // and End lines, so wrong indentation within the limit does no harm.
        const size_t tabs = line.find_first_not_of('\t');
        if (tabs > static_cast<size_t>(kMaxCommandDepth)) {
            fault(number, "indented by more than " + std::to_string(kMaxCommandDepth) + " tabs", kept);
            return true;
        }
        line = line.substr(first);
        if (line.substr(0, 6) == "Branch") {
            std::string label;
            size_t after = 0;
            // Searches from 6 to pass the word Branch itself.
            if (!Quoted(line, 6, label, after)) {
                fault(number, "branch label without its closing quote", kept);
                return true;
            }
            if (depth + 1 > kMaxCommandDepth) {
                fault(number, "branches nested deeper than " + std::to_string(kMaxCommandDepth), kept);
                return true;
            }
            current = Append(*current, Node(Bounded(label, kMaxCommandBranchLabel, number), true, CommandsRoot::Mine,
                                            kImageBranch));
            ++depth;
            ++kept;
        } else if (line.substr(0, 3) == "End") {
            // Ends the load here, so whatever follows the root's End is ignored.
            if (!current->parent)
                return true;  // the root's End
            current = current->parent;
            --depth;
        } else {
            std::string label;
            size_t after = 0;
            // Quoted accepts a quote anywhere in the line, so the last test is what insists that
            // the label comes first.
            if (line.empty() || !Quoted(line, 0, label, after) || line.find('"') != 0) {
                fault(number, "item without a quoted label", kept);
                return true;
            }
            std::string_view name = line.substr(after);
            // With only blanks left, find_first_not_of gives npos and min turns that into the
            // whole size, leaving an empty name that Resolve takes as not assigned.
            name.remove_prefix(std::min(name.size(), name.find_first_not_of(" \t")));
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            if (depth + 1 > kMaxCommandDepth) {
                fault(number, "items nested deeper than " + std::to_string(kMaxCommandDepth), kept);
                return true;
            }
            if (name.size() > kMaxCommandName) {
                fault(number, "a name longer than " + std::to_string(kMaxCommandName) + " characters", kept);
                return true;
            }
            tagCMDNODE* item =
                Append(*current, Node(Bounded(label, kMaxCommandLabel, number), false, CommandsRoot::Mine, kImageItem));
            Resolve(*item, name);
            ++kept;
        }
    }
    // Reached when the lines run out before the root's End. The branches still open keep what they
    // have, so this is a warning and not an error.
    if (current != m_mine.get())
        AddLogLine(kMyCommandsFile + std::string(": the file ends inside a branch; its ") + std::to_string(kept) +
                       " entries were loaded.",
                   LOG_WARNING);
    return true;
}

std::string CCommandsTree::MyCommandsPath() { return ApplicationDataFolder() + "/" + kMyCommandsFile; }

bool CCommandsTree::LoadMyCommandsFile()
{
    std::ifstream in(MyCommandsPath(), std::ios::binary);
    if (!in)
        return false;
    // A favourites file is small; one far larger is no My Commands file.
    constexpr std::streamsize kMost = 16 << 20;
    std::string text;
    // One byte more than the limit is asked for, which tells a file of exactly 16 MB from a larger
    // one. gcount then gives the true length, as a shorter file ends the read early.
    text.resize(static_cast<size_t>(kMost) + 1);
    in.read(text.data(), kMost + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kMost)) {
        AddLogLine(std::string(kMyCommandsFile) + " is larger than 16 MB: only its first 16 MB were read.", LOG_WARNING);
        text.resize(static_cast<size_t>(kMost));
    }
    return LoadMyCommands(text);
}

std::string CCommandsTree::MyCommandsText() const
{
    std::string out;
    WriteBranch(m_host, *m_mine, 0, out);
    return out;
}

// The steps stop at the first failure, so Commit runs only after a complete write.
bool CCommandsTree::SaveMyCommands() const
{
    const std::string path = MyCommandsPath();
    CAtomicFile file;
    if (!file.Open(path) || !file.Write(MyCommandsText()) || !file.Commit()) {
        AddLogLine("Could not save " + path + ": " + file.Error(), LOG_ERROR);
        return false;
    }
    return true;
}

// False when there is no host, for a branch, and for an item whose name leads to nothing runnable.
bool CCommandsTree::Run(const tagCMDNODE& node)
{
    ICommandsTreeHost* host = m_host;
    if (!host || node.branch)
        return false;
    // A copy, because running a macro may rebuild the tree: the reference passed to RunMacro must
    // not depend on the node still existing.
    std::string macro = node.macro;
    int command = node.command;
    if (macro.empty() && command < 0 && !node.unresolved.empty()) {
        // A name that was not loaded when the file was read may be now.
        tagCMDNODE probe;
        // Resolves into a scratch node, since the tree's own node is const here; its unresolved
        // name stays and is looked up again on the next run.
        Resolve(probe, node.unresolved);
        macro = probe.macro;
        command = probe.command;
    }
    if (!macro.empty()) {
        host->RunMacro(macro);
        return true;
    }
    // A command found by name can still lie outside the runnable range, and then nothing runs.
    if (Runnable(command)) {
        host->RunCommand(command);
        return true;
    }
    return false;
}

// Places a copy in My Commands: at the end of a branch, or right after an item. An item from My
// Commands is moved, so the dragged reference is dead after the call; one from the other roots
// stays where it is. Gives the new node, or null when refused.
tagCMDNODE* CCommandsTree::Drop(const tagCMDNODE& dragged, tagCMDNODE& target)
{
    if (!target.IsMine() || dragged.branch || (dragged.command < 0 && dragged.macro.empty() && dragged.unresolved.empty()))
        return nullptr;
    // Refuses an item dropped on itself, where the target would be erased along with the dragged
    // node.
    if (Within(&target, &dragged))
        return nullptr;
    tagCMDNODE* parent = target.branch ? &target : target.parent;
    if (!parent || parent->Depth() + 1 > kMaxCommandDepth)
        return nullptr;
    auto copy = Node(dragged.label.substr(0, kMaxCommandLabel), false, CommandsRoot::Mine, dragged.image);
    copy->command = dragged.command;
    copy->macro = dragged.macro;
    copy->unresolved = dragged.unresolved;
    copy->parent = parent;
    auto& siblings = parent->children;
    auto at = siblings.end();
    if (!target.branch)
        at = std::next(std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &target; }));
    tagCMDNODE* placed = siblings.insert(at, std::move(copy))->get();
    // The old node goes after the copy is in, and is found by address, not by content. Dragging A
    // onto B in A, B, C gives A, B, A, C and then B, A, C.
    if (dragged.IsMine() && dragged.parent) {
        auto& from = dragged.parent->children;
        from.erase(std::find_if(from.begin(), from.end(), [&](const auto& c) { return c.get() == &dragged; }));
    }
    SaveMyCommands();
    return placed;
}

// Destroys the node with everything below it, so the caller's reference is dead when this gives
// true. The root has no parent and cannot be deleted.
bool CCommandsTree::Delete(tagCMDNODE& node)
{
    if (!node.IsMine() || !node.parent)
        return false;
    auto& siblings = node.parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &node; }));
    SaveMyCommands();
    return true;
}

bool CCommandsTree::Rename(tagCMDNODE& node, std::string_view label)
{
    if (!node.IsMine())
        return false;
    // A label is one line of the file: no quotes or line ends inside it.
    std::string clean;
    for (char c : label)
        if (c != '"' && c != '\r' && c != '\n')
            clean += c;
    // The limit applies after the filtering, so removed characters do not use up any of it.
    const size_t most = node.branch || !node.children.empty() ? kMaxCommandBranchLabel : kMaxCommandLabel;
    node.label = clean.substr(0, most);
    SaveMyCommands();
    return true;
}

// The new node would sit one level below the branch, hence the + 1. A failed save is logged but
// does not undo the change, here as in Drop, Delete and Rename.
tagCMDNODE* CCommandsTree::AddBranch(tagCMDNODE& branch)
{
    if (!branch.IsMine() || !branch.branch || branch.Depth() + 1 > kMaxCommandDepth)
        return nullptr;
    tagCMDNODE* n = Append(branch, Node("New Branch", true, CommandsRoot::Mine, kImageNewBranch));
    SaveMyCommands();
    return n;
}
