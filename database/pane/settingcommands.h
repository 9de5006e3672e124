#pragma once
// The commands that run the settings dialog over project objects: custom
// fields (object tree and fields grid), custom files (object tree) and the
// Tools menu's copying of table and field settings. Each finds its objects by
// name through the Database pane's engine, and the custom-field commands end
// with the silent synchronisation of the object (the Database area's, not the
// checking path of the menu's "Synchronize Table").

#include "app/mainformarea.h"

#include <functional>

class QDialog;

namespace tavrin {

class DatabasePane;
class ObjectTreeEngine;
class TfrmSetting;

// The built-in setting definitions of the two dialogs.
namespace builtinsettings {
extern const char* const CustomField;
extern const char* const CustomFile;
} // namespace builtinsettings

class SettingCommands : public MainFormArea
{
    Q_OBJECT
public:
    // The window's commands, created with their handlers on first use.
    static SettingCommands& of(TMainForm& form);
    explicit SettingCommands(TMainForm& form);

    // Runs a settings dialog; tests answer instead of a person (default: TfrmSetting::Execute).
    void setDialogRunner(std::function<bool(TfrmSetting&)> runner) { m_runDialog = std::move(runner); }

    void dxBarBtnAddCustomFieldClick();
    void dxBarBtnEditCustomFieldClick();
    void dxBarBtnEditACustomFieldClick();
    void dxBarBtnDeleteCustomFieldClick();
    void dxBarBtnDeleteCustomFieldsClick();
    // The fields grid's "Set field properties...": the dialog's changed rows go to every selected field.
    void dxBarBtnSetFieldPropClick();

    void dxBarBtnAddFileClick();
    void dxBarBtnEditFileClick();
    void dxBarBtnDeleteFileClick();

    void dxBarBtnCopyTableSettingsClick();
    void dxBarBtnCopyFieldSettingsClick();

private:
    DatabasePane& pane() const;
    ObjectTreeEngine& engine() const;
    bool run(TfrmSetting& dialog);
    // The two copying dialogs: the loaded objects in both combos, an empty entry first.
    bool runCopyDialog(TfrmSetting& dialog, const QString& caption, const QString& help,
                       bool withCustomFiles);
    void syncObjectSilently();

    std::function<bool(TfrmSetting&)> m_runDialog;
};

} // namespace tavrin
