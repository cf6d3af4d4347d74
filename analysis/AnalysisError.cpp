/*
 * Holds the shared behaviour of analysis findings and of the lists that own them. Derived errors
 * supply items, layers and data through virtual calls, and the shared code builds texts, extents
 * and rule lookups from these. A fix records into an undo frame obtained through an installed
 * port, and Unfix reverts through that frame once. Error ids and the changed flag are session
 * values shared by the lists, while serials count for the whole process. Lists store owning raw
 * pointers, so whoever takes an error out must delete it.
 */
#include "analysis/AnalysisError.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorTypes.h"
#include "analysis/ItemText.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/UserProp.h"

namespace {

CSessionCounter& ErrorIds()
{
    static CSessionCounter ids(SessionTier::Domain, "analysis.nextErrorId", 1);
    return ids;
}

CSessionValue<bool>& ResultsChanged()
{
    static CSessionValue<bool> changed(SessionTier::Domain, "analysis.resultsChanged", false);
    return changed;
}

struct GroupRange {
    int first, last;
};
// Indexed by AnalysisGroupType, so the order must follow that enum. Both ends are inclusive, and
// types in the gaps (29, 30, 77) belong to no group.
constexpr GroupRange kGroups[] = {{2, 28},    {31, 76},   {79, 90},   {95, 101},
                                  {104, 108}, {111, 119}, {134, 163}, {170, 184}};

}  // namespace

int ErrorTypeFromName(const char* name)
{
    if (!name || !*name)
        return 0;
    const auto& names = ErrorTypeNames();  // interned before the lookup
    const STRID id = StringPresent(name);
    // Names are compared by string id, so a text the table does not hold cannot be a type name.
    // Without this test, id 0 would match a slot that holds 0.
    if (id != 0) {
        for (int type = 2; type <= 185; ++type)
            if (names[static_cast<size_t>(type)] == id)
                return type;
    }
    // Compared by text, since these names need not be in the string table. All of them collapse
    // into type 170, so the older name itself is not kept by the type.
    static const char* const kOlderGenericNames[] = {"Part to Part",  "Silk to Solder", "Solder Mask to Trace",
                                                     "Drill Error",   "Mill Error",     "Davazi Error",
                                                     "Teardrop Error"};
    for (const char* older : kOlderGenericNames)
        if (std::strcmp(older, name) == 0)
            return 170;
    return 0;
}

bool TypeInGroup(int type, int group)
{
    if (group < 0 || group >= static_cast<int>(std::size(kGroups)))
        return false;
    // For example, type 50 is in group 1 (31 to 76), while type 164 falls between groups 6 and 7
    // and gives false for both.
    return type >= kGroups[group].first && type <= kGroups[group].last;
}

int64_t NewAnalysisSerial()
{
    static std::atomic<int64_t> serial{0};
    // The increment comes before the value is returned, so the first serial is 1 and 0 can stand
    // for no list. The counter is atomic, so concurrent callers get different numbers.
    return ++serial;
}

int NewErrorId() { return static_cast<int>(ErrorIds().Next()); }
void ResetErrorIds() { ErrorIds().Set(1); }
int GetStoredNextErrorId() { return static_cast<int>(ErrorIds().Peek()); }
// Values below 1 are raised to 1, so a stored 0 or negative number cannot lead to ids below 1.
void SetStoredNextErrorId(int next) { ErrorIds().Set(std::max(next, 1)); }

void MarkAnalysisResultsChanged() { *ResultsChanged() = true; }
bool AnalysisResultsChanged() { return *ResultsChanged(); }
void SetAnalysisResultsChanged(bool on) { *ResultsChanged() = on; }

// Gives an empty text, never null, for an unnamed object or an id without text, so callers may use
// the result directly.
const char* CNamed::GetName() const
{
    const char* text = name ? StringPtr(name) : nullptr;
    return text ? text : "";
}

IAnalysisFixFrame::~IAnalysisFixFrame() = default;

// ---------------------------------------------------------------------------------------
// the error root

CAnalysisError::CAnalysisError() = default;

CAnalysisError::CAnalysisError(int type) : m_type(type) {}

