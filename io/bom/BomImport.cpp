/*
 * Turns a BOM list into entries through a converter description, then gives the design's parts the
 * devices those entries name. The command asks for list and converter, the format reader takes
 * them from its request or the remembered choice, and both meet in ImportBomFile, which converts,
 * matches, shows the differences, may change populated flags and write a report, and records one
 * undo step. The converter list is session state that the dialog model refers to by position, so a
 * rescan must not come between making a model and asking it for its file.
 */
#include "io/bom/BomImport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Port.h"
#include "core/Session.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kUnnamedConverter = "-unnamed-";
// A converter file is read for its name and version in lines of this many characters.
constexpr std::size_t kConverterHeadLine = 80;

// "NAME ..." and "VERSION ..." of a converter description, as its list shows it.
std::string ConverterDisplayName(std::ifstream& in)
{
    // A file without a NAME line is shown under the placeholder. The joining space stays even when
    // there is no version, and FindBomConverterFile compares the whole text exactly, so a change
    // to this format breaks the match with names already remembered in designs.
    std::string name = kUnnamedConverter, version;
    bool sawName = false, sawVersion = false;
    std::string line;
    // Stops once both lines are seen, so the rest of a long converter is not read. Until then a
    // second NAME line with text replaces the first.
    while (!(sawName && sawVersion) && std::getline(in, line)) {
        if (line.size() > kConverterHeadLine)
            line.resize(kConverterHeadLine);
        // The stream is opened in binary, so a CRLF ending leaves its carriage return on the line,
        // and it would end up in the name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("NAME")) {
            sawName = true;
            const std::size_t at = line.find_first_not_of(" \t", 4);
            if (at != std::string::npos)
                name = line.substr(at);
        } else if (line.starts_with("VERSION")) {
            sawVersion = true;
            const std::size_t at = line.find_first_not_of(" \t", 7);
            // Takes one word: for "VERSION 2.1 beta" the text starts at 8 and the next blank is at
            // 11, giving "2.1". With no blank after it, the count is larger than the line and
            // substr stops at the end.
            if (at != std::string::npos)
                version = line.substr(at, line.find_first_of(" \t", at) - at);
        }
    }
    return name + " " + version;
}

class CHeadlessBomImportDialogs final : public IBomImportDialogs {
public:
    // With nobody to ask, accepts the list and converter the model took from the design's
    // settings; Ok still refuses when either is missing.
    bool ShowImportFile(CImportBomFileModel& model) override { return model.Ok(); }
    void ShowResults(CImportBomResultsModel&) override {}
};

// constinit makes this ready before any dynamic initialiser runs, so installing dialogs does not
// depend on the order in which source files are initialised.
constinit TPort<IBomImportDialogs, CHeadlessBomImportDialogs> bomDialogsPort;

// The field is a pointer to member, so one function serves all the device columns. A part without
// a device gives an empty text, which keeps its row at six cells.
std::string PartDeviceText(const CPartBlock& part, std::string CDevice::*field)
{
    const CDevice* device = PartDevice(part);
    return device ? device->*field : std::string();
}

// The six texts of a report row.
using ReportRow = std::vector<std::string>;

ReportRow EntryRow(const CBOMPart& e)
{
    return {e.refDes, e.deviceName, e.partNumber, e.description, e.value, e.tolerance};
}

ReportRow PartRow(const CPartBlock& p)
{
    return {p.RefDes,
            PartDeviceText(p, &CDevice::name),
            PartDeviceText(p, &CDevice::partNumber),
            PartDeviceText(p, &CDevice::description),
            PartDeviceText(p, &CDevice::value),
            PartDeviceText(p, &CDevice::tolerance)};
}

// Pads to the running total of the widths, not cell by cell. With widths 10 and 14, the second
// cell starts at column 10 and the third at 24. Needs at least as many widths as cells, and a cell
// longer than its width pushes the next one to the right.
std::string RowText(const ReportRow& row, const std::vector<std::size_t>& widths)
{
    std::string line;
    std::size_t end = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
        line += row[c];
        end += widths[c];
        if (line.size() < end)
            line.append(end - line.size(), ' ');
    }
    return line + "\n";
}

