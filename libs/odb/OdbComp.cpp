/*
 * Reads a step's component files, top side and then bottom, into components with attributes and
 * toeprints, and looks up the toeprint subnets of a component. The parser works line by line: "@"
 * lines bind attribute numbers to names, a CMP line opens the current component, and TOP lines
 * hang toeprints on it. These wait in pendingToeprints until the EDA file has supplied the
 * packages, and MoveToeprints then puts them in place. A component does not own the subnets it
 * lists, so whichever of the two is destroyed first clears the other's pointer.
 */
#include "libs/odb/OdbEda.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbText.h"
#include "platform/UiPort.h"

namespace quenby {

COdbComp::~COdbComp()
{
    // The subnets outlive nothing of ours: they only point back here.
    for (CToeSubnet* s : toeSubnets)
        s->comp = nullptr;
}

// ReadEdaData runs this once the whole EDA file is read, because the package number of a CMP line
// indexes that file's package list. When the package is missing, the pending toeprints are
// discarded and one loss is counted.
bool COdbComp::MoveToeprints(COdbEdaParser& eda)
{
    COdbPackage* pkg = eda.GetPackage(package);
    if (!pkg) {
        // Nothing of the package can be placed: the component is left out, and said so.
        badPackage = 1;
        eda.ShowError(
            OdbPrintf("Component %s: package number %d out of range. Component skipped.", Text(refdes), package), true);
        if (COdbManager* m = eda.GetManager())
            ++m->losses;
        pendingToeprints.clear();
        return false;
    }
    for (auto& t : pendingToeprints) {
        // A pin number outside the package is logged but the toeprint is moved all the same, so
        // code that uses toeprints has to expect a null from GetPin.
        if (t->pin < 0 || t->pin >= (int)pkg->pinMap.size())
            TRELIS_LOG_ASSUME();
        toeprints.push_back(std::move(t));
    }
    pendingToeprints.clear();
    return true;
}

// Accepts a distance of up to 10 units on each axis, which is 0.1 micrometre at 100000 units per
// millimetre. The first match in list order wins. Widening to long long keeps the difference of
// two far-apart int coordinates from overflowing.
CToeSubnet* COdbComp::FindToeSubnetAt(const TPt<int>& at, int net) const
{
    // A subnet without a pad has no place: its (0, 0) is not the origin's.
    for (CToeSubnet* s : toeSubnets)
        if (s->located && std::abs((long long)s->loc.x - at.x) <= 10 && std::abs((long long)s->loc.y - at.y) <= 10 &&
            s->netIndex == net)
            return s;
    return nullptr;
}

// Several subnets can carry the same pin index; the earliest in the list is returned.
CToeSubnet* COdbComp::FindToeSubnetByPin(int pin) const
{
    for (CToeSubnet* s : toeSubnets)
        if (s->pinIndex == pin)
            return s;
    return nullptr;
}

CToeSubnet* COdbComp::FindToeSubnet(int pin, int net, int subnet) const
{
    for (CToeSubnet* s : toeSubnets)
        if (s->pinIndex == pin && s->netIndex == net && s->subnetIndex == subnet)
            return s;
    return nullptr;
}

COdbCompParser::Keywords::Keywords()
    : CMP(StringId("CMP")), PRP(StringId("PRP")), TOP(StringId("TOP")), UNITS(StringId("UNITS")), ID(StringId("ID")),
      CPN(StringId("CPN")), PKG(StringId("PKG")), IPN(StringId("IPN")), DSC(StringId("DSC")),
      LNFILE(StringId("LNFILE")), VPL_MPN(StringId("VPL_MPN")), VPL_VND(StringId("VPL_VND")), MPN(StringId("MPN")),
      VND(StringId("VND")), QLF(StringId("QLF")), CHS(StringId("CHS")), PRIORITY(StringId("PRIORITY"))
{}

COdbCompParser::COdbCompParser(COdbManager* manager) : COdbRecordParser(manager) {}

namespace {

// Only the first letter counts, so "M" and "mirror" both mean mirrored, while any other word, an
// empty one included, does not.
bool IsMirrorWord(STRID w) { return Text(w)[0] == 'M' || Text(w)[0] == 'm'; }

// "=" stands before the line's first blank: a key=value line.
bool IsKeyValueLine(const char* c)
{
    // "UNITS=MM" counts as key=value, but "CMP 3 a=b" does not, because its "=" comes after the
    // first blank.
    for (; *c && *c != ' ' && *c != '\t'; ++c)
        if (*c == '=')
            return true;
    return false;
}

}  // namespace

bool COdbCompParser::ReadComponents(OdbComps& target)
{
    // Leave the loop through ok or break, not by returning, so that the comma mode is restored
    // below. An unreadable CMP line, a PRP line before any component and an unknown record make
    // the read fail; lex errors and bad toeprints are reported and the next line is read.
    const bool was = GetCommaMode();
    SetCommaMode(true);
    COdbComp* current = nullptr;
    bool ok = true;
    while (ok && ReadLine() != LS_EOF) {
        STRID w = 0;
        const bool keyValue = IsKeyValueLine(GetCursor());
        STRID value = 0;
        if (keyValue ? !(GetFieldName(w) && GetWord(value, true)) : !GetWord(w, true)) {
            ParseError("Lex error.");
            continue;
        }
        const char* t = Text(w);
        if (w == m_kw.CMP) {
            current = ReadComponent();
            if (!current) {
                ok = false;
                break;
            }
            // The list takes ownership here. It holds pointers, so current stays valid while the
            // list grows.
            target.emplace_back(current);
            ++m_count;
        } else if (w == m_kw.PRP) {
            if (!current) {
                ParseError("Unexpected data.");
                ok = false;
            }
        } else if (w == m_kw.TOP) {
            if (current) {
                ReadToeprint(*current);
            } else {
                TRELIS_LOG_ASSUME();
                ParseError("Unexpected data.");
            }
        } else if (w == m_kw.UNITS && keyValue) {
            // Sizes are scaled as they are read, so this line affects only the lines after it. Any
            // value other than MM selects inches.
            SetUnits(Is(value, "MM") ? FU_MM : FU_INCH);
        } else if (w == m_kw.ID && keyValue) {
        } else if (t[0] == '@') {
            ReadAttributeName(w);
        } else if (t[0] == '&' || w == m_kw.CPN || w == m_kw.PKG || w == m_kw.IPN || w == m_kw.DSC ||
                   w == m_kw.LNFILE || w == m_kw.VPL_MPN || w == m_kw.VPL_VND || w == m_kw.MPN || w == m_kw.VND ||
                   w == m_kw.QLF || w == m_kw.CHS || w == m_kw.PRIORITY) {
        } else {
            ParseError("Unexpected data.");
            ok = false;
        }
    }
    SetCommaMode(was);
    return ok;
}

void COdbCompParser::ReadAttributeName(STRID word)
{
    // "@3 .comp_height" makes 3 the number that ReadAttributes takes for a height. The whole rest
    // of the word must be a number, so "@3x" is rejected. Names other than the two below are
    // ignored.
    const char* t = Text(word) + 1;
    char* end = nullptr;
    const long n = std::strtol(t, &end, 10);
    if (!*t || *end || n < 0 || n > 1000000) {
        ParseError("Invalid attribute number.");
        return;
    }
    STRID name = 0;
    if (!TokenAvail() || !GetWord(name, true))
        return;
    if (std::strcmp(Text(name), ".no_pop") == 0)
        m_noPopAttr = (int)n;
    else if (std::strcmp(Text(name), ".comp_height") == 0)
        m_heightAttr = (int)n;
}

COdbComp* COdbCompParser::ReadComponent()
{
    auto c = std::make_unique<COdbComp>();
    int rot = 0;
    STRID mirror = 0;
    if (!QInt(c->package)) {
        ParseError("Expected a component package number.");
        return nullptr;
    }
    if (!QPoint(c->loc)) {
        ParseError("Expected a component location.");
        return nullptr;
    }
    if (!QAngle(rot)) {
        ParseError("Expected a component rotation.");
        return nullptr;
    }
    if (!TokenAvail() || !QWord(mirror)) {
        ParseError("Expected a component mirror designator.");
        return nullptr;
    }
    c->rotation = (unsigned)rot;
    c->mirror = IsMirrorWord(mirror) ? 1u : 0u;
    // A ';' opens the attribute list, so finding it here means the field is absent. A placeholder
    // is used instead of giving up, which keeps the component in the list; subnets refer to
    // components by their index there.
    if (!TokenAvail() || *GetCursor() == ';' || !QWord(c->refdes)) {
        ParseError("Expected a component reference designator.", true);
        c->refdes = StringId("<missing_refdes>");
    }
    if (!TokenAvail() || *GetCursor() == ';' || !QWord(c->partName)) {
        ParseError("Expected a component part name.", true);
        c->partName = StringId("<missing_part_name>");
    }
    ReadAttributes(*c);
    return c.release();
}

void COdbCompParser::ReadAttributes(COdbComp& comp)
{
    const char* p = GetCursor();
    if (!p)
        return;
    // The list looks like "; 1,3=0.05". With .no_pop bound to 1 and .comp_height to 3 in an inch
    // file, this clears populated and sets the height to 0.05 * 2540000 = 127000. The "@" lines
    // must therefore come before the components that use them.
    p = std::strchr(p, ';');
    if (!p)
        return;
    ++p;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (*p < '0' || *p > '9')
            break;
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        p = end;
        if (*p == '=') {
            ++p;
            const char* v = p;
            while (*p && *p != ',' && *p != ';' && *p != ' ' && *p != '\t')
                ++p;
            if (n == m_heightAttr) {
                const std::string text(v, (std::size_t)(p - v));
                char* e = nullptr;
                const double h = std::strtod(text.c_str(), &e);
                int out = 0;
                // An empty, malformed, infinite or out-of-range height leaves the component's
                // height as it was, without a message.
                if (!text.empty() && *e == 0 && std::isfinite(h) &&
                    RoundToInt(h * (IsUnitsMM() ? 100000.0 : 2540000.0), out))
                    comp.height = out;
            }
        } else if (n == m_noPopAttr) {
            comp.populated = 0;
        }
        if (*p != ',')
            break;
    }
    // Puts the cursor at the end of the line, so whatever follows the attribute list is not
    // parsed.
    SetCursor(p + std::strlen(p));
}

