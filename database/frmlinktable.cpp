/*
 * Lets the user pick a linked database, tick its tables and name them for the project, and manages
 * the list of linked databases. Choosing an entry sets Db, opens the database area's data module
 * on it, reads the table names and fills the tree. FillLinkDatabaseList rebuilds the combo box and
 * selects Db's entry again, which starts that same path, so adding and synchronising end with a
 * call to it. m_filling keeps the signals of programmatic changes from being taken for user
 * actions. OK checks the ticked names and closes; the ticked rows hold the result.
 */
#include "frmlinktable.h"

#include "frmdatabase.h"

#include "app/databasearea.h"
#include "app/guards.h"
#include "app/mainform.h"
#include "app/prompter.h"
#include "database/pane/objecttreeimages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrin {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The product name may carry extra text around the kind, so containment is enough there, while the
// configured type has to match as a whole. Both ignore case.
bool names(const QString& dbmsName, const QString& dbType, const QString& kind)
{
    return dbmsName.contains(kind, Qt::CaseInsensitive) || sameText(dbType, kind);
}

} // namespace

TdbType linkDbType(const QString& dbmsName, const QString& dbType)
{
    if (names(dbmsName, dbType, QStringLiteral("MySQL")))
        return TdbType::dbMySQL;
    if (names(dbmsName, dbType, QStringLiteral("PostgreSQL")))
        return TdbType::dbPostgreSQL;
    // Access is tested before SQL Server, so a Microsoft product with JET or ACCESS in its name is
    // settled first. "Microsoft SQL Server" has neither and is recognised by holding both SQL and
    // MICROSOFT; SQL alone would also fit names of other products.
    const QString product = dbmsName.toUpper();
    if (product.contains(QLatin1String("JET")) || product.contains(QLatin1String("ACCESS")) ||
        sameText(dbType, QStringLiteral("ACCESS")))
        return TdbType::dbAccess;
    if (product.contains(QLatin1String("SQL")) && product.contains(QLatin1String("MICROSOFT")))
        return TdbType::dbMSSQL;
    if (names(dbmsName, dbType, QStringLiteral("Oracle")))
        return TdbType::dbOracle;
    if (names(dbmsName, dbType, QStringLiteral("SQLite")))
        return TdbType::dbSQLite;
    if (names(dbmsName, dbType, QStringLiteral("ODBC")))
        return TdbType::dbODBC;
    return TdbType::dbOther;
}

QString linkProviderName(const QString& dbType)
{
    // Returns the spelling of this list whatever the case of the input: mysql gives MySQL. SQL
    // Server is the one kind whose provider name differs from its type, and types not covered give
    // an empty name.
    for (const char* kind : {"MySQL", "PostgreSQL", "Oracle", "SQLite"}) {
        if (sameText(dbType, QLatin1String(kind)))
            return QLatin1String(kind);
    }
    if (sameText(dbType, QStringLiteral("Microsoft SQL Server")))
        return QStringLiteral("SQL Server");
    return {};
}