// Takes no null; the caller passes the notInBom list, which MatchBomParts fills with non-null
// parts.
bool Populated(const CPartBlock* p) { return p->Populate; }

// What Import BOM changes of a part, by its id.
struct BomPartState {
    // An id rather than a pointer, because the part may have been deleted by the time undo or redo
    // runs.
    int32_t id;
    uint32_t footprint;
    uint32_t device;
    bool populate;
};

std::vector<BomPartState> PartStates(CLayerTable& design)
{
    std::vector<BomPartState> states;
    for (const CPartBlock* p : design.GetPartBlocks())
        if (p)
            states.push_back({p->Id, p->FootPrintId, p->DeviceId, p->Populate});
    return states;
}

// Undo and redo put back the devices and populated flags the parts had and were given, for the
// parts of the current design that are still there. Devices the import made stay in the library.
class CBomImportUndo final : public IUndoAction {
public:
    CBomImportUndo(std::vector<BomPartState> before, std::vector<BomPartState> after)
        : m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void Undo() override { Put(m_before); }
    void Redo() override { Put(m_after); }

private:
    static void Put(const std::vector<BomPartState>& list)
    {
        // Works on whichever design is current at the time of the undo, so nothing here may hold
        // on to the design that was imported into.
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        for (const BomPartState& s : list)
            if (CPartBlock* part = design->FindPartBlock(s.id)) {
                part->SetFootPrintAndDevice(s.footprint, s.device, 0);
                part->Populate = s.populate;
                part->DropCaches();
            }
        // Once after the loop, so that the navigator refreshes for the whole list and not for each
        // part.
        NavigatorUpdates().UpdateParts();
    }
    std::vector<BomPartState> m_before, m_after;
};

// Records the parts' change as one frame of the command, when anything changed.
void RecordBomImport(CLayerTable& design, std::vector<BomPartState> before)
{
    // The after state is read from the design here, so this has to run when the devices and
    // populated flags have their final values.
    std::vector<BomPartState> after = PartStates(design);
    bool changed = false;
    // Compares the snapshots by position and not by id, so both must list the parts in the same
    // order. The loop ends at the first difference, since one is enough to need a record.
    for (std::size_t i = 0; i < before.size() && i < after.size() && !changed; ++i)
        changed = before[i].footprint != after[i].footprint || before[i].device != after[i].device ||
            before[i].populate != after[i].populate;
    if (!changed)
        return;
    UndoRecorder().BeginUndoFrame();
    UndoRecorder().AddActionUndoRecord(UNDO_ACTION_PART_BOM,
                                       std::make_unique<CBomImportUndo>(std::move(before), std::move(after)));
    UndoRecorder().EndUndoFrame("Import BOM");
}

}  // namespace

// ---- Converters ----------------------------------------------------------------------------------

std::vector<BomConverterEntry>& BomConverterList()
{
    static CSessionValue<std::vector<BomConverterEntry>> list(SessionTier::Domain, "bomimport.converters");
    return *list;
}

std::string BomConverterFolder()
{
    // Has is asked first, so a setting that does not exist is treated like an empty one and falls
    // through to the default folder.
    const std::string folder =
        Options().paths.Has("BOM Converters") ? Options().paths.Text("BOM Converters") : std::string();
    if (!folder.empty())
        return ToDiskPath(folder);
    return JoinPath(ApplicationDataFolder(), "BOMConv");
}

