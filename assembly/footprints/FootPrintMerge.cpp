/*
 * Reads a footprint library from a text file and merges it into a library already in memory.
 * LoadFootPrintLibraryInto drives the path: the file fills a temporary library, a report on
 * altered shapes may be written from it, and MergeFootPrintLibrary then moves its content across.
 * The merge brings the shape sets first, because shape renames must reach the incoming footprints
 * before those are taken out, then pairs footprints through a match index and settles name clashes
 * by renaming. A failure during the merge stops it without undoing earlier changes.
 */
#include "assembly/footprints/FootPrintMerge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apertures/CustomAp.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMatchIndex.h"
#include "assembly/footprints/FootPrintUpdate.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/Settings.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

std::string Trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool StartsNoCase(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && SameNoCase(std::string_view(s).substr(0, prefix.size()), prefix);
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Carries one set's shape renames into the paste-shape entries of footprints and their devices.
// Entries of other sets are left alone, since another set may hold a shape of the same name.
void RenameShapeReferences(CFootPrintLibrary& library, STRID shapeSet, const StencilNameMaps& renames)
{
    if (renames.empty())
        return;
    const auto follow = [&](CPasteShapeTable& table) {
        for (auto& list : table.lists)
            for (_SHAPE_INFO& e : list) {
                if (e.shapeSet != shapeSet)
                    continue;
                for (const tagNameMap& m : renames)
                    if (m.oldName == e.shape) {
                        e.shape = m.newName;
                        // Stops after one rename. With the maps A to B and B to C, an entry A
                        // becomes B; without the break it would go on to C.
                        break;
                    }
            }
    };
    for (const auto& fp : library.footprints) {
        if (!fp || fp->deleted)
            continue;
        follow(fp->pasteShapes);
        for (const auto& d : fp->devices)
            if (d)
                follow(d->pasteShapes);
    }
}

// A set the target lacks changes owner as it is; one with a known name is merged into the existing
// set, and the renames this yields are applied to the incoming footprints. Of two incoming sets
// with one name, the second finds the first in the target.
void MergeShapeSets(CFootPrintLibrary& target, CFootPrintLibrary& incoming)
{
    StencilShapeSets sets = std::move(incoming.shapeSets);
    incoming.shapeSets.clear();
    for (auto& set : sets) {
        if (!set)
            continue;
        const STRID id = StringId(set->name);
        if (CStencilShapeSet* mine = FindShapeSet(target.shapeSets, id)) {
            StencilNameMaps renames;
            mine->Merge(*set, 2, renames);
            RenameShapeReferences(incoming, id, renames);
        } else {
            target.shapeSets.push_back(std::move(set));
        }
    }
}

// The device takes the other's data but keeps its own name, number and footprint; true when
// anything changed.
bool TakeDeviceData(CDevice& device, const CDevice& source)
{
    const bool same = device.ContentEquals(source) && device.refDesPrefix == source.refDesPrefix &&
                      device.colour == source.colour;
    device.partNumber = source.partNumber;
    device.refDesPrefix = source.refDesPrefix;
    device.value = source.value;
    device.tolerance = source.tolerance;
    device.description = source.description;
    device.colour = source.colour;
    device.category = source.category;
    device.deviceClass = source.deviceClass;
    // The parent belongs to this device's table, so it is put back after the copy, whatever
    // CopyFrom does with it.
    CPasteShapeTable* parent = device.pasteShapes.parent;
    device.pasteShapes.CopyFrom(source.pasteShapes);
    device.pasteShapes.parent = parent;
    CopyStepDataList(device.stepData, source.stepData);
    return !same;
}

// The matched footprint takes the incoming one's data and name field by field, its places kept
// against its own pins; its number, pins' places and devices stay.
void TakeFootPrintData(CFootPrint& mine, const CFootPrint& incoming)
{
    if (UpdateFootPrintFrom(mine, incoming))
        mine.modifiedTime = Now();
    // The merge puts the library back in name order once, at its end.
}

// A new name for the footprint (devices named after it follow); false when none is free.
bool RenameFootPrintUniquely(CFootPrint& fp, const CFootPrintLibrary& names, std::string& error)
{
    const std::string fresh = names.UniqueFootPrintName(fp.name);
    if (fresh.empty()) {
        error = "No unique name found for the footprint \"" + fp.name + "\".";
        return false;
    }
    fp.Rename(fresh);
    return true;
}

bool RenameDeviceUniquely(CDevice& device, const CFootPrintLibrary& names, std::string& error)
{
    const std::string fresh = names.UniqueDeviceName(device.name.c_str(), true);
    if (fresh.empty()) {
        error = "No unique name found for the device \"" + device.name + "\".";
        return false;
    }
    device.name = fresh;
    return true;
}

CDevice* FindDeviceExact(const CFootPrint& fp, const std::string& name)
{
    for (const auto& d : fp.devices)
        if (d && d->name == name)
            return d.get();
    return nullptr;
}

void SortByName(CFootPrintLibrary& library)
{
    std::stable_sort(library.footprints.begin(), library.footprints.end(),
                     [](const auto& a, const auto& b) { return CompareNatural(a->name, b->name) < 0; });
}

// The target's footprints and devices by exact name while a merge changes them: names are noted
// again after each change, and an entry whose name has gone since is passed over. Among entries
// of one name the first noted wins, as the first in the library's order did.
class CMergeNames {
public:
    explicit CMergeNames(const CFootPrintLibrary& library)
    {
        for (const auto& fp : library.footprints)
            if (fp)
                Note(*fp);
    }
    void Note(CFootPrint& fp)
    {
        m_footprints[fp.name].push_back(&fp);
        for (const auto& d : fp.devices)
            if (d)
                Note(*d);
    }
    void Note(CDevice& device) { m_devices[device.name].push_back(&device); }
    CFootPrint* FootPrint(const std::string& name) const
    {
        // An entry may be filed under a name its footprint has since lost, so the current name is
        // compared too. A name held only by deleted footprints causes no clash here.
        const auto it = m_footprints.find(name);
        if (it != m_footprints.end())
            for (CFootPrint* fp : it->second)
                if (!fp->deleted && fp->name == name)
                    return fp;
        return nullptr;
    }
    CDevice* Device(const std::string& name) const
    {
        const auto it = m_devices.find(name);
        if (it != m_devices.end())
            for (CDevice* d : it->second)
                if (d->name == name && d->footprint && !d->footprint->deleted)
                    return d;
        return nullptr;
    }

private:
    // These plain pointers own nothing. They stay valid while the target's lists grow, because the
    // lists hold smart pointers and the objects themselves do not move.
    std::unordered_map<std::string, std::vector<CFootPrint*>> m_footprints;
    std::unordered_map<std::string, std::vector<CDevice*>> m_devices;
};

}  // namespace

