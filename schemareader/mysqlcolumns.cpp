// The MySQL and MariaDB column reader: the driver's description of the result
// columns, completed by what only SHOW COLUMNS tells (the declared type, the
// ENUM and SET values, the default).

#include "schemareader/columnreaders.h"
#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/core/mysqltypes.h"
#include "schemareader/core/typemapping.h"
#include "schemareader/core/valuelist.h"

#include "database/data/queryrunner.h"

#include <QHash>
#include <QSet>

#include <QRegularExpression>

#include <exception>
#include <optional>

namespace orlenta {

namespace {

using ShowColumnsEntry = MySqlShowColumn;
using ShowColumns = QList<ShowColumnsEntry>;

// "VIRTUAL GENERATED", "STORED GENERATED" (older servers "PERSISTENT GENERATED"); not the
// "DEFAULT_GENERATED" of a column whose default is an expression.
bool isGeneratedExtra(const QString& extra)
{
    // Most columns say nothing of the kind; the pattern is matched only where it can.
    if (!extra.contains(QLatin1String("GENERATED"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression generatedColumn(
        QStringLiteral("\\b(VIRTUAL|STORED|PERSISTENT) GENERATED\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return generatedColumn.match(extra).hasMatch();
}

// The statement names the table as an identifier; a table of another
// database (a custom statement's join) is looked up in that database.
ShowColumns ReadShowColumns(data::QueryRunner& runner, const QString& table, const QString& database = {})
{
    QString sql = QStringLiteral("SHOW COLUMNS FROM ") + runner.quoteIdentifier(table);
    if (!database.isEmpty()) {
        sql += QStringLiteral(" FROM ") + runner.quoteIdentifier(database);
    }
    const data::QueryResult result = runner.query(sql);
    const int fieldColumn = result.columnIndex(QStringLiteral("Field"));
    const int typeColumn = result.columnIndex(QStringLiteral("Type"));
    const int defaultColumn = result.columnIndex(QStringLiteral("Default"));
    const int extraColumn = result.columnIndex(QStringLiteral("Extra"));
    ShowColumns entries;
    entries.reserve(result.rows.size());
    for (const QVariantList& row : result.rows) {
        entries.append({detail::catalogueText(row.value(fieldColumn)),
                        detail::catalogueText(row.value(typeColumn)),
                        detail::catalogueText(row.value(defaultColumn)),
                        extraColumn >= 0 && isGeneratedExtra(detail::catalogueText(row.value(extraColumn)))});
    }
    return entries;
}

// information_schema gives a literal default the way it would be written in a
// statement ('it''s', 'a\\nb', NULL for none), SHOW COLUMNS the value itself;
// an expression default reads the same in both. So a quoted literal is
// unquoted, an unquoted NULL is no default, and anything else stays. The
// defaults of BLOB, TEXT (JSON among them) and spatial columns are always kept
// as expressions, so their quoted literals stay quoted.
QString showColumnsDefault(const QString& text, const QString& columnType)
{
    if (text == QLatin1String("NULL"))
        return {};
    static const QSet<QString> spatial{QStringLiteral("geometry"),     QStringLiteral("point"),
                                       QStringLiteral("linestring"),   QStringLiteral("polygon"),
                                       QStringLiteral("multipoint"),   QStringLiteral("multilinestring"),
                                       QStringLiteral("multipolygon"), QStringLiteral("geometrycollection")};
    if (columnType.endsWith(QLatin1String("blob"), Qt::CaseInsensitive) ||
        columnType.endsWith(QLatin1String("text"), Qt::CaseInsensitive) ||
        spatial.contains(columnType.toLower()))
        return text;
    if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\'')))
        return text;
    QString value;
    value.reserve(text.size() - 2);
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() - 1 ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            if (next != QLatin1Char('\''))
                return text; // a quote that ends a literal inside: an expression
            value += c;
            ++i;
        } else if (c == QLatin1Char('\\')) {
            switch (next.unicode()) {
            case '0':
                value += QChar(0);
                break;
            case 'n':
                value += QLatin1Char('\n');
                break;
            case 'r':
                value += QLatin1Char('\r');
                break;
            case '\\':
                value += QLatin1Char('\\');
                break;
            default:
                return text;
            }
            ++i;
        } else {
            value += c;
        }
    }
    return value;
}

// The first entry of the name, compared exactly.
std::optional<ShowColumnsEntry> findEntry(const ShowColumns& entries, const QString& name)
{
    for (const ShowColumnsEntry& entry : entries) {
        if (entry.field == name) {
            return entry;
        }
    }
    return std::nullopt;
}

// The native type code: ENUM and SET travel as STRING with a flag, and the
// blob types as BLOB whatever their size, which the declared type tells.
int nativeTypeOf(const data::ColumnInfo& column, const QString& dataTypeName)
{
    if (column.nativeType == MySqlString && (column.mysqlFlags & data::mysqlflag::Enum)) {
        return MySqlEnum;
    }
    if (column.nativeType == MySqlString && (column.mysqlFlags & data::mysqlflag::Set)) {
        return MySqlSet;
    }
    if (column.nativeType == MySqlBlob) {
        if (dataTypeName.contains(QLatin1String("tiny"), Qt::CaseInsensitive)) {
            return MySqlTinyBlob;
        }
        if (dataTypeName.contains(QLatin1String("medium"), Qt::CaseInsensitive)) {
            return MySqlMediumBlob;
        }
        if (dataTypeName.contains(QLatin1String("long"), Qt::CaseInsensitive)) {
            return MySqlLongBlob;
        }
        return MySqlBlob;
    }
    return column.nativeType;
}

ColumnDescription describeColumn(const data::ColumnInfo& column, const std::optional<ShowColumnsEntry>& entry,
                                 bool isTable, DefaultDialect dialect)
{
    ColumnDescription field;
    field.name = column.name;

    QString defaultText;
    if (entry) {
        defaultText = entry->defaultText;
        const qsizetype open = entry->type.indexOf(QLatin1Char('('));
        field.dataTypeName = (open < 0 ? entry->type : entry->type.left(open)).toUpper();
        if ((field.dataTypeName == QLatin1String("SET") || field.dataTypeName == QLatin1String("ENUM")) &&
            open >= 0) {
            field.fieldTagValues = ParseValueList(entry->type.mid(open + 1, entry->type.size() - open - 2));
        }
    }

    field.autoIncrement = column.autoIncrement;
    field.readOnly = field.autoIncrement || column.readOnly || column.baseTable.isEmpty();
    field.required = column.mysqlFlags & data::mysqlflag::NotNull;
    detail::setAttributes(field);

    // Text lengths in characters: the protocol counts bytes of the widest
    // character of the column's character set (four for utf8mb4).
    const qint64 length = column.isBinary ? column.length : column.charLength;
    field.size = detail::sizeProperty(length);
    field.nativeDataType = nativeTypeOf(column, field.dataTypeName);
    // Mapped from the driver's own type code, as the remote script maps the
    // type name: every blob size the driver reports as BLOB is a long binary
    // (or long text) column on both paths. ENUM and SET keep their native
    // codes, which the driver only tells by its flags. Binary columns are told
    // by their character set (63), not by the binary flag, which a text column
    // of a binary collation carries too.
    const int mappedType = column.nativeType == MySqlBlob ? MySqlBlob : field.nativeDataType;
    field.adoDataType = MySqlWireTypeToAdo(mappedType, column.isUnsigned, column.isBinary, length);

    const QString longText = field.dataTypeName.toLower();
    if (longText == QLatin1String("tinytext")) {
        field.adoDataType = adVarChar;
        field.size = 255;
    } else if (longText == QLatin1String("text")) {
        field.adoDataType = adLongVarChar;
        field.size = 65535;
    } else if (longText == QLatin1String("mediumtext")) {
        field.adoDataType = adLongVarChar;
        field.size = 16777215;
    } else if (longText == QLatin1String("longtext")) {
        field.adoDataType = adLongVarChar;
        field.size = -1;
    }

    field.defaultValue = QVariant(QString(NormalizeDefault(defaultText, field.adoDataType, dialect)));
    field.unique = column.mysqlFlags & data::mysqlflag::UniqueKey;
    if (isTable) {
        field.isPrimaryKey = column.mysqlFlags & data::mysqlflag::PrimaryKey;
    }
    if (field.isPrimaryKey && defaultText.startsWith(QLatin1String("uuid"), Qt::CaseInsensitive)) {
        field.autoIncrement = true;
    }
    field.zerofill = column.mysqlFlags & data::mysqlflag::Zerofill;
    if (entry && entry->generated)
        detail::markGenerated(field);
    return field;
}

// Whether the rows (table name first, column position last) hold each table's columns in rising
// position; tables may come in any order, even interleaved.
bool columnsInOrder(const QList<QVariantList>& rows)
{
    QHash<QString, qlonglong> lastPosition;
    QString table;
    qlonglong* position = nullptr;
    for (const QVariantList& row : rows) {
        const QString name = detail::catalogueText(row.constFirst());
        const qlonglong next = row.constLast().toLongLong();
        if (!position || name != table) {
            table = name;
            const auto found = lastPosition.find(name);
            position = found == lastPosition.end() ? &*lastPosition.insert(name, 0) : &*found;
        }
        if (next <= *position)
            return false;
        *position = next;
    }
    return true;
}

} // namespace

ColumnReadResult ReadMySqlColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                  const ColumnReaderSettings& settings)
{
    const bool isTable = customSql.isEmpty();
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::MySql);
    const QString tableName = name;
    ColumnReadResult result;
    try {
        QString statement;
        // Column information by base table: a custom statement's columns may
        // come from several tables, each read once.
        QHash<QString, ShowColumns> information;
        const auto key = [](const QString& database, const QString& table) {
            return database + QChar(0) + table;
        };
        const MySqlTableCatalogue* known = nullptr;
        if (isTable && settings.mySqlCatalogue) {
            const auto found = settings.mySqlCatalogue->constFind(tableName);
            if (found != settings.mySqlCatalogue->constEnd())
                known = &*found;
        }
        if (isTable) {
            information.insert(key({}, tableName),
                               known ? known->showColumns : ReadShowColumns(runner, tableName));
            statement = QStringLiteral("SELECT * FROM ") + runner.quoteIdentifier(tableName);
        } else {
            statement = PrepareCustomSql(customSql);
            if (const QString error = detail::emptyStatementError(statement); !error.isEmpty()) {
                result.error = error;
                return result;
            }
        }

        const QList<data::ColumnInfo> columns = known ? known->columns : runner.describe(statement);
        if (!isTable && columns.isEmpty()) {
            result.error = detail::noColumnsError();
            return result;
        }
        TableDescription table;
        table.name = name;
        table.tableType = isTable ? QStringLiteral("TABLE") : QStringLiteral("CUSTOMVIEW");
        // A table's columns come in the order SHOW COLUMNS lists them, only the invisible ones left
        // out, so each is looked for from where the previous one was found. Column names are unique
        // in a table: the one found is the first of its name.
        const ShowColumns tableEntries = isTable ? information.value(key({}, tableName)) : ShowColumns();
        qsizetype nextEntry = 0;
        for (const data::ColumnInfo& column : columns) {
            std::optional<ShowColumnsEntry> entry;
            if (isTable) {
                for (qsizetype i = 0; i < tableEntries.size(); ++i) {
                    const qsizetype at = (nextEntry + i) % tableEntries.size();
                    if (tableEntries.at(at).field == column.name) {
                        entry = tableEntries.at(at);
                        nextEntry = at + 1;
                        break;
                    }
                }
            } else if (!column.baseTable.isEmpty()) {
                const QString tableKey = key(column.catalog, column.baseTable);
                if (!information.contains(tableKey)) {
                    information.insert(tableKey, ReadShowColumns(runner, column.baseTable, column.catalog));
                }
                // By the column's own name in its table, which an alias hides.
                const QString baseName = column.baseColumn.isEmpty() ? column.name : column.baseColumn;
                entry = findEntry(information.value(tableKey), baseName);
            }
            table.fields.append(describeColumn(column, entry, isTable, dialect));
        }
        if (isTable) {
            table.pkField = detail::keyList(table.fields);
        }
        result.table = table;
    } catch (const std::exception& error) {
        result.error = detail::describeFailure(error);
    }
    return result;
}

