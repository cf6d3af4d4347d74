// Bills of materials: Bom with its header, step references, items, reference designators and
// characteristics; and their hand-over to the built domains.
#include <algorithm>
#include <strings.h>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/Numbers.h"

namespace Mivvet {
namespace {

// Revisions B and B1 (and what reads as B1) name some attributes differently.
bool BomRevisionB(const CSAXContentHandler& h) { return h.GetRevision() == 2 || h.GetRevision() == 3; }

// An empty text has no name id.
STRID BomId(const char* text) { return text && *text ? StringId(text) : 0; }

}  // namespace

// The bill is registered at once, before any child is read, and the child handlers fill it through
// GetBom. The content handler frees it at the end unless AttachBoms gave it to a domain.
CBOMElementHandler::CBOMElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_bom = new pxdb::CBom(BomId(Text(N.a_name)));
    Owner().AddBom(m_bom);
}

// Only the two known children get a handler; the content of others goes by unread. Returning false
// here would make the whole parse fail, so an unknown child still returns true.
bool CBOMElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_BomHeader)
        PushChild<CBOMHeaderElementHandler>();
    else if (e == N.e_BomItem)
        PushChild<CBOMItemElementHandler>();
    return true;
}

// The cast gives null when the header does not sit directly under a Bom handler, and the callers
// check for that.
pxdb::CBom* CBOMHeaderElementHandler::GetBom() const
{
    auto* bom = dynamic_cast<CBOMElementHandler*>(m_ctx.parent);
    return bom ? bom->GetBom() : nullptr;
}

CBOMHeaderElementHandler::CBOMHeaderElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    pxdb::CBom* bom = GetBom();
    if (!bom) {
        TRELIS_LOG_ASSUME();
        return;
    }
    bom->SetAssembly(BomId(Text(N.a_assembly)));
    bom->SetRevision(BomId(Text(N.a_revision)));
    bom->SetAffecting(Truth(N.a_affecting));
    // Revisions B and B1 leave the steps to StepRef children. The others name one step in an
    // attribute, stepListRef being tried only when stepRef is empty. StepRef children are accepted
    // for these as well and add to the attribute's step.
    if (!BomRevisionB(Owner())) {
        STRID ref = BomId(Text(N.a_stepRef));
        if (!ref)
            ref = BomId(Text(N.a_stepListRef));
        if (ref)
            bom->AddStepRef(ref);
    }
}

bool CBOMHeaderElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_StepRef)
        PushChild<CBOMHeaderStepRefElementHandler>();
    return true;
}

CBOMHeaderStepRefElementHandler::CBOMHeaderStepRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    auto* header = dynamic_cast<CBOMHeaderElementHandler*>(m_ctx.parent);
    pxdb::CBom* bom = header ? header->GetBom() : nullptr;
    if (!bom) {
        TRELIS_LOG_ASSUME();
        return;
    }
    // The steps gathered here are what AttachBoms later matches against step names to decide which
    // domains get the bill.
    bom->AddStepRef(BomId(Text(N.a_name)));
}

// Without a bill the item stays unmade and the child handlers find no item; they check for that,
// so the parse goes on.
CBOMItemElementHandler::CBOMItemElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    auto* parent = dynamic_cast<CBOMElementHandler*>(m_ctx.parent);
    pxdb::CBom* bom = parent ? parent->GetBom() : nullptr;
    if (!bom) {
        TRELIS_LOG_ASSUME();
        return;
    }
    STRID packageRef = 0;
    int numberIO;
    // In B and B1 the package is named on each reference designator instead, so the item's own
    // package reference stays 0, and the pin count has another attribute name.
    if (BomRevisionB(Owner())) {
        numberIO = LeadingInt(Text(N.a_pinCount));
    } else {
        packageRef = BomId(Text(N.a_packageRef));
        numberIO = LeadingInt(Text(N.a_numberIO));
    }
    // The quantity is kept as the id of its text, not turned into a number.
    m_item = new pxdb::CBomItem(BomId(Text(N.a_OEMDesignNumberRef)), BomId(Text(N.a_quantity)), numberIO,
                                BomId(Text(N.a_category)), BomId(Text(N.a_internalPartNumber)),
                                BomId(Text(N.a_description)), 0);
    m_item->SetPackageRef(packageRef);
    bom->AddItem(m_item);
}

bool CBOMItemElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_RefDes)
        PushChild<CBOMItemRefDesElementHandler>();
    else if (e == N.e_Characteristics)
        PushChild<CBOMItemCharacteristicsElementHandler>();
    return true;
}

