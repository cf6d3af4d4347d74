/*
 * Keeps character definitions by character code, each owning a custom aperture built from layer
 * items or read from a character-set file. Comparison is done on drawings: a definition is
 * exploded onto a scratch layer through an installed exploder, turned if needed, and matched item
 * by item against another layer within a tolerance. The same comparison refuses duplicates and
 * finds which characters read as others when turned. Maxima and equivalents are cached behind
 * flags that edits to the set must keep right. Angles are in thousandths of a degree, and the
 * design's aperture list must outlive every definition.
 */
#include "fab/drawn/CharDefs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "apertures/ApNumText.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "fab/drawn/CharData.h"
#include "fab/drawn/StrDef.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "platform/AtomicFile.h"

namespace {

// The static is made on first use, so an exploder may be installed from another file's start-up
// code. Until one is installed it is empty, and ExplodeOnto tests for that.
CharGraphicExploder& Exploder()
{
    static CharGraphicExploder exploder;
    return exploder;
}

const char* const kCsdTitle = "Pradelix(tm) Character Definition File";
const char* const kCsdVersion = "Version 1.0";

// The unit word written after the tolerance, by unit code; the reader takes these and a few
// spellings more.
const char* CsdUnitWord(int code)
{
    // The order of the words must follow the unit codes, because the code is used as the index. A
    // code outside 0 to 4 is written as inch.
    static const char* const words[5] = {"inch", "mils", "cm", "mm", "microns"};
    return code >= 0 && code <= 4 ? words[code] : words[0];
}

// -1 for a word that names no unit.
int CsdUnitCode(std::string_view word)
{
    // The word is lowered first, so "MM" and "Mils" are accepted. The cast to unsigned char is
    // needed because tolower is undefined for negative char values.
    std::string w;
    for (char c : word)
        w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (w == "in" || w == "inch" || w == "inches")
        return kUnitInch;
    if (w == "mil" || w == "mils")
        return kUnitMil;
    if (w == "cm")
        return kUnitCentimetre;
    if (w == "mm")
        return kUnitMillimetre;
    if (w == "micron" || w == "microns" || w == "um")
        return kUnitMicron;
    return -1;
}

// The range and defined tests come before GetAt, so an unused or out-of-range D-code, -1 included,
// answers false. GetDrawing relies on the dynamic_cast here for its own static_cast.
bool CdUserRangeCustom(const CApertureList& list, int dcode)
{
    if (!CApertureList::InRange(dcode, false) || !list.IsDefined(dcode))
        return false;
    const auto* custom = dynamic_cast<const CApCustom*>(list.GetAt(dcode));
    return custom != nullptr;
}

// Live items of a layer in reference-point order.
std::vector<const CDbItem*> CdSortedItems(CLayer& layer)
{
    // SameCharDrawing sorts both of its layers through here, so that two drawings made in a
    // different order still line up. The stable sort leaves items that compare equal in browse
    // order.
    std::vector<const CDbItem*> items;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(),
                     [](const CDbItem* a, const CDbItem* b) { return DrawToFlashRefLess(*a, *b); });
    return items;
}

// A row pairs characters by position, so both strings must have the same length: '6' is the
// seventh character of the last row and its partner there is '9'. An angle of 0 is filler and is
// skipped by ComputeEquivalents.
struct CdPartner {
    const char* characters;
    const char* partners;  // null: each its own
    int angles[3];
};

// The turned readings tested: a character, the one its drawing reads as when turned, the angles.
const CdPartner kCdPartners[] = {
    {"#$%*+-/018:=HINOSXZ\\lsxz|", nullptr, {180000, 0, 0}},
    {"o", nullptr, {90000, 180000, 270000}},
    {"()[]{}69<>MWbqdpnu", ")(][}{96><WMqbpdun", {180000, 0, 0}},
};

// Counts the lines it hands on, so that a message can name a line inside or after a block.
class CdCountingSource final : public CApLineSource {
public:
    explicit CdCountingSource(CApLineSource& in) : m_in(in) {}
    bool ReadLine(std::string& line) override
    {
        if (!m_in.ReadLine(line))
            return false;
        // a reader takes lines of up to 1023 characters
        if (line.size() > 1023)
            line.resize(1023);
        // Counted only after a successful read, so at the end of the source the count stays on the
        // last line handed out.
        ++m_count;
        return true;
    }
    void Rewind() override
    {
        m_in.Rewind();
        m_count = 0;
    }
    int Count() const { return m_count; }

private:
    CApLineSource& m_in;
    int m_count = 0;
};

}  // namespace

int NormalizeCharAngle(int angle)
{
    // The remainder keeps the sign of the angle, hence the correction: -90000 stays -90000 and
    // becomes 270000, while 360000 becomes 0. The result is from 0 to 359999, which lets callers
    // test for no turn with a plain comparison to 0.
    int a = angle % 360000;
    if (a < 0)
        a += 360000;
    return a;
}