std::size_t ScanConverterFolder(const std::string& folder, std::vector<BomConverterEntry>& list,
                                std::string_view kind, std::string_view caption)
{
    // Cleared before the folder is checked, so a missing folder leaves an empty list.
    // ChooseBomFile and the reader scan when the list is empty, so they try again next time.
    list.clear();
    if (folder.empty() || !FolderExists(folder)) {
        ShowMessage(48, caption, "Cannot find " + std::string(kind) + " list converter folder '" + folder + "'.");
        return 0;
    }
    std::size_t skipped = 0;
    for (const std::string& name : ListFiles(folder)) {
        std::ifstream in(JoinPath(folder, name), std::ios::binary);
        if (!in)
            continue;
        // Tested after the file was opened, so files that cannot be opened are not counted in the
        // warning. The loop goes on past the limit just to count the rest.
        if (list.size() >= kMaxBomConverters) {
            ++skipped;
            continue;
        }
        list.push_back({ConverterDisplayName(in), name, -1});
    }
    if (skipped)
        AddLogLine("The " + std::string(kind) + " converter folder '" + folder + "' holds more than " +
                       std::to_string(kMaxBomConverters) + " files: " + std::to_string(skipped) +
                       " of them are not in the list.",
                   LOG_WARNING);
    return list.size();
}

std::size_t ScanBomConverters() { return ScanConverterFolder(BomConverterFolder(), BomConverterList(), "BOM", "Warning"); }

std::string FindBomConverterFile(const std::string& display)
{
    // Two converters may share a display name; the first in the list wins, as it does in the
    // dialog model.
    for (const BomConverterEntry& e : BomConverterList())
        if (e.display == display)
            return e.file;
    return {};
}

int RunListConverter(const std::string& listFile, const std::string& folder, const std::string& converterFile,
                     int kind, const std::function<int(const std::string& records)>& load, std::string* why)
{
    // Gives the reason to a caller that asked for it and returns 0, so a refusal can be written as
    // a single return.
    auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return 0;
    };
    const char* what = kind == kAcrBomList ? "BOM" : "centroid";
    // Checked before the name is joined to the folder: it must be a plain file name, since a path
    // in it could lead out of the converter folder.
    if (!IsSafeBareName(converterFile))
        return fail("the " + std::string(what) + " converter '" + converterFile + "' is not a file of the " + what +
                    " converter folder");
    // Fresh names for each conversion, so that two runs never share their files.
    const std::string session = SessionFolder();
    const std::string logPath = session.empty() ? std::string() : MakeTempFile(session, "$ACRTemp$", ".log");
    const std::string mapPath = session.empty() ? std::string() : MakeTempFile(session, "$ACRTemp$", ".map");
    // One of the two files may have been made although the other was not, so whichever exists is
    // removed before refusing.
    if (logPath.empty() || mapPath.empty()) {
        if (!logPath.empty())
            std::remove(logPath.c_str());
        if (!mapPath.empty())
            std::remove(mapPath.c_str());
        return fail("no temporary files could be had in the session folder");
    }
    int count = 0;
    std::string reason;
    const std::string description = JoinPath(folder, converterFile);
    // Each step runs when the one before succeeded: load the description, convert the list into
    // the map file, then hand that file to load. The reason is kept and not returned at once, so
    // that the clean-up below still runs after a failed step.
    if (AcrLoadConverter(description, logPath, 1, kind) <= 0) {
        reason = "the " + std::string(what) + " converter '" + converterFile + "' could not be loaded";
    } else if (AcrConvertFile(listFile, mapPath, "", logPath, 0, 1, kind) <= 0) {
        reason = "the converter converted no line of '" + listFile + "'";
    } else {
        count = load(mapPath);
        if (count == 0)
            reason = "the converted list holds no " + std::string(kind == kAcrBomList ? "BOM entry" : "centroid part");
    }
    // Comes after load, which may still need the converter's state: ConvertBomFile reads its
    // modalFormat setting there. The map file is deleted next, so load must take what it needs
    // before it returns.
    AcrShutdown();
    std::remove(logPath.c_str());
    std::remove(mapPath.c_str());
    if (count == 0)
        return fail(reason);
    return count;
}

