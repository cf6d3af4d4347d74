// Part decals, pad stacks, vias, part types, placed parts, signals and routes.
#include <charconv>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "libs/pads/PadsFields.h"
#include "libs/pads/PadsParser.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

namespace durnet {
namespace {

// The view points into the string table's own text, so nothing is copied. Id 0 and a null pointer
// both give an empty view, which lets callers compare and measure without a null check.
std::string_view PartText(STRID id)
{
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? std::string_view(p) : std::string_view();
}

// Only `a` is folded, and only in the ASCII range, so `b` must be given in capitals. Lengths are
// compared first: "rf" matches "RF", but "R" and "RFX" do not.
bool UpperIs(std::string_view a, const char* b)
{
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        if (c != b[i])
            return false;
    }
    return true;
}

// Takes the local shape numbers ReadPadShape sets, not a field of the file. 0 is the number it
// leaves for every word it has no branch for, and that becomes a circle.
int PrimitiveShapeOf(int code)
{
    switch (code) {
    case 2:
        return pxdb::CPrimitive::PS_RECTANGLE;
    case 3:
        return pxdb::CPrimitive::PS_OVAL;
    case 6:
        return pxdb::CPrimitive::PS_DONUT;
    default:
        return pxdb::CPrimitive::PS_CIRCLE;
    }
}

// The sum is formed in 64 bits and then clamped, because int overflow is undefined: 2147483000 +
// 1000 gives 2147483647. Label positions go through here when a part lies near the edge of the
// coordinate range.
int PlusSaturated(int a, int b)
{
    const long long v = (long long)a + b;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// A PAD group's line: the word PAD, a terminal and a count, nothing more (a decal header has more).
bool IsPadGroupLine(std::string_view line)
{
    int fields = 0;
    std::size_t i = 0;
    std::string_view first;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        const std::size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (++fields == 1)
            first = line.substr(b, i - b);
    }
    // The keyword must be in capitals, and the count must be exactly three. "PAD 3 5" is a group,
    // while the header of a decal that happens to be named PAD has at least seven fields and is
    // left for ReadDecal.
    return fields == 3 && first == "PAD";
}

// A decal's header: a name, a units word, then numbers only (seven fields at least). Other lines
// of a decal have a number or nothing after their first field, or fewer fields.
bool IsDecalHeaderLine(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        const std::size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        fields.push_back(line.substr(b, i - b));
    }
    // from_chars takes no leading '+', so that is stepped over first. The whole field must be used
    // up: "12" and "+0.5" are numbers, "12A" is not. The splitting above never stores an empty
    // field, so f[0] exists.
    auto isNumber = [](std::string_view f) {
        double v = 0;
        const char* b = f.data() + (f[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(b, f.data() + f.size(), v);
        return r.ec == std::errc() && r.ptr == f.data() + f.size();
    };
    // Seven is the name, the units, two origin coordinates and the counts of pieces, terminals and
    // stacks. "DIP14 I 0 0 2 14 1" passes; a terminal line such as "T0 0 0 0 1" fails because its
    // second field is a number.
    if (fields.size() < 7 || isNumber(fields[1]))
        return false;
    for (std::size_t k = 2; k < fields.size(); ++k)
        if (!isNumber(fields[k]))
            return false;
    return true;
}

// The file's scale for the rest of a decal, put back on every way out.
struct ScaleRestore {
    CPadsParser& parser;
    double saved;
    ~ScaleRestore() { parser.SetScale(saved); }
};

}  // namespace

// ---- Pad stacks and vias -------------------------------------------------------------------------

pxdb::CPrimitive* CPadsParser::ReadPadShape(int& layer, int& drill)
{
    // Cleared before anything can fail, so the caller sees 0 whenever the line gives no drill.
    drill = 0;
    int size = 0;
    STRID shapeWord = 0;
    if (!GetLayerField(layer, true) || !NeedField("SIZE", [&] { return GetSize(size); }) ||
        !NeedField("SHAPE", [&] { return GetWord(shapeWord); }))
        return nullptr;
    const std::string_view word = PartText(shapeWord);
    // Defaults for a round pad: shape 0 ends as a circle, the width is the size and the height
    // stays 0. The branches below change only what their shape word needs, and also read the extra
    // fields that come with it.
    int shape = 0, width = size, height = 0, angle = 0, inner = 0;
    TPt<int> offset(0, 0);
    if (UpperIs(word, "RF") || UpperIs(word, "OF")) {
        int finger = 0;
        // The field after the finger offset is the drill, as on every other pad line (a
        // through-hole finger pad read it as a second offset and lost its hole).
        if (!GetAngle(angle) || !NeedField("FINLENGTH", [&] { return GetSize(finger); }) ||
            !NeedField("FINOFFSET", [&] { return GetSize(offset.x); }))
            return nullptr;
        // Only the x offset is in the file; offset.y stays 0.
        shape = UpperIs(word, "RF") ? 2 : 3;
        // A finger without a length (pcb-rnd writes "OF" of length 0 for a round pad) is as long
        // as it is wide: a length of 0 would make a pad of no copper.
        width = finger > 0 ? finger : size;
        // The size field is the finger's height. Size 60 with length 100 gives a pad 100 wide and
        // 60 high; with length 0 it is 60 by 60.
        height = size;
    } else if (UpperIs(word, "AN") || UpperIs(word, "A")) {
        if (!NeedField("IDIA", [&] { return GetSize(inner); }))
            return nullptr;
        // The size is the outer diameter here and stays in the width; the inner one is stored
        // apart as InsideDiameter.
        shape = 6;
    } else if (UpperIs(word, "S")) {
        shape = 2;
        height = size;
    }
    // The drill is optional. A rest of line starting with 'N' is not read as a drill either, so
    // the pad is kept with drill 0 instead of being refused for a bad number.
    if (HasMoreFields() && *RestOfLine() != 'N' && !NeedField("DRILL", [&] { return GetSize(drill); }))
        return nullptr;
    char name[1024];
    // The divisions round, so two different pads could give the same text; the serial at the end
    // tells them apart. Cutting the shape word at 800 characters leaves room in the buffer for all
    // the numbers and the serial after it.
    std::snprintf(name, sizeof name, "L%d%.*sW%dH%dX%dY%dR%dI%dS%lld", layer,
                  (int)std::min<std::size_t>(word.size(), 800), word.data(), width / 2540, height / 2540,
                  offset.x / 2540, offset.y / 2540, angle / 1000, inner / 2540, NextPadSerial());
    auto* pad = new pxdb::CPrimitive(StringId(name));
    SetIntField(*pad, pxdb::PropId::Layer, layer);
    SetIntField(*pad, pxdb::PropId::Shape, PrimitiveShapeOf(shape));
    // Negative sizes are stored as 0, here and for the height and the inner diameter.
    SetIntField(*pad, pxdb::PropId::Width, width < 0 ? 0 : width);
    SetIntField(*pad, pxdb::PropId::Height, height < 0 ? 0 : height);
    // The placement carries the offset with angle 0; the pad's rotation goes into its own Angle
    // property. A reader of the pad has to look at both.
    SetPlacement(*pad, CTransform(offset, 0));
    SetIntField(*pad, pxdb::PropId::Angle, angle);
    SetIntField(*pad, pxdb::PropId::InsideDiameter, inner < 0 ? 0 : inner);
    // "RA" has no branch above, so it is stored as a circle and differs from a plain round pad
    // only in being negative.
    SetBoolField(*pad, pxdb::PropId::Positive, !UpperIs(word, "RA"));
    return pad;
}

// Every layer slot starts with that layer's null pad, the pad lines replace some of them, and the
// slots then become the stack's children in layer order. `drill` is the hole to use when no line
// gives one: ReadVia passes the via's drill, decals pass 0. Null is returned only when the data
// lines run out.
pxdb::CPadStack* CPadsParser::ReadPadStack(STRID name, int lines, int drill, bool thermalCheck)
{
    const int slots = PadSlots();
    // Layers count from 1, so there is one element more than slots and element 0 stays unused.
    std::vector<pxdb::CPrimitive*> slot((std::size_t)slots + 1, nullptr);
    for (int i = 1; i <= slots; ++i)
        slot[(std::size_t)i] = NullPad(i);
    int thermal = 0;
    for (int n = 0; n < lines; ++n) {
        if (!ExpectDataLine())
            return nullptr;
        int layer = 0, lineDrill = 0;
        pxdb::CPrimitive* pad = ReadPadShape(layer, lineDrill);
        // A pad line that cannot be read still counts as one of `lines`; its layer keeps what it
        // had and the stack is still built.
        if (!pad)
            continue;
        if (layer < 1 || layer > slots) {
            // A layer index the stack has no slot for (layer records given twice make them).
            ReportError("Pad layer out of range.");
            // Not yet in m_primitives, so nobody else would free it. The range test has to come
            // before `layer` is used as an index.
            delete pad;
            continue;
        }
        // From here the parser's list owns the pad, so a later return for want of a data line
        // needs no clean-up.
        m_primitives.push_back(pad);
        pxdb::CPrimitive*& at = slot[(std::size_t)layer];
        // The first pad on a layer takes the null pad's place, and a drill on its line replaces
        // the current one, so the last such drill counts. Further pads on the same layer become
        // alternates of the first, and their drills are not used.
        if (at == NullPad(layer)) {
            at = pad;
            if (lineDrill)
                drill = lineDrill;
        } else if (at) {
            at->GetAlternatePrimitives().AddTail(pad);
        }
        // A pad on the layer named "Thermals" is the relief shape for the others. Only decal
        // stacks ask for this; ReadVia passes false.
        if (thermalCheck) {
            pxdb::CLayer* l = m_domain->GetLayer(layer);
            if (l && PartText(l->GetName()) == "Thermals")
                thermal = layer;
        }
    }
    // Done after all lines, because the relief may come before or after the pads it serves. Null
    // pads are skipped: they are the parser's own per-layer objects, and a relief set on one would
    // show in other stacks that use it.
    if (thermal) {
        pxdb::CPrimitive* relief = slot[(std::size_t)thermal];
        for (int i = 1; i <= slots; ++i)
            if (i != thermal && slot[(std::size_t)i] && slot[(std::size_t)i] != NullPad(i))
                slot[(std::size_t)i]->SetAlternateThermal(relief);
    }
    auto* stack = new pxdb::CPadStack(name);
    m_padStacks.push_back(stack);
    // The index keeps the first stack of a name; a later one of the same name is still handed over
    // but is not found by name.
    m_stackByName.Add(stack, name);
    for (int i = 1; i <= slots; ++i)
        if (slot[(std::size_t)i])
            stack->AddChild(slot[(std::size_t)i]);
    // Drill 0 means no hole at all, whereas a negative drill makes a hole of size 0.
    if (drill) {
        auto* hole = new pxdb::CSimpleHole(drill < 0 ? 0 : drill, 0, 0);
        KeepObject(hole);
        stack->AddChild(hole);
    }
    return stack;
}

// Reads the name, the drill and the number of pad lines from the header, then leaves the pad lines
// to ReadPadStack.
bool CPadsParser::ReadVia()
{
    STRID name = 0;
    int drill = 0, lines = 0;
    if (!GetWord(name) || !GetSize(drill) || !GetIntegerInRange(lines, 1, PadSlots()))
        return false;
    // If anything follows the count it must be two layers. They are checked but not stored.
    if (HasMoreFields()) {
        int start = 0, end = 0;
        if (!GetLayerField(start, false) || !GetLayerField(end, false))
            return false;
    }
    if (!ReadPadStack(name, lines, drill, false))
        return false;
    // Entered only once the stack exists. ReadRoute tests words against this set and not against
    // m_stackByName, which also holds the decals' stacks, so a word equal to a decal stack's name
    // does not become a via.
    m_viaNames.insert(name);
    return true;
}

// ---- Decals ---------------------------------------------------------------------------------------

bool CPadsParser::ReadDecal()
{
    // The lines of a refused decal are passed over up to the next decal's header: its refusal
    // said where it went wrong.
    if (m_decalRefused && !IsDecalHeaderLine(LineText()))
        return false;
    // The flag stays set until a line looks like a decal header. The caller gets false both for
    // the refused decal and for each line passed over after it.
    m_decalRefused = !ReadDecalLines();
    return !m_decalRefused;
}

namespace {

// Unless the record is kept, notes on leaving that it was refused at the parser's line then.
struct RefusalNote {
    std::unordered_map<STRID, int>& refused;
    STRID name;
    // A reference, so the destructor sees the line the parser has reached by then, not the line
    // where the record began.
    const int& line;
    bool kept = false;
    ~RefusalNote()
    {
        // emplace keeps the first entry, so a name refused twice is reported with its first line.
        if (!kept)
            refused.emplace(name, line);
    }
};

}  // namespace

// Reads the header, then pieces, texts, labels, terminals and pad groups in that order, and only
// then builds the footprint. Pieces and footprint are held locally, so a refusal at any line adds
// no decal; pad stacks go into the parser's lists as they are read.
bool CPadsParser::ReadDecalLines()
{
    STRID name = 0, units = 0;
    TPt<int> origin, unusedPoint;
    int unusedAngle = 0, pieces = 0, terminals = 0, groups = 0, texts = 0, labels = 0;
    // Must be taken before the units change m_scale, or the decal's scale would carry over to
    // whatever is read next.
    ScaleRestore restore{*this, m_scale};
    if (!NeedField("NAME", [&] { return GetWord(name); }))
        return false;
    // A refused decal is remembered with the line at fault, for the part types that name it.
    RefusalNote refusal{m_refusedDecals, name, m_lineNumber};
    auto number = [&](const char* field, int& v) { return NeedField(field, [&] { return GetInteger(v); }); };
    if (!NeedField("UNITS", [&] { return GetWord(units); }) ||
        !NeedField("ORIX ORIY", [&] { return GetCoord(origin); }))
        return false;
    // The old layout has a second point and an angle in the header. They are read only to reach
    // the counts behind them.
    if (OldLayout() && (!NeedField("ORIX ORIY", [&] { return GetCoord(unusedPoint); }) || !GetAngle(unusedAngle)))
        return false;
    if (!number("PIECES", pieces) || !number("TERMINALS", terminals) || !number("STACKS", groups))
        return false;
    // The old layout may leave out the text count and has no label count, so both stay 0;
    // otherwise both are required.
    if (OldLayout()) {
        if (HasMoreFields() && !number("TEXT", texts))
            return false;
    } else if (!number("TEXT", texts) || !number("LABELS", labels)) {
        return false;
    }
    // Set after the header's coordinates are read, so it applies to the lines below. A basic file
    // keeps its own scale whatever the units word says, and so does a word other than "I" or "M".
    if (!m_basic) {
        if (PartText(units) == "I")
            m_scale = 2540;
        else if (PartText(units) == "M")
            m_scale = 100000;
    }
    // What the decal collects stays here until the decal is complete.
    std::unique_ptr<pxdb::CFootprint> footprint(new pxdb::CFootprint(name));
    std::vector<pxdb::CPolygon*> own;
    // Keyed by terminal number counted from 1, unlike the index from 0 that ReadPiece returns.
    std::map<int, std::vector<pxdb::CPolygon*>> byTerminal;
    // Frees every collected polygon on any return until `kept` is set, so the failing returns
    // below need no clean-up of their own.
    struct Pending {
        std::vector<pxdb::CPolygon*>& own;
        std::map<int, std::vector<pxdb::CPolygon*>>& byTerminal;
        bool kept = false;
        ~Pending()
        {
            if (kept)
                return;
            for (pxdb::CPolygon* p : own)
                FreePolygon(p);
            for (auto& [t, list] : byTerminal)
                for (pxdb::CPolygon* p : list)
                    FreePolygon(p);
        }
    } pending{own, byTerminal};
    const std::string decalName(PartText(name));
    const STRID decalContext = StringId("DECAL");
    // Takes over the polygon. A piece of a terminal is kept on whatever layer it lies; a piece of
    // the decal itself is freed when its layer is a layer set or a component layer. A polygon
    // whose layer is not found goes with the decal's own.
    auto place = [&](pxdb::CPolygon* poly, int terminal) {
        if (terminal > 0) {
            byTerminal[terminal].push_back(poly);
            return;
        }
        pxdb::CLayer* l = m_domain->GetLayer(poly->GetLayer());
        const bool set = l && l->GetClass() != pxdb::DBC_SINGLELAYER;
        const bool component = l && l->GetClass() == pxdb::DBC_SINGLELAYER &&
            static_cast<pxdb::CSingleLayer*>(l)->GetLayerUse() == pxdb::LU_COMPONENT;
        if (set || component)
            FreePolygon(poly);
        else
            own.push_back(poly);
    };
    for (int i = 0; i < pieces; ++i) {
        if (!ExpectDataLine())
            return false;
        m_contextName = decalContext;
        int t = -1;
        pxdb::CPolygon* poly = ReadPiece(StringId(decalName + "_i_" + std::to_string(i)), TPt<int>(0, 0), t);
        // A piece that cannot be read is left out, but the decal goes on.
        if (!poly)
            continue;
        // An index no terminal has makes the piece the decal's own. With 14 terminals, t = 0 goes
        // to terminal 1, t = 13 to terminal 14, and t = 14 becomes -1, which place() gets as 0.
        if (t < -1 || t >= terminals)
            t = -1;
        if (poly->GetLayer() != m_allSet) {
            place(poly, t + 1);
            continue;
        }
        // A piece on every layer is kept on the first top-side silk screen only.
        int silk = 0;
        for (int n = 1; n <= m_domain->GetLayerCount() && !silk; ++n) {
            pxdb::CLayer* l = m_domain->GetLayer(n);
            if (l && l->GetClass() == pxdb::DBC_SINGLELAYER) {
                auto* s = static_cast<pxdb::CSingleLayer*>(l);
                // The test is "not bottom", so a silk screen whose side is undecided is accepted
                // too. The loop stops at the first match.
                if (s->GetSurface() != pxdb::SURF_BOTTOM && s->GetLayerUse() == pxdb::LU_SILKSCREEN)
                    silk = n;
            }
        }
        if (silk) {
            // The copy goes through place() like any other piece, so it still reaches its
            // terminal. Without a silk screen no copy is made and the piece is dropped with the
            // free below.
            auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(poly));
            if (copy) {
                SetIntField(*copy, pxdb::PropId::Layer, silk);
                place(copy, t + 1);
            }
        }
        FreePolygon(poly);
    }
    for (int i = 0; i < texts; ++i) {
        if (!ExpectDataLine())
            return false;
        // Decal texts and labels are not kept; they are read so that the terminal lines come next.
        delete ReadText(TPt<int>(0, 0));
    }
    for (int i = 0; i < labels; ++i) {
        if (!ExpectDataLine())
            return false;
        delete ReadLabel();
    }
    std::vector<TPt<int>> locations;
    // The terminal's own name, after the place of its name (0 when the line has none).
    std::vector<STRID> terminalNames;
    for (int i = 0; i < terminals; ++i) {
        if (!ExpectDataLine())
            return false;
        if (LineText()[0] != 'T')
            return ReportError("Syntax error. Expecting 'T' statement.");
        // The first coordinate is joined to the letter. "T-150 0 -150 20 3" is the location (-150,
        // 0), the place of the name, and the name 3.
        SkipFieldChars(1);
        TPt<int> at, nameAt;
        if (!NeedField("XLOC YLOC", [&] { return GetCoord(at); }))
            return false;
        locations.push_back(at);
        STRID terminalName = 0;
        // The place of the name and the name itself may be missing; the terminal is then known by
        // its number only.
        if (GetCoord(nameAt) && HasMoreFields())
            GetWord(terminalName);
        terminalNames.push_back(terminalName);
    }
    // Runs parallel to locations and terminalNames, so the three share one index. Null means no
    // group has set that terminal yet.
    std::vector<pxdb::CPadStack*> stacks(locations.size(), nullptr);
    // One PAD group on the current line.
    auto readGroup = [&](int k) -> bool {
        if (std::string_view(LineText()).substr(0, 3) != "PAD")
            return ReportError("Syntax error. Expecting 'PAD' statement.");
        STRID word = 0;
        PadsToken pinField;
        int pin = 0, lines = 0;
        if (!GetWord(word) || !NeedField("PIN", [&] { return GetToken(pinField); }))
            return false;
        if (pinField.kind == PadsToken::INTEGER)
            pin = pinField.i;
        else if (pinField.kind == PadsToken::REAL && !ConvertNumber(pinField.d, pin))
            return false;
        if (!NeedField("STACKLINES", [&] { return GetInteger(lines); }))
            return false;
        // The group's index makes the stack's name, so the groups of one decal get different
        // names: "DIP14-0", "DIP14-1".
        pxdb::CPadStack* stack = ReadPadStack(StringId(decalName + "-" + std::to_string(k)), lines, 0, true);
        if (!stack)
            return false;
        // The pin field is a terminal's pin number as its T line gives it (pcb-rnd writes names
        // such as @1 and numbers out of the terminals' order); a number no terminal line gives
        // is the terminal's place.
        bool named = false;
        // A numeric 0 is not looked up as a name, since it stands for all terminals below. Any
        // other number is tried as a name first: if the T lines are named 5, 3, 1, then "PAD 3"
        // goes to the second terminal, not the third.
        if (pinField.kind != PadsToken::WORD ? pin != 0 : true) {
            const STRID text = pinField.kind == PadsToken::WORD ? pinField.word : StringId(std::to_string(pin));
            // No break on a match, so all terminals that share the name get the stack.
            for (std::size_t t = 0; t < stacks.size(); ++t)
                if (terminalNames[t] == text) {
                    stacks[t] = stack;
                    named = true;
                }
        }
        if (named)
            return true;
        // The message does not refuse the decal: the group's lines have been read, so reading can
        // go on with the next group.
        if (pinField.kind == PadsToken::WORD) {
            ReportError(("Pad stack for terminal '" + std::string(PartText(pinField.word)) +
                         "', which the decal does not have.")
                            .c_str());
        } else if (pin == 0) {
            // Overwrites what earlier groups set, and later groups overwrite it in turn. A default
            // for all terminals therefore has to come before the groups for single pins.
            for (auto& s : stacks)
                s = stack;
        } else if (pin >= 1 && pin <= (int)stacks.size()) {
            // Used only when no terminal line bears the number: it is then a place counted from 1.
            // A number past the last terminal changes no terminal.
            stacks[(std::size_t)pin - 1] = stack;
        }
        return true;
    };
    for (int k = 0; k < groups; ++k)
        if (!ExpectDataLine() || !readGroup(k))
            return false;
    // Groups past the count of the header (pcb-rnd counts two and writes one per pin that
    // differs): read, and the count's fault logged once.
    for (int k = groups;; ++k) {
        // The end of the groups shows only in the line after them, so one line is read ahead and
        // pushed back when it is not a group. Without that, the next decal's header would be lost.
        const int code = ReadLine(true);
        if (code != PL_DATA || !IsPadGroupLine(LineText())) {
            PushBackLine(code);
            break;
        }
        if (k == groups)
            ReportError("More PAD groups than the decal header counts; read.");
        if (!readGroup(k))
            return false;
    }
    // Set before the hand-over starts: once KeepPolygon has a polygon, the parser owns it, and
    // Pending would free it a second time. Nothing after this point returns early.
    pending.kept = true;
    refusal.kept = true;
    for (pxdb::CPolygon* p : own) {
        KeepPolygon(p);
        SetObjField(*footprint, pxdb::PropId::Shapes, p);
    }
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // A pin is named as its terminal line names it (its number when the line has no name).
        auto* pin = new pxdb::CFootprintPin(terminalNames[i] ? terminalNames[i] : StringId(std::to_string(i + 1)));
        KeepObject(pin);
        SetPlacement(*pin, CTransform(locations[i], 0));
        if (stacks[i])
            SetObjField(*pin, pxdb::PropId::PadStack, stacks[i]);
        if (auto it = byTerminal.find((int)i + 1); it != byTerminal.end())
            for (pxdb::CPolygon* p : it->second) {
                KeepPolygon(p);
                SetObjField(*pin, pxdb::PropId::Polygons, p);
            }
        SetObjField(*footprint, pxdb::PropId::FootprintPins, pin);
    }
    // Pieces of terminals the decal does not have are lost with it.
    for (auto& [t, list] : byTerminal)
        if (t < 1 || t > (int)locations.size())
            for (pxdb::CPolygon* p : list)
                FreePolygon(p);
    // The list takes ownership. Among decals of the same name, the part types find the first.
    pxdb::CFootprint* fp = footprint.release();
    m_footprints.Add(fp, name);
    return true;
}

