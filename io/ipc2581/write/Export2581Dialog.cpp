/*
 * Holds the state behind the export options dialog: it loads the choices from the application
 * settings, keeps the mode and section lists in step with the format revision, and stores the
 * choices when OK is accepted. The sections array keeps a row of flags per mode, while sectionList
 * is the visible, checkable extract for the current mode. Since refilling that list discards its
 * ticks, they are copied back into the array before a change of version or mode.
 * StoredIpc2581Options reuses the loading to build export options without showing anything.
 */
#include "io/ipc2581/write/Export2581Dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "model/Dimensions.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr std::size_t kSectionBytes = kIpc2581SectionCount;

// The order of the entries matters: the first one becomes the selection after a change of version.
// B1 modes have no level after a slash, the older ones do.
const std::vector<std::string>& ModesOfRevision(int revision)
{
    static const std::vector<std::string> early = {"FULL/1", "DESIGN/3", "FABRICATION/1", "FABRICATION/2",
                                                   "FABRICATION/3"};
    static const std::vector<std::string> b = {"USERDEF/1", "DESIGN/3", "FABRICATION/1", "FABRICATION/2",
                                               "FABRICATION/3"};
    static const std::vector<std::string> b1 = {"USERDEF", "BOM", "STACKUP", "FABRICATION", "ASSEMBLY", "TEST",
                                                "STENCIL"};
    if (revision == IPC2581_REV_B1)
        return b1;
    return revision == IPC2581_REV_B ? b : early;
}

bool BeginsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               // tolower needs a value in the range of unsigned char; passing a negative plain
               // char would be undefined.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string OptionalSectionsEntry(int mode) { return std::string(FunctionModeName(mode)) + " Optional Sections"; }

std::string SectionBytesText(const Ipc2581Sections& flags)
{
    std::string out;
    // Two hexadecimal digits and the terminating zero.
    char pair[3];
    for (bool f : flags) {
        std::snprintf(pair, sizeof pair, "%02X", f ? 1 : 0);
        out += pair;
    }
    return out;
}

// All or nothing: flags changes only when the length fits and every digit is valid. This lets the
// constructor keep its defaults when the setting is absent or damaged.
bool ParseSectionBytesText(std::string_view text, Ipc2581Sections& flags)
{
    if (text.size() != 2 * kSectionBytes)
        return false;
    Ipc2581Sections read{};
    for (std::size_t i = 0; i < kSectionBytes; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // Any byte other than zero switches the section on: "1F" is 1 * 16 + 15 = 31, hence true.
        read[i] = (hi * 16 + lo) != 0;
    }
    flags = read;
    return true;
}

CIpc2581Options StoredIpc2581Options()
{
    // Constructing the dialog object loads the settings, so these options follow the same defaults
    // and required sections as the dialog does.
    const CExport2581Dlg d;
    const int mode = d.Mode();
    uint8_t flags[kIpc2581SectionCount];
    for (int i = 0; i < kIpc2581SectionCount; ++i)
        flags[i] = d.sections[static_cast<std::size_t>(mode)][static_cast<std::size_t>(i)] ? 1 : 0;
    const std::size_t slash = d.modeText.find('/');
    // The level is the number after the slash: "FABRICATION/2" gives 2, while "BOM" has no slash
    // and gives 0.
    const int level = slash == std::string::npos ? 0 : std::atoi(d.modeText.c_str() + slash + 1);
    return CIpc2581Options::Make(d.metric != 0, d.formatVersion, d.ModeName(), level, flags, d.comment);
}

CExport2581Dlg::CExport2581Dlg()
{
    const CSettingsFile& s = AppSettings();
    metric = s.GetInt(kIpc2581Section, "Metric", 0) != 0 ? 1 : 0;
    compact = s.GetInt(kIpc2581Section, "CompressFile", 0) != 0;
    formatVersion = s.GetString(kIpc2581Section, "FormatVersion", "Revision B");
    const int revision = Revision();
    const char* defaultMode = revision >= IPC2581_REV_B ? "USERDEF" : "FULL";
    const std::string mode = s.GetString(kIpc2581Section, "FunctionMode", defaultMode);
    level = s.GetInt(kIpc2581Section, "FunctionLevel", 1);
    // Builds the text in the form the mode list uses, "USERDEF" for B1 and "USERDEF/1" for older
    // revisions, so that FillModeList can find it.
    if (revision == IPC2581_REV_B1)
        modeText = mode;
    else
        modeText = mode + "/" + std::to_string(level);
    for (int m = 0; m < kIpc2581ModeCount; ++m) {
        Ipc2581Sections& row = sections[static_cast<std::size_t>(m)];
        // The order of the three steps counts: offered sections are on by default, a readable
        // stored text replaces that row, and the required sections are applied last so that stored
        // flags cannot override them.
        for (int i = 0; i < kIpc2581SectionCount; ++i)
            row[static_cast<std::size_t>(i)] = IsOptionalSectionOffered(m, i);
        ParseSectionBytesText(s.GetString(kIpc2581Section, OptionalSectionsEntry(m), ""), row);
        SetRequiredSections(m, row);
    }
    comment = s.GetString(kIpc2581Section, "FunctionComment", "");
    FillModeList(&modeText);
    FillSectionList();
}

