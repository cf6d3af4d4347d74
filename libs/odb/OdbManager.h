#pragma once
// The job manager: where messages go, the error count, the job's symbols and the numbering of
// d-codes and drill tools; the unpacking of an archive into a folder of its own.
#include <memory>
#include <string>
#include <vector>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "libs/odb/Quenby.h"
#include "pxdb/DbBase.h"

namespace pxdb {
class CPcbDomain;
class CAperture;
class CLineContext;
class CContext;
class CFillContext;
}  // namespace pxdb

namespace quenby {

class COdbMatrixParser;

class COdbManager : public CoreBase {
public:
    static constexpr int MAX_ERRORS = 100;

    COdbManager(const std::string& jobFolder, bool createComponents, bool sharing);
    ~COdbManager() override;
    COdbManager(const COdbManager&) = delete;
    COdbManager& operator=(const COdbManager&) = delete;
    const char* GetClassName() const override { return "COdbManager"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    void ReportError(const std::string& message, bool warning);
    void ReportParseError(STRID file, int line, const std::string& message, const pxdb::VARIABLE* token, bool warning);
    void SetDomain(pxdb::CPcbDomain* domain);
    pxdb::CPcbDomain* GetDomain() const { return m_domain; }
    void AddAperture(pxdb::CAperture* aperture);
    pxdb::CAperture* FindAperture(STRID name) const;
    const std::vector<pxdb::CAperture*>& GetSymbols() const { return m_symbols; }
    STRID GetJobName() const;

    const std::string& GetJobFolder() const { return m_jobFolder; }
    void SetJobFolder(const std::string& folder) { m_jobFolder = folder; }
    // A path below the job folder ("steps/pcb/stephdr"), each component found without regard
    // to case when the exact name is missing; the exact join when nothing matches.
    std::string JobPath(const std::string& relative) const;

    // Objects the readers made that no domain holds yet (symbols and what they are built of);
    // freed with the manager.
    template <class T>
    T* Keep(T* obj)
    {
        m_pool.emplace_back(obj);
        return obj;
    }

    // Progress of the reading (the status window's part).
    bool HasStatus() const { return m_status; }
    void SetStatus(bool on) { m_status = on; }
    void StatusText(const std::string& text);
    void StatusRange(int low, int high);
    void StatusPos(int pos);
    void StatusStep();

    // The solid fill of surfaces drawn inside symbols (made on first use).
    pxdb::CFillContext* DefaultFill();
    // Contexts made for symbols, shared by equal settings.
    std::vector<pxdb::CLineContext*> lineContexts;
    std::vector<pxdb::CContext*> drawingContexts;

    int errorCount = 0;
    // Items the reading left out or put elsewhere than the job says, each said in a warning.
    int losses = 0;
    int symbolCount = 0;
    int nextDCode = 10;
    int nextDrillTool = 1;
    COdbMatrixParser* matrix = nullptr;
    bool createComponents = true;
    bool sharing = true;

private:
    pxdb::CPcbDomain* m_domain = nullptr;
    std::string m_jobFolder;
    std::vector<pxdb::CAperture*> m_symbols;
    std::vector<std::unique_ptr<CoreBase>> m_pool;
    pxdb::CFillContext* m_fill = nullptr;
    bool m_status = false;
    int m_low = 0, m_high = 100, m_pos = 0;
};

// Unpacks the archive into a new folder of this run and reads the job found there (the folder
// itself when it holds matrix/matrix, else its first subfolder); the folder goes on every exit.
bool ReadArchiveJob(COdbManager& manager, const std::string& archive, TList<pxdb::CPcbDomain*>& domains,
                    const char* step, bool layersOnly);
// Reads a job folder (the status, the matrix, the font, the steps).
bool ReadJobFolder(COdbManager& manager, TList<pxdb::CPcbDomain*>& domains, const char* step, bool layersOnly);

// Makes a new unpack folder under the session folder and remembers it for DeleteDirectory.
std::string MakeJobTempFolder();
// Whether the folder was made by MakeJobTempFolder in this run and is still there.
bool IsJobTempFolder(const std::string& folder);
// Removes the unpack folders that runs which were killed left in the session folder (their lock
// is free); one of this run or of a run still going stays.
void RemoveKilledJobFolders();

// The callbacks the front end set.
const OdbMessageCallback& MessageCallback();
const OdbProgressCallback& ProgressCallback();
const OdbStepChooser& StepChooser();
// A name that may become a path component: not "..", no '/', '\\' or control character.
bool IsSafeJobName(const char* name);

}  // namespace quenby
