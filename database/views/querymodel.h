#pragma once
// The query builder without widgets: the metadata it offers (tables and views with their fields and
// relations), the visual query (sources, links, output columns, clauses), the parser that turns a
// SELECT statement into that query and the formatter that writes it back.
//
// The parser takes one SELECT of this subset: DISTINCT, an INTO target where the dialect allows it,
// select items with aliases, FROM with INNER, LEFT and RIGHT joins (ON conditions), WHERE, GROUP BY,
// HAVING and ORDER BY. Expressions (sub-queries included) are kept as their tokens. Anything else,
// and an object the metadata does not hold, is a parse error.

#include "sqltokens.h"
#include "viewstatements.h"

#include "schemareader/core/fieldtypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

// Field types of the metadata, from the ADO type codes of the project's fields (the data-set field
// types the schema reader classifies columns with).
using TFieldType = orlenta::TFieldType;
TFieldType FieldTypeFromAdoType(int adoType, bool wantBcd = true);

// A name as the builder shows it: plain names (letters, digits, underscores) stay bare, any other
// is quoted; for Oracle and PostgreSQL a name with upper-case letters is quoted too.
QString QuoteMetadataName(const QString& name, TqbType type, const QuotePair& quotes);

struct MetadataField
{
    QString name; // as QuoteMetadataName gives it
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
    bool primaryKey = false;
    QString typeName;
};

struct MetadataRelation
{
    QStringList keyFields;   // of the master
    QString childSchema;     // empty
    QString childName;       // the detail table
    QStringList childFields; // of the detail
};

struct MetadataObject
{
    enum Kind
    {
        Table,
        View
    };
    Kind kind = Table;
    QString schema; // SQL Server only
    QString name;   // as QuoteMetadataName gives it
    QList<MetadataField> fields;
    QList<MetadataRelation> relations;
};

struct QueryMetadata
{
    QString database; // the name the tables tree shows above the groups
    QList<MetadataObject> objects;
    // The object whose name (or schema.name) matches, ignoring letter case and quotes; null: none.
    const MetadataObject* find(const QString& name) const;
    void clear()
    {
        database.clear();
        objects.clear();
    }
};

// The last parse error the builder reported.
struct TParserError
{
    QString ErrMsg;
    QString Token;
    qint32 LineNo = -1;
    qint32 LinePos = -1;
    qint32 SelStart = -1;
};

struct QuerySource
{
    QString object; // as written (possibly schema.name)
    QString alias;
    // The join that brings the source in; the first source has none.
    enum JoinType
    {
        None,
        Inner,
        Left,
        Right
    };
    JoinType join = None;
    QString condition; // the ON condition
    // The name other parts of the query call it by.
    QString reference() const { return alias.isEmpty() ? object : alias; }
};

struct QueryColumn
{
    QString expression;
    QString alias;
};

struct OrderItem
{
    QString expression;
    bool descending = false;
};

struct VisualQuery
{
    bool distinct = false;
    QString into;
    QList<QueryColumn> columns;
    QList<QuerySource> sources;
    QString where;
    QStringList groupBy;
    QString having;
    QList<OrderItem> orderBy;

    bool isEmpty() const { return columns.isEmpty() && sources.isEmpty(); }
    void clear() { *this = VisualQuery(); }
};

// A link between two sources of the query: a top-level "reference.field = reference.field" term of
// a join's ON condition (either source may stand on either side).
struct QueryLink
{
    int from = -1; // source index
    QString fromField;
    int to = -1;
    QString toField;
    QuerySource::JoinType join = QuerySource::Inner; // of the source whose condition holds it
    bool operator==(const QueryLink&) const = default;
};
QList<QueryLink> QueryLinks(const VisualQuery& query);

// The criteria grid's condition of an output column: the rest of the WHERE's first top-level AND term
// that starts with the column's expression ("> 100" of "total > 100"). Empty when there is none, and
// always when the WHERE has a top-level OR (it cannot be shown column by column).
QString ColumnCriteria(const VisualQuery& query, int column);
// Puts the column's condition into the WHERE in place of the terms that start with its expression;
// empty criteria remove them. False (nothing changed) when the WHERE has a top-level OR.
bool SetColumnCriteria(VisualQuery& query, int column, const QString& criteria);

class QueryParser
{
public:
    QueryParser(TqbType type, const QueryMetadata* metadata) : m_type(type), m_metadata(metadata) {}
    // False with the error filled when the text is outside the subset or names an unknown object.
    bool parse(const QString& sql, VisualQuery* query, TParserError* error) const;

private:
    TqbType m_type;
    const QueryMetadata* m_metadata;
};

class QueryFormatter
{
public:
    explicit QueryFormatter(TqbType type, bool quoteAllIdentifiers = false)
        : m_type(type), m_quoteAll(quoteAllIdentifiers)
    {
    }
    // One clause keyword a line, one item a line, WHERE and HAVING broken at their top-level AND
    // and OR; sub-queries stay on one line. Empty for an empty query.
    QString format(const VisualQuery& query) const;
    // The same on one line.
    QString plain(const VisualQuery& query) const;
    // An expression with its keywords in upper case (and identifiers quoted when asked).
    QString expression(const QString& text) const;

private:
    QString formatted(const VisualQuery& query, bool multiline) const;
    QString name(const QString& text) const;
    TqbType m_type;
    bool m_quoteAll;
};

} // namespace tavrin