int ConvertBomFile(const std::string& listFile, const std::string& converterFile, std::vector<CBOMPart>& entries,
                   std::string* why)
{
    // Emptied first, so a conversion that is refused early does not leave entries of a previous
    // list behind.
    entries.clear();
    return RunListConverter(
        listFile, BomConverterFolder(), converterFile, kAcrBomList,
        [&entries](const std::string& records) {
            return LoadBomRecords(entries, records, AcrState().settings.modalFormat != 0);
        },
        why);
}

// ---- Matching ------------------------------------------------------------------------------------

bool UpdatePartFromBomEntry(CPartBlock& part, const CBOMPart& entry)
{
    // Without a device name there is nothing to look up or create, so the part keeps the device it
    // has.
    if (entry.deviceName.empty())
        return false;
    const CDevice* current = PartDevice(part);
    // The part already has the right device and nothing is touched. An entry without a part number
    // accepts any: "RES10K" with no number matches a device "RES10K" numbered "A-1", while an
    // entry numbered "B-2" does not.
    if (current && current->name == entry.deviceName &&
        (entry.partNumber.empty() || current->partNumber == entry.partNumber))
        return true;
    CFootPrint* footprint = PartFootprintForEdit(part);
    if (!footprint) {
        AddLogLine("Part " + part.RefDes + " has no footprint: it cannot take the device \"" + entry.deviceName +
                       "\" of the BOM.",
                   LOG_WARNING);
        return false;
    }
    CDevice* device = nullptr;
    // Looks for a device by the same rule before making one, so many parts with the same entry
    // share a device. One marked deleted is passed over even when its name fits.
    for (const std::unique_ptr<CDevice>& d : footprint->devices)
        if (d && !d->deleted && d->name == entry.deviceName &&
            (entry.partNumber.empty() || d->partNumber == entry.partNumber)) {
            device = d.get();
            break;
        }
    // Description, value and tolerance of the entry are used just here; a device that already
    // existed keeps its own.
    if (!device)
        device = footprint->NewDevice(entry.deviceName, entry.partNumber, {}, -1, entry.description, entry.value,
                                      entry.tolerance);
    if (!device)
        return false;
    part.SetFootPrintAndDevice(static_cast<uint32_t>(footprint->number), static_cast<uint32_t>(device->number), 0);
    // The footprint may belong to no library. Otherwise its part lookups are dropped, as they may
    // predate the device made or assigned above.
    if (footprint->library)
        ForgetPartLookups(*footprint->library);
    return true;
}

BomMatch MatchBomParts(CLayerTable& design, const std::vector<CBOMPart>& entries)
{
    BomMatch match;
    std::vector<CPartBlock*> candidates = design.GetPartBlocks();
    for (const CBOMPart& entry : entries) {
        // Reference designators are compared exactly, so "r1" does not find "R1".
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [&entry](const CPartBlock* p) { return p && p->RefDes == entry.refDes; });
        if (it == candidates.end()) {
            // Stores the address of the caller's entry, so the entries must stay alive and unmoved
            // for as long as the match is used.
            match.notFound.push_back(&entry);
            continue;
        }
        CPartBlock* part = *it;
        // A part can be taken once. If the list names R1 twice, the first entry gets the part and
        // the second goes to notFound. What is left in candidates at the end is the set of parts
        // the BOM does not mention. The pointer is copied out first because erase invalidates the
        // iterator.
        candidates.erase(it);
        match.matched.push_back(part);
        // The result is not used: a part counts as matched by its designator, whether or not it
        // could take the device.
        UpdatePartFromBomEntry(*part, entry);
    }
    for (CPartBlock* p : candidates)
        if (p)
            match.notInBom.push_back(p);
    return match;
}

// ---- Dialogs -------------------------------------------------------------------------------------

IBomImportDialogs::~IBomImportDialogs() = default;

IBomImportDialogs& BomImportDialogs() { return bomDialogsPort.Get(); }

