#pragma once
// The IPC-2581 reader library: one IPC-2581 file into design domains (the chosen step and the
// steps it repeats), or only its stack-up, or only its requirement sets.
#include <functional>
#include <string>
#include <vector>

#include "core/TList.h"
#include "libs/ipc2581/MivvetApi.h"

namespace pxdb {
class CPcbDomain;
class CReqSet;
}  // namespace pxdb

// The host's application information; the library only passes it on.
struct APP_INFO;

// Reads the file. Design import: step named or null (the file's steps are then scanned and, when
// there are several, the step chooser asks). Stack-up only: the parse stops at the end of the
// first Stackup. Requirement sets only: it stops at the end of CadHeader and `reqSets` (required)
// is refilled; no step is asked for. The domains appended to the list, their stack-up and
// requirement sets belong to the caller. False when no pass ran or it failed: the reason is then
// in the first domain's log (a domain is made when the list is empty).
MIVVET_API bool ParseOffspringFile(TList<pxdb::CPcbDomain*>& domains, const char* file, const char* step,
                                   bool stackupOnly, bool reqSetsOnly, TList<pxdb::CReqSet*>* reqSets);

// For hosts that did not initialise the core and the database themselves; later calls do
// nothing. Always true.
MIVVET_API bool InitMivvetDLL(APP_INFO* info);

// Asked when a file holds several steps and the caller named none: the step texts in file order
// (a panel's with " [panel]"), `chosen` preset to the first. True with `chosen` set for OK, false
// for Cancel. Without a chooser the answer is Cancel.
using MivvetStepChooser = std::function<bool(const std::vector<std::string>& steps, std::string& chosen)>;
// Gets what the reader reports while no domain is there to log it.
using MivvetMessageReporter = std::function<void(const std::string& text)>;
// Installed once by the program's composition root; an empty function removes it.
MIVVET_API void SetMivvetStepChooser(MivvetStepChooser chooser);
MIVVET_API void SetMivvetMessageReporter(MivvetMessageReporter reporter);

namespace Mivvet {

// The reader of one call.
class MIVVET_API CMivvet {
public:
    CMivvet();
    ~CMivvet();
    CMivvet(const CMivvet&) = delete;
    CMivvet& operator=(const CMivvet&) = delete;

    // Chooses the step and runs the pass (see ParseOffspringFile).
    bool ParseFile(TList<pxdb::CPcbDomain*>& domains, const std::string& file, const char* step, bool stackupOnly,
                   bool reqSetsOnly, TList<pxdb::CReqSet*>* reqSets);
    // Appends the step names the byte scan finds (a panel's with " [panel]"); always true.
    // `stopAtFF`: a byte 0xFF ends the scan as the end of the file does.
    bool GetStepList(TList<pxdb::CPcbDomain*>& domains, const std::string& file, std::vector<std::string>& names,
                     bool stopAtFF = false);

protected:
    // One XML pass and the build of the step; false with `error` set when it failed.
    bool RunPass(const std::string& file, const std::string& step, std::string& error);

private:
    TList<pxdb::CPcbDomain*>* m_domains = nullptr;
    std::string m_file;
    bool m_stackupOnly = false;
    bool m_reqSetsOnly = false;
    TList<pxdb::CReqSet*>* m_reqSets = nullptr;
    std::string m_detail;  // the parser's reason, line and column of a failed pass
};

}  // namespace Mivvet
