#pragma once
// The CADnet netlist of an ODB++ step (steps/<step>/netlists/cadnet/netlist): its nets and their
// points, read aside so that a bad record leaves what the design holds untouched.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CadnetPoint {
    int x = 0, y = 0;  // database units
    int side = 2;  // 1 top (T), 0 bottom (B), 2 any other word
    int size = 0;  // the pad radius, or its width when the radius is 0
    int height = 0;  // the pad's height when the radius is 0 and it is no square, else 0
    int shape = 0;  // aperture shape code: round with a radius, else square or rectangle
    // The record's mask word: 1 e(xposed), 2 p (covered primary), 3 s (covered secondary),
    // 4 c (covered); 4 when the record has none.
    int exposure = 4;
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
// "<job>/steps/<step>/netlists/cadnet/netlist", its names found without regard to case; empty
// without a step.
std::string CadnetNetlistPath(const std::string& jobFolder, const std::string& step);

class CLayerTable;
class CExternalNets;

// The netlist's nets as external nets of the design (its copper layers, the bottom layer at import
// index 2): T top, B bottom, any other side through. The points keep the netlist's sizes, shapes
// and mask exposures.
std::unique_ptr<CExternalNets> MakeCadnetExternalNets(const CadnetNetlist& netlist, CLayerTable& table);

// Command 1863 and the ODB++ imports: the step's CADnet netlist read aside and, only when the
// whole file was read, made the design's external nets on the External Net layer. Without a job
// the file-or-folder dialog asks for one; without a step the job's only step is taken, or the
// step chooser asks. An archive is unpacked for the read and removed again. False, the design's
// nets untouched, on any failure (its reason in a box and the log).
bool ImportODBCadnetNetlist(CLayerTable& table, const std::string& job, const std::string& step);
// Command 1863's question: the job, through the file-or-folder dialog; nothing for Cancel, and
// nothing asked when the design has no layer for external nets (said in the log).
std::optional<std::string> ChooseOdbCadnetJob(CLayerTable& table);
// The netlist path of a job and step; without a step the job's only one, or the chooser's
// choice; empty when there is none.
std::string GetCadnetNetlistPath(const std::string& jobFolder, const std::string& step);
