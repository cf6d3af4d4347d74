/*
 * Runs text through the reader and then the importer, and offers lookups by class, name and layer
 * in the domain that results. The steps happen in the constructor of Imported, so a test only has
 * to check ok before it looks further.
 */
#pragma once
// Importing GenCAD text from memory (lengths in database units) and looking into the domain.
#include <string>
#include <vector>

#include "GenCADTestSupport.h"
#include "core/Session.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/MirrorFirstGuard.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Props.h"

namespace gencadtest {

// One unit of the text is one database unit.
inline const std::string kDbUnits = "$HEADER\nGENCAD 1.4\nUNITS USER 2540000\n$ENDHEADER\n";

struct Imported {
    Read read;
    ambery::CGenCADImporter importer;
    bool ok = false;

    // The header put in front takes four lines, which count in logged line numbers. The guard must
    // live until Import returns, and a failed read skips the import altogether.
    explicit Imported(const std::string& text, bool share = true) : read(kDbUnits + text), importer(share)
    {
        ambery::MirrorFirstGuard mirrorFirst;
        ok = read.ok && importer.Import(*read.reader, read.domain.get());
    }
    pxdb::CPcbDomain* domain() const { return read.domain.get(); }
    std::vector<std::string> log() const { return read.log(); }

    // The cast is unchecked: T has to fit the class asked for.
    template <class T = pxdb::CDbBase>
    std::vector<T*> All(pxdb::DbClass cls) const
    {
        std::vector<T*> out;
        pxdb::CLinearFilter it(domain(), cls);
        for (it.Rewind(); ++it;)
            out.push_back(static_cast<T*>(it.Get()));
        return out;
    }
    // Gives the first object with that name, or null.
    template <class T = pxdb::CDbBase>
    T* Named(pxdb::DbClass cls, const std::string& name) const
    {
        for (T* o : All<T>(cls))
            if (StringPtr(o->GetName()) == name)
                return o;
        return nullptr;
    }
    std::vector<std::string> Names(pxdb::DbClass cls) const
    {
        std::vector<std::string> out;
        for (pxdb::CDbBase* o : All(cls))
            out.push_back(StringPtr(o->GetName()));
        return out;
    }
    std::vector<std::string> LayerNames() const
    {
        std::vector<std::string> out;
        // Domain layers are numbered from 1.
        for (int n = 1; n <= domain()->GetLayerCount(); ++n)
            out.push_back(StringPtr(domain()->GetLayer(n)->GetName()));
        return out;
    }
    int LayerOf(const std::string& name) const { return domain()->FindLayerIdx(StringId(name)); }
};

// A null object or a missing list gives null, like a missing property.
inline const pxdb::CUserProp* UserProp(const pxdb::CNamedEntity* obj, const char* name)
{
    const pxdb::CPropertyList* list = obj ? obj->GetUserPropList() : nullptr;
    return list ? list->FindProp(StringId(name)) : nullptr;
}

}  // namespace gencadtest
