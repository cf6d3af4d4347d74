/*
 * Both section writers have empty bodies, so calling them adds nothing.
 */
#include "io/export/ipc2581/Ipc2581Sections.h"

void WriteLogisticHeader(CIpc2581Context&) {}
void WriteHistoryRecord(CIpc2581Context&) {}
