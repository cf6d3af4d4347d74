#pragma once
// A graphic kept in a domain's object table: primitives do not own their graphics, so a reader
// hands the domain its copies this way; the graphic goes with the holder (and so with the domain).
#include "pxdb/Geometry.h"

namespace pxdb {

class PXDB_API CDomainGraphic : public CDbBase {
public:
    explicit CDomainGraphic(CGraphic* graphic) : m_graphic(graphic) {}
    ~CDomainGraphic() override;
    CDomainGraphic(const CDomainGraphic&) = delete;
    CDomainGraphic& operator=(const CDomainGraphic&) = delete;
    const char* GetClassName() const override { return "CDomainGraphic"; }
    DbClass GetClass() const override { return DBC_NONE; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    CGraphic* Get() const { return m_graphic; }

private:
    CGraphic* m_graphic;
};

}  // namespace pxdb