// Each field is tried on a copy, and the existing device is written only when all of them agree,
// so a refusal halfway leaves it untouched. An empty value takes an incoming 10k; 22k against 10k
// refuses the whole device.
bool AbsorbDevice(CDevice& existing, const CDevice& incoming)
{
    CDevice copy(existing);
    const auto text = [](std::string& mine, const std::string& theirs) {
        if (mine == theirs)
            return true;
        if (mine.empty()) {
            mine = theirs;
            return true;
        }
        // Any other difference refuses, an empty incoming text against a filled one included.
        return false;
    };
    if (!text(copy.partNumber, incoming.partNumber) || !text(copy.refDesPrefix, incoming.refDesPrefix) ||
        !text(copy.value, incoming.value) || !text(copy.tolerance, incoming.tolerance) ||
        !text(copy.description, incoming.description))
        return false;
    const auto anyEntry = [](const CPasteShapeTable& t) {
        for (const auto& l : t.lists)
            if (!l.empty())
                return true;
        return false;
    };
    // An incoming table without entries passes even against a filled one; two different tables
    // that both hold entries refuse.
    if (!copy.pasteShapes.Equals(incoming.pasteShapes) && anyEntry(incoming.pasteShapes)) {
        if (anyEntry(copy.pasteShapes))
            return false;
        CPasteShapeTable* parent = copy.pasteShapes.parent;
        copy.pasteShapes.CopyFrom(incoming.pasteShapes);
        copy.pasteShapes.parent = parent;
    }
    const auto id = [](STRID& mine, STRID theirs) {
        if (mine == theirs)
            return true;
        if (mine == 0) {
            mine = theirs;
            return true;
        }
        return false;
    };
    if (!id(copy.category, incoming.category) || !id(copy.deviceClass, incoming.deviceClass))
        return false;
    if (!CompareStepLists(copy.stepData, incoming.stepData)) {
        if (!copy.stepData.empty())
            return false;
        CopyStepDataList(copy.stepData, incoming.stepData);
    }
    // Nothing can refuse from here on. Writing field by field leaves the device's name, number,
    // colour and footprint as they were.
    existing.partNumber = copy.partNumber;
    existing.refDesPrefix = copy.refDesPrefix;
    existing.value = copy.value;
    existing.tolerance = copy.tolerance;
    existing.description = copy.description;
    existing.category = copy.category;
    existing.deviceClass = copy.deviceClass;
    CPasteShapeTable* parent = existing.pasteShapes.parent;
    existing.pasteShapes.CopyFrom(copy.pasteShapes);
    existing.pasteShapes.parent = parent;
    CopyStepDataList(existing.stepData, copy.stepData);
    return true;
}

