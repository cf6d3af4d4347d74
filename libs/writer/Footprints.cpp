// The bill-of-materials link of the components, and the footprint library: footprints with their
// pins, outlines, markings and devices.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "libs/writer/EmitState.h"
#include "pxdb/Bom.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Parts.h"

namespace kelvane {
namespace {

// The union of rectangles as the footprint box needs it: empty ones left out, an all-zero start
// taking the first one whole.
void Unite(TRct<int>& acc, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    // All zeros means that nothing has been added yet. Without this test the minimum with 0 would
    // pull the origin into the box: a first pin spanning 100 to 300 would give 0 to 300.
    if (acc.x1 == 0 && acc.y1 == 0 && acc.x2 == 0 && acc.y2 == 0) {
        acc = r;
        return;
    }
    acc.Set(std::min(acc.x1, r.x1), std::min(acc.y1, r.y1), std::max(acc.x2, r.x2), std::max(acc.y2, r.y2));
}

// The first polygon among the footprint's shapes, or null. On null, Footprint builds a rectangle
// around the pins instead.
pxdb::CPolygon* OutlinePolygon(pxdb::CFootprint& fp)
{
    for (auto s = fp.GetFirstShape(); s; ++s)
        if (*s && (*s)->GetClass() == pxdb::DBC_POLYGON)
            return static_cast<pxdb::CPolygon*>(*s);
    return nullptr;
}

// Null for a missing stack as well as for one without pads, so callers need one test only. The
// cast is there because GetFirstPad is not const; nothing is changed through it.
pxdb::CNamedEntity* FirstPad(const pxdb::CPadStack* stack)
{
    if (!stack)
        return nullptr;
    auto it = const_cast<pxdb::CPadStack*>(stack)->GetFirstPad();
    return it ? *it : nullptr;
}

pxdb::CDbObj* FirstHole(const pxdb::CPadStack* stack)
{
    if (!stack)
        return nullptr;
    auto it = const_cast<pxdb::CPadStack*>(stack)->GetFirstHole();
    return it ? *it : nullptr;
}

// A marking's object, or the object an aperture stands for (apertures of apertures followed).
pxdb::CDbBase* DefiningObject(pxdb::CDbBase* obj)
{
    // The limit of 64 steps ends the walk when apertures refer to each other in a circle. Whatever
    // is still an aperture after that is returned as null by the line below.
    for (int guard = 0; obj && obj->GetClass() == pxdb::DBC_APERTURE && guard < 64; ++guard)
        obj = static_cast<pxdb::CAperture*>(obj)->GetEntity();
    return obj && obj->GetClass() == pxdb::DBC_APERTURE ? nullptr : obj;
}

// The first pin decides for the whole footprint: it must have neither a hole in its pad stack nor
// a drill size of its own. A footprint without pins counts as surface mounted.
bool IsSmd(pxdb::CFootprint& fp)
{
    auto pin = fp.GetFirstFootprintPin();
    if (!pin || !*pin)
        return true;
    return FirstHole((*pin)->GetPadStack()) == nullptr && (*pin)->GetDrillSize() == 0;
}

// Writes one footprint after another into the state's text. One writer serves the whole library;
// the Ids come from the state, so the order of the Footprint calls settles them.
class CFootprintWriter {
public:
    explicit CFootprintWriter(CEmitState& st) : m_st(st), m_o(st.out) {}

