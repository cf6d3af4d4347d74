#include "panel/PanelPreview.h"

#include "panel/PanelSetupDlg.h"

CPanelPreview::CPanelPreview(CPanelSetupDlg& owner) : m_owner(owner) {}

CPanelPreview::~CPanelPreview() = default;

void CPanelPreview::Rebuild(bool build) { (void)build; }

void CPanelPreview::RebuildPattern() {}
