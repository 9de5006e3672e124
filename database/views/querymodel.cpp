/*
 * Turns the text of a SELECT into a VisualQuery and back, and derives the drawn links and the
 * criteria of single columns from it. QueryParser::parse walks the significant tokens with Cursor
 * and Parse and stores expressions as normalised source text, not as a tree. QueryFormatter splits
 * these texts into tokens again when it writes them. QueryLinks, ColumnCriteria and
 * SetColumnCriteria do likewise with join conditions and the WHERE, which topLevelParts cuts at
 * its outer AND and OR. Between calls nothing is kept but constant tables.
 */
#include "querymodel.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <optional>

namespace tavrin {

namespace {

// A bare word in this set is not taken as a table name or an alias, and the formatter writes it in
// upper case and never quotes it. Removing a word changes parsing: without LEFT, the text orders
// LEFT JOIN would give orders the alias LEFT.
const QSet<QString>& keywords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("AND"),       QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("IN"),        QStringLiteral("IS"),        QStringLiteral("NULL"),
        QStringLiteral("LIKE"),      QStringLiteral("ILIKE"),     QStringLiteral("BETWEEN"),
        QStringLiteral("EXISTS"),    QStringLiteral("CASE"),      QStringLiteral("WHEN"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),      QStringLiteral("END"),
        QStringLiteral("AS"),        QStringLiteral("ON"),        QStringLiteral("JOIN"),
        QStringLiteral("INNER"),     QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"),     QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("GROUP"),     QStringLiteral("BY"),        QStringLiteral("ORDER"),
        QStringLiteral("HAVING"),    QStringLiteral("DISTINCT"),  QStringLiteral("ASC"),
        QStringLiteral("DESC"),      QStringLiteral("UNION"),     QStringLiteral("ALL"),
        QStringLiteral("ANY"),       QStringLiteral("SOME"),      QStringLiteral("TRUE"),
        QStringLiteral("FALSE"),     QStringLiteral("CAST"),      QStringLiteral("ESCAPE"),
        QStringLiteral("INTO"),      QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),
        QStringLiteral("TOP"),       QStringLiteral("USING"),     QStringLiteral("WITH"),
        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),    QStringLiteral("MINUS"),
        QStringLiteral("FETCH"),     QStringLiteral("FOR"),       QStringLiteral("WINDOW"),
        QStringLiteral("OVER"),      QStringLiteral("PARTITION"), QStringLiteral("SIMILAR"),
        QStringLiteral("COLLATE"),   QStringLiteral("INTERVAL"),
    };
    return words;
}

// Only bare words can be keywords; a quoted "order" is an ordinary name.
bool isKeyword(const SqlToken& token)
{
    return token.type == SqlToken::Word && keywords().contains(token.text.toUpper());
}

bool isName(const SqlToken& token)
{
    return token.type == SqlToken::QuotedIdentifier || (token.type == SqlToken::Word && !isKeyword(token));
}

// The significant tokens, with the source text for slices.
struct Cursor
{
    // The whole statement, unchanged, because the token positions point into it.
    QString text;
    QList<SqlToken> tokens;
    qsizetype at = 0;

    bool atEnd() const { return at >= tokens.size(); }
    const SqlToken& current() const { return tokens.at(at); }
    // word and symbol answer false past the last token, so the parser can ask for the next keyword
    // without checking for the end. current has no such guard and needs a token to be there.
    bool word(const char* upper) const { return !atEnd() && current().isWord(upper); }
    bool symbol(const char* s) const { return !atEnd() && current().isSymbol(s); }
};

// Where a token ends in the text.
int endOf(const SqlToken& token)
{
    return token.position + int(token.text.size());
}

// The range is half open: to is the token after the last one wanted, and an empty range gives an
// empty string. The text is cut from the source between the outer tokens, so spacing and comments
// inside the range reach NormalizeSQL as written.
QString sliceText(const Cursor& cursor, qsizetype from, qsizetype to)
{
    if (from >= to)
        return {};
    const SqlToken& first = cursor.tokens.at(from);
    const SqlToken& last = cursor.tokens.at(to - 1);
    return NormalizeSQL(cursor.text.mid(first.position, endOf(last) - first.position));
}

// Besides the clauses that parse handles, the set holds words such as UNION and LIMIT. They end
// the expression before them, and parse then reports them by name as something that cannot be
// shown. span asks only outside parentheses, so the FROM of a subquery does not end the outer
// expression.
bool isClauseStart(const Cursor& cursor, qsizetype index)
{
    const SqlToken& token = cursor.tokens.at(index);
    if (token.type != SqlToken::Word)
        return false;
    static const QSet<QString> starts = {
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),  QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),    QStringLiteral("ORDER"),  QStringLiteral("INTO"),
        QStringLiteral("UNION"),     QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),
        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("MINUS"),
        QStringLiteral("FETCH"),     QStringLiteral("FOR"),    QStringLiteral("WINDOW"),
        QStringLiteral("JOIN"),      QStringLiteral("INNER"),  QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),   QStringLiteral("CROSS"),
        QStringLiteral("ON"),
    };
    return starts.contains(token.text.toUpper());
}

