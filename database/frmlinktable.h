#pragma once
// "Add Linked Tables": the user picks one of the project's linked databases (or adds, removes or
// synchronises one), sees its tables and views, ticks the ones to link and names each for the
// project. The dialog registers no table itself: after OK the "Add Linked Tables" command reads the
// chosen database and the ticked rows (LinkedTablesCommand).

#include "dbkinds.h"

#include "database/data/dmunidac.h"
#include "engine/client/engineclient.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class TMainForm;
class TfrmDatabase;

// The kind of a linked database from the product name its server reported and its stored type.
TdbType linkDbType(const QString& dbmsName, const QString& dbType);
// The data module's provider for a stored type ("" when none serves it).
QString linkProviderName(const QString& dbType);

class TfrmLinkTable : public QDialog
{
    Q_OBJECT
public:
    // The grid's columns.
    enum Column
    {
        colTableName = 0,
        colLinkTableName = 1
    };

    explicit TfrmLinkTable(TMainForm& form, QWidget* parent = nullptr);
    ~TfrmLinkTable() override;

    QComboBox* edDatabase() const { return m_database; }
    QToolButton* btnAddDb() const { return m_addDb; }
    QToolButton* btnRemoveDb() const { return m_removeDb; }
    QToolButton* btnSyncDb() const { return m_syncDb; }
    QTreeWidget* tlTables() const { return m_tables; }
    QPushButton* btnOK() const { return m_ok; }

    qelvo20::client::EngineDatabase Db;
    bool Synchronized = false;

    // Shows the dialog through the window's dialog runner; true when it closed with OK.
    bool Execute();

    TdbType GetLinkDbType() const;
    void GetLinkQuotes(QString& start, QString& end) const;
    // The first of name, name2, name3, ... that the project does not hold.
    QString SuggestLinkTableName(const QString& name) const;

    void FillLinkDatabaseList();
    void edDatabaseChange();
    // Flips the row's state (0 not chosen, 1 chosen), as a click on its state image does.
    void toggleRow(QTreeWidgetItem* row);
    static bool rowChosen(const QTreeWidgetItem* row);
    void btnAddDbClick();
    void btnRemoveDbClick();
    void btnSyncDbClick();
    // The checks of closing with OK; false keeps the dialog open.
    bool CloseQuery();
    void btnOKClick();

    // Seam for tests: how the data module is opened (default: TdmUniDac::Open), so that recorded
    // rows can stand for a server.
    using DataModuleOpener =
        std::function<void(TdmUniDac& module, const TdmUniDac::OpenArguments& arguments)>;
    void setDataModuleOpener(DataModuleOpener opener) { m_openDataModule = std::move(opener); }

private:
    const qelvo20::client::EngineApp& fen() const;
    qelvo20::client::EngineDatabases linkDatabases() const;
    QStringList readTableNames(TdmUniDac& module);

    TMainForm& m_form;
    QComboBox* m_database;
    QToolButton* m_addDb;
    QToolButton* m_removeDb;
    QToolButton* m_syncDb;
    QTreeWidget* m_tables;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    DataModuleOpener m_openDataModule;
    bool m_filling = false;
};

} // namespace tavrin
