// The body of the design file's external-net section: a header line, then per net its E record,
// point records (P1, P1A, P2), S1 segments and polygon blocks; older record forms still read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CExternalNets;
class CExternalNet;
class CExternalNetPt;

// Gives the next line without its line end; false at the end of the file.
using ExNetLineSource = std::function<bool(std::string&)>;

// The section body for the nets (nothing when the design has no External Net layer), each line
// ended by a line feed.
std::string WriteExternalNetData(const CExternalNets& nets, bool hasLayer);
// Reads the body up to and including "$End"; true when it ended with "$End" or with the end of
// the file, false at a malformed record (what was read before it stays in the nets).
bool ReadExternalNetData(CExternalNets& nets, const ExNetLineSource& next);

// The fields of a record line: a field that opens with a quote runs to its matching quote
// (escapes undone), any other to the next blank.
std::vector<std::string> SplitRecordFields(std::string_view line);

// A P2 record's text C: "NET_SHORT = A:B:C" adds a legal short at the point; true when it did.
bool TakeLegalShortText(CExternalNets& nets, CExternalNetPt& pt);
