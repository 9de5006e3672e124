/*
 * Builds the HTTP requests for a database script reached by URL, turns the bytes of its replies
 * into text, and takes connection details out of messages. Nothing is sent from here: the request
 * functions return a RemoteRequest for the caller to send. They share one path, in which
 * getRequest joins the base URL, the connection query and the caller's "&..." parts, with each
 * value passed through remoteEncodeValue. Scrubbing goes the other way, from a finished request
 * URL to the spellings it may have in a text. The only state kept between calls is a few constant
 * statics.
 */
#include "schemareader/core/remoteprotocol.h"

#include "schemareader/core/sqltext.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace orlenta {

namespace {

// '&' is not in this list because remoteEncodeValue handles it before asking. '%' must be, or a
// percent sign in a value would be read as the start of an escape, and '+' too, since form
// decoding turns it into a blank.
bool encodedAsIs(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x21 || b >= 0x80) {
        return false;
    }
    static const QByteArray reserved = QByteArrayLiteral("*<>#%\"{}|\\^[]`+");
    return !reserved.contains(byte);
}

// Trimming has to come first: once encoded, a blank at the end is "%20" and no longer looks like
// one.
QString trimmedValue(const QString& value)
{
    return remoteEncodeValue(trimBlanksAndControls(value));
}

QString baseUrl(const RemoteConnection& connection)
{
    return trimBlanksAndControls(connection.url);
}

QString databaseQuery(const RemoteConnection& connection)
{
    return QStringLiteral("&db=") + trimmedValue(connection.databaseName);
}

// An empty schema leaves the whole parameter out, whereas databaseQuery writes "&db=" even for an
// empty name.
QString schemaQuery(const RemoteConnection& connection)
{
    const QString schema = trimBlanksAndControls(connection.schema);
    return schema.isEmpty() ? QString() : QStringLiteral("&schema=") + remoteEncodeValue(schema);
}

// The command must start with its own "&", because it is appended straight after the quotechr
// value: "?dbtype=mysql&host=...&quotechr=%60" and then "&db=shop&cmd=tbl".
RemoteRequest getRequest(const RemoteConnection& connection, const QString& command)
{
    RemoteRequest request;
    request.method = RemoteRequest::Method::Get;
    request.url = baseUrl(connection) + QLatin1Char('?') + remoteConnectionQuery(connection) + command;
    return request;
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The forms a URL or a piece of it takes in messages of the HTTP layer and in
// pages that echo it: as sent, percent-decoded, as URL objects print it, and
// HTML-escaped.
QStringList spellings(const QString& text)
{
    QStringList forms{text, QUrl::fromPercentEncoding(text.toUtf8())};
    // Looping over a copy keeps the iteration valid while forms grows, and limits the escaping to
    // the first two entries. The result has four entries, which may repeat.
    const QStringList plain = forms;
    for (const QString& form : plain) {
        forms.append(htmlEscaped(form));
    }
    return forms;
}

// A valid URL gives up to 16 forms: four of the text itself and four of each of the three ways
// QUrl prints it. Repeats do no harm, as a second replacement finds nothing left.
QStringList urlSpellings(const QString& url)
{
    QStringList forms = spellings(url);
    const QUrl parsed(url, QUrl::TolerantMode);
    if (parsed.isValid()) {
        // A whole URL has no fully decoded form in QUrl (it would be ambiguous);
        // spellings() adds the percent-decoded text of each form instead.
        for (const QString& form :
             {parsed.toString(), parsed.toString(QUrl::FullyEncoded), parsed.toDisplayString()}) {
            forms.append(spellings(form));
        }
    }
    return forms;
}

// Without a hit the result is the text's size, not -1, so callers can use it directly as an end
// position or in left().
qsizetype firstOf(const QString& text, qsizetype from, const QString& delimiters)
{
    qsizetype index = text.size();
    for (const QChar d : delimiters) {
        const qsizetype at = text.indexOf(d, from);
        if (at >= 0) {
            index = std::min(index, at);
        }
    }
    return index;
}

// Where the "user:password@" part of a URL lies: [start, end), empty when
// the URL has none.
std::pair<qsizetype, qsizetype> userInfoRange(const QString& url)
{
    qsizetype start = 0;
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme >= 0 && scheme <= firstOf(url, 0, QStringLiteral("/?#"))) {
        start = scheme + 3;
    } else if (url.startsWith(QLatin1String("//"))) {
        start = 2;
    }
    const qsizetype authorityEnd = firstOf(url, start, QStringLiteral("/?#"));
    // The last '@' of the authority is taken, so a password that itself holds an '@' is covered
    // whole. In "//me:pw@host/x" start is 2 and the '@' is at 7, giving [2, 8). The test for an
    // empty authority also avoids a search position of -1, which would mean the end of the whole
    // URL.
    const qsizetype at = authorityEnd > start ? url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1) : -1;
    if (at < start) {
        return {start, start};
    }
    return {start, at + 1};
}

