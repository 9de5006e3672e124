#pragma once
// The database side of the main window: the Database pane with its object tree
// and search box, and the Database tab with the connection settings. The area
// reads, checks and fills the tab, keeps its recent lists, lists databases,
// schemas and ODBC data sources, tests a connection URL, and drives the
// engine's loading, unloading and synchronising of the schema.
//
// The engine is reached through DatabaseEngine (database/databaseengine.h);
// without one the routines behave as with no database loaded, and the commands
// that need it say so.

#include "mainformarea.h"
#include "prompter.h"

#include "database/connectioninfo.h"
#include "database/dbkinds.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TdmUniDac;

namespace data {
class QueryRunner;
}

namespace tavrin {

class DatabaseEngine;
class DatabaseListFetcher;
class DatabaseTab;
class TfrmQueryBuilder;
class UrlRequester;

class DatabaseArea : public MainFormArea
{
    Q_OBJECT
public:
    // Recent-entry sections of the settings store and their sizes.
    static constexpr int ServerMRUListSize = 10;
    static constexpr int DbMRUListSize = 4;
    static constexpr int URLMRUListSize = 4;
    static QString serverMRUList() { return QStringLiteral("ServerMRUList"); }
    static QString dbMRUList() { return QStringLiteral("DbMRUList"); }
    static QString urlMRUList() { return QStringLiteral("URLMRUList"); }

    explicit DatabaseArea(TMainForm& form);
    ~DatabaseArea() override;

    // --- Database pane ---
    QWidget* plTreeView() const { return m_plTreeView; }
    QLineEdit* edSearchTreeView() const { return m_search; }
    QTreeWidget* TreeView1() const { return m_tree; }
    // Rebuild and empty the tree (the pane's routines, see database/pane/databasepane.h).
    void BrowseData();
    void ClearTree();

    // --- Database tab ---
    QWidget* TabDatabase() const;
    DatabaseTab& tab() const { return *m_tab; }
    QComboBox* cbDbType() const;

    // The engine; shared with the caller. Null: none.
    void setDatabaseEngine(std::shared_ptr<DatabaseEngine> engine) { m_engine = std::move(engine); }
    DatabaseEngine* databaseEngine() const { return m_engine.get(); }
    // FEN.DBCnt > 0.
    bool connected() const;

    // Kinds (see database/dbkinds.h): the facts of the tab and of the loaded database.
    DbKindFacts kindFacts() const;
    bool IsMySQL() const { return tavrin::IsMySQL(kindFacts()); }
    bool IsPostgreSQL() const { return tavrin::IsPostgreSQL(kindFacts()); }
    bool IsOracle() const { return tavrin::IsOracle(kindFacts()); }
    bool IsMSSQL() const { return tavrin::IsMSSQL(kindFacts()); }
    bool IsSQLite() const { return tavrin::IsSQLite(kindFacts()); }
    bool IsMySQLSelected() const { return tavrin::IsMySQLSelected(kindFacts()); }
    bool IsPostgreSQLSelected() const { return tavrin::IsPostgreSQLSelected(kindFacts()); }
    TdbType GetDbType() const { return tavrin::GetDbType(kindFacts()); }
    QString GetProviderName() const { return tavrin::GetProviderName(kindFacts()); }
    void GetSQLQuote(QString& sDlmtS, QString& sDlmtE) const;
    QString QuotedName(const QString& name) const;
    QString UnquotedName(const QString& name) const;

    // The kinds offered, SQL Server only when its ODBC driver is installed.
    void fillDatabaseKinds();
    bool IsSQLServerDriverInstalled() const;
    QStringList databaseKinds() const;

    void GetConnectionInfo(TConnectionInfo& info) const;
    TConnectionInfo connectionInfo() const;
    // Fills the tab from the project's database; run each time the tab shows.
    void TabDatabaseShow();
    // Checks the tab; the first failing check shows its message, moves the
    // focus to its editor and gives false. checkDb false skips the database
    // and schema checks.
    bool CheckConnectionInfo(bool checkDb);
    QString GetDatabaseName() const;

    // Tunnel URL of the loaded database when it connects by URL, else empty.
    QString GetHttpUrl() const;
    // The trimmed text of a GET of the URL; throws std::runtime_error when the
    // request fails or times out. The window keeps painting meanwhile.
    QString HTTPGet(const QString& url);
    // Whether the page at the URL (empty: the tab's URL) is an HTTP tunnel script.
    bool IsHttpTunnel(const QString& url);
    UrlRequester& urlRequester() const { return *m_requester; }