class Parse
{
public:
    Parse(Cursor& cursor, TParserError* error) : m_cursor(cursor), m_error(error) {}

    // Always returns false, so a caller can record the error and leave in one statement. An index
    // outside the tokens, such as -1 for an empty text, means there is no place to point at: the
    // token is cleared and the three positions become -1. The error record may be null.
    bool fail(const QString& message, qsizetype index)
    {
        if (m_error) {
            m_error->ErrMsg = message;
            if (index >= 0 && index < m_cursor.tokens.size()) {
                const SqlToken& token = m_cursor.tokens.at(index);
                m_error->Token = token.text;
                m_error->LineNo = token.line;
                m_error->LinePos = token.column;
                m_error->SelStart = token.position;
            } else {
                m_error->Token.clear();
                m_error->LineNo = m_error->LinePos = m_error->SelStart = -1;
            }
        }
        return false;
    }

    // Tokens up to the next clause keyword (or a comma, when asked) at depth 0; the end index.
    // Unbalanced parentheses fail.
    bool span(qsizetype* end, bool stopAtComma, const std::function<bool(qsizetype)>& stopAt = {})
    {
        // Commas and clause words count only at depth 0. In SUM(a, b), c the comma at token 3 is
        // passed over and the one at token 6 ends the span. The cursor itself does not move; the
        // caller takes the end index and advances, and on failure the index is not written.
        int depth = 0;
        qsizetype index = m_cursor.at;
        for (; index < m_cursor.tokens.size(); ++index) {
            const SqlToken& token = m_cursor.tokens.at(index);
            if (token.isSymbol("(")) {
                ++depth;
            } else if (token.isSymbol(")")) {
                if (--depth < 0)
                    return fail(QStringLiteral("Unexpected \")\"."), index);
            } else if (depth == 0) {
                if ((stopAtComma && token.isSymbol(",")) || token.isSymbol(";") ||
                    isClauseStart(m_cursor, index) || (stopAt && stopAt(index)))
                    break;
            }
        }
        // The text ended inside an open parenthesis; the error points at the last token, as the
        // place of the missing one is not known.
        if (depth > 0)
            return fail(QStringLiteral("Missing \")\"."), m_cursor.tokens.size() - 1);
        *end = index;
        return true;
    }

    Cursor& m_cursor;
    TParserError* m_error;
};

// The alias at the end of an item's tokens [from, to): the index where the expression ends.
qsizetype aliasStart(const Cursor& cursor, qsizetype from, qsizetype to, QString* alias)
{
    // An explicit AS followed by a name: both tokens are cut off, so total AS t has the expression
    // total and the alias t.
    if (to - from >= 2 && cursor.tokens.at(to - 2).isWord("AS") && isName(cursor.tokens.at(to - 1))) {
        *alias = cursor.tokens.at(to - 1).text;
        return to - 2;
    }
    if (to - from >= 2 && isName(cursor.tokens.at(to - 1))) {
        const SqlToken& before = cursor.tokens.at(to - 2);
        // Without AS, a last name counts as an alias unless a symbol ties it to what comes before.
        // In o.price the dot does, and in a + b the plus; a closing parenthesis does not, so
        // SUM(x) total gets the alias total.
        const bool joinsOn = before.type == SqlToken::Symbol && !before.isSymbol(")");
        if (!joinsOn && !before.isWord("DISTINCT")) {
            *alias = cursor.tokens.at(to - 1).text;
            return to - 1;
        }
    }
    return to;
}

// Strips quotes only when the opening and closing marks belong together, then turns a doubled
// closing mark into a single one: [a]]b] becomes a]b. A bare name comes back as it is.
QString unquoted(const QString& name)
{
    if (name.size() >= 2) {
        const QChar first = name.front();
        const QChar last = name.back();
        if ((first == u'"' && last == u'"') || (first == u'`' && last == u'`') ||
            (first == u'[' && last == u']'))
            return name.mid(1, name.size() - 2).replace(QString(2, last), QString(last));
    }
    return name;
}

// The parts of a dotted name, unquoted.
QStringList nameParts(const QString& name)
{
    QStringList parts;
    // Everything except words and quoted names is dropped, dots included, so dbo.[Order Details]
    // gives dbo and Order Details. This suits names only; an expression would lose its operators.
    for (const SqlToken& token : tokenizeSql(name)) {
        if (token.type == SqlToken::Word || token.type == SqlToken::QuotedIdentifier)
            parts.append(unquoted(token.text));
    }
    return parts;
}

