#pragma once
// Bills of materials of the board database, and the attribute records the BOM file reader
// collects while it parses one element. These are not CDbBase classes and have no class code.
//
// Ownership: a bill owns its items, an item its characteristics and reference designators; each
// element has exactly one owner. A copy is deep (its own elements), a move hands them over.
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "pxdb/PxdbExport.h"

namespace pxdb {

class CDevice;

enum CharacteristicType : int { CT_MEASURED = 0, CT_RANGED = 1, CT_ENUMERATED = 2, CT_TEXTUAL = 3 };

// A plain record: no virtual operations; freed by the item that holds it (Free, which knows
// the record's kind from its constructor).
class PXDB_API CBomItemCharacteristic {
public:
    enum class Layout : std::uint8_t { Plain, Measured, Ranged, Enumerated, Textual };
    CBomItemCharacteristic(CharacteristicType type, STRID category, STRID source, STRID name, STRID value)
        : m_type(type), m_category(category), m_source(source), m_name(name), m_value(value)
    {}
    CharacteristicType GetType() const { return m_type; }
    bool IsType(CharacteristicType t) const { return m_type == t; }
    STRID GetCategory() const { return m_category; }
    STRID GetSource() const { return m_source; }
    void SetSource(STRID s) { m_source = s; }
    STRID GetName() const { return m_name; }
    void SetName(STRID n) { m_name = n; }
    STRID GetValue() const { return m_value; }
    void SetValue(STRID v) { m_value = v; }
    // Frees a characteristic of any kind (null allowed).
    static void Free(CBomItemCharacteristic* c);
    // A new characteristic of the same kind and values (null for null).
    static CBomItemCharacteristic* Clone(const CBomItemCharacteristic* c);

protected:
    Layout m_layout = Layout::Plain;

private:
    CharacteristicType m_type;
    STRID m_category;
    STRID m_source;
    STRID m_name;
    STRID m_value;
};

class PXDB_API CBomItemMeasuredCharacteristic : public CBomItemCharacteristic {
public:
    CBomItemMeasuredCharacteristic(STRID category, STRID source, STRID name, double value, STRID unit, double negTol,
                                   double posTol)
        : CBomItemCharacteristic(CT_MEASURED, category, source, name, 0), m_measured(value), m_negTol(negTol),
          m_posTol(posTol), m_unit(unit)
    {
        m_layout = Layout::Measured;
    }
    double GetValue() const { return m_measured; }
    double GetNegTol() const { return m_negTol; }
    double GetPosTol() const { return m_posTol; }
    STRID GetUnitOfMeasure() const { return m_unit; }

protected:
    CBomItemMeasuredCharacteristic(CharacteristicType type, STRID category, STRID source, STRID name, double value,
                                   STRID unit, double negTol, double posTol)
        : CBomItemCharacteristic(type, category, source, name, 0), m_measured(value), m_negTol(negTol),
          m_posTol(posTol), m_unit(unit)
    {}

private:
    double m_measured;
    double m_negTol;
    double m_posTol;
    STRID m_unit;
};

class PXDB_API CBomItemRangedCharacteristic : public CBomItemMeasuredCharacteristic {
public:
    CBomItemRangedCharacteristic(STRID category, STRID source, STRID name, double lower, double upper, STRID unit,
                                 double negTol, double posTol)
        : CBomItemMeasuredCharacteristic(CT_RANGED, category, source, name, lower, unit, negTol, posTol), m_upper(upper)
    {
        m_layout = Layout::Ranged;
    }
    double GetLowerValue() const { return CBomItemMeasuredCharacteristic::GetValue(); }
    double GetUpperValue() const { return m_upper; }

private:
    double m_upper;
};

class PXDB_API CBomItemEnumeratedCharacteristic : public CBomItemCharacteristic {
public:
    CBomItemEnumeratedCharacteristic(STRID category, STRID source, STRID name, STRID value)
        : CBomItemCharacteristic(CT_ENUMERATED, category, source, name, value)
    {
        m_layout = Layout::Enumerated;
    }
};

class PXDB_API CBomItemTextualCharacteristic : public CBomItemCharacteristic {
public:
    CBomItemTextualCharacteristic(STRID category, STRID source, STRID name, STRID value)
        : CBomItemCharacteristic(CT_TEXTUAL, category, source, name, value)
    {
        m_layout = Layout::Textual;
    }
};

// One use of a bill item: a reference designator on a layer.
class PXDB_API CBomItemInstance {
public:
    CBomItemInstance(STRID refDes, STRID packageRef, bool populate, STRID layerRef)
        : m_refDes(refDes), m_packageRef(packageRef), m_populate(populate), m_layerRef(layerRef)
    {}
    virtual ~CBomItemInstance();
    STRID GetRefDes() const { return m_refDes; }
    STRID GetPackageRef() const { return m_packageRef; }
    bool IsPopulate() const { return m_populate; }
    void SetPopulate(bool p) { m_populate = p; }
    STRID GetLayerRef() const { return m_layerRef; }

private:
    STRID m_refDes;
    STRID m_packageRef;
    bool m_populate;
    STRID m_layerRef;
};

class PXDB_API CBomItem {
public:
    // OEM design number reference, quantity, number of inputs and outputs, category, internal
    // part number, description, component class. The identifier is the next of the run's items.
    CBomItem(STRID oemDesignNumberRef, STRID quantity, int numberIO, STRID category, STRID internalPartNumber,
             STRID description, STRID compClass);
    // Copies the characteristics and reference designators (same identifier).
    CBomItem(const CBomItem& other);
    CBomItem& operator=(const CBomItem& other);
    CBomItem(CBomItem&& other) noexcept;
    CBomItem& operator=(CBomItem&& other) noexcept;
    virtual ~CBomItem();

