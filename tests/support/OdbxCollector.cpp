/*
 * Streams XML through expat's start and end callbacks and sorts the elements into an OdbxDocument,
 * with no tree built in between. Reading by path loads the whole file and ends in the same parse
 * as reading a text. The callbacks share a stack of open element names and a few pointers to the
 * record being filled, so where an element goes depends on what is open around it. A file that
 * cannot be opened or parsed is told through the document's error, with ok left false.
 */
#include "support/OdbxCollector.h"

#include <expat.h>

#include <fstream>
#include <sstream>

namespace pxtest {

std::string OdbxElement::operator[](const std::string& key) const
{
    // Looked up with find because the map's own operator[] would insert and cannot be called on a
    // const map; a missing and an empty attribute look the same to the caller.
    auto it = attrs.find(key);
    return it == attrs.end() ? std::string() : it->second;
}

const OdbxLayer* OdbxDocument::Layer(const std::string& name) const
{
    for (const OdbxLayer& l : layers)
        if (l.layer["NAME"] == name)
            return &l;
    return nullptr;
}

namespace {

// The pointers aim into vectors inside doc, so each is taken after the push that may move the
// elements, and the end tag of its element sets it back to null.
struct Collector {
    OdbxDocument doc;
    std::vector<std::string> stack;
    OdbxLayer* featureLayer = nullptr;
    OdbxElement currentSet;
    OdbxFeature* surface = nullptr;
    OdbxSymbol* symbol = nullptr;
    std::string package;
    OdbxNet* net = nullptr;
    bool inProfile = false;

    // True when an element of that name is open at any depth. Start asks before it pushes the new
    // name, so an element never counts as inside itself: CAD_SYM_F is not kept among its symbol's
    // elements, but its children are.
    bool Inside(const char* name) const
    {
        for (const std::string& s : stack)
            if (s == name)
                return true;
        return false;
    }

    // The first branch that matches takes the element, so the order of the tests matters; an
    // element no branch takes still goes on the stack.
    void Start(const char* name, const char** atts)
    {
        OdbxElement e;
        e.name = name;
        for (int i = 0; atts[i]; i += 2)
            e.attrs[atts[i]] = atts[i + 1];
        const std::string n = name;
        // The stack holds only the ancestors here, so its size is the depth: the root has 0 and is
        // left out, its children have 1.
        if (stack.size() >= 1 && stack.size() <= 5)
            doc.elementOrder.push_back(n);
        if (n == "ODX_HEADER") {
            doc.header = e;
        } else if (n == "CAD_LAYER" && Inside("CAD_LAYER_LIST")) {
            doc.layers.push_back({e, {}, {}, {}});
        } else if (n == "CAD_DRILL_TOOL" && !doc.layers.empty()) {
            doc.layers.back().tools.push_back(e);
        } else if (n == "CAD_SYMBOL") {
            doc.symbols.push_back({e["NAME"], {}});
            symbol = &doc.symbols.back();
        } else if (symbol && Inside("CAD_SYM_F")) {
            symbol->elements.push_back(e);
        } else if (n == "CAD_PROFILE") {
            doc.hasProfile = true;
            inProfile = true;
        } else if (inProfile && n != "POLYGON") {
            doc.profile.push_back(e);
        } else if (n == "CAD_PACKAGE") {
            package = e["NAME"];
            doc.packages.push_back(e);
        } else if (n == "CAD_PIN") {
            e.attrs["PACKAGE"] = package;
            doc.pins.push_back(e);
            doc.pinOutlines.emplace_back();
        } else if (!doc.pinOutlines.empty() && Inside("CAD_PIN") && Inside("CAD_OUTLINE") && n != "POLYGON") {
            doc.pinOutlines.back().push_back(e);
        } else if (n == "CAD_COMPONENT") {
            doc.components.push_back(e);
        } else if (n == "LOCATION" && stack.back() == "CAD_COMPONENT" && !doc.components.empty()) {
            // The stack's top is the direct parent, so only a LOCATION immediately under the
            // component sets its position, not one nested deeper.
            doc.components.back().attrs["X"] = e["X"];
            doc.components.back().attrs["Y"] = e["Y"];
        } else if (n == "CAD_LNET") {
            doc.logicalNets.push_back({e["NAME"], {}});
            net = &doc.logicalNets.back();
        } else if (n == "CAD_PNET") {
            doc.physicalNets.push_back({e["NAME"], {}});
            net = &doc.physicalNets.back();
        } else if ((n == "CAD_LNP" || n == "CAD_PNP") && net) {
            net->points.push_back(e);
        } else if (n == "CAD_LYR_F") {
            // A layer's features take no set from the layer before.
            currentSet = OdbxElement{};
            featureLayer = nullptr;
            for (OdbxLayer& l : doc.layers)
                if (l.layer["NAME"] == e["LYR_NAME"])
                    featureLayer = &l;
            // A layer that has features but no entry in the list is added with just its name, so
            // its features are kept.
            if (!featureLayer) {
                doc.layers.push_back({OdbxElement{"CAD_LAYER", {{"NAME", e["LYR_NAME"]}}}, {}, {}, {}});
                featureLayer = &doc.layers.back();
            }
        } else if (featureLayer && n == "CAD_SET") {
            currentSet = e;
            featureLayer->sets.push_back(e);
        } else if (featureLayer && (n == "CAD_P" || n == "CAD_L" || n == "CAD_S")) {
            featureLayer->features.push_back({e, currentSet, {}});
            // A pad or line resets the pointer too, so contours that follow cannot be added to an
            // earlier surface.
            surface = n == "CAD_S" ? &featureLayer->features.back() : nullptr;
        } else if (surface && (n == "ISLAND" || n == "HOLE")) {
            surface->boundaries.push_back({n, {}});
        } else if (surface && !surface->boundaries.empty() && n != "POLYGON") {
            // Contour elements go to the boundary opened last: ISLAND, POLYGON, OB, OS, HOLE,
            // POLYGON, OB gives an ISLAND with two elements and a HOLE with one.
            surface->boundaries.back().second.push_back(e);
        }
        stack.push_back(n);
    }

    void EndElement(const char* name)
    {
        const std::string n = name;
        if (!stack.empty())
            stack.pop_back();
        if (n == "CAD_SYMBOL")
            symbol = nullptr;
        else if (n == "CAD_PROFILE")
            inProfile = false;
        else if (n == "CAD_LYR_F")
            featureLayer = nullptr;
        else if (n == "CAD_S")
            surface = nullptr;
        else if (n == "CAD_LNET" || n == "CAD_PNET")
            net = nullptr;
    }
};

}  // namespace

OdbxDocument CollectOdbxText(const std::string& text)
{
    Collector c;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &c);
    XML_SetElementHandler(
        parser, [](void* data, const char* name, const char** atts) { static_cast<Collector*>(data)->Start(name, atts); },
        [](void* data, const char* name) { static_cast<Collector*>(data)->EndElement(name); });
    // The final 1 marks this as the last piece of input, so a text that stops with elements still
    // open is an error. What was collected before an error stays in the document.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        c.doc.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                      std::to_string(XML_GetCurrentLineNumber(parser));
    } else {
        c.doc.ok = true;
    }
    XML_ParserFree(parser);
    // A member of a local is not moved on return by itself; without std::move the whole document
    // would be copied.
    return std::move(c.doc);
}

OdbxDocument CollectOdbx(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        OdbxDocument d;
        d.error = "cannot open " + path;
        return d;
    }
    std::stringstream s;
    s << in.rdbuf();
    return CollectOdbxText(s.str());
}

}  // namespace pxtest