    void Footprint(pxdb::CFootprint& fp)
    {
        const std::string name(Str(fp.GetName()));
        // The name is the key: a second footprint of the same name writes nothing, and references
        // by name lead to the first. The Id stored here is the list's size before the name is
        // added, plus one, so it equals `id` below.
        if (!m_st.writtenFootprintIds.emplace(name, (int)m_st.writtenFootprints.size() + 1).second)
            return;
        m_st.writtenFootprints.push_back(name);
        const int id = (int)m_st.writtenFootprints.size();
        const bool smd = IsSmd(fp);
        m_o << "\t$FootPrint\n\t\tId\t";
        m_o.Dec(id) << "\n\t\tName\t" << Quoted(name) << "\n\t\tSMD\t" << (smd ? "Y" : "N") << "\n\t\tTolerance\t9ec\n";
        pxdb::CPolygon* outline = OutlinePolygon(fp);
        TRct<int> box;
        if (outline) {
            outline->GetExtents(box);
        } else {
            for (auto pin = fp.GetFirstFootprintPin(); pin; ++pin)
                if (*pin) {
                    TRct<int> e;
                    (*pin)->GetExtents(e);
                    // Pin extents are brought through the footprint's placement before they are
                    // joined. Empty ones skip the transform, and Unite then leaves them out.
                    if (!e.IsEmpty())
                        fp.GetLoc().Transform(e);
                    Unite(box, e);
                }
        }
        // The sum is taken in 64 bits because two large coordinates can overflow an int. Halving
        // rounds toward zero: -3 and 0 give -1.
        const long long cx = ((long long)box.x1 + box.x2) / 2, cy = ((long long)box.y1 + box.y2) / 2;
        m_o << "\t\tCentroid\t";
        m_o.Hex(cx) << " ";
        m_o.Hex(cy) << "\n\t\tInsertLoc\t";
        m_o.Hex(fp.GetInsertionPoint().x) << " ";
        m_o.Hex(fp.GetInsertionPoint().y) << "\n\t\tRefDesLoc\t0 0\n\t\tOffsetOutline\t0\n";
        if (outline) {
            Outline(*outline, "\t");
        } else {
            // Four corners with the first repeated to close the rectangle, hence 5. A footprint
            // with neither an outline nor usable pin extents gets five corners at 0 0.
            m_o << "\t\tOutline 5\n";
            for (const TPt<int>& p : {TPt<int>(box.x1, box.y1), TPt<int>(box.x2, box.y1), TPt<int>(box.x2, box.y2),
                                      TPt<int>(box.x1, box.y2), TPt<int>(box.x1, box.y1)}) {
                m_o << "\t\t\t";
                m_o.Hex(p.x) << " ";
                m_o.Hex(p.y) << "\n";
            }
        }
        for (auto pin = fp.GetFirstFootprintPin(); pin; ++pin)
            if (*pin)
                Pin(**pin, smd);
        if (fp.GetPinOneName())
            m_o << "\t\tPinOne\t" << Quoted(Str(fp.GetPinOneName())) << "\n";
        // An empty name means there is no orientation to state, and the line is left out.
        if (const char* o = PinOneOrientationName(fp.GetPinOneOrientation()); *o)
            m_o << "\t\tPinOneOrientation\t" << Quoted(o) << "\n";
        if (fp.GetHeight()) {
            m_o << "\t\tHeight\t";
            m_o.Hex(fp.GetHeight()) << "\n";
        }
        if (fp.GetComment())
            m_o << "\t\tComment\t" << Quoted(Str(fp.GetComment())) << "\n";
        m_o << "\t\t$AssemblyDrawing\n";
        // Only the first assembly polygon is written, whereas the silkscreen below takes each of
        // its polygons.
        if (auto p = fp.GetFirstAssemblyPolygon(); p && *p)
            Outline(**p, "\t\t");
        for (auto m = fp.GetFirstAssemblyMarking(); m; ++m)
            Marking(*m);
        m_o << "\t\t$End\n\t\t$SilkScreen\n";
        for (auto p = fp.GetFirstSilkPolygon(); p; ++p)
            if (*p)
                Outline(**p, "\t\t");
        for (auto m = fp.GetFirstSilkMarking(); m; ++m)
            Marking(*m);
        m_o << "\t\t$End\n";
        Devices(fp, id);
        m_o << "\t$End\n";
    }

private:
    // prefix + "\t" + "Outline n", then the corners one level deeper.
    void Outline(pxdb::CPolygon& p, const char* prefix)
    {
        m_o << prefix << "\tOutline ";
        m_o.Dec(p.CornerCount()) << "\n";
        for (auto c = p.GetFirstCrn(); c; ++c) {
            if (!*c)
                continue;
            m_o << prefix << "\t\t";
            m_o.Hex((*c)->GetLoc().x) << " ";
            m_o.Hex((*c)->GetLoc().y);
            // Straight corners carry no flags. On an arc the first Y marks the arc and the second
            // letter the direction: "Y Y" is clockwise, "Y N" counter-clockwise.
            if ((*c)->IsArc())
                m_o << ((*c)->IsCW() ? " Y Y" : " Y N");
            m_o << "\n";
        }
    }

