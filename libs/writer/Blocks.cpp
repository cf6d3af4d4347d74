// What the file keeps of placed components and panels: $PanelData, the part blocks and the panel
// blocks of $Blocks.
#include "libs/writer/EmitState.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Parts.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

// The step header of a panel with step-repeats (the domain's first object), or null.
pxdb::COdbStepHdr* SteppedPanel(pxdb::CPcbDomain& d)
{
    auto first = d.GetFirstObject();
    // After Rewind the iterator stands before the first object, as in the filter loop of
    // WritePartBlocks, and the increment moves onto it.
    first.Rewind();
    ++first;
    // The cast gives null for an object of another type, so a domain that begins with anything but
    // a panel counts as having no step-repeats.
    auto* panel = dynamic_cast<pxdb::CPanel*>(first.Get());
    if (!panel || panel->GetOdbStepHdr().repeats.IsEmpty())
        return nullptr;
    return &panel->GetOdbStepHdr();
}

// Gives 0 both when the number maps to no property and when the object does not yield it, so
// callers cannot tell a missing value from a stored 0.
long long NumberedInt(pxdb::CDbBase& obj, int number)
{
    pxdb::VARIABLE v;
    if (const auto id = pxdb::PropIdOfNumber(number); id && obj.Do(pxdb::DoAction::Get, *id, v))
        return v.i;
    return 0;
}

void UserPropertyLines(COut& o, pxdb::CPropertyList* props)
{
    if (!props)
        return;
    for (auto it = props->GetFirstProp(); it; ++it) {
        if (!*it)
            continue;
        const std::string_view name = Str((*it)->GetName());
        // Names beginning with '^' are held back, while an empty name is still written. The empty
        // test must come first, since indexing an empty view is undefined.
        if (!name.empty() && name[0] == '^')
            continue;
        o << "P S " << Quoted(name) << " " << Quoted(Str((*it)->GetValue())) << "\n";
    }
}

// A quoted field of a panel block: its reader takes what stands between the quotes as it is, so
// no quote, backslash or control character may stand there.
std::string PanelQuoted(std::string_view text)
{
    std::string out = "\"";
    // Each offending character becomes one underscore, so a"b turns into a_b and the length is
    // kept. The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
    // otherwise be negative and be replaced as control characters.
    for (const char c : text)
        out.push_back(c == '"' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7f ? '_' : c);
    return out + "\"";
}

// One placed copy of a panel image, before the write's offset is added. The coordinates are 64
// bits wide because column times pitch can exceed an int.
struct CImageLoc {
    long long x = 0, y = 0;
    int angle = 0;
    bool mirror = false;
    bool flip = false;
};

}  // namespace

void WritePanelData(CEmitState& st)
{
    if (!SteppedPanel(*st.domain))
        return;
    // The text is fixed and takes nothing from the panel; its repeats and margins go out in
    // WritePanelBlocks.
    st.out << "$PanelData\n\tSize\t2b9a1c0, 37b6b20\n\tToolingOffset\t0, 0\n\tOrigin\tLowerLeft\n\t$PanelLayerSets\n"
              "\t$End\n\tCreateBorder\tNo\n\tUseBorder\tYes\n$End\n";
}