MySqlCatalogue ReadMySqlCatalogue(data::QueryRunner& runner, const QStringList& tables,
                                  const ColumnReaderSettings& settings)
{
    MySqlCatalogue catalogue;
    if (!runner.serverVersion().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
        detail::serverVersionOf(runner, settings) < 100207)
        return catalogue;
    // Each table's columns come in their order, as the server reads them; should it answer
    // otherwise, they are asked for sorted (the sort costs more than this check).
    const QString columnsStatement = QStringLiteral(
        "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, EXTRA, ORDINAL_POSITION "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()");
    data::QueryResult result = runner.query(columnsStatement);
    if (!columnsInOrder(result.rows))
        result = runner.query(columnsStatement + QStringLiteral(" ORDER BY TABLE_NAME, ORDINAL_POSITION"));
    // The columns SELECT * gives of each table, in order: all but the invisible ones.
    QHash<QString, QStringList> selected;
    const QSet<QString> wanted(tables.begin(), tables.end());
    for (const QVariantList& row : result.rows) {
        const QString table = detail::catalogueText(row.value(0));
        if (!wanted.contains(table))
            continue;
        const QString extra = detail::catalogueText(row.value(4));
        const QString type = detail::catalogueText(row.value(2));
        MySqlShowColumn column{detail::catalogueText(row.value(1)), type,
                               showColumnsDefault(detail::catalogueText(row.value(3)), type),
                               isGeneratedExtra(extra)};
        if (!extra.contains(QLatin1String("INVISIBLE"), Qt::CaseInsensitive))
            selected[table] << column.field;
        catalogue[table].showColumns << std::move(column);
    }

    // Each batch is described as one join; its columns come table by table in the order named, and
    // are handed back only where every name is where the catalogue puts it.
    constexpr qsizetype joinLimit = 61;
    QStringList batch;
    const auto describeBatch = [&] {
        if (batch.isEmpty())
            return;
        QString sql = QStringLiteral("SELECT * FROM ");
        for (qsizetype i = 0; i < batch.size(); ++i)
            sql += (i ? QStringLiteral(", ") : QString()) + runner.quoteIdentifier(batch.at(i));
        QList<data::ColumnInfo> columns;
        try {
            columns = runner.describe(sql);
        } catch (const std::exception&) {
            columns.clear();
        }
        qsizetype at = 0;
        QList<QList<data::ColumnInfo>> split;
        for (const QString& table : std::as_const(batch)) {
            const QStringList& names = selected.value(table);
            if (at + names.size() > columns.size())
                break;
            QList<data::ColumnInfo> own = columns.mid(at, names.size());
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (own.at(i).name != names.at(i))
                    own.clear();
            }
            if (own.size() != names.size())
                break;
            split << own;
            at += names.size();
        }
        if (at == columns.size() && split.size() == batch.size()) {
            for (qsizetype i = 0; i < batch.size(); ++i)
                catalogue[batch.at(i)].columns = split.at(i);
        } else {
            for (const QString& table : std::as_const(batch))
                catalogue.remove(table);
        }
        batch.clear();
    };
    for (auto it = selected.constBegin(); it != selected.constEnd(); ++it) {
        batch << it.key();
        if (batch.size() == joinLimit)
            describeBatch();
    }
    describeBatch();
    // A table without a visible column is never described here.
    for (auto it = catalogue.begin(); it != catalogue.end();) {
        if (!selected.contains(it.key()))
            it = catalogue.erase(it);
        else
            ++it;
    }
    return catalogue;
}

} // namespace orlenta