    void Pin(pxdb::CFootprintPin& pin, bool smd)
    {
        const bool ipc = m_st.format == SF_IPC2581;
        m_o << "\t\t$Pin\t" << Quoted(Str(pin.GetName())) << "\n\t\t\tLocation\t";
        // IPC-2581 pins give their origin here and their placement in a Transform line of its own.
        // For the other formats the location is where the placement puts the pin's own 0 0.
        const TPt<int> at = ipc ? pin.GetOrg() : pin.GetLoc().Apply(TPt<int>(0, 0));
        m_o.Hex(at.x) << " ";
        m_o.Hex(at.y) << "\n";
        const pxdb::CPadStack* stack = pin.GetPadStack();
        if (ipc) {
            m_o << "\t\t\tTransform\t";
            m_o.Hex(pin.GetLoc().GetX()) << " ";
            m_o.Hex(pin.GetLoc().GetY()) << " ";
            m_o.Dec(pin.GetLoc().GetAngle()) << " " << (pin.GetLoc().IsMirrored() ? "1" : "0") << "\n";
        } else if (m_st.format == SF_GENCAD) {
            // A GenCAD pad grown off its pin (its primitive's origin): the pin stays at its hole and
            // takes the offset as its transform, which puts it onto its pad.
            pxdb::CNamedEntity* pad = FirstPad(stack);
            if (pad && pad->GetClass() == pxdb::DBC_PRIMITIVE) {
                const TPt<int> o = static_cast<pxdb::CPrimitive*>(pad)->GetLoc().GetOrigin();
                // Both points go through the pin's placement, so the difference already includes
                // its rotation and mirroring. With a plain shift to 1000 500 and a pad origin of
                // 50 0, `off` is 1050 500, `on` is 1000 500, and the offset 50 0 is written in
                // hexadecimal as 32 0. Equal points need no line.
                const TPt<int> off = pin.GetLoc().Apply(o), on = pin.GetLoc().Apply(TPt<int>(0, 0));
                if (off != on) {
                    m_o << "\t\t\tTransform\t";
                    m_o.Hex((long long)off.x - on.x) << " ";
                    m_o.Hex((long long)off.y - on.y) << " 0 0\n";
                }
            }
        }
        long long drill = 0;
        if (pxdb::CDbObj* hole = FirstHole(stack)) {
            TRct<int> e;
            hole->GetExtents(e);
            // The larger side of the hole's box counts, so a hole measuring 300 by 200 is written
            // as 300. The pin's own drill size is used only when the stack has no hole.
            drill = std::max((long long)e.x2 - e.x1, (long long)e.y2 - e.y1);
        } else {
            drill = pin.GetDrillSize();
        }
        m_o << "\t\t\tDrillSize\t";
        m_o.Hex(drill) << "\n";
        const char* type = smd ? "SMT" : "ThruHole";
        if (pxdb::CNamedEntity* pad = FirstPad(stack)) {
            CPadDescription d = DescribePad(m_st, pad);
            if (!ipc) {
                // Outside IPC-2581 the program takes a pin's pad as a round one of its smaller size.
                long long s = std::min(d.width, d.height);
                // A zero side must not make the pad vanish: 400 by 600 gives 400, 0 by 600 gives
                // 600, and 0 by 0 falls back to 25400.
                if (s == 0)
                    s = std::max(d.width, d.height);
                if (s == 0)
                    s = 25400;
                d.name = "Round";
                d.width = d.height = s;
                // The properties DescribePad found belong to the real shape and would contradict
                // the name "Round", so the single size replaces them. The rotation is kept.
                d.properties = HexText32(s);
            }
            m_o << "\t\t\tAperture\t" << d.name << "\t";
            m_o.Hex(d.width) << " ";
            m_o.Hex(d.height) << "\t" << type << "\t";
            m_o.Dec(d.rotation) << "\t" << d.properties << "\n";
        } else {
            // A pin without a pad still gets an aperture line. Hexadecimal 6338 is 25400, the same
            // default size as above.
            m_o << "\t\t\tAperture\tRound\t6338 6338\t" << type << "\t0\t6338\n";
        }
        if (pin.GetTitle())
            m_o << "\t\t\tTitle\t" << Quoted(Str(pin.GetTitle())) << "\n";
        if (pin.GetPadstackDefRef())
            m_o << "\t\t\tPadStackDefRef\t" << Quoted(Str(pin.GetPadstackDefRef())) << "\n";
        // The database's mount types: 1 surface, 2 through hole, 3 press fit.
        const char* mount = "SURFACE";
        // A stated mount type overrides what the first pin suggests; `smd` decides only when the
        // type is unknown. Press fit is written as THRU, and values without a case keep SURFACE.
        switch (pin.GetMountType()) {
        case pxdb::CFootprintPin::PM_THROUGH_HOLE:
        case pxdb::CFootprintPin::PM_PRESS_FIT:
            mount = "THRU";
            break;
        case pxdb::CFootprintPin::PM_UNKNOWN:
            mount = smd ? "SURFACE" : "THRU";
            break;
        default:
            break;
        }
        m_o << "\t\t\tMountType\t" << mount << "\n\t\t$End\n";
    }

