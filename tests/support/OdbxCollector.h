// What an ODB++(X) file holds, read back over expat for the writer's tests: the layers with their
// tools, the symbols, the step's packages, components and nets, and each layer's features with
// the feature set in force.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pxtest {

struct OdbxElement {
    std::string name;
    std::map<std::string, std::string> attrs;
    // The attribute or "" when missing.
    std::string operator[](const std::string& key) const;
};

// One feature ("CAD_P", "CAD_L" or "CAD_S") with the attributes of the CAD_SET before it; a
// surface keeps its boundaries: "ISLAND" or "HOLE" each with its contour elements.
struct OdbxFeature {
    OdbxElement element;
    OdbxElement set;
    std::vector<std::pair<std::string, std::vector<OdbxElement>>> boundaries;
};

struct OdbxLayer {
    OdbxElement layer;
    std::vector<OdbxElement> tools;
    std::vector<OdbxFeature> features;
    // Every CAD_SET of the layer's features in order.
    std::vector<OdbxElement> sets;
};

struct OdbxSymbol {
    std::string name;
    // Each element in the symbol's CAD_SYM_F, in order (CAD_SET, CAD_S, ISLAND, HOLE, OB ...).
    std::vector<OdbxElement> elements;
};

struct OdbxNet {
    std::string name;
    std::vector<OdbxElement> points;
};

struct OdbxDocument {
    bool ok = false;
    std::string error;
    OdbxElement header;
    std::vector<OdbxLayer> layers;  // the CAD_LAYER_LIST order; features added by LYR_NAME
    std::vector<OdbxSymbol> symbols;
    bool hasProfile = false;
    std::vector<OdbxElement> profile;
    std::vector<OdbxElement> packages;
    std::vector<OdbxElement> pins;  // CAD_PIN of every package, with "PACKAGE" added
    std::vector<std::vector<OdbxElement>> pinOutlines;  // the contour elements of each pin's outline
    std::vector<OdbxElement> components;  // with "X" and "Y" of the LOCATION added
    std::vector<OdbxNet> logicalNets;  // points: the CAD_LNP elements
    std::vector<OdbxNet> physicalNets;  // points: the CAD_PNP elements
    std::vector<std::string> elementOrder;  // names of the elements at depth 1-5, in order

    const OdbxLayer* Layer(const std::string& name) const;
};

OdbxDocument CollectOdbx(const std::string& path);
OdbxDocument CollectOdbxText(const std::string& text);

}  // namespace pxtest
