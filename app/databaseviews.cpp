// The main window's views and custom views: running view statements against the project's database
// (DoView) and the object tree's commands that add, edit, alter, convert, drop and delete views,
// custom views, reports and linked tables.

#include "databasearea.h"

#include "bookmarks.h"
#include "guards.h"
#include "mainform.h"
#include "tablesgridarea.h"

#include "database/data/dataerror.h"
#include "database/data/dmunidac.h"
#include "database/databaseengine.h"
#include "database/pane/databasepane.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"
#include "database/views/frmquerybuilder.h"
#include "database/views/sqltokens.h"
#include "database/views/viewstatements.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>

namespace tavrin {

namespace {

// Image index for a custom view's tree node when its TblCustomError is empty; the edit command
// sets it again after each changed statement.
constexpr int customViewImage = 71;
// Shown instead of customViewImage when the project object still has text in TblCustomError after
// its statement was synchronized.
constexpr int customViewErrorImage = 79;
// Key of the stored "show again" setting for the offer to create a database view instead of a
// custom view. The same key is used to read the setting before the offer and to store the user's
// choice after it.
constexpr int offerViewFlag = 42;

// This text is more than a caption: the delete command compares a node's parent with it to decide
// whether to run DROP on the database. It has to match the group's text in the tree exactly.
const QString viewsGroup = QStringLiteral("Views");

// The project object that the pane's current node names, with the node and the project's database;
// no object when nothing is selected or the project does not know the name.
struct CurrentObject
{
    QTreeWidgetItem* node = nullptr;
    QString name;
    qelvo20::client::EngineDatabase database;
    qelvo20::client::EngineTable object;
};

// Callers test only the object: it stays empty when there is no node, no database or no such name,
// so one check covers all three cases. The name alone decides the lookup, not the node's group.
CurrentObject currentObject(DatabasePane& pane, const AppState& state)
{
    CurrentObject current;
    current.node = pane.TreeView1()->currentItem();
    if (!current.node)
        return current;
    current.name = current.node->text(0);
    current.database = state.fen.Project().DB();
    if (current.database)
        current.object = current.database.TableItem(current.name);
    return current;
}
const QString customViewsGroup = QStringLiteral("Custom Views");

// Turns an object's kind into the caption of its group in the tree and the grid. Five report kinds
// share "Reports". Other kinds give an empty string, which the delete command takes as "no grid
// row to look for".
QString groupOfKind(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::View:
        return viewsGroup;
    case ObjectKind::CustomView:
        return customViewsGroup;
    case ObjectKind::Report:
    case ObjectKind::Summary:
    case ObjectKind::Crosstab:
    case ObjectKind::Dashboard:
    case ObjectKind::CalendarReport:
        return QStringLiteral("Reports");
    case ObjectKind::CustomFile:
        return QStringLiteral("Custom Files");
    case ObjectKind::LinkedTable:
        return QStringLiteral("Linked Tables");
    default:
        return {};
    }
}

} // namespace

// Returns the same builder on each call, so the mode, name, SQL and enabled state set by one
// command are still there when the next one starts.
TfrmQueryBuilder& DatabaseArea::frmQueryBuilder()
{
    if (!m_queryBuilder) {
        m_queryBuilder = new TfrmQueryBuilder(form());
        // Made on first use: a scroll-bar mode chosen before then has not reached its grids.
        form().applyScrollBarMode(m_queryBuilder);
    }
    return *m_queryBuilder;
}