    void Marking(const pxdb::CPackageMarking& m)
    {
        m_o << "\t\t\t$Marking\n\t\t\t\tUsage\t" << Quoted(MarkingUsageName(m.usage)) << "\n\t\t\t\tLocation\t";
        m_o.Hex(m.location.x) << " ";
        m_o.Hex(m.location.y) << "\n\t\t\t\tTransform\t";
        m_o.Hex(m.placement.GetX()) << " ";
        m_o.Hex(m.placement.GetY()) << " ";
        m_o.Dec(m.placement.GetAngle()) << " " << (m.placement.IsMirrored() ? "1" : "0") << "\n";
        pxdb::CDbBase* obj = m.object;
        // Polygons are tested first because they are written corner by corner; DescribePad would
        // reduce them to the size of their box. A marking without an object still gets its block,
        // and the gap is reported.
        if (obj && obj->GetClass() == pxdb::DBC_POLYGON) {
            Outline(static_cast<pxdb::CPolygon&>(*obj), "\t\t\t");
        } else if (obj) {
            // Apertures, primitives and shapes as the pad they draw; the domain keeps the object.
            const CPadDescription d = DescribePad(m_st, obj);
            m_o << "\t\t\t\tAperture\t" << d.name << "\t";
            m_o.Hex(d.width) << " ";
            m_o.Hex(d.height) << "\tThruHole\t";
            m_o.Dec(d.rotation) << "\t" << d.properties << "\n";
        } else {
            EMIT_ASSUME();
        }
        m_o << "\t\t\t$End\n";
    }

