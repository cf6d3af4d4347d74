// The README's "Not built here" list: what the program leaves out, each with its reason. The walks
// over the menu and the keyword table take their only exceptions from it, so that the list and
// the code cannot drift apart.
#pragma once

#include <fstream>
#include <map>
#include <string>

namespace pxtest {

struct NotBuiltHere {
    std::map<int, std::string> menuItems;  // identifier -> reason: "Menu > Item (id)"
    std::map<std::string, std::string> keywords;  // "KEYWORD" or "BLOCK/KEYWORD" -> reason
    bool found = false;  // the section was there
};

// The rows of the table under "### Not built here": `| item | reason |`, the item a menu path
// ending in its identifier in parentheses, or keyword lines each in back quotes.
// readme: the README.md of the tree (the tests pass PRADELIX_TEST_DATA "/../../README.md").
inline NotBuiltHere ReadNotBuiltHere(const std::string& readme)
{
    NotBuiltHere list;
    std::ifstream in(readme);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            inside = line.find("Not built here") != std::string::npos;
            list.found = list.found || inside;
            continue;
        }
        if (!inside || line.rfind("| ", 0) != 0)
            continue;
        const std::size_t bar = line.find(" | ", 2);
        if (bar == std::string::npos)
            continue;
        const std::string item = line.substr(2, bar - 2);
        std::string reason = line.substr(bar + 3);
        if (const std::size_t end = reason.rfind(" |"); end != std::string::npos)
            reason.erase(end);
        if (item.size() > 2 && item.front() == '`') {
            // One or more keyword lines, each in back quotes.
            for (std::size_t a = item.find('`'); a != std::string::npos; a = item.find('`', a + 1)) {
                const std::size_t b = item.find('`', a + 1);
                if (b == std::string::npos)
                    break;
                list.keywords[item.substr(a + 1, b - a - 1)] = reason;
                a = b;
            }
        } else if (!item.empty() && item.back() == ')') {
            const std::size_t open = item.rfind('(');
            if (open != std::string::npos)
                list.menuItems[std::stoi(item.substr(open + 1))] = reason;
        }
    }
    return list;
}

}  // namespace pxtest
