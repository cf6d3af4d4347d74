#include "shell/DimensionCommands.h"

#include "commands/edit/Dimension.h"
#include "layers/LayerTableListener.h"
#include "model/Dimensions.h"

void InstallDimensionPorts()
{
    static CDimensionModel model;
    SetDimensions(&model);
    AddLayerTableListener(&model);
    RegisterDimensionUndoKinds();
}
