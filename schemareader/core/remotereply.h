#pragma once
// Replies of the remote schema script (an XML document with the root element
// "mirelock") and what the reader makes of them: the table and database lists
// of LoadDb, the tables of GetTable and the custom view of GetView.
//
// The functions take the request that was sent, because their error texts and
// the reply they hand back for keeping pass through scrubMessage: a script or
// web server that echoes the request must not leak the password in the query.

#include "schemareader/core/remoteprotocol.h"
#include "schemareader/core/schemadata.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orlenta {

// Attributes keep their presence: a missing attribute is absent from the map,
// an empty one maps to an empty text.
struct RemoteFieldElement
{
    QMap<QString, QString> attributes;
};

struct RemoteTableElement
{
    QMap<QString, QString> attributes;
    QString error; // text of the "error" child
    QList<RemoteFieldElement> fields;
};

struct MirelockReply
{
    std::optional<QString> serverVersion; // text of "serverversion" when present
    QString error;                        // text of the root's "error"
    QStringList databases;
    QList<RemoteTableElement> tables;
};

struct ParsedReply
{
    bool loaded = false; // the text is XML with the root "mirelock"
    MirelockReply document;
    // The root's error text, or for a reply that is no such document: the
    // parser's message and the reply when it starts with "<?xml", else the page
    // title, else the page body, else the whole reply.
    QString error;
};

ParsedReply parseReply(const QString& reply);

// A boolean attribute: "true" or "false" in any letter case, or a decimal
// number (0 false, any other true). Missing, empty or malformed: nullopt.
std::optional<bool> parseRemoteBoolean(const QString& text);
// An integer attribute: a decimal number of up to 64 bits.
std::optional<qint64> parseRemoteInteger(const QString& text);

struct ConvertedTable
{
    bool ok = false;
    TableData table;
    QString error; // when not ok: which attribute of which field failed
};

// A "table" element as a table with its fields; serverType is the reader's
// ServerType text (MySQL and PostgreSQL columns are typed, others are not).
ConvertedTable convertRemoteTable(const RemoteTableElement& element, const QString& serverType);

// "Empty response from server."
QString emptyResponseMessage();

// An entry of the reader's table list.
struct RemoteTableEntry
{
    QString schema;
    QString name;
    int tableType = 1; // 1 table, 2 view

    bool operator==(const RemoteTableEntry&) const = default;
};

struct RemoteListResult
{
    QString error;
    qint32 serverVersion = 0;
    QList<RemoteTableEntry> tables;
    QStringList databases;
    QString reply; // the reply as it may be kept
};

// LoadDb after the list request got a reply (withDatabase: a database name was
// given, so the reply lists tables; otherwise databases).
RemoteListResult readRemoteListReply(const RemoteRequest& request, const QString& reply, bool withDatabase);

// Hooks of GetTable's loop, for the progress window; each may be empty.
struct RemoteTablesProgress
{
    std::function<void()> started;                     // the reply parsed, the loop begins
    std::function<void(const QString& label)> reading; // "Reading <name>..."
    std::function<void(int percent)> percent;          // after each table read
};

struct RemoteTablesResult
{
    QString error;
    bool hasCollection = false; // false: GetTable returns nothing
    QList<TableData> tables;
    QString reply;
};

// GetTable after the tables request got a reply; an empty tableName asks for
// every table, otherwise the one whose name matches exactly.
RemoteTablesResult readRemoteTablesReply(const RemoteRequest& request, const QString& reply,
                                         const QString& serverType, const QString& tableName,
                                         const RemoteTablesProgress& progress = {});

struct RemoteViewResult
{
    QString error;
    std::optional<TableData> table;
    QString reply;
};

// GetView after the custom-view request got a reply: the first table element.
RemoteViewResult readRemoteViewReply(const RemoteRequest& request, const QString& reply,
                                     const QString& serverType);

} // namespace orlenta
