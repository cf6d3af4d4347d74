// $LayerData: design properties, then per layer its modal records and item lines.
#include <algorithm>
#include <cmath>

#include "libs/writer/EmitState.h"
#include "pxdb/Bom.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

void PropertyLine(COut& o, std::string_view name, std::string_view value)
{
    o << "P S " << Quoted(name) << " " << Quoted(value) << "\n";
}

// Writes the items of one layer as a modal stream: aperture, tool, net, type and flag records
// appear only when their value differs from the one last written. The fields therefore have to
// mirror what a reader of the file holds at that point, and each layer needs a fresh writer after
// its reset records.
class CLayerWriter {
public:
    CLayerWriter(CEmitState& st, int drillTools) : m_st(st), m_o(st.out), m_drillTools(drillTools) {}

    // The kind decides the cast, so it must match the real type of the feature. Property lines
    // come after the item line they belong to; an unknown kind is logged and leaves without them.
    void Item(const CFeatureBase& f)
    {
        switch (f.kind) {
        case FK_FLASH: {
            const auto& x = static_cast<const CFlashFeature&>(f);
            // The comma operator runs these from left to right, so the order written here is the
            // order of the records in the file. It differs from kind to kind.
            Ap(f), Net(f), User(f), Flags(f), Type(1);
            Pt(x.at);
            // The low byte is written as a number and the next two bits as letters: 0x103 gives -1
            // 3 Y N. With no bits set the whole group is left out.
            if (x.padFlags) {
                m_o << " -1 ";
                m_o.Dec(x.padFlags & 0xff)
                    << " " << ((x.padFlags & 0x100) ? "Y" : "N") << " " << ((x.padFlags & 0x200) ? "Y" : "N");
            }
            m_o << "\n";
            if (x.via)
                m_o << "P I \"^VIA\" 1\n";
            break;
        }
        case FK_DRAW: {
            const auto& x = static_cast<const CDrawFeature&>(f);
            Ap(f), Net(f), Type(2), Flags(f), User(f);
            Pt(x.start);
            m_o << " ";
            Pt(x.end);
            m_o << "\n";
            if (x.vcut)
                m_o << "P S \"^VCUT\" " << Quoted(Str(x.vcut)) << "\n";
            break;
        }
        case FK_POLY:
            Poly(static_cast<const CPolyFeature&>(f));
            break;
        case FK_HOLE:
            Hole(static_cast<const CHoleFeature&>(f));
            break;
        case FK_SLOT: {
            const auto& x = static_cast<const CSlotFeature&>(f);
            Tool(x.tool), Net(f), User(f), Type(7);
            Pt(x.at);
            m_o << " ";
            Pt(x.end);
            m_o << "\n";
            if (x.via)
                m_o << "P I \"^VIA\" 1\n";
            break;
        }
        case FK_TEXT: {
            const auto& x = static_cast<const CTextFeature&>(f);
            Ap(f), Type(5), Flags(f);
            m_o << "1 ";
            Pt(x.at);
            m_o << " ";
            m_o.Hex(x.text ? x.text->GetTextHeight() : 0) << " ";
            m_o.Hex(x.text ? x.text->GetTextWidth() : 0) << " ";
            // The rotation is held in thousandths: 90000 is written as 90. Float keeps four
            // significant digits, so 123456 becomes 123.5.
            m_o.Float(x.rotation / 1000.0) << " " << (x.mirror ? "1" : "0") << " 0 1.0 1.0 0 0 0 0 0 \"\"\n";
            std::string body(x.text ? Str(x.text->GetName()) : std::string_view());
            // Apostrophes are dropped from the text, so DON'T is written as DONT. A feature
            // without a text object writes zero sizes and an empty body.
            body.erase(std::remove(body.begin(), body.end(), '\''), body.end());
            m_o << Quoted(body) << "\n";
            break;
        }
        case FK_ARC: {
            const auto& x = static_cast<const CArcFeature&>(f);
            Ap(f), Net(f), User(f), Type(3), Flags(f);
            // The differences are taken in double to avoid int overflow. The cast below cuts the
            // radius to a whole number: a start 3 and 4 away from the centre gives 5, one 1 and 1
            // away gives 1.
            const double r = std::hypot((double)x.start.x - x.centre.x, (double)x.start.y - x.centre.y);
            Pt(x.start);
            m_o << " ";
            Pt(x.centre);
            m_o << " ";
            Pt(x.end);
            m_o << " ";
            m_o.Dec((long long)r) << " " << (x.clockwise ? "Y" : "N") << "\n";
            break;
        }
        default:
            LogError("Emitter", __LINE__);
            return;
        }
        Props(f);
    }

