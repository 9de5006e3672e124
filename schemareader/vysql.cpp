/*
 * Exposes a SchemaReader to COM clients. Every method runs its body through call, converts strings
 * between BSTR and QString, and forwards to the one reader the object owns, so settings made
 * through properties and later reads meet in the same state. GetTable and GetView do more: they
 * turn the reader's TableDescription values into COM objects through ResultClasses. When those
 * objects cannot be made, the message may be stored in the reader, where get_Error finds it.
 */
#include "vysql.h"

#include "vysqlcollection.h"

namespace orlenta {

namespace {

// The result objects come from the class factories of their classes, found
// by class id as a client finds them: all five classes must be registered for
// a read to give anything. The factories are looked up once per read; a read
// of every table makes tens of thousands of objects, and each look-up through
// the registry costs more than the object it makes.
class ResultClasses
{
public:
    // All four factories are fetched here, so a class that cannot be obtained fails the
    // construction rather than some later object.
    ResultClasses()
        : m_tables(classObject(CLASS_vySQLTables)), m_table(classObject(CLASS_vySQLTable)),
          m_fields(classObject(CLASS_vySQLFields)), m_field(classObject(CLASS_vySQLField))
    {
    }

    com::ComPtr<IvySQLTables> makeTables() const { return create<IvySQLTables>(m_tables.get()); }
    com::ComPtr<IvySQLTable> makeTable(const TableDescription& description) const;

private:
    // Accepts a server loaded into this process as well as one running in a process of its own.
    static com::ComPtr<IClassFactory> classObject(const CLSID& clsid)
    {
        com::ComPtr<IClassFactory> factory;
        com::check(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, nullptr,
                                    IID_IClassFactory, factory.putVoid()));
        return factory;
    }
    // The null argument means no aggregation. The interface is asked for by I::iid, so the pointer
    // received always matches the template type.
    template <typename I> static com::ComPtr<I> create(IClassFactory* factory)
    {
        com::ComPtr<I> object;
        com::check(factory->CreateInstance(nullptr, I::iid, object.putVoid()));
        return object;
    }
    com::ComPtr<IvySQLField> makeField(const ColumnDescription& column) const;

    // These references keep the factories usable for as long as the ResultClasses object lives,
    // which can be longer than the call that made it.
    com::ComPtr<IClassFactory> m_tables;
    com::ComPtr<IClassFactory> m_table;
    com::ComPtr<IClassFactory> m_fields;
    com::ComPtr<IClassFactory> m_field;
};

// Each setter is checked, so the first refusal abandons the field; the ComPtr then releases the
// half-filled object. The temporary BStr in each call lives until the end of its statement, long
// enough for the setter to read it.
com::ComPtr<IvySQLField> ResultClasses::makeField(const ColumnDescription& column) const
{
    com::ComPtr<IvySQLField> field = create<IvySQLField>(m_field.get());
    com::check(field->put_Name(com::BStr(column.name).get()));
    com::check(field->put_Caption(com::BStr(column.caption).get()));
    com::check(field->put_Size(column.size));
    com::check(field->put_Required(toVariantBool(column.required)));
    com::check(field->put_Unique(toVariantBool(column.unique)));
    com::check(field->put_AutoIncrement(toVariantBool(column.autoIncrement)));
    com::check(field->put_ADODataType(column.adoDataType));
    com::check(field->put_ADOAttributes(column.adoAttributes));
    com::check(field->put_ReadOnly(toVariantBool(column.readOnly)));
    com::check(field->put_NativeDataType(column.nativeDataType));
    // A default that was never read stays VT_EMPTY; a read one is a string.
    if (column.defaultValue.isValid()) {
        const com::Variant value(column.defaultValue.toString());
        com::check(field->put_DefaultValue(value.get()));
    }
    com::check(field->put_FieldTagValues(com::BStr(column.fieldTagValues).get()));
    com::check(field->put_DataTypeName(com::BStr(column.dataTypeName).get()));
    com::check(field->put_IsPrimaryKey(toVariantBool(column.isPrimaryKey)));
    com::check(field->put_Zerofill(toVariantBool(column.zerofill)));
    com::check(field->put_AllowZeroLength(toVariantBool(column.allowZeroLength)));
    return field;
}

// Fields are appended in the description's order, which becomes the column order clients see. The
// table gets its collection only once that is full, and an error on the way releases everything
// made so far.
com::ComPtr<IvySQLTable> ResultClasses::makeTable(const TableDescription& description) const
{
    const com::ComPtr<IvySQLFields> fields = create<IvySQLFields>(m_fields.get());
    for (const ColumnDescription& column : description.fields)
        com::check(fields->Append(makeField(column).get()));
    com::ComPtr<IvySQLTable> table = create<IvySQLTable>(m_table.get());
    com::check(table->put_Name(com::BStr(description.name).get()));
    com::check(table->put_TableType(com::BStr(description.tableType).get()));
    com::check(table->put_Schema(com::BStr(description.schema).get()));
    com::check(table->put_PKField(com::BStr(description.pkField).get()));
    com::check(table->put_Fields(fields.get()));
    return table;
}

} // namespace

