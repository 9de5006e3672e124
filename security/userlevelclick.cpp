// The Security tab's "Advanced" command: the project's user levels, user-ID fields and login options
// into the advanced security dialog, and back on OK; then the warnings about settings the chosen
// options need elsewhere.

#include "app/securityarea.h"

#include "security/frmadvsecu.h"
#include "security/frmuserlevel.h"

#include "app/fieldsgridarea.h"
#include "app/guards.h"
#include "app/mainform.h"
#include "app/optionsarea.h"
#include "database/dropdowncombobox.h"
#include "widgets/verticalgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace tavrin {

using namespace security;
using qelvo20::client::EngineDatabase;
using qelvo20::client::EngineProject;
using qelvo20::client::EngineTable;

namespace {

// Reads a stored flag that may be a real boolean, the word "True" in any case, or a number. So
// "TRUE", "1" and "-1" count as set, while "0", "yes" and an empty value do not.
bool variantFlag(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number != 0;
}

// Anything not owned by the database is read from the project, so callers must drop rows with
// owner None beforehand.
QVariant memberValue(const EngineProject& project, const EngineDatabase& db, const LoginOptionRow& option)
{
    return option.owner == OptionOwner::Database ? db.GetV(option.member) : project.GetV(option.member);
}

} // namespace

// Does nothing when the lookup finds no such field, which covers combos left empty, and sets the
// flag only where it is not set yet.
void SecurityArea::SetFieldRequired(const QString& tableName, const QString& fieldName)
{
    const auto field = fieldOf(tableOf(form(), tableName), fieldName);
    if (field && !field.FldRequired())
        field.setFldRequired(true);
}

// Checks that a database, a user table and its login and password fields are chosen, then fills
// the dialog, runs it and writes back only after OK. The first missing setting ends the command
// with its own message.
void SecurityArea::btnUserLevelClick()
{
    const auto fen = form().state().fen;
    Prompter& prompter = form().prompter();
    if (!fen || fen.DBCnt() <= 0) {
        prompter.information(tr("Please select a database first."));
        return;
    }
    const EngineProject project = fen.Project();
    const std::array<std::tuple<QString, QString, QWidget*>, 3> guards{{
        {project.SecTbl(), tr("Please select the User Table first."), m_table},
        {project.SecLoginIDFld(), tr("Please select the Login Name Field first."), m_userNameField},
        {project.SecPasswdFld(), tr("Please select the Password Field first."), m_passwordField},
    }};
    for (const auto& [value, message, control] : guards)
        if (value.isEmpty()) {
            prompter.information(message);
            // The focus moves only to a control that can take it; the message has been shown
            // either way.
            if (control->isEnabled() && control->isVisible())
                control->setFocus();
            return;
        }

    {
        // The extra block destroys the dialog before the warnings, which may switch the main
        // window to another page. The bookmark scope inside ends earlier still, and the warnings
        // follow a cancelled dialog too.
        TfrmAdvSecu dialog(form(), *m_userLevelDialog, &form());
        bool confirmed = false;
        {
            const BookmarkScope bookmark(form().state().bookmarks, form().currentSelection());
            fillAdvancedDialog(dialog);
            confirmed = dialog.Execute();
            if (confirmed)
                writeAdvancedDialog(dialog);
        }
    }
    followUpWarnings();
}