TfrmLinkTable::TfrmLinkTable(TMainForm& form, QWidget* parent)
    : QDialog(parent ? parent : &form), m_form(form),
      m_openDataModule(
          [](TdmUniDac& module, const TdmUniDac::OpenArguments& arguments) { module.Open(arguments); })
{
    setObjectName(QStringLiteral("frmLinkTable"));
    setWindowTitle(tr("Add Linked Tables"));
    auto* toolbar = new QToolBar(tr("Database"), this);
    toolbar->setObjectName(QStringLiteral("Database"));
    toolbar->addWidget(new QLabel(tr("Database") + u' ', toolbar));
    m_database = new QComboBox(toolbar);
    m_database->setObjectName(QStringLiteral("edDatabase"));
    m_database->setMinimumContentsLength(24);
    m_database->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbar->addWidget(m_database);
    const auto button = [toolbar](const char* name, const QString& caption) {
        auto* item = new QToolButton(toolbar);
        item->setObjectName(QLatin1String(name));
        item->setText(caption);
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbar->addWidget(item);
        return item;
    };
    m_addDb = button("btnAddDb", tr("Add database"));
    m_removeDb = button("btnRemoveDb", tr("Remove database"));
    m_syncDb = button("btnSyncDb", tr("Synchronize database"));

    m_tables = new QTreeWidget(this);
    m_tables->setObjectName(QStringLiteral("tlTables"));
    m_tables->setRootIsDecorated(false);
    m_tables->setHeaderLabels({tr("Table"), tr("Linked Table Name")});
    m_tables->header()->setSectionsMovable(false);
    m_tables->header()->setStretchLastSection(true);
    m_tables->setColumnWidth(colTableName, 260);
    m_tables->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_tables->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid palette(midlight); }"));

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(m_tables, 1);
    layout->addWidget(buttons);
    resize(860, 480);

    const auto guardedCall = [this](void (TfrmLinkTable::*handler)()) {
        return [this, handler] { m_form.guarded([this, handler] { (this->*handler)(); }); };
    };
    // Rebuilding the list changes the index several times; without the m_filling test those
    // changes would open a database connection.
    connect(m_database, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_form.guarded([this] { edDatabaseChange(); });
    });
    connect(m_addDb, &QToolButton::clicked, this, guardedCall(&TfrmLinkTable::btnAddDbClick));
    connect(m_removeDb, &QToolButton::clicked, this, guardedCall(&TfrmLinkTable::btnRemoveDbClick));
    connect(m_syncDb, &QToolButton::clicked, this, guardedCall(&TfrmLinkTable::btnSyncDbClick));
    connect(m_ok, &QPushButton::clicked, this, guardedCall(&TfrmLinkTable::btnOKClick));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The check box stands for the row's state image: a click on it flips the state.
    connect(m_tables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        // Setting the suggested name below raises itemChanged again, for the other column, and
        // this test ends that second round. During filling, setting the check boxes must not count
        // as clicks.
        if (column != colTableName || m_filling)
            return;
        const bool chosen = row->checkState(colTableName) == Qt::Checked;
        // Only a blank name is filled in, so a name the user typed survives unticking and ticking
        // again.
        if (chosen && row->text(colLinkTableName).trimmed().isEmpty())
            row->setText(colLinkTableName, SuggestLinkTableName(row->text(colTableName)));
    });
}

TfrmLinkTable::~TfrmLinkTable() = default;

const qelvo20::client::EngineApp& TfrmLinkTable::fen() const
{
    if (!m_form.state().hasFen())
        throw std::runtime_error("This command needs the project engine, which is not available.");
    return m_form.state().fen;
}

qelvo20::client::EngineDatabases TfrmLinkTable::linkDatabases() const
{
    // Fetched from the project on each call, so positions refer to the links as they are now.
    return fen().Project().LINKDBS();
}

bool TfrmLinkTable::Execute()
{
    m_form.guarded([this] { FillLinkDatabaseList(); });
    return m_form.runDialog(*this) == QDialog::Accepted;
}

TdbType TfrmLinkTable::GetLinkDbType() const
{
    if (Db.isNull())
        return TdbType::dbOther;
    return linkDbType(Db.DBDBMSName(), Db.DBType());
}

void TfrmLinkTable::GetLinkQuotes(QString& start, QString& end) const
{
    // Both strings are set in each branch, so nothing the caller had in them survives. Kinds
    // without a known quote style get empty ones.
    switch (GetLinkDbType()) {
    case TdbType::dbAccess:
    case TdbType::dbMSSQL:
        start = QStringLiteral("[");
        end = QStringLiteral("]");
        return;
    case TdbType::dbMySQL:
        start = end = QStringLiteral("`");
        return;
    case TdbType::dbOracle:
    case TdbType::dbPostgreSQL:
        start = end = QStringLiteral("\"");
        return;
    default:
        start.clear();
        end.clear();
    }
}

