/*
 * Compares two custom pads in order of cost: the definition index first, then the angles, and the
 * outlines only when the angles do not settle it. Each failure fills the message before returning
 * false; on success the message is left untouched.
 */
#include "assembly/footprints/CustomPadCompare.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "libs/polygon/ZandroPoly.h"

bool CompareCustomPads(CAperture& a, CAperture& b, int rotation, int pinIndex, std::string& message, int shapeTolerance,
                       int angleTolerance)
{
    const std::string pin = "Pin " + std::to_string(pinIndex + 1);
    // The cast gives null for an aperture of another kind, which counts as different shapes.
    const auto* customA = dynamic_cast<const CApCustom*>(&a);
    const auto* customB = dynamic_cast<const CApCustom*>(&b);
    if (!customA || !customB || customA->GetDefinitionIndex() != customB->GetDefinitionIndex()) {
        message = pin + " custom shapes do not match";
        return false;
    }
    // Widened so that the sum cannot overflow an int. Full turns are not reduced: 270000 + 90000 -
    // 0 gives 360000, which goes on to the outline comparison unless the tolerance is that large.
    const long long turn = static_cast<long long>(rotation) + a.GetRotation() - b.GetRotation();
    if (std::llabs(turn) <= angleTolerance)
        return true;
    const CZandroPolyList* outlineA = a.GetOutline();
    const CZandroPolyList* outlineB = b.GetOutline();
    std::unique_ptr<CZandroPolyList> turned;
    if (rotation != 0 && outlineB) {
        // Turns a copy, so the outline of the second pad stays as it is; a rotation of 90000 turns
        // it by -90.0 degrees. An empty copy is dropped, which leaves a null outline and fails the
        // test below.
        turned = std::make_unique<CZandroPolyList>(*outlineB);
        if (turned->IsEmpty())
            turned.reset();
        else
            turned->Rotate(-rotation / 1000.0, false);
        outlineB = turned.get();
    }
    if (!outlineA || !outlineB || outlineB->IsEmpty() || !outlineA->Equal(*outlineB, shapeTolerance)) {
        message = pin + " custom apertures do not match";
        return false;
    }
    return true;
}
