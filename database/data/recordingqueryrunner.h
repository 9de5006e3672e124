#pragma once
// A QueryRunner for tests: it answers statements from hand-written results and
// records every call. An answer is chosen by the first rule (in the order they were
// added) whose text or pattern matches the statement, the rules made for the call's
// type (answerExecute, answerDescribe) before the plain ones; a statement no rule
// matches fails with a DataError naming it, so a test sees every unexpected statement.
//
//   data::RecordingQueryRunner runner(data::DbKind::SqlServer, "15.0.2000");
//   runner.answer("FROM INFORMATION_SCHEMA.TABLES",
//                 data::QueryResult::fromRows({"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
//                                             {{"dbo", "orders", "TABLE"}}));
//   ... reader code ...
//   QCOMPARE(runner.calls().at(0).params, QVariantList{"dbo"});

#include "data_export.h"
#include "dataerror.h"
#include "queryrunner.h"

#include <QList>
#include <QRegularExpression>

#include <optional>

namespace data {

class DATA_EXPORT RecordingQueryRunner : public QueryRunner
{
public:
    enum class CallType
    {
        Query,
        Execute,
        Describe,
        Catalogue
    };

    struct Call
    {
        CallType type = CallType::Query;
        QString sql; // for Catalogue: the call's name ("Tables", "Columns", ...)
        QVariantList params;
    };

    explicit RecordingQueryRunner(DbKind kind, const QString& serverVersion = QStringLiteral("1.0.0"));

    // The statement contains the text (case-insensitive, runs of white space
    // counting as one blank). times < 0: the rule answers any number of times.
    void answer(const QString& sqlContains, const QueryResult& result, int times = -1);
    void answer(const QRegularExpression& pattern, const QueryResult& result, int times = -1);
    // Rows affected for execute() (an execute() matched by a plain answer gets -1).
    void answerExecute(const QString& sqlContains, qint64 rowsAffected, int times = -1);
    // Columns for describe() only; such a rule is tried before the plain answers.
    void answerDescribe(const QString& sqlContains, const QList<ColumnInfo>& columns, int times = -1);
    // The matching statement throws DataError with this message.
    void fail(const QString& sqlContains, const QString& message,
              DataError::Reason reason = DataError::Reason::Failed, int times = -1);
    // Answer for catalogue(call, ...), whatever the arguments.
    void answerCatalogue(CatalogueCall call, const QueryResult& result, int times = -1);

    const QList<Call>& calls() const { return m_calls; }
    QStringList statements() const; // the sql of every call, in order
    void clearCalls() { m_calls.clear(); }

    void setServerVersion(const QString& version) { m_serverVersion = version; }
    void setSearchPatternEscape(const QString& escape) { m_searchPatternEscape = escape; }

    DbKind kind() const override { return m_kind; }
    QueryResult query(const QString& sql, const QVariantList& params = {}) override;
    qint64 execute(const QString& sql, const QVariantList& params = {}) override;
    QList<ColumnInfo> describe(const QString& sql) override;
    QueryResult catalogue(CatalogueCall call, const QStringList& arguments) override;
    QString serverVersion() const override { return m_serverVersion; }
    QString searchPatternEscape() const override { return m_searchPatternEscape; }

    // Collapses white space and lower-cases: the form statements are matched in.
    static QString normalized(const QString& sql);

private:
    struct Rule
    {
        QString contains; // normalised
        QRegularExpression pattern;
        std::optional<CatalogueCall> catalogueCall;
        std::optional<CallType> only; // the rule answers this call type alone, before the plain rules
        QueryResult result;
        qint64 rowsAffected = -1;
        bool failure = false;
        QString failureMessage;
        DataError::Reason failureReason = DataError::Reason::Failed;
        int remaining = -1;
    };

    Rule& take(CallType type, const QString& sql, std::optional<CatalogueCall> call = std::nullopt);

    DbKind m_kind;
    QString m_serverVersion;
    QString m_searchPatternEscape;
    QList<Rule> m_rules;
    QList<Call> m_calls;
};

} // namespace data
