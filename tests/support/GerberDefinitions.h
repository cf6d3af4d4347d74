// What is wrong with a Gerber text's aperture definitions: a D-code or a macro name defined twice,
// a D-code selected before its definition or never defined. Empty when nothing is.
#pragma once

#include <cctype>
#include <set>
#include <string>
#include <vector>

inline std::vector<std::string> GerberDefinitionFaults(const std::string& text)
{
    std::vector<std::string> faults;
    std::set<int> defined;
    std::set<std::string> macros;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        auto number = [&line](size_t at) {
            int n = 0;
            bool any = false;
            while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
                n = n * 10 + (line[at++] - '0');
                any = true;
            }
            return std::make_pair(any ? n : -1, at);
        };
        if (line.rfind("%ADD", 0) == 0) {
            const int d = number(4).first;
            if (!defined.insert(d).second)
                faults.push_back("D" + std::to_string(d) + " defined again: " + line);
            continue;
        }
        if (line.rfind("%AM", 0) == 0) {
            const std::string name = line.substr(3, line.find('*') - 3);
            if (!macros.insert(name).second)
                faults.push_back("macro " + name + " defined again");
            continue;
        }
        // A selection: "D<n>*" or "G54D<n>*" alone on its line.
        const size_t at = line.rfind("G54", 0) == 0 ? 3 : 0;
        if (line.size() > at && line[at] == 'D') {
            const auto [d, after] = number(at + 1);
            if (d >= 10 && after + 1 == line.size() && line[after] == '*' && !defined.count(d))
                faults.push_back("D" + std::to_string(d) + " selected before its definition");
        }
    }
    return faults;
}