// The reader is created with the object and shared by all its methods.
TvySQL::TvySQL() : m_reader(std::make_unique<SchemaReader>()) {}

TvySQL::~TvySQL() = default;

// The extra reference matters when a client drops its last one while the body is still running:
// without it the object, and m_reader with it, could be destroyed in mid-call. It is released only
// after guarded has produced the HRESULT.
template <typename Body> HRESULT TvySQL::call(Body&& body)
{
    const com::ComPtr<IvySQL> keepAlive(this);
    return guarded(std::forward<Body>(body));
}

HRESULT TvySQL::LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password, std::int32_t Port,
                       BSTR ConnectionMethod, BSTR URL, BSTR Encoding, BSTR QuoteChr)
{
    return call([&] {
        m_reader->LoadDb(com::toQString(Host), com::toQString(DatabaseName), com::toQString(User),
                         com::toQString(Password), Port, com::toQString(ConnectionMethod),
                         com::toQString(URL), com::toQString(Encoding), com::toQString(QuoteChr));
    });
}

// The reader itself is kept, so later calls still go to the same SchemaReader.
HRESULT TvySQL::UnLoadDb()
{
    return call([&] { m_reader->UnLoadDb(); });
}

// Makes the collection first and then lets the reader push each table into it through a callback.
// A client must check the returned pointer as well as the HRESULT: it stays null when the classes
// are unavailable or the reader reports no collection.
HRESULT TvySQL::GetTable(BSTR ATableName, IDispatch** value)
{
    return call([&] {
        // Cleared first so that every early exit leaves the client a null pointer instead of an
        // undefined one.
        com::outParam(value) = nullptr;
        // Shared ownership, because the make function below copies this pointer and the collection
        // may call it long after this method has returned.
        std::shared_ptr<const ResultClasses> classes;
        com::ComPtr<IvySQLTables> tables;
        try {
            classes = std::make_shared<const ResultClasses>();
            tables = classes->makeTables();
        } catch (const com::ComError& error) {
            // The failure is handed over as error text and the body returns normally. No table has
            // been read at this point.
            m_reader->setError(error.message());
            return;
        }
        // The library's own collection makes its objects when they are first asked for; one of
        // another library registered in its place gets them made here.
        auto* const own = dynamic_cast<TvySQLTables*>(tables.get());
        // Captures by value on purpose: a reference to the local classes would dangle once a
        // collection made its objects later.
        const auto make = [classes](const TableDescription& table) -> com::ComPtr<IDispatch> {
            return classes->makeTable(table);
        };
        // The description arrives as an rvalue. The library's own collection takes it over by
        // move; for another one the COM table is built at once and the description is no longer
        // needed.
        const bool collection = m_reader->GetTable(com::toQString(ATableName), [&](TableDescription&& table) {
            if (own)
                own->appendDescribed(std::move(table), make);
            else
                com::check(tables->Append(classes->makeTable(table).get()));
        });
        // The reader's answer decides whether the collection is handed out; when false it is
        // released here, with whatever was appended.
        if (collection)
            com::setResult(value, tables);
    });
}

HRESULT TvySQL::TableExists(BSTR Name, VARIANT_BOOL* value)
{
    return call([&] { com::setResult(value, m_reader->TableExists(com::toQString(Name))); });
}

// The place to look when GetTable or GetView gives a null object, since both store object-making
// failures here.
HRESULT TvySQL::get_Error(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->Error()); });
}

HRESULT TvySQL::get_DatabaseNames(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->DatabaseNames()); });
}

// Write-only in this class: the value goes to the reader and no getter here gives it back.
HRESULT TvySQL::put_AppHandle(std::int32_t value)
{
    return call([&] { m_reader->setAppHandle(value); });
}