    // A whole group is one item of type 15: a head line, one line per feature and a closing line
    // with the end point.
    void Mill(const CMillInfo& g)
    {
        // The key is a tool number or a mill size. With 5 drill tools in the design, mill size 0
        // becomes tool 6, size 1 tool 7. That keeps mill tools clear of the drill tools as long as
        // those are numbered from 1 without gaps.
        const pxdb::CDrillTool* tool = g.drillTool ? FindDrillTool(*m_st.domain, g.key) : nullptr;
        // A key that names no drill tool is a mill size: the mill tools follow the drill tools.
        Tool(tool ? g.key : m_drillTools + g.key + 1);
        Type(15);
        // One more than the features, because the closing line counts too: 3 features are
        // announced as 4 lines.
        m_o.Dec((long long)g.features.size() + 1) << " 0 0 N N ";
        Pt(g.Start());
        // Only a drill tool that was found and is plated gives Y; a mill size is written as N.
        m_o << " 0 -1 0.000000 N N N N " << (tool && !tool->IsNonPlated() ? "Y" : "N") << " -1\n";
        bool first = true;
        for (const CFeatureBase* f : g.features) {
            // The line code is 0 for the first feature and 2 for later ones, plus 1 for an arc. A
            // straight start, an arc and a straight line thus give 0, 3, 2, and the closing line
            // has code 4.
            const int c = first ? 0 : 2;
            first = false;
            if (f->kind == FK_ARC) {
                const auto& a = static_cast<const CArcFeature&>(*f);
                m_o.Dec(c + 1) << " ";
                Pt(a.start);
                m_o << " ";
                Pt(a.centre);
                m_o << (a.clockwise ? " 1\n" : " 0\n");
            } else {
                m_o.Dec(c) << " ";
                Pt(f->Location());
                m_o << "\n";
            }
        }
        m_o << "4 ";
        Pt(g.End());
        m_o << "\n";
    }

private:
    // PtText must give the same text as this method, as Poly collects its corners as strings
    // before it can write them.
    void Pt(const TPt<int>& p)
    {
        m_o.Hex((long long)p.x + m_st.offsetX) << " ";
        m_o.Hex((long long)p.y + m_st.offsetY);
    }
    // A feature without an aperture selects number 0, the value the layer starts with.
    int Ap(const CFeatureBase& f)
    {
        const int d = f.aperture ? f.aperture->dcode : 0;
        if (d != m_ap) {
            m_ap = d;
            m_o << "A";
            m_o.Dec(d) << "\n";
        }
        return 0;
    }
    int Type(int t)
    {
        if (t != m_type) {
            m_type = t;
            m_o << "D";
            m_o.Dec(t) << "\n";
        }
        return 0;
    }
    int Tool(int t)
    {
        if (t != m_tool) {
            m_tool = t;
            m_o << "T";
            m_o.Dec(t) << "\n";
        }
        return 0;
    }
    // Dark features have flag value 0, the others 128, so a layer of dark features alone never
    // writes an F record after the reset.
    int Flags(const CFeatureBase& f)
    {
        const int v = f.dark ? 0 : 128;
        if (v != m_flags) {
            m_flags = v;
            m_o << "F";
            m_o.Dec(v) << "\n";
        }
        return 0;
    }
    // The comparison is on the feature's net number, not on the index written, so two nets that
    // both map to 0 each write their own N0.
    int Net(const CFeatureBase& f)
    {
        if (f.net == m_net)
            return 0;
        m_net = f.net;
        int index = 0;
        // Net numbers count from 1 into st.nets. A number outside that range, the $NONE$ net and a
        // name not in the string list are all written as 0. The list must be sealed by then, since
        // IndexOf searches it in sorted order.
        if (f.net > 0 && (std::size_t)f.net <= m_st.nets.size()) {
            const std::string_view name = Str(m_st.nets[f.net - 1]->GetName());
            if (name != "$NONE$")
                index = std::max(0, m_st.names.IndexOf(name));
        }
        m_o << "N";
        m_o.Dec(index) << "\n";
        return 0;
    }
    // Not modal, unlike the records above: an item with user data writes its U record even when
    // the item before had the same.
    int User(const CFeatureBase& f)
    {
        if (f.userData) {
            m_o << "U";
            m_o.Dec(m_st.names.IndexOf(Str(f.userData))) << "\n";
        }
        return 0;
    }
    void Props(const CFeatureBase& f)
    {
        if (!f.props)
            return;
        for (auto it = f.props->GetFirstProp(); it; ++it) {
            if (!*it)
                continue;
            const std::string_view name = Str((*it)->GetName());
            // Names with a leading caret are held back here; the caret records in this class, such
            // as ^VIA, are written from the fields of the feature.
            if (!name.empty() && name[0] == '^')
                continue;
            PropertyLine(m_o, name, Str((*it)->GetValue()));
        }
    }
    // The corner count stands ahead of the corners, and it is known only after repeats are dropped
    // and arcs expanded. The lines are therefore gathered first. A polygon without corners is
    // written with count 0.
    void Poly(const CPolyFeature& p)
    {
        Ap(p), Net(p), User(p), Type(4), Flags(p);
        const auto& c = p.corners;
        // Which corners are written: arcs with the corner after them, the others when they move on.
        std::vector<std::string> lines;
        if (!c.empty()) {
            TPt<int> last = c[0].at;
            lines.push_back(PtText(c[0].at) + " N");
            for (std::size_t i = 1; i < c.size(); ++i) {
                if (c[i].arc) {
                    // The turning word follows the arc mark either way; a bare " N" would read back as a
                    // straight corner.
                    lines.push_back(PtText(c[i].at) + (c[i].cw ? " Y Y" : " Y N"));
                    // An arc uses two entries, its own point and the corner after it, hence the
                    // extra step of i. When the arc is the last entry it ends at the corner it
                    // started from: corner A followed by arc C gives A, C, A.
                    const TPt<int> next = i + 1 < c.size() ? c[i + 1].at : last;
                    lines.push_back(PtText(next) + " N");
                    last = next;
                    ++i;
                    continue;
                }
                // A corner equal to the one before is dropped, except as the last corner of an
                // open outline. Corners A, A leave two lines when not filled, and one when filled.
                if (c[i].at != last || (!p.filled && i + 1 == c.size())) {
                    lines.push_back(PtText(c[i].at) + " N");
                    last = c[i].at;
                }
            }
            // The design reader takes an area only when its outline ends where it began; the
            // domain's closed polygons need not repeat their first corner.
            if (p.filled && lines.size() >= 3 && last != c[0].at)
                lines.push_back(PtText(c[0].at) + " N");
        }
        m_o.Dec((long long)lines.size()) << " " << (p.filled ? "Y" : "N") << " " << (p.cutout ? "Y" : "N") << "\n";
        for (const std::string& l : lines)
            m_o << l << "\n";
        if (p.hasPlaneSpacing) {
            m_o << "P I \"^PlaneSpacing\" ";
            m_o.Hex(p.planeSpacing) << "\n";
        }
    }
    // An oblong hole is written as a slot between two points, any other as a single hit at its
    // position.
    void Hole(const CHoleFeature& h)
    {
        Tool(h.tool), Net(h), User(h);
        const CApertureBase* a = h.aperture;
        if (a && a->shape == AS_OBLONG) {
            // Half the difference of the sides is how far each slot end lies from the middle. An
            // aperture 100 wide and 40 high gives 30, so the slot runs from 30 left of the hole to
            // 30 right of it before rotation.
            const long long e = std::llround(std::fabs((double)a->width - a->height) / 2.0);
            TPt<int> off = a->height < a->width ? TPt<int>((int)e, 0) : TPt<int>(0, (int)e);
            // Quarter turns are done by swapping and negating integers, which keeps them exact.
            // The double modulo brings negative angles into 0 to 3: -90000 gives 3, which turns
            // the offset (30, 0) into (0, -30). Other angles get -1.
            const int turns = a->rotation % 90000 == 0 ? ((a->rotation / 90000) % 4 + 4) % 4 : -1;
            TPt<int> r;
            if (turns >= 0) {
                const int k = turns;
                r = k == 0   ? off
                    : k == 1 ? TPt<int>(-off.y, off.x)
                    : k == 2 ? TPt<int>(-off.x, -off.y)
                             : TPt<int>(off.y, -off.x);
            } else {
                const double t = a->rotation / 1000.0 * M_PI / 180.0;
                // The casts cut towards zero, so an offset of 30 at 45 degrees becomes 21 in both
                // directions.
                r = TPt<int>((int)(off.x * std::cos(t) - off.y * std::sin(t)),
                             (int)(off.x * std::sin(t) + off.y * std::cos(t)));
            }
            Type(7);
            Pt(TPt<int>(h.at.x - r.x, h.at.y - r.y));
            m_o << " ";
            Pt(TPt<int>(h.at.x + r.x, h.at.y + r.y));
            m_o << "\n";
        } else {
            Type(6);
            Pt(h.at);
            m_o << "\n";
        }
        if (h.via)
            m_o << "P I \"^VIA\" 1\n";
        if (h.tooling)
            m_o << "P I \"^TOOLINGHOLE\" 1\n";
    }
    std::string PtText(const TPt<int>& p) const
    {
        return HexText32((long long)p.x + m_st.offsetX) + " " + HexText32((long long)p.y + m_st.offsetY);
    }

