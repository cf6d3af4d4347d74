/*
 * Parses, writes, merges and looks up the foil-thickness records of a stepped stencil, and finds
 * or re-points the paste-layer polygons that name them. A section line goes through ReadStepLine
 * to ParseStepThicknessRecord and onto the list; WriteStepThicknessSection turns the list back
 * into lines. Polygons hold only a record's Id, so code that drops or renames a record has to
 * re-point them as well. A session-wide counter supplies new Ids, and accepted records raise it,
 * so reading a file first keeps later Ids clear of the file's. Lengths are integers in database
 * units, converted to and from text by the environment's stencil unit.
 */
#include "layers/StencilSteps.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"

namespace {

// Upper bound on a list's length, checked both when section lines are read and when records are
// appended.
constexpr std::size_t kMaxStepThicknesses = 10000;

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters, so it is good only as long as they are.
std::string_view TrimStepText(std::string_view s)
{
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

// The next number after blanks; the thickness is hexadecimal (as it is written, an unsigned word).
bool TakeStepNumber(std::string_view& s, int& out, bool hex)
{
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    std::from_chars_result r{};
    // Hexadecimal goes through an unsigned word so that a negative thickness survives a round
    // trip: -1 is written as ffffffff and comes back as -1. The usual 12700 is 319c in the file.
    // No "0x" prefix is accepted.
    if (hex) {
        std::uint32_t v = 0;
        r = std::from_chars(first, last, v, 16);
        out = static_cast<int>(v);
    } else {
        r = std::from_chars(first, last, out, 10);
    }
    // A number too large for its type fails here as well as a missing one. Leading blanks are
    // already gone from the view by then, but the text itself has not been passed over.
    if (r.ec != std::errc() || r.ptr == first)
        return false;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - first));
    return true;
}

// Removes every backslash that stands before c, searching again from the start after each.
void DropEscapes(std::string& s, char c)
{
    const char pair[] = {'\\', c, '\0'};
    // Searching from the start catches pairs that an erase has just formed: two backslashes before
    // a quote both go. With a backslash as c, a run of them shrinks to a single one.
    for (std::size_t at = s.find(pair); at != std::string::npos; at = s.find(pair))
        s.erase(at, 1);
}

// A braced text holds no closing brace and no line break.
std::string BracedText(std::string_view s)
{
    // TakeBracedText stops at the first closing brace and a record is one line, so these
    // characters would cut the text short or split the record. "a}b" is written as "{ab}"; an
    // opening brace inside does no harm and stays.
    std::string out = "{";
    for (char c : s)
        if (c != '}' && c != '\r' && c != '\n')
            out += c;
    return out + "}";
}

// Database units per stencil thickness unit (0 inches, 1 mils, 2 cm, 3 mm, 4 microns).
double StencilUnitLength()
{
    // These factors make one database unit 10 nm: 12700 is 5 mils, 0.127 mm or 127 microns. An
    // unlisted setting counts as mils.
    switch (GetDesignEnv().StencilThicknessUnits) {
    case 0:
        return 2540000.0;
    case 2:
        return 1000000.0;
    case 3:
        return 100000.0;
    case 4:
        return 100.0;
    default:
        return 2540.0;
    }
}

}  // namespace

// Anything before the opening brace is skipped. Without an opening brace the line stays as it was;
// without a closing one the view has already moved past the opening brace.
std::string TakeBracedText(std::string_view& line)
{
    const std::size_t open = line.find('{');
    if (open == std::string_view::npos)
        return {};
    line.remove_prefix(open + 1);
    const std::size_t close = line.find('}');
    if (close == std::string_view::npos)
        return {};
    std::string text(line.substr(0, close));
    line.remove_prefix(close + 1);
    return text;
}

