// The header sections: program, environment, netlist, one record per layer, drill layer sets and
// the default drill and mill settings.
#include <cstdlib>

#include "libs/writer/EmitState.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

// Writes the header of the design file to the state's output stream, from the program block down
// to the end-of-header mark. The central step is a walk over the layers in number order: each
// single layer gets its colours and its stated or implied side, and from these a type name and
// function code are chosen. That choice depends on what earlier layers were, through a set of
// flags shared by the whole walk, so the layers must be visited once each and in order. The chosen
// type is also stored back on the layer as a property, so the walk changes the domain as well as
// the output.
const char* GenByVersion(int format)
{
    switch (format) {
    case SF_GENCAD:
        return "5.0";
    case SF_PADS:
        return "4.0";
    case SF_ODB:
        return "1.0";
    case SF_ODBX:
        return "2.0";
    case SF_IPC2581:
        return "3.0";
    default:
        return "0.0";
    }
}

// Bit 0 of the layer flags marks a positive layer. A layer without the flags property counts as
// positive.
bool LayerIsPositive(pxdb::CLayer& layer)
{
    pxdb::VARIABLE v;
    if (!layer.Do(pxdb::DoAction::Get, pxdb::PropId::LayerFlags, v))
        return true;
    return (v.i & 1) != 0;
}

// A decimal property value ("^FlashColor"), or the fallback.
unsigned ColourProp(const pxdb::CDbObj* obj, std::string_view name, unsigned fallback)
{
    const pxdb::CUserProp* p = FindUserProp(obj, name);
    if (!p)
        return fallback;
    // The fallback covers only a missing property. Text that does not start with a number gives 0,
    // and "255" gives 0xff.
    return (unsigned)std::strtol(std::string(Str(p->GetValue())).c_str(), nullptr, 10);
}

// A path of the layer whose tool only the mill table holds: the layer has to be a mill layer.
bool HasMillToolPath(CEmitState& st, int layer)
{
    // A group counts when it is not a drill tool, or when its key is absent from the domain's
    // drill tools.
    for (const CMillInfo& g : st.millGroups)
        if (g.layer == layer && (!g.drillTool || !FindDrillTool(*st.domain, g.key)))
            return true;
    return false;
}

// What earlier mask, paste and silk layers of this header were. One instance has to live through
// the whole layer loop, since layers that state no side are told apart by their order.
struct CSideFlags {
    bool maskNext = false;  // the next side-less mask layer is a top layer
    bool maskTop = false;  // a top mask layer was seen
    bool pasteTop = false, pasteBottom = false;
    bool silkTop = false, silkBottom = false;
};

struct CTypeAndFunction {
    std::string type;
    int function = 38;
};