// The result goes into custom aperture names, where letters and digits stand for themselves and
// the listed signs get a word. It is not unique: characters outside the list share "Unknown".
std::string GetCharName(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return std::string(1, c);
    switch (c) {
    case '!': return "ExclamationPoint";
    case '"': return "DoubleQuote";
    case '#': return "Pound";
    case '$': return "Dollar";
    case '%': return "Percent";
    case '&': return "Ampersand";
    case '\'': return "Quote";
    case '(': return "OpenParen";
    case ')': return "CloseParen";
    case '*': return "Asterisk";
    case ',': return "Comma";
    case '-': return "Hyphen";
    case '.': return "Period";
    case '/': return "ForwardSlash";
    case ':': return "Colon";
    case ';': return "SemiColon";
    case '<': return "LessThan";
    case '=': return "Equal";
    case '>': return "GreaterThan";
    case '+': return "Plus";
    case '?': return "QuestionMark";
    case '@': return "AtSign";
    case '[': return "OpenBracket";
    case '\\': return "BackSlash";
    case ']': return "CloseBracket";
    case '^': return "Caret";
    case '_': return "Underscore";
    case '`': return "Apostrophe";
    case '{': return "OpenCurly";
    case '|': return "Bar";
    case '}': return "CloseCurly";
    case '~': return "Tilde";
    default: return "Unknown";
    }
}

const std::string& PermittedChars()
{
    // These are the 94 characters with codes 33 to 126, the same range the loops over m_lists
    // walk. A character added here but outside that range would be stored yet never counted,
    // cleared by ClearCharDefs or written. Space is not among them.
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                     "!@#$%^&*()`-=\\[];',./~_+|{}:\"<>?";
    return chars;
}

bool IsPermittedChar(char c) { return c != '\0' && PermittedChars().find(c) != std::string::npos; }

// Replaces the exploder for every set at once. With an empty one each ExplodeOnto fails, so no
// drawing matches another and no duplicates or equivalents are found.
void SetCharGraphicExploder(CharGraphicExploder exploder) { Exploder() = std::move(exploder); }

// Failure is reported by the exception, so callers use the returned layer without testing it for
// null.
std::unique_ptr<CLayer> NewCharScratchLayer(CLayerTable& design)
{
    auto layer = std::make_unique<CLayer>(LF_TEMPORARY, &design, 0);
    if (!layer->Init(false))
        throw CMallocException();
    return layer;
}

TRct<int> CharLayerItemBox(CLayer& layer, int& count)
{
    TRct<int> box(0, 0, 0, 0);
    count = 0;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        const TRct<int> r = item->GetExtents();
        // The first item replaces the zero box instead of widening it; otherwise items at 100 to
        // 200 would give a box from 0 to 200. An empty layer answers the zero box with count 0, so
        // the count tells it from a real box.
        if (count++ == 0) {
            box = r;
            continue;
        }
        box.x1 = std::min(box.x1, r.x1);
        box.y1 = std::min(box.y1, r.y1);
        box.x2 = std::max(box.x2, r.x2);
        box.y2 = std::max(box.y2, r.y2);
    }
    return box;
}

// Turns every item about the origin and then mirrors it, in that order for both the geometry and
// the aperture. Since an aperture may be shared by other items, its rotation is changed on a clone
// that gets a hidden D-code of its own.
void TurnCharLayerItems(CLayer& layer, int angle, bool mirror)
{
    const int a = NormalizeCharAngle(angle);
    if (a == 0 && !mirror)
        return;
    CApertureList* list = layer.GetApertureList();
    const TPt<int> origin(0, 0);
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        if (a != 0)
            item->Rotate(a, origin);
        if (mirror)
            item->Mirror(origin);
        auto* gerber = dynamic_cast<CDbGerber*>(item);
        const CAperture* ap = gerber && list ? list->GetAt(gerber->GetDCode()) : nullptr;
        // a round pen paints the same at any angle; only shapes that turn need a turned D-code
        if (!ap || ap->GetShapeType() == ApShapeRound)
            continue;
        std::unique_ptr<CAperture> turned(ap->Clone());
        if (a != 0)
            turned->SetRotation(NormalizeCharAngle(turned->GetRotation() + a));
        // Mirroring reverses the sense of the angle: a pen at 0 turned by 90000 is at 90000, and
        // mirrored it is at 270000. This must follow the turn, as it does for the item itself.
        if (mirror)
            turned->SetRotation(NormalizeCharAngle(360000 - turned->GetRotation()));
        const int hidden = list->FindOrAddHidden(*turned, true, false);
        // When no hidden D-code could be had, the item keeps its former one, although its position
        // has already been turned.
        if (hidden >= 0)
            gerber->SetDCode(hidden);
    }
    // A full circle has no start of its own: turned, it starts where it did before it turned,
    // so that it compares equal to the circle it was.
    std::vector<CDbItem*> circles;
    // The circles are gathered in a pass of their own because the next loop deletes and adds
    // items, which must not happen while the layer is being browsed.
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (const CBaseArc* arc = item->GetType() == ITEM_ARC ? GetBaseArc(item) : nullptr)
            if (arc->GetStart() == arc->GetEnd())
                circles.push_back(item);
    for (CDbItem* item : circles) {
        const CBaseArc* arc = GetBaseArc(item);
        const TPt<int> c = arc->GetCentre();
        // The new start is the point at angle 0, to the right of the centre: centre (100, 50) with
        // radius 20 starts and ends at (120, 50). Direction, D-code and flags are read before the
        // item is deleted.
        const TPt<int> s(c.x + arc->GetRadius(), c.y);
        const bool cw = arc->IsClockwise();
        const int d = item->GetDCodeValue();
        const uint32_t flags = item->GetFlags();
        layer.DeleteItem(item, false, false, true);
        layer.AddArc(s, c, s, cw, d, flags, 0, 0, false);
    }
    layer.GetExtents(true);
}

