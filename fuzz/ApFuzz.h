// Helpers of the aperture fuzz targets: Gerber aperture statements read into and written from a list.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "apertures/ApMacro.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"

namespace pxfuzz {

// The macros a Gerber file defines, kept apart from the list's own (its intrinsics among them),
// as a Gerber reader keeps them.
using FileMacros = std::map<std::string, std::unique_ptr<tagAPMACRO>, std::less<>>;

// Reads "%AM...%" and "%ADD...%" blocks (line ends ignored) into the list: macro statements through
// tagAPMACRO::AddPrimitive, definitions through DefineGerberAperture.
inline void ReadGerberBlocks(std::string_view text, CApertureList& list, FileMacros& macros)
{
    std::string flat;
    flat.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            flat += c;
    size_t pos = 0;
    while (pos < flat.size()) {
        size_t open = flat.find('%', pos);
        if (open == std::string::npos)
            break;
        size_t close = flat.find('%', open + 1);
        if (close == std::string::npos)
            close = flat.size();
        std::string_view block(flat.data() + open + 1, close - open - 1);
        pos = close + 1;
        if (block.substr(0, 2) == "AM") {
            size_t star = block.find('*');
            std::string name(block.substr(2, star == std::string_view::npos ? std::string_view::npos : star - 2));
            if (!MacroNameAcceptable(name))
                continue;
            auto m = std::make_unique<tagAPMACRO>();
            m->name = name;
            while (star != std::string_view::npos) {
                size_t next = block.find('*', star + 1);
                std::string_view st =
                    block.substr(star + 1, next == std::string_view::npos ? std::string_view::npos : next - star - 1);
                if (!st.empty())
                    m->AddPrimitive(st);
                star = next;
            }
            macros[name] = std::move(m);
        } else if (block.substr(0, 3) == "ADD") {
            size_t k = 3;
            while (k < block.size() && block[k] >= '0' && block[k] <= '9')
                ++k;
            size_t comma = block.find(',', k);
            std::string_view name =
                block.substr(k, comma == std::string_view::npos ? std::string_view::npos : comma - k);
            while (!name.empty() && name.back() == '*')
                name.remove_suffix(1);
            auto it = macros.find(name);
            list.DefineGerberAperture(block, true, true, it == macros.end() ? nullptr : it->second.get());
        }
    }
}

// Collects what a definition writes: macro statement blocks and parameter blocks, as Gerber text.
class GerberText : public CGerberApOutput {
public:
    explicit GerberText(bool metric) : m_metric(metric) {}
    bool IsMetric() const override { return m_metric; }
    uint32_t GetFormatFlags() const override { return 0; }
    bool WriteParameterBlock(const std::string& block) override
    {
        text += "%" + block + "*%\n";
        return true;
    }
    bool WriteMacroDefinition(const tagAPMACRO& macro) override
    {
        text += "%AM" + macro.name + "*\n";
        macro.WriteText([&](const std::string& line) { text += line; }, nullptr, m_metric);
        text += "%\n";
        return true;
    }
    std::string text;

private:
    bool m_metric;
};

// Every defined D-code of the list as Gerber text.
inline std::string WriteGerberBlocks(const CApertureList& list)
{
    GerberText out(list.IsMetric());
    ApMacroNameList names;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (CAperture* ap = list.GetAt(d))
            ap->WriteGerberDefinition(out, d, &names, nullptr);
    return out.text;
}

}  // namespace pxfuzz
