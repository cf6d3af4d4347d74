#include "pxdb/Bom.h"

#include <cctype>

#include "core/Log.h"
#include "core/Session.h"

namespace pxdb {

namespace {
// Items are numbered through the run; a session reset starts again at 1.
unsigned NextItemId()
{
    static CSessionCounter counter(SessionTier::Core, "pxdb.bomItemId");
    return (unsigned)counter.Next();
}
}  // namespace

CBomItemInstance::~CBomItemInstance() = default;

void CBomItemCharacteristic::Free(CBomItemCharacteristic* c)
{
    if (!c)
        return;
    switch (c->m_layout) {
    case Layout::Measured:
        delete static_cast<CBomItemMeasuredCharacteristic*>(c);
        break;
    case Layout::Ranged:
        delete static_cast<CBomItemRangedCharacteristic*>(c);
        break;
    case Layout::Enumerated:
        delete static_cast<CBomItemEnumeratedCharacteristic*>(c);
        break;
    case Layout::Textual:
        delete static_cast<CBomItemTextualCharacteristic*>(c);
        break;
    case Layout::Plain:
        delete c;
        break;
    }
}

CBomItem::CBomItem(STRID oem, STRID quantity, int numberIO, STRID category, STRID internalPartNumber, STRID description,
                   STRID compClass)
    : m_oemDesignNumberRef(oem), m_quantity(quantity), m_numberIO(numberIO), m_category(category),
      m_internalPartNumber(internalPartNumber), m_description(description), m_compClass(compClass),
      m_uniqId(NextItemId())
{}

CBomItem::CBomItem(const CBomItem& o)
    : m_oemDesignNumberRef(o.m_oemDesignNumberRef), m_quantity(o.m_quantity), m_numberIO(o.m_numberIO),
      m_category(o.m_category), m_internalPartNumber(o.m_internalPartNumber), m_description(o.m_description),
      m_compClass(o.m_compClass), m_value(o.m_value), m_tolerance(o.m_tolerance), m_packageRef(o.m_packageRef),
      m_device(o.m_device), m_characteristics(o.m_characteristics), m_refDes(o.m_refDes), m_uniqId(o.m_uniqId),
      m_owns(false)
{}

CBomItem& CBomItem::operator=(const CBomItem& o)
{
    if (this != &o) {
        Release();
        m_oemDesignNumberRef = o.m_oemDesignNumberRef;
        m_quantity = o.m_quantity;
        m_numberIO = o.m_numberIO;
        m_category = o.m_category;
        m_internalPartNumber = o.m_internalPartNumber;
        m_description = o.m_description;
        m_compClass = o.m_compClass;
        m_value = o.m_value;
        m_tolerance = o.m_tolerance;
        m_packageRef = o.m_packageRef;
        m_device = o.m_device;
        m_characteristics = o.m_characteristics;
        m_refDes = o.m_refDes;
        m_uniqId = o.m_uniqId;
        m_owns = false;
    }
    return *this;
}

CBomItem::~CBomItem() { Release(); }

void CBomItem::Release()
{
    if (m_owns) {
        for (CBomItemInstance* r : m_refDes)
            delete r;
        for (CBomItemCharacteristic* c : m_characteristics)
            CBomItemCharacteristic::Free(c);
    }
    m_refDes.DeleteAll();
    m_characteristics.DeleteAll();
}

void CBomItem::AddCharacteristic(CBomItemCharacteristic* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_characteristics.AddTail(c);
}

void CBomItem::AddRefDes(CBomItemInstance* r)
{
    if (!r) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_refDes.AddTail(r);
}

CBom::CBom(const CBom& o)
    : m_assembly(o.m_assembly), m_revision(o.m_revision), m_affecting(o.m_affecting), m_stepRefs(o.m_stepRefs),
      m_items(o.m_items), m_name(o.m_name), m_owns(false)
{}

CBom& CBom::operator=(const CBom& o)
{
    if (this != &o) {
        Release();
        m_assembly = o.m_assembly;
        m_revision = o.m_revision;
        m_affecting = o.m_affecting;
        m_stepRefs = o.m_stepRefs;
        m_items = o.m_items;
        m_name = o.m_name;
        m_owns = false;
    }
    return *this;
}

CBom::~CBom() { Release(); }

void CBom::Release()
{
    if (m_owns)
        for (CBomItem* i : m_items)
            delete i;
    m_items.DeleteAll();
}

void CBom::AddItem(CBomItem* item)
{
    if (!item) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_items.AddTail(item);
}

BomAttribute& FindOrAddAttribute(BomAttributes& attributes, STRID name)
{
    for (BomAttribute& a : attributes)
        if (a.name == name)
            return a;
    BomAttribute& a = attributes.emplace_back();
    a.name = name;
    a.text.reserve(BomAttribute::INLINE_SIZE);
    return a;
}

bool IsTrueText(const char* text)
{
    if (!text)
        return false;
    static const char kTrue[] = "TRUE";
    for (int i = 0; i < 4; ++i)
        if (std::toupper((unsigned char)text[i]) != kTrue[i])
            return false;
    return text[4] == '\0';
}

}  // namespace pxdb