// ---------------------------------------------------------------------------------------------

CCharDef::CCharDef(CLayerTable& design, char c) : character(c), m_design(design) {}

CCharDef::CCharDef(CLayerTable& design, char c, const std::vector<CDbItem*>& items) : character(c), m_design(design)
{
    BuildAperture(items);
}

CCharDef::~CCharDef() { Release(); }

// Rebuilds the definition's aperture from clones, so the caller's items stay as they are. Release
// comes first, so each early return leaves dcode at -1 with nothing owned.
void CCharDef::BuildAperture(const std::vector<CDbItem*>& items)
{
    Release();
    if (items.empty())
        return;
    std::unique_ptr<CLayer> temp = NewCharScratchLayer(m_design);
    for (const CDbItem* item : items) {
        std::unique_ptr<CDbItem> copy(item->Clone());
        temp->AddItem(copy.get(), 0, false, false);
    }
    CLayerShapes shapes(*temp);
    TPt<int> origin(0, 0);
    const int d = CreateCustomApFromLayer(shapes, *m_design.GetApertureList(), "D2TChar_" + GetCharName(character), -1,
                                          &origin, true);
    if (d < 0)
        return;
    dcode = d;
    ownsAperture = true;
}

// Deletes the D-code only when this definition owns it. Equivalents go too, since they describe
// the drawing being given up. Resetting both fields makes a second call, such as the destructor's,
// harmless to a D-code that was since given to something else.
void CCharDef::Release()
{
    if (ownsAperture && dcode != -1)
        m_design.GetApertureList()->DeleteDCode(dcode, true);
    dcode = -1;
    ownsAperture = false;
    equivalents.clear();
}

// Null when the D-code is not a defined custom aperture or has no graphic. Callers that edit, sort
// or write drawings depend on this test before they touch the graphic.
CCustomAp* CCharDef::GetDrawing() const
{
    CApertureList& list = *m_design.GetApertureList();
    if (!CdUserRangeCustom(list, dcode))
        return nullptr;
    CCustomAp* def = static_cast<const CApCustom*>(list.GetAt(dcode))->GetCustomAp();
    return def && def->graphic ? def : nullptr;
}

// Edits the graphic in place and then brings everything derived from it into step: its size, the
// custom's polygons, the aperture's size and the outlines. Leaving one out would let later code
// use the shape as it was before. Equivalents are not touched, so AddCharDef calls this before the
// definition joins the set.
void CCharDef::Mirror()
{
    CCustomAp* def = GetDrawing();
    if (!def)
        return;
    def->graphic->Mirror(0);
    def->graphic->UpdateSize();
    def->FreePolygons();
    CAperture* ap = m_design.GetApertureList()->GetAt(dcode);
    ap->SetSize(def->graphic->width, def->graphic->height);
    ap->DropOutlines();
}

void CCharDef::Rotate(int degrees)
{
    CCustomAp* def = GetDrawing();
    if (!def)
        return;
    // The argument is in whole degrees while the graphic takes thousandths, so 90 is passed on as
    // 90000. The steps after it are those of Mirror, for the same reason.
    def->graphic->Rotate(degrees * 1000);
    def->graphic->UpdateSize();
    def->FreePolygons();
    CAperture* ap = m_design.GetApertureList()->GetAt(dcode);
    ap->SetSize(def->graphic->width, def->graphic->height);
    ap->DropOutlines();
}

