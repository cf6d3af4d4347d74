#include "libs/odb/Quenby.h"

#include <atomic>

#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbSymbols.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"

namespace quenby {

namespace {

// The front end's callbacks: wiring, set before every parse and kept.
OdbMessageCallback g_message;
OdbProgressCallback g_progress;
OdbStepChooser g_chooser;
std::atomic<bool> g_initialised{false};

}  // namespace

const OdbMessageCallback& MessageCallback() { return g_message; }
const OdbProgressCallback& ProgressCallback() { return g_progress; }
const OdbStepChooser& StepChooser() { return g_chooser; }

}  // namespace quenby

using namespace quenby;

bool ParseODBFile(TList<pxdb::CPcbDomain*>& domains, const char* job, const char* step, bool layersOnly,
                  bool createComponents, bool sharing)
{
    if (!job || !*job)
        return false;
    COdbManager manager(job, createComponents, sharing);
    if (FolderExists(job))
        return ReadJobFolder(manager, domains, step, layersOnly);
    return ReadArchiveJob(manager, job, domains, step, layersOnly);
}

bool InitOdbDLL(APP_INFO*)
{
    g_initialised.store(true);
    return true;
}

int GetODBStepList(const char* jobFolder, TList<STRID>& steps)
{
    if (!jobFolder || !*jobFolder)
        return 0;
    COdbManager manager(jobFolder, true, true);
    COdbMatrixParser matrix(&manager, true);
    if (!matrix.OpenFile(JoinPath(jobFolder, "matrix/matrix").c_str(), true))
        return 0;
    manager.matrix = &matrix;
    bool componentFiles = false;
    if (!matrix.ReadMatrix(componentFiles))
        return 0;
    for (const auto& s : matrix.GetSteps())
        steps.AddTail(s->name);
    return steps.GetCount();
}

STRID ChooseStep(TList<STRID>& names)
{
    if (!StepChooser())
        return 0;
    std::vector<std::string> entries;
    for (auto it = names.GetFirst(); it; ++it) {
        const char* t = StringPtr(*it);
        entries.emplace_back(t ? t : "");
    }
    std::optional<int> chosen = StepChooser()(entries);
    if (!chosen || *chosen < 0 || *chosen >= (int)entries.size())
        return 0;
    return StringId(entries[(std::size_t)*chosen]);
}

void SetOdbProgressCallback(OdbProgressCallback callback) { g_progress = std::move(callback); }
void SetOdbMessageCallback(OdbMessageCallback callback) { g_message = std::move(callback); }
void SetOdbStepChooser(OdbStepChooser chooser) { g_chooser = std::move(chooser); }
