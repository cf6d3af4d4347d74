#include "io/convert/ApListImport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "apertures/ApConverterModel.h"
#include "apertures/ApListFile.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "io/convert/AcrConverterList.h"
#include "io/FormatRegistry.h"
#include "io/convert/AcrFrontEnd.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr std::size_t kDescriptionField = 80;
// A description's NAME and VERSION stand at its top: the scan reads no more than this.
constexpr std::size_t kDescriptionHead = 64 * 1024;

bool EndsNoCase(std::string_view name, std::string_view end)
{
    return name.size() > end.size() && SameNoCase(name.substr(name.size() - end.size()), end);
}

std::string_view TrimBlanks(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

std::string LowerText(std::string_view t)
{
    std::string out(t);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> ReadHead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(kDescriptionHead, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool Readable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

}  // namespace

bool IsConverterDescriptionName(std::string_view name) { return EndsNoCase(name, ".acr"); }
bool IsExecutableConverterName(std::string_view name) { return EndsNoCase(name, ".exe"); }

std::pair<std::string, std::string> ConverterNameAndVersion(std::string_view text)
{
    std::string name = "-unnamed-", version;
    int found = 0;
    std::size_t pos = 0;
    while (found < 2 && pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        if (line.substr(0, 4) == "NAME") {
            ++found;
            const std::string_view rest = TrimBlanks(line.substr(4));
            if (!rest.empty())
                name = std::string(rest.substr(0, kDescriptionField));
        } else if (line.substr(0, 7) == "VERSION") {
            ++found;
            const std::string_view rest = TrimBlanks(line.substr(7));
            const std::size_t e = rest.find_first_of(" \t");
            version = std::string(rest.substr(0, std::min(e, kDescriptionField)));
        }
    }
    return {name, version};
}

std::string ApConverterDescription(std::string_view text)
{
    const auto [name, version] = ConverterNameAndVersion(text);
    return name + " " + version;
}

void SortConverters(std::vector<ApConverterEntry>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const ApConverterEntry& a, const ApConverterEntry& b) {
        if (a.number != b.number)
            return a.number > b.number;
        return LowerText(a.name) < LowerText(b.name);
    });
}

std::string ScanConverterFolder(std::vector<ApConverterEntry>& list, int& status)
{
    const std::string folder = ApConverterFolder();
    status = kConverterFolderRead;
    std::error_code ec;
    if (!folder.empty() && FolderExists(folder))
        std::filesystem::directory_iterator probe(folder, ec);
    if (folder.empty() || !FolderExists(folder) || ec) {
        status = kConverterFolderUnusable;
        return folder;
    }
    for (const std::string& file : ListFiles(folder)) {
        const bool description = IsConverterDescriptionName(file);
        if (!description && !IsExecutableConverterName(file))
            continue;
        if (file.size() > kMaxApConverterText || list.size() >= kMaxApConverters)
            continue;
        const bool held = std::any_of(list.begin(), list.end(),
                                      [&](const ApConverterEntry& e) { return SameNoCase(e.file, file); });
        if (held)
            continue;
        ApConverterEntry entry{kExecutableConverter, file, kConverterFound};
        if (description)
            if (const std::optional<std::string> head = ReadHead(JoinPath(folder, file)))
                entry.name = ApConverterDescription(*head);
        list.push_back(std::move(entry));
    }
    for (ApConverterEntry& e : list) {
        const std::string path = ApConverterPath(e);
        if (path.empty() || !Readable(path)) {
            e.number = kConverterMissing;
            status = kConverterFilesMissing;
        }
    }
    SortConverters(list);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const ApConverterEntry& e) { return e.number == kConverterMissing; }),
               list.end());
    return folder;
}

std::optional<std::string> GetConverterDisplayText(const std::vector<ApConverterEntry>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return std::nullopt;
    const ApConverterEntry& e = list[static_cast<std::size_t>(index)];
    return e.name.find(kExecutableConverter) != std::string::npos ? e.file : e.name;
}

std::string FindConverterFile(const std::vector<ApConverterEntry>& list, const std::string& description)
{
    for (const ApConverterEntry& e : list)
        if (e.name == description)
            return e.file;
    return {};
}

int RunApertureConverter(const std::string& name, const std::string& input, const std::string& output,
                         const std::string& folder)
{
    if (!IsSafeBareName(name)) {
        AddLogLine("Aperture converter \"" + name.substr(0, kDescriptionField) + "\" refused: not a file name.",
                   LOG_WARNING);
        return 0;
    }
    std::string file = name;
    if (std::filesystem::path(file).extension().empty())
        file += ".acr";
    // An executable converter is never run.
    if (IsExecutableConverterName(file)) {
        AddLogLine("Executable file: \"" + file + "\" not supported.", LOG_WARNING);
        return 0;
    }
    const int loaded = AcrLoadApertureConverter(JoinPath(folder, file), "", 0);
    if (loaded <= 0)
        return loaded;
    return AcrConvertApertureFile(input, output, "", "", 0, 0);
}