// A definition without an aperture answers (0, 0), which leaves the maxima unchanged in
// WidenMaxima.
TPt<int> CCharDef::GetSize() const
{
    const CApertureList& list = *m_design.GetApertureList();
    if (dcode < 0 || !list.IsDefined(dcode))
        return TPt<int>(0, 0);
    const CAperture* ap = list.GetAt(dcode);
    return TPt<int>(ap->GetWidth(), ap->GetHeight());
}

void CCharDef::AddEquivalent(char c, int angle) { equivalents.push_back({c, NormalizeCharAngle(angle)}); }

// False when there is no drawing or no exploder is installed. The comparisons treat that as no
// match rather than as an error.
bool CCharDef::ExplodeOnto(CLayer& layer) const
{
    const CCustomAp* def = GetDrawing();
    if (!def || !Exploder())
        return false;
    return Exploder()(layer, *def);
}

// The own drawing is exploded onto a fresh scratch layer and serves as the pattern. The layer
// given must hold only the drawing to compare, because the item counts have to agree.
bool CCharDef::MatchesLayer(CLayer& layer, int tolerance) const
{
    std::unique_ptr<CLayer> own = NewCharScratchLayer(m_design);
    if (!ExplodeOnto(*own))
        return false;
    return SameCharDrawing(*own, layer, tolerance);
}

bool CCharDef::IsSameAs(const CCharDef& other, int tolerance) const
{
    const CApertureList& list = *m_design.GetApertureList();
    if (!CdUserRangeCustom(list, dcode) || !CdUserRangeCustom(list, other.dcode))
        return false;
    // Comparing sizes first spares the costly exploding of both drawings. The limit is inclusive:
    // with tolerance 10, widths 1000 and 1010 go on to the full comparison, while 1000 and 1011
    // end here.
    const TPt<int> a = GetSize(), b = other.GetSize();
    if (std::abs(a.x - b.x) > tolerance || std::abs(a.y - b.y) > tolerance)
        return false;
    std::unique_ptr<CLayer> theirs = NewCharScratchLayer(m_design);
    if (!other.ExplodeOnto(*theirs))
        return false;
    return MatchesLayer(*theirs, tolerance);
}

// ---------------------------------------------------------------------------------------------

const char* CharSetResultText(int code)
{
    // Each text must hold one %s, which ReportCharSetResult looks for. Codes without a case of
    // their own, kCsdTruncated among them, get the last text.
    switch (code) {
    case kCsdLoaded: return "Character definitions loaded from file \"%s\"!";
    case kCsdCannotOpen: return "Unable to open file \"%s\"!";
    case kCsdNotCharSet: return "File \"%s\" is not a valid character definition file!";
    case kCsdBadVersion: return "File \"%s\" is an unsupported version character definition file!";
    case kCsdBadCharacter: return "File \"%s\" has invalid character definition formats!";
    default: return "File \"%s\" has invalid character definitions!";
    }
}

std::string ReportCharSetResult(int code, const std::string& path)
{
    std::string text = CharSetResultText(code);
    const size_t at = text.find("%s");
    // The path is put in by replacement, not by formatting, so percent signs in it stay as they
    // are. A text without %s would make this throw, because the position would be npos.
    text.replace(at, 2, path);
    AddLogLine(text, code == kCsdLoaded ? LOG_INFORMATION : LOG_WARNING);
    return text;
}

CCharDefs::CCharDefs(CLayerTable& design) : CDrawToFlash(design, true), m_charScratch(NewCharScratchLayer(design))
{
    m_pattern.tolerance = kDefaultCharTolerance;
    // A set lives as long as its sheet: the abort check the engine opens is held by each long run
    // instead (CDrawnTextAbortScope), not for the set's whole life.
    EndAbortCheck();
}

CCharDefs::~CCharDefs()
{
    // the engine's destructor closes the level it opened
    BeginAbortCheck(true);
    m_found.clear();
    m_strings.clear();
    // Clearing a list destroys its definitions, and each deletes the D-code it owns from the
    // design's aperture list. The design must therefore still exist when a set is destroyed.
    for (auto& list : m_lists)
        list.clear();
    m_charScratch.reset();
}

// The maxima only grow here. Taking a definition away can lower them, which is why DeleteCharDef
// marks them stale instead.
void CCharDefs::WidenMaxima(const CCharDef& def)
{
    const TPt<int> size = def.GetSize();
    m_maxWidth = std::max(m_maxWidth, size.x);
    m_maxHeight = std::max(m_maxHeight, size.y);
}

