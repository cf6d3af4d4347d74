#include "appsvc/DxfBlockMap.h"

#include <algorithm>
#include <cstdlib>

void tagDXFBLOCKMAP::Resize(int n)
{
    n = std::max(0, n);
    names.resize(static_cast<std::size_t>(n));
    targets.resize(static_cast<std::size_t>(n));
}

void tagDXFBLOCKMAP::Free()
{
    names.clear();
    targets.clear();
}

void tagDXFBLOCKMAP::FreeTargets()
{
    for (auto& t : targets)
        t.clear();
}

int tagDXFBLOCKMAP::TargetCount(int index) const
{
    return index >= 0 && index < Count() ? static_cast<int>(targets[static_cast<std::size_t>(index)].size()) : 0;
}

bool tagDXFBLOCKMAP::AddTarget(int index, int dcode)
{
    if (index < 0 || index >= Count())
        return false;
    auto& t = targets[static_cast<std::size_t>(index)];
    if (std::find(t.begin(), t.end(), dcode) == t.end())
        t.push_back(dcode);
    return true;
}

int tagDXFBLOCKMAP::AddTargetByName(const std::string& name, int dcode)
{
    const int i = Find(name);
    return i >= 0 && AddTarget(i, dcode) ? 1 : 0;
}

int tagDXFBLOCKMAP::Find(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

int tagDXFBLOCKMAP::FirstTarget(const std::string& name) const
{
    const int i = Find(name);
    return i >= 0 && TargetCount(i) > 0 ? targets[static_cast<std::size_t>(i)].front() : 0;
}

bool tagDXFBLOCKMAP::IsTarget(int dcode) const
{
    for (const auto& t : targets)
        if (std::find(t.begin(), t.end(), dcode) != t.end())
            return true;
    return false;
}

void tagDXFBLOCKMAP::AutoMap()
{
    FreeTargets();
    for (int i = 0; i < Count(); ++i) {
        const std::string& n = names[static_cast<std::size_t>(i)];
        if (n.empty() || n[0] != 'D')
            continue;
        const long d = std::strtol(n.c_str() + 1, nullptr, 10);
        if (d > 0 && d <= 2147483647L)
            targets[static_cast<std::size_t>(i)].push_back(static_cast<int>(d));
    }
}