// Here s is the side the file states and e the side implied by the layer's name, which the caller
// looks up only when s is unstated. A mask, paste or silk layer may update f, so a second call for
// the same layer could give another answer.
CTypeAndFunction TypeOf(CEmitState& st, pxdb::CSingleLayer& layer, int n, int s, int e, CSideFlags& f)
{
    const int use = FileLayerUseOf(layer);
    const bool positive = LayerIsPositive(layer);
    switch (use) {
    case USE_ASSEMBLY:
        if (st.format == SF_PADS)
            return {s == SIDE_TOP ? "Top" : s == SIDE_BOTTOM ? "Bottom" : "Other", 0};
        return {"Other", s == SIDE_TOP ? 33 : 32};
    case USE_SIGNAL: {
        std::string t;
        if (s == SIDE_UNSTATED)
            t = e == SIDE_TOP ? "Top" : e == SIDE_BOTTOM ? "Bottom" : "Inner";
        else if (s == SIDE_TOP)
            t = "Top";
        else if (s == SIDE_BOTTOM)
            t = "Bottom";
        else if (s == SIDE_INNER)
            t = "Inner";
        else if (s == SIDE_BOTH)
            t = "Both";
        else
            t = "All";
        // In these formats a negative signal layer takes the plane type name but keeps function
        // 14.
        if ((st.format == SF_ODB || st.format == SF_ODBX || st.format == SF_IPC2581) && !positive)
            t = "Plane Neg";
        return {t, 14};
    }
    case USE_PLANE:
        return {st.format == SF_IPC2581 && !positive ? "Plane Neg" : "Plane Pos", 19};
    case USE_MASK: {
        bool top;
        if (s == SIDE_TOP || (s != SIDE_BOTTOM && e == SIDE_TOP)) {
            top = true;
            f.maskTop = true;
        } else if (s == SIDE_BOTTOM || e == SIDE_BOTTOM) {
            top = false;
            f.maskNext = true;
        } else if (!f.maskTop) {
            // With no side known, the first mask is top and later ones alternate: three such
            // layers in a row become Mask Top, Mask Bot, Mask Top.
            top = true;
            f.maskTop = true;
        } else {
            top = f.maskNext;
            f.maskNext = true;
        }
        return {top ? "Mask Top" : "Mask Bot", 22};
    }
    case USE_PASTE:
        return {TreatAsTop(s, e, f.pasteTop, f.pasteBottom) ? "Paste Top" : "Paste Bot", 18};
    case USE_SILK:
        return {TreatAsTop(s, e, f.silkTop, f.silkBottom) ? "Silk Top" : "Silk Bot", 41};
    case USE_DRAWING:
        return {"Drawing", 35};
    case USE_DRILL: {
        // A drill layer with slots stays a drill layer when the file says which it is; a rout
        // layer is a mill layer.
        const bool mill = NamesDrillOrRout(st.format) ? layer.GetLayerUse() == pxdb::LU_ROUT || HasMillToolPath(st, n)
                                                      : st.HasMillGroup(n);
        return {mill ? "Mill" : "Drill", mill ? 20 : 15};
    }
    default:
        // The name is tested before the score property, so a layer with both becomes Border. The
        // match is case-sensitive.
        if (Str(layer.GetName()).find("Profile") != std::string_view::npos)
            return {"Border", 31};
        if (FindUserProp(&layer, "^2581_SCORE"))
            return {"V-Score", 21};
        return {"Other", 38};
    }
}

}  // namespace

