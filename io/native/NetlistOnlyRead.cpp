// The netlist-only read of a design file: the whole file into the side design (its nets are what
// the caller takes), without the lock of an opened design.
#include "io/native/NetlistOnlyRead.h"

#include <fstream>
#include <sstream>

#include "appsvc/LogList.h"
#include "io/native/DesignFile.h"

int ReadDesignFileNetsOnly(CDesignFileContext& ctx, const std::string& path, bool logSections)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        AddLogLine("Can't open " + path, LOG_ERROR);
        return 0;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    if (logSections)
        for (std::size_t at = 0; (at = body.find("\n$", at)) != std::string::npos; ++at) {
            const std::size_t end = body.find_first_of("\r\n\t ", at + 2);
            const std::string name = body.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
            if (!name.empty() && name != "End")
                AddLogLine("Loading \"" + name + "\" section.", LOG_INFORMATION);
        }
    const int ok = ReadDesignText(ctx, std::move(body), path);
    if (ok && logSections)
        AddLogLine(path + ": Read nets - Successful.", LOG_INFORMATION);
    return ok;
}