void DatabaseArea::bindViewCommands()
{
    // The builder is made once, by the first command that needs it, and prepared again by every command.
    DatabasePane& pane = DatabasePane::of(form());
    pane.setCommandHandler(QStringLiteral("dxBarBtnAddCustomView"), [this] { dxBarBtnAddCustomViewClick(); });
    pane.setCommandHandler(QStringLiteral("dxBarBtnAddView"), [this] { dxBarBtnAddViewClick(); });
    // Both commands share one handler, which tells a database view from a custom view by the
    // object's TblType and not by the command that was used.
    for (const char* name : {"dxBarBtnEditCustomView", "dxBarBtnAlterView"})
        pane.setCommandHandler(QLatin1String(name), [this] { dxBarBtnEditCustomViewClick(); });
    pane.setCommandHandler(QStringLiteral("dxBarBtnConvertCustomView"),
                           [this] { dxBarBtnConvertCustomViewClick(); });
    // One handler serves four delete commands. It looks at the node's parent group to see whether
    // the database must drop something too, or whether the object exists only in the project.
    for (const char* name :
         {"dxBarBtnDeleteCustomView", "dxBarBtnDropView", "dxBarBtnDeleteReport", "dxBarBtnDeleteLinkTable"})
        pane.setCommandHandler(QLatin1String(name), [this] { dxBarBtnDeleteCustomViewClick(); });
    // DoView takes its name and text by non-const reference, so the reader passes a copy of the
    // name. A failed SHOW becomes nullopt, which keeps it apart from a definition that is merely
    // empty.
    pane.setViewDefinitionReader([this](const QString& name) -> std::optional<QString> {
        QString viewName = name;
        QString definition;
        if (!DoView(QStringLiteral("SHOW"), viewName, definition))
            return std::nullopt;
        return definition;
    });
}

QString DatabaseArea::NormalizeViewDefinition(const QString& text)
{
    // The namespace must be written out: without it the name would resolve to this member
    // function, which would call itself without end.
    return tavrin::NormalizeViewDefinition(text);
}

// Sets the builder to the SQL dialect of the current database and returns the database type, so
// that a caller can base its own choice on the same value. The call also creates the builder if
// there is none yet.
TdbType DatabaseArea::SetQueryBuilderType()
{
    const TdbType kind = GetDbType();
    frmQueryBuilder().setQBType(queryBuilderTypeOf(kind));
    return kind;
}

// Runs one action, SHOW, CREATE, ALTER or DROP, for a view over a connection opened just for it.
// AName and sql go in and out: SHOW delivers the definition in sql, and callers go on with the
// name as it stands after CREATE. Returns false on failure, after showing a message if the
// connection or the action failed. Without a loaded database it throws, so callers need a database
// first.
bool DatabaseArea::DoView(const QString& Action, QString& AName, QString& sql)
{
    DatabaseEngine& engine = requireEngine();
    if (!engine.hasDatabase())
        throw std::runtime_error("No database is loaded.");
    const auto value = [&engine](const char* name) { return engine.databaseValue(QLatin1String(name)); };
    ViewContext context;
    context.kind = GetDbType();
    context.quotes = {value("DBQuoteS"), value("DBQuoteE")};
    context.dbName = value("DBName");
    context.dbSchema = value("DBSchema");
    context.dbmsName = value("DBDBMSName");
    context.dbmsVer = value("DBDBMSVer");
    // An unsupported SHOW ends here, before a connection is opened and without a message, with sql
    // emptied so that no old text passes for a definition. Access is exempt and goes on to
    // runViewAction even when no statement could be built for it.
    if (Action == u"SHOW" && buildViewStatements(Action, AName, sql, context).unsupported &&
        context.kind != TdbType::dbAccess) {
        sql.clear();
        return false;
    }
    TdmUniDac& dm = dmUniDac();
    QString error;
    bool succeeded = false;
    try {
        dm.HttpUrl = GetHttpUrl();
        // SQLite is opened by its file path, the other databases by their name.
        dm.Open(GetProviderName(), value("DBHost"), value("DBPort"), value("DBUID"), value("DBPwd"),
                IsSQLite() ? value("DBPhyPath") : value("DBName"), value("DBSchema"), value("DBSslCaCert"),
                value("DBSslCert"), value("DBSslCipherList"), value("DBSslKey"), value("DBSslMode"), {}, {},
                {});
        succeeded = runViewAction(dm.runner(), Action, AName, sql, context, &error);
    } catch (const data::DataError& failure) {
        // A data error is kept as text and not passed on, so a failed Open and a failed statement
        // both reach the Close and the single message below.
        error = failure.message();
    }
    dm.Close();
    if (!succeeded)
        form().prompter().error(AName + QStringLiteral(": ") + error);
    return succeeded;
}

