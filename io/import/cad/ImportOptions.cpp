// The import options dialogs' models.
#include "io/import/cad/ImportOptions.h"

#include <unistd.h>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Session.h"

namespace {

// Turns a caption into the settings section its choices are kept under: "Import GenCAD" gives
// "GenCAD". Changing a caption therefore also changes where the stored options are looked up.
std::string SectionOf(const std::string& caption)
{
    if (caption.empty())
        return "PADS ASCII";
    std::string s = caption;
    for (std::size_t at; (at = s.find("Import ")) != std::string::npos;)
        s.erase(at, 7);
    return s;
}

}  // namespace

// The section and the 2581 flag are set in the initializer list because Load, called in the body,
// depends on both.
CImportEdaDialogModel::CImportEdaDialogModel(const std::string& caption)
    : m_title(caption.empty() ? "Import PADS ASCII" : caption), m_section(SectionOf(caption)), m_resource(kResource),
      m_ipc2581(caption.find("2581") != std::string::npos)
{
    Load();
}

CImportEdaDialogModel::CImportEdaDialogModel(int resource, const std::string& caption)
    : m_title(caption), m_section("ODB++"), m_resource(resource)
{
    Load();
}

CImportEdaDialogModel::~CImportEdaDialogModel() = default;

void CImportEdaDialogModel::Load()
{
    m_shiftOnly = ProfileGetInt(m_section, "ImportOptionsShiftKeyOnly", 0) != 0;
    // Assign is settled first since generate and compare are held off without it. With nothing
    // stored, assign is off and so is generate, despite its default of 1; once assign is stored as
    // 1, generate comes up on.
    m_assign = m_ipc2581 || ProfileGetInt(m_section, "Assign Nets External", 0) != 0;
    m_generate = m_assign && ProfileGetInt(m_section, "Regen Netlist", 1) != 0;
    // Off until netlist compare is built: on, it would only log that it is not available.
    m_compare = m_assign && ProfileGetInt(m_section, "Run NLC", 0) != 0;
}

void CImportEdaDialogModel::SetAssign(bool on)
{
    // In 2581 mode a request to clear assign is turned into setting it, so generate is kept too.
    // Setting assign again later does not bring back a generate that was cleared.
    if (m_ipc2581)
        on = true;
    m_assign = on;
    if (!on)
        m_generate = false;
}

void CImportEdaDialogModel::Ok()
{
    ProfilePutInt(m_section, "Assign Nets External", m_assign ? 1 : 0);
    ProfilePutInt(m_section, "Regen Netlist", m_generate ? 1 : 0);
    ProfilePutInt(m_section, "Run NLC", m_compare ? 1 : 0);
    ProfilePutInt(m_section, "ImportOptionsShiftKeyOnly", m_shiftOnly ? 1 : 0);
}

// The base constructor has already loaded the net options from the section. The graphics-only
// choice is applied after that, so it overrides them.
CImportODBXDialogModel::CImportODBXDialogModel() : CImportEdaDialogModel(kResource, "Import ODB++(X)")
{
    inputFile = OdbxImportPath();
    SetGraphicsOnly(ProfileGetInt(m_section, "Import Graphics Only", 0) != 0);
}

void CImportODBXDialogModel::SetGraphicsOnly(bool on)
{
    // Turning graphics only off again leaves the three net options off; their earlier values are
    // not restored.
    m_graphicsOnly = on;
    if (on)
        m_assign = m_generate = m_compare = false;
}

std::string CImportODBXDialogModel::BrowseFolder() const
{
    // Both slash kinds end the folder part. "/jobs/a.xml" gives "/jobs", and "/a.xml" gives "/"
    // because cutting at position 0 would leave nothing.
    const std::size_t slash = inputFile.find_last_of("/\\");
    if (slash != std::string::npos)
        return slash == 0 ? inputFile.substr(0, 1) : inputFile.substr(0, slash);
    const std::string& folder = Options().paths.Text("Import ODBX");
    if (!folder.empty())
        return folder;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

bool CImportODBXDialogModel::Browse()
{
    const auto chosen = RunFileDialog(kBrowseTitle, BrowseFolder(), kBrowseFilter, "", "xml");
    if (!chosen)
        return false;
    inputFile = *chosen;
    return true;
}

// While graphics only is set, a request to switch assign on reaches the base as off, which clears
// generate as well.
void CImportODBXDialogModel::SetAssign(bool on) { CImportEdaDialogModel::SetAssign(on && !m_graphicsOnly); }

void CImportODBXDialogModel::Ok()
{
    ProfilePutInt(m_section, "Import Graphics Only", m_graphicsOnly ? 1 : 0);
    // Only the path handed to the next import is cut to 260 characters; inputFile keeps its full
    // length. The path is a session value, whereas the options go to the profile.
    OdbxImportPath() = inputFile.substr(0, 260);
    CImportEdaDialogModel::Ok();
}

CImportODBDialogModel::CImportODBDialogModel() : CImportEdaDialogModel(kResource, "Import ODB++")
{
    // 99 is no valid option and serves as the mark for "nothing stored".
    int option = ProfileGetInt(m_section, kGroupText, 99);
    // Before the option existed only graphics-only was stored.
    if (option == 99)
        option = ProfileGetInt(m_section, "Import Graphics Only", 0) != 0 ? GraphicsOnly : EdaData;
    SetOption(option);
}

void CImportODBDialogModel::SetOption(int option)
{
    // Any value outside the enum falls back to EDA data, so a stored 7 becomes 1.
    m_option = option == Cadnet || option == GraphicsOnly ? option : EdaData;
    ApplyOptionRule();
}

void CImportODBDialogModel::ApplyOptionRule()
{
    // CADnet forces only assign and leaves generate and compare as they are. EDA data has no rule,
    // so switching to it restores nothing that graphics only turned off.
    if (m_option == Cadnet)
        m_assign = true;
    else if (m_option == GraphicsOnly)
        m_assign = m_generate = m_compare = false;
}

void CImportODBDialogModel::SetAssign(bool on)
{
    CImportEdaDialogModel::SetAssign(on);
    // The rule runs after the base so that it has the last word. Clearing assign under CADnet ends
    // with assign on again but generate off, since the base cleared it first.
    ApplyOptionRule();
}

void CImportODBDialogModel::Ok()
{
    // Once this key is stored, the constructor no longer looks at "Import Graphics Only".
    ProfilePutInt(m_section, kGroupText, m_option);
    CImportEdaDialogModel::Ok();
}

// Returns a reference to the stored value, so assigning to the result sets the path. It is empty
// until a dialog's OK or another caller fills it.
std::string& OdbxImportPath()
{
    static CSessionValue<std::string> path(SessionTier::Commands, "edaimport.odbxPath", std::string());
    return *path;
}
