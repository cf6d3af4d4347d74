// The physical nets of IPC-2581 designs as $PhyNetData sections; EmitBXD drops them once the file
// is in place.
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"

namespace kelvane {
namespace {

// Only a primitive can be round or square here. Null, another class and every other shape come out
// as a rectangle.
const char* PointShape(const pxdb::CDbBase* obj)
{
    if (obj && obj->GetClass() == pxdb::DBC_PRIMITIVE) {
        const int s = ApShapeOf(*static_cast<const pxdb::CPrimitive*>(obj));
        if (s == AS_ROUND)
            return "Round";
        if (s == AS_SQUARE)
            return "Square";
    }
    return "Rectangle";
}

// A text not set is one blank between the quotes.
std::string PointText(STRID id) { return id ? Quoted(Str(id)) : std::string("\" \""); }

}  // namespace

// Each group becomes a section of its own, with an N line per net followed by a P line per point.
// The state must hold a domain; one without host info writes nothing.
void WritePhyNetData(CEmitState& st)
{
    pxdb::CHostInfo* host = st.domain->GetHostInfo();
    if (!host)
        return;
    COut& o = st.out;
    for (const pxdb::CPhyNetGroup& g : host->GetPhyNetGroups()) {
        o << "$PhyNetData " << Quoted(Str(g.name)) << " " << (g.optimised ? "Y" : "N") << "\n";
        for (const pxdb::CPhyNet& n : g.nets) {
            o << "N " << Quoted(Str(n.name)) << "\n";
            for (const pxdb::CPhyNetPoint& p : n.points) {
                o << "P ";
                // The sum is made in 64 bits so that adding the offset cannot overflow an int. Hex
                // then keeps the low 32 bits, so -1 is written as ffffffff.
                o.Hex((long long)p.x + st.offsetX) << " ";
                o.Hex((long long)p.y + st.offsetY) << " " << PointShape(p.padShape) << " ";
                o.Hex((long long)p.x2 + st.offsetX) << " ";
                o.Hex((long long)p.y2 + st.offsetY);
                o << " " << PointText(p.layerRef) << " " << PointText(p.secondaryLayerRef) << " "
                  << PointText(p.layerIndexText) << " " << PointText(p.comment) << " ";
                o.Hex(p.exposure);
                for (bool b : {p.endNode, p.via, p.fiducial, p.test})
                    o << " " << (b ? "Y" : "N");
                o << " ";
                // The stagger point moves with the offset like the other positions; the radius is
                // a length and stays as it is.
                o.Hex((long long)p.staggerX + st.offsetX) << " ";
                o.Hex((long long)p.staggerY + st.offsetY) << " ";
                o.Hex(p.staggerRadius) << "\n";
            }
        }
        o << "$End\n";
    }
}

}  // namespace kelvane

// Takes the groups out of the host info and discards them, so WritePhyNetData has to run first. A
// null domain or missing host info is passed over.
void DestroyPhyNetData(pxdb::CPcbDomain* domain)
{
    if (domain && domain->GetHostInfo())
        domain->GetHostInfo()->TakePhyNetGroups();
}