    // --- Handlers of the tab ---
    void cbDbTypeChange();
    void edDbPortChange();
    void edMappathChange();
    void edMappathMouseMove();
    void edConnectURLChange();
    // Contacts the URL in the background and reports the outcome.
    void btnTestURLClick();
    void chkDynamicLoadChange();
    void FileOpenEditButtonClick();
    void FileOpenEditDropDown();
    void cbDbServerDropDown();
    void edConnectURLDropDown();
    void edDSNDropDown();
    void BtnODBCClick();
    void edSslCaCertPropertiesButtonClick();
    void edSslCertPropertiesButtonClick();
    void edSslKeyPropertiesButtonClick();
    // Start reading the list in the background; false when nothing started
    // (incomplete values, a read already running, a kind without a list).
    bool cbDbNameDropDown();
    bool cbSchemaDropDown();
    DatabaseListFetcher& listFetcher() const { return *m_fetcher; }
    // Run by the query builder once its connection is open: an Oracle
    // project's SQL then runs in the project's schema.
    void ADOConnectionAfterConnect(data::QueryRunner& connection);

    // --- Connecting, loading and synchronising ---
    void BtnConnectClick();
    void btnConnectSqlClick();
    bool CheckConnection(bool closeFirst);
    void SaveConnectionInfo(const TConnectionInfo& info);
    void RemoveDB(bool closeApp);
    bool SynchronizeDB(bool checkLinkDb);
    void dxBarBtnSyncClick();
    // fromButton: the "Synchronize Table" button, which checks first and reports;
    // the object-tree commands synchronise without asking.
    void dxBarBtnSyncTableClick(bool fromButton);
    void dxBarBtnAutoSyncClick();
    // Redraws one object's node after it changed in the engine, without loading it.
    void TreeView1Change(QTreeWidgetItem* node);

    // The main program's live data module, for the connections built from the
    // project (its proxy settings are the program's own).
    TdmUniDac& dmUniDac();

    void cancelAndJoinWorkers() override;

    // --- Views and custom views (databaseviews.cpp) ---
    // One view operation ("CREATE", "ALTER", "DROP", "SHOW") on the project's database; errors are
    // shown as "name: message". CREATE may give the name the database's spelling; SHOW gives the
    // definition in sql.
    bool DoView(const QString& Action, QString& AName, QString& sql);
    TdbType SetQueryBuilderType();
    static QString NormalizeViewDefinition(const QString& text);
    TfrmQueryBuilder& frmQueryBuilder();
    void dxBarBtnAddCustomViewClick();
    void dxBarBtnAddViewClick();
    void dxBarBtnEditCustomViewClick();
    void dxBarBtnConvertCustomViewClick();
    void dxBarBtnDeleteCustomViewClick();
    void bindViewCommands();
    void addNewObject(const QString& baseName, const QString& groupCaption);
    void showNewObject(const QString& name, const QString& groupCaption);

signals:
    // The URL test ended (after its message was shown).
    void testUrlFinished(bool succeeded);
    // A database or schema list came in (after any error message was shown).
    void databaseListFinished(bool succeeded);
    void schemaListFinished(bool succeeded);

private:
    DatabaseEngine& requireEngine() const;
    void bindCommands();
    void pickFileInto(QLineEdit* editor);
    bool prepareConnect();
    void connectFailed(const QString& message);
    void addRecentEntry(const QString& section, const QString& entry, int maxCount);
    void openSyncLog();
    void askToOpenSyncLog(MsgKind kind, const QString& text);
    void applyProxySettings();
    QStringList connectionValueNames() const;

    QWidget* m_plTreeView;
    QLineEdit* m_search;
    QTreeWidget* m_tree;
    DatabaseTab* m_tab;
    UrlRequester* m_requester;
    DatabaseListFetcher* m_fetcher;
    std::shared_ptr<DatabaseEngine> m_engine;
    std::unique_ptr<TdmUniDac> m_dmUniDac;
    QPointer<TfrmQueryBuilder> m_queryBuilder;
    bool m_showing = false; // TabDatabaseShow is filling the editors
    bool m_commandsBound = false;
};

} // namespace tavrin
