#pragma once
// IPC-2581 excerpt files of the navigator's stack-up tab: the design's requirement sets written
// as a document with nothing but them, and read back into the design's list.
#include <functional>
#include <string>
#include <vector>

namespace pxdb {
class CReqSet;
}

inline constexpr const char kIpc2581Namespace[] = "http://webstds.ipc.org/2581";
inline constexpr const char kXmlSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char kIpc2581SchemaLocation[] = "http://webstds.ipc.org/2581 http://webstds.ipc.org/2581/IPC-2581B1.xsd";

// Writes the requirement sets, in order, with their property names. False with the reason in
// *error when the file could not be made or written; an old file of that name is kept then.
bool WriteSpecExcerpt(const std::string& path, const std::vector<pxdb::CReqSet*>& specs, std::string* error);

enum class ExcerptClash { Overwrite, Skip };
// Asked for each read requirement set whose name the design's list has already.
using ExcerptClashAsk = std::function<ExcerptClash(const std::string& name)>;

// The requirement sets read from an excerpt (or any IPC-2581 file) merged into the design's
// list: a clash overwritten takes the old one's place and its references; the others go to the
// head of the list in the file's order. False, nothing changed, when the file could not be read.
// `added` gets the names that went to the head, `replaced` those that overwrote.
bool LoadSpecExcerpt(const std::string& path, const ExcerptClashAsk& ask, std::vector<std::string>* added = nullptr,
                     std::vector<std::string>* replaced = nullptr);

// The merge step alone: takes every requirement set of `loaded` (emptied) into the design's list.
void MergeLoadedSpecs(std::vector<pxdb::CReqSet*>& loaded, const ExcerptClashAsk& ask, std::vector<std::string>* added,
                      std::vector<std::string>* replaced);
