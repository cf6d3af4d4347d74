/*
 * Writes the whole record model into one string, one section after another, with records in the
 * order the model keeps them, so a change of order shows up as well as a change of value. Names
 * are quoted, which makes empty ones and stray blanks visible. The helpers append to the same
 * string, and indented lines belong to the last unindented line above them.
 */
#include "libs/gencad/GenCADDump.h"

#include "core/StringTable.h"
#include "libs/gencad/GenCADReader.h"

namespace ambery {

namespace {

// Writes one line for each feature: its class, layer, track and flags, then the corners of its
// extents, then its start and end with > between them. An attribute gets a second line, because
// its three strings are not reachable through the common base.
void DumpFeatures(std::string& out, const CGenCADFeaturePointerArray& features)
{
    for (int i = 0; i < features.GetCount(); ++i) {
        const CGenCADFeature* f = features[i];
        Rect64 r;
        f->GetExtents(r);
        TPt<long long> a, b;
        f->GetStart(a);
        f->GetEnd(b);
        out += Format("  %s layer='%s' track='%s' flags=%d ext=%lld,%lld,%lld,%lld %lld,%lld>%lld,%lld\n",
                      f->GetClassName(), f->m_layer.c_str(), f->m_track.c_str(), (int)f->m_flags, r.x1, r.y1, r.x2,
                      r.y2, a.x, a.y, b.x, b.y);
        if (auto* at = dynamic_cast<const CGenCADAttribute*>(f))
            out += Format("   '%s' '%s' '%s'\n", at->m_category.c_str(), at->m_name.c_str(), at->m_value.c_str());
    }
}

void DumpText(std::string& out, const CGenCADText& t)
{
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // difference in rotation shows.
    out += Format("  TEXT %d %d %d %.17g %d '%s' '%s' %d %d %d %d\n", t.m_x, t.m_y, t.m_size, t.m_rotation, t.m_mirror,
                  t.m_layer.c_str(), t.m_text.c_str(), t.m_boxX1, t.m_boxY1, t.m_boxX2, t.m_boxY2);
}

}  // namespace

// Builds the dump from the board geometry down to the drill and hole sizes. The features of a pad
// or an artwork follow directly after their owner's line, and an artwork's texts come before its
// features.
std::string DumpModel(const CGenCADModel& m)
{
    std::string out;
    out += "board\n";
    DumpFeatures(out, m.m_boardGeometry);
    for (const CGenCADPad& p : m.m_pads) {
        out += Format("pad '%s' '%s' %d\n", p.m_name.c_str(), p.m_shape.c_str(), p.m_drill);
        DumpFeatures(out, p.m_features);
    }
    for (const CGenCADPadstack& p : m.m_padstacks) {
        out += Format("padstack '%s' %d\n", p.m_name.c_str(), p.m_drill);
        for (const CGenCADPadstackEntry& e : p.m_entries)
            out += Format("  PAD '%s' '%s' %.17g %d\n", e.m_pad.c_str(), e.m_layer.c_str(), e.m_rotation, e.m_mirror);
    }
    for (const CGenCADArtwork& a : m.m_artworks) {
        out += Format("artwork '%s' '%s'\n", a.m_name.c_str(), a.m_layer.c_str());
        for (const CGenCADText& t : a.m_texts)
            DumpText(out, t);
        DumpFeatures(out, a.m_features);
    }
    for (const CGenCADLayer& l : m.m_layers)
        out += Format("layer '%s' '%s' %d %d\n", l.m_name.c_str(), l.m_type.c_str(), l.m_flashColor, l.m_drawColor);
    for (const CGenCADLayerSet& s : m.m_layerSets) {
        out += Format("layerset '%s'\n", s.m_name.c_str());
        for (const std::string& n : s.m_layers)
            out += Format("  '%s'\n", n.c_str());
    }
    // One index serves both the lists and the kind names, so the two must keep the same order.
    for (int k = 0; k < PSEUDO_KIND_COUNT; ++k)
        for (const CGenCADPseudo& p : m.m_pseudos[k])
            out += Format("pseudo %s '%s' '%s'\n", kPseudoKinds[k], p.m_name.c_str(), p.m_name2.c_str());
    for (const std::string& n : m.m_usedLayers)
        out += Format("used '%s'\n", n.c_str());
    for (int d : m.m_drillSizes)
        out += Format("drill %d\n", d);
    for (int d : m.m_mechHoleSizes)
        out += Format("hole size %d\n", d);
    return out;
}

}  // namespace ambery