void SetBomImportDialogs(IBomImportDialogs* dialogs) { bomDialogsPort.Install(dialogs); }

CImportBomFileModel::CImportBomFileModel()
{
    const CBOMSettings& last = GetDesignEnv().Bom;
    listFile = last.Text1;
    for (const BomConverterEntry& e : BomConverterList()) {
        // The size before the push is the index this entry is about to get. The test for a
        // negative selection keeps the first of several equal names.
        if (selected < 0 && e.display == last.Text2)
            selected = static_cast<int>(converters.size());
        converters.push_back(e.display);
    }
}

std::string CImportBomFileModel::Validate() const
{
    if (listFile.empty())
        return "Please specify a BOM list.";
    if (selected < 0 || selected >= static_cast<int>(converters.size()))
        return "Please specify a BOM converter.";
    return {};
}

bool CImportBomFileModel::Ok()
{
    // Nothing is remembered until the choice is complete, so a refused dialog leaves the design's
    // last list and converter as they were.
    if (const std::string refused = Validate(); !refused.empty()) {
        ShowMessage(48, "Warning", refused);
        return false;
    }
    CBOMSettings& last = GetDesignEnv().Bom;
    last.Text1 = listFile;
    last.Text2 = ConverterName();
    return true;
}

std::string CImportBomFileModel::ConverterName() const
{
    return selected >= 0 && selected < static_cast<int>(converters.size()) ? converters[selected] : std::string();
}

std::string CImportBomFileModel::ConverterFile() const
{
    const int i = selected;
    // Uses the selection as an index into the session's list, which works because the constructor
    // copied the names in that same order, one for each entry. The bounds check covers a list that
    // has become shorter.
    const std::vector<BomConverterEntry>& list = BomConverterList();
    return i >= 0 && i < static_cast<int>(list.size()) ? list[i].file : std::string();
}

CImportBomResultsModel::CImportBomResultsModel(std::size_t notFound, std::size_t populatedNotInBom,
                                               std::size_t unpopulatedInBom)
{
    std::vector<std::string> lines;
    if (notFound == 1)
        lines.push_back("A corresponding part for 1 BOM Part was not found.");
    else if (notFound > 1)
        lines.push_back("Corresponding parts for " + std::to_string(notFound) + " BOM Parts were not found.");
    reportEnabled = notFound > 0;
    // The saved preference counts only when there is something to report; the box is otherwise off
    // whatever the setting says. The same holds for mark below.
    report = reportEnabled && AppSettings().GetInt("BOM", "Generate Report", 1) != 0;
    if (populatedNotInBom == 1)
        lines.push_back("One existing populated part was not in the BOM.");
    else if (populatedNotInBom > 1)
        lines.push_back(std::to_string(populatedNotInBom) + " existing populated parts were not in the BOM.");
    if (unpopulatedInBom == 1)
        lines.push_back("One existing unpopulated part was in the BOM.");
    else if (unpopulatedInBom > 1)
        lines.push_back(std::to_string(unpopulatedInBom) + " existing unpopulated parts were in the BOM.");
    markEnabled = populatedNotInBom > 0 || unpopulatedInBom > 0;
    mark = markEnabled && AppSettings().GetInt("BOM", "Set Unpopulated", 1) != 0;
    // The caption changes only when unpopulated parts were in the BOM; with just populated parts
    // missing from it, the caption stays as it was.
    if (unpopulatedInBom > 0)
        markCaption = populatedNotInBom == 0 ? "Mark BOM parts as populated"
                                             : "Mark BOM parts as populated, non-BOM parts as unpopulated";
    for (std::size_t i = 0; i < lines.size(); ++i)
        m_text += (i ? "\r\n" : "") + lines[i];
}

void CImportBomResultsModel::Ok()
{
    // A disabled box was forced off by the constructor, so saving it would overwrite the user's
    // preference with a value nobody chose.
    if (reportEnabled)
        AppSettings().PutInt("BOM", "Generate Report", report ? 1 : 0);
    if (markEnabled)
        AppSettings().PutInt("BOM", "Set Unpopulated", mark ? 1 : 0);
}

