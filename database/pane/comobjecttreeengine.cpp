/*
 * Answers the object tree's questions by walking the automation object model down from the
 * application object to project, database, tables and fields. The private helpers fetch each step
 * anew and give back a null pointer when something below the project is absent; the public methods
 * test that pointer and answer with an empty value, zero or false. Each HRESULT goes through
 * com::check with the name of the member called, so a failure throws and never looks like an
 * absent object. Nothing is kept between calls except the application pointer.
 */
#include "comobjecttreeengine.h"

#include "engine/client/variantconversion.h"

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

#include <stdexcept>

namespace tavrin {

namespace {

// Tests against VARIANT_FALSE and not VARIANT_TRUE, since VARIANT_TRUE is -1: a flag of 1 would
// fail a comparison with it, but counts as true here.
bool isTrue(VARIANT_BOOL flag)
{
    return flag != VARIANT_FALSE;
}

// COM makes the caller the owner of a string returned through an out parameter, so the text is
// adopted here. Each returned string must pass through once and not be used afterwards.
QString takeText(BSTR text)
{
    return com::BStr::adopt(text).toQString();
}

} // namespace

ComObjectTreeEngine::ComObjectTreeEngine(com::ComPtr<IFEN> fen) : m_fen(std::move(fen))
{
    // Tests the member, as the parameter was emptied by the move. With this settled, the other
    // methods use m_fen without a null test.
    if (!m_fen)
        throw std::invalid_argument("The object tree needs the project engine.");
}

com::ComPtr<IFENProject> ComObjectTreeEngine::project()
{
    com::ComPtr<IFENProject> result;
    com::check(m_fen->get_Project(result.put()), QStringLiteral("FEN.Project"));
    // Success without an object is made an error here, so callers can write project()-> directly.
    // The helpers below return null in the same case and their callers must test for it.
    if (!result)
        throw com::ComError(E_POINTER, QStringLiteral("The project engine has no project."));
    return result;
}

com::ComPtr<IFENDatabase> ComObjectTreeEngine::database()
{
    com::ComPtr<IFENDatabase> result;
    // The temporary project pointer lives to the end of the whole expression, so the project stays
    // referenced during the call.
    com::check(project()->get_DB(result.put()), QStringLiteral("FENProject.DB"));
    return result;
}

com::ComPtr<IFENTables> ComObjectTreeEngine::tables()
{
    com::ComPtr<IFENTables> result;
    // Without a database no call is made and the result stays null.
    if (const com::ComPtr<IFENDatabase> db = database())
        com::check(db->get_Tables(result.put()), QStringLiteral("FENDatabase.Tables"));
    return result;
}

com::ComPtr<IFENTable> ComObjectTreeEngine::table(const QString& name)
{
    com::ComPtr<IFENTable> result;
    // An empty name is never looked up: it counts as no such table, so tableExists answers false
    // and tableValue nullopt.
    if (name.isEmpty())
        return result;
    if (const com::ComPtr<IFENDatabase> db = database()) {
        // The lookup takes a VARIANT key, unlike Delete and SetItem of the collection, which take
        // a BSTR.
        const com::Variant key(name);
        com::check(db->TableItem(key.get(), result.put()), QStringLiteral("FENDatabase.TableItem"));
    }
    return result;
}

com::ComPtr<IFENFields> ComObjectTreeEngine::fields(const QString& tableName)
{
    com::ComPtr<IFENFields> result;
    // Null can mean no database or no table of that name; the callers treat both alike.
    if (const com::ComPtr<IFENTable> object = table(tableName))
        com::check(object->get_Fields(result.put()), QStringLiteral("FENTable.Fields"));
    return result;
}

int ComObjectTreeEngine::DBCnt()
{
    std::int32_t count = 0;
    com::check(m_fen->get_DBCnt(&count), QStringLiteral("FEN.DBCnt"));
    return count;
}

QVariant ComObjectTreeEngine::GetV(const QString& name)
{
    com::Variant value;
    com::check(m_fen->GetV(com::BStr(name).get(), value.ptr()), QStringLiteral("FEN.GetV"));
    return qelvo20::fromComVariant(value.get());
}

bool ComObjectTreeEngine::SetV(const QString& name, const QVariant& value)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    // Both arguments are temporaries that last until the call has returned, so the raw values from
    // get() stay valid. The done flag is the engine's own yes or no; only a failing HRESULT
    // throws.
    com::check(m_fen->SetV(com::BStr(name).get(), qelvo20::toComVariant(value).get(), &done),
               QStringLiteral("FEN.SetV"));
    return isTrue(done);
}