// The keyword selects the form, and with it how many numbers and texts follow. The shared counter
// is raised only on the two successful returns, so a refused line leaves it alone.
std::optional<CST_Data> ParseStepThicknessRecord(std::string_view line)
{
    line = TrimStepText(line);
    std::size_t word = 0;
    while (word < line.size() && !IsBlankChar(line[word]))
        ++word;
    if (word == 0)
        return std::nullopt;
    const std::string_view keyword = line.substr(0, word);
    int form = 0;
    if (keyword == "ThicknessData2")
        form = 2;
    else if (keyword == "ThicknessData1")
        form = 1;
    else if (keyword != "ThicknessData")
        return std::nullopt;
    // When the line is the keyword alone, word + 1 lies past its end and substr would throw; min
    // keeps the start within the line.
    std::string_view rest = TrimStepText(line.substr(std::min(line.size(), word + 1)));
    CST_Data r;
    // The older forms lack some or all of the four export flags; starting from 1, a flag that is
    // not in the line means "export".
    int own = 0, topStep = 1, bottomStep = 1, topCut = 1, bottomCut = 1;
    if (!TakeStepNumber(rest, r.Id, false) || !TakeStepNumber(rest, r.Thickness, true) ||
        !TakeStepNumber(rest, own, false) || !TakeStepNumber(rest, r.TopColour, false) ||
        !TakeStepNumber(rest, r.BottomColour, false))
        return std::nullopt;
    if (form >= 1 && (!TakeStepNumber(rest, topStep, false) || !TakeStepNumber(rest, bottomStep, false)))
        return std::nullopt;
    if (form == 2 && (!TakeStepNumber(rest, topCut, false) || !TakeStepNumber(rest, bottomCut, false)))
        return std::nullopt;
    r.UseOwnColours = own != 0;
    r.ExportTopStep = topStep != 0;
    r.ExportBottomStep = bottomStep != 0;
    r.ExportTopCut = topCut != 0;
    r.ExportBottomCut = bottomCut != 0;
    // The texts are told apart by position alone, so an unset name still needs its empty "{}". The
    // shape set comes first, then the step names, then the cut names, the order FormatRecord
    // writes.
    if (form >= 1) {
        std::string shapeSet = TakeBracedText(rest);
        r.TopStepName = TakeBracedText(rest);
        r.BottomStepName = TakeBracedText(rest);
        if (form == 2) {
            r.TopCutName = TakeBracedText(rest);
            r.BottomCutName = TakeBracedText(rest);
        }
        for (const std::string* text : {&shapeSet, &r.TopStepName, &r.BottomStepName, &r.TopCutName, &r.BottomCutName})
            if (text->size() > kMaxStepText)
                return std::nullopt;
        r.ShapeSet = shapeSet.empty() ? 0 : StringId(shapeSet.c_str());
        // The export joins these names to its folder: a path in one is cut to its bare name.
        for (std::string* name : {&r.TopStepName, &r.BottomStepName, &r.TopCutName, &r.BottomCutName})
            if (!name->empty() && !IsSafeBareName(*name)) {
                *name = SafeBareName(*name);
                LogMessage(LOG_WARNING, "Step thickness " + std::to_string(r.Id) + ": a file name with a folder or "
                                        "control characters was cut to \"" + *name + "\".");
            }
        RaiseStepThicknessIdCounter(r.Id);
        return r;
    }
    // The oldest form: an optional shape-set name in double quotes with backslash escapes; one
    // without its closing quote runs to the end of the line.
    rest = TrimStepText(rest);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        // The last quote on the line closes the name, so quotes inside it are kept and only lose
        // their backslashes below.
        const std::size_t close = rest.rfind('"');
        std::string name(rest.substr(0, close == std::string_view::npos ? rest.size() : close));
        if (name.size() > kMaxStepText)
            return std::nullopt;
        for (char c : {'\'', '"', '\\'})
            DropEscapes(name, c);
        if (!name.empty())
            r.ShapeSet = StringId(name.c_str());
    }
    RaiseStepThicknessIdCounter(r.Id);
    return r;
}