void WriteHeader(CEmitState& st)
{
    COut& o = st.out;
    pxdb::CPcbDomain& d = *st.domain;
    o << "$Header\n$Program\tBrindlex(tm) ODB++/PADS Importer 13.0\n\tVersion\t12.0\n\tCreated\t" << st.created
      << "\n\tSourceFormat\t" << SourceFormatName(st.format) << "\n$End\n";

    o << "$Environment\n\tSketchMode\tNo\n\tOverlayMode\tNo\n\tShowErrors\tNo\n\tViewComposites\tYes\n"
         "\tOrthoSnap\tNo\n\tSnapAngle\t45.0000\n\tActiveLayer\t1\n\tCurrentDcode\t10\n";
    // An id is drawn from the shared sequence only if the design has nets. Zero then stands for
    // "no nets" and also suppresses the GenByVersion and Clean lines below.
    const std::uint32_t netId = st.netCount ? st.NextUnique() : 0;
    o << "\tNetID\t\t0x";
    o.Hex(netId) << "\n\tFlags\t\t0x0\n\tDesignID\t\t0x";
    o.Hex(st.designId) << "\n\tUniqID\t\t0x";
    // Widened before the addition so that a large design id cannot overflow an int. A design id of
    // 0x10 gives 0x2720.
    o.Hex((long long)st.designId + 10000) << "\n$End\n";

    const int drillLayer = FindThroughDrillLayer(d);
    o << "$Netlist\n\tDrillLayer\t";
    o.Dec(drillLayer) << "\n";
    if (netId)
        o << "\tGenByVersion\t" << GenByVersion(st.format) << "\n\tClean\t\tYes\n";
    o << "$End\n";

    CSideFlags flags;
    const int count = d.GetLayerCount();
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = d.GetLayer(n);
        // Layer numbers start at 1 and may have gaps. The class check is also what makes the cast
        // below valid.
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        auto& layer = *static_cast<pxdb::CSingleLayer*>(l);
        // Skipped before its type is worked out, so a dropped layer does not disturb the top and
        // bottom order of the others.
        if (FindUserProp(&layer, "^DeleteOnEmpty") && st.FeatureCount(n) == 0)
            continue;
        const pxdb::CUserProp* board = FindUserProp(&layer, "^IsBoardContext");
        // A layer without the property belongs to the board; only a property with an empty value
        // takes it out, and then its name implies no side.
        const bool boardContext = !board || !Str(board->GetValue()).empty();
        unsigned colour = 0x80;
        if (const pxdb::CContext* ctx = layer.GetContext()) {
            colour = ctx->GetColor() & 0xffffff;
            // Black from the context is replaced, while a colour property further down is taken as
            // it stands, even 0.
            if (!colour)
                colour = 0xff0000;
        }
        const unsigned flash = ColourProp(&layer, "^FlashColor", colour);
        const unsigned draw = ColourProp(&layer, "^DrawColor", colour);
        const int s = FileSurface(layer);
        int e = SIDE_UNSTATED;
        if (s == SIDE_UNSTATED && boardContext) {
            const int implied = GetImpliedSide(std::string(Str(layer.GetName())).c_str());
            if (implied == SIDE_TOP || implied == SIDE_BOTTOM)
                e = implied;
        }
        const CTypeAndFunction tf = TypeOf(st, layer, n, s, e, flags);
        SetUserProp(d, layer, "LAYER_TYPE", tf.type);

        o << "$Layer\t";
        o.Dec(n) << "\n\tLyrName\t" << HeaderValue(Str(layer.GetName())) << "\n\tVisibility\tOn\n\tFlashColor\t0x";
        o.Hex(flash) << "\n\tDrawColor\t0x";
        o.Hex(draw) << "\n\tType\t\t" << tf.type << "\n";
        if (st.format == SF_IPC2581) {
            // The file's own layer function and side, which the program names as the file does.
            o << "\tFunction\t\t";
            o.Dec(layer.GetLayerFunction()) << "\n\tSide\t\t";
            o.Dec(s) << "\n";
        } else {
            int side = s;
            // A signal layer with no stated or implied side is written as inner, matching the
            // "Inner" type chosen for it. Other kinds take the implied side, which may still be
            // unstated.
            if (s == SIDE_UNSTATED)
                side = (FileLayerUseOf(layer) == USE_SIGNAL && e == SIDE_UNSTATED) ? SIDE_INNER : e;
            o << "\tFunction\t\t";
            o.Dec(tf.function) << "\n\tSide\t\t";
            o.Dec(side) << "\n";
        }
        TRct<int> ext;
        d.GetExtents(n, ext);
        // Database units per inch: an extent of 5080000 is written as 2 inches.
        const double inch = 2540000.0;
        o << "\tPolarity\tDark\n\tKey\t\t0\n\tExtents\t";
        o.Float(ext.x1 / inch) << ", ";
        o.Float(ext.y1 / inch) << ", ";
        o.Float(ext.x2 / inch) << ", ";
        o.Float(ext.y2 / inch) << "\n";
        if (IsElectricalTypeName(tf.type)) {
            o << "\tNetID\t\t0x";
            o.Hex(netId) << "\n";
        }
        o << "\tVirtual\tNo\n$End\n";
    }
    o << "$LayerSets\n$End\n";

    o << "$DrillLayerSets\n";
    // Counts only the sets written, so skipped empty sets leave no gap in the numbering.
    int set = 1;
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = d.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_DRILLLAYERSET)
            continue;
        auto& dls = *static_cast<pxdb::CDrillLayerSet*>(l);
        if (dls.GetLayerCount() < 1)
            continue;
        o << "\tSet ";
        o.Dec(set++) << " " << Str(dls.GetName()) << " ";
        o.Dec(dls.GetDrillLayer()) << " ";
        o.Dec(dls.GetLayerCount()) << " ";
        bool first = true;
        for (auto it = dls.GetFirstLayer(); it; ++it) {
            if (!first)
                o << ",";
            first = false;
            // A null entry is written as 0 and keeps its place in the list. A set with drill layer
            // 3 over layers 1 and 4 ends in "3 2 1,4".
            o.Dec(*it ? (*it)->GetLayerNumber() : 0);
        }
        o << "\n";
    }
    o << "$End\n";

    o << "$Drill\n\tOutFile\tundefDrill.out\n\tRepFile\tundefDrill.rep\n\tLayer\t\t";
    o.Dec(drillLayer) << "\n\tPreDrill\t0.250\n\tWindowMode\tNo\n$End\n";
    o << "$Mill\n\tTool\t0\n\tConvArcs\tYes\n\tCompensate\tNo\n\tSkipSlots\tYes\n\tMode\t\tAuto\n"
         "\tPlungeLength\t0.1000\n\tPlungeAngle\t0\n\tOverShoot\t0.0000\n\tDblPath\tNo\n\tPlunge\tred\n"
         "\tRetract\tred\n$End\n";
    o << "$EndHeader\n";
}

}  // namespace kelvane