    STRID GetOEMDesignNumberRef() const { return m_oemDesignNumberRef; }
    void SetOEMDesignNumberRef(STRID v) { m_oemDesignNumberRef = v; }
    STRID GetQuantity() const { return m_quantity; }
    void SetQuantity(STRID v) { m_quantity = v; }
    int GetNumberIO() const { return m_numberIO; }
    void SetNumberIO(int v) { m_numberIO = v; }
    STRID GetCategory() const { return m_category; }
    void SetCategory(STRID v) { m_category = v; }
    STRID GetInternalPartNumber() const { return m_internalPartNumber; }
    void SetInternalPartNumber(STRID v) { m_internalPartNumber = v; }
    STRID GetDescription() const { return m_description; }
    void SetDescription(STRID v) { m_description = v; }
    STRID GetCompClass() const { return m_compClass; }
    void SetCompClass(STRID v) { m_compClass = v; }
    STRID GetValue() const { return m_value; }
    void SetValue(STRID v) { m_value = v; }
    STRID GetTolerance() const { return m_tolerance; }
    void SetTolerance(STRID v) { m_tolerance = v; }
    STRID GetPackageRef() const { return m_packageRef; }
    void SetPackageRef(STRID v) { m_packageRef = v; }
    CDevice* GetDevice() const { return m_device; }
    void SetDevice(CDevice* d) { m_device = d; }
    // Takes the characteristic; null refused (reported).
    void AddCharacteristic(CBomItemCharacteristic* c);
    TIter<CBomItemCharacteristic*> GetFirstCharacteristic() { return m_characteristics.GetFirst(); }
    int GetCharacteristicsCount() const { return m_characteristics.GetCount(); }
    // Takes the instance; null refused (reported).
    void AddRefDes(CBomItemInstance* r);
    TIter<CBomItemInstance*> GetFirstRefDes() { return m_refDes.GetFirst(); }
    unsigned GetUniqId() const { return m_uniqId; }

private:
    void Release();
    void CopyFields(const CBomItem& o);
    STRID m_oemDesignNumberRef = 0;
    STRID m_quantity = 0;
    int m_numberIO = 0;
    STRID m_category = 0;
    STRID m_internalPartNumber = 0;
    STRID m_description = 0;
    STRID m_compClass = 0;
    STRID m_value = 0;
    STRID m_tolerance = 0;
    STRID m_packageRef = 0;
    CDevice* m_device = nullptr;
    TList<CBomItemCharacteristic*> m_characteristics;
    TList<CBomItemInstance*> m_refDes;
    unsigned m_uniqId = 0;
};

class PXDB_API CBom {
public:
    explicit CBom(STRID name = 0) : m_name(name) {}
    // Copies the items.
    CBom(const CBom& other);
    CBom& operator=(const CBom& other);
    CBom(CBom&& other) noexcept;
    CBom& operator=(CBom&& other) noexcept;
    virtual ~CBom();

    STRID GetAssembly() const { return m_assembly; }
    void SetAssembly(STRID v) { m_assembly = v; }
    STRID GetRevision() const { return m_revision; }
    void SetRevision(STRID v) { m_revision = v; }
    bool GetAffecting() const { return m_affecting; }
    void SetAffecting(bool v) { m_affecting = v; }
    void AddStepRef(STRID step) { m_stepRefs.AddTail(step); }
    TIter<STRID> GetFirstStepRef() { return m_stepRefs.GetFirst(); }
    bool IsValidStepRef(STRID step) const { return m_stepRefs.Contains(step); }
    // Takes the item; null refused (reported).
    void AddItem(CBomItem* item);
    TIter<CBomItem*> GetFirstBomItem() { return m_items.GetFirst(); }
    STRID GetName() const { return m_name; }

private:
    void Release();
    STRID m_assembly = 0;
    STRID m_revision = 0;
    bool m_affecting = false;
    TList<STRID> m_stepRefs;
    TList<CBomItem*> m_items;
    STRID m_name = 0;
};

// One attribute of an element the BOM file reader is parsing.
struct PXDB_API BomAttribute {
    static constexpr std::size_t INLINE_SIZE = 80;
    STRID name = 0;
    std::string text;  // its capacity starts at INLINE_SIZE
};
using BomAttributes = std::vector<BomAttribute>;

// The record of that name; a new one with an empty text when there is none.
PXDB_API BomAttribute& FindOrAddAttribute(BomAttributes& attributes, STRID name);
// "TRUE" in any case, nothing else.
PXDB_API bool IsTrueText(const char* text);

}  // namespace pxdb
