/*
 * Runs the merge on private copies of the libraries, so the design changes only when Commit copies
 * the edited base back. Import settles clashing shape names, adds the imported shape sets to the
 * base and has Rebuild pair the footprints of both sides into records. Records hold plain pointers
 * into m_base and m_comparison, so replacing footprints or devices there has to end in Rebuild or
 * repoint the record, as OverwriteDevice does. Differences are computed for the current shape set,
 * which FillShapeSets therefore has to choose before records are built.
 */
#include "assembly/footprints/FootPrintMergeSession.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMatchIndex.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

std::string NameOf(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? std::string(text) : std::string();
}

// LiveDevices and DeviceNamedExactly pass over devices whose deleted flag is set, so clearing it
// makes every device of the session's copy count again.
void ClearSessionMarks(CFootPrintLibrary& library)
{
    for (const auto& fp : library.footprints) {
        if (!fp)
            continue;
        fp->ClearMarks();
        for (const auto& d : fp->devices)
            if (d) {
                d->deleted = 0;
                d->mergeMark = 0;
            }
    }
}

CMergeRecord MakeRecord(STRID shapeSet, CFootPrint* baseFp, CDevice* baseDev, CFootPrint* importFp,
                        CDevice* importDev, bool header, bool deviceRow, bool stripe)
{
    CMergeRecord r;
    r.header = header;
    r.deviceRow = deviceRow;
    r.stripe = stripe;
    r.baseFootPrint = baseFp;
    r.baseDevice = baseDev;
    r.importFootPrint = importFp;
    r.importDevice = importDev;
    r.ComputeDifference(shapeSet);
    return r;
}

std::vector<CDevice*> LiveDevices(const CFootPrint& fp)
{
    std::vector<CDevice*> list;
    for (const auto& d : fp.devices)
        if (d && !d->deleted)
            list.push_back(d.get());
    return list;
}

CDevice* DeviceNamedExactly(const CFootPrint& fp, const std::string& name)
{
    for (const auto& d : fp.devices)
        if (d && !d->deleted && d->name == name)
            return d.get();
    return nullptr;
}

CStencilShape* FirstEqualShape(const CStencilShapeSet& set, const CStencilShape& shape)
{
    for (const auto& s : set.shapes)
        if (s && s->IsSameGeometry(shape))
            return s.get();
    return nullptr;
}