// The drawing is mirrored and then rotated before the duplicate test, so that it is compared in
// its final form. Only definitions of the same character are tested; the same drawing under
// another character is accepted. On refusal the new definition is destroyed and gives back its
// aperture.
bool CCharDefs::AddCharDef(char c, const std::vector<CDbItem*>& items, bool mirror, int angleDegrees)
{
    if (!IsPermittedChar(c))
        return false;
    auto def = std::make_unique<CCharDef>(m_design, c, items);
    if (mirror)
        def->Mirror();
    if (angleDegrees != 0)
        def->Rotate(angleDegrees);
    const unsigned char code = static_cast<unsigned char>(c);
    for (const auto& existing : m_lists[code])
        if (existing->IsSameAs(*def, GetTolerance()))
            return false;
    m_lists[code].push_back(std::move(def));
    m_equivalentsComputed = false;
    // Stale maxima are rebuilt from all lists by GetMaxCharSize, the new definition included, so
    // widening them now would serve nothing.
    if (!m_maximaStale)
        WidenMaxima(*m_lists[code].back());
    m_modified = true;
    return true;
}

// Moves ownership between lists and returns the new index, or -1 for null or a definition that
// this set does not hold. The object itself does not move, so pointers to it stay valid, but
// indexes after it in the old list drop by one. The maxima hold, since the same drawings remain.
int CCharDefs::ReassignCharDef(char c, CCharDef* def)
{
    if (!def)
        return -1;
    auto& from = m_lists[static_cast<unsigned char>(def->character)];
    auto it = std::find_if(from.begin(), from.end(), [def](const auto& d) { return d.get() == def; });
    if (it == from.end())
        return -1;
    std::unique_ptr<CCharDef> moved = std::move(*it);
    from.erase(it);
    // Changed only after the lookup, which finds the old list by this very field. Given its
    // present character, the definition simply goes to the end of its list.
    moved->character = c;
    auto& to = m_lists[static_cast<unsigned char>(c)];
    to.push_back(std::move(moved));
    m_equivalentsComputed = false;
    m_modified = true;
    return static_cast<int>(to.size()) - 1;
}

void CCharDefs::DeleteCharDef(char c, int index)
{
    auto& list = m_lists[static_cast<unsigned char>(c)];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + index);
    // The deleted definition may have been the widest or tallest, and only a pass over the rest
    // can tell. An index out of range returns before this and leaves the set unmodified.
    m_maximaStale = true;
    m_equivalentsComputed = false;
    m_modified = true;
}

// The set keeps ownership; the pointer is valid until the definition is deleted or the set is
// cleared. An index out of range gives null.
CCharDef* CCharDefs::GetCharDef(char c, int index) const
{
    const auto& list = m_lists[static_cast<unsigned char>(c)];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index)].get();
}

void CCharDefs::ClearCharDefs()
{
    for (int c = 33; c <= 126; ++c)
        m_lists[c].clear();
    // Zero is exact for an empty set, so the maxima are not stale and the next addition can widen
    // them directly. The set also counts as unmodified afterwards.
    m_maxWidth = m_maxHeight = 0;
    m_maximaStale = false;
    m_equivalentsComputed = false;
    m_modified = false;
}

bool CCharDefs::IsEmpty() const { return GetCharDefCount() == 0; }

int CCharDefs::GetCharDefCount() const
{
    size_t n = 0;
    for (int c = 33; c <= 126; ++c)
        n += m_lists[c].size();
    return static_cast<int>(n);
}

int CCharDefs::GetCharDefCount(char c) const
{
    return static_cast<int>(m_lists[static_cast<unsigned char>(c)].size());
}

TPt<int> CCharDefs::GetMaxCharSize()
{
    // The pass over all definitions is put off until the size is asked for, so a run of deletions
    // costs one pass.
    if (m_maximaStale) {
        m_maxWidth = m_maxHeight = 0;
        for (int c = 33; c <= 126; ++c)
            for (const auto& def : m_lists[c])
                WidenMaxima(*def);
        m_maximaStale = false;
    }
    return TPt<int>(m_maxWidth, m_maxHeight);
}

std::vector<CCharDef*> CCharDefs::GetSortedCharDefs() const
{
    struct Keyed {
        CCharDef* def;
        bool drawn;
        int count;
        double area;
        int width;
        int height;
    };
    std::vector<Keyed> keyed;
    for (int c = 33; c <= 126; ++c)
        for (const auto& def : m_lists[c]) {
            // A definition without a drawing keeps these zeros and is sorted behind all that have
            // one.
            Keyed k{def.get(), false, 0, 0.0, 0, 0};
            if (const CCustomAp* drawing = def->GetDrawing()) {
                const TRct<int> r = drawing->graphic->GetExtents();
                k.drawn = true;
                k.count = drawing->graphic->GetCount();
                k.width = r.x2 - r.x1;
                k.height = r.y2 - r.y1;
                // The product is taken in double because it can exceed an int: 50000 by 50000 is
                // 2500000000.
                k.area = static_cast<double>(k.width) * k.height;
            }
            keyed.push_back(k);
        }
    // More primitives first; then the larger drawing (a drawing both wider and taller is larger,
    // one of equal width or height is larger by the other side), with equal areas the taller,
    // then the wider.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.drawn != b.drawn)
            return a.drawn;
        if (a.count != b.count)
            return a.count > b.count;
        if (a.area != b.area)
            return a.area > b.area;
        if (a.height != b.height)
            return a.height > b.height;
        // With equal area and height the widths already agree unless the height is 0, so this
        // orders flat drawings: two of height 0 both have area 0, and width 500 goes before 300.
        // Definitions equal in every key come in no fixed order, as std::sort is not stable.
        return a.width > b.width;
    });
    std::vector<CCharDef*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed)
        out.push_back(k.def);
    return out;
}