// ---- Report --------------------------------------------------------------------------------------

std::string BomErrorReportText(const std::vector<const CBOMPart*>& notFound, const std::vector<CPartBlock*>& notInBom,
                               bool setUnpopulated, const std::tm& created)
{
    const ReportRow headings = {"Ref Des", "Device Name", "Part Number", "Description", "Value", "Tolerance"};
    const ReportRow underlines = {"=======", "===========", "===========", "===========", "=====", "========="};
    std::vector<ReportRow> entryRows, partRows;
    for (const CBOMPart* e : notFound)
        entryRows.push_back(EntryRow(*e));
    for (const CPartBlock* p : notInBom)
        partRows.push_back(PartRow(*p));
    // One set of widths serves both tables, so their columns line up. Each is the longest cell or
    // heading plus 3: "Ref Des" has 7 characters, so with short designators the column is 10 wide.
    // Each row must have as many cells as the headings, since r[c] is not checked.
    std::vector<std::size_t> widths(headings.size());
    for (std::size_t c = 0; c < headings.size(); ++c) {
        std::size_t w = headings[c].size();
        for (const ReportRow& r : entryRows)
            w = std::max(w, r[c].size());
        for (const ReportRow& r : partRows)
            w = std::max(w, r[c].size());
        widths[c] = w + 3;
    }
    std::string out = "Import BOM Error Report - Pradelix(tm) 16.9\nVersion\t16.9\nCreated\t" +
        FormatTime(created, "%a %b %e %H:%M:%S %Y") + "\n\n\n";
    if (!entryRows.empty()) {
        out += "Corresponding parts for these BOM Parts were not found:\n\n";
        out += RowText(headings, widths) + RowText(underlines, widths);
        for (const ReportRow& r : entryRows)
            out += RowText(r, widths);
    }
    if (!partRows.empty()) {
        out += "\n\nThe following populated parts were not in the BOM";
        out += setUnpopulated ? "\nand have been updated to unpopulated:\n\n" : ":\n\n";
        out += RowText(headings, widths) + RowText(underlines, widths);
        for (const ReportRow& r : partRows)
            out += RowText(r, widths);
    }
    return out;
}

std::string WriteBomErrorReport(const std::string& folder, const std::vector<const CBOMPart*>& notFound,
                                const std::vector<CPartBlock*>& notInBom, bool setUnpopulated)
{
    const std::string path = JoinPath(folder, "ImportBOMErrors.rep");
    std::string text;
    // The report text is built with plain line feeds and gets its carriage returns here, so the
    // builder must not add any of its own.
    for (char c : BomErrorReportText(notFound, notInBom, setUnpopulated, Clock().LocalTime())) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    std::string error;
    if (!WriteFileAtomically(path, text, &error)) {
        AddLogLine("Could not create '" + path + "' file! " + error, LOG_WARNING);
        // An empty path tells the caller that there is no report to show; the import itself goes
        // on.
        return {};
    }
    return path;
}

// ---- The command ---------------------------------------------------------------------------------

bool ChooseBomFile(std::string& listFile, std::string& converterFile)
{
    // Scans just when the list is empty, so converters added to the folder later are not seen
    // until something scans again. It must come before the model, which copies the list when it is
    // made.
    if (BomConverterList().empty())
        ScanBomConverters();
    CImportBomFileModel file;
    if (!BomImportDialogs().ShowImportFile(file))
        return false;
    listFile = file.listFile;
    converterFile = file.ConverterFile();
    return true;
}

bool ImportBomList(CLayerTable& design)
{
    std::string listFile, converterFile;
    return ChooseBomFile(listFile, converterFile) && ImportBomFile(design, listFile, converterFile);
}

