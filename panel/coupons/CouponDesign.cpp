#include "panel/coupons/CouponDesign.h"

#include "apertures/ApertureList.h"
#include "layers/LayerTable.h"
#include "nc/tools/NCToolTable.h"

CCouponDesign::CCouponDesign()
    : m_apertures(std::make_unique<CApertureList>(true)),
      m_tools(std::make_unique<CNCToolTable>("Coupon Tools")),
      m_layers(std::make_unique<CLayerTable>(m_apertures.get()))
{
    // Apertures of size 0 (the invisible flashes of the coupons) live at D-code 0.
    m_apertures->InitDCodeZero();
}

// The layer table goes first: its layers point at the tool table and the apertures.
CCouponDesign::~CCouponDesign() { m_layers.reset(); }
