/*
 * Cuts a path down to its bare file name and turns blanks into underscores, for use as a step
 * name.
 */
#include "io/export/StepName.h"

#include <algorithm>
#include <cctype>

std::string MakeStepName(std::string_view path, bool lowered)
{
    // Stored designs may carry Windows folders.
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".top" stays whole, while "a.b.pcb" loses only ".pcb".
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    std::string out(name);
    std::replace(out.begin(), out.end(), ' ', '_');
    if (lowered)
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
