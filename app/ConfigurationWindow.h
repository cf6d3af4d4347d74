// The "Configuration" property sheet with its "Units and Precision" page, and the "Grid" dialog,
// each a thin view over its model.
#pragma once

#include <QDialog>
#include <QWidget>

class CApConvPageView;
class CConfigurationSheet;
class CDisplayPageView;
class CGeneralPageModel;
class CHotKeysPageModel;
class QComboBox;
class QPushButton;
class QTreeWidget;
class CGridModel;
class CUnitsPageModel;
class CNcSettingsPageView;
class CPartSettingsPageView;
class CStencilSettingsPageView;
class CCrossProbePageView;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

// Edits stay in the widgets until Store(). The page keeps a reference to the model, which must
// outlive it; the accessors return child widgets that live as long as the page.
class CGeneralPage final : public QWidget {
public:
    CGeneralPage(CGeneralPageModel& model, QWidget* parent);
    QLineEdit& IgnoreExt() { return *m_ignoreExt; }
    QLineEdit& BorderText() { return *m_borderText; }
    QLineEdit& TextEditor() { return *m_textEditor; }
    QLineEdit& MaxLayers() { return *m_maxLayers; }
    QLineEdit& ChordAngle() { return *m_chordAngle; }
    QLineEdit& LineSnapAngle() { return *m_lineSnapAngle; }
    QLineEdit& FileMruSize() { return *m_fileMruSize; }
    QLineEdit& Flags() { return *m_flags; }
    QCheckBox& SuppressWarnings() { return *m_warnings; }
    QCheckBox& ConvertCustoms() { return *m_convertCustoms; }
    QCheckBox& Undo() { return *m_undo; }
    QCheckBox& FileLocking() { return *m_locking; }
    // The controls into the model.
    void Store();

private:
    CGeneralPageModel& m_model;
    QLineEdit* m_ignoreExt = nullptr;
    QLineEdit* m_borderText = nullptr;
    QLineEdit* m_textEditor = nullptr;
    QLineEdit* m_maxLayers = nullptr;
    QLineEdit* m_chordAngle = nullptr;
    QLineEdit* m_lineSnapAngle = nullptr;
    QLineEdit* m_fileMruSize = nullptr;
    QLineEdit* m_flags = nullptr;
    QCheckBox* m_warnings = nullptr;
    QCheckBox* m_convertCustoms = nullptr;
    QCheckBox* m_undo = nullptr;
    QCheckBox* m_locking = nullptr;
};

// One unit and one precision at a time, the latter shown as a list of check boxes of which
// Choose() keeps a single one ticked.
class CUnitsPage final : public QWidget {
public:
    CUnitsPage(CUnitsPageModel& model, QWidget* parent);
    QButtonGroup& Units() { return *m_units; }
    QListWidget& Precisions() { return *m_list; }
    QCheckBox& NoTrailZeros() { return *m_noTrailZeros; }
    // The check box into the model (the list and the radio buttons write at once).
    void Store();

private:
    void Fill();
    // The row is a position in the list shown, not a number of digits.
    void Choose(int row);

    CUnitsPageModel& m_model;
    QButtonGroup* m_units = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_noTrailZeros = nullptr;
    // Set while code changes the items, so itemChanged is not taken for a user's choice. It is a
    // plain flag and not a counter: running Fill() inside another guarded stretch would clear it
    // too early.
    bool m_filling = false;
};

// Has no Store(): ticks, moves, the scheme and the popup switch go into the model as they happen,
// so the sheet's OK has nothing to collect here.
class CHotKeysPage final : public QWidget {
public:
    CHotKeysPage(CHotKeysPageModel& model, QWidget* parent);
    QCheckBox& PopupMenu() { return *m_popup; }
    QTreeWidget& List() { return *m_list; }
    QPushButton& ToggleAll() { return *m_toggle; }
    QPushButton& MoveUp() { return *m_up; }
    QPushButton& MoveDown() { return *m_down; }
    QComboBox& Schemes() { return *m_schemes; }

private:
    // Takes the row to make current after the rebuild, or -1 for none.
    void Fill(int select);
    void Move(bool up);
    // Has to be called after each change of the model's popupMenu, as the buttons do not follow it
    // by themselves.
    void Enable();

    CHotKeysPageModel& m_model;
    QCheckBox* m_popup = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QComboBox* m_schemes = nullptr;
    // Tells ticks set by Fill() from those set by the user; itemChanged is raised for both.
    bool m_filling = false;
};