// The builder for a new object under a fresh name; on OK the object it registered joins the tree and
// the grid, selected.
void DatabaseArea::addNewObject(const QString& baseName, const QString& groupCaption)
{
    TfrmQueryBuilder& builder = frmQueryBuilder();
    builder.setName(DatabasePane::of(form()).GetNewName(baseName));
    builder.setSQL(QString());
    builder.setEditMode(false);
    // The edit command disables this box for database views. As the builder is shared, the box has
    // to be enabled again before a new object can be named.
    builder.edName()->setEnabled(true);
    if (builder.Execute())
        showNewObject(builder.Name().trimmed(), groupCaption);
}

// Brings the pane in line with an object the builder has registered. If the project has no object
// of that name, nothing is touched, so the tree does not get a node without an object behind it.
void DatabaseArea::showNewObject(const QString& name, const QString& groupCaption)
{
    const auto database = form().state().fen.Project().DB();
    if (!database || !database.TableItem(name))
        return;
    DatabasePane& pane = DatabasePane::of(form());
    // The node has to exist before the search below can find it under its group.
    pane.AddTableNode(name);
    pane.UpdateTableSequence();
    if (QTreeWidgetItem* group = pane.groupNode(groupCaption))
        FindTreeNode(pane.TreeView1(), group, name, true);
    if (QTreeWidgetItem* row = pane.groupRow(groupCaption))
        row->setExpanded(true);
    form().tablesGrid().UpdateTableGridChecks();
}

void DatabaseArea::dxBarBtnAddCustomViewClick()
{
    // The type is needed before the question is asked, because it decides whether a database view
    // can be offered at all.
    const TdbType kind = SetQueryBuilderType();
    // On MySQL with a version number of 50000 or less the offer is skipped and a custom view is
    // created straight away. For example, 50000 itself skips the offer and 50001 allows it; other
    // databases do not depend on the version here.
    const bool oldMySql =
        kind == TdbType::dbMySQL &&
        dbmsVersionNumber(requireEngine().databaseValue(QStringLiteral("DBDBMSVer"))) <= 50000;
    AppState& state = form().state();
    if (!oldMySql && state.showAgain(offerViewFlag)) {
        MessageRequest request;
        request.text =
            QStringLiteral("The database supports views. It is recommended that you always use database "
                           "views whenever possible.\r\nDo you want to create a database view instead "
                           "of Custom View?");
        request.kind = MsgKind::Confirmation;
        request.buttons = {DlgButton::Yes, DlgButton::No};
        request.showAgainBox = true;
        request.showAgain = true;
        const MessageAnswer answer = form().prompter().message(request);
        // Stored before the answer is looked at, so clearing the box counts for No as well as for
        // Yes.
        state.setShowAgain(offerViewFlag, answer.showAgain);
        // Yes hands over to the other command, which sets its own mode, and this one must end
        // there or a second builder would open for a custom view.
        if (answer.button == DlgButton::Yes) {
            dxBarBtnAddViewClick();
            return;
        }
    }
    frmQueryBuilder().setQBMode(TqbMode::qbCustomView);
    addNewObject(QStringLiteral("CustomView"), customViewsGroup);
}

void DatabaseArea::dxBarBtnAddViewClick()
{
    frmQueryBuilder().setQBMode(TqbMode::qbView);
    SetQueryBuilderType();
    addNewObject(QStringLiteral("View"), viewsGroup);
}