std::string CExport2581Dlg::ModeName() const
{
    const std::size_t slash = modeText.find('/');
    return slash == std::string::npos ? modeText : modeText.substr(0, slash);
}

// Without a selection the first mode of the revision is chosen. Otherwise the first entry
// beginning with the wanted text is taken, ignoring case, so "fabrication/2" finds
// "FABRICATION/2"; if none matches, the mode text becomes empty.
void CExport2581Dlg::FillModeList(const std::string* selection)
{
    modeList = ModesOfRevision(Revision());
    if (!selection) {
        modeText = modeList.front();
        return;
    }
    // The constructor passes the address of modeText itself, which is overwritten below; the copy
    // keeps the wanted text apart from it.
    const std::string wanted = *selection;
    const auto it = std::find_if(modeList.begin(), modeList.end(),
                                 [&](const std::string& item) { return BeginsWithNoCase(item, wanted); });
    modeText = it == modeList.end() ? std::string() : *it;
}

void CExport2581Dlg::FillSectionList()
{
    sectionList.clear();
    if (Revision() != IPC2581_REV_B1)
        return;
    const int mode = Mode();
    for (int i = 0; i < kIpc2581SectionCount; ++i)
        if (IsOptionalSectionOffered(mode, i))
            sectionList.push_back({OptionalSectionName(i), sections[static_cast<std::size_t>(mode)][static_cast<std::size_t>(i)]});
}

void CExport2581Dlg::ReadSectionChecks()
{
    if (Revision() != IPC2581_REV_B1)
        return;
    Ipc2581Sections& row = sections[static_cast<std::size_t>(Mode())];
    for (const SectionRow& item : sectionList) {
        // Rows are matched back by name because the list holds only offered sections, so a row's
        // position is not its section index.
        const int index = OptionalSectionIndex(item.name);
        if (index >= 0)
            row[static_cast<std::size_t>(index)] = item.checked;
    }
}

void CExport2581Dlg::ChangeFormatVersion(const std::string& version)
{
    // Has to run before formatVersion changes, so that the ticks are filed under the revision and
    // mode they were made for; FillSectionList then clears the list.
    ReadSectionChecks();
    formatVersion = version;
    FillModeList(nullptr);
    FillSectionList();
}

void CExport2581Dlg::ChangeMode(const std::string& text)
{
    // Saves the ticks under the old mode before modeText moves on to the new one.
    ReadSectionChecks();
    modeText = text;
    FillSectionList();
}

std::string CExport2581Dlg::UnitsWarning(bool designMetric, bool exportMetric, int dimensions)
{
    // An empty result means there is nothing to ask: the units agree, or the design has no
    // dimensions whose text could end up in the other unit.
    if (designMetric == exportMetric || dimensions <= 0)
        return {};
    if (designMetric)
        return "Current database units are Metric (MM, CM, or Microns) therefore dimension data is MM, exporting to "
               "Inches will not update dimension data.\n\nContinue Export?";
    return "Current database units are Imperial (Inches or Mils) therefore dimension data is in Inches, exporting to "
           "MM will not update dimension data.\n\nContinue Export?";
}

// Returns false, with no setting written, if the user declines the units warning. A null design
// counts as having no dimensions and so raises no warning.
bool CExport2581Dlg::OnOK(const CLayerTable* design)
{
    const bool designMetric = IsMetricUnits(GetDesignEnv().Units);
    const int dimensions = design ? Dimensions().CountDimensions(design) : 0;
    const std::string warning = UnitsWarning(designMetric, metric != 0, dimensions);
    // OK and Cancel with the exclamation icon; anything but OK keeps the dialog open.
    if (!warning.empty() && ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", warning) != IdOk)
        return false;
    const std::string mode = ModeName();
    const std::size_t slash = modeText.find('/');
    level = slash == std::string::npos ? 0 : std::atoi(modeText.c_str() + slash + 1);
    CSettingsFile& s = AppSettings();
    s.PutInt(kIpc2581Section, "Metric", metric);
    s.PutString(kIpc2581Section, "FormatVersion", formatVersion);
    s.PutString(kIpc2581Section, "FunctionMode", mode);
    s.PutInt(kIpc2581Section, "FunctionLevel", level);
    s.PutString(kIpc2581Section, "FunctionComment", comment);
    if (Revision() == IPC2581_REV_B1) {
        // Brings the current ticks into the array before it is encoded. Only the row of the chosen
        // mode is stored; the entries of the other modes stay as they are.
        ReadSectionChecks();
        const int m = ParseFunctionMode(mode);
        s.PutString(kIpc2581Section, OptionalSectionsEntry(m), SectionBytesText(sections[static_cast<std::size_t>(m)]));
    }
    return true;
}
