#pragma once
// Switches the process-wide mirror-first setting on and puts the earlier setting back however
// the scope is left, an exception included.
#include "core/Transform.h"

namespace ambery {

class MirrorFirstGuard {
public:
    MirrorFirstGuard() : m_before(CTransform::SetMirrorFirst(true)) {}
    ~MirrorFirstGuard() { CTransform::SetMirrorFirst(m_before); }
    MirrorFirstGuard(const MirrorFirstGuard&) = delete;
    MirrorFirstGuard& operator=(const MirrorFirstGuard&) = delete;

private:
    bool m_before;
};

}  // namespace ambery
