#pragma once
// "Create Table": the support tables that features of the generated site need in the user's
// database (the calendar table first). Their CREATE TABLE statements come from the template's
// support-table statements document (src/sql.xml in the working folder), with placeholders for the
// table name, the field names and the column types; the dialog lets the user rename the table and
// its fields and turns each statement into SQL for the project's database kind.

#include "dbkinds.h"

#include <QDialog>
#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace tavrin {

class TMainForm;

// One statement of the document as the user named its table and fields.
struct SupportStatement
{
    struct Field
    {
        QString id;
        QString name; // as entered
        QString desc;
    };
    QString tableId;
    QString tableName; // as entered
    QString tableDesc;
    QString sql;
    QList<Field> fields;
};

// One column type: its text per dialect ("mysql", "oracle", "mssql", "postgresql", "access",
// "sqlite"); a dialect missing from the element is missing here.
struct SupportDataType
{
    QString id;
    QHash<QString, QString> byDialect;
};

struct SupportSqlTarget
{
    TdbType kind = TdbType::dbOther;
    QString quoteStart, quoteEnd; // DBQuoteS, DBQuoteE of the project's database
    QString schema;               // DBSchema
};

struct SupportSqlResult
{
    QString sql;
    QString error; // empty on success
};

// The dialect name of a kind ("mssql", "mysql", ...); empty for a kind without one.
QString supportSqlDialect(TdbType kind);

// The statement (or inputSql, when not empty) with its placeholders replaced. Each ":" + id is
// replaced in one pass over the text, the longest id that stands there winning and an inserted
// name never being read again; the table id before a field id before a type id of the same text.
// An optional column ("[, :field :type]") goes with its brackets when the field has no name, and
// keeps its text without the brackets when it has one.
SupportSqlResult supportTableSql(const SupportStatement& statement, const QString& inputSql,
                                 const QList<SupportDataType>& dataTypes, const SupportSqlTarget& target);

// What a MySQL CREATE TABLE gets appended: " ENGINE=" and the storage engine (default InnoDB) for a
// server above version 50599 (read as an integer, 0 when it is not one), else nothing. Throws
// std::runtime_error naming an engine setting that is not a plain name.
QString mysqlEngineSuffix(const QString& dbmsVersion, const QString& storageEngine);

// A statement as it is sent: trimmed, and on MySQL a CREATE TABLE ends with mysqlEngineSuffix (the
// storage engine is asked for only then).
QString supportStatementText(const QString& statement, TdbType kind, const QString& dbmsVersion,
                             const std::function<QString()>& storageEngine);

class TfrmCreateTable : public QDialog
{
    Q_OBJECT
public:
    enum Column
    {
        columnTableField = 0,
        columnName = 1,
        columnID = 2,
        columnData = 3
    };

    explicit TfrmCreateTable(TMainForm& form, QWidget* parent = nullptr);
    ~TfrmCreateTable() override;

    QLabel* lbInfo() const { return m_info; }
    QTreeWidget* tlNames() const { return m_names; }

    // The loaded document, kept until the dialog goes.
    QDomDocument Sql;
    QString XmlFile;
    QStringList Statements;

    // Adds a statement by id; returns its index.
    int AddStatement(const QString& id);
    // Loads the document and fills the rows (false, with the error shown, when it cannot); a
    // statement the document lacks fails with an error naming it.
    bool Load();
    // Load, then shown modally; true when confirmed with OK.
    bool Execute();

    // The checks of OK; false (with the focus on the first name holding a blank) keeps it open.
    bool CloseQuery();
    void btnOKClick();

    // The SQL of a statement for the project's database; false (with the error shown) when it
    // cannot be made.
    bool GetSQL(int index, const QString& inputSql, QString& sql);
    QString GetName(int index) const;
    QString GetName(int index, const QString& fieldId) const;

    // The statement at the index as the user named it.
    SupportStatement statement(int index) const;
    const QList<SupportDataType>& dataTypes() const { return m_dataTypes; }

private:
    QTreeWidgetItem* tableRow(int index) const;

    TMainForm& m_form;
    QLabel* m_info;
    QTreeWidget* m_names;
    QList<SupportDataType> m_dataTypes;
};

} // namespace tavrin