    // Writes the devices inside the footprint's block, by source: the component devices for
    // GenCAD, the linked bill items for IPC-2581, and otherwise one device named after the
    // footprint. The first two fall through to the last when they have nothing to list.
    void Devices(pxdb::CFootprint& fp, int id)
    {
        // Stays within 992 to 1023 and repeats after 32 footprints: Ids 1 and 33 both give 993.
        // Devices of one footprint share the colour.
        const long long colour = 992 + id % 32;
        if (m_st.format == SF_GENCAD) {
            // The devices the components of this footprint name, each under its own name.
            const auto found = m_st.componentDevices.find(Str(fp.GetName()));
            if (found != m_st.componentDevices.end() && !found->second.empty()) {
                bool first = true;
                for (auto& [device, deviceId] : found->second) {
                    // `deviceId` refers to the entry in the state, so the Id is stored there for
                    // WrittenDeviceId, which is why the library must be written before anything
                    // asks for it. With 10 footprints, the second one's first device gets 2 and
                    // its next one 11, if no other footprint has taken an extra Id yet.
                    deviceId = first ? id : m_st.nextDeviceId++;
                    first = false;
                    m_o << "\t\t$Device\n\t\t\tId\t";
                    m_o.Dec(deviceId) << "\n\t\t\tName\t" << Quoted(std::string(Str(device->GetName())))
                                      << "\n\t\t\tRefDesPrefix\t\"RD\"\n\t\t\tColor\t";
                    m_o.Dec(colour) << "\n\t\t$End\n";
                }
                return;
            }
        }
        if (m_st.format == SF_IPC2581 && !fp.GetBomItems().IsEmpty()) {
            std::vector<std::string> used;
            int m = 1;
            for (pxdb::CBomItem* item : fp.GetBomItems()) {
                if (!item)
                    continue;
                std::string number(Str(item->GetOEMDesignNumberRef()));
                if (number.empty())
                    number = Str(item->GetInternalPartNumber());
                // These texts stand for a missing part number, among them the one LinkBom gives to
                // components the bill does not list. Such an item takes the footprint's name plus
                // "_Device" and gets no Number line.
                const bool named = !(number.empty() || number == "<Unknown>" || number == "<no BOM entry>");
                std::string device = std::string(Str(fp.GetName())) + "_Device";
                if (named) {
                    device = number;
                    // The counter runs on across the whole footprint instead of starting again per
                    // number: items X, X, Y, Y are named X, X_1, Y and Y_2. The loop repeats until
                    // the name is unused in this footprint.
                    while (std::find(used.begin(), used.end(), device) != used.end())
                        device = number + "_" + std::to_string(m++);
                }
                used.push_back(device);
                m_o << "\t\t$Device\n\t\t\tId\t";
                // The item's own Id is written here, not the footprint's, so several devices in
                // one footprint can be told apart.
                m_o.Dec(item->GetUniqId()) << "\n\t\t\tName\t" << Quoted(device) << "\n";
                if (named)
                    m_o << "\t\t\tNumber\t" << Quoted(number) << "\n";
                m_o << "\t\t\tRefDesPrefix\t\"RD\"\n\t\t\tColor\t";
                m_o.Dec(colour) << "\n\t\t\tValue\t" << Quoted(Str(item->GetValue())) << "\n\t\t\tTolerance\t"
                                << Quoted(Str(item->GetTolerance())) << "\n\t\t\tDescription\t"
                                << Quoted(Str(item->GetDescription())) << "\n\t\t\tClass\t"
                                << Quoted(Str(item->GetCompClass())) << "\n\t\t\tCategory\t"
                                << Quoted(Str(item->GetCategory())) << "\n\t\t$End\n";
            }
            return;
        }
        m_o << "\t\t$Device\n\t\t\tId\t";
        m_o.Dec(id) << "\n\t\t\tName\t" << Quoted(std::string(Str(fp.GetName())) + "_Device")
                    << "\n\t\t\tRefDesPrefix\t\"RD\"\n\t\t\tColor\t";
        m_o.Dec(colour) << "\n\t\t$End\n";
    }

