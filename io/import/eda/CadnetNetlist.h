#pragma once
// The CADnet netlist of an ODB++ step (steps/<step>/netlists/cadnet/netlist): its nets and their
// points, read aside so that a bad record leaves what the design holds untouched.
#include <string>
#include <string_view>
#include <vector>

struct CadnetPoint {
    int x = 0, y = 0;  // database units
    int side = 2;  // 1 top (T), 0 bottom (B), 2 any other word
    int size = 0;  // the pad radius, or its width when the radius is 0
};

struct CadnetNet {
    int serial = 0;
    std::string name;
    std::vector<CadnetPoint> points;
};

struct CadnetNetlist {
    bool metric = false;
    // The nets with points, in serial order ("$NONE$" and its points left out).
    std::vector<CadnetNet> nets;
    std::size_t PointCount() const;
};

// Reads a netlist file; false with the reader's message (in its own words) on failure, when
// the result is left empty.
bool ReadCadnetNetlist(const std::string& path, CadnetNetlist& out, std::string& error);
// The same from the file's bytes.
bool ReadCadnetNetlistText(std::string_view text, CadnetNetlist& out, std::string& error);
// "<job>/steps/<step>/netlists/cadnet/netlist"; empty without a step.
std::string CadnetNetlistPath(const std::string& jobFolder, const std::string& step);
