/*
 * Turns requirement sets and the stack-up into the "$Spec2581" and "$Stackup" text sections, and
 * applies the same keys one at a time when such text is read. Writing walks the object tree and
 * sends each key and value through Line, which keeps a line within the reader's length. Reading
 * goes through ApplyStackupKey, whose CStackupReadState remembers the open set, entry, property,
 * group and element between calls, so keys must arrive in file order. Requirement sets come before
 * the stack-up in the text, because a SpecRef line attaches sets that are already in the list. A
 * read fills either the state's load model or, without one, the design's own objects.
 */
#include "layers/StackupSections.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Quoting.h"
#include "layers/Stackup.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

using namespace pxdb;

namespace {

const char* SectionText(STRID id)
{
    // Id 0 means no text; it and an id without a string both give "", so callers can build a
    // std::string from the result without a null check.
    const char* t = id ? StringPtr(id) : nullptr;
    return t ? t : "";
}

// A text on one line: line breaks and other control characters become blanks, so a text can
// never start a key of its own.
std::string OneLine(std::string_view text)
{
    // Works on a copy and leaves tabs alone. The cast to unsigned char matters where char is
    // signed: bytes from 0x80 up would otherwise be negative and be blanked as control characters.
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = ' ';
    return out;
}

std::string Quoted(std::string_view text) { return QuoteString(OneLine(text)); }

// Texts written bare are quoted when reading them bare would change them (the header
// tokeniser's rule; also a single quote, which the reader strips).
std::string Bare(std::string_view text)
{
    // The test runs on the one-line form, the text that will really be written. A value such as 5'
    // is therefore quoted because of its single quote, while a plain word that reads back
    // unchanged stays bare.
    std::string t = OneLine(text);
    return ReadsBackBare(t) && t.find('\'') == std::string::npos ? t : QuoteString(t);
}

std::string Real(double v) { return ReqSetRealText(v); }

// The header tokeniser reads at most this many characters of a line, its line feed among them.
constexpr std::size_t kReadLineMax = 1023;

// A line longer than the reader takes goes in pieces joined by continuation backslashes.
void Line(std::string& out, std::string_view prefix, std::string_view key, std::string_view value)
{
    std::string line;
    // The length is counted over prefix, key, tab and value together, so deep indentation uses up
    // part of the room too.
    line.append(prefix).append(key).append("\t").append(value);
    std::string_view rest = line;
    // A full piece is 1021 characters plus the backslash and line feed, 1023 in all; the last
    // piece may hold 1022 plus its line feed. A line of 1022 characters thus stays whole, and one
    // of 1023 is cut into 1021 and 2.
    while (rest.size() > kReadLineMax - 1) {
        out.append(rest.substr(0, kReadLineMax - 2)).append("\\\n");
        rest.remove_prefix(kReadLineMax - 2);
    }
    out.append(rest).append("\n");
}

void WriteProperty(std::string& out, const std::string& prefix, const CReqSetProperty& p)
{
    // Optional fields are left out when unset: texts and units when their id is 0, numbers when
    // IsReqSetSet says so.
    out += prefix + "$Property\n";
    const std::string in = prefix + "\t";
    if (p.name)
        Line(out, in, "Name", Quoted(SectionText(p.name)));
    if (IsReqSetSet(p.value))
        Line(out, in, "Value", Real(p.value));
    if (p.text)
        Line(out, in, "Text", Quoted(SectionText(p.text)));
    if (p.unit)
        Line(out, in, "Unit", UnitName(p.unit));
    // Remembers whether either tolerance was written, since TolPercent then has to follow even as
    // "No" to say that the amounts are absolute.
    bool tol = false;
    if (IsReqSetSet(p.tolPlus)) {
        Line(out, in, "TolPlus", Real(p.tolPlus));
        tol = true;
    }
    if (IsReqSetSet(p.tolMinus)) {
        Line(out, in, "TolMinus", Real(p.tolMinus));
        tol = true;
    }
    // A percentage without amounts yet is kept too.
    if (tol || p.tolPercent)
        Line(out, in, "TolPercent", p.tolPercent ? "Yes" : "No");
    if (p.refUnit)
        Line(out, in, "RefUnit", UnitName(p.refUnit));
    if (IsReqSetSet(p.refValue))
        Line(out, in, "RefValue", Real(p.refValue));
    if (p.refText)
        Line(out, in, "RefText", Quoted(SectionText(p.refText)));
    if (p.layerOrGroupRef)
        Line(out, in, "LayerOrGroupRef", Bare(SectionText(p.layerOrGroupRef)));
    if (p.comment)
        Line(out, in, "Comment", Bare(SectionText(p.comment)));
    out += prefix + "$End\n";
}

void WriteReqSet(std::string& out, const CReqSet& reqSet)
{
    // Sections nest by "$" openers, each matched by an "$End" at the same indentation. An entry's
    // own words come before its properties.
    out += "\t$Spec\n";
    // A nameless requirement set has no Name line: an empty value would not read back.
    if (reqSet.name)
        Line(out, "\t\t", "Name", Bare(SectionText(reqSet.name)));
    for (const CReqSetEntry* e : reqSet.entries) {
        out += std::string("\t\t$") + e->GetKindName() + "\n";
        if (e->type)
            Line(out, "\t\t\t", "Type", Bare(SectionText(e->type)));
        // The kind decides which derived class the entry is, so each static_cast below must stay
        // under the test for its own kind.
        if (e->GetKind() == kReqSetImpedance) {
            auto* imp = static_cast<const CImpedanceReqSetEntry*>(e);
            if (imp->transmission)
                Line(out, "\t\t\t", "Transmission", Bare(SectionText(imp->transmission)));
            if (imp->structure)
                Line(out, "\t\t\t", "Structure", Bare(SectionText(imp->structure)));
        } else if (e->GetKind() == kReqSetTool) {
            auto* tool = static_cast<const CToolReqSetEntry*>(e);
            if (tool->toolProperty)
                Line(out, "\t\t\t", "ToolProperty", Bare(SectionText(tool->toolProperty)));
        } else if (e->GetKind() == kReqSetGeneral) {
            auto* gen = static_cast<const CGeneralReqSetEntry*>(e);
            if (gen->HasColor()) {
                char buf[32];
                // One int holds two forms of colour: a negative value is the negated id of a text,
                // otherwise it is a number written in hex, 255 as 0xff. The widening to long long
                // comes before the negation so that even the lowest int can be negated without
                // overflow.
                if (gen->color < 0)
                    Line(out, "\t\t\t", "Color",
                         Bare(SectionText(static_cast<STRID>(-static_cast<long long>(gen->color)))));
                else {
                    std::snprintf(buf, sizeof buf, "%#x", static_cast<unsigned>(gen->color));
                    Line(out, "\t\t\t", "Color", buf);
                }
            }
        }
        if (e->comment)
            Line(out, "\t\t\t", "Comment", Quoted(SectionText(e->comment)));
        for (const CReqSetProperty* p : e->properties)
            WriteProperty(out, "\t\t\t", *p);
        out += "\t\t$End\n";
    }
    out += "\t$End\n";
}

// A SpecRef line attaches every requirement set of its name: one line per name, however many
// sets of that name the element refers to, or a rewrite would add a line for each.
void WriteElementTail(std::string& out, const std::string& prefix, const CStackupBase& el)
{
    // Names are compared by string id, and the first set of each name fixes where its line stands.
    // An element referring to A, B, A gets two lines, A then B.
    std::vector<STRID> written;
    for (const CReqSet* s : el.reqSets) {
        if (std::find(written.begin(), written.end(), s->name) != written.end())
            continue;
        written.push_back(s->name);
        Line(out, prefix, "SpecRef", Quoted(SectionText(s->name)));
    }
}

void WriteLengths(std::string& out, const std::string& prefix, const CStackupBase& el, bool overall)
{
    // All three lengths are written even when zero. The overall flag changes only the key's name;
    // the reader puts both thickness keys into the same field.
    Line(out, prefix, overall ? "OverallThickness" : "Thickness", StackupLengthText(el.thickness));
    Line(out, prefix, "TolPlus", StackupLengthText(el.tolPlus));
    Line(out, prefix, "TolMinus", StackupLengthText(el.tolMinus));
}

void WriteStackup(std::string& out, const CStackup& st)
{
    out += "$Stackup\n";
    Line(out, "\t", "Name", Quoted(SectionText(st.name)));
    WriteLengths(out, "\t", st, true);
    if (!st.matDes.empty())
        Line(out, "\t", "MatDes", Quoted(st.matDes));
    if (st.whereMeasured != kMeasuredNone)
        Line(out, "\t", "WhereMeasured", st.GetWhereMeasuredName());
    if (!st.comment.empty())
        Line(out, "\t", "Comment", Quoted(st.comment));
    WriteElementTail(out, "\t", st);
    for (const CStackupGroup* g : st.groups) {
        out += "\t$StackupGroup\n";
        const std::string gp = "\t\t";
        if (g->name)
            Line(out, gp, "Name", Quoted(SectionText(g->name)));
        WriteLengths(out, gp, *g, false);
        if (!g->comment.empty())
            Line(out, gp, "Comment", Quoted(g->comment));
        if (!g->matDes.empty())
            Line(out, gp, "MatDes", Quoted(g->matDes));
        WriteElementTail(out, gp, *g);
        for (const std::string& ref : g->cadLayerRefs)
            Line(out, gp, "CADDataLayerRef", Quoted(ref));
        for (const CStackupLayer* l : g->layers) {
            out += "\t\t$StackupLayer\n";
            const std::string lp = "\t\t\t";
            // A layer's name goes out under LayerOrGroupRef, while the stack-up and its groups use
            // Name; on reading, both keys end up in the element's name.
            Line(out, lp, "LayerOrGroupRef", Quoted(SectionText(l->name)));
            WriteLengths(out, lp, *l, false);
            if (!l->matDes.empty())
                Line(out, lp, "MatDes", Quoted(l->matDes));
            if (l->sequence != 0)
                Line(out, lp, "Sequence", std::to_string(l->sequence));
            if (!l->comment.empty())
                Line(out, lp, "Comment", Quoted(l->comment));
            WriteElementTail(out, lp, *l);
            out += "\t\t$End\n";
        }
        out += "\t$End\n";
    }
    out += "$End\n";
}

// A text never holds a NUL: what follows one is dropped, so the id's text is what gets written.
STRID SectionTextId(std::string_view value)
{
    // Quotes are stripped before the lookup, so a quoted and a bare spelling of one word give the
    // same id.
    const std::string text = StripQuotes(value);
    return StringId(text.data(), text.size());
}

// The view is copied because atof needs a terminating NUL, which a string_view doesn't promise.
// Text that doesn't start with a number gives 0.
double Real(std::string_view value) { return std::atof(std::string(value).c_str()); }

int Integer(std::string_view value)
{
    // Values beyond the int range are clamped instead of wrapping, so 3000000000 becomes
    // 2147483647. Text without leading digits gives 0.
    long v = std::strtol(std::string(value).c_str(), nullptr, 10);
    return v > 2147483647L ? 2147483647 : v < -2147483647L ? -2147483647 : static_cast<int>(v);
}

// Maps the key that opens an entry to its requirement kind. The -1 for other keys is what lets
// ApplyStackupKey go on to its other cases, so a kind must never be negative.
int EntryKindOfKey(int code)
{
    switch (code) {
    case kKeyBackdrill:
        return kReqSetBackdrill;
    case kKeyCompliance:
        return kReqSetCompliance;
    case kKeyConductor:
        return kReqSetConductor;
    case kKeyDielectric:
        return kReqSetDielectric;
    case kKeyGeneral:
        return kReqSetGeneral;
    case kKeyImpedance:
        return kReqSetImpedance;
    case kKeyTechnology:
        return kReqSetTechnology;
    case kKeyTemperature:
        return kReqSetTemperature;
    case kKeyTool:
        return kReqSetTool;
    case kKeyVCut:
        return kReqSetVCut;
    default:
        return -1;
    }
}

// Stores one value in the open property; a repeated key overwrites the earlier value. False means
// the key isn't a property key.
bool ApplyPropertyKey(CReqSetProperty& p, int code, std::string_view value)
{
    switch (code) {
    case kKeyPropName:
        p.name = SectionTextId(value);
        return true;
    case kKeyPropValue:
        p.value = Real(value);
        return true;
    case kKeyPropText:
        p.text = SectionTextId(value);
        return true;
    case kKeyPropUnit:
        p.unit = ParseUnit(StripQuotes(value));
        return true;
    case kKeyPropTolPlus:
        p.tolPlus = Real(value);
        return true;
    case kKeyPropTolMinus:
        p.tolMinus = Real(value);
        return true;
    case kKeyPropTolPercent:
        p.tolPercent = IsYes(value);
        return true;
    case kKeyPropRefUnit:
        p.refUnit = ParseUnit(StripQuotes(value));
        return true;
    case kKeyPropRefValue:
        p.refValue = Real(value);
        return true;
    case kKeyPropRefText:
        p.refText = SectionTextId(value);
        return true;
    case kKeyPropLayerOrGroupRef:
        p.layerOrGroupRef = SectionTextId(value);
        return true;
    case kKeyPropComment:
        p.comment = SectionTextId(value);
        return true;
    default:
        return false;
    }
}

}  // namespace

