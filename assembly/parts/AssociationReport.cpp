/*
 * Builds the sentences that tell how an association run ended, from flags and counts alone; the
 * functions keep no state and do not call each other.
 */
#include "assembly/parts/AssociationReport.h"

namespace {

std::string N(int v) { return std::to_string(v); }

}  // namespace

std::string AssociateNothingToDoText(bool anyPart, bool anyNeedsAssociation)
{
    if (!anyPart)
        return "No parts exist.";
    if (!anyNeedsAssociation)
        return "No unassociated parts exist.";
    return {};
}

std::string AssociatePartsReportText(int associated, int remaining, int additional)
{
    // Tested first, so a run that bound nothing gives this text whatever additional holds.
    if (associated == 0)
        return "No unassociated parts were associated with layer data, " + N(remaining) +
               " parts remain unassociated.";
    // The total is rebuilt from the two counts: 3 associated and 2 remaining give "Associated 3 of
    // 5 unassociated parts".
    if (remaining > 0) {
        std::string text = "Associated " + N(associated) + " of " + N(associated + remaining) +
                           " unassociated parts, " + N(remaining) + " parts remain unassociated with layer data";
        if (additional > 0)
            text += ", " + N(additional) + " additional errors were found when associating parts";
        return text + ".";
    }
    std::string text = "Associated " + N(associated) + " parts, all parts are now associated with layer data";
    if (additional > 0)
        text += ", " + N(additional) + " errors were found when associating parts";
    return text + ".";
}

std::string ImportAssociationLogText(int remaining)
{
    if (remaining > 0)
        return N(remaining) +
               " parts could not be associated with layer pads(flashes), one or more part pins did not match layer "
               "pads.";
    return "All parts successfully associated with layer pads(flashes).";
}

int AdditionalAssociationErrors(int topErrors, int bottomErrors, int failed)
{
    // Each failed part accounts for one error in the lists: 4 top and 3 bottom errors with 5
    // failed parts leave 2.
    return topErrors + bottomErrors - failed;
}
