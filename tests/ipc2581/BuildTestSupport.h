#pragma once
// A collecting pass over text in memory with dictionary primitives registered first, and the
// build of one of its steps; the domain's objects by class.
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Ipc2581TestSupport.h"
#include "libs/ipc2581/ContentHandler.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

namespace ipctest {

// A document of the given revision ("" for none) around CadData content, in millimetres.
inline std::string RevDoc(const std::string& revision, const std::string& cadData, const std::string& root = "")
{
    const std::string rev = revision.empty() ? "" : " revision=\"" + revision + "\"";
    return "<?xml version=\"1.0\"?>\n<IPC-2581" + rev + "><Content/><Ecad><CadHeader units=\"MILLIMETER\"/><CadData>" +
        cadData + "</CadData></Ecad>" + root + "</IPC-2581>\n";
}

struct Built {
    Domains domains;
    std::unique_ptr<Mivvet::CSAXContentHandler> handler;
    pxxml::XmlResult result;
    // Children of shapes registered in the dictionary (the reader frees only the shapes).
    std::vector<std::unique_ptr<pxdb::CDbObj>> keep;

    explicit Built(const std::string& text, const std::function<void(Built&)>& before = {})
    {
        handler = std::make_unique<Mivvet::CSAXContentHandler>(&domains.list);
        if (before)
            before(*this);
        result = pxxml::ParseXmlBuffer(text, *handler);
    }
    ~Built() { handler.reset(); }
    Mivvet::CSAXContentHandler& h() { return *handler; }
    bool Build(const char* step) { return handler->BuildStepByName(step); }
    pxdb::CPcbDomain* d(int i = 0) { return domains[i]; }

    // A round primitive in the dictionary under `id`.
    pxdb::CAperture* Circle(const char* id, int diameter)
    {
        auto* p = new pxdb::CPrimitive(0);
        Mivvet::SetPrimitiveShape(p, 0);  // as the reader makes a Circle
        Mivvet::SetProp(p, 202, pxdb::VARIABLE::Int(diameter));
        Mivvet::SetProp(p, 72, pxdb::VARIABLE::Int(diameter));
        return handler->FindOrAddPrimitiveAperture(StringId(id), 1, p);
    }
    // A primitive of the database's shape code `shape` and sizes w, h under `id`.
    pxdb::CAperture* Rect(const char* id, int shape, int w, int h)
    {
        auto* p = new pxdb::CPrimitive(0);
        Mivvet::SetProp(p, 173, pxdb::VARIABLE::Int(shape));
        Mivvet::SetProp(p, 202, pxdb::VARIABLE::Int(w));
        Mivvet::SetProp(p, 72, pxdb::VARIABLE::Int(h));
        return handler->FindOrAddPrimitiveAperture(StringId(id), 1, p);
    }
    // A shape holding one round primitive under `id` (0: an unnamed shape).
    pxdb::CAperture* Shape(const char* id, int diameter)
    {
        auto* s = new pxdb::CShape(0);
        auto* p = new pxdb::CPrimitive(0);
        Mivvet::SetProp(p, 202, pxdb::VARIABLE::Int(diameter));
        keep.emplace_back(p);
        s->AddChild(p);
        pxdb::CAperture* ap = handler->FindOrAddPrimitiveAperture(id ? StringId(id) : 0, 3, s);
        if (!id)
            s->SetName(0);
        return ap;
    }
};

template <class T>
std::vector<T*> ObjectsOf(pxdb::CPcbDomain* d)
{
    std::vector<T*> out;
    pxdb::CFilteredIter it(d);
    for (it(); it.Get(); ++it)
        if (auto* o = dynamic_cast<T*>(it.Get()); o && typeid(*o) == typeid(T))
            out.push_back(o);
    return out;
}

template <class T>
T* NamedObject(pxdb::CPcbDomain* d, const char* name)
{
    for (T* o : ObjectsOf<T>(d))
        if (o->GetName() && std::string(StringPtr(o->GetName())) == name)
            return o;
    return nullptr;
}

inline bool HasLog(pxdb::CPcbDomain* d, const std::string& text)
{
    for (const std::string& s : LogOf(d))
        if (s == text)
            return true;
    return false;
}

// A context as the content handler gives a child of the step's element.
inline Mivvet::CHandlerContext StepContext(Mivvet::CSAXContentHandler& h, Mivvet::COffspringStep* step,
                                           Mivvet::CElementHandler* parent = nullptr)
{
    Mivvet::CHandlerContext c;
    c.owner = &h;
    c.step = step;
    c.parent = parent;
    c.unit = 3;
    return c;
}

}  // namespace ipctest