// The fields not named by the chosen mode keep their defaults from the class body. A Whole copy of
// a fixed error has state 2 but no undo frame, so Unfix on the copy changes nothing.
CAnalysisError::CAnalysisError(const CAnalysisError& source, RootCopy how) : m_type(source.m_type)
{
    switch (how) {
    case RootCopy::Whole:
        m_fixState = source.m_fixState;
        m_id = source.m_id;
        m_extents = source.m_extents;
        m_reserved = source.m_reserved;
        m_highlighted = source.m_highlighted;
        m_ignored = source.m_ignored;
        m_matchCount = source.m_matchCount;
        m_highlightSlot = source.m_highlightSlot;
        break;
    case RootCopy::ExtentsAndFix:
        m_fixState = source.m_fixState;
        m_extents = source.m_extents;
        break;
    case RootCopy::ExtentsOnly:
        m_extents = source.m_extents;
        break;
    case RootCopy::FixOnly:
        m_fixState = source.m_fixState;
        break;
    case RootCopy::TypeOnly:
        break;
    }
    // The data text is taken in every mode, because the root FormatData writes it back and a copy
    // without it would lose its data in the design file.
    m_dataText = source.m_dataText;
}

CAnalysisError::~CAnalysisError() = default;

void CAnalysisError::ReadData(const char* text) { m_dataText = text ? text : ""; }

std::string CAnalysisError::FormatData(bool) const { return m_dataText; }

std::string CAnalysisError::GetItemsText()
{
    std::string out;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        CDbItem* item = GetItem(i);
        if (!item)
            continue;
        out += " \n";
        // The layer number is passed one higher, so layer 0 is described as 1.
        out += DescribeItem(item->GetLayerNumber() + 1, GetItemPosition(i), false);
    }
    return out;
}

// In the root an error goes with any deleted layer. Classes that can outlive one, such as the
// per-layer data results, override this.
bool CAnalysisError::DropLayer(const CLayer*) { return true; }

std::string CAnalysisError::GetDescription(int) { return "n/a"; }

namespace {

// The twins of one error type take the check whose mask layer the error lies on.
bool TwinFits(int checkType, CAnalysisError& e)
{
    int layerOfError = -1, maskType = 0;
    switch (checkType) {
    case 81:
    case 82:
        layerOfError = e.GetLayerIndex(0);
        maskType = checkType == 81 ? LT_MASK_TOP : LT_MASK_BOT;
        break;
    case 83:
    case 84:
        layerOfError = e.GetLayerIndex(2);
        maskType = checkType == 83 ? LT_MASK_TOP : LT_MASK_BOT;
        break;
    default:
        return true;
    }
    CLayerTable* table = GetLayerTable();
    // An error without the needed layer has index -1 and fits neither twin; the same holds when
    // there is no layer table.
    return table && layerOfError >= 0 && table->FindLayerNumberByType(maskType) == layerOfError;
}

}  // namespace

// Finds the error by its address in the passes of all runs, so a clone held elsewhere gets "No
// Rules". The first pass that holds the error decides: if none of its checks fits, later passes
// are not searched.
std::string CAnalysisError::GetRuleText() const
{
    // The layer queries used by TwinFits are not const, hence the cast.
    auto* self = const_cast<CAnalysisError*>(this);
    std::vector<int> types;
    for (CAnalysisErrorRun* run : AnalysisResults().runs)
        for (CAnalysisPass* pass : run->Passes()) {
            if (pass->Errors().IndexOf(this) < 0)
                continue;
            for (CAnalysisCheck* check : pass->Checks()) {
                GetCheckErrorTypes(check->checkType, types);
                if (std::find(types.begin(), types.end(), m_type) != types.end() && TwinFits(check->checkType, *self))
                    return check->GetRuleText();
            }
            return "No Rules";
        }
    return "No Rules";
}

TRct<int> CAnalysisError::Highlight() { return GetExtents(); }

namespace {

// Works on a copy, so the margin never enters the stored extents. An error without extents gives a
// small square around the origin.
TRct<int> ExtentsWithMargin(CAnalysisError& e)
{
    TRct<int> r = e.GetExtents();
    r.Inflate(ToDbUnits(0.1, false, 0));
    return r;
}

}  // namespace

void CAnalysisError::Redraw() { AnalysisView().InvalidateRect(ExtentsWithMargin(*this)); }

void CAnalysisError::ZoomTo() { AnalysisView().SetViewWindow(ExtentsWithMargin(*this)); }

void CAnalysisError::Unhighlight()
{
    m_highlighted = 0;
    m_highlightSlot = -1;
}