std::string CST_Data::FormatRecord() const
{
    char numbers[160];
    // The fields stand in the order ParseStepThicknessRecord takes them, thickness in hexadecimal;
    // a change here needs the same change there. Ten numbers' worth of text at full width stays
    // well under the buffer's 160 characters.
    std::snprintf(numbers, sizeof numbers, "ThicknessData2 %d %x %d %d %d %d %d %d %d ", Id,
                  static_cast<unsigned>(Thickness), UseOwnColours ? 1 : 0, TopColour, BottomColour,
                  ExportTopStep ? 1 : 0, ExportBottomStep ? 1 : 0, ExportTopCut ? 1 : 0, ExportBottomCut ? 1 : 0);
    const char* shapeSet = ShapeSet ? StringPtr(ShapeSet) : nullptr;
    return numbers + BracedText(shapeSet ? shapeSet : "") + " " + BracedText(TopStepName) + " " +
        BracedText(BottomStepName) + " " + BracedText(TopCutName) + " " + BracedText(BottomCutName);
}

std::string CST_Data::GetThicknessText() const { return ThicknessToText(Thickness); }

namespace stencilsteps {

// A bad line clears ok, which is not set again here, and reading goes on with the next line. A
// blank line counts as bad too, since it has no keyword.
bool ReadStepLine(std::vector<CST_Data>& list, std::string_view line, bool& ok, bool& end)
{
    if (TrimStepText(line) == "$End") {
        end = true;
        return true;
    }
    std::optional<CST_Data> record = ParseStepThicknessRecord(line);
    if (!record || list.size() >= kMaxStepThicknesses) {
        ok = false;
        return false;
    }
    list.push_back(std::move(*record));
    return true;
}

}  // namespace stencilsteps

// Only the record lines are produced; the section's heading and the "$End" that stops the reader
// are not part of the text. The leading tab is trimmed off on reading.
std::string WriteStepThicknessSection(const std::vector<CST_Data>& list)
{
    std::string out;
    for (const CST_Data& r : list)
        out += "\t" + r.FormatRecord() + "\n";
    return out;
}

// The pointer leads into the vector, so it must not be kept across an insertion, an erase or a
// reassignment of the list.
const CST_Data* FindStepThickness(const std::vector<CST_Data>& list, int id)
{
    for (const CST_Data& r : list)
        if (r.Id == id)
            return &r;
    return nullptr;
}

std::string GetStepThicknessName(const CST_Data* record) { return record ? record->GetThicknessText() : ""; }

namespace {

std::string FormatThickness(int thickness, bool stripZeros)
{
    // The clamp bounds the decimals, so the text of even the largest int fits the buffer.
    const int decimals = std::clamp(GetDesignEnv().StencilThicknessPrecision, 0, 9);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, thickness / StencilUnitLength());
    std::string text = buffer;
    // Zeros are stripped only after a decimal point, so "100" at precision 0 stays "100". The loop
    // halts at the point at the latest: "5.00" becomes "5." and then "5".
    if (stripZeros && text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

}  // namespace

std::string ThicknessToText(int thickness)
{
    return FormatThickness(thickness, GetDesignEnv().StencilThicknessNoTrailZeros);
}

std::string ThicknessToFileText(int thickness) { return FormatThickness(thickness, true); }

const char* GetStepOutlineKindName(int kind)
{
    switch (kind) {
    case 0:
        return "Weld";
    case 1:
        return "Inside";
    case 2:
        return "Outside";
    default:
        return "<Unknown>";
    }
}

// A negative step index means no step. The record must also exist in the list, so a region whose
// record was dropped no longer counts as an area.
bool IsStepArea(const CDbItem& item, const std::vector<CST_Data>& list)
{
    return item.GetType() == ITEM_POLY && item.GetStepIndex() >= 0 && item.IsRasterPoly() &&
        FindStepThickness(list, item.GetStepIndex()) != nullptr;
}

// Unlike IsStepArea this does not consult the list: an outline counts even when no record has its
// identifier.
bool IsStepOutline(const CDbItem& item)
{
    // A filled region naming a thickness is the step area itself, not one of its outlines.
    return item.GetType() == ITEM_POLY && item.GetStepIndex() >= 0 && !item.IsRasterPoly() && item.GetStepField() != -1;
}

// ---- records, identifiers and lists

namespace {

// Returned by reference, because the callers both read and advance it.
int& StepIdCounter()
{
    static CSessionValue<int> v(SessionTier::Layers, "layers.stepThicknessId", 0);
    return *v;
}

// Top colours come from the first 16 palette entries and bottom colours from the next 16: Id 18
// takes entries 2 and 18.
constexpr int kPaletteHalf = 16;

// Calls visit for each live item of the given type, or of any type for ITEM_NONE; a null layer has
// none. The items are handed over modifiable even from a const layer.
template <class Visit>
void ForEachLiveItem(const CLayer* layer, int type, Visit visit)
{
    if (!layer)
        return;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && (type == ITEM_NONE || slot->item->GetType() == type))
            visit(*slot->item);
    }
}

}  // namespace