// For the other types an INTO is accepted, kept in the query's into and written back by the
// formatter.
bool refusesInto(TqbType type)
{
    return type == TqbType::qbMSSQL || type == TqbType::qbMySQL || type == TqbType::qbAccess ||
           type == TqbType::qbPostgreSQL;
}

} // namespace

TFieldType FieldTypeFromAdoType(int adoType, bool wantBcd)
{
    // Several codes share one field type. Only 14, 131 and 139 depend on wantBcd, giving ftBCD or
    // ftFloat, while 6 gives ftBCD either way. A code not listed becomes ftUnknown.
    switch (adoType) {
    case 2:
    case 16:
        return TFieldType::ftSmallint;
    case 3:
    case 10:
    case 19:
        return TFieldType::ftInteger;
    case 17:
    case 18:
        return TFieldType::ftWord;
    case 20:
    case 21:
        return TFieldType::ftLargeint;
    case 4:
    case 5:
        return TFieldType::ftFloat;
    case 6:
        return TFieldType::ftBCD;
    case 14:
    case 131:
    case 139:
        return wantBcd ? TFieldType::ftBCD : TFieldType::ftFloat;
    case 11:
        return TFieldType::ftBoolean;
    case 7:
    case 64:
    case 135:
    case 137:
        return TFieldType::ftDateTime;
    case 133:
        return TFieldType::ftDate;
    case 134:
        return TFieldType::ftTime;
    case 200:
        return TFieldType::ftString;
    case 129:
        return TFieldType::ftFixedChar;
    case 8:
    case 130:
    case 202:
        return TFieldType::ftWideString;
    case 201:
    case 203:
        return TFieldType::ftMemo;
    case 128:
        return TFieldType::ftBytes;
    case 204:
        return TFieldType::ftVarBytes;
    case 205:
        return TFieldType::ftBlob;
    case 72:
        return TFieldType::ftGuid;
    case 9:
        return TFieldType::ftIDispatch;
    case 13:
        return TFieldType::ftInterface;
    case 12:
    case 138:
        return TFieldType::ftVariant;
    case 136:
        return TFieldType::ftDataSet;
    default:
        return TFieldType::ftUnknown;
    }
}

QString QuoteMetadataName(const QString& name, TqbType type, const QuotePair& quotes)
{
    // A name of letters, digits and underscores can stand bare. Order Details needs quotes for its
    // blank, and an empty name does not match either and is quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    bool quote = !plain.match(name).hasMatch();
    // PostgreSQL folds a bare name to lower case, so Orders without quotes would mean orders. For
    // these two types one upper-case letter is therefore enough to quote the name.
    if ((type == TqbType::qbOracle || type == TqbType::qbPostgreSQL) && name != name.toLower())
        quote = true;
    if (!quote)
        return name;
    // A missing start mark falls back to the double quote and a missing end mark to the start
    // mark, so a pair that gives only a backtick closes with a backtick too.
    const QString start = quotes.start.isEmpty() ? QStringLiteral("\"") : quotes.start;
    const QString end = quotes.end.isEmpty() ? start : quotes.end;
    return QuotedName(name, start, end);
}

// Compares names without quotes and letter case. The result points into objects and holds only as
// long as that list is not changed.
const MetadataObject* QueryMetadata::find(const QString& name) const
{
    const QStringList wanted = nameParts(name);
    if (wanted.isEmpty())
        return nullptr;
    for (const MetadataObject& object : objects) {
        const QStringList own = nameParts(object.name);
        if (own.isEmpty() || own.last().compare(wanted.last(), Qt::CaseInsensitive) != 0)
            continue;
        // A name without a schema takes the first object of that name in list order, whatever its
        // schema is.
        if (wanted.size() == 1)
            return &object;
        // A dotted name must also match in the part before the last, so db.dbo.orders is looked up
        // as orders in dbo and the leading db is ignored. An object without a schema is never
        // found by a dotted name.
        const QStringList schema = nameParts(object.schema);
        if (!schema.isEmpty() &&
            schema.last().compare(wanted.at(wanted.size() - 2), Qt::CaseInsensitive) == 0)
            return &object;
    }
    return nullptr;
}