// ---------------------------------------------------------------- the dialog

void CImportApListDlg::Open()
{
    fileName = ApertureListImportSettings().file;
    FillFormats();
}

void CImportApListDlg::FillFormats(const std::string& select)
{
    const std::vector<ApConverterEntry>& list = ApConverterList();
    formats = {kOwnFormat, kAutoDetect};
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        formats.push_back(*GetConverterDisplayText(list, i));
    selected = 0;
    if (!select.empty()) {
        const auto at = std::find(formats.begin(), formats.end(), select);
        if (at != formats.end()) {
            selected = static_cast<int>(at - formats.begin());
            return;
        }
    }
    const int choice = ApertureListImportSettings().converter;
    if (choice == kApListFindConverter)
        selected = 1;
    else if (choice >= 0 && choice < static_cast<int>(list.size()))
        selected = choice + 2;
}

bool CImportApListDlg::EditConverterEnabled() const
{
    if (selected < 2 || selected >= static_cast<int>(formats.size()))
        return false;
    const std::string file = FindConverterFile(ApConverterList(), formats[static_cast<std::size_t>(selected)]);
    if (file.empty())
        return false;
    tagAPCONVERTERSETTINGS settings;
    std::vector<CApertureLineFormat> lines;
    try {
        ReadConverterDescription(ApConverterPath({"", file, 0}), settings, lines);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string CImportApListDlg::BrowseFolder() const
{
    std::string text = fileName;
    if (!text.empty() && text.front() == '"')
        text.clear();
    const std::string folder = std::filesystem::path(text).parent_path().string();
    if (!folder.empty())
        return folder;
    const std::string last = ApertureListImportSettings().folder;
    if (Options().paths.Int("Track Design") != 0 || last.empty())
        return std::filesystem::current_path().string();
    return last;
}

void CImportApListDlg::TakeBrowsed(const std::string& path)
{
    if (path.empty())
        return;
    fileName = path;
    ApertureListImportSettings().folder = std::filesystem::path(path).parent_path().string();
}

bool CImportApListDlg::NewConverter(std::string& listPath) const
{
    if (fileName.empty()) {
        ShowMessage(MsgOk, "Error", kNoListFile);
        return false;
    }
    listPath = fileName;
    return true;
}

bool CImportApListDlg::EditConverter(std::string& listPath, std::string& converterFile) const
{
    if (fileName.empty()) {
        ShowMessage(MsgOk, "Error", kNoListFile);
        return false;
    }
    const std::string file = selected >= 2 && selected < static_cast<int>(formats.size())
        ? FindConverterFile(ApConverterList(), formats[static_cast<std::size_t>(selected)])
        : std::string();
    if (file.empty()) {
        ShowMessage(MsgOk, "Error", kNoConverter);
        return false;
    }
    listPath = fileName;
    converterFile = file;
    return true;
}

int CImportApListDlg::ChoiceOfSelection() const
{
    const int previous = ApertureListImportSettings().converter;
    if (selected < 0 || selected >= static_cast<int>(formats.size()))
        return previous;
    const std::string& text = formats[static_cast<std::size_t>(selected)];
    if (text == kOwnFormat)
        return kApListOwnFormat;
    if (text == kAutoDetect)
        return kApListFindConverter;
    const std::vector<ApConverterEntry>& list = ApConverterList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (GetConverterDisplayText(list, i) == text)
            return i;
    return previous;
}

int CImportApListDlg::Accept()
{
    ApListImportSettings& settings = ApertureListImportSettings();
    settings.converter = ChoiceOfSelection();
    settings.file = fileName;
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    if (!folder.empty())
        settings.folder = folder;
    int count = 0;
    int read = 0;
    if (CLayerTable* design = GetLayerTable()) {
        CApListReadOptions options(settings.converter);
        FileProbe request;
        request.path = fileName;
        request.options = &options;
        request.interactive = true;
        read = FileFormats().Import("Aperture List", request, *design, OpenRefusal::Reader) ? 1 : 0;
        count = options.count;
    }
    if (read == 1)
        ShowMessage(MsgOk, "Note", std::to_string(count) + " apertures imported.");
    LayerBarChanged();
    // The choice follows its converter through the sort, so the next opening shows it again.
    std::vector<ApConverterEntry>& list = ApConverterList();
    const std::string chosen = settings.converter >= 0 && settings.converter < static_cast<int>(list.size())
        ? list[static_cast<std::size_t>(settings.converter)].file
        : std::string();
    SortConverters(list);
    for (int i = 0; !chosen.empty() && i < static_cast<int>(list.size()); ++i)
        if (list[static_cast<std::size_t>(i)].file == chosen)
            settings.converter = i;
    SaveApConverterFiles();
    return read == 1 ? count : -1;
}