bool ImportBomFile(CLayerTable& design, const std::string& listFile, const std::string& converterFile)
{
    IBomImportDialogs& dialogs = BomImportDialogs();
    std::vector<CBOMPart> entries;
    std::string why;
    if (ConvertBomFile(listFile, converterFile, entries, &why) == 0) {
        // Matching nothing would count every part as not in the BOM and unpopulate them all.
        ShowMessage(48, "Import BOM",
                    "No BOM entry was read from \"" + listFile + "\": " + why + ".\nNo part was changed.");
        AddLogLine("Import BOM: no entry read from \"" + listFile + "\" (" + why + "); no part changed.",
                   LOG_WARNING);
        return false;
    }
    // Taken before matching, because MatchBomParts already changes devices; a later snapshot would
    // leave those changes out of the undo record.
    std::vector<BomPartState> before = PartStates(design);
    BomMatch match = MatchBomParts(design, entries);
    // Both groups are collected before any flag changes. They hold just the parts whose flag
    // disagrees with the BOM, so these are the ones marking has to flip.
    std::vector<CPartBlock*> populatedNotInBom;
    std::copy_if(match.notInBom.begin(), match.notInBom.end(), std::back_inserter(populatedNotInBom), Populated);
    std::vector<CPartBlock*> unpopulatedMatched;
    std::copy_if(match.matched.begin(), match.matched.end(), std::back_inserter(unpopulatedMatched),
                 [](const CPartBlock* p) { return !p->Populate; });
    // The results window appears when there is a difference to show; a list that fits the design
    // goes straight to the closing note.
    if (!match.notFound.empty() || !populatedNotInBom.empty() || !unpopulatedMatched.empty()) {
        CImportBomResultsModel results(match.notFound.size(), populatedNotInBom.size(), unpopulatedMatched.size());
        dialogs.ShowResults(results);
        if (results.Mark()) {
            for (CPartBlock* p : unpopulatedMatched)
                p->Populate = true;
            for (CPartBlock* p : populatedNotInBom)
                p->Populate = false;
            GetDesignEnv().Modified = 1;
            NavigatorUpdates().UpdateParts();
            NavigatorUpdates().UpdateNets();
        }
        if (results.Report()) {
            // Gets the parts that were populated before marking, although their flags may be off
            // by now; the last argument makes the report say whether they were changed.
            const std::string path = WriteBomErrorReport(CurrentFolder(), match.notFound, populatedNotInBom,
                                                         results.Mark());
            if (!path.empty())
                ViewTextFile("Import BOM Error Report", path, true);
        }
    }
    if (!match.matched.empty())
        GetDesignEnv().Modified = 1;
    // Last of the changes, so that one undo step covers both the devices and the flags.
    RecordBomImport(design, std::move(before));
    ShowMessage(0, "Note",
                "Updated " + std::to_string(match.matched.size()) + " of " + std::to_string(entries.size()) +
                    " parts from \"" + listFile + "\".");
    return true;
}

namespace {

class CBomFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "BOM"; }
    // With no extensions listed, ReadersForFile does not return this reader for any path.
    std::vector<std::string> Extensions() const override { return {}; }
    ReadKind Kind() const override { return ReadKind::Parts; }
    // Any list a converter reads: found by name only.
    SniffResult Sniff(const FileProbe& file) const override
    {
        return file.isFolder ? SniffResult::No : SniffResult::Maybe;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        const auto* own = FormatOptionsAs<CListConverterOptions>(file.options);
        // A request without converter options of this type falls back to the converter remembered
        // in the design, and no file dialog is shown on this route.
        return ImportBomFile(design, file.path, own ? own->converterFile : LastConverter());
    }

private:
    static std::string LastConverter()
    {
        if (BomConverterList().empty())
            ScanBomConverters();
        // A temporary model is made for its constructor, which finds the remembered converter in
        // the list. The result is empty when that converter is not there.
        return CImportBomFileModel().ConverterFile();
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeBomFormatReader() { return std::make_unique<CBomFormatReader>(); }
