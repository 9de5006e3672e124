/*
 * Requests to the remote script take a common path: a request is built from the connection, sent
 * by the requester and, when a response came, handed to the function that reads that kind of
 * reply. A transport failure becomes the error of the result, and no reply is read. load joins
 * probe and list: a tunnel page ends it at once, and anything else goes on to the list request
 * together with the probe's message. The client holds just its requester, so one call does not
 * depend on another.
 */
#include "schemareader/remote/remoteschemaclient.h"

namespace orlenta {

RemoteSchemaClient::RemoteSchemaClient(HttpRequester requester) : m_requester(requester) {}

bool RemoteSchemaClient::probe(const RemoteConnection& connection, QString& error) const
{
    const RemoteRequest request = remoteProbeRequest(connection);
    const HttpResponse response = m_requester.send(request);
    if (!response.ok) {
        error = response.error;
        return false;
    }
    // error is left untouched here, so a page that is no tunnel passes no message on to list,
    // which then reads its reply normally.
    return isTunnelPage(response.text);
}

RemoteLoadResult RemoteSchemaClient::load(const RemoteConnection& connection, bool withProbe) const
{
    RemoteLoadResult result;
    QString probeError;
    // probe stands last in the condition, so probeError stays empty whenever no probe was made.
    if (withProbe && !connection.url.trimmed().isEmpty() && probe(connection, probeError)) {
        result.tunnel = true;
        return result;
    }
    result.list = list(connection, probeError);
    return result;
}

RemoteListResult RemoteSchemaClient::list(const RemoteConnection& connection,
                                          const QString& earlierError) const
{
    const RemoteRequest request = remoteListRequest(connection);
    const HttpResponse response = m_requester.send(request);
    RemoteListResult result;
    if (!response.ok) {
        result.error = response.error;
        return result;
    }
    // If the probe timed out and the list request was answered, the result holds the time-out text
    // as its error and the scrubbed body as its reply.
    if (!earlierError.isEmpty()) {
        result.error = earlierError;
        result.reply = scrubMessage(response.text, request.url);
        return result;
    }
    // A name of blanks counts as no database, the same test as in SchemaReader::databaseNameGiven.
    const bool withDatabase = !connection.databaseName.trimmed().isEmpty();
    return readRemoteListReply(request, response.text, withDatabase);
}

RemoteTablesResult RemoteSchemaClient::tables(const RemoteConnection& connection, const QString& tableName,
                                              const RemoteTablesProgress& progress) const
{
    const RemoteRequest request = remoteTablesRequest(connection);
    const HttpResponse response = m_requester.send(request);
    if (!response.ok) {
        RemoteTablesResult failed;
        failed.error = response.error;
        return failed;
    }
    return readRemoteTablesReply(request, response.text, connection.serverType, tableName, progress);
}

RemoteViewResult RemoteSchemaClient::view(const RemoteConnection& connection, const QString& viewName,
                                          const QString& sql) const
{
    if (isFileUrl(connection.url)) {
        RemoteViewResult refused;
        refused.error = cannotConnectMessage(connection.url);
        return refused;
    }
    const RemoteRequest request = remoteViewRequest(connection, viewName, sql);
    const HttpResponse response = m_requester.send(request);
    if (!response.ok) {
        RemoteViewResult failed;
        failed.error = response.error;
        return failed;
    }
    return readRemoteViewReply(request, response.text, connection.serverType);
}

} // namespace orlenta