QString TfrmLinkTable::SuggestLinkTableName(const QString& name) const
{
    // A free name is kept as it is; otherwise numbers from 2 are tried. With orders and orders2 in
    // the project, orders gives orders3. Other ticked rows are not considered here; CloseQuery
    // catches a clash between them.
    const ProjectObjectList& objects = m_form.state().projectObjects;
    if (!objects.contains(name))
        return name;
    for (int number = 2;; ++number) {
        const QString candidate = name + QString::number(number);
        if (!objects.contains(candidate))
            return candidate;
    }
}

void TfrmLinkTable::FillLinkDatabaseList()
{
    {
        // Done clears the flag when this block ends, also when an engine call throws. The block
        // has to end before the selection below, which relies on the change signal getting
        // through.
        m_filling = true;
        struct Done
        {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_filling};
        m_database->clear();
        m_removeDb->setEnabled(false);
        m_syncDb->setEnabled(false);
        const qelvo20::client::EngineDatabases links = linkDatabases();
        // Engine positions start at 1 and combo box indexes at 0, so entry and link stay matched
        // by a difference of one. The entries must therefore keep the engine's order.
        for (int position = 1; position <= links.Count(); ++position) {
            const qelvo20::client::EngineDatabase link = links.Seq(position);
            QString entry = link.DBName() + QStringLiteral(" (var: ") + link.DBVar() +
                            QStringLiteral(", type: ") + link.DBType();
            if (!link.DBSchema().isEmpty())
                entry += QStringLiteral(", schema: ") + link.DBSchema();
            m_database->addItem(entry + u')');
        }
        // Qt selects the first item added to an empty combo box. Going back to -1 makes the
        // selection below a real change, even when the same database is chosen again.
        m_database->setCurrentIndex(-1);
    }
    if (Db.isNull())
        return;
    const QString id = Db.DBID();
    const qelvo20::client::EngineDatabases links = linkDatabases();
    // Db is looked up by id because its position may have changed. Setting the index runs
    // edDatabaseChange, which reads the tables; an id that is not found leaves nothing selected.
    for (int position = 1; position <= links.Count(); ++position) {
        if (links.Seq(position).DBID() == id) {
            m_database->setCurrentIndex(position - 1);
            break;
        }
    }
}

QStringList TfrmLinkTable::readTableNames(TdmUniDac& module)
{
    QStringList result;
    data::MetaData& metaData = module.MetaData;
    metaData.setMetaDataKind(QStringLiteral("Tables"));
    metaData.clearRestrictions();
    const TdbType kind = GetLinkDbType();
    const QString schema = Db.DBSchema();
    // The module must already be open on Db. The schema narrows the list by restriction for SQL
    // Server and PostgreSQL; for Oracle, edDatabaseChange sets the session's current schema
    // beforehand.
    if ((kind == TdbType::dbMSSQL || kind == TdbType::dbPostgreSQL) && !schema.isEmpty())
        metaData.setRestriction(QStringLiteral("TABLE_SCHEMA"), schema);
    // Views are listed along with tables, so both can be linked.
    metaData.setRestriction(QStringLiteral("TABLE_TYPE"), QStringLiteral("TABLE,VIEW"));
    metaData.open();
    for (metaData.first(); !metaData.eof(); metaData.next())
        result << metaData.text(QStringLiteral("TABLE_NAME"));
    metaData.close();
    return result;
}