// A component gets a block only if its footprint has a nonzero written id, its layer is a single
// layer used for assembly or signal, and a side can be settled. The others are skipped before the
// block number is taken, so the ids run 1, 2, 3 without gaps.
void WritePartBlocks(CEmitState& st)
{
    COut& o = st.out;
    pxdb::CPcbDomain& d = *st.domain;
    int block = 1;
    pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* comp = static_cast<pxdb::CComp*>(comps.Get());
        const pxdb::CFootprint* fp = comp->GetFootprint();
        const int fpId = fp ? WrittenFootprintId(st, fp->GetName()) : 0;
        if (!fpId)
            continue;
        pxdb::CLayer* l = d.GetLayer(comp->GetLayer());
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        auto& layer = *static_cast<pxdb::CSingleLayer*>(l);
        const int use = FileLayerUseOf(layer);
        if (use != USE_ASSEMBLY && use != USE_SIGNAL)
            continue;
        bool top = true;
        const int surface = FileSurface(layer);
        // The two branches treat a third answer differently: a layer name that implies neither top
        // nor bottom drops the component, whereas a stated surface other than bottom counts as
        // top.
        if (surface == SIDE_UNSTATED) {
            const int side = GetImpliedSide(std::string(Str(layer.GetName())).c_str());
            if (side != SIDE_TOP && side != SIDE_BOTTOM)
                continue;
            top = side == SIDE_TOP;
        } else {
            top = surface != SIDE_BOTTOM;
        }
        o << "$PartBlock\n\tId\t";
        o.Dec(block++) << "\n\tDeviceId\t";
        // A BOM item's id takes precedence whatever the format. Without one, GenCAD uses the id
        // found for the device together with this footprint, and the other formats repeat the
        // footprint id.
        o.Dec(comp->GetBomItem()            ? (long long)comp->GetBomItem()->GetUniqId()
                  : st.format == SF_GENCAD ? WrittenDeviceId(st, *fp, comp->GetDevice(), fpId)
                                           : fpId);
        // BOM item ids and footprint ids may coincide as device numbers: the footprint is named too.
        o << "\n\tFootPrintId\t";
        o.Dec(fpId) << "\n\tTop\t" << (top ? "Y" : "N") << "\n";
        // A local transform, so the GenCAD adjustments below do not alter the component.
        CTransform placed = comp->GetLoc();
        if (st.format == SF_GENCAD) {
            const int a = placed.GetAngle();
            // Under an x mirror the angle runs the other way: 90000 becomes 270000. Zero is left
            // out because it would turn into 360000.
            if (placed.GetMirrorX() && a != 0) {
                placed.SetAngle(360000 - a);
            } else if (placed.GetMirrorY()) {
                // A y mirror equals an x mirror with a half turn, so it is rewritten as one: angle
                // 30000 becomes 150000. For 270000 the remainder is -90000, as % keeps the sign,
                // and adding a full turn brings it to 270000.
                int r = (180000 - a) % 360000;
                if (r < 0)
                    r += 360000;
                placed.SetAngle(r);
                placed.SetMirrorY(false);
                placed.SetMirrorX(true);
            }
        }
        o << "\tMirrorX\t" << (placed.GetMirrorX() ? "Y" : "N") << "\n\tMirrorY\t" << (placed.GetMirrorY() ? "Y" : "N")
          << "\n\tRefDes\t" << Quoted(Str(comp->GetName())) << "\n\tAngle\t";
        o.Dec(placed.GetAngle()) << "\n\tLocation\t";
        // Widened before the offset is added, so the sum is not formed in int.
        o.Hex((long long)placed.GetX() + st.offsetX) << " ";
        o.Hex((long long)placed.GetY() + st.offsetY) << "\n\tUnassociated\tY\n\tDrlLyr\t0\n\tWeight\t";
        // Weight, height and standoff are looked up by property number; one the component lacks is
        // written as 0.
        o.Hex(NumberedInt(*comp, 135)) << "\n\tHeight\t";
        o.Hex(NumberedInt(*comp, 131)) << "\n\tStandoff\t";
        o.Hex(NumberedInt(*comp, 133)) << "\n\tMountType\t";
        const int mount = comp->GetMountType();
        o << (mount == pxdb::CComp::MT_SMT                ? "SMT"
                  : mount == pxdb::CComp::MT_THROUGH_HOLE ? "THRU"
                                                          : "UNDEF")
          << "\n\tPopulate\t" << (comp->IsPopulate() ? "yes" : "no") << "\n\tIPC2581Part\t"
          << PropertiesText(Str(comp->GetPartName())) << "\n";
        UserPropertyLines(o, comp->GetUserPropList());
        o << "$End\n";
    }
}