// Edits a database view or a custom view in the builder, then carries the result over in a fixed
// order: first the rename, then the new statement under whichever name is now valid, and last the
// reports that use the object as their source. Cancelling the builder changes nothing.
void DatabaseArea::dxBarBtnEditCustomViewClick()
{
    DatabasePane& pane = DatabasePane::of(form());
    AppState& state = form().state();
    const BookmarkScope bookmark(state.bookmarks, pane.selection());
    const CurrentObject selected = currentObject(pane, state);
    if (!selected.object)
        return;
    QTreeWidgetItem* node = selected.node;
    const QString& oldName = selected.name;
    const auto fen = state.fen;
    const auto& database = selected.database;
    const auto& object = selected.object;
    const bool isView = object.TblType() == u"VIEW";
    QString statement;
    TfrmQueryBuilder& builder = frmQueryBuilder();
    // A database view's text is read from the database with SHOW, while a custom view's text is
    // stored in the project. If SHOW fails, the statement stays empty and the builder opens
    // without text.
    if (isView) {
        QString viewName = oldName;
        QString definition;
        if (DoView(QStringLiteral("SHOW"), viewName, definition))
            statement = definition;
        builder.setQBMode(TqbMode::qbView);
    } else {
        statement = object.TblCustomSQL();
        builder.setQBMode(TqbMode::qbCustomView);
    }
    SetQueryBuilderType();
    builder.setName(oldName);
    builder.setSQL(statement);
    builder.setEditMode(true);
    // Only custom views can be renamed here. A database view keeps its name, and the rename step
    // below is limited to custom views in the same way.
    builder.edName()->setEnabled(!isView);
    if (!builder.Execute())
        return;

    QTreeWidgetItem* groupRow = pane.groupRow(isView ? viewsGroup : customViewsGroup);
    // The grid row is looked up under the old name, before any rename. It may be null, which is
    // why later uses of it are guarded.
    QTreeWidgetItem* row = groupRow ? FindTreeListNode(pane.tlTables(), oldName, groupRow) : nullptr;
    // Holds the name the project knows at this moment. With "A" renamed to "B" it becomes "B"; if
    // the project refuses the rename it stays "A", and the statement is still saved under "A".
    QString current = oldName;
    bool renamed = false;
    const QString newName = builder.Name().trimmed();
    if (!isView && newName != oldName) {
        if (!database.Tables().Change(oldName, newName)) {
            // Nothing is renamed; the statement may still change under the old name.
            form().prompter().error(fen.Project().ProjErr());
        } else {
            // The index of project objects and both visible nodes follow the project only after it
            // has accepted the new name, so a refusal leaves them all on the old one.
            state.projectObjects.rename(oldName, newName);
            node->setText(0, newName);
            if (row)
                row->setText(0, newName);
            current = newName;
            renamed = true;
            QCoreApplication::processEvents();
        }
    }
    const QString newStatement = builder.SQL();
    bool changed = false;
    // Compared with the text loaded into the builder, so pressing OK without an edit runs no ALTER
    // and no synchronization.
    if (newStatement != statement) {
        if (!isView) {
            const auto custom = database.TableItem(current);
            custom.setTblCustomSQL(newStatement);
            // Synchronizing comes after the new SQL is set and before the object is fetched again,
            // because the image below depends on the error text that is then present.
            fen.SyncCustom(current);
            pane.RefreshTableNode(current, node, row);
            pane.TreeView1Change(node);
            const auto again = database.TableItem(current);
            setNodeImage(node,
                         again && !again.TblCustomError().isEmpty() ? customViewErrorImage : customViewImage);
        } else {
            QString viewName = current;
            QString sql = newStatement;
            // The database has to accept the statement before the project is synchronized. If it
            // refuses, DoView has already shown the error and the project's fields are left alone.
            if (!DoView(QStringLiteral("ALTER"), viewName, sql))
                return;
            fen.SyncTable(current);
            pane.RefreshTableNode(current, node, row);
            pane.TreeView1Change(node);
        }
        // The grid row copies the tree node's image, so both show the same state, including the
        // error image of a custom view.
        if (row)
            setNodeImage(row, nodeImage(node));
        changed = true;
    }
    if (!renamed && !changed)
        return;
    const int count = database.TableCount();
    // Positions run from 1 to the count. Reports are matched by the old name because their source
    // is rewritten only here, after the match.
    for (int position = 1; position <= count; ++position) {
        const auto report = database.TableSeq(position);
        if (!report || report.TblType().compare(QLatin1String("REPORT"), Qt::CaseInsensitive) != 0 ||
            report.TblRptSrc() != oldName)
            continue;
        // A rename only needs a new source name, while a changed statement needs the report to be
        // synchronized. When both happened, the source is set first so that the report is
        // synchronized against the new name.
        if (renamed)
            report.setTblRptSrc(current);
        if (changed)
            pane.SyncReportNode(report.TblName());
    }
}

