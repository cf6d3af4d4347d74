// The Paste page's "Custom Corners..." on the screen: the edit commands' corner window over the
// shape's kind and mask.
#pragma once

#include <cstdint>
#include <optional>

#include "stencil/dialogs/PasteShapePanel.h"

class QWidget;

class CQtPasteCustomCorners final : public IPasteCustomCornersWindow {
public:
    explicit CQtPasteCustomCorners(QWidget* parent) : m_parent(parent) {}
    std::optional<std::uint32_t> Run(int kind, std::uint32_t mask) override;

private:
    QWidget* m_parent;
};
