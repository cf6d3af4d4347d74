#pragma once
// The steps that end the read of a design written by a CAD import: the layers packed, the border's
// draws joined into polylines and, for GenCAD, the layers coloured in turn.
class CDesignFileContext;

void ApplyImportClosingSteps(CDesignFileContext& ctx);