CBOMItemRefDesElementHandler::CBOMItemRefDesElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    auto* parent = dynamic_cast<CBOMItemElementHandler*>(m_ctx.parent);
    pxdb::CBomItem* item = parent ? parent->GetItem() : nullptr;
    if (!item) {
        TRELIS_LOG_ASSUME();
        return;
    }
    // Every revision that writes a designator's package (B, B1 and C read as B1) has it read back.
    const STRID packageRef = BomRevisionB(Owner()) ? BomId(Text(N.a_packageRef)) : 0;
    const char* populate = Text(N.a_populate);
    // A missing or empty attribute counts as populated, as does "true" in any case. Any other
    // text, "false" or "1" for instance, makes the part unpopulated.
    const bool on = !*populate || strcasecmp(populate, "TRUE") == 0;
    item->AddRefDes(new pxdb::CBomItemInstance(BomId(Text(N.a_name)), packageRef, on, BomId(Text(N.a_layerRef))));
}

CBOMItemCharacteristicsElementHandler::CBOMItemCharacteristicsElementHandler(const CHandlerContext& c)
    : CElementHandler(c)
{
    // The category stands on the enclosing element and is stored here to be given to each
    // characteristic made from its children.
    m_category = BomId(Text(N.a_category));
}

// Each known child becomes one characteristic of the item, built straight from its attributes. An
// unknown child adds nothing.
bool CBOMItemCharacteristicsElementHandler::OnChildStart()
{
    auto* parent = dynamic_cast<CBOMItemElementHandler*>(m_ctx.parent);
    pxdb::CBomItem* item = parent ? parent->GetItem() : nullptr;
    if (!item)
        return true;
    // The child's attributes: it gets no handler, so its content is skipped.
    CSAXAttributes a = Owner().CurrentAttributes();
    auto id = [&](STRID name) { return BomId(a[name].GetValue()); };
    auto number = [&](STRID name) { return LeadingDouble(a[name].GetValue()); };
    const STRID e = Owner().CurrentElement();
    const STRID source = id(N.a_definitionSource);
    if (e == N.e_Textual) {
        const STRID name = id(N.a_textualCharacteristicName);
        const STRID value = id(N.a_textualCharacteristicValue);
        item->AddCharacteristic(new pxdb::CBomItemTextualCharacteristic(m_category, source, name, value));
        // Some textual characteristics also fill a field of the item itself. Description, value
        // and tolerance are set only while empty, so a description given on the item wins over
        // DEVICE_TYPE, and of two COMP_VALUE entries the first with a non-empty value counts.
        // COMP_CLASS is set each time, so its last entry stays.
        if (name == N.k_DEVICE_TYPE) {
            if (!item->GetDescription())
                item->SetDescription(value);
        } else if (name == N.k_COMP_CLASS) {
            item->SetCompClass(value);
        } else if (name == N.k_COMP_VALUE) {
            if (!item->GetValue())
                item->SetValue(value);
        } else if (name == N.k_COMP_TOL) {
            if (!item->GetTolerance())
                item->SetTolerance(value);
        }
    } else if (e == N.e_Enumerated) {
        item->AddCharacteristic(new pxdb::CBomItemEnumeratedCharacteristic(
            m_category, source, id(N.a_engineeringCharacteristicName), id(N.a_engineeringCharacteristicValue)));
    } else if (e == N.e_Ranged) {
        item->AddCharacteristic(new pxdb::CBomItemRangedCharacteristic(
            m_category, source, id(N.a_rangedCharacteristicName), number(N.a_rangedCharacteristicLowerValue),
            number(N.a_rangedCharacteristicUpperValue), id(N.a_engineeringUnitOfMeasure),
            number(N.a_engineeringNegativeTolerance), number(N.a_engineeringPositiveTolerance)));
    } else if (e == N.e_Measured) {
        item->AddCharacteristic(new pxdb::CBomItemMeasuredCharacteristic(
            m_category, source, id(N.a_measuredCharacteristicName), number(N.a_measuredCharacteristicValue),
            id(N.a_engineeringUnitOfMeasure), number(N.a_engineeringNegativeTolerance),
            number(N.a_engineeringPositiveTolerance)));
    }
    return true;
}

// ---- hand-over -------------------------------------------------------------------------------

void CSAXContentHandler::AddBom(pxdb::CBom* bom)
{
    if (!bom) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_boms.AddTail(bom);
}

// Gives the step's domain each bill whose step references accept the step's name. A step without a
// domain is passed over silently.
void CSAXContentHandler::AttachBoms(COffspringStep* step)
{
    pxdb::CPcbDomain* domain = step ? step->domain : nullptr;
    if (!domain)
        return;
    for (pxdb::CBom* bom : m_boms) {
        if (!bom->IsValidStepRef(step->name))
            continue;
        // The first domain that matches gets the bill itself, later ones a copy. For a bill that
        // names steps A and B, attaching A and then B gives A the original and B the copy. The
        // entry in m_bomsOwned also stops the destructor from freeing the original a second time;
        // copies need none, as they are never in m_boms.
        if (std::find(m_bomsOwned.begin(), m_bomsOwned.end(), bom) == m_bomsOwned.end()) {
            domain->AddBom(bom);
            m_bomsOwned.push_back(bom);
        } else {
            // A second domain of the same bill gets a copy of its own.
            domain->AddBom(new pxdb::CBom(*bom));
        }
    }
}

}  // namespace Mivvet
