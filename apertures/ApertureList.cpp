#include "apertures/ApertureList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "apertures/ApPorts.h"
#include "apertures/ApServices.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

const char* const kShapeNames[15] = {"Round",    "Square", "Rectangle", "Oblong",  "Octagon",
                                     "Thermal",  "Donut",  "Diamond",   "Hexagon", "Butterfly",
                                     "Triangle", "Bullet", "Moire",     "Ellipse", "Custom"};
const char* const kTypeNames[3] = {"ThruHole", "SMT", "Thermal"};

// The name counter of "TheApList-%d"; grows at every Clear.
CSessionCounter& ListNameCounter()
{
    static CSessionCounter counter(SessionTier::Apertures, "apertures.listNameSerial", 0);
    return counter;
}

bool IEquals(std::string_view a, std::string_view b) { return SameNoCase(a, b); }

// name is a case-insensitive prefix of full
bool IPrefix(std::string_view name, std::string_view full)
{
    return name.size() <= full.size() && IEquals(name, full.substr(0, name.size()));
}

bool RealShape(const CAperture* ap) { return ap && ap->GetShapeType() != ApShapeUndef; }

CApertureList*& DesignListOverride()
{
    static CApertureList* list = nullptr;
    return list;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// construction

CApertureList::CApertureList(bool withIntrinsics)
    : m_fallback(std::make_unique<CApUndef>(kUndefinedApertureSize))
{
    m_ownsContents = true;
    Clear(withIntrinsics);
    m_remapping = false;
    m_modified = 0;
}

CApertureList::CApertureList(const CApertureList& src)
    : m_fallback(std::make_unique<CApUndef>(kUndefinedApertureSize))
{
    m_name = "TheApList-" + apnum::Dec(ListNameCounter().Peek());
    CopyFrom(src);
}

CApertureList::~CApertureList()
{
    Release();
    delete m_backup;
    m_backup = nullptr;
}

void CApertureList::FreeApertures()
{
    for (auto& ap : m_table) {
        if (ap && ap != m_fallback.get())
            delete ap;
        ap = nullptr;
    }
}

void CApertureList::Release()
{
    if (m_ownsContents) {
        // custom apertures reach their definitions while they go, so they go first
        FreeApertures();
        FreeMacroList(m_macros);
        m_macros = nullptr;
        for (auto* d : m_defs)
            delete d;
        m_defs.clear();
    }
    m_info.reset();
    if (m_fallback)
        m_fallback->ReleaseCaches();
    m_table.Fill(nullptr);
    m_remap.clear();
}

bool CApertureList::CopyFrom(const CApertureList& src)
{
    if (&src == this)
        return true;
    // Built aside and swapped in, so a copy that fails part-way leaves this list as it was.
    std::vector<CAperture*> table(src.m_table.Held(), nullptr);
    std::vector<CCustomAp*> defs;
    tagAPMACRO* macros = nullptr;
    auto dropAll = [&]() {
        for (auto* ap : table)
            delete ap;
        for (auto* d : defs)
            delete d;
        FreeMacroList(macros);
    };
    try {
        for (size_t d = 0; d < table.size(); ++d) {
            const CAperture* s = src.m_table[d];
            if (!s)
                continue;
            CAperture* c = s->Clone();
            if (!c)
                throw CMallocException();
            table[d] = c;
        }
        macros = CopyMacroList(src.m_macros);
        defs.reserve(src.m_defs.size());
        for (const CCustomAp* s : src.m_defs)
            defs.push_back(s ? new CCustomAp(*s) : nullptr);
    } catch (const std::bad_alloc&) {
        dropAll();
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ReportError("Memory allocation failure.", -2);
        return false;
    } catch (const CMallocException&) {
        dropAll();
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ReportError("Memory allocation failure.", -2);
        return false;
    }
    Release();
    m_defCount = src.m_defCount;
    m_modified = src.m_modified;
    m_options = src.m_options;
    m_gerberNames = src.m_gerberNames;
    m_renumber = src.m_renumber;
    m_remap = src.m_remap;
    m_macros = macros;
    m_defs = std::move(defs);
    m_lastDCode = kFirstUserDCode;
    const int savedModified = m_modified;
    m_copying = true;
    for (size_t d = 0; d < table.size(); ++d)
        if (table[d])
            SetAperture(static_cast<int>(d), table[d]);
    m_copying = false;
    m_modified = savedModified;
    for (int d = 0; d < kDCodeCount; ++d)
        if (m_table[d])
            m_table[d]->SetUseCount(0);
    m_ownsContents = true;
    return true;
}

void CApertureList::Clear(bool withIntrinsics)
{
    // The apertures reach their definitions while they go, so they go first.
    FreeApertures();
    if (m_ownsContents) {
        for (CCustomAp* d : m_defs)
            delete d;
        m_defs.clear();
    }
    m_remap.clear();
    m_info.reset();
    m_intrinsicsSought = false;
    if (withIntrinsics)
        LoadIntrinsics();
    m_name = "TheApList-" + apnum::Dec(ListNameCounter().Next());
    m_lastDCode = 0;
    if (withIntrinsics)
        InitDCodeZero();
    m_modified = 0;
}

namespace {

// The user's application data folder first, then the copy the program ships; a missing file is
// reported.
std::optional<CApTextFile> OpenIntrinsicsFile()
{
    std::string folder = ApplicationDataFolder();
    std::string path = folder.empty() ? std::string("intrins.xam") : folder + "/intrins.xam";
    auto file = CApTextFile::Open(path);
    if (!file) {
        std::string shipped = ApplicationFolder();
        if (!shipped.empty())
            file = CApTextFile::Open(shipped + "/intrins.xam");
    }
    if (!file) {
        std::string text = "Can't find macro intrinsics file: " + path + "\n";
        AddLogLine(text, LOG_ERROR);
        ReportError(text, -3);
    }
    return file;
}

}  // namespace

tagAPMACRO* CApertureList::LoadIntrinsics()
{
    FreeMacroList(m_macros);
    m_macros = nullptr;
    m_intrinsicsSought = true;
    auto file = OpenIntrinsicsFile();
    if (!file)
        return nullptr;
    return ReadIntrinsics(*file);
}

bool CApertureList::AddMissingIntrinsics()
{
    if (m_intrinsicsSought)
        return false;
    m_intrinsicsSought = true;
    for (const tagAPMACRO* m = m_macros; m; m = m->next)
        if (m->IsIntrinsic())
            return false;
    auto file = OpenIntrinsicsFile();
    if (!file)
        return false;
    // Read aside, so a macro of the list's own with an intrinsic's name is neither added to nor
    // shadowed.
    tagAPMACRO* own = m_macros;
    m_macros = nullptr;
    tagAPMACRO* read = nullptr;
    try {
        read = ReadIntrinsics(*file);
    } catch (...) {
        FreeMacroList(m_macros);
        m_macros = own;
        throw;
    }
    m_macros = own;
    bool added = false;
    while (read) {
        tagAPMACRO* m = read;
        read = m->next;
        m->next = nullptr;
        if (FindOrAddMacro(m->name, 0)) {
            FreeMacroList(m);
        } else {
            AppendMacro(m);
            added = true;
        }
    }
    return added;
}

tagAPMACRO* CApertureList::ReadIntrinsics(CApLineSource& file)
{
    tagAPMACRO* current = nullptr;
    std::string line;
    while (file.ReadLine(line)) {
        line.erase(std::remove(line.begin(), line.end(), '*'), line.end());
        std::string_view v = apnum::TrimView(line);
        if (v.empty())
            continue;
        if (v[0] == '%') {
            current = nullptr;
            if (v == "%")
                continue;
            std::string_view name = v.substr(1);
            if (name.size() >= 2 && name.substr(0, 2) == "AM")
                name = name.substr(2);
            name = apnum::TrimView(name);
            if (!MacroNameAcceptable(name)) {
                AddLogLine("Intrinsic macro name refused: \"" + std::string(name.substr(0, 80)) + "\".", LOG_WARNING);
                continue;
            }
            current = FindOrAddMacro(name, 1);
            current->flags |= tagAPMACRO::FLAG_INTRINSIC;
            continue;
        }
        if (!current) {
            LogAssume("ApLists.cpp", __LINE__);
            continue;
        }
        current->AddPrimitive(v);
    }
    return m_macros;
}

int CApertureList::InitDCodeZero()
{
    if (!m_table[0]) {
        auto* r = new CApRound(0, ApTypeThruHole, 0, false);
        r->SetFlag(AP_FLAG_HIDDEN);
        SetAperture(0, r);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// queries

CAperture* CApertureList::GetAperture(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? ap : m_fallback.get();
}

bool CApertureList::IsShapeDefined(int d, bool all) const { return IsDefined(d, all) && RealShape(m_table[d]); }

int CApertureList::GetShape(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? ap->GetShapeType() : -1;
}

TPt<int> CApertureList::GetSize(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? TPt<int>(ap->GetWidth(), ap->GetHeight()) : TPt<int>(0, 0);
}

int CApertureList::GetWidth(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? ap->GetWidth() : 0;
}
int CApertureList::GetHeight(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? ap->GetHeight() : 0;
}
int CApertureList::GetType(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? ap->GetType() : 0;
}
int CApertureList::GetUseCount(int d) const
{
    CAperture* ap = GetAt(d);
    return ap ? ap->GetUseCount() : 0;
}

CCustomAp* CApertureList::GetCustomAp(int d) const
{
    auto* c = dynamic_cast<CApCustom*>(GetAt(d));
    if (!c)
        return nullptr;
    return GetCustomApAt(c->GetDefinitionIndex());
}

int CApertureList::GetFreeDCode() const
{
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (!m_table[d])
            return d;
    return -1;
}

int CApertureList::GetFreeHiddenDCode() const
{
    for (int d = kFirstHiddenDCode; d <= kLastHiddenDCode; ++d)
        if (!m_table[d])
            return d;
    return -1;
}

int CApertureList::GetFirstDCode(bool all) const
{
    int start = all ? 0 : kFirstUserDCode, end = all ? kLastHiddenDCode : kLastUserDCode;
    for (int d = start; d <= end; ++d)
        if (m_table[d])
            return d;
    return start;
}

int CApertureList::UpdateLastDCode()
{
    for (int d = kLastUserDCode; d >= kFirstUserDCode; --d)
        if (m_table[d])
            return m_lastDCode = d;
    return m_lastDCode = kFirstUserDCode;
}

bool CApertureList::IsEmpty()
{
    int last = UpdateLastDCode();
    const CAperture* ap = m_table[last];
    return !(RealShape(ap) || (ap && ap->GetUseCount() > 0));
}

bool CApertureList::HasNoApertures() const
{
    for (auto* ap : m_table)
        if (ap)
            return false;
    return true;
}

int CApertureList::GetNextDCode(int d) const
{
    int last = std::min(m_lastDCode, kLastUserDCode);
    for (int k = std::max(d + 1, kFirstUserDCode); k <= last; ++k)
        if (RealShape(m_table[k]))
            return k;
    for (int k = kFirstUserDCode; k < d && k <= kLastUserDCode; ++k)
        if (RealShape(m_table[k]))
            return k;
    return IsDefined(d) ? d : kFirstUserDCode;
}

int CApertureList::NextDCodeAfter(int d) const
{
    const int last = std::min(m_lastDCode, kLastUserDCode);
    for (int k = std::max(d + 1, kFirstUserDCode); k <= last; ++k)
        if (RealShape(m_table[k]))
            return k;
    return -1;
}

int CApertureList::GetPrevDCode(int d) const
{
    for (int k = std::min(d - 1, kLastUserDCode); k >= kFirstUserDCode; --k)
        if (RealShape(m_table[k]))
            return k;
    for (int k = std::min(m_lastDCode, kLastUserDCode); k > d && k >= kFirstUserDCode; --k)
        if (RealShape(m_table[k]))
            return k;
    return IsDefined(d) ? d : kFirstUserDCode;
}

int CApertureList::FirstDefinedDcodeAbove(int d) const
{
    for (int k = std::max(d + 1, kFirstUserDCode); k <= kLastUserDCode; ++k)
        if (RealShape(m_table[k]))
            return k;
    for (int k = kFirstUserDCode; k <= std::min(d, kLastUserDCode); ++k)
        if (RealShape(m_table[k]))
            return k;
    return kFirstUserDCode;
}

const tagAPINFO* CApertureList::GetInfoTable()
{
    if (!m_info)
        m_info.reset(new tagAPINFO[kDCodeCount + 1]);
    for (int d = 0; d <= kDCodeCount; ++d)
        m_info[d] = tagAPINFO();
    for (int d = 0; d < kDCodeCount; ++d) {
        CAperture* ap = m_table[d];
        if (!ap)
            continue;
        tagAPINFO& e = m_info[d];
        e.type = ap->GetType();
        e.shape = ap->GetShapeType();
        auto* c = dynamic_cast<CApCustom*>(ap);
        e.definition = c ? c->GetDefinitionIndex() : -1;
        e.width = ap->GetWidth();
        e.height = ap->GetHeight();
        int r = ap->GetRotation();
        if (r == 90000 || r == 270000)
            std::swap(e.width, e.height);
        e.mark = static_cast<uint32_t>(ap->GetWorkMark());
        e.useCount = ap->GetUseCount();
        e.ap = ap;
    }
    return m_info.get();
}

const char* CApertureList::ShapeName(int shape)
{
    return (shape >= 0 && shape < 15) ? kShapeNames[shape] : "Undefined";
}
const char* CApertureList::TypeName(int type) { return (type >= 0 && type < 3) ? kTypeNames[type] : "ThruHole"; }
uint64_t CApertureList::ShapeNameId(int shape) { return StringId(ShapeName(shape)); }
uint64_t CApertureList::TypeNameId(int type) { return StringId(TypeName(type)); }

int CApertureList::TypeFromName(std::string_view text)
{
    text = apnum::TrimView(text);
    for (int i = 0; i < 3; ++i)
        if (IEquals(text, kTypeNames[i]))
            return i;
    return 0;
}

bool CApertureList::IsReservedName(std::string_view name)
{
    if (IsIntrinsicMacroName(name))
        return true;
    for (const char* s : kShapeNames)
        if (IEquals(name, s))
            return true;
    return false;
}

int CApertureList::ShapeTypeFromName(const char* name, int d) const
{
    if (!name) {
        LogAssume("ApLists.cpp", __LINE__);
        return -1;
    }
    std::string_view n(name);
    for (int i = 0; i < 15; ++i) {
        if (!IPrefix(n, kShapeNames[i]))
            continue;
        if (FindCustomAp(n) < 0)
            return i;
        std::string nm(n.substr(0, 200));
        if (d == -1) {
            AddLogLine("Ambiguous shape name \"" + nm + "\", could be Custom or Intrinsic.", LOG_WARNING);
            return ApShapeCustom;
        }
        std::string text =
            "Ambiguous shape name \"" + nm + "\" for D" + apnum::Dec(d) + ", could be Custom or Intrinsic.";
        AddLogLine(text, LOG_WARNING);
        return ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", text + "\n\nUse Custom?") == IdYes ? ApShapeCustom : i;
    }
    if (FindCustomAp(n) >= 0)
        return ApShapeCustom;
    if (IPrefix(n, "Target"))
        return ApShapeMoire;
    if (IPrefix(n, "Therm45"))
        return ApShapeTherm45;
    return -1;
}

// ---------------------------------------------------------------------------------------
// defining apertures

CAperture* CApertureList::CreateAperture(int shape, int s1, int s2, int type, int definition)
{
    switch (shape) {
    case ApShapeRound:
        return new CApRound(s1, type, 0, false);
    case ApShapeSquare:
        return new CApSquare(s1, type, 0, false);
    case ApShapeRectangle:
        return new CApRectangle(s1, s2, AP_CORNER_PLAIN, 0, 0, type, 0, false);
    case ApShapeOblong:
        return new CApOblong(s1, s2, type, 0, false);
    case ApShapeOctagon:
        return new CApOctagon(s1, s2, 0, type, 0, false);
    case ApShapeThermal:
        return new CApThermal(s1, s2, false, ApShapeRound, type, 0);
    case ApShapeDonut:
        return new CApDonut(s1, s2, ApShapeRound, type, 0, false);
    case ApShapeDiamond:
        return new CApDiamond(s1, s2, type, 0, false);
    case ApShapeHexagon:
        return new CApHexagon(s1, s2, 0, type, 0, false);
    case ApShapeButterFly:
        return new CApButterFly(s1, 1, type, 0, false);
    case ApShapeTriangle:
        return new CApTriangle(s1, s2, type, 0, false);
    case ApShapeBullet:
        return new CApBullet(s1, s2, type, 0, false);
    case ApShapeMoire:
        return new CApMoire(s1, s2, type, 0, false);
    case ApShapeEllipse:
        return new CApEllipse(s1, s2, type, 0, false);
    case ApShapeCustom: {
        auto* c = new CApCustom(definition, type, this, 0, false);
        c->SetSize(s1, s2);
        return c;
    }
    case ApShapeTherm45:
        return new CApThermal(s1, s2, false, ApShapeRound, type, 45000);
    case ApShapeUndef:
        return new CApUndef(kUndefinedApertureSize);
    default:
        return nullptr;
    }
}

bool CApertureList::WarningsGiven() const
{
    return !m_copying && (m_reportWarnings || GetDesignEnv().DesignLoaded == 0);
}

bool CApertureList::SetAperture(int d, CAperture* ap)
{
    if (d < 0 || d >= kDCodeCount)
        return false;
    int useCount = 0;
    CAperture* old = m_table[d];
    if (old && old != ap) {
        useCount = old->GetUseCount();
        if (!old->IsHidden() && GetDesignEnv().DesignLoaded != 0)
            SetModified(true);
        if (ap && d > kLastUserDCode)
            ap->SetFlag(AP_FLAG_HIDDEN);
        if (old != m_fallback.get())
            delete old;
        m_table.At(static_cast<size_t>(d)) = nullptr;
    } else if (old == ap && ap) {
        useCount = ap->GetUseCount();
    }
    if (ap || old)
        m_table.At(static_cast<size_t>(d)) = ap;
    m_info.reset();
    if (!ap) {
        UpdateLastDCode();
        return true;
    }
    ap->SetFlag(AP_FLAG_HIDDEN, d < kFirstUserDCode || d > kLastUserDCode);
    if (!ap->IsHidden()) {
        if (GetDesignEnv().DesignLoaded != 0)
            SetModified(true);
        if (d > m_lastDCode)
            m_lastDCode = d;
    }
    ap->SetUseCount(useCount);
    if (auto* c = dynamic_cast<CApCustom*>(ap))
        c->SetOwningList(this);
    if (WarningsGiven() && !ap->IsHidden()) {
        if (ap->GetShapeType() == ApShapeDonut) {
            auto* dn = dynamic_cast<CApDonut*>(ap);
            if (dn && dn->GetInnerSize() >= ap->GetWidth())
                AddLogLine("D" + apnum::Dec(d) + " " + ap->GetSizeText(true, true) +
                               " - has zero size and will not be visible.",
                           LOG_WARNING);
        } else if (ap->GetShapeType() == ApShapeThermal) {
            auto* th = dynamic_cast<CApThermal*>(ap);
            if (th) {
                const int ring = th->GetRingWidth();
                const long long inside = static_cast<long long>(std::min(ap->GetWidth(), ap->GetHeight())) - 2LL * ring;
                if (ring < 1 || inside < 1)
                    AddLogLine("D" + apnum::Dec(d) + " " + ap->GetSizeText(true, true) + " - lacks a proper air gap.",
                               LOG_WARNING);
            }
        }
    }
    return true;
}

bool CApertureList::SetShape(int d, int shape, int s1, int s2, int type, int definition)
{
    if (shape == -1)
        return SetAperture(d, nullptr);
    CAperture* ap = CreateAperture(shape, s1, s2, type, definition);
    if (!ap)
        return false;
    if (!SetAperture(d, ap)) {
        delete ap;
        return false;
    }
    return true;
}

static int DefinitionOf(const CAperture& ap)
{
    auto* c = dynamic_cast<const CApCustom*>(&ap);
    return c ? c->GetDefinitionIndex() : -1;
}

bool CApertureList::SetApertureLike(int d, const CAperture& m)
{
    return SetShape(d, m.GetShapeType(), m.GetWidth(), m.GetHeight(), m.GetType(), DefinitionOf(m));
}

int CApertureList::NewAperture(int shape, int s1, int s2, int type, int definition)
{
    int d = GetFreeDCode();
    if (d < 0)
        return -1;
    return SetShape(d, shape, s1, s2, type, definition) ? d : -1;
}

int CApertureList::NewApertureLike(const CAperture& m)
{
    return NewAperture(m.GetShapeType(), m.GetWidth(), m.GetHeight(), m.GetType(), DefinitionOf(m));
}

int CApertureList::AddAperture(CAperture* ap)
{
    if (!ap)
        return -1;
    int d = GetFreeDCode();
    if (d < 0)
        return -1;
    SetAperture(d, ap);
    return d;
}

int CApertureList::FindOrAddAperture(const CAperture& ap, bool add)
{
    int last = std::min(m_lastDCode, kLastUserDCode);
    for (int d = GetFirstDCode(false); d <= last; ++d)
        if (m_table[d] && m_table[d]->IsEqual(ap))
            return d;
    if (!add)
        return -1;
    int d = GetFreeDCode();
    if (d < 0)
        return -1;
    CAperture* c = ap.Clone();
    if (!c)
        return -1;
    SetAperture(d, c);
    return d;
}

int CApertureList::FindOrAddShape(int shape, int s1, int s2, int type, int definition, bool add)
{
    std::unique_ptr<CAperture> t(CreateAperture(shape, s1, s2, type, definition));
    return t ? FindOrAddAperture(*t, add) : -1;
}

int CApertureList::FindOrAddRotatedShape(int shape, int s1, int s2, int type, int rotation, int definition, bool add)
{
    std::unique_ptr<CAperture> t(CreateAperture(shape, s1, s2, type, definition));
    if (!t)
        return -1;
    t->SetRotation(rotation);
    return FindOrAddAperture(*t, add);
}

int CApertureList::FindOrAddRound(int diameter, bool add)
{
    int last = std::min(m_lastDCode, kLastUserDCode);
    for (int d = kFirstUserDCode; d <= last; ++d)
        if (m_table[d] && m_table[d]->GetShapeType() == ApShapeRound && m_table[d]->GetWidth() == diameter)
            return d;
    return add ? NewAperture(ApShapeRound, diameter, diameter, 0, -1) : -1;
}

int CApertureList::AddHidden(const CAperture& ap, bool withDefinition)
{
    int d = GetFreeHiddenDCode();
    if (d < 0)
        return -1;
    CAperture* c = ap.Clone();
    if (!c)
        return -1;
    c->SetFlag(AP_FLAG_HIDDEN);
    SetAperture(d, c);
    auto* cu = dynamic_cast<CApCustom*>(c);
    if (withDefinition && cu) {
        int idx = cu->GetDefinitionIndex();
        CCustomAp* def = GetCustomApAt(idx);
        if (def && !def->IsHidden()) {
            int rot = 0;
            int k = FindEquivalentCustomAp(idx, rot, 100, true);
            if (k < 0) {
                rot = 0;
                k = AddCustomAp(def->name, *def->graphic, d);
                if (k >= 0)
                    m_defs[k]->flags |= CCustomAp::FLAG_HIDDEN;
            }
            if (k >= 0) {
                cu->SetCustomAp(k);
                cu->SetRotation(cu->GetRotation() + rot);
            }
        }
    }
    return d;
}

int CApertureList::AddHiddenShape(int shape, int s1, int s2, int type, int definition, bool withDefinition)
{
    std::unique_ptr<CAperture> t(CreateAperture(shape, s1, s2, type, definition));
    return t ? AddHidden(*t, withDefinition) : -1;
}

int CApertureList::FindOrAddHidden(const CAperture& ap, bool add, bool byShape)
{
    auto* cu = dynamic_cast<const CApCustom*>(&ap);
    CCustomAp* def = cu ? GetCustomApAt(cu->GetDefinitionIndex()) : nullptr;
    if (byShape && cu && def && !def->IsHidden()) {
        int r = 0;
        int k = FindEquivalentCustomAp(cu->GetDefinitionIndex(), r, 100, true);
        if (k >= 0) {
            int f = (ap.GetRotation() + r) % 360000;
            if (f < 0)
                f += 360000;
            bool m = ap.IsMirrored();
            for (int d = kFirstHiddenDCode; d <= kLastHiddenDCode; ++d) {
                auto* h = dynamic_cast<CApCustom*>(m_table[d]);
                if (h && h->GetDefinitionIndex() == k && h->GetRotation() == f && h->IsMirrored() == m)
                    return d;
            }
            if (!add)
                return -1;
            int d = AddHidden(ap, false);
            if (d < 0)
                return -1;
            auto* h = dynamic_cast<CApCustom*>(m_table[d]);
            if (h) {
                h->SetCustomAp(k);
                h->SetRotation(f);
            }
            return d;
        }
    }
    for (int d = kFirstHiddenDCode; d <= kLastHiddenDCode; ++d) {
        CAperture* h = m_table[d];
        if (!h || !h->IsEqual(ap))
            continue;
        if (!byShape)
            return d;
        auto* hc = dynamic_cast<CApCustom*>(h);
        if (!hc)
            return d;
        CCustomAp* hd = GetCustomApAt(hc->GetDefinitionIndex());
        if (hd && hd->IsHidden())
            return d;
    }
    return add ? AddHidden(ap, byShape) : -1;
}

int CApertureList::FindOrAddHiddenShape(int shape, int s1, int s2, int type, int definition, bool add, bool byShape)
{
    std::unique_ptr<CAperture> t(CreateAperture(shape, s1, s2, type, definition));
    return t ? FindOrAddHidden(*t, add, byShape) : -1;
}

bool CApertureList::DeleteDCode(int d, bool withDefinition)
{
    CAperture* ap = GetAt(d);
    if (!ap)
        return false;
    int def = DefinitionOf(*ap);
    if (d >= kFirstUserDCode && d <= kLastUserDCode)
        SetAperture(d, nullptr);
    else if (d >= kFirstHiddenDCode)
        DeleteHidden(d);
    else
        return false;
    if (withDefinition && def >= 0)
        DeleteCustomAp(def);
    return true;
}

bool CApertureList::DeleteHidden(int d)
{
    if (d < kFirstHiddenDCode || d > kLastHiddenDCode)
        return false;
    return SetShape(d, -1, 0, 0, 0, -1);
}

// ---------------------------------------------------------------------------------------
// use counts, marks, state

void CApertureList::AddUse(int d)
{
    if (IsDefined(d))
        m_table[d]->SetUseCount(m_table[d]->GetUseCount() + 1);
    m_useCountsChanged = true;
}

void CApertureList::RemoveUse(int d)
{
    if (IsDefined(d) && m_table[d]->GetUseCount() > 0)
        m_table[d]->SetUseCount(m_table[d]->GetUseCount() - 1);
    m_useCountsChanged = true;
}

void CApertureList::CountUsage(int* defined, int* used)
{
    UiPort().SetBusy(true, false);
    for (auto* ap : m_table)
        if (ap) {
            ap->SetUseCount(0);
            ap->SetWorkMark(0);
        }
    for (auto* def : m_defs)
        if (def) {
            def->useCount = 0;
            def->mark = 0;
        }
    apsvc::CurrentItemSource().VisitApertureItems(
        [](const std::string& layer) { ShowPrompt(("scanning " + layer).c_str()); },
        [this](apsvc::ApItem& item) {
            if (item.rasterPoly || !IsDefined(item.dcode, true))
                return false;
            CAperture* ap = m_table[item.dcode];
            ap->SetUseCount(ap->GetUseCount() + 1);
            if (CCustomAp* def = GetCustomAp(item.dcode))
                ++def->useCount;
            return false;
        });
    int nd = 0, nu = 0;
    int last = std::min(m_lastDCode, kLastUserDCode);
    for (int d = GetFirstDCode(false); d <= last; ++d) {
        if (RealShape(m_table[d]))
            ++nd;
        if (m_table[d] && m_table[d]->GetUseCount() > 0)
            ++nu;
    }
    if (defined)
        *defined = nd;
    if (used)
        *used = nu;
    UiPort().SetBusy(false, false);
    ClearPrompt();
}

void CApertureList::SetMarks(int64_t value, int d)
{
    if (d != -1) {
        if (CAperture* ap = GetAt(d))
            ap->SetWorkMark(value);
        return;
    }
    for (auto* ap : m_table)
        if (ap)
            ap->SetWorkMark(value);
    for (auto* def : m_defs)
        if (def)
            def->mark = static_cast<uint32_t>(value);
}

void CApertureList::SetModified(bool on)
{
    m_modified = on ? 1 : 0;
    if (on)
        NotifyApertureListChanged(*this);
}

bool CApertureList::SetReportWarnings(bool on)
{
    bool old = m_reportWarnings;
    m_reportWarnings = on;
    return old;
}

void CApertureList::SetPolygonMode(bool on)
{
    if (on == m_polygonMode)
        return;
    m_polygonMode = on;
    for (auto* ap : m_table)
        if (ap) {
            ap->FreeGraphic();
            ap->SetFlag(AP_FLAG_POLYDRAW, on);
        }
}

void CApertureList::SetExportUsed(bool on, int d)
{
    if (d != -1) {
        if (CAperture* ap = GetAt(d))
            ap->SetExportUsed(on);
        return;
    }
    for (auto* ap : m_table)
        if (ap)
            ap->SetExportUsed(on);
    for (auto* def : m_defs)
        if (def)
            def->exportBits = on ? (def->exportBits | 2) : (def->exportBits & ~2);
}

void CApertureList::SetExportState(bool on, int d)
{
    auto apply = [on](uint8_t b) -> uint8_t { return on ? 1 : (b & ~1); };
    if (d != -1) {
        if (CAperture* ap = GetAt(d))
            ap->SetExportState(on);
        return;
    }
    for (auto* ap : m_table)
        if (ap)
            ap->SetExportState(on);
    for (auto* def : m_defs)
        if (def)
            def->exportBits = apply(def->exportBits);
}

void CApertureList::ResetDrawCache()
{
    for (auto* ap : m_table)
        if (ap)
            ap->ResetPixelSize();
}

void CApertureList::ReleaseGraphics()
{
    for (auto* ap : m_table)
        if (ap)
            ap->FreeGraphic();
    DiscardPolygonCaches();
}

void CApertureList::DiscardPolygonCaches()
{
    for (auto* def : m_defs)
        if (def)
            def->FreePolygons();
    for (auto* ap : m_table)
        if (ap)
            ap->DropOutlines();
}

void CApertureList::ReleaseGdiObjects()
{
    for (auto* ap : m_table)
        if (ap)
            ap->SetBitmapHandles(nullptr, nullptr);
    m_fallback->SetBitmapHandles(nullptr, nullptr);
}

bool CApertureList::AnyApertureNormalised()
{
    bool any = false;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (m_table[d] && m_table[d]->Normalize())
            any = true;
    return any;
}

bool CApertureList::AnySmtAperture() const
{
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (m_table[d] && m_table[d]->GetType() == ApTypeSMT)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// backup

void CApertureList::SaveBackup()
{
    UpdateLastDCode();
    const int modified = m_modified;
    auto* copy = new CApertureList(*this);
    for (int d = 0; d < kDCodeCount; ++d)
        if (m_table[d] && copy->m_table[d])
            copy->m_table[d]->SetUseCount(m_table[d]->GetUseCount());
    m_modified = modified;
    delete m_backup;
    m_backup = copy;
}

void CApertureList::RestoreBackup()
{
    if (!m_backup)
        return;
    CApertureList* b = m_backup;
    m_backup = nullptr;
    if (CopyFrom(*b)) {
        for (int d = 0; d < kDCodeCount; ++d)
            if (m_table[d] && b->m_table[d])
                m_table[d]->SetUseCount(b->m_table[d]->GetUseCount());
    }
    delete b;
}

void CApertureList::DropBackup()
{
    delete m_backup;
    m_backup = nullptr;
}

// ---------------------------------------------------------------------------------------
// macros of the list

tagAPMACRO* CApertureList::FindOrAddMacro(std::string_view name, int options)
{
    tagAPMACRO* last = nullptr;
    for (tagAPMACRO* m = m_macros; m; m = m->next) {
        if (m->name == name)
            return m;
        last = m;
    }
    if (!(options & 1))
        return nullptr;
    if (!MacroNameAcceptable(name)) {
        AddLogLine("Aperture macro name refused: \"" + std::string(name.substr(0, 80)) + "\".", LOG_WARNING);
        return nullptr;
    }
    auto* m = new tagAPMACRO;
    m->name = std::string(name);
    if (last)
        last->next = m;
    else
        m_macros = m;
    return m;
}

void CApertureList::AppendMacro(tagAPMACRO* macro)
{
    if (!macro)
        return;
    macro->next = nullptr;
    if (!m_macros) {
        m_macros = macro;
        return;
    }
    tagAPMACRO* m = m_macros;
    while (m->next)
        m = m->next;
    m->next = macro;
}

std::string CApertureList::UniqueMacroName(std::string_view name) const
{
    auto taken = [&](const std::string& n) {
        for (tagAPMACRO* m = m_macros; m; m = m->next)
            if (m->name == n)
                return true;
        return false;
    };
    std::string base(name);
    if (!taken(base))
        return base;
    for (int i = 1;; ++i) {
        std::string n = base + "N" + apnum::Dec(i);
        if (!taken(n))
            return n;
    }
}

tagAPMACRO* CApertureList::MacroFromDCode(int d, std::string_view name, bool append)
{
    CAperture* ap = GetAt(d);
    if (!ap)
        return nullptr;
    CGraphic* g = ap->GetGraphic(true, false);
    if (!g)
        return nullptr;
    std::string n = UniqueMacroName(name);
    tagAPMACRO* m = g->ToMacro(n.c_str());
    if (append)
        AppendMacro(m);
    return m;
}

// ---------------------------------------------------------------------------------------
// iterators and the design's list

CApListIter::CApListIter(const CApertureList& list, bool all)
    : m_list(list), m_d(list.GetFirstDCode(all)), m_end(all ? kLastHiddenDCode : list.GetLastDCode()), m_all(all)
{}

CApListIter::CApListIter(const CApertureList& list, int end, bool all)
    : m_list(list), m_d(list.GetFirstDCode(all)), m_end(end), m_all(all)
{}

bool CApListIter::Holds(int d) const
{
    CAperture* ap = m_list.GetAt(d);
    return ap && (ap->GetShapeType() != ApShapeUndef || ap->GetUseCount() > 0);
}

CAperture* CApListIter::Next()
{
    if (m_d > m_end)
        return nullptr;
    for (++m_d; m_d <= m_end; ++m_d)
        if (Holds(m_d))
            return m_list.GetAt(m_d);
    return nullptr;
}

CAperture* CApListIter::PostNext()
{
    CAperture* cur = Current();
    Next();
    return cur;
}

CAperture* CApListIter::Current() const { return m_d <= m_end ? m_list.GetAt(m_d) : nullptr; }
CAperture* CApListIter::GetAperture() const { return m_list.GetAperture(m_d); }

CCustomApIter::CCustomApIter(const std::vector<CCustomAp*>& defs, bool includeHidden)
    : m_defs(defs), m_pos(0), m_end(static_cast<int>(defs.size())), m_hidden(includeHidden)
{
    Seek(0);
}

bool CCustomApIter::Holds(int i) const
{
    const CCustomAp* d = m_defs[static_cast<size_t>(i)];
    return d && d->graphic && (m_hidden || !d->IsHidden());
}

void CCustomApIter::Seek(int from)
{
    for (m_pos = from; m_pos < m_end; ++m_pos)
        if (Holds(m_pos))
            return;
}

CCustomAp* CCustomApIter::Next()
{
    if (m_pos < m_end)
        Seek(m_pos + 1);
    return Current();
}

CCustomAp* CCustomApIter::PostNext()
{
    CCustomAp* c = Current();
    Next();
    return c;
}

CCustomAp* CCustomApIter::Current() const { return m_pos < m_end ? m_defs[static_cast<size_t>(m_pos)] : nullptr; }

namespace {
CApertureList& MainList()
{
    static CApertureList* list = [] {
        auto* l = new CApertureList(true);
        RegisterSessionReset(SessionTier::Apertures, "apertures.designList", [] {
            CApertureList* m = &MainList();
            m->DropBackup();
            m->Clear(true);  // the apertures go before the definitions they use
            for (CCustomAp* d : m->Definitions())
                delete d;
            m->Definitions().clear();
            m->ClearRenumbering();
            m->SetRemapping(false);
            m->SetOptions(0);
            m->SetModified(false);
            DesignListOverride() = nullptr;
        });
        return l;
    }();
    return *list;
}
}  // namespace

CApertureList* GetDesignApertureList()
{
    CApertureList* o = DesignListOverride();
    return o ? o : &MainList();
}

void SetDesignApertureList(CApertureList* list) { DesignListOverride() = list; }

bool IsApertureListModified() { return GetDesignApertureList()->IsModified(); }
