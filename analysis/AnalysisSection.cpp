/*
 * Turns key codes with their value texts into a setup, passes, runs and error lists, and writes
 * those objects back as indented text. Keys reach the reader one at a time through Apply, and
 * Finish must follow the last one. Between keys the reader holds pointers to the current pass,
 * run, list and error, and a value goes to whichever of them is current. No key closes a block, so
 * a block stays current until a later key replaces or clears it, which makes the order of lines
 * matter. Writing starts in WriteAnalysisSection or ErrorListsClipboardText, passes one string
 * through the block writers and wraps long lines last. Layers are 0-based indexes in memory and
 * 1-based numbers in the text, so "no layer" (-1) is written as 0.
 */
#include "analysis/AnalysisSection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Quoting.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"

namespace {

// Texts read from a file are cut here: names, property values, check and error data.
constexpr std::size_t kMaxSectionName = 1024;
constexpr std::size_t kMaxSectionData = 64 * 1024;
// Layers one pass may list; corners one error outline may have.
constexpr std::size_t kMaxPassLayers = 4096;
// 1048576 corners. Corners beyond that are dropped, but the "EndCrn" that follows still closes the
// outline.
constexpr int kMaxOutlineCorners = 1 << 20;

const char* SectionYesNo(bool on) { return on ? "Yes" : "No"; }

// Only the first character counts, so "Yes", "y" and "YES" are all on; an empty value or one that
// starts with a blank is off.
bool SectionIsYes(const std::string& value) { return !value.empty() && (value[0] == 'Y' || value[0] == 'y'); }

// A decimal whole number (blanks before it allowed, anything after the digits ignored); false
// without digits or outside the 32-bit range.
bool SectionInt(std::string_view text, long long& out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long v = 0;
    const std::size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The test inside the loop stops the number soon after it passes 32 bits, so v cannot
        // overflow however many digits follow. The exact range is tested after the sign is
        // applied, because -2147483648 is valid while 2147483648 is not.
        v = v * 10 + (text[i] - '0');
        if (v > 0x100000000LL)
            return false;
    }
    if (i == first)
        return false;
    v = negative ? -v : v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    // out is written on success only, so a caller's earlier value survives a failed read.
    out = v;
    return true;
}

// The text inside the quotes that open the value (bounded); pos receives the offset behind them.
// A value without an opening quote is taken as it stands.
std::string SectionQuoted(const std::string& value, std::size_t* pos = nullptr)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    if (i >= value.size() || value[i] != '"') {
        // With no opening quote nothing is left behind the text: an unquoted check name takes the
        // whole value and its parameter comes out empty.
        if (pos)
            *pos = value.size();
        return value.substr(i, kMaxSectionName);
    }
    std::size_t end = 0;
    std::string text = ExtractQuoted(std::string_view(value).substr(i), &end);
    // ExtractQuoted counts from the quote, so the blanks skipped before it are added to get an
    // offset into value.
    if (pos)
        *pos = i + end;
    if (text.size() > kMaxSectionName)
        text.resize(kMaxSectionName);
    return text;
}

std::string SkipBlanks(const std::string& value, std::size_t pos)
{
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
        ++pos;
    // The size test comes first because substr throws when its start lies beyond the end.
    return pos < value.size() ? value.substr(pos, kMaxSectionData) : std::string();
}

// The first layer of the type, or -1.
int SectionFirstOfType(const CLayerTable* table, int type)
{
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

// Gives -1 for a null table, an index out of range or an empty slot, so callers can compare the
// result with layer types without testing first.
int SectionLayerType(const CLayerTable* table, int n)
{
    const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
    return l ? l->Type : -1;
}

// Negative numbers come out as their 32-bit two's complement: -100 becomes "ffffff9c". ReadCorner
// casts the unsigned value back to int to recover the sign.
std::string HexWord(unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}

// The corner lines of a polygon error's outline: "BegCrn", "Crn" for each further corner and
// "EndCrn" for the last, each "%x %x %s %s".
void WriteCornerLines(std::string& out, const std::string& indent, const CAnalysisError& e)
{
    const auto* polygonError = dynamic_cast<const CDFFPolygonError*>(&e);
    const auto* poly = polygonError ? dynamic_cast<const CDbPoly*>(polygonError->GetPolygon()) : nullptr;
    const CPolygon* outline = poly ? poly->GetOutline() : nullptr;
    // An outline needs a first and a last corner to be written as "BegCrn" and "EndCrn", so one
    // with fewer than two corners gives no lines. Three corners give "BegCrn", "Crn", "EndCrn".
    if (!outline || outline->GetCount() < 2)
        return;
    const CPolygon::Corners& corners = outline->GetCrns();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const CPolyCrn& c = corners[i];
        const char* key = i == 0 ? "BegCrn" : i + 1 == corners.size() ? "EndCrn" : "Crn";
        out += indent + key + "\t" + HexWord(static_cast<unsigned>(c.Loc().x)) + " " +
            HexWord(static_cast<unsigned>(c.Loc().y)) + " " + (c.IsArc() ? "Y" : "N") + " " + (c.IsCW() ? "Y" : "N") +
            "\n";
    }
}

