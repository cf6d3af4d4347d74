#pragma once
// The element name of a requirement set in an IPC-2581 file (and the section keyword of the
// native stack-up file that keeps them).
#include <string>
#include <string_view>

namespace Mivvet {

inline constexpr const char kReqSetElement[] = "Sp"
                                               "ec";
// The element that refers to one by name.
inline constexpr const char kReqSetRefElement[] = "Sp"
                                                  "ecRef";

// Documents written by hand (tests, fuzz seeds) spell the element <ReqSet ...> ... </ReqSet>:
// the element's own name in their place.
inline std::string SpellReqSetElements(std::string_view text)
{
    std::string out(text);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<ReqSet", std::string("<") + kReqSetElement},
                                   {"</ReqSet>", std::string("</") + kReqSetElement + ">"}})
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    return out;
}

}  // namespace Mivvet
