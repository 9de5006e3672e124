/*
 * Carries edits made in dialogs into the settings store, the secret store or the open project, and
 * decides which menu items stay usable. connectToolsCommands ties the click handlers to command
 * names and has ToolsMenuPopup run each time the menu is about to show. A click handler opens a
 * dialog on current values and writes nothing here until that dialog is accepted. The advanced
 * settings are the widest case: the rows are checked first, then each one is sent to its own
 * destination, and the live parts of the window that depend on it are reloaded. The package
 * commands share editPackageList, and the script command stores its lists through joinedLines.
 */
#include "toolscommands.h"

#include "fieldinspectors.h"
#include "fieldsgridarea.h"
#include "frmcodeeditor.h"
#include "frmsetting.h"
#include "generationarea.h"
#include "mainform.h"
#include "templateupdate.h"
#include "utilities.h"

#include "database/data/proxysettings.h"
#include "engine/secretkeys.h"
#include "formats/settings.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "widgets/bandedtreegrid.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>

namespace tavrin {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");

// Keeps a command off when the window switched it off already (no handler yet).
void narrowCommand(TMainForm& form, const char* name, bool enabled)
{
    // The state can only go from on to off here, so a command narrowed at one opening of the menu
    // comes back only if other code enables it before the next.
    if (QAction* command = form.command(QString::fromLatin1(name)))
        command->setEnabled(enabled && command->isEnabled());
}

} // namespace

// The working folder is joined directly, so it must end with a slash. With both settings empty and
// "/p/" as the folder the result is "/p/src/settings.xml"; a filled gitPath gives the same,
// whatever configFile holds.
QString AdvancedSettingsFile(const QString& gitPath, const QString& configFile, const QString& workingFolder)
{
    if (gitPath.isEmpty() && !configFile.isEmpty())
        return ExpandEnvironmentStrings(configFile);
    return workingFolder + QStringLiteral("src/settings.xml");
}