// Copies the project's settings into the dialog in two stages: the levels and anonymous rights of
// each table are collected first, and the controls are set once any unreadable entries have been
// reported. Nothing is written to the project here.
void SecurityArea::fillAdvancedDialog(TfrmAdvSecu& dialog)
{
    const EngineProject project = form().state().fen.Project();
    const EngineDatabase db = project.DB();
    QList<TableLevels> levels;
    QList<TableAnonymous> anonymous;
    QStringList unreadable;
    {
        const OverrideCursorScope wait;
        // The engine counts its items from 1, so the last index equals Count(). The test on db
        // skips the loop when the project has no database.
        for (int i = 1; db && i <= db.Tables().Count(); ++i) {
            const EngineTable table = db.TableItem(i);
            const QString name = table.TblName();
            TableLevels entry{name, TTableSecurity(table.TblSecurity())};
            // A broken entry costs only itself: the rest of the list and of the project stays usable.
            if (entry.levels.read().skipped > 0)
                unreadable.append(name);
            levels.append(entry);
            anonymous.append({name, table.TblAnonymous()});
            // Lets the application repaint and handle pending events while a project with many
            // tables is read.
            QCoreApplication::processEvents();
        }
    }
    const QString defaults = db.SecDefault();
    // Put at the front so that the default list is named before the tables in the warning.
    if (readLevelList(defaults).skipped > 0)
        unreadable.prepend(tr("(default levels)"));
    // Comes after the block above has closed, so the wait cursor is gone by the time the message
    // needs an answer.
    if (!unreadable.isEmpty())
        form().prompter().warning(
            tr("Some user level entries could not be read and were left out (an entry needs a position, a "
               "quoted name and a whole-number permission): %1")
                .arg(unreadable.join(QStringLiteral(", "))));

    dialog.setDefaultUserLevels(defaults);
    dialog.setUserLevels(levels);
    dialog.AnonymousUser() = anonymous;
    dialog.setUserIDField(db.SecuUserIDFld());
    dialog.setParentUserIDField(db.SecuParentUserIDFld());
    dialog.setUserLevelField(db.SecUserLevelFld());
    dialog.chkUseDynamicUserLevel()->setChecked(db.UseDynamicUserLevel());
    for (const DynamicCombo& combo : dynamicCombos())
        dialog.combo(combo.name)->setEditText(db.GetV(combo.member).toString());

    dialog.fillLoginOptionItems();
    widgets::VerticalGrid* grid = dialog.vgUserLoginOptions();
    for (const LoginOptionRow& option : loginOptionRows()) {
        // Such a row has no owner to read a value from, and memberValue would look for it in the
        // project.
        if (option.owner == OptionOwner::None)
            continue;
        const QVariant value = memberValue(project, db, option);
        widgets::VerticalGridRow row = grid->findRow(option.row);
        switch (option.editor) {
        case OptionEditor::Check:
            // The grid holds a check row as one of these two exact texts, and writeAdvancedDialog
            // compares with "True" when it turns the row back into a boolean.
            grid->setValue(row, variantFlag(value) ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case OptionEditor::Spin:
            grid->setValue(row, value.toInt());
            break;
        default:
            grid->setValue(row, value.toString());
            break;
        }
    }
    QStringList registered;
    // This row's value is put together from the user table, not read from one member: it lists the
    // fields whose register flag is set, in the table's field order. If the user table is not
    // found, the list is empty.
    const EngineTable userTable = db.TableItem(project.SecTbl());
    if (userTable) {
        const auto fields = userTable.Fields();
        for (int i = 1; i <= fields.Count(); ++i)
            if (fields.Seq(i).FldRegister())
                registered.append(fields.Seq(i).FldName());
    }
    grid->setValue(grid->findRow(QStringLiteral("edFields")), fieldCommaText(registered));
}

// Writes the accepted settings in a fixed sequence: the first group of login options, the user-ID
// and dynamic-level settings, the second group of options, and last the static levels and
// anonymous rights. The dialog has to be alive still, because the values come straight from its
// controls and lists.
void SecurityArea::writeAdvancedDialog(TfrmAdvSecu& dialog)
{
    const EngineProject project = form().state().fen.Project();
    const EngineDatabase db = project.DB();
    widgets::VerticalGrid* grid = dialog.vgUserLoginOptions();
    const auto writeMembers = [&](const QStringList& members) {
        for (const QString& member : members) {
            const LoginOptionRow* option = nullptr;
            // Finds the grid row and editor that belong to a member. Every member in the two
            // write-order lists needs a row in loginOptionRows(), since the result is used right
            // after the search.
            for (const LoginOptionRow& row : loginOptionRows())
                if (row.member == member)
                    option = &row;
            const QString text = widgets::VerticalGrid::valueText(grid->findRow(option->row));
            QVariant value;
            if (option->editor == OptionEditor::Check) {
                value = text == QStringLiteral("True");
            } else if (option->editor == OptionEditor::Spin) {
                // An emptied or unreadable spin row keeps the member's value.
                bool ok = false;
                // " 15 " is stored as 15, while an empty text fails the conversion and moves on to
                // the next member.
                const int number = text.trimmed().toInt(&ok);
                if (!ok)
                    continue;
                value = number;
            } else {
                value = text;
            }
            if (option->owner == OptionOwner::Database)
                db.SetV(member, value);
            else
                project.SetV(member, value);
        }
    };
    writeMembers(loginOptionWriteOrderFirst());

    db.setSecUserLevelFld(dialog.UserLevelField());
    db.setSecuUserIDFld(dialog.UserIDField());
    db.setSecuParentUserIDFld(dialog.ParentUserIDField());
    db.setUseDynamicUserLevel(dialog.chkUseDynamicUserLevel()->isChecked());
    const auto text = [&](const char* name) {
        return dialog.combo(QString::fromLatin1(name))->currentText();
    };
    // The table is stored before its fields because each SetFieldRequired call reads the table and
    // field names back from the database object. Called earlier, it would mark a field of the
    // previously chosen table. The permission table below follows the same rule.
    db.setUserLevelTbl(text("cbUserLevelTable"));
    db.setUserLevelIdFld(text("cbUserLevelIDFld"));
    SetFieldRequired(db.UserLevelTbl(), db.UserLevelIdFld());
    db.setUserLevelNameFld(text("cbUserLevelNameFld"));
    SetFieldRequired(db.UserLevelTbl(), db.UserLevelNameFld());
    db.setUserLevelPrivTbl(text("cbUserLevelPrivTable"));
    db.setUserLevelPrivTblNameFld(text("cbTableNameFld"));
    SetFieldRequired(db.UserLevelPrivTbl(), db.UserLevelPrivTblNameFld());
    db.setUserLevelPrivUserLevelFld(text("cbUserLevelFld"));
    SetFieldRequired(db.UserLevelPrivTbl(), db.UserLevelPrivUserLevelFld());
    db.setUserLevelPrivPrivFld(text("cbUserLevelPrivFld"));
    SetFieldRequired(db.UserLevelPrivTbl(), db.UserLevelPrivPrivFld());

    writeMembers(loginOptionWriteOrderSecond());

    const OverrideCursorScope wait;
    // Asking the dialog for its levels also brings the lists in line with the level tree, so
    // additions, renames and deletions made there reach each table. Tables are looked up by name,
    // and an entry whose table is not found is passed over.
    for (const TableLevels& entry : dialog.UserLevels()) {
        if (const EngineTable table = db.TableItem(entry.table))
            table.setTblSecurity(entry.levels.Text());
        QCoreApplication::processEvents();
    }
    db.setSecDefault(dialog.DefaultUserLevels());
    for (const TableAnonymous& entry : std::as_const(dialog.AnonymousUser()))
        if (const EngineTable table = db.TableItem(entry.table))
            table.setTblAnonymous(entry.permit);
}

// Judges the settings as they now stand in the project, not what the dialog changed, so a gap left
// from earlier is reported again. The two checks are independent and both messages can appear in
// one run.
void SecurityArea::followUpWarnings()
{
    const EngineProject project = form().state().fen.Project();
    // Any one of the three mail-sending options is enough to need a sender, and an address made
    // only of spaces counts as missing.
    if ((project.SecRegisterEmail() || project.SecChangeEmail() || project.SecForgetPwdPage()) &&
        project.SecSenderEmail().trimmed().isEmpty()) {
        OptionsArea& options = form().options();
        // Both tab levels are switched before the visibility test, because a field on a page that
        // is not current does not count as visible and would never get the focus.
        form().PageControl2()->setCurrentWidget(options.TabASP());
        options.pcOptions()->setCurrentWidget(options.TabEmailSettings());
        if (options.edFromEmail()->isEnabled() && options.edFromEmail()->isVisible())
            options.edFromEmail()->setFocus();
        form().prompter().warning(tr("Please enter sender email address."));
    }
    // The key is read from the object that holds the project, not from the project itself. No page
    // is opened for it; the message names the menu path instead.
    if (project.UseTwoFactorAuthentication() &&
        form().state().fen.GetV(QStringLiteral("EncryptionKey")).toString().isEmpty())
        form().prompter().warning(tr("Encryption Key is required for Two Factor Authentication, please click "
                                     "Tools -> Advanced Settings "
                                     "and set your 'Encryption key for data protection'."));
}

} // namespace tavrin
