/*
 * Holds the state shared while a design file is read or written: the layer table in use, its kept
 * text, the string table and the file lock. Calls for apertures, kept text and, unless
 * versionSource is set, the file version go through m_table, so they follow whichever table was
 * adopted last. Small lookups also map source format codes and reserved string numbers to names.
 */
#include "io/native/DesignContext.h"

#include "netlist/external/ExternalNets.h"

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/AsciiText.h"
#include "layers/LayerTable.h"
#include "model/UserProp.h"

namespace {

const char* const kSourceNames[] = {"N/A", "GenCAD", "GenCAM", "PADS ASCII", "ODB++", "ODB(X)", "IPC-2581"};

const char* const kReservedNames[kReservedStringCount] = {
    "$$UID", "$$UD", "$$EXNET_PADSIZE", "$$EXNET_LAYER", "$$HCHID", "$$HCUID", "$$HCTOOLNUMBER", "$$EXNET_UNIQID",
};

}  // namespace

int SourceFormatFromName(std::string_view name)
{
    // Starts at 1, so "N/A" is never matched and gives kSourceNone like an unknown name.
    for (int code = 1; code <= kSourceIpc2581; ++code)
        if (SameNoCase(name, kSourceNames[code]))
            return code;
    return kSourceNone;
}

const char* SourceFormatName(int code)
{
    return code >= 0 && code <= kSourceIpc2581 ? kSourceNames[code] : kSourceNames[0];
}

const char* ReservedStringName(int entry)
{
    // Entries count from 1: entry 1 gives "$$UID", and entry 0 gives null.
    return entry >= 1 && entry <= kReservedStringCount ? kReservedNames[entry - 1] : nullptr;
}

CDesignFileContext::CDesignFileContext(CLayerTable* table) : m_table(table ? table : GetLayerTable()) {}

CDesignFileContext::~CDesignFileContext() = default;

void CDesignFileContext::AdoptTable(std::unique_ptr<CLayerTable> table)
{
    if (!table)
        return;
    // The raw pointer is taken before the move empties table.
    m_table = table.get();
    m_ownedTable = std::move(table);
}

void CDesignFileContext::AdoptApertures(std::unique_ptr<CApertureList> list) { m_ownedApertures = std::move(list); }

CApertureList* CDesignFileContext::Apertures() const { return m_table->GetApertureList(); }

unsigned CDesignFileContext::GetFileVersionMajor() const
{
    return static_cast<unsigned>((versionSource ? versionSource : m_table)->versionMajor);
}
unsigned CDesignFileContext::GetFileVersionMinor() const
{
    return static_cast<unsigned>((versionSource ? versionSource : m_table)->versionMinor);
}

void CDesignFileContext::SetProducerName(std::string_view text) { m_producer.assign(text.substr(0, kProducerNameMax)); }

const std::string* CDesignFileContext::StringEntry(long n) const
{
    // Testing n < 1 first keeps a negative n from becoming a huge index in the cast.
    if (n < 1 || static_cast<std::size_t>(n) > strings.size())
        return nullptr;
    return &strings[static_cast<std::size_t>(n - 1)];
}

bool CDesignFileContext::AcquireLock(std::string_view designPath, std::string& message)
{
    // Without lock files this succeeds with no lock taken, so IsLockHeld() still returns false.
    if (!GetEnvironment().UsingLockFiles) {
        readOnly = false;
        message.clear();
        return true;
    }
    readOnly = !m_lock.Acquire(designPath, message);
    return !readOnly;
}

void CDesignFileContext::ReleaseLock(bool log)
{
    // The IsHeld test still releases a lock taken before UsingLockFiles was switched off.
    if (GetEnvironment().UsingLockFiles || m_lock.IsHeld())
        m_lock.Release(log);
}

bool CDesignFileContext::IsLockHeld() const { return GetEnvironment().UsingLockFiles && !readOnly && m_lock.IsHeld(); }

CDesignKeptText& CDesignFileContext::Kept()
{
    if (!m_table->keptText)
        m_table->keptText = std::make_shared<CDesignKeptText>();
    return *m_table->keptText;
}

CPropertyList& CDesignFileContext::LayerProperties(int index)
{
    // The slot must be a reference, so that the new list stays in the kept text.
    auto& slot = Kept().layerProperties[index];
    if (!slot)
        slot = std::make_unique<CPropertyList>();
    return *slot;
}