// Stops at the end of the text, so a count larger than what is left does not run past the line.
void CPadsParser::SkipFieldChars(int count)
{
    for (int i = 0; i < count && *m_field; ++i)
        ++m_field;
}

// ---- Part types and parts -------------------------------------------------------------------------

bool CPadsParser::ReadWordsAcross(int count, const std::function<void(int, STRID)>& take)
{
    for (int i = 0; i < count; ++i) {
        // The next line is fetched only when another word is needed, so after the last word the
        // parser still stands on the line that held it. On failure the words already passed to
        // `take` have had their effect.
        while (!HasMoreFields())
            if (!ExpectDataLine())
                return false;
        STRID w = 0;
        if (!GetWord(w))
            return false;
        take(i, w);
    }
    return true;
}

// Reads the header, passes over the gates, stores the signal pins, looks up every decal and then
// names the pins. The type can be found by name only after all this has succeeded. Its decals must
// have been read before it, as they are looked up at once.
bool CPadsParser::ReadPartType()
{
    STRID name = 0, decals = 0, word = 0;
    if (!GetWord(name))
        return false;
    // A refused part type is remembered with the line at fault, for the parts that name it.
    RefusalNote refusal{m_refusedPartTypes, name, m_lineNumber};
    if (!GetWord(decals))
        return false;
    // Files below version 9 have one more word here. Neither this one nor the next is used.
    if (m_version < 9 && !GetWord(word))
        return false;
    if (!GetWord(word))
        return false;
    int n[4] = {};
    for (int& v : n)
        if (!GetInteger(v))
            return false;
    const bool extra = HasMoreFields();
    if (extra)
        GetWord(word);
    int gates = n[0], sigPins = n[1], pinNames = n[2];
    // In the old layout a field after the four numbers shifts their meaning by one. "2 1 0 14"
    // followed by a word means two lines to pass over, 1 gate, 0 signal pins and 14 pin names;
    // without the word it means 2 gates, 1 signal pin and 0 pin names.
    if (OldLayout() && extra) {
        for (int i = 0; i < n[0]; ++i)
            if (!ExpectDataLine())
                return false;
        gates = n[1];
        sigPins = n[2];
        pinNames = n[3];
    }
    auto* device = new pxdb::CDevice(name);
    // Listed at once, so the returns below have no device to free.
    m_devices.push_back(device);
    auto record = std::make_unique<PadsPartType>();
    record->name = name;
    record->device = device;
    for (int g = 0; g < gates; ++g) {
        int unused = 0, count = 0;
        if (!ExpectDataLine() || !GetWord(word) || !GetInteger(unused) || !GetInteger(count))
            return false;
        // The pins of a gate start on a line of their own and may run over several. They are read
        // past and dropped; a gate with a count of 0 has no such line.
        if (count != 0) {
            if (!ExpectDataLine() || !ReadWordsAcross(count, [](int, STRID) {}))
                return false;
        }
    }
    for (int s = 0; s < sigPins; ++s) {
        if (!ExpectDataLine())
            return false;
        if (!GetWord(word) || !UpperIs(PartText(word), "SIGPIN"))
            return ReportError("Expecting 'SIGPIN' keyword.");
        PadsSigPin pin;
        if (!GetWord(pin.pin) || !GetSize(pin.width) || !GetWord(pin.net))
            return false;
        record->sigPins.push_back(pin);
    }
    const std::string_view list = PartText(decals);
    // Splits at colons. "DIP14:SO14" gives DIP14 from 0 to 5 and SO14 from 6 to 10; start then
    // becomes 11, past the size of 10, which ends the loop. The order matters: ReadPart uses a
    // part's alternate number as an index into this list.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t colon = list.find(':', start);
        if (colon == std::string_view::npos)
            colon = list.size();
        const STRID decalName = StringId(list.substr(start, colon - start));
        pxdb::CFootprint* fp = m_footprints.Find(decalName);
        // One missing decal refuses the whole part type. If the decal was refused earlier, the
        // message points to that line.
        if (!fp) {
            if (auto r = m_refusedDecals.find(decalName); r != m_refusedDecals.end())
                return ReportError(("Part type '" + std::string(PartText(name)) + "' left out: its decal '" +
                                    std::string(PartText(decalName)) + "' was refused on line " +
                                    std::to_string(r->second) + ".")
                                       .c_str());
            return ReportError("Footprint not found.");
        }
        record->decals.push_back(fp);
        start = colon + 1;
    }
    // Only the first decal supplies the device's pins; the alternates are just listed in the
    // record.
    pxdb::CFootprint* first = record->decals.empty() ? nullptr : record->decals.front();
    std::vector<pxdb::CFootprintPin*> pins;
    if (first)
        for (auto it = first->GetFirstFootprintPin(); it; ++it)
            pins.push_back(*it);
    auto addPin = [&](STRID pinName, pxdb::CFootprintPin* fpPin) {
        auto* dp = new pxdb::CDevicePin(pinName);
        KeepObject(dp);
        SetObjField(*dp, pxdb::PropId::FootprintPin, fpPin);
        SetObjField(*device, pxdb::PropId::Pins, dp);
    };
    if (pinNames > 0) {
        if (!ExpectDataLine())
            return false;
        const bool ok = ReadWordsAcross(pinNames, [&](int i, STRID w) {
            // The i-th word names the i-th pin of the first decal; words beyond its pins are read
            // and dropped. The decal's own pin is renamed as well, so that parts copied from it
            // can be searched by this name, as AddPinPad does.
            if (i < (int)pins.size() && pins[(std::size_t)i]) {
                addPin(w, pins[(std::size_t)i]);
                pins[(std::size_t)i]->SetName(w);
            }
        });
        if (!ok)
            return false;
    } else {
        // Without a name list the device's pins take the names the decal gave its own.
        for (pxdb::CFootprintPin* p : pins)
            if (p)
                addPin(p->GetName(), p);
    }
    refusal.kept = true;
    // The map points at the record itself, not at a vector element, so the pointer stays good when
    // m_partTypes grows. For a repeated name the first type is the one found.
    m_partTypeByName.emplace(name, record.get());
    m_partTypes.push_back(std::move(record));
    return true;
}

