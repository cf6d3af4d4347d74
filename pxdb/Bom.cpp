#include "pxdb/Bom.h"

#include <cctype>
#include <utility>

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

CBomItemCharacteristic* CBomItemCharacteristic::Clone(const CBomItemCharacteristic* c)
{
    if (!c)
        return nullptr;
    switch (c->m_layout) {
    case Layout::Measured:
        return new CBomItemMeasuredCharacteristic(*static_cast<const CBomItemMeasuredCharacteristic*>(c));
    case Layout::Ranged:
        return new CBomItemRangedCharacteristic(*static_cast<const CBomItemRangedCharacteristic*>(c));
    case Layout::Enumerated:
        return new CBomItemEnumeratedCharacteristic(*static_cast<const CBomItemEnumeratedCharacteristic*>(c));
    case Layout::Textual:
        return new CBomItemTextualCharacteristic(*static_cast<const CBomItemTextualCharacteristic*>(c));
    case Layout::Plain:
        break;
    }
    return new CBomItemCharacteristic(*c);
}

CBomItem::CBomItem(STRID oem, STRID quantity, int numberIO, STRID category, STRID internalPartNumber, STRID description,
                   STRID compClass)
    : m_oemDesignNumberRef(oem), m_quantity(quantity), m_numberIO(numberIO), m_category(category),
      m_internalPartNumber(internalPartNumber), m_description(description), m_compClass(compClass),
      m_uniqId(NextItemId())
{}

void CBomItem::CopyFields(const CBomItem& o)
{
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
    m_uniqId = o.m_uniqId;
}

CBomItem::CBomItem(const CBomItem& o)
{
    CopyFields(o);
    for (const CBomItemCharacteristic* c : o.m_characteristics)
        m_characteristics.AddTail(CBomItemCharacteristic::Clone(c));
    for (const CBomItemInstance* r : o.m_refDes)
        m_refDes.AddTail(new CBomItemInstance(*r));
}

CBomItem& CBomItem::operator=(const CBomItem& o)
{
    if (this != &o) {
        CBomItem copy(o);
        *this = std::move(copy);
    }
    return *this;
}

CBomItem::CBomItem(CBomItem&& o) noexcept
{
    CopyFields(o);
    m_characteristics.Swap(o.m_characteristics);
    m_refDes.Swap(o.m_refDes);
}

CBomItem& CBomItem::operator=(CBomItem&& o) noexcept
{
    if (this != &o) {
        Release();
        CopyFields(o);
        m_characteristics.Swap(o.m_characteristics);
        m_refDes.Swap(o.m_refDes);
    }
    return *this;
}

CBomItem::~CBomItem() { Release(); }

void CBomItem::Release()
{
    for (CBomItemInstance* r : m_refDes)
        delete r;
    for (CBomItemCharacteristic* c : m_characteristics)
        CBomItemCharacteristic::Free(c);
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
      m_name(o.m_name)
{
    for (const CBomItem* i : o.m_items)
        m_items.AddTail(new CBomItem(*i));
}

CBom& CBom::operator=(const CBom& o)
{
    if (this != &o) {
        CBom copy(o);
        *this = std::move(copy);
    }
    return *this;
}

CBom::CBom(CBom&& o) noexcept
    : m_assembly(o.m_assembly), m_revision(o.m_revision), m_affecting(o.m_affecting), m_name(o.m_name)
{
    m_stepRefs.Swap(o.m_stepRefs);
    m_items.Swap(o.m_items);
}

CBom& CBom::operator=(CBom&& o) noexcept
{
    if (this != &o) {
        Release();
        m_assembly = o.m_assembly;
        m_revision = o.m_revision;
        m_affecting = o.m_affecting;
        m_name = o.m_name;
        m_stepRefs.DeleteAll();
        m_stepRefs.Swap(o.m_stepRefs);
        m_items.Swap(o.m_items);
    }
    return *this;
}

CBom::~CBom() { Release(); }

void CBom::Release()
{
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