bool QueryParser::parse(const QString& sql, VisualQuery* query, TParserError* error) const
{
    // Comments and blanks are left out of the token list, so the grammar below need not care about
    // them. The clauses are then read in one fixed order, each optional after the select list, and
    // the result is copied to the caller only at the very end; on failure the query passed in is
    // untouched.
    Cursor cursor;
    cursor.text = sql;
    for (const SqlToken& token : tokenizeSql(sql)) {
        if (token.isSignificant())
            cursor.tokens.append(token);
    }
    // Closing semicolons are harmless and dropped. One in the middle stays, ends the current span
    // and is refused by the last check.
    while (!cursor.tokens.isEmpty() && cursor.tokens.last().isSymbol(";"))
        cursor.tokens.removeLast();
    Parse p(cursor, error);
    VisualQuery result;
    if (cursor.tokens.isEmpty())
        return p.fail(QStringLiteral("The SQL is empty."), -1);
    if (!cursor.word("SELECT"))
        return p.fail(QStringLiteral("Only a SELECT statement can be shown visually."), 0);
    ++cursor.at;
    if (cursor.word("DISTINCT")) {
        result.distinct = true;
        ++cursor.at;
    } else if (cursor.word("ALL")) {
        ++cursor.at;
    }

    // Select list.
    while (true) {
        qsizetype end = 0;
        if (!p.span(&end, true))
            return false;
        // The span ended where it began, as in SELECT a, FROM t, where a clause word follows the
        // comma directly.
        if (end == cursor.at)
            return p.fail(QStringLiteral("A select item is missing."), cursor.at);
        QueryColumn column;
        const qsizetype expressionEnd = aliasStart(cursor, cursor.at, end, &column.alias);
        column.expression = sliceText(cursor, cursor.at, expressionEnd);
        result.columns.append(column);
        // Moves to the end of the whole item, past the alias, and not just to the end of the
        // expression.
        cursor.at = end;
        if (!cursor.symbol(","))
            break;
        ++cursor.at;
    }

    if (cursor.word("INTO")) {
        if (refusesInto(m_type))
            return p.fail(QStringLiteral("The INTO clause is not supported in a query of this database."),
                          cursor.at);
        const qsizetype intoAt = ++cursor.at;
        qsizetype end = 0;
        if (!p.span(&end, false))
            return false;
        if (end == intoAt)
            return p.fail(QStringLiteral("The INTO target is missing."), intoAt - 1);
        result.into = sliceText(cursor, intoAt, end);
        cursor.at = end;
    }

    if (cursor.word("FROM")) {
        ++cursor.at;
        // join is the join that introduces the next source, read at the end of the round before.
        // first marks a source that needs no ON condition: the one right after FROM and each one
        // after a comma.
        QuerySource::JoinType join = QuerySource::None;
        bool first = true;
        while (true) {
            if (cursor.atEnd())
                return p.fail(QStringLiteral("A table name is missing."), cursor.tokens.size() - 1);
            const qsizetype nameAt = cursor.at;
            // A parenthesis is not a name, so a subquery in FROM is refused at this point.
            if (!isName(cursor.current()))
                return p.fail(QStringLiteral("A table or view name is expected."), cursor.at);
            ++cursor.at;
            // A dot is taken only together with the name after it. For dbo.orders o the cursor
            // goes from token 0 to 3, the object is dbo.orders and the next token becomes the
            // alias.
            while (cursor.symbol(".") && cursor.at + 1 < cursor.tokens.size() &&
                   isName(cursor.tokens.at(cursor.at + 1)))
                cursor.at += 2;
            QuerySource source;
            source.object = sliceText(cursor, nameAt, cursor.at);
            source.join = first ? QuerySource::None : join;
            if (cursor.word("AS"))
                ++cursor.at;
            if (!cursor.atEnd() && isName(cursor.current())) {
                source.alias = cursor.current().text;
                ++cursor.at;
            }
            // Without metadata every name passes. With it, the error points at the start of the
            // name, although the cursor is already past the alias.
            if (m_metadata && !m_metadata->find(source.object))
                return p.fail(QStringLiteral("Unknown object: %1").arg(source.object), nameAt);
            if (join != QuerySource::None && !first) {
                if (!cursor.word("ON"))
                    return p.fail(QStringLiteral("A join needs an ON condition."),
                                  cursor.atEnd() ? -1 : cursor.at);
                const qsizetype conditionAt = ++cursor.at;
                qsizetype end = 0;
                // A comma at depth 0 ends the condition because it starts the next source; the
                // words of a following join or clause end it as well.
                if (!p.span(&end, true))
                    return false;
                if (end == conditionAt)
                    return p.fail(QStringLiteral("The join condition is missing."), conditionAt - 1);
                source.condition = sliceText(cursor, conditionAt, end);
                cursor.at = end;
            }
            result.sources.append(source);
            first = false;
            if (cursor.symbol(",")) {
                ++cursor.at;
                join = QuerySource::None;
                first = true; // a comma brings a source without a join
                continue;
            }
            const qsizetype joinAt = cursor.at;
            if (cursor.word("INNER")) {
                join = QuerySource::Inner;
                ++cursor.at;
            } else if (cursor.word("LEFT") || cursor.word("RIGHT")) {
                join = cursor.word("LEFT") ? QuerySource::Left : QuerySource::Right;
                ++cursor.at;
                if (cursor.word("OUTER"))
                    ++cursor.at;
            } else if (cursor.word("JOIN")) {
                // A bare JOIN is an inner join. The cursor stays on the word, since the shared
                // check below expects JOIN after each kind of join and consumes it.
                join = QuerySource::Inner;
            } else if (cursor.word("FULL") || cursor.word("CROSS")) {
                return p.fail(QStringLiteral("Only INNER, LEFT and RIGHT joins can be shown visually."),
                              joinAt);
            } else {
                // No join word follows, so the source list is complete and the clauses after FROM
                // take over.
                break;
            }
            if (!cursor.word("JOIN"))
                return p.fail(QStringLiteral("Only INNER, LEFT and RIGHT joins can be shown visually."),
                              joinAt);
            ++cursor.at;
        }
    }

    // Reads the condition after WHERE or HAVING up to the next clause. If nothing stands there,
    // the error points one token back, at the keyword itself.
    const auto expressionClause = [&](QString* target) {
        const qsizetype from = cursor.at;
        qsizetype end = 0;
        if (!p.span(&end, false))
            return false;
        if (end == from)
            return p.fail(QStringLiteral("A condition is missing."), from - 1);
        *target = sliceText(cursor, from, end);
        cursor.at = end;
        return true;
    };
    // Splits a GROUP BY or ORDER BY list at its outer commas and hands each item to take as a
    // half-open token range. An empty item, such as one after a trailing comma, fails.
    const auto listClause = [&](const std::function<void(qsizetype, qsizetype)>& take) {
        while (true) {
            qsizetype end = 0;
            if (!p.span(&end, true))
                return false;
            if (end == cursor.at)
                return p.fail(QStringLiteral("An item is missing."), cursor.at - 1);
            take(cursor.at, end);
            cursor.at = end;
            if (!cursor.symbol(","))
                return true;
            ++cursor.at;
        }
    };

    if (cursor.word("WHERE")) {
        ++cursor.at;
        if (!expressionClause(&result.where))
            return false;
    }
    if (cursor.word("GROUP")) {
        ++cursor.at;
        if (!cursor.word("BY"))
            return p.fail(QStringLiteral("BY is expected."), cursor.atEnd() ? -1 : cursor.at);
        ++cursor.at;
        if (!listClause(
                [&](qsizetype from, qsizetype to) { result.groupBy.append(sliceText(cursor, from, to)); }))
            return false;
    }
    if (cursor.word("HAVING")) {
        ++cursor.at;
        if (!expressionClause(&result.having))
            return false;
    }
    if (cursor.word("ORDER")) {
        ++cursor.at;
        if (!cursor.word("BY"))
            return p.fail(QStringLiteral("BY is expected."), cursor.atEnd() ? -1 : cursor.at);
        ++cursor.at;
        if (!listClause([&](qsizetype from, qsizetype to) {
                OrderItem item;
                // The direction is cut off only when something stands before it, so price DESC
                // gives the expression price with descending set. The lambda has its own copy of
                // the end index, so shortening it does not move the cursor.
                if (to - from >= 2 &&
                    (cursor.tokens.at(to - 1).isWord("ASC") || cursor.tokens.at(to - 1).isWord("DESC"))) {
                    item.descending = cursor.tokens.at(to - 1).isWord("DESC");
                    --to;
                }
                item.expression = sliceText(cursor, from, to);
                result.orderBy.append(item);
            }))
            return false;
    }
    // Whatever no clause has consumed ends up here: UNION, LIMIT, a semicolon in the middle, or a
    // WHERE that comes after ORDER BY. Refusing it keeps the builder from silently dropping a part
    // of the statement.
    if (!cursor.atEnd())
        return p.fail(QStringLiteral("\"%1\" cannot be shown visually.").arg(cursor.current().text),
                      cursor.at);
    *query = result;
    return true;
}