// Like the other getters, it asks the reader on each call; no copy is kept here that could become
// stale.
HRESULT TvySQL::get_ServerType(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->ServerType()); });
}

HRESULT TvySQL::put_ServerType(BSTR value)
{
    return call([&] { m_reader->setServerType(com::toQString(value)); });
}

HRESULT TvySQL::get_RegPath(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->RegPath()); });
}

HRESULT TvySQL::put_RegPath(BSTR value)
{
    return call([&] { m_reader->setRegPath(com::toQString(value)); });
}

HRESULT TvySQL::get_DbQuote(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->DbQuote()); });
}

// Unlike GetTable, this reads first and looks up the factories only when there is a description to
// convert, so a failed read costs no look-up. The single table is built completely before it is
// returned.
HRESULT TvySQL::GetView(BSTR AName, BSTR ASQL, IDispatch** value)
{
    return call([&] {
        com::outParam(value) = nullptr;
        const std::optional<TableDescription> table =
            m_reader->GetView(com::toQString(AName), com::toQString(ASQL));
        // The result was already set to null, and nothing is added to the error the reader may
        // hold.
        if (!table)
            return;
        try {
            // The temporary ResultClasses lives until this statement ends, so its factories
            // outlast the building of the table and its fields.
            com::setResult(value, ResultClasses().makeTable(*table));
        } catch (const com::ComError& error) {
            m_reader->setError(error.message());
        }
    });
}

HRESULT TvySQL::get_ServerVersion(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->ServerVersion()); });
}

HRESULT TvySQL::get_Schema(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->Schema()); });
}

HRESULT TvySQL::put_Schema(BSTR value)
{
    return call([&] { m_reader->setSchema(com::toQString(value)); });
}

HRESULT TvySQL::get_TableCount(std::int32_t* value)
{
    return call([&] { com::setResult(value, m_reader->TableCount()); });
}

// The index is passed on unchanged, so its base and range are those of the reader. TableType
// treats its index in the same way.
HRESULT TvySQL::TableName(std::int32_t Index, BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->TableName(Index)); });
}

HRESULT TvySQL::TableType(std::int32_t Index, BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->TableType(Index)); });
}

// LoadDb has no parameters for the SSL settings, so this property and the four SSL ones after it
// are how a client passes them to the reader.
HRESULT TvySQL::get_SsLCaCert(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SsLCaCert()); });
}

HRESULT TvySQL::put_SsLCaCert(BSTR value)
{
    return call([&] { m_reader->setSsLCaCert(com::toQString(value)); });
}

HRESULT TvySQL::get_SslCert(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslCert()); });
}

HRESULT TvySQL::put_SslCert(BSTR value)
{
    return call([&] { m_reader->setSslCert(com::toQString(value)); });
}

HRESULT TvySQL::get_SslCipherList(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslCipherList()); });
}

HRESULT TvySQL::put_SslCipherList(BSTR value)
{
    return call([&] { m_reader->setSslCipherList(com::toQString(value)); });
}

HRESULT TvySQL::get_SslKey(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslKey()); });
}

HRESULT TvySQL::put_SslKey(BSTR value)
{
    return call([&] { m_reader->setSslKey(com::toQString(value)); });
}

HRESULT TvySQL::get_SslMode(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslMode()); });
}

HRESULT TvySQL::put_SslMode(BSTR value)
{
    return call([&] { m_reader->setSslMode(com::toQString(value)); });
}

HRESULT TvySQL::get_ClientLibrary(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->ClientLibrary()); });
}

HRESULT TvySQL::put_ClientLibrary(BSTR value)
{
    return call([&] { m_reader->setClientLibrary(com::toQString(value)); });
}

// The algorithm and the key are separate properties; neither setter here checks one against the
// other.
HRESULT TvySQL::get_EncryptionAlgorithm(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->EncryptionAlgorithm()); });
}

HRESULT TvySQL::put_EncryptionAlgorithm(BSTR value)
{
    return call([&] { m_reader->setEncryptionAlgorithm(com::toQString(value)); });
}

HRESULT TvySQL::get_EncryptionKey(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->EncryptionKey()); });
}

HRESULT TvySQL::put_EncryptionKey(BSTR value)
{
    return call([&] { m_reader->setEncryptionKey(com::toQString(value)); });
}

} // namespace orlenta