// Works in two passes over the accepted rows: the first only validates, the second writes. Keep
// them apart, since one merged loop would have stored the rows before a bad one by the time it
// stops.
void dxBarBtnCustomSettingsClick(TMainForm& form)
{
    platform::SettingsStore& settings = form.settings();
    const QString file = AdvancedSettingsFile(
        settings.readString(generalSection, QStringLiteral("GitPath")),
        settings.readString(generalSection, QStringLiteral("ConfigFile")), form.state().workingFolder);
    if (!QFileInfo::exists(file)) {
        form.prompter().error(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    // Which rows are program settings: the definition's sections decide, whether
    // or not the dialog shows them as categories.
    QStringList generalRows;
    // Ids are collected in lower case and isGeneral lowers the row name as well, so letter case
    // cannot turn a program setting into a project variable.
    for (const formats::settings::TXMLSectionType& section : formats::settings::Loadvysetting(file).sections)
        if (section.name == QLatin1String("General"))
            for (const formats::settings::TXMLSettingType& setting : section.settings)
                generalRows << setting.id.toLower();

    TfrmSetting dialog(form, nullptr);
    dialog.setWindowTitle(QStringLiteral("Advanced Settings"));
    dialog.Help = QStringLiteral("tools.html#custom");
    dialog.LoadFromFile(file);
    if (!dialog.Execute())
        return;

    using widgets::VerticalGrid;
    const QList<widgets::VerticalGridRow> rows = dialog.vgSetting()->editorRows();
    const auto isGeneral = [&generalRows](widgets::VerticalGridRow row) {
        return generalRows.contains(VerticalGrid::rowName(row).toLower());
    };
    // Every integer row is checked before anything is written: a bad value
    // leaves all settings as they were and names its row.
    for (widgets::VerticalGridRow row : rows) {
        // Only General rows are parsed here; the others go to the project as text. Blanks around a
        // number are accepted, so " 12 " passes and "12a" stops the command, while an empty row
        // passes and is later stored as an empty string.
        const QString text = VerticalGrid::valueText(row);
        if (!isGeneral(row) || VerticalGrid::tag(row) != settingTag::Integer || text.isEmpty())
            continue;
        bool number = false;
        text.trimmed().toInt(&number);
        if (!number) {
            form.prompter().error(QStringLiteral("\"%1\" is not a valid integer for \"%2\".")
                                      .arg(text, VerticalGrid::caption(row)));
            return;
        }
    }

    const qelvo20::client::EngineApp& fen = form.state().fen;
    // Without a set-up project the rows outside General are skipped, while the program settings
    // are still saved.
    const bool projectSetUp = fen && fen.ProjInit();
    bool restart = false;
    for (widgets::VerticalGridRow row : rows) {
        const QString name = VerticalGrid::rowName(row);
        const QString text = VerticalGrid::valueText(row);
        if (!isGeneral(row)) {
            if (!projectSetUp)
                continue;
            // Copied before the write, so that RenameProj gets the earlier name whatever SetV
            // changes.
            const QString oldName = form.state().projectName;
            fen.SetV(name, text);
            if (name == QLatin1String("ProjName"))
                form.RenameProj(oldName, text);
            continue;
        }
        // The key belongs to a project, identified by its file name without the folder, so with no
        // project file there is nothing to store it under. A failed store is reported and the
        // remaining rows are still written. Leaving the loop body here keeps the key out of the
        // ordinary string write below.
        if (name == QLatin1String("TeamEncryptionKey")) {
            const QString projectFile = form.state().projectFile;
            if (projectFile.isEmpty())
                continue;
            // The key is kept in the secret store; the registry names where.
            QString error;
            if (!qelvo::TeamKeys::store(platform::SecretStore::instance(), settings.registry(),
                                        QFileInfo(projectFile).fileName(), text, &error))
                form.prompter().error(error);
            continue;
        }
        // The secret's name is derived from the section's key path, and an empty row removes the
        // secret. The setting of the same name is deleted in either case, so the General section
        // holds no password next to the secret.
        if (name == QLatin1String("ProxyPassword")) {
            const QString secret = ProxyPasswordSecretName(settings.keyPath(generalSection));
            if (text.isEmpty())
                platform::SecretStore::instance().remove(secret);
            else
                platform::SecretStore::instance().write(secret, text);
            settings.deleteValue(generalSection, name);
            continue;
        }
        // The conversion needs no check of its own because the first pass has already turned away
        // text that is not an integer.
        if (VerticalGrid::tag(row) == settingTag::Integer && !text.isEmpty()) {
            settings.writeInteger(generalSection, name, text.trimmed().toInt());
        } else {
            // The comparison must come before the write, which would make both sides equal.
            // Reading a missing value as "Default" means that choosing "Default" for the first
            // time asks for no restart.
            if (name == QLatin1String("CodeEditor") &&
                settings.readString(generalSection, name, QStringLiteral("Default")) != text)
                restart = true;
            settings.writeString(generalSection, name, text);
        }
        // These reloads follow the write above, so the lists are loaded after the new value is in
        // the store.
        if (name == QLatin1String("CustomValidationFunctions")) {
            FieldInspectors& inspectors = form.fieldsGrid().inspectors();
            inspectors.vgEditTag()->closeInPlaceEditor();
            inspectors.LoadValidateList();
        } else if (name == QLatin1String("AutoUpdateValues")) {
            // An open cell keeps the list it was opened with; it is finished before the list changes.
            form.fieldsGrid().grid()->finishEditing();
            form.fieldsGrid().LoadAutoUpdateValues();
        } else if (name == QLatin1String("ScrollbarMode")) {
            // The position in the list serves as the mode number; a text that is not listed gives
            // -1 and leaves the scroll bars alone.
            const qsizetype mode = form.state().scrollBarModes.indexOf(text);
            if (mode >= 0)
                form.setScrollBarMode(int(mode));
        }
    }
    // Runs once after all rows are stored, so it sees the complete set of settings and not a
    // half-written one.
    form.generation().ApplyGitSettings();
    if (restart)
        form.prompter().information(QStringLiteral("Please close Tavrin and open again."));
}

namespace {

// Shared by both package commands; property names the project variable that holds the list as JSON
// text. A cancelled dialog leaves that variable untouched.
void editPackageList(TMainForm& form, const QString& caption, const QString& help, const QString& property)
{
    const qelvo20::client::EngineProject& project = form.state().project;
    if (project.isNull())
        return;
    TfrmSetting dialog(form, &form);
    dialog.setWindowTitle(caption);
    dialog.Help = help;
    dialog.setAllowAdd(true);
    dialog.vgSetting()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position within the widget, while a popup menu wants a screen position.
    QObject::connect(dialog.vgSetting(), &QWidget::customContextMenuRequested, &dialog,
                     [&dialog](const QPoint& at) {
                         dialog.SettingsPopupMenu()->popup(dialog.vgSetting()->mapToGlobal(at));
                     });
    dialog.LoadFromJson(project.GetV(property).toString());
    if (!dialog.Execute())
        return;
    // Written by hand: the list keeps the grid's order, which a JSON object would sort.
    QStringList members;
    // Captions and values both pass through JsonValueText, which quotes and escapes them. Rows b =
    // 1.0 and a = 2 become {"b":"1.0","a":"2"}, and a grid without rows gives {}.
    for (widgets::VerticalGridRow row : dialog.vgSetting()->editorRows())
        members << JsonValueText(widgets::VerticalGrid::caption(row)) + u':' +
                       JsonValueText(widgets::VerticalGrid::valueText(row));
    project.SetV(property, u'{' + members.join(u',') + u'}');
}

// Turns an editor's text into one line for a project variable: "a.js", an empty line and "b.js"
// become "a.js|b.js". Lines are not trimmed, so one that holds only blanks is kept.
QString joinedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!line.isEmpty())
            lines << line;
    return lines.join(u'|');
}

} // namespace