int StepThicknessIdCounter() { return StepIdCounter(); }

void RaiseStepThicknessIdCounter(int id) { StepIdCounter() = std::max(StepIdCounter(), id); }

CST_Data NewStepThickness(int thickness, bool useOwnColours, int topColour, int bottomColour, STRID shapeSet)
{
    CST_Data r;
    // A counter at the top of the range stays there: ids are never reused by wrapping round.
    if (StepIdCounter() < std::numeric_limits<int>::max())
        ++StepIdCounter();
    r.Id = StepIdCounter();
    r.Thickness = thickness;
    r.UseOwnColours = useOwnColours;
    // The colour palette's entries, as colour-table indices.
    r.TopColour = topColour == -1 ? std::max(0, GetPaletteColor(r.Id % kPaletteHalf, true)) : topColour;
    // A negative palette answer becomes index 0. The counter starts at 0 and only rises, so the
    // remainder is not negative either.
    r.BottomColour = bottomColour == -1 ? std::max(0, GetPaletteColor(kPaletteHalf + r.Id % kPaletteHalf, true))
                                        : bottomColour;
    r.ShapeSet = shapeSet;
    return r;
}

const CST_Data* GetStepThicknessAt(const std::vector<CST_Data>& list, int index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

void CloneStepThicknessList(std::vector<CST_Data>& destination, const std::vector<CST_Data>& source)
{
    if (&destination != &source)
        destination = source;
}

void DeleteStepThicknesses(std::vector<CST_Data>& list) { list.clear(); }

// The returned pairs can chain. With Ids 1 and 2 in the list and the counter at 2, incoming 2 and
// 3 become 3 and 4, giving (2,3) and (3,4). Map each old Id once; applying the pairs one after
// another would carry 2 on to 4.
std::vector<std::pair<int, int>> AppendStepThicknesses(std::vector<CST_Data>& list, std::vector<CST_Data> incoming)
{
    std::vector<std::pair<int, int>> renamed;
    for (CST_Data& r : incoming) {
        if (list.size() >= kMaxStepThicknesses) {
            LogMessage(LOG_WARNING, "Step thicknesses beyond " + std::to_string(kMaxStepThicknesses) +
                                        " were not added: " + std::to_string(incoming.size()) + " offered.");
            break;
        }
        // The list already contains the records appended in earlier rounds, so a duplicate within
        // the incoming ones is caught as well.
        if (FindStepThickness(list, r.Id)) {
            const int old = r.Id;
            // Only the Id of the temporary record is used; the incoming record keeps its own
            // colours, names and flags.
            r.Id = NewStepThickness(r.Thickness).Id;
            renamed.emplace_back(old, r.Id);
        }
        RaiseStepThicknessIdCounter(r.Id);
        list.push_back(std::move(r));
    }
    return renamed;
}

// ---- use on the layers

bool IsStepThicknessUsedOnLayer(const CLayer* layer, int id)
{
    bool used = false;
    ForEachLiveItem(layer, ITEM_POLY, [&](const CDbItem& item) { used = used || item.GetStepIndex() == id; });
    return used;
}

bool IsStepThicknessUsed(const CLayerTable& table, int id)
{
    return IsStepThicknessUsedOnLayer(table.FindLayerByType(LT_PASTE_TOP), id) ||
        IsStepThicknessUsedOnLayer(table.FindLayerByType(LT_PASTE_BOT), id);
}

// Only the polygons change; the list is left to the caller, and flashes keep their marks.
void ReplaceStepThickness(CLayerTable& table, int oldId, int newId)
{
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT})
        ForEachLiveItem(table.FindLayerByType(type), ITEM_POLY, [&](CDbItem& item) {
            if (item.GetStepIndex() == oldId)
                item.SetStepIndex(newId);
        });
}