// The first line has to name the file type, the lines up to the section marker are searched for a
// version, and the section reader goes on from the line after the marker. The library is not
// touched before that last step.
bool LoadFootPrintLibraryFile(CFootPrintLibrary& into, const std::string& path, FootPrintFileVersion& version,
                              std::string& message)
{
    version = FootPrintFileVersion{};
    std::optional<CApTextFile> file = CApTextFile::Open(path);
    if (!file) {
        message = "Can't open " + path;
        return false;
    }
    std::string line;
    const bool header = file->ReadLine(line);
    const std::string first = Trimmed(line);
    if (!header || !(StartsNoCase(first, "Footprint Library:") || StartsNoCase(first, "Foot Print Library:"))) {
        message = "Not a recognized Footprint Library file!";
        return false;
    }
    bool found = false;
    int lines = 1;
    while (file->ReadLine(line)) {
        ++lines;
        const std::string t = Trimmed(line);
        if (SameNoCase(t, "$FootPrintLibrary")) {
            found = true;
            break;
        }
        if (t.compare(0, 7, "Version") == 0) {
            // Skips one separator after the word: "Version 16.9" and "Version: 16.9" both give 16
            // and 9. The parts are whole numbers, so 16.10 is later than 16.9; a text without both
            // parts leaves the defaults.
            const std::string number = Trimmed(t.size() > 8 ? t.substr(8) : std::string());
            int major = 0, minor = 0;
            if (std::sscanf(number.c_str(), "%d.%d", &major, &minor) == 2) {
                version.major = major;
                version.minor = minor;
            }
        }
    }
    if (!found) {
        message = "Unable to load footprint library.\nThe file holds no footprint library section.";
        return false;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    const tagFPREADRESULT r = ReadFootPrintLibrarySection(into, *file, ec ? 0 : static_cast<std::size_t>(bytes));
    if (!r.ok) {
        message = "Unable to load footprint library.\nLine " + std::to_string(lines + r.line) + ": " + r.why;
        return false;
    }
    return true;
}

bool LibrariesConflict(CFootPrintLibrary& target, const CFootPrintLibrary& incoming)
{
    target.ClearMergedFlags();
    const CFootPrintMatchIndex index(target);
    for (const auto& fp : incoming.footprints)
        if (fp && index.Find(*fp, false))
            return true;
    return false;
}

// Runs in two passes. In the first, an incoming footprint with a match gives it its devices and,
// when overwriting, its data; one without a match gets new numbers, has its name clashes settled
// and waits in pending. The second pass appends the waiting ones. A failed rename clears ok and
// ends both passes: footprints still waiting are dropped, while changes to matched ones stay.
bool MergeFootPrintLibrary(CFootPrintLibrary& target, CFootPrintLibrary& incoming, bool overwrite, int deviceMode,
                           std::string& error)
{
    error.clear();
    MergeShapeSets(target, incoming);
    // Picks the side that gives up its name in a device clash. Ignoring drops an incoming device
    // only when the matched footprint has one of that name; a clash with another footprint's
    // device still adds it under a new name, unless it is absorbed.
    const bool renameIncoming = deviceMode == DEVICE_IGNORE_INCOMING || deviceMode == DEVICE_RENAME_INCOMING;
    const bool permitDuplicates = AppSettings().GetInt("Settings", "FPL Permit Duplicates", 0) != 0;
    std::vector<std::unique_ptr<CFootPrint>> queue = std::move(incoming.footprints);
    incoming.footprints.clear();
    std::vector<std::unique_ptr<CFootPrint>> pending;
    // The target gains footprints only at the end (the pending ones): one index serves the loop.
    const CFootPrintMatchIndex index(target);
    CMergeNames names(target);
    bool ok = true;
    for (auto& f : queue) {
        if (!f || !ok)
            continue;
        f->library = &target;  // the target's apertures and names from here on
        CFootPrint* m = index.Find(*f, permitDuplicates);
        if (m) {
            if (overwrite) {
                CFootPrint* s = names.FootPrint(f->name);
                // Another footprint may already bear the incoming name and has to give it up
                // before m takes it. With m called SO8, the incoming one SOIC8 and a second SOIC8
                // in the target, the second is renamed and m becomes SOIC8.
                if (s && s != m) {
                    if (!(ok = RenameFootPrintUniquely(*s, target, error)))
                        break;
                    names.Note(*s);
                }
                TakeFootPrintData(*m, *f);
                names.Note(*m);
                m->merged = 1;
            }
            for (auto& v : f->devices) {
                if (!v)
                    continue;
                // Overwriting copies the data into the device of the same name, ignoring drops the
                // incoming one, and the two rename modes go on to the clash handling further down.
                if (CDevice* e = FindDeviceExact(*m, v->name)) {
                    if (deviceMode == DEVICE_OVERWRITE_EXISTING) {
                        if (TakeDeviceData(*e, *v))
                            m->modifiedTime = Now();
                        continue;
                    }
                    if (deviceMode == DEVICE_IGNORE_INCOMING)
                        continue;
                } else if (deviceMode == DEVICE_OVERWRITE_EXISTING) {
                    // Without a name match, overwriting looks for a device that IsSameAs accepts.
                    // It takes the data but keeps its own name, and no second device is added.
                    CDevice* same = nullptr;
                    for (const auto& e2 : m->devices)
                        if (e2 && e2->IsSameAs(*v, m->merged != 0)) {
                            same = e2.get();
                            break;
                        }
                    if (same) {
                        if (TakeDeviceData(*same, *v))
                            m->modifiedTime = Now();
                        names.Note(*same);
                        continue;
                    }
                }
                // The lookup covers the whole target, not just m. When the two devices do not
                // contradict each other, the existing one absorbs the incoming, and nothing is
                // added or renamed.
                CDevice* named = names.Device(v->name);
                if (named && AbsorbDevice(*named, *v))
                    continue;
                auto copy = std::make_unique<CDevice>(m, *v);
                copy->number = NextDeviceNumber();
                copy->category = v->category;
                copy->deviceClass = v->deviceClass;
                if (named) {
                    if (!(ok = RenameDeviceUniquely(renameIncoming ? *copy : *named, target, error)))
                        break;
                    names.Note(*named);
                }
                names.Note(*m->AddDevice(std::move(copy)));
                m->modifiedTime = Now();
            }
            continue;  // f is deleted with the queue
        }
        f->number = NextFootPrintNumber();
        f->used = 0;
        if (CFootPrint* s = names.FootPrint(f->name)) {
            if (!(ok = RenameFootPrintUniquely(overwrite ? *s : *f, target, error)))
                break;
            names.Note(*s);
        }
        for (auto& v : f->devices) {
            if (!v)
                continue;
            // Devices of an unmatched footprint are not absorbed; a clash costs one side its name.
            if (CDevice* named = names.Device(v->name)) {
                if (!(ok = RenameDeviceUniquely(renameIncoming ? *v : *named, target, error)))
                    break;
                names.Note(*named);
            }
            v->number = NextDeviceNumber();
        }
        if (ok)
            pending.push_back(std::move(f));
    }
    for (auto& f : pending) {
        if (!ok)
            break;
        // The first pass checked names against the target alone. Two unmatched footprints called X
        // both get through it when the target has no X; here the first is added and noted, and the
        // second finds it.
        if (CFootPrint* s = names.FootPrint(f->name)) {
            // Names among the pending ones count too.
            if (!(ok = RenameFootPrintUniquely(overwrite ? *s : *f, target, error)))
                break;
            names.Note(*s);
        }
        f->library = &target;
        names.Note(*f);
        target.footprints.push_back(std::move(f));
    }
    // Matched footprints took new names, the new ones were appended: name order once, the same a
    // stable sort keeps equal names in.
    SortByName(target);
    if (!ok)
        AddLogLine(error, LOG_ERROR);
    return ok;
}

// The file is read into a library of its own first, and Clear runs only after that has worked, so
// an unreadable file costs nothing. Replacing is then a merge into a cleared library.
bool LoadFootPrintLibraryInto(CFootPrintLibrary& library, const std::string& path, bool merge, bool overwrite,
                              int deviceMode, std::string& error, bool withReport)
{
    CFootPrintLibrary incoming(library.owner);
    FootPrintFileVersion version;
    if (!LoadFootPrintLibraryFile(incoming, path, version, error))
        return false;
    // Has to run before the merge, which takes the shape sets and footprints out of the incoming
    // library.
    if (withReport && version.IsBeforeRoundedPanes())
        WriteAlteredPasteShapeReport(incoming, path);
    if (!merge)
        library.Clear();
    library.ClearMergedFlags();
    return MergeFootPrintLibrary(library, incoming, overwrite, deviceMode, error);
}

namespace {

// Window panes with a rounded corner: older versions rounded only the outer corners of the panes.
bool PanedWithCornerRadius(const CStencilShape& shape)
{
    // The method tells which field holds the radius; the other fields are not looked at, and a
    // method not listed counts as no radius.
    const tagSHAPEMODIFIER& r = shape.Mod(kModCornerRadius);
    const bool radius = r.method == kModAbsolute   ? r.absolute != 0
                        : r.method == kModPercent ? r.percent != 0.0
                        : r.method == kModAmount  ? r.amount != 0
                                                  : false;
    return shape.windowPane && radius && shape.corners != 0 && !shape.chamferCorners;
}

std::string TimeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    return std::strftime(buffer, sizeof buffer, format, &local) ? buffer : "";
}

}  // namespace