void dxBarBtnAddPackageClick(TMainForm& form)
{
    editPackageList(form, QStringLiteral("NuGet Packages"), QStringLiteral("tools.html#package"),
                    QStringLiteral("Require"));
}

void dxBarBtnNpmPackagesClick(TMainForm& form)
{
    editPackageList(form, QStringLiteral("npm Packages"), QStringLiteral("tools.html#npm"),
                    QStringLiteral("NpmPackages"));
}

void dxBarBtnScriptsClick(TMainForm& form)
{
    const qelvo20::client::EngineProject& project = form.state().project;
    if (project.isNull())
        return;
    TfrmCodeEditor editor(form, &form);
    editor.SetLanguage(TpsLanguage::psHTML);
    editor.setWindowTitle(QStringLiteral("Scripts & Stylesheets"));
    editor.pcCodeEdit()->setTabVisible(0, false);
    editor.setListPagesVisible(true);
    if (form.runDialog(editor) != QDialog::Accepted)
        return;
    // Each list is written only if its own editor was changed, so accepting the dialog untouched
    // does not rewrite the stored values.
    if (editor.smScript()->isModified())
        project.SetV(QStringLiteral("JavaScripts"), joinedLines(editor.smScript()->text()));
    if (editor.smStylesheet()->isModified())
        project.SetV(QStringLiteral("StyleSheets"), joinedLines(editor.smStylesheet()->text()));
}

void ToolsMenuPopup(TMainForm& form)
{
    const qelvo20::client::EngineApp& fen = form.state().fen;
    const bool setUp = fen && fen.ProjInit();
    for (const char* name :
         {"dxBarBtnCompat", "dxBarBtnLanguages", "dxBarBtnCaptions", "dxBarBtnLocale", "dxBarBtnMenuEditor",
          "dxBarBtnScripts", "dxBarBtnGenerateAll", "dxBarBtnGenerateLast", "dxBarBtnSync",
          "dxBarBtnAutoSync", "dxBarBtnAddPackage"})
        narrowCommand(form, name, setUp);
    // Stays 0 without a set-up project or a database, which keeps the two copy commands off; they
    // need a second table to copy to.
    int tables = 0;
    if (setUp) {
        const qelvo20::client::EngineDatabase database = form.state().project.DB();
        if (!database.isNull())
            tables = database.Tables().Count();
    }
    narrowCommand(form, "dxBarBtnCopyTableSettings", setUp && tables > 1);
    narrowCommand(form, "dxBarBtnCopyFieldSettings", setUp && tables > 1);
    // setUp stands first so that the engine is not asked for its count while it may be absent.
    narrowCommand(form, "dxBarBtnSortTables", setUp && fen.DBCnt() > 0);
    // Off while any update run goes on, also a start-up run whose tag is 0 (the new-version offer only).
    narrowCommand(form, "dxBarBtnUpdateTemplate",
                  form.generation().templateUpdateMark() == 0 && !form.generation().templateUpdate().running());
}

// The handlers hold the window by reference, so they must not run after it is gone; the menu
// connection ends with the window because the window is its context object.
void connectToolsCommands(TMainForm& form)
{
    form.setCommandHandler(QStringLiteral("dxBarBtnCustomSettings"),
                           [&form] { dxBarBtnCustomSettingsClick(form); });
    form.setCommandHandler(QStringLiteral("dxBarBtnAddPackage"), [&form] { dxBarBtnAddPackageClick(form); });
    form.setCommandHandler(QStringLiteral("dxBarBtnNpmPackages"),
                           [&form] { dxBarBtnNpmPackagesClick(form); });
    form.setCommandHandler(QStringLiteral("dxBarBtnScripts"), [&form] { dxBarBtnScriptsClick(form); });
    // After the window's own refresh of the command states on the same signal.
    QObject::connect(form.menu(QStringLiteral("ToolsMenu")), &QMenu::aboutToShow, &form,
                     [&form] { form.guarded([&form] { ToolsMenuPopup(form); }); });
}

} // namespace tavrin