void WriteErrorRecord(std::string& out, const std::string& indent, const CAnalysisError& e)
{
    std::string line;
    // The loop below stops one short of the end, which leaves the line break that closes the
    // record in place.
    e.WriteLine(line, indent);
    // A record is one line: a line break inside the data would end it early.
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (line[i] == '\n' || line[i] == '\r')
            line[i] = ' ';
    out += line;
    // The corners must follow their error directly, since the reader adds corner lines to the
    // error it read last.
    WriteCornerLines(out, indent, e);
}

// Lines longer than a reader takes at once go on in continuation lines (a backslash at the end).
constexpr std::size_t kSectionLinePiece = 1000;

// Each line is measured by itself. One of 2500 characters becomes pieces of 1000, 1000 and 500,
// the first two ending in a backslash; one of exactly 1000 stays whole. Run this once on finished
// text: a piece with its backslash is 1001 characters long, so a second run would split it again.
std::string WrapLongLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end;
        std::size_t p = pos;
        for (; end - p > kSectionLinePiece; p += kSectionLinePiece)
            out.append(text, p, kSectionLinePiece).append("\\\n");
        out.append(text, p, end - p);
        // A backslash of its own at the end would join the next line.
        if (end > p && text[end - 1] == '\\')
            out += ' ';
        if (end < text.size())
            out += '\n';
        pos = end + 1;
    }
    return out;
}

// The reader takes only signed 32-bit numbers, so the time is folded into that range before it is
// written.
std::string TimeText(std::time_t t) { return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(t))); }

}  // namespace

// ---------------------------------------------------------------------------------------
// reading

CAnalysisSectionReader::CAnalysisSectionReader(CAnalysisSetup& setup, CAnalysisResults& results,
                                               const CLayerTable* table)
    : m_setup(setup), m_results(results), m_table(table)
{}

// A list still pending goes to the results here too, so the results object must outlive the
// reader. The default pass and the recount are done by Finish alone.
CAnalysisSectionReader::~CAnalysisSectionReader() { StorePendingList(); }

// Afterwards keys that need a setup target, pass, run or list have nowhere to go and are dropped.
// An outline begun but not ended is thrown away. m_readSetup is kept because Finish asks for it
// after calling this.
void CAnalysisSectionReader::ClearContext()
{
    StorePendingList();
    m_target = Target{};
    m_pass = nullptr;
    m_passInRun = false;
    m_run = nullptr;
    m_list = nullptr;
    m_lastError = nullptr;
    m_polygon.reset();
}

// Does nothing without a pending list, so it can be called before any new block is opened. The
// properties held back are set before the list is handed over, and release() gives up ownership so
// that the reader does not delete it as well.
void CAnalysisSectionReader::StorePendingList()
{
    if (!m_pendingList)
        return;
    // A list without a name still holds what was read: it joins the results.
    if (m_list == m_pendingList.get())
        m_list = nullptr;
    for (const auto& [name, value] : m_pendingProps)
        m_pendingList->SetProperty(StringId(name), StringId(value));
    m_pendingProps.clear();
    AddAnalysisErrorList(m_results, m_pendingList.release());
}

// Decides where the pending list goes. "Ignored Errors" has its contents moved into the results'
// own ignored list; with another name the list object itself joins the results. In both cases
// m_list then points at the stored list, so the properties and errors that follow land there.
void CAnalysisSectionReader::NameList(const std::string& name)
{
    if (!m_list)
        return;
    // A stored list keeps the name that decided where it went.
    if (m_list != m_pendingList.get())
        return;
    std::unique_ptr<CAnalysisErrorList> list = std::move(m_pendingList);
    std::vector<std::pair<std::string, std::string>> props;
    props.swap(m_pendingProps);
    if (SameNoCase(name, "Ignored Errors")) {
        CAnalysisErrorList& ignored = m_results.ignored;
        // The block replaces the ignored list instead of adding to it: errors already there are
        // deleted first, and a second such block would replace the first.
        ignored.DeleteErrors();
        ignored.name = StringId(name);
        ignored.listKind = list->listKind;
        ignored.startTime = list->startTime;
        ignored.stopTime = list->stopTime;
        ignored.ignoredErrorCount = list->ignoredErrorCount;
        // Taking the front error each time keeps the order. An error leaves the temporary list
        // before it joins the other one, because the temporary list is destroyed when this branch
        // returns.
        while (!list->IsEmpty()) {
            CAnalysisError* e = list->GetAt(0);
            list->RemoveError(e, false);
            e->SetIgnored(true);
            ignored.Append(e);
        }
        for (const auto& [n, v] : props)
            ignored.SetProperty(StringId(n), StringId(v));
        m_list = &ignored;
        return;
    }
    list->name = StringId(name);
    for (const auto& [n, v] : props)
        list->SetProperty(StringId(n), StringId(v));
    // The pointer is taken before release() empties the unique_ptr.
    m_list = list.get();
    AddAnalysisErrorList(m_results, list.release());
}