// Reads the part's line and its labels, makes the reference text, then finds type and decal and
// places a copy of the decal. The labels must be read even if the part is dropped later, or their
// lines would be taken for the next part.
bool CPadsParser::ReadPart()
{
    STRID name = 0, typeName = 0, word = 0, mirrorWord = 0;
    TPt<int> at;
    int angle = 0, alternate = 0, labels = 0;
    if (!GetWord(name) || !GetWord(typeName) || !GetCoord(at) || !GetAngle(angle) || !GetWord(word) ||
        !GetWord(mirrorWord))
        return false;
    const bool mirrored = UpperIs(PartText(mirrorWord), "M");
    // The old layout has a further point and angle, both unused, and an optional alternate number.
    // The other layout requires the alternate and four numbers, of which only the last, the label
    // count, is used.
    if (OldLayout()) {
        TPt<int> p;
        int a = 0;
        if (!GetCoord(p) || !GetAngle(a))
            return false;
        if (!GetInteger(alternate))
            alternate = 0;
    } else {
        int n[4] = {};
        if (!GetInteger(alternate))
            return false;
        for (int& v : n)
            if (!GetInteger(v))
                return false;
        labels = n[3];
    }
    for (int i = 0; i < labels; ++i) {
        if (!ExpectDataLine())
            return false;
        std::unique_ptr<pxdb::CText> label(ReadLabel());
        if (!label)
            return false;
        // Only the reference designator label is turned into a text; any other is freed at the end
        // of the loop step.
        if (PartText(label->GetName()) != "Ref.Des.")
            continue;
        // The label is placed relative to the unrotated part, so it is turned by the part's angle
        // first and moved second. At (100, 0) on a part at (1000, 500) turned by 180000, it goes
        // to (-100, 0) and then to (900, 500).
        TPt<int> loc = RotatePoint(label->GetLoc().GetOrigin(), angle);
        loc.Set(PlusSaturated(loc.x, at.x), PlusSaturated(loc.y, at.y));
        int textAngle = angle + label->GetLoc().GetAngle();
        // One subtraction is enough for two angles below a full turn: 270000 + 180000 = 450000
        // becomes 90000.
        if (textAngle > 359999)
            textAngle -= 360000;
        // The shift is worked out along the text's own axes, so it is rotated by the text's angle
        // before it is added. For a height of 1000 it is 750.
        TPt<int> adjust(0, (int)((long long)label->GetTextHeight() * 3 / 4));
        if (mirrored)
            adjust.x = (int)((long long)PartText(label->GetName()).size() * label->GetTextWidth() / 2);
        adjust = RotatePoint(adjust, textAngle);
        loc.Set(PlusSaturated(loc.x, adjust.x), PlusSaturated(loc.y, adjust.y));
        auto* refDes = new pxdb::CText(name);
        SetIntField(*refDes, pxdb::PropId::Layer, label->GetLayer());
        SetPlacement(*refDes, CTransform(loc, textAngle, mirrored));
        SetIntField(*refDes, pxdb::PropId::TextHeight, label->GetTextHeight());
        SetIntField(*refDes, pxdb::PropId::TextWidth, label->GetTextWidth());
        SetIntField(*refDes, pxdb::PropId::LineWidth, label->GetLineWidth());
        if (pxdb::CPropertyList* props = PropList(*m_domain, *refDes))
            AddUserProp(*props, StringId("^RefDes"), StringId("1"));
        // Handed to the list here, before type and decal are looked up, so the returns further
        // down do not leak the text.
        m_loose.push_back(refDes);
    }
    const std::string_view typeText = PartText(typeName);
    PadsPartType* type = nullptr;
    pxdb::CFootprint* decal = nullptr;
    // "RES@R0603" names type RES and decal R0603 directly, and the alternate number does not
    // choose the decal. Without '@' the alternate counts from 0 into the type's list: 1 with
    // "DIP14:SO14" is SO14, and a number outside the list gives no decal.
    if (const std::size_t at2 = typeText.find('@'); at2 != std::string_view::npos) {
        type = FindPartType(StringId(typeText.substr(0, at2)));
        decal = m_footprints.Find(StringId(typeText.substr(at2 + 1)));
    } else {
        type = FindPartType(typeName);
        if (type && alternate >= 0 && alternate < (int)type->decals.size())
            decal = type->decals[(std::size_t)alternate];
    }
    if (!type) {
        // A part of a part type that was refused is lost with it: said, with the line at fault.
        const std::string_view own = typeText.substr(0, typeText.find('@'));
        if (auto r = m_refusedPartTypes.find(StringId(own)); r != m_refusedPartTypes.end())
            return ReportError(("Part '" + std::string(PartText(name)) + "' left out: its part type '" +
                                std::string(own) + "' was refused on line " + std::to_string(r->second) + ".")
                                   .c_str());
    }
    // Returns true, so the part is left out and the section goes on.
    if (!type || !decal)
        return true;
    // A mirrored part sits on the bottom component layer. 0 means that the layer was never set.
    const int layer = mirrored ? m_bottom : m_top;
    if (layer == 0)
        return ReportError("Could not find component layer.");
    // The part gets its own copy, so the decal in m_footprints stays a template for further parts.
    auto* copy = new pxdb::CFootprint(*decal);
    KeepObject(copy);
    auto* comp = new pxdb::CComp(name);
    SetPlacement(*comp, CTransform(at, angle, mirrored));
    SetStrField(*comp, pxdb::PropId::PartName, name);
    SetObjField(*comp, pxdb::PropId::Device, type->device);
    SetObjField(*comp, pxdb::PropId::Footprint, copy);
    SetIntField(*comp, pxdb::PropId::AlternateDecal, alternate);
    SetIntField(*comp, pxdb::PropId::Layer, layer);
    m_comps.Add(comp, name);
    return true;
}

