// Record readers: signals, routes, tracks, test and power pins.
#include <climits>
#include "libs/gencad/GenCADReader.h"

#include <string_view>

#include "core/StringTable.h"

namespace ambery {

// The caller's pointer is replaced only when the keyword matches. Each following line is offered
// to the node, nail and attribute readers in turn; since each checks its own keyword, at most one
// accepts it.
bool CGenCADReader::ReadSignal(std::unique_ptr<CGenCADSignal>& signal)
{
    if (GetField(0) != "SIGNAL")
        return false;
    signal = std::make_unique<CGenCADSignal>();
    CGenCADSignal& s = *signal;
    s.m_name = StringId(GetField(1));
    while (ReadLine()) {
        CGenCADSignalNode node;
        if (ReadNode(node)) {
            s.m_nodes.push_back(node);
            continue;
        }
        CGenCADNailLocation nail;
        if (ReadNailLoc(nail, false)) {
            s.m_nails.push_back(nail);
            continue;
        }
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            s.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadNode(CGenCADSignalNode& node)
{
    if (GetField(0) != "NODE")
        return false;
    node = CGenCADSignalNode{GetField(1), GetField(2)};
    return true;
}

// The caller picks the form: ReadSignal passes false, ReadVia true. In the plain form m_text4
// comes from field 3 and the layer from field 9; in the via form they come from fields 2 and 8.
// The via form keeps its one name in m_text3 and leaves m_text1 and m_text2 at their initial
// values.
bool CGenCADReader::ReadNailLoc(CGenCADNailLocation& nail, bool viaForm)
{
    if (GetField(0) != "NAILLOC")
        return false;
    nail = CGenCADNailLocation();
    // The via form has no second name: its fields sit one to the left.
    const int o = viaForm ? -1 : 0;
    if (viaForm) {
        nail.m_text3 = GetField(1);
    } else {
        nail.m_text1 = GetField(1);
        nail.m_text2 = GetField(2);
    }
    nail.m_text4 = GetField(3 + o);
    nail.m_x = GetCoord(4 + o);
    nail.m_y = GetCoord(5 + o);
    nail.m_number1 = GetInt(6 + o);
    nail.m_number2 = GetInt(7 + o);
    nail.m_text5 = GetField(8 + o);
    nail.m_layer = GetLayerField(9 + o);
    return true;
}

// Works on local copies of the layer and track carried over from the route before, and writes them
// back at the end.
bool CGenCADReader::ReadRoute(CGenCADRoute& route)
{
    if (GetField(0) != "ROUTE")
        return false;
    route = CGenCADRoute();
    route.m_name = StringId(GetField(1));
    // TRACK and LAYER stay in force until the next TRACK or LAYER line, across routes: some
    // writers name them only where they change, so a route may begin on the one before's.
    std::string layer = m_routeLayer, track = m_routeTrack;
    // A flag of its own is needed because an empty name cannot tell "no LAYER line yet" from a
    // LAYER line that gave no name.
    bool layerKnown = m_routeLayerKnown;
    // Items read before any LAYER line of the file: left out, and said once for the route.
    int unplaced = 0, firstUnplacedLine = 0;
    std::string firstUnplacedText;
    // Counts each item left out, but keeps the line number and text of the first one only, which
    // the single message after the loop quotes.
    auto noteUnplaced = [&](int line, const std::string& text) {
        if (unplaced++ == 0) {
            firstUnplacedLine = line;
            firstUnplacedText = text;
        }
    };
    while (ReadLine()) {
        std::string word = GetField(0);
        if (word == "TRACK") {
            track = GetField(1);
            continue;
        }
        if (word == "LAYER") {
            // A name split over several fields is joined without separators: "LAYER INNER 1" gives
            // INNER1.
            layer.clear();
            for (int i = 1; i < m_fieldCount; ++i)
                layer += GetField(i);
            layerKnown = true;
            AddUsedLayer(layer);
            continue;
        }
        if (word == "FILLED") {
            Log(UnrecognizedKeyword());
            continue;
        }
        // Taken before the readers run, because ReadTestPad and ReadPlane read on past this line
        // and would leave m_lineNumber and m_lineText at a later one. The text is copied only when
        // no layer is known, the one case in which it can be reported.
        const int line = m_lineNumber;
        const std::string text = layerKnown ? std::string() : m_lineText;
        // The item is read even when it has no layer, so that its line is used up; a line no
        // reader accepts would end the route. The class name is compared through string_view to
        // compare the characters, not the pointers.
        if (std::unique_ptr<CGenCADFeature> f = ReadFeature(layer, track, false)) {
            // an attribute belongs to no layer
            if (layerKnown || std::string_view(f->GetClassName()) == "CGenCADAttribute")
                route.m_features.Add(std::move(f));
            else
                noteUnplaced(line, text);
            continue;
        }
        CGenCADTestPad pad;
        if (ReadTestPad(pad, layer)) {
            if (layerKnown)
                route.m_testPads.push_back(pad);
            else
                noteUnplaced(line, text);
            continue;
        }
        // A plane without a layer counts as one item, however many features ReadPlane has gathered
        // into it.
        CGenCADPlane plane;
        if (ReadPlane(plane, layer, track)) {
            if (layerKnown)
                route.m_planes.push_back(plane);
            else
                noteUnplaced(line, text);
            continue;
        }
        // Texts and vias name the layer on their own line, so they are kept even before the first
        // LAYER line.
        CGenCADText routeText;
        if (ReadText(routeText)) {
            route.m_texts.push_back(routeText);
            continue;
        }
        CGenCADVia via;
        if (ReadVia(via)) {
            route.m_vias.push_back(via);
            continue;
        }
        ReRead();
        break;
    }
    if (unplaced > 0)
        Log(Format("No layer for ROUTE '%s' on line %d ('%s')%s: no LAYER line before it; %d item(s) of the route "
                   "left out",
                   StringPtr(route.m_name), firstUnplacedLine, firstUnplacedText.c_str(), OfFile().c_str(), unplaced));
    // The next route starts from these values, so they are stored whichever line ended the loop.
    m_routeTrack = track;
    m_routeLayer = layer;
    m_routeLayerKnown = layerKnown;
    return true;
}

// The line has no layer field; the pad takes the layer in force in the route.
bool CGenCADReader::ReadTestPad(CGenCADTestPad& pad, const std::string& layer)
{
    if (GetField(0) != "TESTPAD")
        return false;
    pad = CGenCADTestPad();
    pad.m_pad = GetField(1);
    pad.m_x = GetCoord(2);
    pad.m_y = GetCoord(3);
    pad.m_rotation = GetDouble(4);
    pad.m_mirror = GetMirror(5);
    pad.m_name = GetField(6);
    pad.m_layer = layer;
    ReadAttributeLines(pad.m_attributes);
    return true;
}

// Takes each feature line that follows, so a LINE or ARC after PLANE belongs to the plane and not
// to the route. The first line that is no feature, such as LAYER or TRACK, ends the plane and goes
// back to the route.
bool CGenCADReader::ReadPlane(CGenCADPlane& plane, const std::string& layer, const std::string& track)
{
    if (GetField(0) != "PLANE")
        return false;
    plane = CGenCADPlane(layer, track, false, false);
    plane.m_name = GetField(1);
    while (ReadLine()) {
        std::unique_ptr<CGenCADFeature> f = ReadFeature(layer, track, false);
        if (!f) {
            ReRead();
            break;
        }
        plane.m_features.Add(std::move(f));
    }
    return true;
}

bool CGenCADReader::ReadVia(CGenCADVia& via)
{
    if (GetField(0) != "VIA")
        return false;
    via = CGenCADVia();
    via.m_padstack = GetField(1);
    via.m_x = GetCoord(2);
    via.m_y = GetCoord(3);
    via.m_layer = GetLayerField(4);
    via.m_drill = GetCoord(5);
    // Pads, pad stacks and vias each register their drill size as they are read.
    AddDrillSize(via.m_drill);
    via.m_name = GetField(6);
    while (ReadLine()) {
        CGenCADNailLocation nail;
        if (ReadNailLoc(nail, true)) {
            via.m_nails.push_back(nail);
            continue;
        }
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            via.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadTrack(CGenCADTrack& track)
{
    if (GetField(0) != "TRACK")
        return false;
    track = CGenCADTrack();
    track.m_name = GetField(1);
    track.m_width = GetCoord(2);
    // A width below zero has no copper the database can hold: its size is taken, and said.
    if (track.m_width < 0) {
        Log(Format("TRACK '%s' on line %d%s has a negative width (%s): its size is taken", track.m_name.c_str(),
                   m_lineNumber, OfFile().c_str(), GetField(2).c_str()));
        // -1000 becomes 1000. INT_MIN has no positive counterpart in an int and negating it would
        // overflow, so it becomes INT_MAX.
        track.m_width = track.m_width == INT_MIN ? INT_MAX : -track.m_width;
    }
    return true;
}

// Test and power pins share one field layout; the flag only selects the keyword that is accepted.
bool CGenCADReader::ReadFixturePin(CGenCADFixturePin& pin, bool power)
{
    if (GetField(0) != (power ? "POWERPIN" : "TESTPIN"))
        return false;
    pin = CGenCADFixturePin();
    pin.m_text1 = GetField(1);
    pin.m_x = GetCoord(2);
    pin.m_y = GetCoord(3);
    pin.m_text4 = GetField(4);
    pin.m_number5 = GetInt(5);
    pin.m_number6 = GetInt(6);
    pin.m_text7 = GetField(7);
    pin.m_layer = GetLayerField(8);
    while (ReadLine()) {
        CGenCADText text;
        if (ReadText(text)) {
            pin.m_texts.push_back(text);
            continue;
        }
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            pin.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

}  // namespace ambery
