#pragma once
// The schema reader library as the engine's SchemaSource: its reader object is created by class id
// through the COM runtime (the library is found through the registry, never linked), set up with the
// connection's kind, schema and SSL settings, and asked for the table list and the columns. The
// calling thread must be in a COM apartment, as the engine's callers are.

#include "schemasource.h"

#include "platform/com/comptr.h"

struct IvySQL;

namespace qelvo {

class OrlentaSchemaSource : public SchemaSource
{
public:
    // How a whole read's tables come from the library: as the readers described them where the
    // library hands them over (what the engine uses), or always read from the library's objects, as
    // any other client reads them (to show that both give the same).
    enum class TableHandOver
    {
        Described,
        Objects,
    };

    explicit OrlentaSchemaSource(TableHandOver handOver = TableHandOver::Described);
    ~OrlentaSchemaSource() override;

    bool open(const ReaderArguments& arguments, qint32 appHandle) override;
    QList<SchemaEntry> tables() const override;
    QStringList databaseNames() const override;
    std::optional<std::vector<SchemaTable>> read(const QString& name) override;
    std::optional<SchemaTable> readView(const QString& name, const QString& sql) override;
    QString error() const override;
    QString quote() const override;
    QString serverVersion() const override;

    // Where the reader finds the proxy settings of an HTTP tunnel.
    static QString settingsPath();

private:
    // The reader's own error text, or the reason the reader could not be reached.
    QString m_failure;
    TableHandOver m_handOver;
    com::ComPtr<IvySQL> m_reader;
    QList<SchemaEntry> m_tables;
    QStringList m_databaseNames;
    QString m_quote;
    QString m_serverVersion;
};

} // namespace qelvo