// Computes the union of the existing items' extents on first use and keeps it. Later calls return
// the stored rectangle even if the items have moved since, until SetExtents replaces it.
TRct<int> CAnalysisError::GetExtents()
{
    if (!m_extents.IsEmptyValue())
        return m_extents;
    TRct<int> all = TRct<int>::Empty();
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        CDbItem* item = GetItem(i);
        if (!item)
            continue;
        const TRct<int> r = item->GetExtents();
        all.Set(std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2), std::max(all.y2, r.y2));
    }
    // The zero rectangle is returned but not stored, so a later call tries the items again.
    if (all.IsEmptyValue())
        return TRct<int>(0, 0, 0, 0);
    m_extents = all;
    return m_extents;
}

int CAnalysisError::Unfix()
{
    if (!m_fixFrame)
        return m_fixState;
    // The frame must be used before it is released, as destroying it drops the recording. A second
    // Unfix then finds no frame and returns the state as it is.
    m_fixFrame->Undo();
    m_fixFrame.reset();
    m_fixState = 1;
    return m_fixState;
}

void CAnalysisError::ReleaseItems() { Unhighlight(); }

bool CAnalysisError::Matches(CAnalysisError&) { return false; }

// The limits are inclusive: centres at x 1000 and 3540 still match, 1000 and 3541 do not. Two
// errors of one type that both lack extents compare as zero rectangles and therefore match.
bool CAnalysisError::IsSameSpot(CAnalysisError& other)
{
    if (GetType() != other.GetType())
        return false;
    const TRct<int> a = GetExtents();
    const TRct<int> b = other.GetExtents();
    const TPt<int> ca = a.GetCenter();
    const TPt<int> cb = b.GetCenter();
    // The differences are taken in 64 bits, so coordinates far apart cannot overflow the
    // subtraction.
    auto within = [](long long d, long long limit) { return std::llabs(d) <= limit; };
    return within((long long)ca.x - cb.x, 2540) && within((long long)ca.y - cb.y, 2540) &&
        within((long long)a.Width() - b.Width(), 5080) && within((long long)a.Height() - b.Height(), 5080);
}

void CAnalysisError::SetFixUndoFrame(std::unique_ptr<IAnalysisFixFrame> frame) { m_fixFrame = std::move(frame); }

IAnalysisFixUndo::~IAnalysisFixUndo() = default;

namespace {

class CNoFixUndo final : public IAnalysisFixUndo {
public:
    std::unique_ptr<IAnalysisFixFrame> NewFrame() override { return nullptr; }
};

// Constant initialisation makes the port usable even from code that runs during static
// initialisation.
constinit TPort<IAnalysisFixUndo, CNoFixUndo> fixUndoPort;

}  // namespace

void SetAnalysisFixUndo(IAnalysisFixUndo* undo) { fixUndoPort.Install(undo); }

// The error keeps ownership; the returned pointer is valid until the frame is replaced or Unfix
// releases it.
IAnalysisFixFrame* CAnalysisError::NewUndoFrame()
{
    m_fixFrame = fixUndoPort.Get().NewFrame();
    return m_fixFrame.get();
}

int CAnalysisError::DeleteInFixFrame(CDbItem& item, CLayer& layer, const char* caption, bool quietParts)
{
    // The highlight must not keep drawing the item that goes.
    ReleaseItems();
    IAnalysisFixFrame* frame = NewUndoFrame();
    // Without a frame the item is still deleted, but the fix cannot be undone.
    if (frame)
        frame->BeginRecording();
    const bool deleted = layer.DeleteItem(&item, true, false, quietParts);
    // The recording is closed on failure too, before the frame is released below.
    if (frame)
        frame->EndRecording(caption);
    if (!deleted) {
        SetFixUndoFrame(nullptr);
        // State 0 also makes the root CanFix false, so a failed deletion is not offered again as
        // it stands.
        return m_fixState = 0;
    }
    return m_fixState = 2;
}

// ---------------------------------------------------------------------------------------
// the error list

CAnalysisErrorList::CAnalysisErrorList() = default;

// The serial is not copied: the member initialiser gives the new list its own number.
CAnalysisErrorList::CAnalysisErrorList(const CAnalysisErrorList& other)
    : CNamed{other.name ? StringId(other.GetName()) : 0}, listKind(other.listKind), startTime(other.startTime),
      stopTime(other.stopTime), ignoredErrorCount(other.ignoredErrorCount)
{
    for (CAnalysisError* e : other.m_errors) {
        CAnalysisError* copy = e->Clone();
        // A clone may carry its source's id, so it gets a new one to keep two errors from sharing
        // it.
        copy->AssignNewId();
        m_errors.push_back(copy);
    }
}

