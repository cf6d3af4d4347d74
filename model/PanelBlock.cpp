/*
 * Reads, writes and maintains a panel block: an image of another design, the layout of its copies,
 * the panel layers its layers go to, and the outline and anchor that place it. Nested records
 * share one line reader and consume their own lines through their "$End", so a reader must stop
 * exactly there. CPanelBlock::Read takes the image record first, loads the design it names, and
 * then reads the border, instances and tool maps, which need layers of both designs. Layer
 * mappings hold panel layer ids and turn into numbers on request. The outline is a cache, built
 * again on demand.
 */
#include "model/PanelBlock.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/AsciiText.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Quoting.h"
#include "model/BlockText.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "geom/Polygon.h"

using namespace blocktext;

namespace {

// In these tables the position of a word is its code, and the file holds the word. Reordering a
// table would change the code a stored word reads back as.
const char* const kLayoutWords[] = {"MinimumSpace", "NumCopies", "Offset", "Manual"};
const char* const kAnchorWords[] = {"Origin", "Center", "LowerLeft", "UpperLeft", "UpperRight", "LowerRight"};
const char* const kRotationWords[] = {"0", "90", "180", "270"};

// N comes from the table itself, so a word added to a table is searched without further change.
// Case does not matter, and an unknown or empty word gives the fallback: "180" in the rotation
// table gives 2, "45" gives the caller's default.
template <size_t N>
int FindWord(const char* const (&words)[N], std::string_view word, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (SameNoCase(word, words[i]))
            return static_cast<int>(i);
    return fallback;
}

const char* YesNo(bool b) { return b ? "Yes" : "No"; }

// A record line split into its key (up to the first tab or blank after the indentation) and its
// value (after one separator, leading tabs and blanks removed).
struct tagKeyLine {
    std::string_view key;
    std::string_view value;
};

// The line "\t\tMinSpace\t64, 64" gives the key "MinSpace" and the value "64, 64". A line without
// a separator after the word, such as "$End", is all key with an empty value. Both views point
// into the caller's line and last no longer than it does.
tagKeyLine SplitKey(std::string_view line)
{
    line = TrimLeading(line);
    const size_t end = line.find_first_of("\t ");
    if (end == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, end), TrimLeading(line.substr(end + 1))};
}