bool ComObjectTreeEngine::LoadTable(const QString& name)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(m_fen->LoadTable(com::BStr(name).get(), &done), QStringLiteral("FEN.LoadTable"));
    return isTrue(done);
}

bool ComObjectTreeEngine::UnLoadTable(const QString& name)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(m_fen->UnLoadTable(com::BStr(name).get(), &done), QStringLiteral("FEN.UnLoadTable"));
    return isTrue(done);
}

bool ComObjectTreeEngine::SyncReport(const QString& name)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(m_fen->SyncReport(com::BStr(name).get(), &done), QStringLiteral("FEN.SyncReport"));
    return isTrue(done);
}

bool ComObjectTreeEngine::DeleteMasterDetail(const QString& master, const QString& detail)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(m_fen->DeleteMasterDetail(com::BStr(master).get(), com::BStr(detail).get(), &done),
               QStringLiteral("FEN.DeleteMasterDetail"));
    return isTrue(done);
}

bool ComObjectTreeEngine::ProjInit()
{
    VARIANT_BOOL initialised = VARIANT_FALSE;
    com::check(m_fen->get_ProjInit(&initialised), QStringLiteral("FEN.ProjInit"));
    return isTrue(initialised);
}

QString ComObjectTreeEngine::ProjErr()
{
    BSTR text = nullptr;
    com::check(project()->get_ProjErr(&text), QStringLiteral("FENProject.ProjErr"));
    return takeText(text);
}

bool ComObjectTreeEngine::DynamicLoadDB()
{
    VARIANT_BOOL on = VARIANT_FALSE;
    com::check(project()->get_DynamicLoadDB(&on), QStringLiteral("FENProject.DynamicLoadDB"));
    return isTrue(on);
}

QList<MasterDetailPair> ComObjectTreeEngine::masterDetails()
{
    // One project object is held for the whole walk, so the count and the positions belong to the
    // same list.
    const com::ComPtr<IFENProject> owner = project();
    std::int32_t count = 0;
    com::check(owner->get_MasterDetailCount(&count), QStringLiteral("FENProject.MasterDetailCount"));
    QList<MasterDetailPair> result;
    // Positions run from 1 to count inclusive: a count of 3 asks for 1, 2 and 3.
    for (std::int32_t position = 1; position <= count; ++position) {
        com::ComPtr<IFENMasterDetail> relation;
        com::check(owner->MasterDetailSeq(position, relation.put()),
                   QStringLiteral("FENProject.MasterDetailSeq"));
        // An empty position is left out, so the result can be shorter than the count.
        if (!relation)
            continue;
        BSTR master = nullptr;
        com::check(relation->get_MasterTable(&master), QStringLiteral("FENMasterDetail.MasterTable"));
        BSTR detail = nullptr;
        com::check(relation->get_DetailTable(&detail), QStringLiteral("FENMasterDetail.DetailTable"));
        result.append({takeText(master), takeText(detail)});
    }
    return result;
}

bool ComObjectTreeEngine::hasDatabase()
{
    return bool(database());
}

QString ComObjectTreeEngine::databaseValue(const QString& name)
{
    const com::ComPtr<IFENDatabase> db = database();
    if (!db)
        return {};
    com::Variant value;
    com::check(db->GetV(com::BStr(name).get(), value.ptr()), QStringLiteral("FENDatabase.GetV"));
    return qelvo20::fromComVariant(value.get()).toString();
}

int ComObjectTreeEngine::tableCount()
{
    const com::ComPtr<IFENTables> collection = tables();
    if (!collection)
        return 0;
    std::int32_t count = 0;
    com::check(collection->get_Count(&count), QStringLiteral("FENTables.Count"));
    return count;
}

// Gives nullopt both without a database and for a position that holds no table. A walk from 1 to
// tableCount() should therefore skip such a position and go on.
std::optional<QString> ComObjectTreeEngine::tableNameAt(int position)
{
    const com::ComPtr<IFENTables> collection = tables();
    if (!collection)
        return std::nullopt;
    com::ComPtr<IFENTable> object;
    com::check(collection->Seq(position, object.put()), QStringLiteral("FENTables.Seq"));
    if (!object)
        return std::nullopt;
    BSTR name = nullptr;
    com::check(object->get_TblName(&name), QStringLiteral("FENTable.TblName"));
    return takeText(name);
}

bool ComObjectTreeEngine::tableExists(const QString& name)
{
    return bool(table(name));
}