// Three records of equal thickness with Ids 5, 2 and 9, where 5 and 9 are in use: 5 beats the
// unused 2, then 9's polygons are re-pointed to 5, which remains. A dropped record's colours and
// file names go with it.
void MergeDuplicateThicknesses(CLayerTable& table)
{
    std::vector<CST_Data> rest = std::move(table.stepThicknesses);
    std::vector<CST_Data> kept;
    for (std::size_t head = 0; head < rest.size(); ++head) {
        CST_Data survivor = rest[head];
        for (std::size_t j = head + 1; j < rest.size();) {
            if (rest[j].Thickness != survivor.Thickness) {
                ++j;
                continue;
            }
            const bool survivorLower = survivor.Id <= rest[j].Id;
            const CST_Data& low = survivorLower ? survivor : rest[j];
            const CST_Data& high = survivorLower ? rest[j] : survivor;
            const bool lowUsed = IsStepThicknessUsed(table, low.Id), highUsed = IsStepThicknessUsed(table, high.Id);
            // Copied before the assignment to survivor, because low and high refer to survivor and
            // rest[j] themselves.
            CST_Data next = low;
            if (lowUsed && highUsed)
                ReplaceStepThickness(table, high.Id, low.Id);
            else if (highUsed)
                next = high;
            survivor = next;
            // The next record slides into position j, so j does not advance here.
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(j));
        }
        kept.push_back(std::move(survivor));
    }
    table.stepThicknesses = std::move(kept);
}

int GetStepDrawColour(const CST_Data& record, const CLayer& layer, int layerColour)
{
    if (record.UseOwnColours && layer.Type == LT_PASTE_TOP)
        return record.TopColour;
    if (record.UseOwnColours && layer.Type == LT_PASTE_BOT)
        return record.BottomColour;
    return layerColour;
}

std::string StepAreaLabelText(const CST_Data* record)
{
    return record ? "Step\n" + record->GetThicknessText() : std::string();
}

// Signs are ignored and the comparison is strict: 40 fits in -50, but 50 does not fit in 50.
bool StepAreaLabelFits(int textWidth, int textHeight, int extentsWidth, int extentsHeight)
{
    return std::abs(textWidth) < std::abs(extentsWidth) && std::abs(textHeight) < std::abs(extentsHeight);
}

// ---- step marks

void ClearLayerStepMarks(CLayer& layer)
{
    // Restricted to flashes: on polygons the same index names their thickness record, and clearing
    // it would undo step areas and outlines.
    ForEachLiveItem(&layer, ITEM_FLASH, [](CDbItem& item) { item.SetStepIndex(-1); });
}

void ClearCopperStepMarks(CLayerTable& table)
{
    for (int type : {LT_TOP, LT_BOTTOM})
        if (CLayer* layer = table.FindLayerByType(type))
            ClearLayerStepMarks(*layer);
}

void ClearPasteStepMarks(CLayerTable& table)
{
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT})
        if (CLayer* layer = table.FindLayerByType(type))
            ClearLayerStepMarks(*layer);
}

