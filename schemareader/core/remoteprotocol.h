#pragma once
// Requests to the remote schema script: the script on the user's web server
// reads the connection values from the query string, so the wire format is
// fixed. The password travels in the query, hence the scrub helpers: no
// message, log or stored reply may show a request URL's query or a URL's
// user and password.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace orlenta {

// The reader object's values that a request carries.
struct RemoteConnection
{
    QString serverType; // the reader's ServerType text
    QString host;
    QString user;
    QString password;
    qint32 port = 0; // negative: sent empty
    QString encoding;
    QChar quoteChar; // null: no quote character
    QString url;     // the script's URL
    QString databaseName;
    QString schema;
};

struct RemoteRequest
{
    enum class Method
    {
        Get,
        Post
    };
    Method method = Method::Get;
    // The exact request URL. It holds the password: show it only through
    // requestUrlForMessage and keep it out of logs.
    QString url;
    QByteArray body;        // POST only
    QByteArray contentType; // POST only
};

// The value encoding: blanks, control characters, characters from U+0080 on
// and * < > # % " { } | \ ^ [ ] ` + become %XX of their UTF-8 bytes (upper-case
// hexadecimal), then & becomes %26; everything else, = ? / : ' among it, stays.
QString remoteEncodeValue(const QString& value);

// dbtype, host, user, password, port, encoding and quotechr, joined by "&".
QString remoteConnectionQuery(const RemoteConnection& connection);

// LoadDb: "&db=<name>&cmd=test" for a database name that is not blank, else "&cmd=db".
RemoteRequest remoteListRequest(const RemoteConnection& connection);
// GetTable: every table with its columns ("&cmd=tbl"); the reader picks the one asked for.
RemoteRequest remoteTablesRequest(const RemoteConnection& connection);
// GetView: the columns of a custom statement, posted as a form.
RemoteRequest remoteViewRequest(const RemoteConnection& connection, const QString& viewName,
                                const QString& sql);
// The tunnel probe: the URL alone.
RemoteRequest remoteProbeRequest(const RemoteConnection& connection);

// True when the page at the URL is an HTTP tunnel rather than a schema script.
bool isTunnelPage(const QString& reply);

// GetView refuses file URLs.
bool isFileUrl(const QString& url);
// "Cannot connect to database via <url>." with the URL's user and password removed.
QString cannotConnectMessage(const QString& url);

// The URL without its user name and password ("https://u:p@h/s.php" gives
// "https://h/s.php"); everything else is kept.
QString scrubUrl(const QString& url);

// A request URL as a message may show it: no query, no fragment, no user and password.
QString requestUrlForMessage(const QString& requestUrl);

// A text (an HTTP failure message, a reply to keep) with every form of the
// request URL, of its query and of its user and password taken out.
QString scrubMessage(const QString& text, const QString& requestUrl);

// The reply text of a response body: decoded by the charset of the
// Content-Type header, else by a byte order mark, else by the XML
// declaration's encoding, else as UTF-8; then blanks and control characters
// are removed from both ends.
QString decodeReplyBody(const QByteArray& body, const QByteArray& contentTypeHeader = {});

} // namespace orlenta