void TfrmLinkTable::edDatabaseChange()
{
    const int chosen = m_database->currentIndex();
    m_removeDb->setEnabled(chosen >= 0);
    m_syncDb->setEnabled(chosen >= 0);
    if (chosen < 0)
        return;
    Db = linkDatabases().Seq(chosen + 1);
    QString quoteStart;
    QString quoteEnd;
    GetLinkQuotes(quoteStart, quoteEnd);
    const QString provider = linkProviderName(Db.DBType());

    OverrideCursorScope cursor;
    TdmUniDac& module = m_form.databaseArea().dmUniDac();
    QStringList names;
    try {
        // The module belongs to the database area and is shared, so a URL left from other use must
        // not redirect this connection. It is cleared again on both ways out.
        module.HttpUrl.clear();
        if (sameText(Db.DBConnectionMethod(), QStringLiteral("URL")) && !Db.DBURL().trimmed().isEmpty())
            module.HttpUrl = Db.DBURL().trimmed();
        // SQLite is opened by its physical path; the other types go by database name.
        const QString database =
            sameText(Db.DBType(), QStringLiteral("SQLite")) ? Db.DBPhyPath() : Db.DBName();
        m_openDataModule(module, {provider, Db.DBHost(), Db.DBPort(), Db.DBUID(), Db.DBPwd(), database,
                                  Db.DBSchema(), Db.DBSslCaCert(), Db.DBSslCert(), Db.DBSslCipherList(),
                                  Db.DBSslKey(), Db.DBSslMode(), QString(), QString(), QString()});
        // The statement works on the open session, so it has to come after opening and before the
        // names are read.
        if (GetLinkDbType() == TdbType::dbOracle && !Db.DBSchema().isEmpty()) {
            module.runner().execute(OracleCurrentSchemaSql(Db.DBSchema()));
        }
        names = readTableNames(module);
        module.Close();
        module.HttpUrl.clear();
    } catch (const std::exception& failure) {
        // A failure can come before the regular Close above, so the shared module is closed and
        // its URL cleared here too.
        module.Close();
        module.HttpUrl.clear();
        m_form.prompter().error(QString::fromUtf8(failure.what()).trimmed());
        return;
    }

    // The flag keeps the check box changes of new rows from reaching the itemChanged handler.
    m_filling = true;
    m_tables->clear();
    for (const QString& name : names) {
        auto* row = new QTreeWidgetItem(m_tables);
        row->setText(colTableName, UnquotedName(name, quoteStart, quoteEnd));
        row->setIcon(colTableName, objectTreeImage(image::LinkedTable));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(colTableName, Qt::Unchecked);
    }
    m_filling = false;
}

bool TfrmLinkTable::rowChosen(const QTreeWidgetItem* row)
{
    return row->checkState(colTableName) == Qt::Checked;
}

void TfrmLinkTable::toggleRow(QTreeWidgetItem* row)
{
    // Goes through the check state, so itemChanged fires and a blank name gets its suggestion just
    // as after a click.
    row->setCheckState(colTableName, rowChosen(row) ? Qt::Unchecked : Qt::Checked);
}

void TfrmLinkTable::btnAddDbClick()
{
    TfrmDatabase dialog(m_form, this);
    // The null database leaves the dialog's Db unset, which makes its OK add a link instead of
    // synchronising one.
    dialog.SetConnectionInfo({});
    if (m_form.runDialog(dialog) != QDialog::Accepted)
        return;
    if (!fen().Project().ProjErr().isEmpty()) {
        m_form.prompter().error(fen().Project().ProjErr());
        return;
    }
    // Taking over the dialog's Db before the refill makes the new link the selected one, and its
    // tables are read at once.
    Db = dialog.Db;
    FillLinkDatabaseList();
}