int StackupLengthValue(std::string_view text) { return ToDbUnits(Real(text), false, kUnitInch); }

// Inches to six significant digits, more where six would read back as another length (from
// 0.1 inch up, six digits are coarser than a unit).
std::string StackupLengthText(int dbUnits)
{
    // A database unit is 1/100000 mm, so 2540000 units make one inch.
    const double inches = dbUnits / 100000.0 / 25.4;
    char buf[64];
    // Each try is read back through StackupLengthValue and accepted only if it gives the same
    // units. For 2540001 units six digits print "1", which reads as 2540000, so more digits are
    // tried. Seventeen digits tell any two doubles apart, which makes that a sound place to stop.
    for (int digits = 6;; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, inches);
        if (digits >= 17 || StackupLengthValue(buf) == dbUnits)
            return buf;
    }
}

void WriteStackupSections(std::string& out)
{
    // Appends to the text already in out. Requirement sets go first so that the stack-up's SpecRef
    // lines find them on reading; without any sets the whole "$Spec2581" section is left out.
    const TList<CReqSet*>& reqSets = DesignReqSets();
    if (!reqSets.IsEmpty()) {
        out += "$Spec2581\n";
        for (const CReqSet* s : reqSets)
            WriteReqSet(out, *s);
        out += "$End\n";
    }
    if (const CStackup* st = DesignStackup())
        WriteStackup(out, *st);
}