// Does nothing until an edit has reset the flag. For each row of the table it turns a definition's
// drawing by each angle and looks for a match among the partner's definitions. A '6' that matches
// some '9' at 180000 gets the equivalent '9' at 180000.
void CCharDefs::ComputeEquivalents()
{
    if (m_equivalentsComputed)
        return;
    for (int c = 33; c <= 126; ++c)
        for (auto& def : m_lists[c])
            def->equivalents.clear();
    for (const CdPartner& row : kCdPartners) {
        const size_t n = std::strlen(row.characters);
        for (size_t i = 0; i < n; ++i) {
            const char c = row.characters[i];
            const char partner = row.partners ? row.partners[i] : c;
            auto& partners = m_lists[static_cast<unsigned char>(partner)];
            if (partners.empty())
                continue;
            for (auto& def : m_lists[static_cast<unsigned char>(c)]) {
                for (int angle : row.angles) {
                    if (angle == 0)
                        continue;
                    // A fresh layer for each angle makes every turn start from the upright
                    // drawing; on a reused one 90000 followed by 180000 would add up to 270000.
                    std::unique_ptr<CLayer> turned = NewCharScratchLayer(m_design);
                    // A drawing that cannot be exploded fails at every angle, so the remaining
                    // ones are given up.
                    if (!def->ExplodeOnto(*turned))
                        break;
                    TurnCharLayerItems(*turned, angle, false);
                    for (const auto& other : partners)
                        if (other->MatchesLayer(*turned, GetTolerance())) {
                            // One match per angle is enough, since an equivalent names the partner
                            // character and not one of its definitions. Going on would store the
                            // same pair again.
                            def->AddEquivalent(partner, angle);
                            break;
                        }
                }
            }
        }
    }
    m_equivalentsComputed = true;
}

bool CCharDefs::ApertureEquivalent(int a, int b, int tolerance) const
{
    return CharAperturesEquivalent(m_apertures, a, b, tolerance);
}

// Equal D-codes match at once, even undefined ones. Otherwise shape and type must agree, and
// differing rotations are accepted only for rectangles and oblongs at multiples of 90 degrees. A
// 100 by 50 at 0 matches a 50 by 100 at 90000: the second one's sides are swapped to 100 by 50.
bool CharAperturesEquivalent(const CApertureList& list, int a, int b, int tolerance)
{
    if (a == b)
        return true;
    const CAperture* pa = list.GetAt(a);
    const CAperture* pb = list.GetAt(b);
    if (!pa || !pb || pa->GetShapeType() != pb->GetShapeType() || pa->GetType() != pb->GetType())
        return false;
    // Held as long long so that the differences taken at the end cannot overflow.
    long long ax = pa->GetWidth(), ay = pa->GetHeight(), bx = pb->GetWidth(), by = pb->GetHeight();
    if (pa->GetRotation() != pb->GetRotation()) {
        const int shape = pa->GetShapeType();
        if (shape != ApShapeRectangle && shape != ApShapeOblong)
            return false;
        // Rounding to whole degrees forgives small errors in a rotation: 89999 counts as 90.
        const auto degrees = [](int r) { return static_cast<int>(std::lround(r / 1000.0)); };
        const int ra = degrees(pa->GetRotation()), rb = degrees(pb->GetRotation());
        if (ra % 90 != 0 || rb % 90 != 0)
            return false;
        // a quarter turn lays the sides the other way; half and whole turns keep them
        if (ra % 180 != 0)
            std::swap(ax, ay);
        if (rb % 180 != 0)
            std::swap(bx, by);
    }
    return std::llabs(ax - bx) <= tolerance && std::llabs(ay - by) <= tolerance;
}

bool CCharDefs::SameDrawing(CLayer& a, CLayer& b, int tolerance) const { return SameCharDrawing(a, b, tolerance); }