void CAnalysisSectionReader::ResetSetup()
{
    m_setup.Reset();
    m_setup.RemoveAllPasses();
    m_setup.currentPass = -1;
    // These addresses do two jobs: flag, layer and limit keys write through them, and the pass key
    // compares flags with the setup's own address to see whether a setup block is open.
    m_target = Target{&m_setup.flags, &m_setup.highlightLayer, &m_setup.maxErrors};
    m_pass = nullptr;
    m_passInRun = false;
    m_run = nullptr;
    m_list = nullptr;
    m_lastError = nullptr;
    // Stays true for the rest of the reading. Finish uses it to leave a setup alone that the text
    // did not contain, as with clipboard text.
    m_readSetup = true;
}

void CAnalysisSectionReader::AddSetupPass(const char* name)
{
    const int index = m_setup.AddPass(name);
    // If AddPass gives no usable index, m_pass becomes null and later check, layer and limit keys
    // find no pass to change. With m_passInRun false, ReadCheck looks for a check in the pass
    // instead of creating one.
    m_pass = index >= 0 && index < m_setup.GetPassCount() ? m_setup.Passes()[static_cast<std::size_t>(index)] : nullptr;
    m_passInRun = false;
}

int CAnalysisSectionReader::LayerFromNumber(const std::string& value) const
{
    long long n = 0;
    if (!SectionInt(value, n))
        return -1;
    // With four layers "3" gives index 2, while "0" and "5" give -1. A null table gives -1 for any
    // number.
    return m_table && n >= 1 && n <= m_table->GetCount() ? static_cast<int>(n - 1) : -1;
}

// Replaces the pass's layers with a comma-separated mix of numbers and type keywords. For
// "1,$LTINNER" it adds index 0, if that layer's type is accepted, then the inner layers in table
// order. Nothing removes duplicates, so a layer named twice is listed twice.
void CAnalysisSectionReader::ReadLayers(const std::string& value)
{
    if (!m_pass)
        return;
    std::vector<int>& layers = m_pass->layers;
    layers.clear();
    auto add = [&layers](int n) {
        if (layers.size() < kMaxPassLayers)
            layers.push_back(n);
    };
    auto addAllOfType = [this, &add](int t1, int t2) {
        for (int n = 0; m_table && n < m_table->GetCount(); ++n)
            if (const int t = SectionLayerType(m_table, n); t == t1 || t == t2)
                add(n);
    };
    std::size_t start = 0;
    // The "<=" lets the empty item after a final comma through, and the test for '$' below then
    // skips it.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        const std::string item = value.substr(start, comma - start);
        start = comma + 1;
        const int n = LayerFromNumber(item);
        if (n >= 0) {
            const int t = SectionLayerType(m_table, n);
            // A number is accepted only for a copper or passive layer. One that names another type
            // is skipped and is not tried as a keyword.
            if (IsCopperType(t) || t == LT_PASSIVE_SUB || t == LT_PASSIVE_ADD)
                add(n);
            continue;
        }
        if (item.empty() || item[0] != '$')
            continue;
        if (item == "$LTTOP") {
            if (const int f = SectionFirstOfType(m_table, LT_TOP); f >= 0)
                add(f);
        } else if (item == "$LTBOTTOM") {
            if (const int f = SectionFirstOfType(m_table, LT_BOTTOM); f >= 0)
                add(f);
        } else if (item == "$LTINNER") {
            addAllOfType(LT_INNER, LT_INNER);
        } else if (item == "$LTPLANEPOS") {
            addAllOfType(LT_PLANE_POS, LT_PLANE_POS);
        } else if (item == "$LTPLANENEG") {
            addAllOfType(LT_PLANE_NEG, LT_PLANE_NEG);
        } else if (item == "$LTPLANE") {
            addAllOfType(LT_PLANE_POS, LT_PLANE_NEG);
        }
    }
}

