/*
 * Runs the corner window modally on a model opened from the given kind and mask, returning the
 * stored mask, or nothing on cancel.
 */
#include "app/PasteCustomCornersWindow.h"

#include <QDialog>

#include "commands/edit/ShapePointDialogs.h"
#include "commands/edit/ui/ShapePointWindows.h"

std::optional<std::uint32_t> CQtPasteCustomCorners::Run(int kind, std::uint32_t mask)
{
    CCustomCornerModel model(kind, mask);
    model.Open();
    CCustomCornerWindow window(model, m_parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.Stored();
}