// The first layer becomes the pattern and the second the group, each with its own box and both in
// the same item order. D-codes of both are looked up in the first layer's aperture list, so the
// two layers must share one.
bool SameCharDrawing(CLayer& a, CLayer& b, int tolerance)
{
    const CApertureList* list = a.GetApertureList();
    if (!list)
        return false;
    int na = 0, nb = 0;
    const TRct<int> boxA = CharLayerItemBox(a, na);
    const TRct<int> boxB = CharLayerItemBox(b, nb);
    // Differing counts end the comparison before any sorting. The boxes were still needed, because
    // counting and measuring are done in one pass.
    if (na != nb)
        return false;
    tagD2FPATTERN pattern;
    pattern.items = CdSortedItems(a);
    pattern.xMin = boxA.x1;
    pattern.yMin = boxA.y1;
    pattern.width = boxA.x2 - boxA.x1;
    pattern.height = boxA.y2 - boxA.y1;
    pattern.tolerance = tolerance;
    const std::vector<const CDbItem*> group = CdSortedItems(b);
    const D2FApertureCompare same = [list, tolerance](int x, int y) {
        return CharAperturesEquivalent(*list, x, y, tolerance);
    };
    return MatchDrawToFlashGroup(group, boxB, pattern, same);
}

// ---------------------------------------------------------------------------------------------
// the character-set file

std::string CCharDefs::CharSetText(bool& ok) const
{
    // Turns false when a definition could not be written, but the text goes on with the others, so
    // a caller gets all that can be saved together with the warning.
    ok = true;
    std::string out;
    out += kCsdTitle;
    out += "\r\n";
    out += kCsdVersion;
    out += "\r\n";
    // The number in the design's units, then the unit's word: a file read in another unit keeps
    // its tolerance.
    const int code = GetDesignEnv().Units;
    const double value = FromDbUnits(GetTolerance(), IsMetricUnits(code), code);
    out += "Tolerance\t" + FormatReal(value) + " " + CsdUnitWord(code) + "\r\n\r\n";
    for (int c = 33; c <= 126; ++c)
        for (const auto& def : m_lists[c]) {
            const CCustomAp* drawing = def->GetDrawing();
            if (!drawing) {
                AddLogLine("Unable to write definition of character '" + def->GetText() + "'!", LOG_WARNING);
                ok = false;
                continue;
            }
            out += "Character " + def->GetText() + "\r\n";
            if (!drawing->Write(out, "\t")) {
                AddLogLine("Unable to write definition of character '" + def->GetText() + "'!", LOG_WARNING);
                ok = false;
            }
            // Written even after a failed Write, so that the block is closed before the next
            // Character line.
            out += "End\r\n";
        }
    return out;
}

bool CCharDefs::WriteCharSetFile(const std::string& path)
{
    bool ok = true;
    const std::string text = CharSetText(ok);
    // written beside the file and renamed over it: a failed write keeps the old file
    std::string error;
    // When the write fails, the path and the modified flag stay as they were, so the set still
    // counts as unsaved. False is also returned after a successful write if some definition could
    // not be put into the text.
    if (!WriteFileAtomically(path, text, &error)) {
        if (!error.empty())
            AddLogLine(error, LOG_WARNING);
        return false;
    }
    m_modified = false;
    m_filePath = path;
    return ok;
}

int CCharDefs::ReadCharSetFile(const std::string& path)
{
    auto file = CApTextFile::Open(path);
    // Returns before anything is cleared, so a file that cannot be opened leaves the current set
    // as it is.
    if (!file)
        return kCsdCannotOpen;
    return ReadCharSetText(*file, path);
}