void COdbCompParser::ReadToeprint(COdbComp& comp)
{
    auto t = std::make_unique<CToe>();
    int rot = 0;
    STRID mirror = 0;
    if (!QInt(t->pin)) {
        ParseError("Expected toeprint pin number.");
        return;
    }
    if (!QPoint(t->loc)) {
        ParseError("Expected toeprint location.");
        return;
    }
    if (!QAngle(rot)) {
        ParseError("Expected toeprint rotation.");
        return;
    }
    if (!TokenAvail() || !QWord(mirror)) {
        ParseError("Expected toeprint mirror designator.");
        return;
    }
    if (!QInt(t->net)) {
        ParseError("Expected toeprint net number.");
        return;
    }
    if (!QInt(t->subnet)) {
        ParseError("Expected toeprint subnet number.");
        return;
    }
    if (!TokenAvail() || !QWord(t->pinName)) {
        ParseError("Expected toeprint pin name.");
        return;
    }
    t->rotation = (unsigned)rot;
    t->mirror = IsMirrorWord(mirror) ? 1u : 0u;
    // A refused toeprint counts as a loss. The location in the message is in inches whatever the
    // file's units, because it is divided by 2540000.
    if (t->pin < (int)comp.toeprints.size() || t->pin < 0) {
        ParseError(OdbPrintf("Warning: Ignoring repeated pin number %d in component %s at %.5f,%.5f", t->pin,
                             Text(comp.refdes), comp.loc.x / 2540000.0, comp.loc.y / 2540000.0),
                   true);
        if (COdbManager* m = GetManager())
            ++m->losses;
        return;
    }
    // Only held here: the package's pins are not known until the EDA file has been read.
    comp.pendingToeprints.push_back(std::move(t));
}

bool COdbEdaParser::ReadComponentFiles(const std::string&)
{
    COdbManager* m = GetManager();
    const std::string base = std::string("steps/") + Text(step ? step->name : 0) + "/layers/";
    {
        COdbCompParser top(m);
        const std::string path = m->JobPath(base + "comp_+_top/components");
        if (top.OpenFile(path.c_str(), false)) {
            if (!top.ReadComponents(topComps))
                return false;
        } else {
            MessageRequest q =
                MessageRequest::FromStyle(MsgYesNo | MsgIconQuestion, "",
                                          OdbPrintf("Failed to open file: %s\nDo you want to continue?", path.c_str()));
            // Without a window the import goes on without the top side.
            q.defaultAnswer = IdYes;
            if (UiPort().MessageBox(q).answer != IdYes)
                return false;
        }
    }
    // A missing bottom file is accepted without a question, and the bottom list then stays empty.
    // A missing top file asks the user first.
    COdbCompParser bottom(m);
    const std::string path = m->JobPath(base + "comp_+_bot/components");
    if (!bottom.OpenFile(path.c_str(), false))
        return true;
    return bottom.ReadComponents(bottomComps);
}

}  // namespace quenby