// Turns a custom view into a real database view. The view is created in the database first and the
// project is changed second; if the project refuses, the new view is dropped again. After that,
// project settings, reports, field links and relationships that used the old name are moved to the
// new one.
void DatabaseArea::dxBarBtnConvertCustomViewClick()
{
    DatabasePane& pane = DatabasePane::of(form());
    AppState& state = form().state();
    const CurrentObject selected = currentObject(pane, state);
    if (!selected.object)
        return;
    const QString& oldName = selected.name;
    const auto fen = state.fen;
    const auto project = fen.Project();
    const auto& database = selected.database;
    const auto& object = selected.object;
    const QString error = object.TblCustomError().trimmed();
    if (!error.isEmpty()) {
        form().prompter().error(
            QStringLiteral("The Custom View has error, please fix it first.\r\n\r\nError: ") +
            object.TblCustomError());
        return;
    }
    const QString sql = object.TblCustomSQL();
    // Text made of blanks alone counts as missing, but SQL that passes this test is sent on
    // untrimmed.
    if (sql.trimmed().isEmpty()) {
        form().prompter().error(QStringLiteral("Missing SQL."));
        return;
    }
    const DlgButton answer = form().prompter().ask(
        QStringLiteral(
            "Are you sure you want to convert Custom View '%1' to database view? This action cannot be "
            "undone.")
            .arg(oldName),
        MsgKind::Confirmation, {DlgButton::Ok, DlgButton::Cancel});
    if (answer != DlgButton::Ok)
        return;
    try {
        // Leaving the try block ends this scope, so the normal cursor is back before the catch
        // below shows its message.
        const OverrideCursorScope hourglass;
        // DoView may change both arguments, so it gets copies; the old name is still needed to
        // find the references to it.
        QString newName = oldName;
        QString statement = sql;
        if (!DoView(QStringLiteral("CREATE"), newName, statement))
            return;
        // The project must learn both names, as CREATE may have come back with a different one
        // from the custom view's.
        if (!fen.ChangeCustomViewToView(oldName, newName)) {
            // The project keeps the custom view; the view just made would be an orphan in the database.
            const QString refusal = project.ProjErr();
            // The DROP uses the name after CREATE, the one the database really has. The refusal
            // was read before it, so the message shown is the one for the conversion.
            QString dropName = newName;
            QString none;
            DoView(QStringLiteral("DROP"), dropName, none);
            form().prompter().error(refusal);
            return;
        }
        // Skipped when CREATE kept the name, since every reference is then still right. With "A"
        // turned into "B", each place that holds "A" is given "B".
        if (newName != oldName) {
            if (project.SecTbl() == oldName)
                project.setSecTbl(newName);
            if (database.UserLevelTbl() == oldName)
                database.setUserLevelTbl(newName);
            if (database.UserLevelPrivTbl() == oldName)
                database.setUserLevelPrivTbl(newName);
            if (project.AuditTrailTable() == oldName)
                project.setAuditTrailTable(newName);
            {
                const BookmarkScope bookmark(state.bookmarks, pane.selection());
                const int count = database.TableCount();
                for (int position = 1; position <= count; ++position) {
                    const auto table = database.TableSeq(position);
                    if (!table)
                        continue;
                    if (table.TblType() == u"REPORT" && table.TblRptSrc() == oldName)
                        table.setTblRptSrc(newName);
                    const auto fields = table.Fields();
                    // A table without a field collection counts as having no fields, so the loop
                    // below is not entered.
                    const int fieldCount = fields ? fields.Count() : 0;
                    for (int index = 1; index <= fieldCount; ++index) {
                        const auto field = fields.Seq(index);
                        if (field && field.FldTagLnkTbl() == oldName)
                            field.setFldTagLnkTbl(newName);
                    }
                }
            }
            const int relations = project.MasterDetailCount();
            for (int index = 1; index <= relations; ++index) {
                const auto relation = project.MasterDetailSeq(index);
                if (!relation)
                    continue;
                // The two sides are tested separately because a relationship may link an object
                // with itself, and then both names have to change.
                if (relation.MasterTable() == oldName)
                    relation.setMasterTable(newName);
                if (relation.DetailTable() == oldName)
                    relation.setDetailTable(newName);
            }
        }
        BrowseData();
        if (QTreeWidgetItem* group = pane.groupNode(viewsGroup)) {
            for (int index = 0; index < group->childCount(); ++index) {
                if (group->child(index)->text(0).compare(oldName, Qt::CaseInsensitive) == 0) {
                    pane.TreeView1()->setCurrentItem(group->child(index));
                    break;
                }
            }
        }
    } catch (const std::exception& failure) {
        form().prompter().error(QString::fromUtf8(failure.what()));
    }
}