void RenameTableShapes(CPasteShapeTable& table, STRID shapeSet, const std::map<STRID, STRID>& renames)
{
    for (auto& list : table.lists)
        for (_SHAPE_INFO& info : list) {
            if (info.shapeSet != shapeSet)
                continue;
            // Each entry is looked up once, so with renames A to B and B to C an entry A becomes
            // B, not C.
            const auto it = renames.find(info.shape);
            if (it != renames.end()) {
                info.shape = it->second;
                info.cached = 0;
            }
        }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// rows

void CMergeRecord::ComputeDifference(STRID shapeSet)
{
    MergeVerdict verdict;
    // The two negations turn the pointers into booleans, so the last test holds when exactly one
    // device is missing. With both missing, the footprints themselves are compared.
    if (!baseFootPrint || !importFootPrint || !baseDevice != !importDevice) {
        verdict = MissingMergeSide(baseFootPrint != nullptr, importFootPrint != nullptr, baseDevice != nullptr,
                                   importDevice != nullptr);
    } else {
        const bool devices = baseDevice != nullptr;
        const int pinCount = baseFootPrint->GetPinCount();
        std::vector<MergePinShapes> pins;
        // Device sides fall back to their footprints' shapes through their tables' parents.
        const CPasteShapeTable& baseTable = devices ? baseDevice->pasteShapes : baseFootPrint->pasteShapes;
        const CPasteShapeTable& importTable = devices ? importDevice->pasteShapes : importFootPrint->pasteShapes;
        // For a footprint pair the pins are gathered only when the counts agree, as
        // CompareMergeSides otherwise answers from the counts alone. A device pair is read over
        // the base footprint's pin count, which is then passed for both sides.
        if (devices || pinCount == importFootPrint->GetPinCount()) {
            pins.reserve(static_cast<std::size_t>(pinCount));
            for (int i = 0; i < pinCount; ++i)
                pins.push_back({baseFootPrint->GetPinName(i), baseTable.GetShape(i, shapeSet),
                                importTable.GetShape(i, shapeSet)});
        }
        verdict = devices ? CompareMergeSides(true, baseDevice->name, importDevice->name, pinCount, pinCount, pins)
                          : CompareMergeSides(false, baseFootPrint->name, importFootPrint->name, pinCount,
                                              importFootPrint->GetPinCount(), pins);
    }
    code = verdict.code;
    text = std::move(verdict.text);
}

// A footprint with three live devices yields four records, the header and then its device rows,
// all with one stripe; with one device or none it yields a single plain row. The import side is
// null throughout, so each record reads as a missing import footprint.
void BuildBaseMergeRecords(MergeRecords& records, const CFootPrintLibrary& base, STRID shapeSet)
{
    records.clear();
    bool stripe = false;
    for (const auto& owned : base.footprints) {
        CFootPrint* fp = owned.get();
        if (!fp)
            continue;
        stripe = !stripe;
        const std::vector<CDevice*> devices = LiveDevices(*fp);
        if (devices.size() < 2) {
            records.push_back(MakeRecord(shapeSet, fp, devices.empty() ? nullptr : devices.front(), nullptr, nullptr,
                                         false, false, stripe));
            continue;
        }
        records.push_back(MakeRecord(shapeSet, fp, nullptr, nullptr, nullptr, true, false, stripe));
        for (CDevice* d : devices)
            records.push_back(MakeRecord(shapeSet, fp, d, nullptr, nullptr, false, true, stripe));
    }
}

// Rows come in base library order, followed by the comparison footprints that no base footprint
// matched. The records point into both libraries, which must outlive them.
void BuildMergeRecords(MergeRecords& records, const CFootPrintLibrary& base, CFootPrintLibrary& comparison,
                       STRID shapeSet)
{
    records.clear();
    std::set<const CFootPrint*> matchedFootPrints;
    std::set<const CDevice*> matchedDevices;
    // The comparison copy does not change while the rows are built.
    const CFootPrintMatchIndex index(comparison);
    bool stripe = false;
    for (const auto& owned : base.footprints) {
        CFootPrint* f = owned.get();
        if (!f)
            continue;
        stripe = !stripe;
        CFootPrint* m = index.Find(*f, true);
        if (!m) {
            records.push_back(MakeRecord(shapeSet, f, nullptr, nullptr, nullptr, false, false, stripe));
            continue;
        }
        const std::vector<CDevice*> baseDevices = LiveDevices(*f);
        const std::vector<CDevice*> importDevices = LiveDevices(*m);
        // One row is enough only when each side has exactly one live device and the names agree to
        // the letter. With "R1" against "r1" the result is a header and two device rows, each
        // lacking the other side.
        CDevice* single = baseDevices.size() == 1 && importDevices.size() == 1
                              ? DeviceNamedExactly(*m, baseDevices.front()->name)
                              : nullptr;
        if (single) {
            records.push_back(MakeRecord(shapeSet, f, baseDevices.front(), m, single, false, false, stripe));
        } else {
            records.push_back(MakeRecord(shapeSet, f, nullptr, m, nullptr, true, false, stripe));
            for (CDevice* d : baseDevices) {
                CDevice* other = DeviceNamedExactly(*m, d->name);
                if (other)
                    matchedDevices.insert(other);
                records.push_back(MakeRecord(shapeSet, f, d, m, other, false, true, stripe));
            }
            // Import devices that no base device claimed follow last under the same header, which
            // keeps the run of device rows unbroken for the colour scans.
            for (CDevice* d : importDevices)
                if (!matchedDevices.count(d))
                    records.push_back(MakeRecord(shapeSet, f, nullptr, m, d, false, true, stripe));
        }
        matchedFootPrints.insert(m);
    }
    for (const auto& owned : comparison.footprints) {
        CFootPrint* fp = owned.get();
        if (!fp)
            continue;
        stripe = !stripe;
        if (!matchedFootPrints.count(fp))
            records.push_back(MakeRecord(shapeSet, nullptr, nullptr, fp, nullptr, false, false, stripe));
    }
}

// Refreshes code and text in place. The pairing does not depend on the shape set, so the records
// and their indices stay as they are.
void RecomputeMergeDifferences(MergeRecords& records, STRID shapeSet)
{
    for (CMergeRecord& r : records)
        r.ComputeDifference(shapeSet);
}

std::vector<MergeRowState> MergeRowStates(const MergeRecords& records)
{
    std::vector<MergeRowState> states;
    states.reserve(records.size());
    for (const CMergeRecord& r : records)
        states.push_back({r.header, r.expanded, r.deviceRow, r.stripe, r.code});
    return states;
}

// ---------------------------------------------------------------------------------------
// shape sets

std::string MergeShapeReport::Message() const
{
    std::string text;
    if (renamed > 0) {
        char head[96];
        std::snprintf(head, sizeof head, "There were %d shapes with the same name but different definitions", renamed);
        text = std::string(head) +
               " in the imported shape sets.\n\nThe imported shapes were renamed by adding a suffix in the form of "
               "\"Import *\" where '*' is an alphabetic or numeric character. The renamed shapes were added to the "
               "corresponding base shape set.";
    }
    if (!leftOut.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += "These imported shapes could not be renamed, every \"Import\" name being taken; the imported pins "
                "keep the base shape of the same name:";
        for (const std::string& s : leftOut)
            text += "\n" + s;
    }
    return text;
}

// Tries A to Z, a to z and then 0 to 51, 104 names in all; "P1" gives "P1 Import A" first. Only
// the given set is searched, and an empty result means that every name is taken.
std::string MergeImportName(const CStencilShapeSet& set, const std::string& name)
{
    static constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const char* c = kLetters; *c; ++c) {
        std::string candidate = name + " Import " + *c;
        if (!set.FindShape(StringId(candidate)))
            return candidate;
    }
    for (int n = 0; n < 52; ++n) {
        std::string candidate = name + " Import " + std::to_string(n);
        if (!set.FindShape(StringId(candidate)))
            return candidate;
    }
    return {};
}

