#include "fab/mask/SolderMaskChecks.h"

#include "appsvc/DefaultRecords.h"

CSolderMaskChecks::CSolderMaskChecks(const CSolderMask& settings, CLayerTable* design)
    : CMask(settings, design),
      fixByShaving(settings.FixByShaving),
      desiredOversize(settings.DesiredOversize),
      minimumOversize(settings.MinimumOversize),
      openingSpacing(settings.OpeningSpacing),
      traceSpacing(settings.TraceSpacing),
      alignmentTolerance(settings.AlignmentTolerance)
{
}