    CEmitState& m_st;
    COut& m_o;
    int m_drillTools;
    // Aperture, tool and flags start at the values of the reset records of the layer. The type has
    // no reset record and starts at -1, so the first item writes its D record; the net also starts
    // at -1, so a first item on net 0 writes N0 again.
    int m_ap = 0, m_tool = 0, m_net = -1, m_type = -1, m_flags = 0;
};

}  // namespace

// Needs a domain and a string list already sealed by WriteStringTable, because net and user
// records hold positions in that list.
void WriteLayerData(CEmitState& st)
{
    COut& o = st.out;
    pxdb::CPcbDomain& d = *st.domain;
    const int drillTools = CountDrillTools(d);
    o << "$LayerData\n";
    if (pxdb::CPropertyList* props = d.GetUserPropList())
        for (auto it = props->GetFirstProp(); it; ++it)
            if (*it)
                PropertyLine(o, Str((*it)->GetName()), Str((*it)->GetValue()));
    // Only the first parts list is written, and its values go out as design properties ahead of
    // the first layer.
    auto bom = d.GetFirstBom();
    if (bom && *bom) {
        pxdb::CBom& b = **bom;
        PropertyLine(o, "Bom_name", Str(b.GetName()));
        PropertyLine(o, "Bom_Assembly", Str(b.GetAssembly()));
        PropertyLine(o, "Bom_Revision", Str(b.GetRevision()));
        for (auto s = b.GetFirstStepRef(); s; ++s)
            PropertyLine(o, "Bom_StepRef", Str(*s));
    }
    const int count = d.GetLayerCount();
    // Layers of another class are passed over but keep their number, so the L records can have
    // gaps.
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = d.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        auto& layer = *static_cast<pxdb::CSingleLayer*>(l);
        o << "L";
        o.Dec(n) << "\n";
        for (auto r = layer.GetFirstSpecRefId(); r; ++r)
            PropertyLine(o, "SpecRef", Str(*r));
        if (const pxdb::CUserProp* type = FindUserProp(&layer, "LAYER_TYPE")) {
            if (Str(type->GetValue()) == "Drill")
                o << "Z\"DrillTools\"\n";
            else if (Str(type->GetValue()) == "Mill")
                o << "Z\"MillTools\"\n";
        }
        // These records put the reader in the state a new CLayerWriter assumes. Changing one side
        // without the other would make it leave out records that are needed.
        o << "F0\nA0\nT0\nN0\n";
        CLayerWriter w(st, drillTools);
        // The feature lists are indexed by layer number and may stop short of the last layer.
        if ((std::size_t)n < st.layers.size())
            for (const auto& f : st.layers[n])
                w.Item(*f);
        // Mill groups follow the plain items and go through the same writer, so its modal values
        // carry over to them.
        for (const CMillInfo& g : st.millGroups)
            if (g.layer == n)
                w.Mill(g);
    }
    o << "$End\n";
}

}  // namespace kelvane