// ---------------------------------------------------------------------------------------------------

QString QueryFormatter::name(const QString& text) const
{
    // Every part of a dotted name, quoted; a bare name takes the letter case the database folds it to,
    // so that quoting it never names another object.
    QString result;
    for (const SqlToken& token : tokenizeSql(text)) {
        if (token.type == SqlToken::Word && m_quoteAll && !isKeyword(token)) {
            // With all identifiers quoted, Sales.Orders is written as "SALES"."ORDERS" for Oracle
            // and as "sales"."orders" for the other types. Parts that already carry quotes keep
            // their spelling.
            const QString folded = m_type == TqbType::qbOracle ? token.text.toUpper() : token.text.toLower();
            result += QuotedName(folded, QStringLiteral("\""), QStringLiteral("\""));
        } else if (token.type != SqlToken::Space) {
            result += token.text;
        }
    }
    return result;
}

QString QueryFormatter::expression(const QString& text) const
{
    const QList<SqlToken> tokens = tokenizeSql(text);
    QString result;
    bool blank = false;
    for (qsizetype index = 0; index < tokens.size(); ++index) {
        const SqlToken& token = tokens.at(index);
        // A line comment is dropped and counts as a blank: the expression is written on one line,
        // where the comment would swallow all that follows it. A run of blanks shrinks to one, and
        // where the source had none, as in a=1, none is added.
        if (token.type == SqlToken::Space || token.type == SqlToken::LineComment) {
            blank = true;
            continue;
        }
        if (token.type == SqlToken::BlockComment) {
            if (!result.isEmpty())
                result += u' ';
            // A block comment has an end of its own and can stay; its line breaks are folded into
            // blanks to keep the expression on one line.
            result += token.text.simplified();
            blank = true;
            continue;
        }
        if (blank && !result.isEmpty())
            result += u' ';
        blank = false;
        if (token.type == SqlToken::Word && isKeyword(token)) {
            result += token.text.toUpper();
            continue;
        }
        if (token.type == SqlToken::Word && m_quoteAll) {
            // A word followed by an opening parenthesis, even after blanks or comments, is a
            // function and must not be quoted, and neither is a type name directly after the ::
            // cast. So sum(price)::numeric quotes only price.
            qsizetype next = index + 1;
            while (next < tokens.size() && !tokens.at(next).isSignificant())
                ++next;
            const bool isFunction = next < tokens.size() && tokens.at(next).isSymbol("(");
            const bool afterCast = index > 0 && tokens.at(index - 1).isSymbol("::");
            if (!isFunction && !afterCast) {
                result += name(token.text);
                continue;
            }
        }
        result += token.text;
    }
    return result;
}