// Settles, set by set, shapes that share a name but not a geometry, changing both libraries. Say
// P1 is round in the base and square in the import. If the base set has an equal square as P2,
// imported pins naming P1 are moved to P2; if not, the imported shape becomes "P1 Import A" and is
// copied to the base.
MergeShapeReport ReconcileMergeShapeSets(CFootPrintLibrary& base, CFootPrintLibrary& imported)
{
    MergeShapeReport report;
    for (const auto& ownedS : base.shapeSets) {
        CStencilShapeSet* s = ownedS.get();
        if (!s)
            continue;
        const STRID setName = StringId(s->name);
        CStencilShapeSet* t = FindShapeSet(imported.shapeSets, setName);
        if (!t)
            continue;
        // Each shape starts with its own name pending, so the later loop that applies pendingName
        // leaves shapes without a clash as they are.
        for (const auto& shape : t->shapes)
            if (shape)
                shape->pendingName = shape->name;
        std::vector<CStencilShape*> collected;
        for (const auto& baseShape : s->shapes) {
            if (!baseShape)
                continue;
            CStencilShape* shape = t->FindShape(baseShape->name);
            if (!shape || shape->IsSameGeometry(*baseShape))
                continue;
            if (const CStencilShape* equal = FirstEqualShape(*s, *shape)) {
                shape->pendingName = equal->name;
            } else {
                const std::string fresh = MergeImportName(*s, NameOf(baseShape->name));
                if (fresh.empty()) {
                    // Left as it is, its pins name the base shape of that name.
                    const std::string what = s->name + ": " + NameOf(shape->name);
                    LogMessage(LOG_WARNING, "Footprint library merge: imported shape \"" + NameOf(shape->name) +
                                                "\" of shape set \"" + s->name +
                                                "\" left out, all 104 \"Import\" names are taken.");
                    report.leftOut.push_back(what);
                    continue;
                }
                shape->pendingName = StringId(fresh);
            }
            collected.push_back(shape);
        }
        if (collected.empty())
            continue;
        // The map is built and the pin tables are renamed while the shapes still carry their old
        // names, which are its keys. Renaming the shapes first would leave nothing for the pins to
        // match.
        std::map<STRID, STRID> renames;
        for (const CStencilShape* c : collected)
            renames[c->name] = c->pendingName;
        for (const auto& fp : imported.footprints) {
            if (!fp)
                continue;
            RenameTableShapes(fp->pasteShapes, setName, renames);
            for (const auto& d : fp->devices)
                if (d)
                    RenameTableShapes(d->pasteShapes, setName, renames);
        }
        for (const auto& shape : t->shapes)
            if (shape)
                shape->name = shape->pendingName;
        for (const CStencilShape* c : collected) {
            // The shape carries its new name by now, so one that was mapped onto an equal base
            // shape is found here and not copied again.
            const CStencilShape* present = s->FindShape(c->name);
            if (present && present->IsSameGeometry(*c))
                continue;
            s->shapes.push_back(std::make_unique<CStencilShape>(*c));
        }
        report.renamed += static_cast<int>(collected.size());
    }
    return report;
}

// ---------------------------------------------------------------------------------------
// the session

CFootPrintMergeSession::CFootPrintMergeSession(const CFootPrintLibrary& design) : m_base(design)
{
    ClearSessionMarks(m_base);
    m_base.SetPinNumbersFromZero();
    // This chooses m_shapeSet, so it has to come before the records; a base without shape sets
    // gets none.
    FillShapeSets();
    if (m_shapeSet)
        BuildBaseMergeRecords(m_records, m_base, m_shapeSet);
}