// The value is a quoted name followed by the parameter text. A pass in a run starts without checks
// from the text, so each check is created by name and an unknown name is logged. A setup pass must
// already hold the check, and a name it lacks is skipped without a message.
void CAnalysisSectionReader::ReadCheck(const std::string& value)
{
    if (!m_pass)
        return;
    std::size_t pos = 0;
    const std::string checkName = SectionQuoted(value, &pos);
    const std::string parameter = SkipBlanks(value, pos);
    CAnalysisCheck* check = nullptr;
    if (m_passInRun) {
        check = CreateAnalysisCheckByName(checkName.c_str(), true);
        if (!check) {
            AddLogLine("Unrecognized analysis check name \"" + checkName + "\" found and ignored.", LOG_WARNING);
            return;
        }
        m_pass->AppendCheck(check);
    } else {
        check = m_pass->FindCheckByName(checkName.c_str());
        if (!check)
            return;
    }
    check->SetValueText(parameter.c_str(), true);
    // The writer puts out selected checks only, so being named in the text is what marks a check
    // as selected.
    check->selected = 1;
}

// The value reads: quoted type name, id, state, data. From "Name" 12, 0, a,b come id 12, state 0
// and data "a,b", since only the first two commas separate fields. The data may be missing, but
// without a readable id and state the record is dropped.
void CAnalysisSectionReader::ReadError(const std::string& value)
{
    // Cleared before anything can fail, so the corner lines of a dropped record do not end up on
    // the error before it.
    m_lastError = nullptr;
    m_polygon.reset();
    std::size_t pos = 0;
    const std::string typeName = SectionQuoted(value, &pos);
    std::string_view rest = std::string_view(value).substr(std::min(pos, value.size()));
    long long id = 0, state = 0;
    if (!SectionInt(rest, id))
        return;
    std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return;
    rest.remove_prefix(comma + 1);
    if (!SectionInt(rest, state))
        return;
    comma = rest.find(',');
    std::string data;
    if (comma != std::string_view::npos) {
        rest.remove_prefix(comma + 1);
        if (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        data.assign(rest.substr(0, kMaxSectionData));
    }
    CAnalysisError* e = CreateErrorByName(typeName.c_str());
    if (!e)
        return;
    // A generic error keeps the name it was read with (the older generic names among them).
    if (auto* generic = dynamic_cast<CGenericError*>(e); generic && e->GetType() == 170)
        generic->message = typeName;
    e->SetId(static_cast<int>(id));
    e->SetFixState(static_cast<int>(state));
    e->ReadData(data.c_str());
    // A current pass comes before a list. The error belongs to the object it is appended to, and
    // m_lastError only points at it; with neither to take it, it is deleted here.
    if (m_pass) {
        e->SetIgnored(false);
        m_pass->Errors().Append(e);
    } else if (m_list) {
        e->SetIgnored(m_list == &m_results.ignored);
        m_list->Append(e);
    } else {
        LogAssume("Analysis", __LINE__);
        delete e;
        return;
    }
    m_lastError = e;
    // m_endedError is only compared with m_lastError, so clearing it whenever a new error is set
    // keeps an old pointer from matching.
    m_endedError = nullptr;
}

// Collects corners in m_polygon from "BegCrn" to "EndCrn" and then gives the outline to the last
// error. "64 ffffff9c N N" is the corner (100, -100), neither arc nor clockwise.
void CAnalysisSectionReader::ReadCorner(int code, const std::string& value)
{
    if (!m_lastError)
        return;
    auto* polygonError = dynamic_cast<CDFFPolygonError*>(m_lastError);
    unsigned x = 0, y = 0;
    char f1[8] = "", f2[8] = "";
    // Both coordinates are required. Missing flags leave the buffers empty and count as "N". The
    // width 7 leaves room for the terminator in the 8-byte buffers.
    if (std::sscanf(value.c_str(), "%x %x %7s %7s", &x, &y, f1, f2) < 2)
        return;
    const CPolyCrn corner(static_cast<int>(x), static_cast<int>(y), f1[0] == 'Y', f2[0] == 'Y');
    // For BegCrn A, Crn B, EndCrn C, Crn D, EndCrn C, the first "EndCrn" has already given A, B, C
    // to the error, so D and the second C are appended to the polygon the error now owns. The fill
    // polarity is set again at that "EndCrn" because the outline has changed.
    if (code != kAnaKeyBegCrn && !m_polygon && polygonError && m_endedError == m_lastError) {
        // Older files write "EndCrn" at every corner equal to the last one: the error's outline
        // goes on where it is.
        if (auto* ended = dynamic_cast<CDbPoly*>(polygonError->GetPolygon())) {
            const CPolygon* outline = ended->GetOutline();
            if (!outline || outline->GetCount() < kMaxOutlineCorners)
                ended->AppendCorner(corner);
            if (code == kAnaKeyEndCrn)
                polygonError->SetFillPolarity();
        }
        return;
    }
    // A further or last corner with no outline begun has nothing to join.
    if (code != kAnaKeyBegCrn && !m_polygon)
        return;
    if (code == kAnaKeyBegCrn) {
        // A "BegCrn" before the previous outline ended discards the corners collected so far.
        m_polygon = std::make_unique<CDbPoly>();
        m_endedError = nullptr;
    }
    const CPolygon* outline = m_polygon->GetOutline();
    if (!outline || outline->GetCount() < kMaxOutlineCorners)
        m_polygon->AppendCorner(corner);
    if (code == kAnaKeyEndCrn) {
        // The move leaves m_polygon null, which the branch for older files relies on. If the last
        // error is not a polygon error, the outline is destroyed at the end of this block.
        std::unique_ptr<CDbPoly> polygon = std::move(m_polygon);
        if (polygonError) {
            polygonError->SetPolygon(std::move(polygon));
            polygonError->SetFillPolarity();
            m_endedError = m_lastError;
        }
    }
}

// The limit key changes a check the current pass already has; it does not create one.
void CAnalysisSectionReader::SetDrcLimit(int checkType, const std::string& value)
{
    CAnalysisCheck* check = m_pass ? m_pass->FindCheck(checkType) : nullptr;
    if (!check) {
        LogAssume("Designs", __LINE__);
        return;
    }
    char* end = nullptr;
    const double inches = std::strtod(value.c_str(), &end);
    // Text without a number, an infinity and a NaN are refused. The bound of 800 inches keeps the
    // converted value, at most 2032000000, inside a signed 32-bit integer.
    if (end == value.c_str() || !std::isfinite(inches) || std::fabs(inches) > 800.0)
        return;
    // Inches become hundred-thousandths of a millimetre: "0.01" is 0.254 mm, giving 25400, which
    // is passed to the check as hex "6338".
    const long long db = std::llround(inches * 25.4 * 100000.0);
    check->SetValueText(HexWord(static_cast<unsigned>(db)).c_str(), true);
    check->selected = 1;
}

// Handles one key against the current context. A key that does not fit the context or has an
// unreadable value is mostly dropped without a message, so reading goes on with the next line.
void CAnalysisSectionReader::Apply(int code, const std::string& value)
{
    long long n = 0;
    switch (code) {
    case kAnaKeyAnalysis:
        ClearContext();
        return;
    case kAnaKeySetup:
        StorePendingList();
        ResetSetup();
        return;
    case kAnaKeyDrc:
        ClearContext();
        ResetSetup();
        return;
    case kAnaKeyWellBehaved:
    case kAnaKeyWindowMode:
    case kAnaKeyIgnoreSelGrp:
        if (m_target.flags) {
            const unsigned bit = code == kAnaKeyWellBehaved ? 2u : code == kAnaKeyWindowMode ? 1u : 4u;
            *m_target.flags = SectionIsYes(value) ? (*m_target.flags | bit) : (*m_target.flags & ~bit);
        }
        return;
    case kAnaKeyMaxErrors:
        if (m_target.maxErrors && SectionInt(value, n) && n >= 0)
            *m_target.maxErrors = static_cast<int>(n);
        return;
    case kAnaKeyHiliLayer:
        if (m_target.highlightLayer)
            *m_target.highlightLayer = LayerFromNumber(value);
        return;
    case kAnaKeyPass:
        // An open run gets the new pass. Otherwise the pass goes to the setup, and only while a
        // setup block is the target. After an error list neither holds and the key adds nothing.
        if (m_run) {
            auto* pass = new CAnalysisPass(false);
            pass->name = StringId("DEFAULT");
            m_run->AddPass(pass);
            m_pass = pass;
            m_passInRun = true;
        } else if (m_target.flags == &m_setup.flags) {
            AddSetupPass("DEFAULT");
        }
        m_lastError = nullptr;
        return;
    case kAnaKeyRepFile:
        AddSetupPass("DEFAULT");
        return;
    case kAnaKeyDrcPass: {
        const std::string passName = SectionQuoted(value);
        // Naming the current pass again goes on with it. Only the current pass is compared: A, A,
        // B asks for two passes, but A, B, A asks for three.
        if (!m_pass || passName != m_pass->GetName())
            AddSetupPass(passName.c_str());
        return;
    }
    case kAnaKeyName: {
        const std::string text = SectionQuoted(value);
        // The innermost object takes the name. Once a pass has been opened in a run, a name goes
        // to the pass, so a run's own name must be written before its passes.
        if (m_pass)
            m_pass->name = StringId(text);
        else if (m_run)
            m_run->name = StringId(text);
        else
            NameList(text);
        return;
    }
    case kAnaKeyLayers:
        ReadLayers(value);
        return;
    case kAnaKeyDrillLayer:
        if (m_pass) {
            if (value.rfind("$LTNC", 0) == 0) {
                // The keyword stands for the drill layer of the design environment, an index
                // already 0-based, so it is only tested against the table and not lowered by one.
                const int d = GetDesignEnv().Netlists[0].DrillLayer;
                m_pass->drillLayer = m_table && d >= 0 && d < m_table->GetCount() ? d : -1;
            } else {
                m_pass->drillLayer = LayerFromNumber(value);
            }
        }
        return;
    case kAnaKeyEnabled:
        if (m_pass)
            m_pass->enabled = SectionIsYes(value) ? 1 : 0;
        return;
    case kAnaKeyIgnoredErrorCnt:
        if (!SectionInt(value, n) || n < 0)
            return;
        if (m_pass)
            m_pass->ignoredErrorCount = static_cast<int>(n);
        else if (m_run)
            m_run->ignoredErrorCount = static_cast<int>(n);
        else if (m_list)
            m_list->ignoredErrorCount = static_cast<int>(n);
        return;
    case kAnaKeyCheck:
        ReadCheck(value);
        return;
    case kAnaKeyError:
        ReadError(value);
        return;
    case kAnaKeyBegCrn:
    case kAnaKeyCrn:
    case kAnaKeyEndCrn:
        ReadCorner(code, value);
        return;
    case kAnaKeyNextErrorId:
        if (SectionInt(value, n) && n >= 1)
            SetStoredNextErrorId(static_cast<int>(n));
        return;
    case kAnaKeyRun: {
        StorePendingList();
        auto* run = new CAnalysisErrorRun();
        AddRunRecord(m_results, run);
        m_run = run;
        // Later flag, layer and limit keys now write into this run. The results hold the run from
        // here on, and the reader keeps plain pointers into it.
        m_target = Target{&run->flags, &run->highlightLayer, &run->maxErrors};
        m_pass = nullptr;
        m_passInRun = false;
        m_list = nullptr;
        m_lastError = nullptr;
        return;
    }
    case kAnaKeyErrorCount:
        // The number read stands only until Finish, which counts the total again.
        if (SectionInt(value, n) && n >= 0)
            m_results.total = static_cast<int>(n);
        return;
    case kAnaKeyStartTime:
    case kAnaKeyStopTime:
        if (!SectionInt(value, n))
            return;
        // A current pass is not considered here: a time read after a pass still goes to its run.
        if (m_run)
            (code == kAnaKeyStartTime ? m_run->startTime : m_run->stopTime) = static_cast<std::time_t>(n);
        else if (m_list)
            (code == kAnaKeyStartTime ? m_list->startTime : m_list->stopTime) = static_cast<std::time_t>(n);
        return;
    case kAnaKeyErrorList:
        // Must come before the new list is made, since assigning to m_pendingList would destroy an
        // unnamed list together with its errors.
        StorePendingList();
        m_pendingList = std::make_unique<CAnalysisErrorList>();
        m_list = m_pendingList.get();
        m_run = nullptr;
        m_pass = nullptr;
        m_passInRun = false;
        m_target = Target{};
        m_lastError = nullptr;
        return;
    case kAnaKeyProperty: {
        if (!m_list)
            return;
        std::size_t pos = 0;
        const std::string propName = SectionQuoted(value, &pos);
        const std::string propValue = SectionQuoted(SkipBlanks(value, pos));
        if (propName.empty())
            return;
        // Until the name is known the properties wait outside the list. For "Ignored Errors" the
        // list object itself is thrown away, and properties set on it would go with it.
        if (m_list == m_pendingList.get())
            m_pendingProps.emplace_back(propName, propValue);
        else
            m_list->SetProperty(StringId(propName), StringId(propValue));
        return;
    }
    case kAnaKeyPlaneDrill:
        return;
    default:
        // The check type is the distance from the base code: 6105 sets the limit of check type 5.
        // The base code itself sets nothing.
        if (code > kAnaKeyDrcLimit && code <= kAnaKeyLast)
            SetDrcLimit(code - kAnaKeyDrcLimit, value);
        return;
    }
}

void CAnalysisSectionReader::Finish()
{
    // Comes before the recount so that the errors of a list never named are already in the
    // results.
    ClearContext();
    // Every user of the setup needs a current pass.
    if (m_readSetup && m_setup.GetPassCount() == 0)
        m_setup.AddPass("DEFAULT");
    RecountTotal(m_results);
}

// ---------------------------------------------------------------------------------------
// writing

void WritePass(std::string& out, const std::string& prefix, const CAnalysisPass& pass, const CLayerTable* table,
               bool runForm, bool dynamicLayers, bool anyPlane)
{
    out += prefix + "$Pass\n";
    out += prefix + "\tName\t\t" + QuoteString(pass.GetName()) + "\n";
    // A dynamic rule file gets the keyword whatever layer the pass holds, and the reader then
    // takes the drill layer of its own design.
    if (dynamicLayers)
        out += prefix + "\tDrillLayer\t$LTNC\n";
    else
        out += prefix + "\tDrillLayer\t" + std::to_string(pass.drillLayer + 1) + "\n";
    out += prefix + "\tEnabled\t\t" + SectionYesNo(pass.enabled != 0) + "\n";
    if (runForm)
        out += prefix + "\tIgnoredErrorCnt\t\t" + std::to_string(pass.ignoredErrorCount) + "\n";
    if (!pass.layers.empty()) {
        out += prefix + "\tLayers\t\t";
        if (dynamicLayers) {
            std::vector<const char*> words;
            bool planeWritten = false;
            // Adds a word once, in order of first use: top, inner, inner, bottom gives
            // "$LTTOP,$LTINNER,$LTBOTTOM". The reader expands "$LTINNER" to all inner layers, so
            // repeating it would list them again.
            auto note = [&words](const char* w) {
                for (const char* x : words)
                    if (std::strcmp(x, w) == 0)
                        return;
                words.push_back(w);
            };
            for (int n : pass.layers) {
                switch (SectionLayerType(table, n)) {
                case LT_TOP:
                    note("$LTTOP");
                    break;
                case LT_INNER:
                    note("$LTINNER");
                    break;
                case LT_BOTTOM:
                    note("$LTBOTTOM");
                    break;
                case LT_PLANE_NEG:
                case LT_PLANE_POS:
                    if (anyPlane) {
                        if (!planeWritten)
                            note("$LTPLANE");
                        planeWritten = true;
                    } else {
                        note(SectionLayerType(table, n) == LT_PLANE_NEG ? "$LTPLANENEG" : "$LTPLANEPOS");
                    }
                    break;
                // A layer of another type, or any layer when there is no table, has no keyword and
                // is left out.
                default:
                    break;
                }
            }
            for (std::size_t i = 0; i < words.size(); ++i)
                out += (i ? "," : "") + std::string(words[i]);
        } else {
            // Indexes 0 and 2 are written as "1,3".
            for (std::size_t i = 0; i < pass.layers.size(); ++i)
                out += (i ? "," : "") + std::to_string(pass.layers[i] + 1);
        }
        out += "\n";
    }
    for (const CAnalysisCheck* c : pass.Checks())
        if (c->selected && c->IsActive())
            out += prefix + "\tCheck " + QuoteString(c->GetName()) + "\t" + c->GetValueText(true) + "\n";
    if (runForm)
        for (const CAnalysisError* e : pass.Errors().Errors())
            WriteErrorRecord(out, prefix + "\t", *e);
    out += prefix + "$End\n";
}

void WriteErrorList(std::string& out, const std::string& prefix, const CAnalysisErrorList& list)
{
    out += prefix + "$ErrorList\n";
    // The name follows the opening line directly, so on reading the list is placed before its
    // properties and errors arrive.
    out += prefix + "\tName\t\t" + QuoteString(list.GetName()) + "\n";
    out += prefix + "\tStartTime\t\t" + TimeText(list.startTime) + "\n";
    out += prefix + "\tStopTime\t\t" + TimeText(list.stopTime) + "\n";
    out += prefix + "\tIgnoredErrorCnt\t\t" + std::to_string(list.ignoredErrorCount) + "\n";
    // "NetID" is the one property written, although the reader accepts any name.
    const STRID netId = StringId("NetID");
    if (list.HasProperty(netId))
        out += prefix + "\tProperty\t\t" + QuoteString("NetID") + " " +
            QuoteString(StringPtr(list.GetProperty(netId))) + "\n";
    for (const CAnalysisError* e : list.Errors())
        WriteErrorRecord(out, prefix + "\t\t", *e);
    out += prefix + "$End\n";
}

void WriteAnalysisResults(std::string& out, const std::string& prefix, const CAnalysisResults& results)
{
    out += prefix + "NextErrorId\t" + std::to_string(GetStoredNextErrorId()) + "\n";
    if (!results.ignored.IsEmpty())
        WriteErrorList(out, prefix, results.ignored);
    for (const CAnalysisErrorRun* run : results.runs) {
        out += prefix + "$Run\n";
        // The run's own values must come before its passes, because after "$Pass" the reader gives
        // a name or an ignored count to the pass.
        out += prefix + "\tName\t\t" + QuoteString(run->GetName()) + "\n";
        out += prefix + "\tStartTime\t\t" + TimeText(run->startTime) + "\n";
        out += prefix + "\tStopTime\t\t" + TimeText(run->stopTime) + "\n";
        out += prefix + "\tIgnoredErrorCnt\t\t" + std::to_string(run->ignoredErrorCount) + "\n";
        out += prefix + "\tHiliLayer\t\t" + std::to_string(run->highlightLayer + 1) + "\n";
        out += prefix + "\tIgnoreSelGrp\t" + SectionYesNo(run->flags & CAnalysisSetup::kIgnoreSelGroup) + "\n";
        out += prefix + "\tWellBehaved\t\t" + SectionYesNo(run->flags & CAnalysisSetup::kWellBehaved) + "\n";
        out += prefix + "\tWindowMode\t\t" + SectionYesNo(run->flags & CAnalysisSetup::kWindowMode) + "\n";
        out += prefix + "\tMaxErrors\t\t" + std::to_string(run->maxErrors) + "\n";
        // No table is needed here, as layers are written as plain numbers when dynamicLayers is
        // false.
        for (const CAnalysisPass* pass : run->Passes())
            WritePass(out, prefix + "\t", *pass, nullptr, true, false, false);
        out += prefix + "$End\n";
    }
    for (const CAnalysisErrorList* list : results.lists)
        WriteErrorList(out, prefix, *list);
}

bool HasAnalysisToKeep(const CAnalysisSetup& setup, const CAnalysisResults& results)
{
    // The setup's flags and the stored error counter do not count: a setup without passes and with
    // empty results gives false.
    return setup.GetPassCount() > 0 || !results.runs.empty() || !results.lists.empty() || !results.ignored.IsEmpty();
}

std::string WriteAnalysisSection(const CAnalysisSetup& setup, const CAnalysisResults* results, const CLayerTable* table,
                                 bool dynamicLayers, bool anyPlane)
{
    std::string out = "$Analysis\n\t$Setup\n";
    out += "\t\tHiliLayer\t\t" + std::to_string(setup.highlightLayer + 1) + "\n";
    out += std::string("\t\tIgnoreSelGrp\t") + SectionYesNo(setup.flags & CAnalysisSetup::kIgnoreSelGroup) + "\n";
    out += std::string("\t\tWellBehaved\t\t") + SectionYesNo(setup.flags & CAnalysisSetup::kWellBehaved) + "\n";
    out += std::string("\t\tWindowMode\t\t") + SectionYesNo(setup.flags & CAnalysisSetup::kWindowMode) + "\n";
    out += "\t\tMaxErrors\t\t" + std::to_string(setup.maxErrors) + "\n";
    for (const CAnalysisPass* pass : setup.Passes())
        WritePass(out, "\t\t", *pass, table, false, dynamicLayers, anyPlane);
    out += "\t$End\n";
    if (results)
        WriteAnalysisResults(out, "\t", *results);
    out += "$End\n";
    // Wrapping waits until the text is complete, so the block writers need not watch line lengths
    // and no line is wrapped twice.
    return WrapLongLines(out);
}

// ---------------------------------------------------------------------------------------
// clipboard

std::string ErrorListsClipboardText(const std::vector<const CAnalysisErrorList*>& lists)
{
    // There is no "$Setup" block, so reading this text leaves the reader's setup untouched. Null
    // entries are skipped, and an empty vector still gives the opening and closing lines.
    std::string text = "$Analysis\n";
    for (const CAnalysisErrorList* list : lists)
        if (list)
            WriteErrorList(text, "\t", *list);
    text += "$End\n";
    return WrapLongLines(text);
}

bool CopyErrorListsToClipboard(const std::vector<const CAnalysisErrorList*>& lists)
{
    return WindowSide().SetClipboardText(ErrorListsClipboardText(lists));
}

// rfind with position 0 tests the start of the text only, so a blank or line break before the word
// makes the answer false.
bool IsAnalysisClipboardText(const std::string& text) { return text.rfind("$Analysis", 0) == 0; }