namespace {

// The condition's parts at its top-level AND and OR (the AND of a BETWEEN stays inside its part).
QStringList topLevelParts(const QString& condition)
{
    // Each later part keeps the AND or OR it starts with. The text a = 1 AND b BETWEEN 2 AND 3 OR
    // c = 4 gives a = 1, then AND b BETWEEN 2 AND 3, then OR c = 4. The formatter writes the parts
    // as they are, while andTerms takes the AND off.
    QStringList parts;
    const QList<SqlToken> tokens = tokenizeSql(condition);
    int depth = 0;
    bool inBetween = false;
    qsizetype partStart = 0;
    for (const SqlToken& token : tokens) {
        if (token.isSymbol("("))
            ++depth;
        else if (token.isSymbol(")"))
            --depth;
        else if (depth == 0 && token.isWord("BETWEEN"))
            inBetween = true;
        else if (depth == 0 && (token.isWord("AND") || token.isWord("OR"))) {
            // The first AND after a BETWEEN belongs to its range, so it clears the flag and does
            // not split; the next one splits again.
            if (token.isWord("AND") && inBetween) {
                inBetween = false;
                continue;
            }
            parts.append(condition.mid(partStart, token.position - partStart).trimmed());
            partStart = token.position;
        }
    }
    parts.append(condition.mid(partStart).trimmed());
    // An empty condition gives an empty list and not one empty part.
    parts.removeAll(QString());
    return parts;
}

QList<SqlToken> significantTokens(const QString& text)
{
    QList<SqlToken> tokens;
    for (const SqlToken& token : tokenizeSql(text)) {
        if (token.isSignificant())
            tokens.append(token);
    }
    return tokens;
}

bool sameToken(const SqlToken& a, const SqlToken& b)
{
    // Names are equal whatever their quotes and letter case, so a column written as [Price] is
    // still found in a condition on price.
    if (isName(a) && isName(b))
        return unquoted(a.text).compare(unquoted(b.text), Qt::CaseInsensitive) == 0;
    return a.type == b.type && a.text.compare(b.text, Qt::CaseInsensitive) == 0;
}

// A dotted name of the tokens [from, to): its unquoted parts; empty when the tokens are anything else.
QStringList dottedName(const QList<SqlToken>& tokens, qsizetype from, qsizetype to)
{
    QStringList parts;
    for (qsizetype index = from; index < to; ++index) {
        // Names and dots have to alternate, starting with a name. The tokens of o.id give o and
        // id, while o.id + 1 gives an empty list.
        const bool namePlace = (index - from) % 2 == 0;
        if (namePlace && isName(tokens.at(index)))
            parts.append(unquoted(tokens.at(index).text));
        else if (namePlace || !tokens.at(index).isSymbol("."))
            return {};
    }
    // An even number of tokens means an empty range or a trailing dot, neither of which is a name.
    return (to - from) % 2 == 1 ? parts : QStringList();
}

// A WHERE's top-level AND terms without their AND; nothing when it has a top-level OR.
std::optional<QStringList> andTerms(const QString& where)
{
    // An empty WHERE gives an empty list, which is a valid answer; only an outer OR gives no
    // value. Callers have to keep the two apart, since the first can take new criteria and the
    // second cannot.
    QStringList terms = topLevelParts(where);
    for (QString& term : terms) {
        const QList<SqlToken> tokens = significantTokens(term);
        if (tokens.isEmpty())
            continue;
        if (tokens.first().isWord("OR"))
            return std::nullopt;
        // Cut at the second token's position and not after a fixed length, so any blanks after the
        // AND go too: AND b > 2 becomes b > 2.
        if (tokens.first().isWord("AND"))
            term = term.mid(tokens.at(1 < tokens.size() ? 1 : 0).position).trimmed();
    }
    return terms;
}

// The rest of a term after the column's expression; nothing when the term does not start with it.
std::optional<QString> afterExpression(const QString& term, const QString& expression)
{
    const QList<SqlToken> want = significantTokens(expression);
    const QList<SqlToken> have = significantTokens(term);
    // The term must be longer than the expression, otherwise no operator or value is left to show
    // as criteria.
    if (want.isEmpty() || have.size() <= want.size())
        return std::nullopt;
    for (qsizetype index = 0; index < want.size(); ++index) {
        if (!sameToken(want.at(index), have.at(index)))
            return std::nullopt;
    }
    // The match has to end at a whole name. A column o must not claim the term o.price > 5, nor a
    // column total the call total(x) > 5. For the column o.price the first of these gives > 5.
    const SqlToken& next = have.at(want.size());
    if (next.isSymbol(".") || next.isSymbol("("))
        return std::nullopt;
    return term.mid(next.position).trimmed();
}

QString joinName(QuerySource::JoinType join)
{
    switch (join) {
    case QuerySource::Left:
        return QStringLiteral("LEFT OUTER JOIN");
    case QuerySource::Right:
        return QStringLiteral("RIGHT OUTER JOIN");
    // Stands for an inner join; the formatter does not come here for a source without a join,
    // which it separates by a comma.
    default:
        return QStringLiteral("INNER JOIN");
    }
}

} // namespace