// ---- Signals and routes ---------------------------------------------------------------------------

pxdb::CNet* CPadsParser::ReadSignalHeader()
{
    // The keyword is read only to get past it. A net named by several headers is found again, not
    // made twice, so its routes gather in one place.
    STRID keyword = 0, name = 0;
    if (!GetWord(keyword) || !GetWord(name))
        return nullptr;
    if (OldLayout()) {
        int size = 0;
        if (!GetSize(size))
            return nullptr;
    }
    return FindOrAddNet(name);
}

void CPadsParser::AddPinPad(pxdb::CNet* net)
{
    STRID ref = 0;
    // The word is read before `net` is tested, so the field position moves on even without a net
    // and a second call reads the second pin.
    if (!GetWord(ref) || !net)
        return;
    const std::string_view text = PartText(ref);
    if (text.size() > (std::size_t)MAX_PIN_REF) {
        ReportError("Pin reference longer than 260 characters.");
        return;
    }
    // Split at the first dot: "U1.5" is pin 5 of U1, and "U1.A.2" is pin "A.2". Parts must have
    // been read before the routes, because they are looked up here.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return;
    pxdb::CComp* comp = m_comps.Find(StringId(text.substr(0, dot)));
    pxdb::CFootprint* fp = comp ? comp->GetFootprint() : nullptr;
    pxdb::CFootprintPin* pin = fp ? fp->FindPin(StringId(text.substr(dot + 1))) : nullptr;
    // Several routes may end at the same pin, and the net gets only one pad for it. A reference to
    // an unknown part or pin adds nothing.
    if (!pin || net->FindPad(ref, 0))
        return;
    auto* pad = new pxdb::CNetPad(ref, pxdb::CNetPad::NPU_COMPONENT_PIN);
    KeepObject(pad);
    SetObjField(*pad, pxdb::PropId::Comp, comp);
    SetObjField(*pad, pxdb::PropId::PinOrPadStack, pin);
    net->AddChild(pad);
}