std::string_view TrimTrailing(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A quoted value unescaped (as it stands when unquoted), blanks around it trimmed.
std::string QuotedValue(std::string_view s)
{
    const std::string inner = ExtractQuoted(s);
    return std::string(Trim(inner));
}

// Scans "%x, %x, ..." (hex) or "%d, %d, ..." into out; the number read.
int ScanList(std::string_view s, int32_t* out, int max, const bool* hex)
{
    // Scanning stops at the first part that does not parse, and the places from there on keep what
    // the caller put in them, which is how optional values get their defaults. "1f4, 0, 2" with
    // two hex flags and then decimal ones stores 500, 0 and 2 and returns 3. Text after the last
    // wanted number is not looked at.
    int n = 0;
    for (; n < max; ++n) {
        if (n > 0 && !ReadComma(s))
            break;
        if (hex[n]) {
            uint32_t v = 0;
            if (!ReadHex(s, v))
                break;
            // Hex values are read unsigned and cast back, so a negative coordinate survives the
            // trip: -2540000 is written as ffd93e20 and returns as -2540000.
            out[n] = static_cast<int32_t>(v);
        } else if (!ReadDec(s, out[n])) {
            break;
        }
    }
    return n;
}

bool ScanHex(std::string_view s, int32_t* out, int count)
{
    // Four flags stand here and in ScanDec, so count must not exceed 4. A longer list needs its
    // own flag array, as the five-value lines have.
    const bool hex[4] = {true, true, true, true};
    return ScanList(s, out, count, hex) == count;
}

bool ScanDec(std::string_view s, int32_t* out, int count)
{
    const bool hex[4] = {};
    return ScanList(s, out, count, hex) == count;
}

// Offsets and negated corners of far extents stay within 32 bits.
int Clamped(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void AppendRect(std::string& out, const TRct<int>& r)
{
    Append(out, "%x, %x, %x, %x", static_cast<unsigned>(r.x1), static_cast<unsigned>(r.y1),
           static_cast<unsigned>(r.x2), static_cast<unsigned>(r.y2));
}

bool ReadRect(std::string_view s, TRct<int>& r)
{
    int32_t v[4];
    if (!ScanHex(s, v, 4))
        return false;
    r = TRct<int>(v[0], v[1], v[2], v[3]);
    return true;
}

// A location list: the count line, that many entries (none of them "$End"), then "$End".
bool ReadImageLocs(const BlockLineReader& nextLine, std::vector<tagImageLoc>& out)
{
    out.clear();
    std::string raw;
    int32_t count = 0;
    // A negative count is refused here; a count of zero is a valid empty list that still needs its
    // "$End" line.
    if (!nextLine(raw) || !ScanDec(TrimLeading(raw), &count, 1) || count < 0)
        return false;
    // Entries come one line at a time, so a huge count ends with the file, not with memory.
    for (int32_t i = 0; i < count; ++i) {
        if (!nextLine(raw))
            return false;
        const std::string_view t = TrimLeading(raw);
        if (t.substr(0, 4) == "$End")
            return false;
        int32_t v[5] = {0, 0, 0, 0, 0};
        const bool hex[5] = {true, true, false, false, false};
        // Three values are enough: an entry without the mirror and flipped flags takes 0 for both.
        // "2710, 0, 90" is x 10000, y 0, angle 90, neither mirrored nor flipped.
        if (ScanList(t, v, 5, hex) < 3)
            return false;
        out.push_back({v[0], v[1], v[2], v[3] != 0, v[4] != 0});
    }
    // The closing line must follow straight after the counted entries, so a list with more entries
    // than its count says fails here instead of being cut short.
    return nextLine(raw) && Trim(raw) == "$End";
}

void WriteImageLocs(std::string& out, const char* name, const std::vector<tagImageLoc>& all, size_t count)
{
    Append(out, "\t\t\t\t%s\n", name);
    // The caller's count may be larger than the list. The number written has to match the entries
    // that follow, since ReadImageLocs refuses a list whose count and "$End" disagree.
    count = std::min(count, all.size());
    Append(out, "\t\t\t\t\t%d\n", static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const tagImageLoc& l = all[i];
        Append(out, "\t\t\t\t\t%x, %x, %d, %d, %d\n", static_cast<unsigned>(l.x), static_cast<unsigned>(l.y), l.angle,
               l.mirror ? 1 : 0, l.flipped ? 1 : 0);
    }
    Append(out, "\t\t\t\t$End\n");
}

// The text between the first pair of quotes; false without one.
bool Quoted(std::string_view s, std::string_view& out)
{
    const size_t a = s.find('"');
    if (a == std::string_view::npos)
        return false;
    const size_t b = s.find('"', a + 1);
    if (b == std::string_view::npos)
        return false;
    out = s.substr(a + 1, b - a - 1);
    return true;
}

// Null for a number the design does not accept, so callers test the pointer and need no range
// check of their own.
CLayer* PanelLayer(CLayerTable* panel, int n)
{
    IDesignLayers& layers = DesignLayers();
    return layers.IsValidLayer(panel, n, false) ? layers.GetLayer(panel, n, false) : nullptr;
}

// The current number of the panel layer with the id, -1 when it is gone.
int PanelLayerNumberOfId(CLayerTable* panel, int32_t id)
{
    // Tested before the scan, so an unmapped image layer cannot match a panel layer whose id
    // happens to cast to the same value.
    if (id == CImageLyr::kUnmapped)
        return -1;
    IDesignLayers& layers = DesignLayers();
    const int count = layers.GetLayerCount(panel);
    for (int n = 0; n < count; ++n) {
        CLayer* l = PanelLayer(panel, n);
        if (l && static_cast<int32_t>(layers.GetLayerId(l)) == id)
            return n;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// words

const char* LayoutTypeName(int type) { return type >= 0 && type <= 3 ? kLayoutWords[type] : kLayoutWords[0]; }
int LayoutTypeFromName(std::string_view word) { return FindWord(kLayoutWords, word, LAYOUT_MINIMUM_SPACE); }
// A code outside 0 to 5 is written as "LowerLeft", the same anchor ImageAnchorFromName falls back
// to for an unknown word, so writing and reading agree on the default.
const char* ImageAnchorName(int anchor)
{
    return anchor >= 0 && anchor <= 5 && anchor != ANCHOR_LOWER_LEFT ? kAnchorWords[anchor] : "LowerLeft";
}
int ImageAnchorFromName(std::string_view word) { return FindWord(kAnchorWords, word, ANCHOR_LOWER_LEFT); }
const char* RotationName(int code) { return code >= 0 && code <= 3 ? kRotationWords[code] : kRotationWords[0]; }
// Gives the number of quarter turns, not degrees: "270" reads as 3, and an unknown word as 0.
int RotationFromName(std::string_view word) { return FindWord(kRotationWords, word, 0); }

// ---------------------------------------------------------------------------------------
// layout

bool CImageLayout::Read(const BlockLineReader& nextLine)
{
    std::string raw;
    // Lines may come in varying order and unknown keys are passed over. The two location lists
    // take their own "$End", so the one seen here closes the layout. Reaching the end of input
    // first is a failure, and the fields read until then keep their new values.
    while (nextLine(raw)) {
        const tagKeyLine l = SplitKey(raw);
        const std::string_view v = TrimTrailing(l.value);
        if (l.key == "$End") {
            FinishRead();
            return true;
        }
        int32_t n[4] = {0, 0, 0, 0};
        if (l.key == "LayoutType") {
            Type = LayoutTypeFromName(v);
        } else if (l.key == "MinSpace") {
            if (!ScanHex(v, n, 2))
                return false;
            MinSpaceX = n[0];
            MinSpaceY = n[1];
        } else if (l.key == "Offset") {
            const bool hex[4] = {true, true, false, false};
            const int got = ScanList(v, n, 4, hex);
            if (got < 2)
                return false;
            OffsetX = n[0];
            OffsetY = n[1];
            // Two older forms: no justification (centre), or one value where 0 meant lower left.
            if (got == 4) {
                HorzJustify = n[2];
                VertJustify = n[3];
            } else if (got == 3 && n[2] == 0) {
                HorzJustify = 1;
                VertJustify = 2;
            } else {
                HorzJustify = VertJustify = 0;
            }
        } else if (l.key == "NumCopies") {
            if (!ScanDec(v, n, 2))
                return false;
            CopiesX = n[0];
            CopiesY = n[1];
        } else if (l.key == "Manual") {
            if (!ScanDec(v, n, 1))
                return false;
            ManualCopies = n[0];
        } else if (l.key == "Rotation") {
            Rotation = RotationFromName(v);
        } else if (l.key == "MarginEdge") {
            MarginEdge = SameNoCase(v, "Yes");
        } else if (l.key == "MarginMinSpace") {
            if (!ScanHex(v, n, 1))
                return false;
            MarginMinSpace = n[0];
        } else if (l.key == "MarginEdgeSpace") {
            if (!ScanHex(v, n, 4))
                return false;
            LeftMargin = n[0];
            BottomMargin = n[1];
            RightMargin = n[2];
            TopMargin = n[3];
        } else if (l.key == "$ImageLocs") {
            if (!ReadImageLocs(nextLine, Locations))
                return false;
        } else if (l.key == "$ManualImageLocs") {
            // Cleared before the list is read, so a malformed list leaves no count that speaks for
            // entries which were not accepted.
            ManualCount = 0;
            if (!ReadImageLocs(nextLine, ManualLocations))
                return false;
            ManualCount = static_cast<int32_t>(ManualLocations.size());
        }
    }
    return false;
}

void CImageLayout::FinishRead()
{
    // Without manual places the copy count follows the location list, whatever the "Manual" line
    // held: six locations and no manual ones give 6. This has to wait for the end of the record,
    // because Write puts the "Manual" line ahead of both lists.
    if (ManualCount == 0)
        ManualCopies = static_cast<int32_t>(Locations.size());
}

void CImageLayout::Write(std::string& out) const
{
    Append(out, "\t\t\t$Layout\n");
    Append(out, "\t\t\t\tLayoutType\t%s\n", LayoutTypeName(Type));
    Append(out, "\t\t\t\tMinSpace\t%x, %x\n", static_cast<unsigned>(MinSpaceX), static_cast<unsigned>(MinSpaceY));
    Append(out, "\t\t\t\tOffset\t%x, %x, %d, %d\n", static_cast<unsigned>(OffsetX), static_cast<unsigned>(OffsetY),
           HorzJustify, VertJustify);
    Append(out, "\t\t\t\tNumCopies\t%d, %d\n", CopiesX, CopiesY);
    Append(out, "\t\t\t\tManual\t%d\n", ManualCopies);
    Append(out, "\t\t\t\tRotation\t%s\n", RotationName(Rotation));
    Append(out, "\t\t\t\tMarginEdge\t%s\n", YesNo(MarginEdge));
    Append(out, "\t\t\t\tMarginMinSpace\t%x\n", static_cast<unsigned>(MarginMinSpace));
    Append(out, "\t\t\t\tMarginEdgeSpace\t%x, %x, %x, %x\n", static_cast<unsigned>(LeftMargin),
           static_cast<unsigned>(BottomMargin), static_cast<unsigned>(RightMargin), static_cast<unsigned>(TopMargin));
    WriteImageLocs(out, "$ImageLocs", Locations, Locations.size());
    // ManualCount, not the length of the list, decides how many manual places are kept. A negative
    // count is raised to 0 before the cast to size_t, which would otherwise turn it into a huge
    // number.
    WriteImageLocs(out, "$ManualImageLocs", ManualLocations, static_cast<size_t>(std::max(ManualCount, 0)));
    Append(out, "\t\t\t$End\n");
}

// ---------------------------------------------------------------------------------------
// layer map

void CImageLyrMap::CopyFrom(const CImageLyrMap& other)
{
    Clear();
    for (const auto& l : other.m_all)
        Add(*l);
    // The mapped list keeps the source's order of mapping.
    m_mapped.clear();
    // The source's pointers lead into its own m_all, so they cannot be copied. The layer number
    // finds the matching copy in this map.
    for (const CImageLyr* l : other.m_mapped)
        if (CImageLyr* mine = FindByNumber(l->number))
            m_mapped.push_back(mine);
    m_flipped = other.m_flipped;
}

// m_all owns the layers, while the mapped and unmapped lists hold bare pointers into it. The three
// are emptied together so that neither list is left pointing at a freed layer.
void CImageLyrMap::Clear()
{
    m_mapped.clear();
    m_unmapped.clear();
    m_all.clear();
}

CImageLyr* CImageLyrMap::Add(const CImageLyr& layer)
{
    // The layer sits behind a unique_ptr, so the pointer returned and kept in the lists stays good
    // while the vector grows. The id in the copied layer decides which of the two lists takes it.
    m_all.push_back(std::make_unique<CImageLyr>(layer));
    CImageLyr* l = m_all.back().get();
    (l->panelLayerId == CImageLyr::kUnmapped ? m_unmapped : m_mapped).push_back(l);
    return l;
}

CImageLyr* CImageLyrMap::FindByNumber(int number) const
{
    for (const auto& l : m_all)
        if (l->number == number)
            return l.get();
    return nullptr;
}

// Goes from the panel layer's number to its id and compares ids. Nothing stops two image layers
// from sharing a panel layer; the one mapped first is then the answer.
CImageLyr* CImageLyrMap::FindByPanelLayer(CLayerTable* panel, int panelLayer) const
{
    CLayer* layer = PanelLayer(panel, panelLayer);
    if (!layer)
        return nullptr;
    const auto id = static_cast<int32_t>(DesignLayers().GetLayerId(layer));
    for (CImageLyr* l : m_mapped)
        if (l->panelLayerId == id)
            return l;
    return nullptr;
}

void CImageLyrMap::MapLayer(CLayerTable* panel, int panelLayer, int imageLayer)
{
    CLayer* layer = PanelLayer(panel, panelLayer);
    CImageLyr* l = FindByNumber(imageLayer);
    // An unknown layer on either side leaves the map as it was, without a report to the caller.
    if (!layer || !l)
        return;
    l->panelLayerId = static_cast<int32_t>(DesignLayers().GetLayerId(layer));
    // A layer that is already mapped changes its id but keeps its place in the list, so mapping it
    // again neither doubles it nor alters the order in which rows are written.
    if (std::find(m_mapped.begin(), m_mapped.end(), l) == m_mapped.end())
        m_mapped.push_back(l);
    m_unmapped.erase(std::remove(m_unmapped.begin(), m_unmapped.end(), l), m_unmapped.end());
}

void CImageLyrMap::UnmapLayer(int imageLayer)
{
    // The search covers the mapped list alone, so unmapping a layer twice does nothing the second
    // time and cannot enter it twice in the unmapped list.
    auto it = std::find_if(m_mapped.begin(), m_mapped.end(), [&](CImageLyr* l) { return l->number == imageLayer; });
    if (it == m_mapped.end())
        return;
    CImageLyr* l = *it;
    m_mapped.erase(it);
    l->panelLayerId = CImageLyr::kUnmapped;
    m_unmapped.push_back(l);
}

// Empties the two lists but leaves the layers and their ids in m_all. Until the lists are filled
// again, FindByPanelLayer finds nothing even for a layer that still carries a panel id.
void CImageLyrMap::ResetLists()
{
    m_mapped.clear();
    m_unmapped.clear();
}

void CImageLyrMap::AppendUnmapped(CImageLyr* layer)
{
    if (!layer)
        return;
    // The id and both lists change together: a layer in the unmapped list carries kUnmapped and is
    // out of the mapped list. The search below keeps a second call from adding it again.
    layer->panelLayerId = CImageLyr::kUnmapped;
    m_mapped.erase(std::remove(m_mapped.begin(), m_mapped.end(), layer), m_mapped.end());
    if (std::find(m_unmapped.begin(), m_unmapped.end(), layer) == m_unmapped.end())
        m_unmapped.push_back(layer);
}

// Hands over the list and leaves the member empty. The layers themselves still belong to m_all, so
// the pointers last until DeleteLayer or Clear; a caller that keeps a layer unmapped gives it back
// through AppendUnmapped.
std::vector<CImageLyr*> CImageLyrMap::TakeUnmapped()
{
    std::vector<CImageLyr*> out;
    out.swap(m_unmapped);
    return out;
}

// The pointers leave both lists before the owner in m_all frees the layer. The caller's pointer is
// dead after this call; null or a foreign pointer matches nothing and changes nothing.
void CImageLyrMap::DeleteLayer(CImageLyr* layer)
{
    m_mapped.erase(std::remove(m_mapped.begin(), m_mapped.end(), layer), m_mapped.end());
    m_unmapped.erase(std::remove(m_unmapped.begin(), m_unmapped.end(), layer), m_unmapped.end());
    m_all.erase(std::remove_if(m_all.begin(), m_all.end(), [&](const auto& l) { return l.get() == layer; }),
                m_all.end());
}

// Adds the layers that carry no panel id and are not listed yet, keeping those already listed in
// place. True means that no layer is left unmapped.
bool CImageLyrMap::CollectUnmapped()
{
    for (const auto& l : m_all)
        if (l->panelLayerId == CImageLyr::kUnmapped &&
            std::find(m_unmapped.begin(), m_unmapped.end(), l.get()) == m_unmapped.end())
            m_unmapped.push_back(l.get());
    return m_unmapped.empty();
}

namespace {

// The five lines of an image layer after its "$ImageLayer" line.
bool ReadImageLayer(const BlockLineReader& nextLine, CImageLyr& l)
{
    // Unlike the layout, this record has a fixed order: number, type, name, extents, end. A line
    // missing or out of place fails it, and so does an empty name.
    std::string raw;
    std::string_view t;
    int32_t n = 0;
    // Numbers in the file count from 1; the lowest 32-bit value has no predecessor.
    if (!nextLine(raw) || !StartsWithKey(t = TrimLeading(raw), "Number") || !ReadDec(t, n) || n == INT32_MIN)
        return false;
    // "Number 3" in the file is image layer 2 in memory; Write adds the 1 back.
    l.number = n - 1;
    std::string_view q;
    if (!nextLine(raw) || !Quoted(raw, q))
        return false;
    l.type = DesignLayers().ParseLayerTypeName(q);
    if (!nextLine(raw) || !Quoted(raw, q) || q.empty())
        return false;
    l.name = std::string(q);
    if (!nextLine(raw) || !StartsWithKey(t = TrimLeading(raw), "Extents") || !ReadRect(t, l.extents))
        return false;
    return nextLine(raw) && Trim(raw) == "$End";
}

// The rows of "$LayerMapTable" up to its "$End" (or the end of the file).
bool ReadMapTable(const BlockLineReader& nextLine, CImageLyrMap& map, CLayerTable* panel)
{
    std::string raw;
    while (nextLine(raw)) {
        std::string_view t = Trim(raw);
        if (t == "$End")
            break;
        int32_t panelLayer = 0, imageLayer = 0;
        if (!ReadDec(t, panelLayer) || !ReadComma(t) || !ReadDec(t, imageLayer) || !ReadComma(t) ||
            panelLayer == INT32_MIN || imageLayer == INT32_MIN)
            return false;
        SkipBlanks(t);
        // The third column must be there, but its layer type is not compared with anything; the
        // two numbers alone make the mapping. The row 2, 1, "..." ties panel layer 1 to image
        // layer 0. The image layer must have been read already, which is why the table follows the
        // layers in the file.
        if (t.empty() || !map.FindByNumber(imageLayer - 1) || !PanelLayer(panel, panelLayer - 1))
            return false;
        map.MapLayer(panel, panelLayer - 1, imageLayer - 1);
    }
    // The layers were put straight into m_all while reading, past the lists, so those that no row
    // mapped are entered in the unmapped list here.
    map.CollectUnmapped();
    return true;
}

}  // namespace

bool CImageLyrMap::Read(const BlockLineReader& nextLine, CLayerTable* panel)
{
    Clear();
    m_flipped = false;
    std::string raw;
    while (nextLine(raw)) {
        const std::string_view t = TrimLeading(raw);
        if (TrimTrailing(t) == "$End")
            return true;
        if (TrimTrailing(t) == "$ImageLayer") {
            // Stored before it is filled, so a malformed layer stays in m_all when the read fails;
            // after false the map's contents are not to be used.
            m_all.push_back(std::make_unique<CImageLyr>());
            if (!ReadImageLayer(nextLine, *m_all.back()))
                return false;
        } else if (TrimTrailing(t) == "$LayerMapTable") {
            if (!ReadMapTable(nextLine, *this, panel))
                return false;
        } else if (t.substr(0, 8) == "$Flipped") {
            m_flipped = Trim(TrimTrailing(t.substr(8))) == "Yes";
        } else {
            // An unknown line fails the layer map, where the layout and image records pass over
            // one.
            return false;
        }
    }
    // Running out of lines is accepted here; CPanelImage::Read then finds no "$End" of its own and
    // reports the failure.
    return true;
}

void CImageLyrMap::Write(std::string& out, CLayerTable* panel) const
{
    IDesignLayers& layers = DesignLayers();
    Append(out, "\t\t\t$LayerMap\n");
    for (const auto& l : m_all) {
        Append(out, "\t\t\t\t$ImageLayer\n");
        Append(out, "\t\t\t\t\tNumber\t%d\n", l->number + 1);
        out += "\t\t\t\t\tType\t\"";
        out += layers.GetLayerTypeName(l->type);
        out += "\"\n\t\t\t\t\tName\t\"";
        out += l->name;
        out += "\"\n\t\t\t\t\tExtents\t";
        AppendRect(out, l->extents);
        out += "\n\t\t\t\t$End\n";
    }
    // The table must come after the layers, because ReadMapTable looks up each row's image layer
    // among those already read.
    Append(out, "\t\t\t\t$LayerMapTable\n");
    for (const CImageLyr* l : m_mapped) {
        const int n = PanelLayerNumberOfId(panel, l->panelLayerId);
        // A mapping whose panel layer is gone has no number to write, so its row is left out while
        // the image layer's own record stays.
        if (n < 0)
            continue;
        Append(out, "\t\t\t\t\t%d, %d, \"", n + 1, l->number + 1);
        out += layers.GetLayerTypeName(layers.GetLayerType(PanelLayer(panel, n)));
        out += "\"\n";
    }
    Append(out, "\t\t\t\t$End\n");
    Append(out, "\t\t\t\t$Flipped\t%s\n", YesNo(m_flipped));
    Append(out, "\t\t\t$End\n");
}

int GetImageLayerNumber(const CImageLyrMap& map, CLayerTable* panel, int panelLayer)
{
    const CImageLyr* l = map.FindByPanelLayer(panel, panelLayer);
    return l ? l->number : -1;
}

int GetPanelLayerNumber(const CImageLyrMap& map, CLayerTable* panel, int imageLayer)
{
    // The result -1 covers two cases: the image layer is not mapped, or it is mapped to a panel
    // layer that no longer exists.
    for (const CImageLyr* l : map.Mapped())
        if (l->number == imageLayer)
            return PanelLayerNumberOfId(panel, l->panelLayerId);
    return -1;
}

// ---------------------------------------------------------------------------------------
// image record

bool CPanelImage::Read(const BlockLineReader& nextLine, CLayerTable* panel)
{
    // A record without a "Created" line ends up with "?", the same text Write puts for an empty
    // value, so the field reads back unchanged.
    Created.assign(1, '?');
    Area = -1.0;
    bool layoutRead = false;
    std::string raw;
    while (nextLine(raw)) {
        const tagKeyLine l = SplitKey(raw);
        const std::string_view v = TrimTrailing(l.value);
        int32_t n[4] = {0, 0, 0, 0};
        if (l.key == "$End") {
            // Without a layout record the defaults take the record's end rule too, so the layout
            // written for them reads back the same.
            if (!layoutRead)
                Layout.FinishRead();
            return true;
        } else if (l.key == "FileName") {
            FileName = QuotedValue(v);
        } else if (l.key == "Created") {
            Created = QuotedValue(v);
        } else if (l.key == "Anchor") {
            Anchor = ImageAnchorFromName(v);
        } else if (l.key == "Extents") {
            if (!ReadRect(v, Extents))
                return false;
        } else if (l.key == "Flags") {
            // A CAD import writes a fifth value: its image is to be turned over once loaded.
            int32_t f[5] = {0, 0, 0, 0, 0};
            const bool dec[5] = {};
            const int got = ScanList(v, f, 5, dec);
            // The first four flags are required. With four values FlipPending becomes false, so a
            // flag left from an earlier read does not linger.
            if (got < 4)
                return false;
            BorderAvailable = f[0] != 0;
            UseBorder = f[1] != 0;
            BorderEdge = f[2] != 0;
            Reserved = f[3] != 0;
            FlipPending = got == 5 && f[4] != 0;
        } else if (l.key == "$Layout") {
            if (!Layout.Read(nextLine))
                return false;
            layoutRead = true;
        } else if (l.key == "$LayerMap") {
            if (!LayerMap.Read(nextLine, panel))
                return false;
        } else if (l.key == "Optimize") {
            Optimize = SameNoCase(v, "Yes");
        } else if (l.key == "Ratio") {
            if (!ScanDec(v, n, 1))
                return false;
            Ratio = n[0];
        }
    }
    return false;
}

void CPanelImage::Write(std::string& out, CLayerTable* panel) const
{
    Append(out, "\t\t$Image\n");
    // Through the one quoting rule: a quote, a backslash or a line end in a name keeps the record.
    out += "\t\t\tFileName\t" + QuotedField(FileName) + "\n";
    out += "\t\t\tCreated\t" + QuotedField(Created.empty() ? std::string("?") : Created) + "\n";
    Append(out, "\t\t\tAnchor\t%s\n", ImageAnchorName(Anchor));
    out += "\t\t\tExtents\t";
    AppendRect(out, Extents);
    out += "\n";
    Append(out, "\t\t\t\tOptimize\t%s\n", YesNo(Optimize));
    Append(out, "\t\t\t\tRatio\t%d\n", Ratio);
    // The pending flip is not among the four values written, so reading this line back leaves
    // FlipPending false.
    Append(out, "\t\t\tFlags\t%d, %d, %d, %d\n", BorderAvailable ? 1 : 0, UseBorder ? 1 : 0, BorderEdge ? 1 : 0,
           Reserved ? 1 : 0);
    Layout.Write(out);
    LayerMap.Write(out, panel);
    Append(out, "\t\t$End\n");
}

void CPanelImage::CopyTo(CPanelImage& target) const
{
    // Copying onto itself would reset the image's own selection, visibility and list position
    // below.
    if (&target == this)
        return;
    target.FileName = FileName;
    target.Created = Created;
    target.Anchor = Anchor;
    target.Extents = Extents;
    target.BorderAvailable = BorderAvailable;
    target.UseBorder = UseBorder;
    target.BorderEdge = BorderEdge;
    target.Reserved = Reserved;
    target.FromDesign = FromDesign;
    target.FlipPending = FlipPending;
    target.Optimize = Optimize;
    target.Ratio = Ratio;
    // The copy refers to the same block as the source; no new block is made for it.
    target.Block = Block;
    target.Layout = Layout;
    target.LayerMap = LayerMap;
    // From here on the state of this one object is reset instead of copied: a copy starts
    // unselected, visible and without a place in a list.
    target.Selected = false;
    target.Hidden = false;
    target.ReportExpanded = false;
    target.ListIndex = -1;
    target.Area = -1.0;
}

// ---------------------------------------------------------------------------------------
// panel block

// Without a design the block's own image covers the 2-inch square about the origin.
CPanelBlock::CPanelBlock(CLayerTable* owner) : CBlock(owner)
{
    // One inch is 2540000 units, so the square runs one inch to each side of the origin.
    m_image.Extents = TRct<int>(-2540000, -2540000, 2540000, 2540000);
    m_image.Block = this;
}

CPanelBlock::~CPanelBlock()
{
    // The outline and the read instances go before the design they were made from.
    m_outline.reset();
    m_read.clear();
    m_design = nullptr;
    m_loaded.reset();
}

// Dropping the outline costs no more than a rebuild: GetOutline and GetOutlineExtents make it
// again when they find none.
void CPanelBlock::DropCaches() { m_outline.reset(); }

namespace {

// A lost image: the box and the error log line.
void ImageFileLost(const std::string& text)
{
    ShowMessage(48, "Warning", text);
    AddLogLine(text, LOG_ERROR);
}

// The rest of a block whose image is lost, through its "$End", so that the design's next
// sections read as they stand; false at the end of the file.
bool SkipBlockRest(const BlockLineReader& nextLine)
{
    std::string raw;
    // Instances and tool maps close with an "$End" of their own, so depth counts the open ones.
    // For "$Instance", "$End", "$End" it goes to 1, back to 0, and the last line ends the block.
    // The image record must be consumed before the call, as its nested records are not counted
    // here.
    int depth = 0;
    while (nextLine(raw)) {
        const std::string_view t = Trim(raw);
        if (t == "$End") {
            if (depth == 0)
                return true;
            --depth;
        } else if (t == "$Instance" || t == "$NCToolMap") {
            ++depth;
        }
    }
    return false;
}

bool SameRect(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// the image design

tagImageLocation CPanelBlock::LocateImageFile() const { return ImageDesigns().Locate(m_image.FileName); }

bool CPanelBlock::LoadDesign(const std::string& path)
{
    // Loaded into a local first, so a path that cannot be read leaves the present design and
    // outline in place.
    std::unique_ptr<CImageDesign> loaded = ImageDesigns().Load(path);
    if (!loaded)
        return false;
    m_outline.reset();
    // m_design is a bare pointer into the design m_loaded owns. It is cleared before the
    // assignment frees the old design and set again from the new one.
    m_design = nullptr;
    m_loaded = std::move(loaded);
    m_design = &m_loaded->Table();
    return true;
}

void CPanelBlock::DropDesign()
{
    m_outline.reset();
    m_design = nullptr;
    m_loaded.reset();
}

bool CPanelBlock::ReloadDesign()
{
    // The old design goes first, so after a failed reload the block has none, unlike a failed
    // LoadDesign alone. The image's extents are updated in both cases.
    DropDesign();
    const bool loaded = LoadDesign(m_image.FileName);
    if (!loaded)
        AddLogLine("Image file \"" + m_image.FileName + "\" could not be read again.", LOG_ERROR);
    m_image.UpdateExtents();
    return loaded;
}

CLayer* CPanelBlock::FindImageLayer(int panelLayer) const
{
    if (!m_design)
        return nullptr;
    // Goes from the panel's layer number to the image's through the layer map; -1 means that no
    // image layer is mapped there. The number is then checked against the loaded design, since the
    // map was stored apart from it and may name a layer the design no longer has.
    const int image = ImageLayerOf(panelLayer);
    IDesignLayers& layers = DesignLayers();
    return image >= 0 && layers.IsValidLayer(m_design, image, false) ? layers.GetLayer(m_design, image, false)
                                                                      : nullptr;
}

bool CPanelBlock::HasMappedLayerOfType(int layerType) const
{
    if (!m_design)
        return false;
    IDesignLayers& layers = DesignLayers();
    const int count = layers.GetLayerCount(m_design);
    for (int n = 0; n < count; ++n) {
        if (!layers.IsValidLayer(m_design, n, false))
            continue;
        CLayer* l = layers.GetLayer(m_design, n, false);
        // An empty layer does not count, and neither does one whose mapping leads to a panel layer
        // that is gone, as GetPanelLayerNumber gives -1 for it.
        if (l && layers.GetLayerType(l) == layerType && !layers.IsLayerEmpty(l) &&
            GetPanelLayerNumber(m_image.LayerMap, m_owner, n) >= 0)
            return true;
    }
    return false;
}

bool CPanelBlock::HasBorder() const
{
    return m_design && DesignLayers().GetBorderOutline(m_design, false) != nullptr;
}

// ---------------------------------------------------------------------------------------
// NC tool maps

const CNCToolMap* CPanelBlock::GetNCToolMap(int imageLayer) const
{
    // The pointer returned leads into m_toolMaps, so a later SetNCToolMap or RemoveNCToolMap can
    // leave it dangling.
    for (const CNCToolMap& map : m_toolMaps)
        if (map.ImageLayer() == imageLayer)
            return &map;
    return nullptr;
}

void CPanelBlock::SetNCToolMap(const CNCToolMap& map)
{
    // Removing the old map first keeps one map to an image layer, and the insertion keeps them in
    // ascending order: with maps for layers 1 and 4, one for 2 goes between them. The argument
    // must not refer to an entry of m_toolMaps, because the removal moves the entries before it is
    // copied.
    RemoveNCToolMap(map.ImageLayer());
    auto at = std::find_if(m_toolMaps.begin(), m_toolMaps.end(),
                           [&](const CNCToolMap& m) { return m.ImageLayer() > map.ImageLayer(); });
    m_toolMaps.insert(at, map);
}

void CPanelBlock::RemoveNCToolMap(int imageLayer)
{
    m_toolMaps.erase(std::remove_if(m_toolMaps.begin(), m_toolMaps.end(),
                                    [&](const CNCToolMap& m) { return m.ImageLayer() == imageLayer; }),
                     m_toolMaps.end());
}

// ---------------------------------------------------------------------------------------
// record

bool CPanelBlock::Read(const BlockLineReader& nextLine)
{
    // A block may be read again, so instances, tool maps and design from before are dropped before
    // the first line is taken.
    m_read.clear();
    m_toolMaps.clear();
    DropDesign();
    std::string raw;
    if (!nextLine(raw) || Trim(raw) != "$Image" || !m_image.Read(nextLine, m_owner))
        return false;

    const tagImageLocation where = LocateImageFile();
    if (where.path.empty()) {
        ImageFileLost("Can't locate " + (where.folderChosen ? where.bareName : m_image.FileName) +
                      "!\nImage will be deleted.");
        // The image is lost, but the reader is moved past the block's "$End", so the caller can go
        // on with the next section in spite of the false result.
        SkipBlockRest(nextLine);
        return false;
    }
    if (!LoadDesign(where.path)) {
        ImageFileLost("Can't open " + where.path + "!\nImage will be deleted.");
        SkipBlockRest(nextLine);
        return false;
    }
    // The path where the file was found replaces the stored name, so a later reload and the next
    // Write use it.
    m_image.FileName = where.path;
    IDesignLayers& layers = DesignLayers();
    // For an imported design the recorded extents are replaced by those of the loaded one.
    // FinishRead's comparison then finds no difference unless the border is in use, where it is
    // not made.
    if (DesignFromImport()) {
        m_image.Extents = layers.GetDesignExtents(m_design);
        for (const auto& l : m_image.LayerMap.All())
            if (layers.IsValidLayer(m_design, l->number, false))
                l->extents = layers.GetLayerExtents(layers.GetLayer(m_design, l->number, false), false);
    }
    // Uses the extents as they stand at this point; FinishRead works the offset out again if it
    // finds they have changed. The call also measures through MakeOutline, which sets the border
    // choice, so the "Border" line has to be applied after it.
    SetAnchorOffset(m_image.Anchor);

    int32_t border[2] = {0, 0};
    std::string_view t;
    // The border line is required right after the image record. The lines after it may mix
    // instances and tool maps in varying order.
    if (!nextLine(raw) || !StartsWithKey(t = Trim(raw), "Border") || !ScanDec(t, border, 2))
        return false;
    m_useBorder = border[0] != 0;
    m_borderOption = border[1] != 0 ? 1 : 0;
    while (nextLine(raw)) {
        t = Trim(raw);
        if (t == "$End") {
            FinishRead();
            return true;
        }
        if (t == "$Instance") {
            auto instance = std::make_unique<CDbInstance>(this);
            instance->Read(nextLine);
            // Read instances wait here, owned by the block, until TakeReadInstances hands them on.
            m_read.push_back(std::move(instance));
        } else if (t == "$NCToolMap") {
            CNCToolMap map;
            int imageLayer = -1;
            if (!map.Read(nextLine, imageLayer))
                return false;
            // A map for a layer the design lacks or the layer map leaves out is dropped.
            const int panelLayer = GetPanelLayerNumber(m_image.LayerMap, m_owner, imageLayer);
            if (layers.IsValidLayer(m_design, imageLayer, false) && panelLayer >= 0) {
                // The tool map's record names the image layer alone. The panel side is filled in
                // from the layer map, as an id that still fits when the panel's layers are
                // renumbered.
                map.SetPanelLayerId(static_cast<int32_t>(
                    layers.GetLayerId(layers.GetLayer(m_owner, panelLayer, false))));
                SetNCToolMap(map);
            }
        } else {
            return false;
        }
    }
    return false;
}

void CPanelBlock::FinishRead()
{
    IDesignLayers& layers = DesignLayers();
    // The loaded design decides whether there is a border, not the flag in the file. Without one
    // the image cannot go on using it, so UseBorder is cleared, which also lets the extents check
    // below run.
    m_image.BorderAvailable = HasBorder();
    if (!m_image.BorderAvailable) {
        m_image.UseBorder = false;
        m_image.Area = -1.0;
    }
    bool changed = false;
    if (!m_image.UseBorder) {
        const TRct<int> designExtents = layers.GetDesignExtents(m_design);
        if (!SameRect(designExtents, m_image.Extents)) {
            changed = true;
            if (!DesignFromImport())
                ShowMessage(48, "Warning",
                            "\"" + m_image.FileName + "\": This design's extents have changed, check image layout.");
            TRct<int> all = TRct<int>::Empty();
            for (const auto& l : m_image.LayerMap.All()) {
                // A layer that is gone from the design keeps its recorded extents, and these still
                // count in the union. If the union comes out empty, the design's own extents are
                // taken.
                if (layers.IsValidLayer(m_design, l->number, false))
                    l->extents = layers.GetLayerExtents(layers.GetLayer(m_design, l->number, false), false);
                all.Union(l->extents);
            }
            m_image.Extents = all.IsEmpty() ? designExtents : all;
        }
    }
    // A CAD import's pending flip needs the panel's layer types: the read of the whole design
    // runs it once the panel layers are there.
    m_outline = BuildOutline(&m_image, m_useBorder, m_borderOption != 0);
    if (changed) {
        // The anchor point follows the new extents now, as it will at the next read.
        SetAnchorOffset(m_image.Anchor);
        // SetAnchorOffset ends by dropping the outline, so the one built above is gone and has to
        // be made again.
        m_outline = BuildOutline(&m_image, m_useBorder, m_borderOption != 0);
    }
    m_image.Created = DesignCreated();
}

void CPanelBlock::Write(std::string& out) const
{
    // A block without a live instance leaves no record at all, so its image, layout and tool maps
    // are not kept in the file either.
    if (!HasLiveInstance())
        return;
    out += "\t$PanelBlock\n";
    m_image.Write(out, m_owner);
    Append(out, "\t\tBorder\t%d, %d\n", m_useBorder ? 1 : 0, static_cast<int>(m_borderOption));
    for (CDbInstance* instance : m_instances) {
        const CItemSlot* slot = instance->GetStoreSlot();
        // The slot must still hold this very instance and not be marked deleted. A deleted
        // instance can remain in m_instances, and it is left out of the record here.
        if (slot && slot->item == instance && !slot->IsDeleted())
            instance->Write(out);
    }
    for (const CNCToolMap& map : m_toolMaps)
        map.Write(out, map.ImageLayer());
    out += "\t$End\n";
}

// Ownership of the instances passes to the caller and the block's list is left empty, so a second
// call gives nothing.
std::vector<std::unique_ptr<CDbInstance>> CPanelBlock::TakeReadInstances() { return std::move(m_read); }

int CPanelBlock::ImageLayerOf(int panelLayer) const
{
    return GetImageLayerNumber(m_image.LayerMap, m_owner, panelLayer);
}

void CPanelBlock::SetLayerMapping(int panelLayer, int imageLayer)
{
    // A panel layer of -1 means unmapping. Other numbers go to MapLayer, which ignores those that
    // do not name a panel layer.
    if (panelLayer == -1)
        m_image.LayerMap.UnmapLayer(imageLayer);
    else
        m_image.LayerMap.MapLayer(m_owner, panelLayer, imageLayer);
}

bool CPanelBlock::IsLayerFree(int panelLayer) const
{
    CLayer* layer = FindImageLayer(panelLayer);
    // Free covers both cases: no image layer lands on this panel layer, or the one that does holds
    // nothing.
    return !layer || DesignLayers().IsLayerEmpty(layer);
}

bool CPanelBlock::HasNCItem(int panelLayer, int kind, int group, int tool) const
{
    CLayer* layer = FindImageLayer(panelLayer);
    const CItemStore* store = layer ? DesignLayers().GetStore(layer) : nullptr;
    if (!store)
        return false;
    for (int64_t i = 0; i < store->GetCount(); ++i) {
        const CItemSlot* slot = store->SlotAt(i);
        // The order of the tests matters: the slot must hold a live item before IsNC() is asked,
        // and IsNC() must hold before the cast to CDbNC.
        if (slot && slot->HasLiveItem() && slot->item->IsNC() &&
            static_cast<const CDbNC*>(slot->item)->MatchesNCFilter(kind, group, tool))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// outline and anchor

std::unique_ptr<CPolygon> CPanelBlock::BuildRectOutline(const CPanelImage* image) const
{
    // Null stands for the block's own image, so a caller can also try out an edited image without
    // storing it.
    if (!image)
        image = &m_image;
    TRct<int> r = TRct<int>::Empty();
    for (const auto& l : image->LayerMap.All())
        r.Union(l->extents);
    // The layers' extents come first and the image's own are the fallback. Layers covering (0,
    // 0)-(10, 5) and (20, 0)-(30, 8) give one rectangle (0, 0)-(30, 8). With nothing from either
    // source there is no outline, and callers must expect null.
    if (r.IsEmpty())
        r = image->Extents;
    if (r.IsEmpty())
        return nullptr;
    const TPt<int> corners[4] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
    auto outline = std::make_unique<CPolygon>(corners, 4u);
    outline->Close(true);
    return outline;
}

std::unique_ptr<CPolygon> CPanelBlock::BuildOutline(const CPanelImage* image, bool useBorder, bool option) const
{
    // With the border in use the image argument plays no part: the shape comes from the loaded
    // design, and without a design the result is null.
    if (useBorder)
        return m_design ? DesignLayers().GetBorderOutline(m_design, option) : nullptr;
    return BuildRectOutline(image);
}

std::unique_ptr<CPolygon> CPanelBlock::MakeOutline(const CPanelImage* image, bool useBorder, bool option)
{
    // The cached outline is kept as long as the border choice is the same. The image is not
    // compared, so after a change to its extents RebuildOutline or DropCaches has to come first.
    if (!m_outline || useBorder != m_useBorder || option != (m_borderOption != 0)) {
        SetBorderChoice(useBorder, option);
        m_outline = BuildOutline(image, useBorder, option);
    }
    // The caller gets a copy of its own and may alter it without touching the cache.
    return m_outline ? std::make_unique<CPolygon>(*m_outline) : nullptr;
}

void CPanelBlock::RebuildOutline(const CPanelImage* image)
{
    m_outline.reset();
    // An image passed in brings its own border settings, with the option being the reverse of
    // BorderEdge; null uses the block's stored choice. That stored choice is not changed here,
    // unlike in MakeOutline.
    m_outline = image ? BuildOutline(image, image->UseBorder, !image->BorderEdge)
                      : BuildOutline(&m_image, m_useBorder, m_borderOption != 0);
}

std::unique_ptr<CPolygon> CPanelBlock::GetOutline() const
{
    // The cast lets a const call fill the cache. A null result is not remembered, so a block
    // without an outline tries again at the next call.
    if (!m_outline)
        const_cast<CPanelBlock*>(this)->RebuildOutline(&m_image);
    return m_outline ? std::make_unique<CPolygon>(*m_outline) : nullptr;
}

TRct<int> CPanelBlock::GetOutlineExtents(bool addAnchorOffset) const
{
    if (!m_design)
        return TRct<int>::Empty();
    // This can change more than the cache: MakeOutline also stores the image's border settings as
    // the block's choice.
    if (!m_outline)
        const_cast<CPanelBlock*>(this)->MakeOutline(&m_image, m_image.UseBorder, !m_image.BorderEdge);
    if (!m_outline)
        return TRct<int>::Empty();
    const TRct<int> e = m_outline->GetExtents();
    if (e.IsEmpty() || !addAnchorOffset)
        return e;
    // Widened to 64 bits before adding, so an edge near the end of the int range is clamped:
    // 2147483647 plus an offset of 10 stays 2147483647.
    const int64_t dx = m_anchorOffset.x, dy = m_anchorOffset.y;
    return TRct<int>(Clamped(e.x1 + dx), Clamped(e.y1 + dy), Clamped(e.x2 + dx), Clamped(e.y2 + dy));
}

bool CPanelBlock::GetExtents(TRct<int>& out) const
{
    // The output is written even when the result is false; it then holds an empty rectangle and
    // not the caller's old value.
    out = GetOutlineExtents(true);
    return !out.IsEmpty();
}

void CPanelBlock::SetAnchorOffset(int anchor)
{
    // Cleared first, so a block without an outline ends with no offset instead of keeping the one
    // from its former extents.
    m_anchorOffset = TPt<int>(0, 0);
    // Measured without the offset, since the offset is what is being worked out. It is the move
    // that brings the chosen point of the outline to the origin.
    const TRct<int> e = GetOutlineExtents(false);
    if (!e.IsEmpty()) {
        // Halves toward zero.
        const auto half = [](int a, int b) { return Clamped(-((static_cast<int64_t>(a) + b) / 2)); };
        // Negated in 64 bits, because the lowest int has no positive counterpart; it becomes the
        // highest int. For x from 100 to 301, a left anchor gives -100, a right one -301 and the
        // centre -200.
        const auto neg = [](int a) { return Clamped(-static_cast<int64_t>(a)); };
        switch (anchor) {
        case ANCHOR_CENTER:
            m_anchorOffset = TPt<int>(half(e.x1, e.x2), half(e.y1, e.y2));
            break;
        case ANCHOR_LOWER_LEFT:
            m_anchorOffset = TPt<int>(neg(e.x1), neg(e.y1));
            break;
        case ANCHOR_UPPER_LEFT:
            m_anchorOffset = TPt<int>(neg(e.x1), neg(e.y2));
            break;
        case ANCHOR_UPPER_RIGHT:
            m_anchorOffset = TPt<int>(neg(e.x2), neg(e.y2));
            break;
        case ANCHOR_LOWER_RIGHT:
            m_anchorOffset = TPt<int>(neg(e.x2), neg(e.y1));
            break;
        // Other codes, the design's own origin among them, leave the offset at zero.
        default:
            break;
        }
    }
    // The outline was made for measuring, with the image's border settings, which can differ from
    // the block's. A caller that needs it afterwards builds it again, as FinishRead does.
    m_outline.reset();
}

void CPanelBlock::Rebuild()
{
    if (m_design) {
        IDesignLayers& layers = DesignLayers();
        // The order counts: the layer extents feed the outline, and the outline feeds the anchor
        // offset. Layers the design lacks keep their former extents. After the last step the
        // outline is dropped again, and the next request for it builds it.
        for (const auto& l : m_image.LayerMap.All())
            if (layers.IsValidLayer(m_design, l->number, true))
                l->extents = layers.GetLayerExtents(layers.GetLayer(m_design, l->number, false), false);
    }
    RebuildOutline(&m_image);
    SetAnchorOffset(m_image.Anchor);
}

bool CPanelBlock::CheckLayers(CLayerTable* design, bool fix)
{
    // The numbers are collected first because UnmapLayer erases from the mapped list, which would
    // upset the loop walking it.
    std::vector<int> gone;
    for (const CImageLyr* l : m_image.LayerMap.Mapped())
        if (PanelLayerNumberOfId(design, l->panelLayerId) < 0)
            gone.push_back(l->number);
    if (fix)
        for (int number : gone)
            m_image.LayerMap.UnmapLayer(number);
    // Tells how things stood before a fix: false means that mappings to missing layers were found,
    // even if they have just been unmapped. A second call then gives true.
    return gone.empty();
}