    // Held by reference: the state must outlive the writer, and Ids or names recorded here are
    // visible to the sections that follow.
    CEmitState& m_st;
    COut& m_o;
};

// The custom shape a pad or marking object draws with, or null.
pxdb::CShape* ShapeOf(pxdb::CDbBase* obj)
{
    // Apertures are followed first, so a shape reached through an aperture counts the same as one
    // used directly.
    obj = DefiningObject(obj);
    return obj && obj->GetClass() == pxdb::DBC_SHAPE ? static_cast<pxdb::CShape*>(obj) : nullptr;
}

}  // namespace

// Pins and markings both take their aperture line from here. Primitives and shapes get their
// properties from the program's callback; for other objects they are made from the box.
CPadDescription DescribePad(CEmitState& st, pxdb::CDbBase* obj)
{
    CPadDescription d;
    obj = DefiningObject(obj);
    // Reached for a missing object and for an aperture that leads to none. The caller still gets a
    // complete description, a round pad of 25400, so its line keeps all its fields.
    if (!obj) {
        EMIT_ASSUME();
        d.name = ShapeName(AS_ROUND);
        d.width = d.height = 25400;
        d.properties = HexText32(25400);
        return d;
    }
    // For PADS the callback is not asked, which leaves the properties of primitives and shapes
    // empty.
    const bool callback = st.format != SF_PADS;
    if (obj->GetClass() == pxdb::DBC_PRIMITIVE) {
        auto& p = static_cast<pxdb::CPrimitive&>(*obj);
        d.width = p.GetWidth();
        d.height = p.GetHeight();
        // One missing side takes the value of the other, so 0 by 600 becomes 600 by 600; with both
        // missing, the default size is used.
        if (d.width == 0 && d.height == 0)
            d.width = d.height = 25400;
        else if (d.width == 0)
            d.width = d.height;
        else if (d.height == 0)
            d.height = d.width;
        d.rotation = p.GetLoc().GetAngle();
        d.name = ShapeName(std::max(0, ApShapeOf(p)));
    } else if (obj->GetClass() == pxdb::DBC_SHAPE) {
        auto& s = static_cast<pxdb::CShape&>(*obj);
        // The extents are in the shape's own coordinates, so its angle is reported separately in
        // `rotation`.
        const TRct<int> e = ShapeExtents(&s);
        d.width = (long long)e.x2 - e.x1;
        d.height = (long long)e.y2 - e.y1;
        d.rotation = s.GetLoc().GetAngle();
        d.name = CustomApertureName(st, s);
    } else {
        TRct<int> e;
        obj->GetExtents(e);
        d.width = (long long)e.x2 - e.x1;
        d.height = (long long)e.y2 - e.y1;
        if (d.width == d.height) {
            d.name = ShapeName(AS_ROUND);
            d.properties = HexText32(d.width);
        } else {
            d.name = ShapeName(AS_RECTANGLE);
            d.properties = HexText32(d.width) + " " + HexText32(d.height);
        }
        // Returns before the callback, since the properties of these objects are already complete:
        // one size for a round pad, two for a rectangle.
        return d;
    }
    if (callback) {
        if (GetApPropertiesCallback props = PropertiesCallback()) {
            // The callback hands over the text, and it is released here with free, so it has to
            // come from malloc or a relative of it. On null the properties stay empty. An object
            // that is not a CDbObj reaches the callback as null.
            if (char* text = props(dynamic_cast<pxdb::CDbObj*>(obj))) {
                d.properties = PropertiesText(text);
                std::free(text);
            }
        } else {
            EMIT_ASSUME();
        }
    }
    return d;
}

// Works in passes: gather the footprints, for GenCAD also the devices their components name, then
// write the custom shapes, then the footprints. It resets the name and Id tables first, so lookups
// by later sections see this run only.
void WriteFootprintLibrary(CEmitState& st)
{
    pxdb::CPcbDomain& d = *st.domain;
    std::vector<pxdb::CFootprint*> footprints;
    pxdb::CLinearFilter f(&d, pxdb::DBC_FOOTPRINT);
    for (f.Rewind(); ++f;)
        footprints.push_back(static_cast<pxdb::CFootprint*>(f.Get()));
    st.writtenFootprints.clear();
    st.writtenFootprintIds.clear();
    st.componentDevices.clear();
    // Starts above any Id a footprint can get, so the extra GenCAD devices cannot collide with
    // them: 10 footprints use at most 1 to 10, and the extra devices begin at 11.
    st.nextDeviceId = (int)footprints.size() + 1;
    if (footprints.empty())
        return;
    if (st.format == SF_GENCAD) {
        pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
        for (comps.Rewind(); ++comps;) {
            auto* comp = static_cast<pxdb::CComp*>(comps.Get());
            const pxdb::CFootprint* fp = comp->GetFootprint();
            const pxdb::CDevice* device = comp->GetDevice();
            if (!fp || !device || !device->GetName())
                continue;
            auto& devices = st.componentDevices[std::string(Str(fp->GetName()))];
            // Many components share a device, so each is listed once per footprint, in the order
            // met. The 0 means that no Id has been given yet; Devices fills it in.
            if (std::find_if(devices.begin(), devices.end(), [&](const auto& e) { return e.first == device; }) ==
                devices.end())
                devices.push_back({device, 0});
        }
    }
    COut& o = st.out;
    o << "$FootPrintLibrary\n";
    // The custom shapes the pins and markings draw with, each name once (the first wins).
    std::map<std::string, pxdb::CShape*> shapes;
    auto collect = [&](pxdb::CDbBase* obj) {
        if (pxdb::CShape* s = ShapeOf(obj))
            shapes.emplace(std::string(Str(s->GetName())), s);
    };
    for (pxdb::CFootprint* fp : footprints) {
        for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin)
            if (*pin)
                collect(FirstPad((*pin)->GetPadStack()));
        for (auto m = fp->GetFirstAssemblyMarking(); m; ++m)
            collect(m->object);
        for (auto m = fp->GetFirstSilkMarking(); m; ++m)
            collect(m->object);
    }
    if (!shapes.empty()) {
        o << "$CustomApertureData\n";
        for (auto& [name, shape] : shapes) {
            std::vector<std::string> written;
            // Asks for the shape unrotated and unmirrored. A shape for which no aperture is
            // returned is passed over.
            if (CApertureBase* a = st.apertures.FindOrAddCustom(shape, 0, false))
                WriteCustomApertureRecord(st, o, *a, written);
        }
        o << "$End\n";
    }
    CFootprintWriter w(st);
    for (pxdb::CFootprint* fp : footprints)
        w.Footprint(*fp);
    o << "$End\n";
}