CAnalysisErrorList::CAnalysisErrorList(const std::vector<CAnalysisError*>& errors)
{
    for (CAnalysisError* e : errors) {
        if (!e)
            continue;
        CAnalysisError* copy = e->Clone();
        copy->AssignNewId();
        m_errors.push_back(copy);
    }
}

CAnalysisErrorList::~CAnalysisErrorList() { DeleteErrors(); }

CAnalysisError* CAnalysisErrorList::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_errors[static_cast<size_t>(i)] : nullptr;
}

void CAnalysisErrorList::Append(CAnalysisError* e)
{
    if (!e) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    m_errors.push_back(e);
}

void CAnalysisErrorList::InsertAt(int position, CAnalysisError* e)
{
    if (!e) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    // Out-of-range positions are pulled to the nearest end: with 3 errors, 10 appends and -1
    // inserts at the front.
    position = std::clamp(position, 0, GetCount());
    m_errors.insert(m_errors.begin() + position, e);
}

// Of the list's methods, only this one marks the results as changed; callers that append, insert
// or delete must do so themselves where it matters.
bool CAnalysisErrorList::RemoveError(CAnalysisError* e, bool countIgnored)
{
    auto it = std::find(m_errors.begin(), m_errors.end(), e);
    if (it == m_errors.end() || !e)
        return false;
    m_errors.erase(it);
    MarkAnalysisResultsChanged();
    if (countIgnored)
        ++ignoredErrorCount;
    return true;
}

void CAnalysisErrorList::DeleteErrors()
{
    std::vector<CAnalysisError*> errors;
    // The list is emptied before the errors are deleted, so a destructor that looks at it meets no
    // dangling pointers.
    errors.swap(m_errors);
    for (CAnalysisError* e : errors)
        delete e;
}

int CAnalysisErrorList::IndexOf(const CAnalysisError* e) const
{
    auto it = std::find(m_errors.begin(), m_errors.end(), e);
    return it == m_errors.end() ? -1 : static_cast<int>(it - m_errors.begin());
}

// The answer 0 can mean a missing property or a stored 0; HasProperty tells them apart. Neither
// lookup creates the property list.
STRID CAnalysisErrorList::GetProperty(STRID propName) const
{
    const CUserProp* p = m_props ? static_cast<const CPropertyList&>(*m_props).Find(propName) : nullptr;
    return p ? p->GetString() : 0;
}

bool CAnalysisErrorList::HasProperty(STRID propName) const
{
    return m_props && static_cast<const CPropertyList&>(*m_props).Find(propName) != nullptr;
}

void CAnalysisErrorList::SetProperty(STRID propName, STRID value)
{
    if (!m_props)
        m_props = std::make_unique<CPropertyList>();
    m_props->SetString(propName, value);
}

// ---------------------------------------------------------------------------------------
// the design file's error line and printing

void CAnalysisError::WriteLine(std::string& out, const std::string& indent) const
{
    out += indent;
    out += "Error \"";
    out += ErrorTypeName(m_type);
    out += "\"\t";
    out += std::to_string(m_id);
    out += ", ";
    out += std::to_string(m_fixState);
    out += ", ";
    // The data comes last because it may contain commas itself, as the hole counts do. An error
    // with id 12 and state 1 reads "12, 1, " and then its data.
    out += FormatData(true);
    out += "\n";
}

IAnalysisPrinter::~IAnalysisPrinter() = default;

namespace {

class CNoAnalysisPrinter final : public IAnalysisPrinter {
public:
    bool PrintErrors(const std::vector<CAnalysisError*>&) override
    {
        AddLogLine("Printing analysis errors is not available in this version.", LOG_WARNING);
        return false;
    }
};

constinit TPort<IAnalysisPrinter, CNoAnalysisPrinter> printerPort;

}  // namespace

void SetAnalysisPrinter(IAnalysisPrinter* printer) { printerPort.Install(printer); }

bool PrintAnalysisErrors(const std::vector<CAnalysisError*>& errors) { return printerPort.Get().PrintErrors(errors); }

void CAnalysisError::Print() { PrintAnalysisErrors({this}); }