void TfrmLinkTable::btnRemoveDbClick()
{
    const int chosen = m_database->currentIndex();
    if (chosen < 0)
        return;
    const qelvo20::client::EngineDatabase link = linkDatabases().Seq(chosen + 1);
    if (m_form.prompter().ask(QStringLiteral("Remove '") + link.DBName() +
                                  QStringLiteral("' from this project?"),
                              MsgKind::Confirmation, {DlgButton::Ok, DlgButton::Cancel}) == DlgButton::Cancel)
        return;
    const QString id = link.DBID();
    QStringList linked;
    {
        // The main form's position is bookmarked before the walk over the project's tables. Back
        // returns to it when the block ends, also after an exception and before any message is
        // shown.
        m_form.SetBookmark();
        struct Back
        {
            TMainForm& form;
            ~Back() { form.GotoBookmark(); }
        } back{m_form};
        const qelvo20::client::EngineDatabase database = fen().Project().DB();
        const int count = database.isNull() ? 0 : database.TableCount();
        for (int position = 1; position <= count; ++position) {
            const qelvo20::client::EngineTable table = database.TableItem(QVariant(position));
            if (table.TblType() == QLatin1String("LINKTABLE") && table.LinkDBID() == id)
                linked << table.TblName();
        }
    }
    // The link is unloaded only when no project table uses it. Db is reset first so that the
    // refill does not look for the removed id, and the tree is cleared here because a refill
    // without a selection does not touch it.
    if (linked.isEmpty()) {
        fen().UnloadLinkDB(id);
        Db = {};
        m_tables->clear();
        FillLinkDatabaseList();
        return;
    }
    // One table gives "the following table is linked to it: orders"; two give "the following 2
    // tables are linked to it: orders, items".
    m_form.prompter().error(QStringLiteral("The database cannot be removed since the following ") +
                            (linked.size() == 1
                                 ? QStringLiteral("table is")
                                 : QString::number(linked.size()) + QStringLiteral(" tables are")) +
                            QStringLiteral(" linked to it: ") + linked.join(QStringLiteral(", ")));
}

void TfrmLinkTable::btnSyncDbClick()
{
    const int chosen = m_database->currentIndex();
    if (chosen < 0)
        return;
    Db = linkDatabases().Seq(chosen + 1);
    TfrmDatabase dialog(m_form, this);
    dialog.setSynchronizeCaption();
    // Passing a set Db fills the controls with the stored values and makes the dialog's OK
    // synchronise that link.
    dialog.SetConnectionInfo(Db);
    Synchronized = true;
    if (m_form.runDialog(dialog) != QDialog::Accepted)
        return;
    const QString error = fen().Project().ProjErr();
    if (!error.isEmpty()) {
        m_form.prompter().error(error);
        return;
    }
    // The name, type or schema shown in the entry may have changed. The refill also selects Db
    // again and so reads its tables afresh.
    FillLinkDatabaseList();
}

bool TfrmLinkTable::CloseQuery()
{
    if (m_database->currentIndex() < 0) {
        m_form.prompter().error(QStringLiteral("Please select or create a database connection."));
        m_database->setFocus();
        return false;
    }
    const ProjectObjectList& objects = m_form.state().projectObjects;
    // Names accepted so far, case-folded, so that Orders and orders on two ticked rows count as
    // the same name.
    QSet<QString> taken;
    for (int index = 0; index < m_tables->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = m_tables->topLevelItem(index);
        // Rows that are not ticked may hold any name or none. With no row ticked at all, the check
        // passes.
        if (!rowChosen(row))
            continue;
        const QString name = row->text(colLinkTableName).trimmed();
        QString message;
        if (name.isEmpty())
            message =
                QStringLiteral("Please enter Linked Table Name for '") + row->text(colTableName) + u'\'';
        else if (objects.contains(name) || taken.contains(name.toCaseFolded()))
            // Two ticked rows under one name would have the second refused by the engine after the
            // first was added.
            message = QStringLiteral("The table name '") + name +
                      QStringLiteral("' already exists in the project.");
        if (!message.isEmpty()) {
            m_form.prompter().error(message);
            // The first bad row stops the check and becomes the current one. Its editor is opened
            // only while the dialog is visible.
            m_tables->setCurrentItem(row, colLinkTableName);
            m_tables->setFocus();
            if (isVisible())
                m_tables->editItem(row, colLinkTableName);
            return false;
        }
        taken.insert(name.toCaseFolded());
    }
    return true;
}

void TfrmLinkTable::btnOKClick()
{
    // Nothing is sent to the engine here; accepting ends Execute with true and leaves the ticked
    // rows to be read.
    if (CloseQuery())
        accept();
}

} // namespace tavrin