std::string StackupSectionsText()
{
    std::string out;
    WriteStackupSections(out);
    return out;
}

bool SaveStackupFile(const std::string& path)
{
    // The complete text is built before the file is touched. On failure the user gets a warning
    // and the caller gets false.
    if (WriteFileAtomically(path, StackupSectionsText()))
        return true;
    ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open " + path);
    return false;
}

// The model, when set, takes the place of the design for both the stack-up and the requirement
// sets, so one read never mixes the two. The result can be null until a Stackup key has created
// one.
CStackup* CStackupReadState::Stackup() const { return model ? model->stackup.get() : DesignStackup(); }

TList<CReqSet*>& CStackupReadState::ReqSets() const { return model ? model->reqSets : DesignReqSets(); }

// Returns true when the key was used, false when it is unknown or the section it belongs to isn't
// open. No case here closes a section: an opened object stays current until a later key replaces
// it or resets the state.
bool ApplyStackupKey(CStackupReadState& s, int code, std::string_view value)
{
    if (int kind = EntryKindOfKey(code); kind >= 0) {
        if (!s.reqSet)
            return false;
        s.entry = s.reqSet->AddEntry(kind, 0);
        // The property belonged to the previous entry; left set, property keys met before the next
        // Property key would change that older entry.
        s.property = nullptr;
        return true;
    }
    // Relies on the property key codes forming one unbroken range. A new property key must lie
    // between these two ends and also get a case in ApplyPropertyKey.
    if (code >= kKeyPropName && code <= kKeyPropComment) {
        return s.property && ApplyPropertyKey(*s.property, code, value);
    }
    switch (code) {
    case kKeyReqSet2581: {
        // A new section clears everything that was open, but the model has to survive the reset,
        // or the rest of the read would go into the design.
        CStackupLoadModel* model = s.model;
        s = CStackupReadState();
        s.model = model;
        return true;
    }
    case kKeyReqSet:
        s.reqSet = new CReqSet();
        // The set joins the list before its name is known; the Name key that follows fills it in
        // through s.reqSet.
        s.ReqSets().AddTail(s.reqSet);
        s.entry = nullptr;
        s.property = nullptr;
        return true;
    case kKeyReqSetName:
        if (!s.reqSet)
            return false;
        s.reqSet->name = SectionTextId(value);
        return true;
    case kKeyEntryType:
    case kKeyEntryComment:
    case kKeyTransmission:
    case kKeyStructure:
    case kKeyToolProperty:
    case kKeyColor: {
        if (!s.entry)
            return false;
        const STRID id = SectionTextId(value);
        // Points at the field the key names, so the empty-word rule below is applied in one place.
        // A key that doesn't suit the entry's kind, such as Transmission on a tool entry, returns
        // false and changes nothing.
        STRID* word = nullptr;
        if (code == kKeyEntryType)
            word = &s.entry->type;
        else if (code == kKeyEntryComment)
            word = &s.entry->comment;
        else if (code == kKeyTransmission && s.entry->GetKind() == kReqSetImpedance)
            word = &static_cast<CImpedanceReqSetEntry*>(s.entry)->transmission;
        else if (code == kKeyStructure && s.entry->GetKind() == kReqSetImpedance)
            word = &static_cast<CImpedanceReqSetEntry*>(s.entry)->structure;
        else if (code == kKeyToolProperty && s.entry->GetKind() == kReqSetTool)
            word = &static_cast<CToolReqSetEntry*>(s.entry)->toolProperty;
        else if (code == kKeyColor && s.entry->GetKind() == kReqSetGeneral) {
            auto* gen = static_cast<CGeneralReqSetEntry*>(s.entry);
            // A colour is kept as the negated id of its text, even when it was written as a
            // number: 0xff comes back as the text "0xff" and is written the same way again. An
            // empty value or OTHER, in any case, means no colour.
            gen->color = (id == 0 || SameNoCase(StringPtr(id), "OTHER")) ? kReqSetNoColor : -static_cast<int>(id);
            return true;
        } else
            return false;
        // An empty word ("") keeps the entry's own: the writer leaves an empty word out, and the
        // entry would come back with its default (an impedance entry's "STRIPLINE").
        if (id)
            *word = id;
        return true;
    }
    case kKeyProperty:
        if (!s.entry)
            return false;
        s.property = s.entry->AddProperty();
        return true;
    case kKeyStackup: {
        // An existing stack-up is reused, so pointers to it stay valid across a second read.
        CStackup* st = s.Stackup();
        if (!st) {
            st = new CStackup(nullptr, 0, 0, 0, kMeasuredLaminate, nullptr);
            if (s.model)
                s.model->stackup.reset(st);
            else
                SetDesignStackup(st);
        } else {
            // Read again into the same stack-up: its groups and references come afresh from
            // the text, not a second time behind the first.
            st->groups.DeleteAllObjects();
            // Groups are deleted as objects, but the requirement sets are only unlinked, since
            // they live in the list returned by ReqSets.
            st->reqSets.RemoveAll();
        }
        s.element = st;
        // Must be cleared, because the group it pointed to may just have been deleted; group and
        // layer keys then wait for a new StackupGroup.
        s.group = nullptr;
        return true;
    }
    case kKeyStackupGroup: {
        CStackup* st = s.Stackup();
        if (!st)
            return false;
        s.group = new CStackupGroup(nullptr, 0, 0, 0, nullptr);
        st->groups.AddTail(s.group);
        s.element = s.group;
        return true;
    }
    case kKeyStackupLayer: {
        if (!s.group)
            return false;
        auto* l = new CStackupLayer(nullptr, 0, 0, 0, 0, nullptr);
        s.group->layers.AddTail(l);
        // Lengths, name and comment now go to the layer, while s.group stays as it is, so the next
        // StackupLayer joins the same group.
        s.element = l;
        return true;
    }
    case kKeyCadDataLayerRef:
        if (!s.group)
            return false;
        // Goes to the open group even when a layer has been opened since, unlike the element keys
        // further down.
        s.group->cadLayerRefs.AddTail(StripQuotes(value));
        return true;
    case kKeySequence:
        if (!s.element)
            return false;
        static_cast<CStackupLayer*>(s.element)->sequence = Integer(value);
        return true;
    case kKeyWhereMeasured:
        if (!s.Stackup())
            return false;
        SetWhereMeasured(s.Stackup(), StripQuotes(value));
        return true;
    default:
        break;
    }
    // The keys below exist on stack-up, group and layer alike and apply to whichever was opened
    // last.
    CStackupBase* el = s.element;
    if (!el)
        return false;
    switch (code) {
    case kKeyOverallThickness:
    case kKeyElemThickness:
        el->thickness = StackupLengthValue(value);
        return true;
    case kKeyElemTolPlus:
        el->tolPlus = StackupLengthValue(value);
        return true;
    case kKeyElemTolMinus:
        el->tolMinus = StackupLengthValue(value);
        return true;
    case kKeyElemName:
    case kKeyLayerOrGroupRef:
        el->name = SectionTextId(value);
        return true;
    case kKeyElemComment:
        el->comment = StripQuotes(value);
        return true;
    case kKeyElemMatDes:
        el->matDes = StripQuotes(value);
        return true;
    case kKeyReqSetRef: {
        const STRID name = SectionTextId(value);
        // Every requirement set of that name, each once: a file of an older build has a line
        // for each attached set, and two of one name must not come back as four.
        for (CReqSet* reqSet : s.ReqSets())
            if (reqSet->name == name && !el->References(reqSet))
                el->reqSets.AddTail(reqSet);
        return true;
    }
    default:
        return false;
    }
}
