/*
 * Turns one IPC-2581 file into design domains by settling on a step name and then running a single
 * XML pass, whose content handler collects the file and builds that step. The exported functions
 * are thin wrappers around a reader object that lives for one call. ParseFile settles the name and
 * RunPass does the parse, the build and the hand-over. A failure comes back as false, with its
 * reason written to the log of the first domain. The step chooser and the message reporter are
 * process-wide, so they have to be installed before the call that needs them.
 */
#include "libs/ipc2581/Mivvet.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "core/Log.h"
#include "core/StringTable.h"
#include "libs/ipc2581/ContentHandler.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "libs/ipc2581/StepScanner.h"
#include "platform/Clock.h"
#include "platform/xml/XmlReader.h"
#include "pxdb/Domain.h"

namespace {

std::atomic<bool> g_initialised{false};
MivvetStepChooser g_chooser;
MivvetMessageReporter g_reporter;

// The format must take exactly one unsigned value. Text beyond 95 characters is cut by snprintf,
// not written past the buffer.
std::string WithCode(const char* format, unsigned code)
{
    char text[96];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

}  // namespace

void SetMivvetStepChooser(MivvetStepChooser chooser) { g_chooser = std::move(chooser); }

void SetMivvetMessageReporter(MivvetMessageReporter reporter) { g_reporter = std::move(reporter); }

bool InitMivvetDLL(APP_INFO* info)
{
    // The core and the database initialise themselves when loaded: only the once-flag is left.
    (void)info;
    g_initialised.exchange(true);
    return true;
}

bool ParseOffspringFile(TList<pxdb::CPcbDomain*>& domains, const char* file, const char* step, bool stackupOnly,
                        bool reqSetsOnly, TList<pxdb::CReqSet*>* reqSets)
{
    Mivvet::CMivvet reader;
    const std::string path = file ? file : "";
    // Requirement sets only: no step is chosen, none is built.
    if (reqSetsOnly)
        step = "Dummy";
    // Any non-null name keeps ParseFile from scanning the file and asking the chooser.
    return reader.ParseFile(domains, path, step, stackupOnly, reqSetsOnly, reqSets);
}

namespace Mivvet {

void ReportWithoutDomain(const std::string& text)
{
    if (g_reporter)
        g_reporter(text);
    else
        LogMessage(LOG_WARNING, text);
}

// With no chooser installed the test ends before the call, so `chosen` keeps its preset value and
// the caller sees a Cancel.
bool ChooseStep(const std::vector<std::string>& steps, std::string& chosen)
{
    return g_chooser && g_chooser(steps, chosen);
}

CMivvet::CMivvet() = default;
CMivvet::~CMivvet() = default;

bool CMivvet::GetStepList(TList<pxdb::CPcbDomain*>& domains, const std::string& file, std::vector<std::string>& names,
                          bool stopAtFF)
{
    m_domains = &domains;
    m_file = file;
    for (std::string& n : ScanStepNames(file, stopAtFF))
        names.push_back(std::move(n));
    return true;
}

bool CMivvet::ParseFile(TList<pxdb::CPcbDomain*>& domains, const std::string& file, const char* step, bool stackupOnly,
                        bool reqSetsOnly, TList<pxdb::CReqSet*>* reqSets)
{
    m_domains = &domains;
    m_file = file;
    m_stackupOnly = stackupOnly;
    m_reqSetsOnly = reqSetsOnly;
    m_reqSets = reqSets;
    // A reader may be used for a second file, and an old reason must not be logged beside a new
    // failure.
    m_detail.clear();

    std::string name;
    if (step) {
        name = step;
    } else {
        const std::vector<std::string> names = ScanStepNames(file);
        if (names.size() > 1) {
            // On Cancel this preset is dropped: `name` stays empty and the call ends in the
            // missing-name error below, as it does for a file without steps.
            std::string chosen = names.front();
            if (ChooseStep(names, chosen))
                name = WithoutPanelMark(chosen);
        } else if (names.size() == 1) {
            // The scan marks panels for display, while the build needs the bare name: "A [panel]"
            // becomes "A".
            name = WithoutPanelMark(names.front());
        }
    }
    std::string error;
    if (name.empty())
        error = "No Step name specfied.";
    else if (RunPass(file, name, error))
        return true;

    // The reason needs a domain to be logged in, so an empty list gets a new one, which the caller
    // then owns like the others.
    pxdb::CPcbDomain* first = domains.IsEmpty() ? nullptr : domains.GetHead()->value;
    if (!first) {
        first = new pxdb::CPcbDomain(0);
        first->SetHostInfo(new pxdb::CHostInfo);
        SetProp(first->GetHostInfo(), 75, pxdb::VARIABLE::Int(6));
        domains.AddTail(first);
    }
    first->AddLogEntry(StringId(error + FormatCurrentTime(" - (%H:%M:%S)")));
    // Filled only when the file could not be read; a missing name or a failed build leaves it
    // empty.
    if (!m_detail.empty())
        first->AddLogEntry(StringId(m_detail));
    return false;
}

bool CMivvet::RunPass(const std::string& file, const std::string& step, std::string& error)
{
    auto handler = std::make_unique<CSAXContentHandler>(m_domains);
    handler->SetStackupOnly(m_stackupOnly);
    handler->SetReqSetsOnly(m_reqSetsOnly);
    const pxxml::XmlResult result = pxxml::ParseXmlFile(file, *handler);
    if (result.noParser) {
        error = WithCode("\nCould not create XML reader:  Error %08X\n\n", result.code);
        return false;
    }
    // Tells an intended early end, as after the stack-up, from a parse that broke off.
    const bool finished = handler->IsFinished();
    std::string build;
    if (m_stackupOnly && finished)
        build = "StackupOnly";
    else if (!m_reqSetsOnly)
        build = step;
    else if (finished)
        build = "SpecsOnly";
    else
        build = step;
    const bool built = handler->BuildStepByName(build);
    // A false from the build is not an error by itself; the handler must also say that the build
    // failed.
    const bool buildFailed = !built && handler->HasBuildFailed();
    // Runs before the results are judged, so what was read reaches the caller even when the build
    // or the parse failed. It must come before the handler is destroyed.
    if (!m_domains->IsEmpty()) {
        if (m_reqSetsOnly && finished) {
            if (m_reqSets)
                handler->HandReqSetsTo(*m_reqSets);
        } else {
            handler->HandOverTo(m_domains->GetHead()->value);
        }
    }
    handler.reset();
    if (buildFailed) {
        error = "The step " + step + " could not be built: see the log.";
        return false;
    }
    // A stack-up pass stops the parser on purpose: `stopped` is true there, but `finished` makes
    // it a success.
    if ((result.ok && !result.stopped) || finished)
        return true;
    // When the handler stopped the parse, the parser's own code is not used and kEventFailed is
    // reported in its place.
    const unsigned code = result.stopped ? kEventFailed : result.code;
    error = WithCode("\nCould not read XML file:  Error %08X\n\n", code);
    m_detail = result.stopped ? std::string("an element could not be read") : pxxml::DescribeFailure(result);
    return false;
}

}  // namespace Mivvet