bool HasStepAreas(const CLayer& layer, const std::vector<CST_Data>& list)
{
    if (layer.Type != LT_PASTE_TOP && layer.Type != LT_PASTE_BOT)
        return false;
    // Walks the slots directly so that it can return at the first area found, which
    // ForEachLiveItem cannot do.
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->item && !slot->IsDeleted() && IsStepArea(*slot->item, list))
            return true;
    }
    return false;
}

// ---- settings

int GetReportThickness()
{
    const int v = ProfileGetInt("Paste Layer Report", "Thickness", 12700);
    return v > 0 ? v : 12700;
}

void SetReportThickness(int thickness)
{
    // A zero or negative value is ignored and the stored one stays.
    if (thickness > 0)
        ProfilePutInt("Paste Layer Report", "Thickness", thickness);
}

// Reads the leading number and ignores what follows: with mils set, "5 mils" gives 12700 and "1e3"
// gives 2540, since the scan stops at the "e". Text without a number gives 0, the same as a real
// zero.
int TextToThickness(std::string_view text)
{
    text = TrimStepText(text);
    if (text.empty())
        return 0;
    // The leading number, as atof takes it, without regard to the locale.
    std::size_t n = 0;
    if (n < text.size() && (text[n] == '+' || text[n] == '-'))
        ++n;
    while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.'))
        ++n;
    double value = 0.0;
    // from_chars takes a leading minus but no plus, so the plus is cut off first.
    std::string_view number = text.substr(text[0] == '+' ? 1 : 0, n - (text[0] == '+' ? 1 : 0));
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc())
        return 0;
    const double units = value * StencilUnitLength();
    // The limit lies below the largest int, so the cast below cannot overflow. Written as a
    // negation, the test would turn away a NaN too.
    if (!(std::abs(units) < 2.0e9))
        return 0;
    return static_cast<int>(std::lround(units));
}

void CStepAreaSettings::Load()
{
    constexpr const char* s = "Step Area Thickness";
    SelectedClearanceX = ProfileGetInt(s, "Selected Data Clearance X", SelectedClearanceX);
    SelectedClearanceY = ProfileGetInt(s, "Selected Data Clearance Y", SelectedClearanceY);
    UnselectedClearanceX = ProfileGetInt(s, "Unselected Data Clearance X", UnselectedClearanceX);
    UnselectedClearanceY = ProfileGetInt(s, "Unselected Data Clearance Y", UnselectedClearanceY);
    CornerRadius = ProfileGetInt(s, "Corner Radius", CornerRadius);
    // Stored as 0 or 1, with any nonzero value read as true. Load and Save must spell the key
    // alike, or the saved value is not found again.
    UseCornerRadius = ProfileGetInt(s, "UseCorner Radius", UseCornerRadius ? 1 : 0) != 0;
}

bool CStepAreaSettings::Save() const
{
    constexpr const char* s = "Step Area Thickness";
    bool ok = ProfilePutInt(s, "Selected Data Clearance X", SelectedClearanceX);
    // The write stands left of && so that it runs even after an earlier one failed; the result is
    // true only when all six succeeded.
    ok = ProfilePutInt(s, "Selected Data Clearance Y", SelectedClearanceY) && ok;
    ok = ProfilePutInt(s, "Unselected Data Clearance X", UnselectedClearanceX) && ok;
    ok = ProfilePutInt(s, "Unselected Data Clearance Y", UnselectedClearanceY) && ok;
    ok = ProfilePutInt(s, "Corner Radius", CornerRadius) && ok;
    return ProfilePutInt(s, "UseCorner Radius", UseCornerRadius ? 1 : 0) && ok;
}

// Changes through the reference last in the session value but reach the profile only through Save;
// until Load is called the fields hold their built-in defaults.
CStepAreaSettings& StepAreaSettings()
{
    static CSessionValue<CStepAreaSettings> v(SessionTier::Layers, "layers.stepAreaSettings");
    return *v;
}
