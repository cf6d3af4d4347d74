// The words the association runs end with: the Associate Parts command's report from its counts,
// and the import-time log line.
#pragma once

#include <string>

// Before the command runs: what it says when it has nothing to do, empty when it goes on.
std::string AssociateNothingToDoText(bool anyPart, bool anyNeedsAssociation);

// associated and remaining are the parts the command bound or could not; additional is the errors
// its lists hold beyond one per remaining part.
std::string AssociatePartsReportText(int associated, int remaining, int additional);

// remaining: the errors of the import-time run.
std::string ImportAssociationLogText(int remaining);

// The additional errors: those of both side lists less one per part that failed.
int AdditionalAssociationErrors(int topErrors, int bottomErrors, int failed);