// "Macro Files": the start-up macro files as rows with check boxes, and the macro folder.
class CMacroFilesPageModel;
// The ticks and the folder reach the model at once, and each change of the folder rebuilds the
// rows from it.
class CMacroFilesPage final : public QWidget {
public:
    CMacroFilesPage(CMacroFilesPageModel& model, QWidget* parent);
    QListWidget& List() { return *m_list; }
    QLineEdit& Folder() { return *m_folder; }
    // Turning to the page shows the last rebuild's fault once.
    void Activate();

private:
    void Fill();
    CMacroFilesPageModel& m_model;
    QListWidget* m_list = nullptr;
    QLineEdit* m_folder = nullptr;
    bool m_filling = false;
};

// "User Menu": the User menu's items as rows, a label field, the command choices and the buttons
// that add, remove and move rows.
class CUserMenuPageModel;
class CUserMenuPage final : public QWidget {
public:
    CUserMenuPage(CUserMenuPageModel& model, QWidget* parent);
    QTreeWidget& List() { return *m_list; }
    QLineEdit& Label() { return *m_label; }
    QComboBox& Commands() { return *m_commands; }
    // The name is "add", "remove", "up" or "down". Another name finds no button, and the result
    // must not be used.
    QPushButton& Button(const char* name) const;

private:
    void Fill();
    // Shows the model's selected row together with its label and command choice; it reads from the
    // model and writes nothing to it.
    void ShowSelection();
    CUserMenuPageModel& m_model;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_label = nullptr;
    QComboBox* m_commands = nullptr;
    bool m_filling = false;
};

// The pages are children of the tab widget, so Qt deletes them with the window, and the pointers
// here do not own them. The sheet is held by reference and must outlive the window.
class CConfigurationWindow final : public QDialog {
public:
    CConfigurationWindow(CConfigurationSheet& sheet, QWidget* parent);
    QTabWidget& Tabs() { return *m_tabs; }
    CGeneralPage& GeneralPage() { return *m_generalPage; }
    CDisplayPageView& DisplayPage() { return *m_displayPage; }
    CUnitsPage& UnitsPage() { return *m_unitsPage; }
    CHotKeysPage& HotKeysPage() { return *m_hotKeysPage; }
    CNcSettingsPageView& NcPage() { return *m_ncPage; }
    CApConvPageView& ApConvPage() { return *m_apConvPage; }
    CPartSettingsPageView& PartsPage() { return *m_partsPage; }
    CCrossProbePageView& CrossProbePage() { return *m_crossProbePage; }
    CMacroFilesPage& MacroFilesPage() { return *m_macroFilesPage; }
    CUserMenuPage& UserMenuPage() { return *m_userMenuPage; }

private:
    // Closes the dialog only if every check passes; otherwise it returns with the sheet still
    // open.
    void Ok();
    void Help();
    // The tab turned to: leaving the Display page runs its check, which may keep it.
    void TabChanged(int index);

    CConfigurationSheet& m_sheet;
    QTabWidget* m_tabs = nullptr;
    CGeneralPage* m_generalPage = nullptr;
    CDisplayPageView* m_displayPage = nullptr;
    // The tab last settled on. Qt's signal names only the new tab, so the one being left has to be
    // remembered here.
    int m_shownTab = -1;
    // True while a refused change is being undone, so that the resulting signal is ignored.
    bool m_turningBack = false;
    CUnitsPage* m_unitsPage = nullptr;
    CHotKeysPage* m_hotKeysPage = nullptr;
    CNcSettingsPageView* m_ncPage = nullptr;
    CApConvPageView* m_apConvPage = nullptr;
    CPartSettingsPageView* m_partsPage = nullptr;
    CStencilSettingsPageView* m_stencilsPage = nullptr;
    CCrossProbePageView* m_crossProbePage = nullptr;
    CMacroFilesPage* m_macroFilesPage = nullptr;
    CUserMenuPage* m_userMenuPage = nullptr;
};

// Works on its widgets alone until OK and then writes the display and snap switches and both sizes
// to the model.
class CGridWindow final : public QDialog {
public:
    CGridWindow(CGridModel& model, bool metric, QWidget* parent);
    QCheckBox& Display() { return *m_display; }
    QCheckBox& Snap() { return *m_snap; }
    // Button 0 "User", 1-5 the presets.
    QButtonGroup& Presets() { return *m_presets; }
    QLineEdit& SizeX() { return *m_x; }
    QLineEdit& SizeY() { return *m_y; }

private:
    // Called when editing of either size field ends; an unchanged field is left alone.
    void Leave(QLineEdit* field);
    void Ok();

    CGridModel& m_model;
    // Fixed at construction: the preset texts and the reading of typed sizes both depend on it, so
    // they have to use the same value.
    bool m_metric;
    QCheckBox* m_display = nullptr;
    QCheckBox* m_snap = nullptr;
    QButtonGroup* m_presets = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};