bool ComObjectTreeEngine::TableLoaded(const QString& name)
{
    // Asks the database by name without fetching the table object, so the empty-name test in
    // table() does not apply here.
    const com::ComPtr<IFENDatabase> db = database();
    if (!db)
        return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const com::Variant key(name);
    com::check(db->TableLoaded(key.get(), &loaded), QStringLiteral("FENDatabase.TableLoaded"));
    return isTrue(loaded);
}

bool ComObjectTreeEngine::deleteTable(const QString& name)
{
    const com::ComPtr<IFENTables> collection = tables();
    if (!collection)
        return false;
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(collection->Delete(com::BStr(name).get(), &done), QStringLiteral("FENTables.Delete"));
    return isTrue(done);
}

QString ComObjectTreeEngine::currentTableName()
{
    const com::ComPtr<IFENTables> collection = tables();
    if (!collection)
        return {};
    BSTR name = nullptr;
    com::check(collection->get_curName(&name), QStringLiteral("FENTables.curName"));
    return takeText(name);
}

void ComObjectTreeEngine::setCurrentTable(const QString& name)
{
    const com::ComPtr<IFENTables> collection = tables();
    if (!collection)
        return;
    // The call needs a place for its answer, but the answer is not passed on: a caller that must
    // know whether the table became current has to ask currentTableName.
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(collection->SetItem(com::BStr(name).get(), &done), QStringLiteral("FENTables.SetItem"));
}

// Keeps an unknown table (nullopt) apart from a known table whose property is empty (a value).
std::optional<QVariant> ComObjectTreeEngine::tableValue(const QString& tableName, const QString& property)
{
    const com::ComPtr<IFENTable> object = table(tableName);
    if (!object)
        return std::nullopt;
    com::Variant value;
    com::check(object->GetV(com::BStr(property).get(), value.ptr()), QStringLiteral("FENTable.GetV"));
    return qelvo20::fromComVariant(value.get());
}

// False stands for an unknown table as well as for a value the engine did not take.
bool ComObjectTreeEngine::setTableValue(const QString& tableName, const QString& property,
                                        const QVariant& value)
{
    const com::ComPtr<IFENTable> object = table(tableName);
    if (!object)
        return false;
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(object->SetV(com::BStr(property).get(), qelvo20::toComVariant(value).get(), &done),
               QStringLiteral("FENTable.SetV"));
    return isTrue(done);
}

// The names come in the order of the engine's positions, which is the order the tree shows fields
// in.
QStringList ComObjectTreeEngine::fieldNames(const QString& tableName)
{
    QStringList result;
    const com::ComPtr<IFENFields> collection = fields(tableName);
    if (!collection)
        return result;
    std::int32_t count = 0;
    com::check(collection->get_Count(&count), QStringLiteral("FENFields.Count"));
    for (std::int32_t position = 1; position <= count; ++position) {
        com::ComPtr<IFENField> field;
        com::check(collection->Seq(position, field.put()), QStringLiteral("FENFields.Seq"));
        if (!field)
            continue;
        BSTR name = nullptr;
        com::check(field->get_FldName(&name), QStringLiteral("FENField.FldName"));
        result.append(takeText(name));
    }
    return result;
}

std::optional<QVariant> ComObjectTreeEngine::fieldValue(const QString& tableName, const QString& fieldName,
                                                        const QString& property)
{
    const com::ComPtr<IFENFields> collection = fields(tableName);
    if (!collection)
        return std::nullopt;
    com::ComPtr<IFENField> field;
    const com::Variant key(fieldName);
    // A field that comes back null is reported as nullopt, the same as an unknown table.
    com::check(collection->Item(key.get(), field.put()), QStringLiteral("FENFields.Item"));
    if (!field)
        return std::nullopt;
    com::Variant value;
    com::check(field->GetV(com::BStr(property).get(), value.ptr()), QStringLiteral("FENField.GetV"));
    return qelvo20::fromComVariant(value.get());
}

// The current field belongs to a table's own field collection, so the table must be named; an
// unknown table gives an empty name.
QString ComObjectTreeEngine::currentFieldName(const QString& tableName)
{
    const com::ComPtr<IFENFields> collection = fields(tableName);
    if (!collection)
        return {};
    BSTR name = nullptr;
    com::check(collection->get_curName(&name), QStringLiteral("FENFields.curName"));
    return takeText(name);
}

void ComObjectTreeEngine::setCurrentField(const QString& tableName, const QString& fieldName)
{
    const com::ComPtr<IFENFields> collection = fields(tableName);
    if (!collection)
        return;
    VARIANT_BOOL done = VARIANT_FALSE;
    com::check(collection->SetItem(com::BStr(fieldName).get(), &done), QStringLiteral("FENFields.SetItem"));
}

} // namespace tavrin