// Collects the affected shapes as pairs of set and shape ids, then searches the footprints that
// are not deleted for each pair. When either step finds nothing, the call ends before a file is
// opened.
bool WriteAlteredPasteShapeReport(const CFootPrintLibrary& library, const std::string& readPath)
{
    std::vector<std::pair<STRID, STRID>> pairs;  // shape set, shape
    for (const auto& set : library.shapeSets) {
        if (!set)
            continue;
        for (const auto& shape : set->shapes)
            if (shape && shape->name && PanedWithCornerRadius(*shape))
                pairs.emplace_back(StringId(set->name), shape->name);
    }
    if (pairs.empty())
        return false;
    std::string lines;
    for (const auto& fp : library.footprints) {
        if (!fp || fp->deleted)
            continue;
        for (const auto& [set, shape] : pairs) {
            bool used = false;
            for (const auto& list : fp->pasteShapes.lists)
                for (const _SHAPE_INFO& e : list)
                    used = used || (e.shapeSet == set && e.shape == shape);
            if (used)
                lines += "\tFootprint: \"" + fp->name + "\" Shape Set: \"" + StringPtr(set) + "\" Shape: \"" +
                         StringPtr(shape) + "\"\n";
        }
    }
    if (lines.empty())
        return false;
    const std::filesystem::path report = std::filesystem::path(readPath).parent_path() / "AlteredPasteShapes.rpt";
    std::string text = "# Altered Paste Shape Report: " + readPath + "\n";
    text += "# Created: Pradelix 16.9 - " + TimeText("%B %d, %Y") + " " + TimeText("%I:%M:%S %p") + "\n#\n";
    text += "# Footprints using window paned shapes with corner radius applied to all corners -\n";
    text += "# prior versions only rounded outer corners, current version rounds all corners:\n#\n";
    text += lines;
    CAtomicFile file;
    // The short circuit skips the later steps after a failure. The result is then false, as with
    // nothing to report, and only the log tells the two apart.
    if (!file.Open(report.string()) || !file.Write(text) || !file.Commit()) {
        AddLogLine("The altered paste shape report " + report.string() + " was not written: " + file.Error(), LOG_ERROR);
        return false;
    }
    AddLogLine("Altered paste shape report created.", LOG_WARNING);
    return true;
}
