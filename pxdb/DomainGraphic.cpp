/*
 * Frees the held graphic, which the holder alone owns, on destruction.
 */
#include "pxdb/DomainGraphic.h"

namespace pxdb {

CDomainGraphic::~CDomainGraphic() { delete m_graphic; }

}  // namespace pxdb
