#pragma once
// The application object of the project engine: the current project, project variables, the project
// life cycle (new, load, save, defaults), model edits that the program's commands call, history, the
// schema members (which SchemaService carries out) and the members of generation that later work
// fills in.
//
// Conventions (those of the dual interfaces this model stands behind, one member to one member):
// - Domain failures come back as text: the project's ProjErr (cleared at the start of every working
//   call) and FEN's ProjErr, the last error of any call, project-less calls included. A Boolean
//   result says the same as an empty or non-empty ProjErr.
// - ProjErrDb: the project's ProjErrDb holds the warnings of loading a project file (secrets that no
//   key here opens); FEN's ProjErrDb names the database (its DBVar) whose synchronisation failed.
// - There is always a project object; ProjInit says whether a project has been set up (AddProj or
//   Load). AddProj, DeleteProj and a successful Load replace the project object; callers read
//   Project again afterwards. A failed Load keeps the project as it was.
// - The model is not thread-safe: every call comes from one thread (the GUI thread; calls from other
//   threads are marshalled to it by the COM apartment).

#include "fenproject.h"
#include "projecthistory.h"
#include "schemaservice.h"
#include "secretkeys.h"

#include <QString>
#include <QVariant>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace qelvo {

// The remote state as FetchProjectFromGit words it: "↑n" for local entries the remote lacks, "↓n"
// for remote entries the local history lacks, both when the two went apart; empty when in step.
QString GitStatusText(int ahead, int behind);

class FEN
{
public:
    FEN();
    ~FEN();
    FEN(const FEN&) = delete;
    FEN& operator=(const FEN&) = delete;

    // --- Project life cycle ---
    std::shared_ptr<FENProject> Project() const { return m_project; }
    bool ProjInit() const { return m_initialised; }
    // A new empty project: catalogue defaults, then the saved defaults of new projects.
    void AddProj(const QString& name);
    // Drops the project; an empty, not set-up project takes its place.
    void DeleteProj();
    // sync: run the automatic synchronisation after loading when the project asks for it.
    bool Load(const QString& file, bool sync);
    bool Save(const QString& file);
    // The current project's settings and variables become the defaults of new projects.
    bool SaveDefault();
    bool IsDirty() const;
    bool ImportReportProj(const QString& file);

    // --- State ---
    qint64 hwnd() const { return m_hwnd; }
    void setHwnd(qint64 handle) { m_hwnd = handle; }
    // The engine's own windows to the front; the stand-in has none.
    void BringToFront() {}
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    QString ProjErr() const { return m_project->ProjErr(); }
    QString ProjErrDb() const { return m_failedDatabase; }

    // Project variables, and the project's own settings by name (so that the template's advanced
    // settings reach both). Unknown names are kept as free variables.
    QVariant GetV(const QString& name) const;
    bool SetV(const QString& name, const QVariant& value);

    // --- Schema and databases ---
    // The number of databases of the project (its database and the linked ones); 0 without a schema.
    int DBCnt() const;
    bool LoadDB(const QString& dbName, const QString& dbType, const QString& path, const QString& phyPath,
                bool useServerMapPath, const QString& connStr, const QString& schema, const QString& host,
                const QString& port, const QString& uid, const QString& pwd, const QString& sid,
                const QString& method, const QString& url, const QString& encoding, const QString& sslCaCert,
                const QString& sslCert, const QString& sslCipherList, const QString& sslKey,
                const QString& sslMode);
    // Drops the database with its objects, and the linked databases.
    void UnLoadDB();
    QString LoadDatabaseNames(const QString& dbType, const QString& host, const QString& port,
                              const QString& uid, const QString& pwd, const QString& sid,
                              const QString& method, const QString& url, const QString& encoding,
                              const QString& sslCaCert, const QString& sslCert, const QString& sslCipherList,
                              const QString& sslKey, const QString& sslMode);
    int CheckDB();
    bool SynchronizeDB(bool checkLinkDb);
    int CheckTable(const QString& name);
    bool SyncTable(const QString& name);
    bool SyncLinkTable(const QString& name);
    bool SyncCustom(const QString& name);
    bool SyncReport(const QString& name);
    bool LoadTable(const QString& name);
    bool UnLoadTable(const QString& name);
    QString LoadLinkDB(const QString& dbName, const QString& dbType, const QString& path,
                       const QString& phyPath, bool useServerMapPath, const QString& connStr,
                       const QString& schema, const QString& host, const QString& port, const QString& uid,
                       const QString& pwd, const QString& sid, const QString& method, const QString& url,
                       const QString& encoding, const QString& sslCaCert, const QString& sslCert,
                       const QString& sslCipherList, const QString& sslKey, const QString& sslMode);
    bool SyncLinkDB(const QString& dbId, const QString& dbName, const QString& dbType, const QString& path,
                    const QString& phyPath, bool useServerMapPath, const QString& connStr,
                    const QString& schema, const QString& host, const QString& port, const QString& uid,
                    const QString& pwd, const QString& sid, const QString& method, const QString& url,
                    const QString& encoding, const QString& sslCaCert, const QString& sslCert,
                    const QString& sslCipherList, const QString& sslKey, const QString& sslMode);
    bool UnloadLinkDB(const QString& dbId);
    bool LoadLinkTable(const QString& dbId, const QString& tableInLinkedDb, const QString& nameInProject);