// Deletes the selected object: for a database view first in the database, then for all kinds in
// the project, its index, the grid, the tree and the relationships. A DROP that fails stops the
// command before anything in the project has changed.
void DatabaseArea::dxBarBtnDeleteCustomViewClick()
{
    DatabasePane& pane = DatabasePane::of(form());
    QTreeWidgetItem* node = pane.TreeView1()->currentItem();
    if (!node)
        return;
    // Copied out of the node, because the name is still needed after the node has been deleted.
    const QString name = node->text(0);
    // Only an explicit Yes deletes: Esc and the close button answer No.
    if (form().prompter().ask(
            QStringLiteral("Are you sure you want to delete '") + name + QStringLiteral("'?"),
            MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}, DlgButton::No) != DlgButton::Yes)
        return;
    if (node->parent() && node->parent()->text(0) == viewsGroup) {
        QString viewName = name;
        QString none;
        if (!DoView(QStringLiteral("DROP"), viewName, none))
            return;
    }
    AppState& state = form().state();
    const auto project = state.fen.Project();
    const auto database = project.DB();
    if (database)
        database.Tables().Delete(name);
    // The kind must be read before the name is removed from the index on the next line. An unknown
    // name becomes Other, which has no group, and the grid is then left alone.
    const ObjectKind kind = state.projectObjects.kindOf(name).value_or(ObjectKind::Other);
    state.projectObjects.remove(name);
    const QString group = groupOfKind(kind);
    if (QTreeWidgetItem* groupRow = group.isEmpty() ? nullptr : pane.groupRow(group))
        delete FindTreeListNode(pane.tlTables(), name, groupRow);
    {
        // Deleting the current node makes the tree move to another one and report a change. The
        // handler is detached for that moment so that it does not run in the middle of the
        // deletion.
        const DatabasePane::ChangeHandlerDetached detached(pane);
        delete node;
    }
    // Goes from the last relationship to the first, because each deletion moves the later ones
    // down. With relationships 2 and 3 both to go, an upward loop would delete 2, find the old 3
    // in its place and step past it.
    for (int index = project.MasterDetailCount(); index >= 1; --index) {
        const auto relation = project.MasterDetailSeq(index);
        if (relation && (relation.MasterTable() == name || relation.DetailTable() == name))
            project.DeleteMasterDetail(relation.MasterTable(), relation.DetailTable());
    }
    if (kind == ObjectKind::View || kind == ObjectKind::CustomView || kind == ObjectKind::LinkedTable)
        pane.RefreshReportImages();
    form().UpdateStatusBar(false);
    pane.UpdateTableSequence();
    form().tablesGrid().UpdateTableGridChecks();
}

} // namespace tavrin