// Title and version are compared exactly and before the set is cleared, so a file of another kind
// costs nothing. After that point a failure returns at once and keeps the definitions read so far.
// Lines outside a block that start with neither keyword are skipped.
int CCharDefs::ReadCharSetText(CApLineSource& source, const std::string& path)
{
    CdCountingSource file(source);
    std::string line;
    if (!file.ReadLine(line) || line != kCsdTitle)
        return kCsdNotCharSet;
    if (!file.ReadLine(line))
        return kCsdNotCharSet;
    if (line != kCsdVersion)
        return kCsdBadVersion;
    ClearCharDefs();
    m_filePath = path;
    m_modified = false;
    m_equivalentsComputed = false;
    // Holds when the file has no Tolerance line, so the tolerance of the set replaced does not
    // carry over.
    m_pattern.tolerance = kDefaultCharTolerance;
    CApertureList& list = m_apertures;
    while (file.ReadLine(line)) {
        const int lineNo = file.Count();
        const std::string_view v = apnum::TrimView(line);
        if (v.substr(0, 9) == "Tolerance") {
            std::string_view rest = apnum::TrimView(v.substr(9));
            // a unit word after the number is honoured; a file without one is in the design's units
            int code = -1;
            const size_t blank = rest.find_first_of(" \t");
            if (blank != std::string_view::npos) {
                code = CsdUnitCode(apnum::TrimView(rest.substr(blank)));
                if (code < 0)
                    AddLogLine("Character definition file \"" + path + "\" line " + std::to_string(lineNo) +
                                   ": unknown unit, read in the design's units.",
                               LOG_WARNING);
                rest = apnum::TrimView(rest.substr(0, blank));
            }
            double value = 0.0;
            // Text that does not parse as a whole number field still gives the value it starts
            // with.
            if (!ParseNumber(rest, value))
                value = LeadingNumber(rest);
            int tolerance = 0;
            const bool fits = code >= 0 ? ToDbUnitsChecked(value, IsMetricUnits(code), code, tolerance)
                                        : ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0,
                                                           GetDesignEnv().Units, tolerance);
            // A negative or unrepresentable value changes nothing; the message gives the tolerance
            // that stays in force.
            if (fits && tolerance >= 0)
                m_pattern.tolerance = tolerance;
            else
                AddLogLine("Character definition file \"" + path + "\" line " + std::to_string(lineNo) +
                               ": tolerance out of range, kept " + std::to_string(m_pattern.tolerance) + ".",
                           LOG_WARNING);
            continue;
        }
        if (v.substr(0, 9) != "Character")
            continue;
        const std::string_view ch = apnum::TrimView(v.substr(9));
        // Exactly one byte must remain after trimming: "Character A" is accepted, while
        // "Character" alone and "Character AB" are refused. A space can therefore not be defined.
        if (ch.size() != 1)
            return kCsdBadCharacter;
        const unsigned char code = static_cast<unsigned char>(ch[0]);
        auto def = std::make_unique<CCharDef>(m_design, static_cast<char>(code));
        if (!file.ReadLine(line))
            return kCsdTruncated;
        const std::string_view header = apnum::TrimView(line);
        const size_t blank = header.find_first_of(" \t");
        // Without a blank the whole header is the name and both sizes stay 0. With one, the count
        // returned by the first ReadHex tells where the second size begins.
        std::string name(header.substr(0, blank));
        int32_t sizeX = 0, sizeY = 0;
        if (blank != std::string_view::npos) {
            std::string_view rest = apnum::TrimView(header.substr(blank));
            const size_t used = apnum::ReadHex(rest, sizeX);
            rest = apnum::TrimView(rest.substr(used));
            apnum::ReadHex(rest, sizeY);
        }
        if (name.empty())
            name = "D2TChar_" + GetCharName(static_cast<char>(code));
        // Custom apertures are looked up by name, so a taken one gets the first free suffix:
        // "D2TChar_A" becomes "D2TChar_A_1", then "D2TChar_A_2". Cutting the name to 512
        // characters leaves room for the suffix in the buffer.
        if (list.FindCustomAp(name) >= 0) {
            for (int i = 1;; ++i) {
                char buffer[600];
                std::snprintf(buffer, sizeof buffer, "%s_%d", name.substr(0, 512).c_str(), i);
                if (list.FindCustomAp(buffer) < 0) {
                    name = buffer;
                    break;
                }
            }
        }
        // The slot is taken before the block is read, because the graphic is read into it. Every
        // way out that does not keep the definition must release it again.
        const int slot = list.NewCustomApIndex();
        CCustomAp* custom = list.GetCustomApAt(slot);
        custom->name = name;
        if (!ReadCustomGraphic(file, list, *custom) || !custom->graphic) {
            list.ReleaseCustomAp(slot);
            return kCsdTruncated;
        }
        // Set after the block is read, so the sizes of the header line are the ones that hold.
        custom->graphic->width = sizeX;
        custom->graphic->height = sizeY;
        // Tested only after the block has been read, so that the source stands behind it and
        // reading can go on with the next definition.
        if (code < 33 || code > 126) {
            // no operation reads such a list: what the block made is given back at once
            list.ReleaseCustomAp(slot);
            AddLogLine("Character definition file \"" + path + "\" line " + std::to_string(lineNo) +
                           ": character code " + std::to_string(code) + " is not printable, definition skipped.",
                       LOG_WARNING);
            continue;
        }
        auto* ap = new CApCustom(slot, 0, &list);
        ap->SetSize(sizeX, sizeY);
        const int d = list.AddAperture(ap);
        if (d < 0) {
            // A refused aperture still belongs to this function, so it is deleted and its slot
            // released. Otherwise the definition takes over the D-code and deletes it in Release.
            delete ap;
            list.ReleaseCustomAp(slot);
        } else {
            def->dcode = d;
            def->ownsAperture = true;
        }
        // Widening directly is enough, because ClearCharDefs has set the maxima to 0 and not
        // stale. Unlike AddCharDef, reading makes no duplicate test and leaves the set unmodified.
        WidenMaxima(*def);
        m_lists[code].push_back(std::move(def));
    }
    return kCsdLoaded;
}