MergeShapeReport CFootPrintMergeSession::Import(const CFootPrintLibrary& loaded)
{
    MergeShapeReport report;
    // With a count of 0 the loaded library becomes the base itself. m_hasImport is not set on this
    // path, so the rows show one side only, and the report stays empty.
    if (m_base.GetCount() == 0) {
        m_base.Assign(loaded);
        ClearSessionMarks(m_base);
        m_base.SetPinNumbersFromZero();
        FillShapeSets();
        if (m_shapeSet)
            BuildBaseMergeRecords(m_records, m_base, m_shapeSet);
        else
            m_records.clear();
        return report;
    }
    m_imported.Assign(loaded);
    ClearSessionMarks(m_imported);
    m_imported.SetPinNumbersFromZero();
    m_hasImport = true;
    // The order matters: the renames must be in m_imported before Rebuild copies it to
    // m_comparison, and the current set must be chosen before the differences are computed.
    report = ReconcileMergeShapeSets(m_base, m_imported);
    FillShapeSets();
    Rebuild();
    return report;
}

// Lists the base's sets and then copies in the imported ones whose names the base lacks. m_base
// itself grows, so Commit and Export carry those sets even if no footprint is taken over. The
// current set is kept while the base has it; otherwise the first one is chosen, or 0 when there is
// none.
void CFootPrintMergeSession::FillShapeSets()
{
    m_setNames.clear();
    std::size_t current = 0;
    bool found = false;
    for (const auto& s : m_base.shapeSets) {
        if (!s)
            continue;
        if (!found && StringId(s->name) == m_shapeSet) {
            current = m_setNames.size();
            found = true;
        }
        m_setNames.push_back(s->name);
    }
    for (const auto& t : m_imported.shapeSets) {
        if (!t || FindShapeSet(m_base.shapeSets, StringId(t->name)))
            continue;
        auto copy = std::make_unique<CStencilShapeSet>(t->name);
        *copy = *t;
        m_base.shapeSets.push_back(std::move(copy));
        m_setNames.push_back(t->name);
    }
    m_shapeSet = m_setNames.empty() ? 0 : StringId(m_setNames[found ? current : 0]);
}

void CFootPrintMergeSession::SetCurrentShapeSet(STRID shapeSet)
{
    m_shapeSet = shapeSet;
    RecomputeMergeDifferences(m_records, m_shapeSet);
}

// Discards the records and pairs everything anew, with a fresh copy of the import if there is one.
// Row indices, record references and expanded flags from before do not carry over.
void CFootPrintMergeSession::Rebuild()
{
    if (!m_hasImport) {
        BuildBaseMergeRecords(m_records, m_base, m_shapeSet);
        return;
    }
    m_comparison.Assign(m_imported);
    ClearSessionMarks(m_comparison);
    BuildMergeRecords(m_records, m_base, m_comparison, m_shapeSet);
}

// Makes pins taken from the import name shapes that the base's current set has. A name already
// found there is left alone. Otherwise an equal base shape is used under its own name, or the
// imported shape is copied in and the pin keeps its name. Pins without a shape, or with one that
// neither set knows, are skipped.
void CFootPrintMergeSession::RemapPinShapes(CPasteShapeTable& table)
{
    CStencilShapeSet* s = FindShapeSet(m_base.shapeSets, m_shapeSet);
    CStencilShapeSet* t = FindShapeSet(m_imported.shapeSets, m_shapeSet);
    if (!s || !t)
        return;
    for (int pin = 0; pin < table.GetPinCount(); ++pin) {
        const STRID entry = table.GetShape(pin, m_shapeSet);
        if (!entry || s->FindShape(entry))
            continue;
        const CStencilShape* imported = t->FindShape(entry);
        if (!imported)
            continue;
        const CStencilShape* equal = FirstEqualShape(*s, *imported);
        if (!equal) {
            s->shapes.push_back(std::make_unique<CStencilShape>(*imported));
            equal = s->shapes.back().get();
        }
        if (equal->name != entry)
            table.SetShape(pin, m_shapeSet, equal->name);
    }
}