bool CPadsParser::ReadRoute(pxdb::CNet* net, bool& stoppedAtLine)
{
    stoppedAtLine = false;
    // The line starts with the two pins the route joins. The points follow on lines of their own.
    AddPinPad(net);
    AddPinPad(net);
    // Null while no track is open, as on a stretch of layer 0.
    pxdb::CPolygon* current = nullptr;
    int prevLayer = 0, prevWidth = 0;
    bool first = true;
    // Closes the open track: the net receives it, or it is freed when there is no net to hold it.
    auto finish = [&]() {
        if (current && net) {
            KeepPolygon(current);
            net->AddChild(current);
        } else {
            FreePolygon(current);
        }
        current = nullptr;
    };
    // Drops only the open track; those already finished stay with the net.
    auto fail = [&]() {
        FreePolygon(current);
        current = nullptr;
        return false;
    };
    auto start = [&](int padsLayer, int width) {
        auto* poly = new pxdb::CPolygon;
        SetBoolField(*poly, pxdb::PropId::Closed, false);
        SetIntField(*poly, pxdb::PropId::Usage, 6);
        // The route's layer number is a file layer like any other record's.
        int design = 1;
        // A number outside 1 to 250, or one without a design layer, falls back to design layer 1.
        if (padsLayer >= 1 && padsLayer <= 250 && m_layerRecords[(std::size_t)padsLayer].designLayer)
            design = m_layerRecords[(std::size_t)padsLayer].designLayer;
        SetIntField(*poly, pxdb::PropId::Layer, design);
        SetObjField(*poly, pxdb::PropId::Context, FindOrAddContext(FindLineContext(width, "Route"), nullptr));
        return poly;
    };
    for (;;) {
        const int code = ReadLine(true);
        // Another kind of line ends the route as well. It is pushed back for the caller, which
        // learns of it through stoppedAtLine; a route closed by its own end point leaves the flag
        // false.
        if (code != PL_DATA) {
            PushBackLine(code);
            stoppedAtLine = true;
            break;
        }
        TPt<int> p;
        if (!GetCoord(p))
            continue;
        int layer = 0, width = 0, flags = 0;
        if (!GetInteger(layer))
            return fail();
        if (!GetSize(width))
            return fail();
        if (!GetInteger(flags))
            continue;
        // 0 to 31 and 65 are accepted. Of these, 31 and 65 end the route below, and 0 means that
        // no track is drawn from this point.
        if (layer < 0 || (layer >= 32 && layer != 65)) {
            ReportError("Layer out of range.");
            return fail();
        }
        bool arc = false, cw = false;
        // This bit announces one more word, the direction. It has to be read here, or it would be
        // taken for the first word of the via list.
        if (flags & 4096) {
            STRID w = 0;
            if (!GetWord(w))
                return fail();
            arc = true;
            cw = PartText(w) == "CW";
        }
        if (!current && layer != 0)
            current = start(layer, width);
        // The point is added before the layer is compared, because the segment leading to it still
        // belongs to the open track.
        if (current)
            current->AddCorner(new pxdb::CPolyCrn(p, arc, cw));
        // The first point has nothing to compare with, and via names on its line are not read.
        if (first) {
            first = false;
            prevLayer = layer;
            prevWidth = width;
            continue;
        }
        if (layer == 31 || layer == 65) {
            finish();
            return true;
        }
        // A line's layer and width hold for the segment after its point. With A and B on layer 1,
        // C on layer 2 and D on 65, the tracks are A-B-C on layer 1 and C-D on layer 2; C is in
        // both, so they join.
        if (layer != prevLayer || width != prevWidth) {
            finish();
            if (layer != 0) {
                current = start(layer, width);
                current->AddCorner(new pxdb::CPolyCrn(p, arc, cw));
            }
        }
        prevLayer = layer;
        prevWidth = width;
        // x fills the upper half and y the lower. Going through uint32_t keeps a negative y from
        // spreading into x: (1, -1) gives 0x00000001FFFFFFFF.
        const std::uint64_t key = ((std::uint64_t)(std::uint32_t)p.x << 32) | (std::uint32_t)p.y;
        // The set belongs to the parser, not to this call, so a point passed by an earlier route
        // counts too. Only the first visit places vias, which avoids stacking several at one spot.
        if (!m_routePoints.insert(key).second)
            continue;
        while (HasMoreFields()) {
            STRID w = 0;
            if (!GetWord(w))
                break;
            // Other words may stand on the line; those that are no via's name are passed over.
            if (!m_viaNames.count(w))
                continue;
            pxdb::CPadStack* stack = m_stackByName.Find(w);
            if (!stack) {
                ReportError(("Failed to find via named '" + std::string(PartText(w)) + "'.").c_str());
                return fail();
            }
            auto* via = new pxdb::CNetPad(StringId("Via"), pxdb::CNetPad::NPU_VIA);
            // Kept by the parser whether or not there is a net to attach it to.
            KeepObject(via);
            SetPlacement(*via, CTransform(p, 0));
            SetObjField(*via, pxdb::PropId::PinOrPadStack, stack);
            if (net)
                net->AddChild(via);
        }
    }
    // Reached only when another kind of line cut the route short; the track still open then is
    // kept up to its last point.
    finish();
    return true;
}

}  // namespace durnet