QString QueryFormatter::formatted(const VisualQuery& query, bool multiline) const
{
    // A query with sources but no columns is not empty: it is written with a star, as after the
    // first table is added.
    if (query.columns.isEmpty() && query.sources.isEmpty())
        return {};
    const QString indent = multiline ? QStringLiteral("  ") : QString();
    const QString breakLine = multiline ? QStringLiteral("\n") : QStringLiteral(" ");
    QStringList clauses;
    // The separator goes to the end of the item before, ahead of the break. Two columns give
    // SELECT, then a and a comma, then b on indented lines of their own, or SELECT a, b when the
    // text stays on one line.
    const auto clause = [&](const QString& keyword, const QStringList& items, const QString& separator) {
        QString text = keyword;
        for (qsizetype index = 0; index < items.size(); ++index)
            text += (index == 0 ? breakLine : separator + breakLine) + indent + items.at(index);
        clauses.append(text);
    };

    QStringList columns;
    for (const QueryColumn& column : query.columns)
        columns.append(expression(column.expression) +
                       (column.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + name(column.alias)));
    if (columns.isEmpty())
        columns.append(QStringLiteral("*"));
    clause(query.distinct ? QStringLiteral("SELECT DISTINCT") : QStringLiteral("SELECT"), columns,
           QStringLiteral(","));
    if (!query.into.isEmpty())
        clause(QStringLiteral("INTO"), {name(query.into)}, {});

    if (!query.sources.isEmpty()) {
        QStringList lines;
        for (qsizetype index = 0; index < query.sources.size(); ++index) {
            const QuerySource& source = query.sources.at(index);
            QString text = name(source.object);
            if (!source.alias.isEmpty())
                text += u' ' + name(source.alias);
            // A source without a join starts a new line after a comma, while a joined one is added
            // to the line of the source before it. The separator handed to clause is therefore
            // empty. The first source's join is not looked at, as there is nothing before it to
            // join.
            if (index > 0 && source.join == QuerySource::None) {
                lines.last() += u',';
                lines.append(text);
            } else if (index > 0) {
                lines.last() += u' ' + joinName(source.join) + u' ' + text + QStringLiteral(" ON ") +
                                expression(source.condition);
            } else {
                lines.append(text);
            }
        }
        clause(QStringLiteral("FROM"), lines, {});
    }
    const auto condition = [&](const QString& keyword, const QString& text) {
        if (text.isEmpty())
            return;
        // Each part already begins with its own AND or OR, so the parts only have to be put on
        // separate lines.
        QStringList parts = topLevelParts(text);
        for (QString& part : parts)
            part = expression(part);
        clause(keyword, parts, {});
    };
    condition(QStringLiteral("WHERE"), query.where);
    if (!query.groupBy.isEmpty()) {
        QStringList items;
        for (const QString& item : query.groupBy)
            items.append(expression(item));
        clause(QStringLiteral("GROUP BY"), items, QStringLiteral(","));
    }
    condition(QStringLiteral("HAVING"), query.having);
    if (!query.orderBy.isEmpty()) {
        QStringList items;
        // Ascending is the default order in SQL and is not written, so an ASC in the source text
        // disappears when the query is formatted.
        for (const OrderItem& item : query.orderBy)
            items.append(expression(item.expression) +
                         (item.descending ? QStringLiteral(" DESC") : QString()));
        clause(QStringLiteral("ORDER BY"), items, QStringLiteral(","));
    }
    return clauses.join(breakLine);
}

