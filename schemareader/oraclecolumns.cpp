/*
 * Builds one table description by asking the Oracle catalogue several separate questions and
 * joining the answers by column name in memory. The column rowset drives the main loop; defaults,
 * primary key rows, unique index rows, identity rows and triggers are fetched before it and
 * searched again for each column. With a custom statement, a temporary table is created first,
 * then described like an ordinary table, then dropped after the read, even when the read failed.
 * Exceptions caught along the way become the error text of the result, and the table is set only
 * once the whole loop has finished.
 */
#include "schemareader/oraclecolumns.h"

#include "schemareader/columnreadersupport.h"
#include "schemareader/core/adotypes.h"
#include "schemareader/core/typemapping.h"

#include "database/data/dataerror.h"
#include "database/data/metadata.h"
#include "database/data/queryrunner.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <exception>
#include <optional>

namespace orlenta {

namespace {

std::optional<qint64> optionalNumber(const QVariant& value)
{
    // Null, invalid and blank values all mean that the catalogue gave no number, which differs
    // from zero: a precision that was never declared must not reach the type mapping as 0.
    if (!value.isValid() || value.isNull() || detail::catalogueText(value).trimmed().isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = detail::catalogueText(value).trimmed().toLongLong(&ok);
    // Text that is not a whole number also counts as absent: "10" gives 10, while "10.5" gives no
    // value.
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A query whose failure (an older server, missing rights) only takes away what
// it would have told.
data::QueryResult optionalQuery(data::QueryRunner& runner, const QString& sql, const QVariantList& params)
{
    // Only DataError is absorbed. Other exceptions pass through to the caller, where they end the
    // whole read.
    try {
        return runner.query(sql, params);
    } catch (const data::DataError&) {
        return {};
    }
}

QString oracleExactName(const QString& name)
{
    // The name is copied because replace changes the string in place. Inner quotes are doubled
    // before the outer ones are added, so A"B becomes "A""B".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

struct TriggerMatch
{
    // Stays false in a default-built match, which is how the search reports that no trigger
    // qualified.
    bool found = false;
    QString sequenceCall;
};

// The first insert trigger that fills the column from a sequence.
TriggerMatch triggerFillingColumn(const data::QueryResult& triggers, const QString& column, QChar quoteChar)
{
    // Captures the sequence call itself: it must follow a blank or an equals sign and end before a
    // blank or a semicolon. From ":new.ID := ORDERS_SEQ.NEXTVAL;" the captured text is
    // ORDERS_SEQ.NEXTVAL.
    static const QRegularExpression assignment(QStringLiteral(R"([=\s](\S+\.nextval)[\s;])"),
                                               QRegularExpression::CaseInsensitiveOption);
    const int bodyColumn = triggers.columnIndex(QStringLiteral("TRIGGER_BODY"));
    const int typeColumn = triggers.columnIndex(QStringLiteral("TRIGGER_TYPE"));
    const QString plainTarget = QStringLiteral(":new.") + column;
    const QString quotedTarget = QStringLiteral(":new.") + QuoteName(column, quoteChar);
    for (const QVariantList& row : triggers.rows) {
        QString body = detail::catalogueText(row.value(bodyColumn));
        // A compound trigger holds sections for several timings, so its body is cut down to the
        // before-each-row section. Without such a section the text becomes empty and the next test
        // skips the trigger.
        if (detail::catalogueText(row.value(typeColumn)) == QLatin1String("COMPOUND")) {
            body = TextBetween(body, QStringLiteral("BEFORE EACH ROW IS"),
                               QStringLiteral("END BEFORE EACH ROW"));
        }
        if (!body.contains(QLatin1String(".nextval"), Qt::CaseInsensitive)) {
            continue;
        }
        // The trigger body may write the column bare or quoted, so both spellings are accepted, in
        // upper or lower case.
        if (!body.contains(plainTarget, Qt::CaseInsensitive) &&
            !body.contains(quotedTarget, Qt::CaseInsensitive)) {
            continue;
        }
        const QRegularExpressionMatch match = assignment.match(body);
        if (match.hasMatch()) {
            return {true, match.captured(1)};
        }
    }
    return {};
}

} // namespace

QString TextBetween(const QString& text, const QString& opening, const QString& closing)
{
    const qsizetype start = text.indexOf(opening);
    const qsizetype end = text.indexOf(closing);
    if (start < 0 || end < 0 || start >= end) {
        return {};
    }
    // The opening text stays in the result. For "a[bc]d" with "[" and "]", start is 1 and end is
    // 4, so three characters are taken: "[bc".
    return text.mid(start, end - start);
}

QString temporaryCustomViewName()
{
    // The number is padded to eight hexadecimal digits, so 0xBEEF gives 0000BEEF. Upper case
    // matters: Oracle folds an unquoted name to upper case when it creates the table, and the
    // catalogue lookups compare the name exactly.
    return QStringLiteral("TEMP_CUSTOM_VIEW_%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .toUpper();
}

ColumnReadResult ReadOracleColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                   const ColumnReaderSettings& settings, const OracleReaderOptions& options)
{
    const DefaultDialect dialect = settings.defaultDialect.value_or(DefaultDialect::Unchanged);
    ColumnReadResult result;
    const bool custom = !customSql.trimmed().isEmpty();
    QString objectName = name;
    QString owner = settings.schema;
    QString temporaryTable;
    if (custom) {
        const QString statement = PrepareCustomSql(customSql);
        // A name supplied through the options goes unquoted into CREATE and is later compared as
        // written, so it must be an upper-case name that Oracle accepts without quotes.
        temporaryTable =
            options.temporaryTableName ? options.temporaryTableName() : temporaryCustomViewName();
        try {
            runner.execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + temporaryTable +
                           QStringLiteral(" ON COMMIT DELETE ROWS AS ") + statement);
        } catch (const std::exception& error) {
            // Nothing was created, so nothing is dropped.
            result.error = detail::describeFailure(error);
            return result;
        }
        objectName = temporaryTable;
    }

    try {
        if (custom) {
            // An unqualified CREATE puts the table in the session's current
            // schema, which need not be the loaded owner.
            const data::QueryResult current =
                runner.query(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL"));
            // The loaded schema remains the owner if the query returns no row.
            owner = current.rows.isEmpty() ? owner : detail::catalogueText(current.rows.first().value(0));
        }
        // The bound values are compared as plain text, so the name goes in unquoted here, whereas
        // the metadata restrictions below receive the quoted form.
        const QVariantList tableAndOwner{objectName, owner};
        const data::QueryResult defaults =
            runner.query(QStringLiteral("SELECT COLUMN_NAME, DATA_DEFAULT FROM SYS.ALL_TAB_COLUMNS WHERE "
                                        "TABLE_NAME = ? AND OWNER = ?"),
                         tableAndOwner);
        const data::QueryResult keys = runner.query(
            QStringLiteral(
                "SELECT COLS.TABLE_NAME, COLS.COLUMN_NAME, COLS.POSITION, CONS.STATUS, CONS.OWNER FROM "
                "ALL_CONSTRAINTS CONS, ALL_CONS_COLUMNS COLS WHERE COLS.TABLE_NAME = ? AND "
                "CONS.OWNER = ? AND CONS.CONSTRAINT_TYPE = 'P' AND CONS.CONSTRAINT_NAME = "
                "COLS.CONSTRAINT_NAME AND CONS.OWNER = COLS.OWNER ORDER BY COLS.TABLE_NAME, "
                "COLS.POSITION"),
            tableAndOwner);
        // Both rowsets get their kind and restrictions before they are opened, and both stay open
        // through the loop.
        data::MetaData columns(&runner);
        columns.setMetaDataKind(QStringLiteral("Columns"));
        columns.clearRestrictions();
        columns.setRestriction(QStringLiteral("TABLE_SCHEMA"), owner);
        columns.setRestriction(QStringLiteral("TABLE_NAME"), oracleExactName(objectName));
        data::MetaData uniqueColumns(&runner);
        uniqueColumns.setMetaDataKind(QStringLiteral("IndexColumns"));
        uniqueColumns.setRestriction(QStringLiteral("TABLE_SCHEMA"), owner);
        uniqueColumns.setRestriction(QStringLiteral("TABLE_NAME"), oracleExactName(objectName));
        uniqueColumns.setRestriction(QStringLiteral("UNIQUE"), QStringLiteral("1"));
        columns.open();
        uniqueColumns.open();

        const int version = detail::serverVersionOf(runner, settings);
        // Identity columns are asked for only above version 119999. Otherwise an empty result
        // takes their place, and the loop over its rows does nothing.
        const data::QueryResult identities =
            version > 119999
                ? optionalQuery(runner,
                                QStringLiteral("SELECT * FROM ALL_TAB_IDENTITY_COLS WHERE TABLE_NAME = ? "
                                               "AND OWNER = ?"),
                                tableAndOwner)
                : data::QueryResult();
        // Triggers are optional knowledge: if the view can't be read, the columns are still
        // described, only without trigger-based auto-increment.
        const data::QueryResult triggers = optionalQuery(
            runner,
            QStringLiteral(
                "SELECT * FROM ALL_TRIGGERS WHERE TABLE_NAME = ? AND OWNER = ? AND (TRIGGER_TYPE = "
                "'BEFORE EACH ROW' OR TRIGGER_TYPE = 'COMPOUND') AND TRIGGERING_EVENT = 'INSERT'"),
            tableAndOwner);

        TableDescription table;
        table.name = name;
        table.tableType = custom ? QStringLiteral("CUSTOMVIEW") : QStringLiteral("TABLE");
        const int keyColumnIndex = keys.columnIndex(QStringLiteral("COLUMN_NAME"));
        const int identityColumnIndex = identities.columnIndex(QStringLiteral("COLUMN_NAME"));
        QStringList keyList;
        for (columns.first(); !columns.eof(); columns.next()) {
            ColumnDescription column;
            column.name = columns.text(QStringLiteral("COLUMN_NAME"));
            column.dataTypeName = columns.text(QStringLiteral("DATA_TYPE"));
            // The type is settled before the default is handled, because NormalizeDefault takes it
            // as an argument.
            column.adoDataType = OracleTypeToAdo(
                column.dataTypeName, optionalNumber(columns.fieldByName(QStringLiteral("DATA_PRECISION"))),
                optionalNumber(columns.fieldByName(QStringLiteral("DATA_SCALE"))));
            column.nativeDataType = column.adoDataType;
            // A missing length is passed on as 0.
            column.size = detail::sizeProperty(
                optionalNumber(columns.fieldByName(QStringLiteral("DATA_LENGTH"))).value_or(0));
            // Row values 0 and 1 follow the select list of the defaults query, COLUMN_NAME and
            // then DATA_DEFAULT, so changing that list means changing these indexes.
            for (const QVariantList& row : defaults.rows) {
                if (detail::catalogueText(row.value(0)) == column.name) {
                    column.defaultValue = QVariant(
                        NormalizeDefault(detail::catalogueText(row.value(1)), column.adoDataType, dialect));
                    break;
                }
            }
            for (const QVariantList& row : keys.rows) {
                if (detail::catalogueText(row.value(keyColumnIndex)) == column.name) {
                    column.isPrimaryKey = true;
                }
            }
            if (column.isPrimaryKey) {
                keyList << column.name;
            }
            // Uniqueness takes two steps: find an index containing this column, then count the
            // rows of that index. One row means the index covers the column alone; an index over
            // two columns has two rows and makes neither unique by itself.
            uniqueColumns.setFilter(QStringLiteral("COLUMN_NAME"), column.name);
            if (!uniqueColumns.isEmpty()) {
                uniqueColumns.setFilter(QStringLiteral("INDEX_NAME"),
                                        uniqueColumns.fieldByName(QStringLiteral("INDEX_NAME")));
                column.unique = uniqueColumns.recordCount() == 1;
            }
            // The rowset is shared by all turns of the loop, so a filter left on would carry over
            // to the next column.
            uniqueColumns.clearFilter();

            // Auto-increment is considered only for a key of exactly one column that is unique as
            // well. With a key over ORDER_ID and LINE_NO, keys has two rows and neither column is
            // tested.
            if (keys.rows.size() == 1 && column.unique && column.isPrimaryKey) {
                if (version > 119999) {
                    for (const QVariantList& row : identities.rows) {
                        if (detail::catalogueText(row.value(identityColumnIndex)) == column.name) {
                            column.autoIncrement = true;
                        }
                    }
                    if (column.defaultValue.toString().contains(QLatin1String(".nextval"),
                                                                Qt::CaseInsensitive)) {
                        column.autoIncrement = true;
                    }
                }
                // Triggers come last, so an identity column or a sequence default keeps its own
                // default value. When a trigger decides, its sequence call replaces whatever
                // default was read.
                if (!column.autoIncrement) {
                    const TriggerMatch trigger =
                        triggerFillingColumn(triggers, column.name, settings.quoteChar);
                    if (trigger.found) {
                        column.autoIncrement = true;
                        column.defaultValue = QVariant(trigger.sequenceCall);
                    }
                }
            }
            // An auto-increment column is read-only and so doesn't get the updatable flag. This
            // has to follow the detection above.
            column.readOnly = column.autoIncrement;
            if (!column.readOnly) {
                column.adoAttributes |= adFldUpdatable;
            }
            column.required = columns.fieldByName(QStringLiteral("NULLABLE")).toInt() == 0;
            if (!column.required) {
                column.adoAttributes |= adFldIsNullable | adFldMayBeNull;
            }
            table.fields.append(column);
        }
        // Key names are joined in the order the columns were read, for example "ORDER_ID,LINE_NO".
        // Without a primary key the text is empty.
        table.pkField = keyList.join(QLatin1Char(','));
        result.table = table;
    } catch (const std::exception& error) {
        // The failure is kept here rather than returned at once, so that control still reaches the
        // drop below.
        result.error = detail::describeFailure(error);
    }
    if (!temporaryTable.isEmpty()) {
        try {
            runner.execute(QStringLiteral("DROP TABLE ") + temporaryTable);
        } catch (const std::exception& error) {
            // The name is this read's own, so a table left behind blocks nobody;
            // still, the user learns about it when the read itself went well.
            if (result.error.isEmpty()) {
                result.error = detail::describeFailure(error);
                // The description is withdrawn along with setting the error, so a caller doesn't
                // get both from a failed drop.
                result.table.reset();
            }
        }
    }
    return result;
}

} // namespace orlenta
