/*
 * Turns one design file into a domain in two stages: a reader parses the file, then an importer
 * converts what the reader holds, and the second stage runs only if the first succeeded. The
 * result is true only if both succeed.
 */
#include "libs/gencad/Ambery.h"

#include <atomic>

#include "core/StringTable.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "libs/gencad/MirrorFirstGuard.h"
#include "pxdb/DbBase.h"
#include "pxdb/Domain.h"

namespace {

// Source-format code of a design read from GenCAD.
constexpr int HOST_FORMAT_GENCAD = 1;

std::atomic<bool> g_initialised{false};

}  // namespace

bool ParseGenCADFile(TList<pxdb::CPcbDomain*>& domains, const char* path, bool share)
{
    // A null path is treated as an empty one, for the domain's name and for the reader alike.
    const char* name = path ? path : "";
    auto* domain = new pxdb::CPcbDomain(StringId(name));
    if (!domain->GetHostInfo())
        domain->SetHostInfo(new pxdb::CHostInfo);
    pxdb::VARIABLE format = pxdb::VARIABLE::Int(HOST_FORMAT_GENCAD);
    domain->GetHostInfo()->Do(pxdb::DoAction::Set, pxdb::PropId::HostFormat, format);
    domains.AddTail(domain);

    ambery::MirrorFirstGuard mirrorFirst;
    auto reader = std::make_unique<ambery::CGenCADReader>();
    auto importer = std::make_unique<ambery::CGenCADImporter>(share);
    bool ok = reader->ReadFile(domain, name);
    if (ok)
        ok = importer->Import(*reader, domain);
    // The importer goes before the reader it worked from, and both go while the guard is still in
    // force.
    importer.reset();
    reader.reset();
    return ok;
}

bool InitAmberyDLL(APP_INFO* info)
{
    // The core and the database initialise themselves when loaded: only the once-flag is left.
    (void)info;
    g_initialised.exchange(true);
    return true;
}
