// Convert > Composite to Layer... (2316): the dialog, or a macro's record, then the conversion of
// a composite or a mixed-polarity layer into plain dark data on one layer.
#pragma once

struct tagCOMPO2LYRPARAMS;

// params null: the dialog; else the macro's record. Nonzero when the conversion ran and succeeded.
int CompositeToLayerCommand(tagCOMPO2LYRPARAMS* params);
void RegisterCompositeToLayerCommand();
