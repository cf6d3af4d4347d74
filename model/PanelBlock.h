// The panel block as the block list and the design file know it: a design stepped into a panel as
// an image, placed by its instances. The image record, border line and tool maps of its section
// are kept as read and written back around the instances, which are read and written here;
// loading and drawing the image belong to panelisation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Block.h"

class CPanelBlock : public CBlock {
public:
    explicit CPanelBlock(CLayerTable* owner = nullptr) : CBlock(owner) {}

    int GetKind() const override { return BLOCK_PANEL; }
    // Reads the lines after "$PanelBlock" through its "$End"; false when the file ends first.
    bool Read(const BlockLineReader& nextLine) override;
    // Written only while at least one instance is live.
    void Write(std::string& out) const override;
    bool GetExtents(TRct<int>& out) const override;
    std::vector<std::unique_ptr<CDbInstance>> TakeReadInstances() override;

private:
    std::vector<std::string> m_head;  // lines before the first instance
    std::vector<std::string> m_tail;  // lines after the instances
    std::vector<std::unique_ptr<CDbInstance>> m_read;
};