    // --- Custom objects ---
    bool LoadCustomField(const QString& table, const QString& field, const QString& sql);
    bool ChangeCustomField(const QString& table, const QString& field, const QString& sql);
    bool RenameCustomField(const QString& table, const QString& oldName, const QString& newName);
    bool UnloadCustomField(const QString& table, const QString& field);
    bool LoadCustomView(const QString& name, const QString& sql, bool copySettings);
    bool LoadView(const QString& name, const QString& sql, bool copySettings);
    bool ChangeCustomViewToView(const QString& source, const QString& target);
    bool LoadReport(const QString& name, const QString& sourceTable);
    bool LoadChart(const QString& chart, const QString& table);
    bool CopyChart(const QString& oldChart, const QString& newChart, const QString& table);
    bool DeleteMasterDetail(const QString& master, const QString& detail);
    bool CopyTableSettings(const QString& source, const QString& target, bool copyMasterDetails,
                           bool copyEvents);
    bool CopyFieldSettings(const QString& sourceTable, const QString& sourceField, const QString& targetTable,
                           const QString& targetField);
    std::shared_ptr<FENMenus> MenuList() const { return m_project->menus(); }

    // --- Scripts ---
    void AddCustomScript(const QString& scriptType, const QString& codeType, const QString& name,
                         const QString& ctrlId, const QString& key1, const QString& key2,
                         const QString& code);
    QString GetCustomScript(const QString& scriptType, const QString& codeType, const QString& name,
                            const QString& ctrlId, const QString& key1, const QString& key2) const;

    // --- Extensions ---
    bool AddExtension(const QString& name, const QString& templateName, const QString& manifestFile);
    QVariant GetExtProjAtt(const QString& extension, const QString& attribute) const;
    bool SetExtProjAtt(const QString& extension, const QString& attribute, const QVariant& value);
    QVariant GetExtTblAtt(const QString& extension, const QString& table, const QString& attribute) const;
    bool SetExtTblAtt(const QString& extension, const QString& table, const QString& attribute,
                      const QVariant& value);
    QVariant GetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                          const QString& attribute) const;
    bool SetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                      const QString& attribute, const QVariant& value);
    QVariant GetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                            const QString& attribute) const;
    bool SetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                        const QString& attribute, const QVariant& value);

    // --- Locales and language phrases ---
    QString GetLocales() const;
    QString LoadLocale(const QString& id) const;
    bool SaveLocale(const QString& id, const QString& json);
    bool DeleteLocale(const QString& id);
    bool LoadLanguagePhrasesFromFile(const QString& file);
    bool SaveLanguagePhrasesToFile(const QString& file);

    // --- History and git ---
    int GetProjectCommits(const QString& file, int max);
    bool ResetProjectToCommit(const QString& file, const QString& commitId);
    QString FetchProjectFromGit(const QString& file);
    bool PullProjectFromGit(const QString& file);
    bool PushProjectToGit(const QString& file);
    bool SyncProjectToGit(const QString& file);

    // --- Generation ---
    // Builds the output files (control items) of the project, its objects and their charts from the
    // template folder's manifest (template.xml) and the stored choices.
    bool GenCheck();
    // Writes the generation script into a private folder of its own (made anew for every script and
    // removed with the next one or with the engine) and returns its path; empty on failure.
    QString GenScript();
    bool JsonToFile(const QString& path);
    bool ProjJsonToFile(const QString& path);
    // Progress lines of a generation (they stand for the messages to MainFormHandle).
    void setProgressHandler(std::function<void(const QString& line, bool isError)> handler)
    {
        m_progress = std::move(handler);
    }

    // --- Set-up (not members of the dual interfaces) ---
    void setSecretKeyProvider(std::shared_ptr<SecretKeyProvider> provider) { m_keys = std::move(provider); }
    // The schema reader the schema members use (the schema reader library, created by class id, by
    // default).
    void setSchemaSourceFactory(SchemaSourceFactory factory)
    {
        m_schema->setSourceFactory(std::move(factory));
    }
    SecretKeyProvider& secretKeys() { return *m_keys; }
    // Where SaveDefault keeps the defaults of new projects: <config folder>/Tavrin/projectdefaults.lum.
    static QString defaultsFilePath();

private:
    // Starts a working call: clears the project's error text.
    void begin();
    bool fail(const QString& message);
    // The history of the project file for a git call; false (with ProjErr) without a file.
    bool gitHistory(const QString& file, std::optional<ProjectHistory>* history);
    std::shared_ptr<FENTable> requireTable(const QString& name);
    // Reads a custom view's columns from its statement into its fields; on failure TblCustomError
    // and ProjErr say why and the fields stay as they were.
    bool readCustomView(FENTable& table, bool copySettings);
    std::shared_ptr<FENField> requireCustomField(const std::shared_ptr<FENTable>& table,
                                                 const QString& field);
    bool checkNewObjectName(const QString& name);
    bool addObject(const QString& name, const QString& type, std::shared_ptr<FENTable>* created);
    SchemaService& schema();

    std::shared_ptr<FENProject> m_project;
    std::shared_ptr<SecretKeyProvider> m_keys;
    bool m_initialised = false;
    qint64 m_hwnd = 0;
    bool m_cancelled = false;
    QString m_failedDatabase;
    std::function<void(const QString&, bool)> m_progress;
    std::unique_ptr<QTemporaryDir> m_scriptFolder;
    std::unique_ptr<SchemaService> m_schema;
};

} // namespace qelvo