// Useful only once the library has been written: the table is filled footprint by footprint as
// they go out.
int WrittenFootprintId(const CEmitState& st, STRID name)
{
    const auto found = st.writtenFootprintIds.find(Str(name));
    return found == st.writtenFootprintIds.end() ? 0 : found->second;
}

// The device table is filled for GenCAD only, so other formats get the fallback. An entry whose Id
// is still 0 was not written and is treated like a missing one.
int WrittenDeviceId(const CEmitState& st, const pxdb::CFootprint& fp, const pxdb::CDevice* device, int fallback)
{
    const auto found = st.componentDevices.find(Str(fp.GetName()));
    if (found == st.componentDevices.end())
        return fallback;
    for (const auto& [d, id] : found->second)
        if (d == device && id > 0)
            return id;
    return fallback;
}

// Ties each component that has a footprint to a bill item and lists that item on the footprint,
// where Devices finds it. Only the domain's first bill is used, and without one nothing is
// changed. The links are made in the domain itself, not in the state.
void LinkBom(CEmitState& st)
{
    pxdb::CPcbDomain& d = *st.domain;
    auto boms = d.GetFirstBom();
    if (!boms || !*boms)
        return;
    pxdb::CBom& bom = **boms;
    pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* comp = static_cast<pxdb::CComp*>(comps.Get());
        pxdb::CFootprint* fp = comp->GetFootprint();
        if (!fp) {
            // The link lists items on the footprint: a component without one keeps no item.
            LogMessage(LOG_WARNING,
                       "Design writer: component \"" + std::string(Str(comp->GetName())) +
                           "\" has no footprint; it is not linked to the bill of materials.");
            continue;
        }
        pxdb::CBomItem* found = nullptr;
        pxdb::CBomItemInstance* instance = nullptr;
        // The first item with a matching designator wins: the break leaves the inner loop and the
        // test on `found` ends the outer one. `instance` is set together with `found`, so it can
        // be used below without a test of its own.
        for (auto item = bom.GetFirstBomItem(); item && !found; ++item)
            if (*item)
                for (auto r = (*item)->GetFirstRefDes(); r; ++r)
                    if (*r && (*r)->GetRefDes() == comp->GetName()) {
                        found = *item;
                        instance = *r;
                        break;
                    }
        pxdb::CBomItem* used = nullptr;
        if (found) {
            // An item can carry one package name. If it has none, the first component met claims
            // it through SetPackageRef below; a later component with another footprint then finds
            // a different name and gets a copy.
            if (!found->GetPackageRef() || found->GetPackageRef() == fp->GetName()) {
                used = found;
            } else {
                // The copy is not added to the bill; the state owns it. `used` stays valid after
                // the move, because moving the pointer does not move the item.
                auto copy = std::make_unique<pxdb::CBomItem>(
                    found->GetOEMDesignNumberRef(), found->GetQuantity(), found->GetNumberIO(), found->GetCategory(),
                    found->GetInternalPartNumber(), found->GetDescription(), StringId(""));
                used = copy.get();
                st.bomCopies.push_back(std::move(copy));
            }
            comp->SetBomItem(used);
            comp->SetPopulate(instance->IsPopulate());
            // Several components of one footprint can share an item, and the list must hold it
            // once, or Devices would write it twice.
            if (!fp->GetBomItems().Contains(used))
                fp->GetBomItems().AddTail(used);
            if (used == found)
                found->SetPackageRef(fp->GetName());
        } else {
            // A component the bill does not list gets an item of its own with quantity 0 and a
            // placeholder part number that Devices recognises. It is added to the bill and is not
            // among the copies, so UnlinkBomCopies leaves it in place.
            auto* item = new pxdb::CBomItem(StringId(""), StringId("0"), 0, StringId(""), StringId("<no BOM entry>"),
                                            StringId(""), StringId(""));
            bom.AddItem(item);
            comp->SetBomItem(item);
            if (!fp->GetBomItems().Contains(item))
                fp->GetBomItems().AddTail(item);
        }
    }
}

void UnlinkBomCopies(CEmitState& st)
{
    if (st.bomCopies.empty())
        return;
    // No component or footprint of the domain keeps a copy that goes with the call.
    pxdb::CPcbDomain& d = *st.domain;
    // Compares addresses, not contents: a copy has the same part numbers as its original, and the
    // original's links must stay.
    auto isCopy = [&](const pxdb::CBomItem* item) {
        for (const auto& c : st.bomCopies)
            if (c.get() == item)
                return true;
        return false;
    };
    pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* comp = static_cast<pxdb::CComp*>(comps.Get());
        // The component is left without an item; it is not put back on the one the copy was made
        // from.
        if (isCopy(comp->GetBomItem()))
            comp->SetBomItem(nullptr);
    }
    pxdb::CLinearFilter fps(&d, pxdb::DBC_FOOTPRINT);
    for (fps.Rewind(); ++fps;) {
        auto* fp = static_cast<pxdb::CFootprint*>(fps.Get());
        for (const auto& c : st.bomCopies)
            while (fp->GetBomItems().RemoveValue(c.get())) {}
    }
    // Destroys the copies, so it must come last: until here the loops compare against their
    // addresses, and the domain may still point to them.
    st.bomCopies.clear();
}

}  // namespace kelvane