QString QueryFormatter::format(const VisualQuery& query) const
{
    return formatted(query, true);
}

QString QueryFormatter::plain(const VisualQuery& query) const
{
    return formatted(query, false);
}

QList<QueryLink> QueryLinks(const VisualQuery& query)
{
    // Finds the source that a field's prefix refers to, comparing part by part without quotes and
    // letter case. The number of parts has to agree, so a prefix of one part never matches a
    // reference of two. The first match wins, and -1 means none.
    const auto sourceOf = [&query](const QStringList& reference) {
        for (int index = 0; index < query.sources.size(); ++index) {
            const QStringList parts = nameParts(query.sources.at(index).reference());
            if (parts.size() != reference.size())
                continue;
            bool same = true;
            for (qsizetype part = 0; part < parts.size() && same; ++part)
                same = parts.at(part).compare(reference.at(part), Qt::CaseInsensitive) == 0;
            if (same)
                return index;
        }
        return -1;
    };
    QList<QueryLink> links;
    for (const QuerySource& source : query.sources) {
        if (source.join == QuerySource::None || source.condition.isEmpty())
            continue;
        for (QString term : topLevelParts(source.condition)) {
            QList<SqlToken> tokens = significantTokens(term);
            if (!tokens.isEmpty() && (tokens.first().isWord("AND") || tokens.first().isWord("OR")))
                tokens.removeFirst();
            qsizetype equals = -1;
            for (qsizetype index = 0; index < tokens.size(); ++index) {
                // A second equals sign makes the index negative, so a chain such as a.x = b.x =
                // c.x is not drawn.
                if (tokens.at(index).isSymbol("="))
                    equals = equals < 0 ? index : -2;
            }
            if (equals < 0)
                continue;
            const QStringList left = dottedName(tokens, 0, equals);
            const QStringList right = dottedName(tokens, equals + 1, tokens.size());
            // Both sides must be plain names with a prefix. A bare field does not say which source
            // it belongs to, and a side with a literal or a calculation comes back empty from
            // dottedName.
            if (left.size() < 2 || right.size() < 2)
                continue;
            const int from = sourceOf(left.mid(0, left.size() - 1));
            const int to = sourceOf(right.mid(0, right.size() - 1));
            // A comparison within one source or with an unknown prefix gives no line. For
            // o.customer_id = c.id the link runs from customer_id in o to id in c, the side left
            // of the equals sign being from.
            if (from < 0 || to < 0 || from == to)
                continue;
            links.append({from, left.last(), to, right.last(), source.join});
        }
    }
    return links;
}

QString ColumnCriteria(const VisualQuery& query, int column)
{
    if (column < 0 || column >= query.columns.size())
        return {};
    const std::optional<QStringList> terms = andTerms(query.where);
    if (!terms)
        return {};
    // The first term that starts with the column's expression supplies the text. With o.price > 5
    // AND o.qty = 2 the column o.qty gets = 2, and a column without a term gets an empty string.
    for (const QString& term : *terms) {
        if (const std::optional<QString> rest = afterExpression(term, query.columns.at(column).expression))
            return *rest;
    }
    return {};
}

bool SetColumnCriteria(VisualQuery& query, int column, const QString& criteria)
{
    if (column < 0 || column >= query.columns.size())
        return false;
    // Everything that can fail is tested before the query is touched, so false means it is
    // unchanged; rebuild relies on this result to lock the criteria cell.
    std::optional<QStringList> terms = andTerms(query.where);
    if (!terms)
        return false;
    const QString expression = query.columns.at(column).expression;
    QStringList kept;
    qsizetype place = -1;
    for (const QString& term : std::as_const(*terms)) {
        if (afterExpression(term, expression)) {
            // The size of kept at this moment is the index at which the new term has to go. With a
            // = 1, p > 5 and b = 2, setting < 9 for p gives a = 1 AND p < 9 AND b = 2, so editing
            // does not reorder the WHERE.
            if (place < 0)
                place = kept.size();
            continue;
        }
        kept.append(term);
    }
    const QString condition = criteria.trimmed();
    // Empty criteria only remove the column's terms; if no others are left, the WHERE becomes
    // empty and the formatter leaves the clause out.
    if (!condition.isEmpty()) {
        // A term with an OR of its own keeps its meaning inside the AND chain.
        const QString term = expression + u' ' + condition;
        const bool hasOr = andTerms(term) == std::nullopt;
        // AND binds tighter than OR, so > 5 OR p < 1 for p is stored as (p > 5 OR p < 1). Without
        // the parentheses the neighbouring terms would apply to one half only, and the outer OR
        // would make the WHERE impossible to split. A column that had no term yet gets its new one
        // at the end.
        kept.insert(place < 0 ? kept.size() : place, hasOr ? u'(' + term + u')' : term);
    }
    query.where = kept.join(QStringLiteral(" AND "));
    return true;
}

} // namespace tavrin
