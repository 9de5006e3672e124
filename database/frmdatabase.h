#pragma once
// "Database Connection": the connection values of one linked database, registered with the engine
// as a new linked database or, opened on an existing one, reconnected and synchronised. Its body is
// the Database tab's own set of controls, laid out, read and checked by the same code as the tab
// (connectionform.h); it differs where a linked database needs it: OK connects ("Connect", or
// "Synchronize" on an existing database), Escape does not cancel, the password is masked, and
// there is no dynamic-load box.

#include "connectioninfo.h"
#include "databaselists.h"

#include "engine/client/engineclient.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrin {

class DatabaseTab;
class TMainForm;
class UrlRequester;

class TfrmDatabase : public QDialog
{
    Q_OBJECT
public:
    static QString fileMRUList() { return QStringLiteral("frmDatabase.MRUList3"); }
    static constexpr int FileMRUListSize = 4;

    explicit TfrmDatabase(TMainForm& form, QWidget* parent = nullptr);
    ~TfrmDatabase() override;

    DatabaseTab& tab() const { return *m_tab; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancel() const { return m_cancel; }

    // The linked database worked on: set by SetConnectionInfo, and after a successful registration
    // of a new one, the new database. Nil for a new database before OK.
    qelvo20::client::EngineDatabase Db;

    // Fills the dialog from a linked database (nil: leaves it empty) and makes Db refer to it.
    void SetConnectionInfo(const qelvo20::client::EngineDatabase& database);
    // OK reads "Synchronize" and is 100 pixels wide.
    void setSynchronizeCaption();
    void GetConnectionInfo(TConnectionInfo& info) const;
    QString GetLinkDatabaseName() const;
    bool CheckLinkConnection(bool checkDb);

    // The lists of the drop-downs.
    void cbDbNameDropDown();
    void cbSchemaDropDown();
    // Reads a schema list (the tab's list code by default; tests put recorded rows in its place).
    void setListReader(DatabaseListFetcher::Reader reader) { m_listReader = std::move(reader); }

    // Registers the database with the engine; the engine's error of this call goes to *error.
    bool SaveLinkDatabase(QString* error);
    // OK: checks, registers, and closes with Accepted on success; the dialog stays open otherwise.
    void btnOKClick();
    // Contacts the URL in the background; testFinished follows the message.
    void btnTestClick();
    UrlRequester& urlRequester() const { return *m_requester; }

    void cbDbServerDropDown();
    void FileOpenEditDropDown();
    void edConnectURLDropDown();
    void edDSNDropDown();
    void FileOpenEditButtonClick();
    void BtnODBCClick();

signals:
    void testFinished(bool succeeded);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const qelvo20::client::EngineApp& fen() const;

    TMainForm& m_form;
    DatabaseTab* m_tab;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    UrlRequester* m_requester;
    DatabaseListFetcher::Reader m_listReader;
};

} // namespace tavrin
