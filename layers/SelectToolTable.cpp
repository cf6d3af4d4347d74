/*
 * Lists a design's tool tables and lets a view or the port's list dialog pick one. The constructor
 * collects the rows, DoModal passes the dialog to the installed view, and that view reports its
 * choice through SelectRow before Chosen is read.
 */
#include "layers/SelectToolTable.h"

#include <optional>

#include "core/Port.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "platform/UiPort.h"

namespace {

// Without a window the list dialog of the user-interface port asks (scripted when headless).
class CListToolTableView final : public ISelectToolTableView {
public:
    bool Run(CSelectToolTableDialog& dialog) override
    {
        ListDialogRequest request;
        request.caption = dialog.Caption();
        request.entries = dialog.Rows();
        const std::optional<std::vector<int>> chosen = UiPort().ListDialog(request);
        if (!chosen)
            return false;
        // Accepting with nothing picked still returns true, so a caller must expect Chosen to be
        // null after OK.
        dialog.SelectRow(chosen->empty() ? -1 : chosen->front());
        return true;
    }
};

constinit TPort<ISelectToolTableView, CListToolTableView> toolTableViewPort;

}  // namespace

ISelectToolTableView::~ISelectToolTableView() = default;

void SetSelectToolTableView(ISelectToolTableView* view) { toolTableViewPort.Install(view); }

CSelectToolTableDialog::CSelectToolTableDialog(const CLayerTable& design, std::string caption)
    : m_caption(caption.empty() ? std::string("Select Tool Table") : std::move(caption))
{
    for (const auto& table : design.ToolTables())
        if (table) {
            // Pointer and name are added together, which keeps row numbers valid for both lists
            // when null tables are skipped.
            m_tables.push_back(table.get());
            m_names.push_back(table->GetName());
        }
    m_row = m_tables.empty() ? -1 : 0;
}

void CSelectToolTableDialog::SelectRow(int row)
{
    m_row = row >= 0 && row < static_cast<int>(m_tables.size()) ? row : -1;
}

INcToolTable* CSelectToolTableDialog::Chosen() const
{
    return m_row >= 0 ? m_tables[static_cast<size_t>(m_row)] : nullptr;
}

bool CSelectToolTableDialog::DoModal() { return toolTableViewPort.Get().Run(*this); }