// An empty or unknown name gives a decoder whose isValid() is false, which decodeReplyBody takes
// as the sign to try its next source.
QStringDecoder decoderForName(const QByteArray& name)
{
    const QByteArray lower = name.trimmed().toLower();
    if (lower.isEmpty()) {
        return QStringDecoder();
    }
    // Names the converter does not know itself but that are safe to read as
    // one of its encodings.
    if (lower == "us-ascii" || lower == "ascii") {
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    }
    return QStringDecoder(lower.constData(), QStringConverter::Flag::Stateless);
}

QByteArray charsetOfContentType(const QByteArray& contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// The search stops at "?>" so that an "encoding=" in the document's content is not taken for the
// declaration's. If the mark is absent, the whole body is searched.
QByteArray encodingOfXmlDeclaration(const QByteArray& body)
{
    if (!body.startsWith("<?xml")) {
        return {};
    }
    const qsizetype end = body.indexOf("?>");
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const auto match = encoding.match(QString::fromLatin1(body.left(end < 0 ? body.size() : end)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

// Works on UTF-8 bytes, so one character may give several escapes: "é b&" becomes "%C3%A9%20b%26".
// The result is pure ASCII, which remoteViewRequest relies on when it calls toLatin1().
QString remoteEncodeValue(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    QString encoded;
    encoded.reserve(utf8.size());
    for (const char byte : utf8) {
        if (byte == '&') {
            encoded += QLatin1String("%26");
        } else if (encodedAsIs(byte)) {
            encoded += QLatin1Char(byte);
        } else {
            // The first percent sign is literal and "%1" is the placeholder. The zero fill keeps
            // two digits, so a line feed gives "%0A".
            encoded += QStringLiteral("%%1")
                           .arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'))
                           .toUpper();
        }
    }
    return encoded;
}

QString remoteConnectionQuery(const RemoteConnection& connection)
{
    // The server kind is encoded like every other value: for the kinds the
    // script knows it is plain letters and so unchanged, while a kind text with
    // a blank or an ampersand could otherwise break the query.
    const QString serverKind = trimBlanksAndControls(connection.serverType);
    QString lowerKind;
    lowerKind.reserve(serverKind.size());
    for (const QChar c : serverKind) {
        // Only A to Z are lowered, independent of any language rule; other characters pass
        // unchanged.
        lowerKind += (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
    }
    // A negative port means none and is sent as an empty value, while 0 is sent as "0". The
    // parameter name is written in both cases, as for a null quote character.
    const QString port =
        connection.port >= 0 ? remoteEncodeValue(QString::number(connection.port)) : QString();
    const QString quote =
        connection.quoteChar.isNull() ? QString() : trimmedValue(QString(connection.quoteChar));
    return QStringLiteral("dbtype=") + remoteEncodeValue(lowerKind) + QStringLiteral("&host=") +
           trimmedValue(connection.host) + QStringLiteral("&user=") + trimmedValue(connection.user) +
           QStringLiteral("&password=") + trimmedValue(connection.password) + QStringLiteral("&port=") +
           port + QStringLiteral("&encoding=") + trimmedValue(connection.encoding) +
           QStringLiteral("&quotechr=") + quote;
}

// A name of blanks alone counts as no database: the request then carries "cmd=db" and no "&db="
// part.
RemoteRequest remoteListRequest(const RemoteConnection& connection)
{
    if (trimBlanksAndControls(connection.databaseName).isEmpty()) {
        return getRequest(connection, QStringLiteral("&cmd=db"));
    }
    return getRequest(connection, databaseQuery(connection) + QStringLiteral("&cmd=test"));
}

RemoteRequest remoteTablesRequest(const RemoteConnection& connection)
{
    return getRequest(connection,
                      databaseQuery(connection) + QStringLiteral("&cmd=tbl") + schemaQuery(connection));
}

// The connection values stay in the URL; only the view name and the statement travel in the body,
// so the statement's length does not lengthen the URL.
RemoteRequest remoteViewRequest(const RemoteConnection& connection, const QString& viewName,
                                const QString& sql)
{
    RemoteRequest request = getRequest(connection, databaseQuery(connection) + QStringLiteral("&cmd=cv") +
                                                       schemaQuery(connection));
    request.method = RemoteRequest::Method::Post;
    request.body =
        (QStringLiteral("cv=") + trimmedValue(viewName) + QStringLiteral("&sql=") + trimmedValue(sql))
            .toLatin1();
    request.contentType = QByteArrayLiteral("application/x-www-form-urlencoded");
    return request;
}

// Asks for the base URL alone, without the connection query.
RemoteRequest remoteProbeRequest(const RemoteConnection& connection)
{
    RemoteRequest request;
    request.method = RemoteRequest::Method::Get;
    request.url = baseUrl(connection);
    return request;
}

bool isTunnelPage(const QString& reply)
{
    return reply.contains(QLatin1String("HttpTunnel"), Qt::CaseInsensitive);
}

bool isFileUrl(const QString& url)
{
    return trimBlanksAndControls(url).startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

QString cannotConnectMessage(const QString& url)
{
    return QStringLiteral("Cannot connect to database via ") + scrubUrl(url) + QLatin1Char('.');
}

QString scrubUrl(const QString& url)
{
    const auto [start, end] = userInfoRange(url);
    return url.left(start) + url.mid(end);
}

// The cut at the first '?' or '#' drops the query, which holds the user and password values;
// scrubUrl then removes any user info before the host.
QString requestUrlForMessage(const QString& requestUrl)
{
    return scrubUrl(requestUrl.left(firstOf(requestUrl, 0, QStringLiteral("?#"))));
}

QString scrubMessage(const QString& text, const QString& requestUrl)
{
    if (text.isEmpty() || requestUrl.isEmpty()) {
        return text;
    }
    QList<std::pair<QString, QString>> replacements;
    const auto add = [&replacements](const QStringList& needles, const QString& replacement) {
        for (const QString& needle : needles) {
            // An empty needle must not get in: QString::replace would insert the replacement
            // between all characters of the message.
            if (!needle.isEmpty() && needle != replacement) {
                replacements.append({needle, replacement});
            }
        }
    };

    add(urlSpellings(requestUrl), requestUrlForMessage(requestUrl));
    const qsizetype queryStart = requestUrl.indexOf(QLatin1Char('?'));
    const QString base = queryStart < 0 ? requestUrl : requestUrl.left(queryStart);
    if (queryStart >= 0) {
        const QString query = requestUrl.mid(queryStart + 1);
        const QUrl parsed(requestUrl, QUrl::TolerantMode);
        QStringList queries = spellings(query);
        for (const QString& form :
             {parsed.query(), parsed.query(QUrl::FullyEncoded), parsed.query(QUrl::FullyDecoded)}) {
            queries.append(spellings(form));
        }
        QStringList withMark;
        for (const QString& form : queries) {
            if (!form.isEmpty()) {
                withMark.append(QLatin1Char('?') + form);
            }
        }
        // Each query is also listed with its '?'. Being one character longer, that form is
        // replaced first, so no lone '?' stays behind in the message.
        add(withMark, QString());
        add(queries, QString());
    }
    // Covers messages that quote the URL without its query, and below that the user info standing
    // on its own.
    add(urlSpellings(base), scrubUrl(base));
    const auto [userStart, userEnd] = userInfoRange(base);
    if (const QString userInfo = base.mid(userStart, userEnd - userStart); !userInfo.isEmpty()) {
        add(spellings(userInfo), QString());
    }

    // Longest first, so that a whole URL is replaced before the pieces it holds.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    QString scrubbed = text;
    for (const auto& [needle, replacement] : replacements) {
        scrubbed.replace(needle, replacement);
    }
    return scrubbed;
}

// The sources are tried in order: the header's charset, a byte order mark, the XML declaration,
// then a guess from the bytes. A charset name the converter does not know counts as absent.
QString decodeReplyBody(const QByteArray& body, const QByteArray& contentTypeHeader)
{
    QStringDecoder decoder = decoderForName(charsetOfContentType(contentTypeHeader));
    if (!decoder.isValid()) {
        if (const auto bom = QStringConverter::encodingForData(body); bom) {
            decoder = QStringDecoder(*bom, QStringConverter::Flag::Stateless);
        } else {
            decoder = decoderForName(encodingOfXmlDeclaration(body));
        }
    }
    QString text;
    if (decoder.isValid()) {
        text = decoder.decode(body);
    } else {
        // Unknown or missing charset: UTF-8 when the bytes are valid UTF-8,
        // else one byte a character, which never loses a byte of the reply.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // decode() returns a lazy object and the assignment to a QString runs it, so hasError()
        // tells something only after this line. A lone byte 0xE9, for example, is an error in
        // UTF-8 and is then read as "é".
        text = utf8.decode(body);
        if (utf8.hasError()) {
            text = QString::fromLatin1(body);
        }
    }
    return trimBlanksAndControls(text);
}

} // namespace orlenta