bool CFootPrintMergeSession::OverwriteFootPrint(std::size_t row)
{
    if (row >= m_records.size())
        return false;
    const CMergeRecord& r = m_records[row];
    if (!r.baseFootPrint || !r.importFootPrint)
        return false;
    CFootPrint& target = *r.baseFootPrint;
    // Collected before Assign replaces the devices, so that numbers survive by name. With A at 4
    // and B at 7, an import holding A and C leaves A at 4 and gives C a number from
    // NextDeviceNumber. If two devices share a name, emplace keeps the first one's number.
    std::map<std::string, int> deviceNumbers;
    for (const auto& d : target.devices)
        if (d)
            deviceNumbers.emplace(d->name, d->number);
    const int number = target.number;
    target.Assign(*r.importFootPrint);
    target.number = number;
    target.library = &m_base;
    for (const auto& d : target.devices) {
        if (!d)
            continue;
        const auto it = deviceNumbers.find(d->name);
        d->number = it != deviceNumbers.end() ? it->second : NextDeviceNumber();
        // A device's shape lookup falls back to its parent table, so both links must lead to the
        // base footprint and not to the imported one.
        d->footprint = &target;
        d->pasteShapes.parent = &target.pasteShapes;
    }
    RemapPinShapes(target.pasteShapes);
    Rebuild();
    return true;
}

// Swaps one device and refreshes only its record, as the builders put each base device into a
// single record. The number and order of records stay, so row indices held elsewhere remain
// usable.
bool CFootPrintMergeSession::OverwriteDevice(std::size_t row)
{
    if (row >= m_records.size())
        return false;
    CMergeRecord& r = m_records[row];
    if (!r.baseFootPrint || !r.baseDevice || !r.importDevice)
        return false;
    CFootPrint& fp = *r.baseFootPrint;
    for (auto& owned : fp.devices) {
        if (owned.get() != r.baseDevice)
            continue;
        auto fresh = std::make_unique<CDevice>(&fp, *r.importDevice);
        fresh->number = owned->number;
        fresh->category = r.importDevice->category;
        fresh->deviceClass = r.importDevice->deviceClass;
        // The assignment destroys the old device, so its number is read before and r.baseDevice is
        // repointed right after. The pin shapes are remapped before the difference is computed,
        // because that compares shape ids.
        owned = std::move(fresh);
        r.baseDevice = owned.get();
        RemapPinShapes(owned->pasteShapes);
        r.ComputeDifference(m_shapeSet);
        return true;
    }
    return false;
}

// The record itself is not updated, so a second call with it before Rebuild would add another
// copy.
bool CFootPrintMergeSession::AddFootPrintOf(const CMergeRecord& r)
{
    if (!r.importFootPrint || r.baseFootPrint)
        return false;
    std::unique_ptr<CFootPrint> copy = CFootPrint::CopyAsNew(*r.importFootPrint);
    m_base.AddFootPrint(std::move(copy));
    return true;
}

// Needs a base footprint to add to: a device whose footprint the base lacks is refused until that
// footprint has been added.
bool CFootPrintMergeSession::AddDeviceOf(const CMergeRecord& r)
{
    if (!r.importDevice || r.baseDevice || !r.baseFootPrint)
        return false;
    auto copy = std::make_unique<CDevice>(r.baseFootPrint, *r.importDevice);
    copy->number = NextDeviceNumber();
    copy->category = r.importDevice->category;
    copy->deviceClass = r.importDevice->deviceClass;
    r.baseFootPrint->AddDevice(std::move(copy));
    return true;
}

bool CFootPrintMergeSession::AddFootPrint(std::size_t row)
{
    if (row >= m_records.size() || !AddFootPrintOf(m_records[row]))
        return false;
    Rebuild();
    return true;
}

bool CFootPrintMergeSession::AddDevice(std::size_t row)
{
    if (row >= m_records.size() || !AddDeviceOf(m_records[row]))
        return false;
    Rebuild();
    return true;
}

int CFootPrintMergeSession::AddAllMissingFootPrints()
{
    int added = 0;
    for (const CMergeRecord& r : m_records)
        if (AddFootPrintOf(r))
            ++added;
    // Rebuild has to wait until the loop is over, because it clears the m_records being walked.
    // With nothing added, the rows and their indices stay valid.
    if (added)
        Rebuild();
    return added;
}

int CFootPrintMergeSession::AddAllMissingDevices()
{
    int added = 0;
    for (const CMergeRecord& r : m_records)
        if (AddDeviceOf(r))
            ++added;
    if (added)
        Rebuild();
    return added;
}

// Writes the session's base as it stands, including edits that have not been committed; the design
// is not involved.
bool CFootPrintMergeSession::Export(const std::string& path, std::string& error)
{
    return WriteFootPrintLibraryFile(m_base, path, &error);
}

void CFootPrintMergeSession::Commit(CFootPrintLibrary& design) const
{
    design.Assign(m_base);
    // Each footprint must name the design as its library, since m_base goes away with the session.
    for (const auto& fp : design.footprints)
        if (fp)
            fp->library = &design;
}
