// The library's one export: a PADS ASCII file into a new design domain.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/StringTable.h"
#include "libs/pads/Durnet.h"
#include "libs/pads/PadsFields.h"
#include "libs/pads/PadsParser.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace {

// Source-format code of a design read from PADS ASCII.
constexpr int HOST_FORMAT_PADS = 3;

const char* FlavourName(int flavour)
{
    switch (flavour) {
    case durnet::PL_POWERPCB:
        return "POWERPCB";
    case durnet::PL_PADS2000:
        return "PADS2000";
    case durnet::PL_PERFORM:
        return "PADSPERFORM";
    default:
        return "(Unknown)";
    }
}

// Only the first "%s" is replaced, and a format without one comes back unchanged. The path is
// inserted as plain text, so a percent sign in it is not read as a conversion.
std::string Quoted(const char* format, const char* path)
{
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

// Reads the whole file; false with errno kept when a read fails.
bool ReadAll(int fd, std::vector<char>& data)
{
    struct stat st {};
    // The size is only a hint for reserving: if fstat fails or reports 0, the loop still reads to
    // the end. The extra byte leaves room for the 0xFF that ParsePadsFile appends.
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve((std::size_t)st.st_size + 1);
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        data.insert(data.end(), chunk, chunk + n);
    }
}

std::string FormatVersion(double version)
{
    char text[64];
    // "%g" keeps six significant digits and drops trailing zeros: 9.50 gives "9.5" and 2007.0
    // gives "2007".
    std::snprintf(text, sizeof text, "%g", version);
    // "%g" follows the locale's decimal point; files and designs always use a full stop.
    for (char* p = text; *p; ++p)
        if (*p == ',')
            *p = '.';
    return text;
}

}  // namespace

bool ParsePadsFile(TList<pxdb::CPcbDomain*>& domains, const char* path)
{
    if (!path)
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    auto* domain = new pxdb::CPcbDomain(StringId(path));
    // The domain joins the list before anything is read, so a later return of false still leaves
    // it there for the caller; only a null path or a failed open adds nothing.
    domains.AddTail(domain);
    if (!domain->GetHostInfo())
        domain->SetHostInfo(new pxdb::CHostInfo);
    durnet::SetIntField(*domain->GetHostInfo(), pxdb::PropId::HostFormat, HOST_FORMAT_PADS);

    std::vector<char> data;
    const bool readOk = ReadAll(fd, data);
    close(fd);
    if (!readOk) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "", Quoted("Error reading read file '%s'.", path));
        return false;
    }
    if (data.empty()) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "", Quoted("Trouble reading file '%s'.", path));
        return false;
    }
    // Taken before the 0xFF is appended, so the length counts the file's own bytes only.
    const long long length = (long long)data.size();
    data.push_back((char)0xFF);

    // data.data() is fetched after push_back, which may move the buffer.
    durnet::CPadsParser parser(domain, StringId(path), data.data(), length);
    if (!parser.ReadHeaderSections())
        return false;
    // The result is held until the end, so flavour, version and error count are recorded even when
    // the body fails.
    const bool body = parser.ParseBody();
    pxdb::CHostInfo* host = domain->GetHostInfo();
    durnet::SetStrField(*host, pxdb::PropId::HostSoftware, StringId(FlavourName(parser.Flavour())));
    durnet::SetStrField(*host, pxdb::PropId::HostSoftwareVersion, StringId(FormatVersion(parser.Version())));
    const int errors = parser.ErrorCount();
    if (errors == 0)
        domain->AddLogEntry(StringId("No Errors found."));
    else if (errors == 1)
        domain->AddLogEntry(StringId("1 Error encountered."));
    else
        domain->AddLogEntry(StringId(std::to_string(errors) + " Errors encountered."));
    return body;
}