// Gathers the repeats of equal name and flip into one $PanelBlock, placed at the first of them.
// Each block lists its copies in the layout, then maps the layers, then writes one $Instance per
// copy. Without a stepped panel nothing is written.
void WritePanelBlocks(CEmitState& st)
{
    pxdb::CPcbDomain& d = *st.domain;
    pxdb::COdbStepHdr* hdr = SteppedPanel(d);
    if (!hdr)
        return;
    COut& o = st.out;
    std::vector<pxdb::COdbStepRepeat*> repeats;
    // Null entries are dropped once here, so the loops below can dereference freely.
    for (pxdb::COdbStepRepeat* r : hdr->repeats)
        if (r)
            repeats.push_back(r);
    // The layers the header typed, for the image's layer map.
    struct CMapped {
        int number;
        std::string type;
        std::string name;
    };
    std::vector<CMapped> mapped;
    for (int n = 1; n <= d.GetLayerCount(); ++n) {
        pxdb::CLayer* l = d.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        // Layers without a LAYER_TYPE property stay out of both the layer map and its table.
        if (const pxdb::CUserProp* type = FindUserProp(l, "LAYER_TYPE"))
            mapped.push_back({n, std::string(Str(type->GetValue())), std::string(Str(l->GetName()))});
    }
    const int inner = InnerLayerCount(d);
    for (std::size_t k = 0; k < repeats.size(); ++k) {
        pxdb::COdbStepRepeat& r = *repeats[k];
        // Already gathered into an earlier block.
        if (r.written)
            continue;
        std::string file(Str(r.name));
        FixIllegalFileNameChars(file);
        file += ".prdx";
        const bool flip = r.flip;
        std::vector<CImageLoc> locs;
        for (std::size_t j = k; j < repeats.size(); ++j) {
            pxdb::COdbStepRepeat& e = *repeats[j];
            if (e.name != r.name || e.flip != flip)
                continue;
            // The flag lives on the repeat itself, so if it stayed set, the loop above would pass
            // over this repeat in a later write. markedRepeats records which ones were flagged
            // here.
            e.written = true;
            st.markedRepeats.push_back(&e);
            // ODB angles are turned to the opposite sense: 90000 becomes 270000. Zero stays 0
            // instead of becoming 360000.
            const int angle = st.format == SF_ODB && e.angle != 0 ? 360000 - e.angle : e.angle;
            // Expands the grid with y running fastest: x 100, dx 50, nx 2 and y 0, dy 20, ny 2
            // give (100,0), (100,20), (150,0), (150,20). An nx or ny of 0 adds no copy, though the
            // block is still written.
            for (int i = 0; i < e.nx; ++i)
                for (int m = 0; m < e.ny; ++m)
                    locs.push_back({(long long)e.x + (long long)i * e.dx, (long long)e.y + (long long)m * e.dy, angle,
                                    e.mirror, e.flip});
        }
        o << "\t$PanelBlock\n\t\t$Image\n\t\t\tFileName\t" << PanelQuoted(file) << "\n\t\t\tCreated\t" << st.created
          << "\n\t\t\tAnchor\tOrigin\n\t\t\tExtents\t0, 0, 0, 0\n\t\t\tFlags\t1, 1, 1, 0," << (flip ? " 1" : " 0")
          << "\n";
        o << "\t\t\t$Layout\n\t\t\t\tLayoutType\tManual\n\t\t\t\tMinSpace\t0, 0\n\t\t\t\tOffset\t0, 0, 0\n"
             "\t\t\t\tNumCopies\t0, 0\n\t\t\t\tManual\t";
        o.Dec((long long)locs.size()) << "\n\t\t\t\tRotation\t0\n\t\t\t\tMarginEdge\tYes\n\t\t\t\tMarginMinSpace\t0\n"
                                         "\t\t\t\tMarginEdgeSpace\t";
        o.Hex(hdr->leftActive) << ", ";
        o.Hex(hdr->bottomActive) << ", ";
        o.Hex(hdr->rightActive) << ", ";
        o.Hex(hdr->topActive) << "\n";
        // The same lines are written under $ImageLocs and again under $ManualImageLocs, each time
        // led by the count, so the two lists cannot differ.
        auto locLines = [&]() {
            o << "\t\t\t\t\t";
            o.Dec((long long)locs.size()) << "\n";
            for (const CImageLoc& l : locs) {
                o << "\t\t\t\t\t";
                o.Hex(l.x + st.offsetX) << ", ";
                o.Hex(l.y + st.offsetY) << ", ";
                // The fourth field is set when exactly one of flip and mirror is, so a copy that
                // is both flipped and mirrored gets 0 there and 1 in the last field.
                o.Dec(l.angle) << ", " << (l.flip != l.mirror ? "1" : "0") << ", " << (l.flip ? "1" : "0") << "\n";
            }
        };
        o << "\t\t\t\t$ImageLocs\n";
        locLines();
        o << "\t\t\t\t$End\n\t\t\t\t$ManualImageLocs\n";
        locLines();
        o << "\t\t\t\t$End\n\t\t\t$End\n\t\t\t$LayerMap\n";
        for (const CMapped& m : mapped) {
            o << "\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t";
            o.Dec(m.number) << "\n\t\t\t\t\tType\t" << PanelQuoted(m.type) << "\n\t\t\t\t\tName\t" << PanelQuoted(m.name)
                            << "\n\t\t\t\t\tExtents\t0, 0, 0, 0\n\t\t\t\t$End\n";
        }
        o << "\t\t\t\t$LayerMapTable\n";
        for (const CMapped& m : mapped) {
            int image = m.number;
            if (flip) {
                // In a flipped image a layer is matched with its counterpart on the other side.
                // Where no positive number comes back, the layer maps to itself.
                const int other = MirrorLayerNumber(d, m.number, m.type, inner);
                if (other > 0)
                    image = other;
            }
            o << "\t\t\t\t\t";
            o.Dec(m.number) << ", ";
            o.Dec(image) << ", " << PanelQuoted(m.type) << "\n";
        }
        o << "\t\t\t\t$End\n\t\t\t\t$Flipped " << (flip ? "Yes" : "No") << "\n\t\t\t$End\n\t\t$End\n\t\tBorder\t1, 0\n";
        for (const CImageLoc& l : locs) {
            o << "\t\t$Instance\n\t\t\tLocation\t";
            o.Hex(l.x + st.offsetX) << ",";
            o.Hex(l.y + st.offsetY) << "\n\t\t\tTransform\t";
            o.Hex(l.x + st.offsetX) << ",";
            o.Hex(l.y + st.offsetY) << ", ";
            // The angle is hexadecimal here, unlike in the layout lines: 90000 is written as
            // 0x15F90 without the prefix. The mirror is the repeat's own, not combined with flip.
            o.Hex(l.angle) << ", " << (l.mirror ? "1" : "0") << ", 0\n\t\t\tUniqueId\t";
            o.Dec(st.NextUnique()) << "\n\t\t\tOrderNumber\t999\n\t\t$End\n";
        }
        o << "\t$End\n";
    }
}

}  // namespace kelvane
