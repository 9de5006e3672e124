/*
 * Answers the object tree's questions by forwarding them to the project engine, and saves engine
 * calls while a reading is open. Between beginReading and endReading the first answer for the
 * database, a table or its fields is remembered and reused. readAhead goes further and fetches
 * many objects in one call; the getters look there first, then in the remembered answers, then ask
 * the engine. Calls that change tables, fields or settings drop what was remembered before they
 * reach the engine, so a later question gets a fresh answer even inside the same reading.
 */
#include "clientobjecttreeengine.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <tuple>

namespace tavrin {

using qelvo20::client::EngineDatabase;
using qelvo20::client::EngineFields;
using qelvo20::client::EngineTable;

// A null engine is refused here, so the other methods use m_fen without checking it.
ClientObjectTreeEngine::ClientObjectTreeEngine(qelvo20::client::EngineApp fen) : m_fen(std::move(fen))
{
    if (m_fen.isNull())
        throw std::invalid_argument("The object tree needs the project engine.");
}

EngineDatabase ClientObjectTreeEngine::database() const
{
    // Inside a reading the handle is fetched once. The optional also remembers a null database, so
    // a project without one is not asked again.
    if (m_reading > 0) {
        if (!m_databaseRead)
            m_databaseRead = m_fen.Project().DB();
        return *m_databaseRead;
    }
    return m_fen.Project().DB();
}

EngineTable ClientObjectTreeEngine::table(const QString& name) const
{
    // An empty name yields a null table without an engine call.
    if (name.isEmpty())
        return {};
    if (m_reading > 0) {
        // Looked up with constFind because a null table is an answer too: a name the engine did
        // not know is remembered as missing.
        const auto known = m_tablesRead.constFind(name);
        if (known != m_tablesRead.cend())
            return *known;
    }
    const EngineDatabase db = database();
    EngineTable object = db ? db.TableItem(name) : EngineTable();
    if (m_reading > 0)
        m_tablesRead.insert(name, object);
    return object;
}

// Remembers the collection under the table name as given. A missing table gives a null collection,
// which is remembered in the same way, so callers test the result before using it.
EngineFields ClientObjectTreeEngine::fields(const QString& tableName) const
{
    if (m_reading > 0) {
        const auto known = m_fieldsRead.constFind(tableName);
        if (known != m_fieldsRead.cend())
            return *known;
    }
    const EngineTable object = table(tableName);
    EngineFields collection = object ? object.Fields() : EngineFields();
    if (m_reading > 0)
        m_fieldsRead.insert(tableName, collection);
    return collection;
}

// Readings nest by counting: with two begins, the first end takes the count from 2 to 1 and keeps
// the answers, the second takes it to 0 and drops them. Each begin therefore needs exactly one
// end.
void ClientObjectTreeEngine::beginReading()
{
    ++m_reading;
}

void ClientObjectTreeEngine::endReading()
{
    if (--m_reading == 0)
        forgetReadings();
}

void ClientObjectTreeEngine::readAhead(const QStringList& objects, const QStringList& objectSettings,
                                       const QStringList& fieldSettings)
{
    // Outside a reading objectRead ignores the batch and no endReading would come to drop it, so
    // nothing is fetched.
    if (m_reading == 0)
        return;
    // The old batch goes before any early return below, so a failed fetch leaves none rather than
    // a stale one. The getters then ask the engine value by value.
    forgetReadAhead();
    const EngineDatabase db = database();
    if (!db)
        return;
    std::optional<QList<qelvo20::ObjectReading>> read =
        db.Tables().ReadObjects({objects, objectSettings, fieldSettings});
    if (!read)
        return;
    m_objectsAhead = std::move(*read);
    // An empty list of names asks for every object. Only then can tableCount and tableNameAt be
    // answered from the batch.
    m_everyObjectAhead = objects.isEmpty();
    // Names are found here only as given; another spelling of a name goes to the engine as before.
    for (qsizetype place = 0; place < m_objectsAhead.size(); ++place) {
        const qelvo20::ObjectReading& object = m_objectsAhead.at(place);
        if (m_everyObjectAhead) {
            // An object that was not found gets no name entry but keeps its place in the list, so
            // positions still match the engine's.
            if (object.found)
                m_objectAheadByName.insert(object.name, place);
        } else if (place < objects.size() && !objects.at(place).isEmpty()) {
            // The results stand in the order of the request: for the names "a", "", "b" the
            // entries are a at 0 and b at 2. Objects not found are entered as well, which lets
            // tableExists answer false without an engine call.
            m_objectAheadByName.insert(objects.at(place), place);
        }
    }
    m_objectSettingsAhead = SettingPlaces(objectSettings);
    m_fieldSettingsAhead = SettingPlaces(fieldSettings);
}

// Maps each setting name to its place in the request, which is also the place of its value in
// every object or field read. For a name given twice the last place is kept.
ClientObjectTreeEngine::SettingPlaces::SettingPlaces(const QStringList& names) : m_names(names)
{
    for (qsizetype place = 0; place < names.size(); ++place)
        m_places.insert(names.at(place), place);
}

// Tries the place after the last hit before hashing. For A, B, C with m_next at 0: asking A
// returns 0 and moves to 1; asking C misses B, finds 2 by hash and moves to 3; asking A again goes
// through the hash and moves back to 1. An unknown name returns -1 and leaves m_next alone.
qsizetype ClientObjectTreeEngine::SettingPlaces::placeOf(const QString& name) const
{
    // Settings are mostly asked in the order they were read in.
    if (m_next < m_names.size() && m_names.at(m_next) == name)
        return m_next++;
    const qsizetype place = m_places.value(name, -1);
    if (place >= 0)
        m_next = place + 1;
    return place;
}

// Returns a pointer into m_objectsAhead, valid until the batch is dropped; null means that the
// batch says nothing about this name, not that the object is missing. Callers check found for
// that.
const qelvo20::ObjectReading* ClientObjectTreeEngine::objectRead(const QString& name) const
{
    if (m_reading == 0 || m_objectAheadByName.isEmpty())
        return nullptr;
    // One object is asked for many values in a row.
    if (m_lastObjectAhead && name == m_lastObjectAheadName)
        return m_lastObjectAhead;
    const auto found = m_objectAheadByName.constFind(name);
    if (found == m_objectAheadByName.cend())
        return nullptr;
    m_lastObjectAheadName = name;
    m_lastObjectAhead = &m_objectsAhead.at(*found);
    // The field places belong to the previous object and would give wrong positions for this one.
    m_lastFieldPlaces = nullptr;
    return m_lastObjectAhead;
}

// Finds a field's value in the batch. An empty result means that the setting or the field was not
// read ahead, and fieldValue then goes on to the engine.
std::optional<QVariant> ClientObjectTreeEngine::fieldRead(const qelvo20::ObjectReading& object,
                                                          const QString& field, const QString& property) const
{
    const qsizetype setting = m_fieldSettingsAhead.placeOf(property);
    if (setting < 0)
        return std::nullopt;
    const QHash<QString, qsizetype>* places = m_lastObjectAhead == &object ? m_lastFieldPlaces : nullptr;
    if (!places) {
        // The places of an object's fields are indexed on the first question about them, so
        // objects that are never asked for field values cost nothing.
        auto known = m_fieldAheadByName.find(object.name);
        if (known == m_fieldAheadByName.end()) {
            QHash<QString, qsizetype> byName;
            byName.reserve(object.fields.size());
            for (qsizetype place = 0; place < object.fields.size(); ++place)
                byName.insert(object.fields.at(place).name, place);
            known = m_fieldAheadByName.insert(object.name, std::move(byName));
        }
        places = &*known;
        // The pointer leads into m_fieldAheadByName, where a later insert may move the entries.
        // That insert comes with another object, and objectRead has cleared the pointer by then.
        if (m_lastObjectAhead == &object)
            m_lastFieldPlaces = places;
    }
    const auto place = places->constFind(field);
    if (place == places->cend())
        return std::nullopt;
    // The values of a field are in the order of the field settings requested, so the setting's
    // place is the index.
    return object.fields.at(*place).values.at(setting);
}

void ClientObjectTreeEngine::forgetReadAhead()
{
    // A whole project's values are many small strings: they are let go once the event loop runs
    // again, so the tree they filled shows without waiting for that.
    if (!m_objectsAhead.isEmpty() && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Moving the containers into a shared pointer copies no strings, and the lambda can hold
        // it cheaply. The empty lambda does its work by being destroyed: the last reference goes
        // with it and the memory is freed then. On another thread, or without an application
        // object, the clear calls below free everything at once.
        auto held = std::make_shared<std::tuple<QList<qelvo20::ObjectReading>, QHash<QString, qsizetype>,
                                                QHash<QString, QHash<QString, qsizetype>>>>(
            std::move(m_objectsAhead), std::move(m_objectAheadByName), std::move(m_fieldAheadByName));
        QTimer::singleShot(0, QCoreApplication::instance(), [held] {});
    }
    // Needed after the move too, since a moved-from container has no promised content.
    m_objectsAhead.clear();
    m_objectAheadByName.clear();
    m_objectSettingsAhead = {};
    m_fieldSettingsAhead = {};
    m_fieldAheadByName.clear();
    // Both pointers lead into the containers just given up and must not outlive them.
    m_lastObjectAhead = nullptr;
    m_lastFieldPlaces = nullptr;
    m_everyObjectAhead = false;
}

// Drops every remembered answer but leaves m_reading as it is, so an open reading starts to
// remember again with the next question. The batch does not come back by itself; until readAhead
// is called again, values are fetched one by one.
void ClientObjectTreeEngine::forgetReadings()
{
    forgetReadAhead();
    m_databaseValuesRead.clear();
    m_databaseCountRead.reset();
    m_databaseRead.reset();
    m_tablesRead.clear();
    m_fieldsRead.clear();
    m_fieldNamesRead.clear();
    m_fieldObjectsRead.clear();
}

int ClientObjectTreeEngine::DBCnt()
{
    if (m_reading == 0)
        return m_fen.DBCnt();
    // The optional tells a count of 0 from a count not yet asked for.
    if (!m_databaseCountRead)
        m_databaseCountRead = m_fen.DBCnt();
    return *m_databaseCountRead;
}

QVariant ClientObjectTreeEngine::GetV(const QString& name)
{
    return m_fen.GetV(name);
}

bool ClientObjectTreeEngine::SetV(const QString& name, const QVariant& value)
{
    // Dropped before the call rather than after it, so nothing old survives even when the engine
    // throws or refuses the value.
    forgetReadings();
    return m_fen.SetV(name, value);
}

bool ClientObjectTreeEngine::LoadTable(const QString& name)
{
    forgetReadings();
    return m_fen.LoadTable(name);
}

bool ClientObjectTreeEngine::UnLoadTable(const QString& name)
{
    forgetReadings();
    return m_fen.UnLoadTable(name);
}

bool ClientObjectTreeEngine::SyncReport(const QString& name)
{
    forgetReadings();
    return m_fen.SyncReport(name);
}

// Goes through the engine application, while deleteProjectMasterDetail calls the project directly;
// only this one drops the readings.
bool ClientObjectTreeEngine::DeleteMasterDetail(const QString& master, const QString& detail)
{
    forgetReadings();
    return m_fen.DeleteMasterDetail(master, detail);
}

bool ClientObjectTreeEngine::ProjInit()
{
    return m_fen.ProjInit();
}

QString ClientObjectTreeEngine::ProjErr()
{
    return m_fen.Project().ProjErr();
}

bool ClientObjectTreeEngine::extensionExists(const QString& name)
{
    const qelvo20::client::EngineProject project = m_fen.Project();
    // A missing project or extension list counts as "extension not there".
    if (!project)
        return false;
    const qelvo20::client::EngineExtensions extensions = project.Extensions();
    return extensions && extensions.ExtensionExist(name);
}

bool ClientObjectTreeEngine::DynamicLoadDB()
{
    return m_fen.Project().DynamicLoadDB();
}

// The engine counts relations from 1. A null relation is skipped, so the list can be shorter than
// the count.
QList<MasterDetailPair> ClientObjectTreeEngine::masterDetails()
{
    const qelvo20::client::EngineProject project = m_fen.Project();
    QList<MasterDetailPair> result;
    const int count = project.MasterDetailCount();
    for (int position = 1; position <= count; ++position)
        if (const qelvo20::client::EngineMasterDetail relation = project.MasterDetailSeq(position))
            result.append({relation.MasterTable(), relation.DetailTable()});
    return result;
}

bool ClientObjectTreeEngine::hasDatabase()
{
    return bool(database());
}

// The value is remembered as text. Without a database it is an empty string, which is remembered
// as well.
QString ClientObjectTreeEngine::databaseValue(const QString& name)
{
    if (m_reading > 0) {
        const auto known = m_databaseValuesRead.constFind(name);
        if (known != m_databaseValuesRead.cend())
            return *known;
    }
    const EngineDatabase db = database();
    const QString value = db ? db.GetV(name).toString() : QString();
    if (m_reading > 0)
        m_databaseValuesRead.insert(name, value);
    return value;
}

int ClientObjectTreeEngine::tableCount()
{
    // Counts objects that were not found too, because tableNameAt uses the same positions. A batch
    // of named objects would give the wrong count, hence the second condition.
    if (m_reading > 0 && m_everyObjectAhead)
        return int(m_objectsAhead.size());
    const EngineDatabase db = database();
    return db ? db.Tables().Count() : 0;
}

std::optional<QString> ClientObjectTreeEngine::tableNameAt(int position)
{
    // Positions start at 1, so position 1 reads place 0. A position outside the batch is passed on
    // to the engine.
    if (m_reading > 0 && m_everyObjectAhead && position >= 1 && position <= m_objectsAhead.size()) {
        const qelvo20::ObjectReading& object = m_objectsAhead.at(position - 1);
        return object.found ? std::optional<QString>(object.name) : std::nullopt;
    }
    const EngineDatabase db = database();
    if (!db)
        return std::nullopt;
    const EngineTable object = db.Tables().Seq(position);
    if (!object)
        return std::nullopt;
    return object.TblName();
}

bool ClientObjectTreeEngine::tableExists(const QString& name)
{
    // A name in the batch is settled here, found or not; any other name is looked up through
    // table.
    if (const qelvo20::ObjectReading* object = objectRead(name))
        return object->found;
    return bool(table(name));
}

bool ClientObjectTreeEngine::TableLoaded(const QString& name)
{
    const EngineDatabase db = database();
    return db && db.TableLoaded(name);
}

bool ClientObjectTreeEngine::deleteTable(const QString& name)
{
    forgetReadings();
    const EngineDatabase db = database();
    return db && db.Tables().Delete(name);
}

QString ClientObjectTreeEngine::currentTableName()
{
    const EngineDatabase db = database();
    return db ? db.Tables().curName() : QString();
}

// Keeps the readings: the current name is not among them, and currentTableName asks the engine
// each time.
void ClientObjectTreeEngine::setCurrentTable(const QString& name)
{
    if (const EngineDatabase db = database())
        db.Tables().SetItem(name);
}

// An empty optional means that the table does not exist; for an existing table the engine's own
// answer is passed on, even an invalid variant.
std::optional<QVariant> ClientObjectTreeEngine::tableValue(const QString& tableName, const QString& property)
{
    if (const qelvo20::ObjectReading* object = objectRead(tableName)) {
        if (!object->found)
            return std::nullopt;
        const qsizetype setting = m_objectSettingsAhead.placeOf(property);
        // A setting that was not requested in readAhead falls through to the table object below,
        // so an incomplete list costs a call but not the answer.
        if (setting >= 0)
            return object->values.at(setting);
    }
    const EngineTable object = table(tableName);
    if (!object)
        return std::nullopt;
    return object.GetV(property);
}

bool ClientObjectTreeEngine::setTableValue(const QString& tableName, const QString& property,
                                           const QVariant& value)
{
    // Must come before table(), which would otherwise hand back the handle remembered before the
    // change.
    forgetReadings();
    const EngineTable object = table(tableName);
    return object && object.SetV(property, value);
}

// Lists the names in engine order. Inside a reading it also stores the field objects by name,
// which fieldValue relies on, but not when the batch answers: that path returns before any field
// object is fetched.
QStringList ClientObjectTreeEngine::fieldNames(const QString& tableName)
{
    if (const qelvo20::ObjectReading* object = objectRead(tableName)) {
        QStringList names;
        names.reserve(object->fields.size());
        for (const qelvo20::FieldReading& field : object->fields)
            names.append(field.name);
        return names;
    }
    if (m_reading > 0) {
        const auto known = m_fieldNamesRead.constFind(tableName);
        if (known != m_fieldNamesRead.cend())
            return *known;
    }
    QStringList result;
    QHash<QString, qelvo20::client::EngineField> byName;
    const EngineFields collection = fields(tableName);
    if (!collection)
        return result;
    const int count = collection.Count();
    // Positions start at 1, and a null field is left out of the names and the objects alike.
    for (int position = 1; position <= count; ++position)
        if (const qelvo20::client::EngineField field = collection.Seq(position)) {
            result.append(field.FldName());
            if (m_reading > 0)
                byName.insert(result.constLast(), field);
        }
    if (m_reading > 0) {
        // Names and objects are stored together, so a table with remembered names has its field
        // objects at hand too.
        m_fieldNamesRead.insert(tableName, result);
        m_fieldObjectsRead.insert(tableName, std::move(byName));
    }
    return result;
}

// Tries three sources in turn: the batch, the field objects kept by fieldNames, and the engine's
// own lookup by name. Empty means that the table or the field was not found.
std::optional<QVariant> ClientObjectTreeEngine::fieldValue(const QString& tableName, const QString& fieldName,
                                                           const QString& property)
{
    if (const qelvo20::ObjectReading* object = objectRead(tableName)) {
        if (!object->found)
            return std::nullopt;
        if (std::optional<QVariant> value = fieldRead(*object, fieldName, property))
            return value;
    }
    // While reading, the fields of a table are listed once and kept by name; each value is then one call.
    if (m_reading > 0) {
        auto known = m_fieldObjectsRead.constFind(tableName);
        if (known == m_fieldObjectsRead.cend()) {
            fieldNames(tableName);
            // Searched again because the insert in fieldNames may have invalidated the iterator.
            // It can still find nothing, when the batch supplied the names or the table has no
            // field collection.
            known = m_fieldObjectsRead.constFind(tableName);
        }
        if (known != m_fieldObjectsRead.cend()) {
            const auto field = known->constFind(fieldName);
            if (field != known->cend())
                return field->GetV(property);
        }
    }
    // Reached outside a reading, and inside one when no field object is stored under exactly this
    // name.
    if (const EngineFields collection = fields(tableName)) {
        if (const qelvo20::client::EngineField field = collection.Item(fieldName))
            return field.GetV(property);
    }
    return std::nullopt;
}

bool ClientObjectTreeEngine::setFieldValue(const QString& tableName, const QString& fieldName,
                                           const QString& property, const QVariant& value)
{
    // Dropped first, so that the collection and its field are fetched anew for the change.
    forgetReadings();
    const EngineFields collection = fields(tableName);
    if (!collection)
        return false;
    const qelvo20::client::EngineField field = collection.Item(fieldName);
    return field && field.SetV(property, value);
}

QString ClientObjectTreeEngine::currentFieldName(const QString& tableName)
{
    const EngineFields collection = fields(tableName);
    return collection ? collection.curName() : QString();
}

void ClientObjectTreeEngine::setCurrentField(const QString& tableName, const QString& fieldName)
{
    if (const EngineFields collection = fields(tableName))
        collection.SetItem(fieldName);
}

// ---------------------------------------------------------------- menus and relationships

namespace {

// Copies a menu's values into a plain struct, so the caller's list does not depend on the engine
// object. menuItems and menuList share it and so fill the same members.
MenuItemValues menuValuesOf(const qelvo20::client::EngineMenu& menu)
{
    MenuItemValues values;
    values.id = menu.MenuId();
    values.text = menu.MenuText();
    values.parentId = menu.MenuParentId();
    values.group = menu.MenuGroup();
    values.source = menu.MenuSource();
    values.extUrl = menu.MenuExtUrl();
    values.anonymous = menu.MenuAnonymous();
    values.security = menu.MenuSecurity();
    values.url = menu.MenuUrl();
    values.customUrl = menu.MenuCustomUrl();
    values.level = menu.MenuLevel();
    values.show = menu.MenuShow();
    values.displayOrder = menu.MenuDisplayOrder();
    values.iconClass = menu.MenuIconClass();
    values.navbar = menu.MenuNavbar();
    values.type = menu.MenuType();
    return values;
}

} // namespace

// Reads the menus through the project, where AddMenu, ChangeMenu and MenuHasId work too; menuList
// reads the application's own collection.
QList<MenuItemValues> ClientObjectTreeEngine::menuItems()
{
    const qelvo20::client::EngineProject project = m_fen.Project();
    QList<MenuItemValues> result;
    const int count = project.MenuCount();
    for (int position = 1; position <= count; ++position)
        if (const qelvo20::client::EngineMenu menu = project.MenuItem(position))
            result.append(menuValuesOf(menu));
    return result;
}

QList<MenuItemValues> ClientObjectTreeEngine::menuList()
{
    const qelvo20::client::EngineMenus menus = m_fen.MenuList();
    QList<MenuItemValues> result;
    if (!menus)
        return result;
    const int count = menus.Count();
    for (int position = 1; position <= count; ++position)
        if (const qelvo20::client::EngineMenu menu = menus.Item(position))
            result.append(menuValuesOf(menu));
    return result;
}

// Takes a menu id, not the position by which menuList walks the same collection.
bool ClientObjectTreeEngine::DeleteMenu(int id)
{
    const qelvo20::client::EngineMenus menus = m_fen.MenuList();
    return menus && menus.DeleteMenu(id);
}

bool ClientObjectTreeEngine::MenuHasId(int id)
{
    return m_fen.Project().MenuHasId(id);
}

bool ClientObjectTreeEngine::AddMenu(const MenuItemValues& values)
{
    return m_fen.Project().AddMenu(values);
}

bool ClientObjectTreeEngine::ChangeMenu(const MenuItemValues& values)
{
    return m_fen.Project().ChangeMenu(values);
}

QVariant ClientObjectTreeEngine::projectValue(const QString& name)
{
    return m_fen.Project().GetV(name);
}

bool ClientObjectTreeEngine::setProjectValue(const QString& name, const QVariant& value)
{
    forgetReadings();
    return m_fen.Project().SetV(name, value);
}

// Reads the relations in full, with their field pairs and flags, where masterDetails gives only
// the two table names. Nothing is remembered, so each call asks the engine again.
QList<MasterDetailValues> ClientObjectTreeEngine::masterDetailItems()
{
    const qelvo20::client::EngineProject project = m_fen.Project();
    QList<MasterDetailValues> result;
    const int count = project.MasterDetailCount();
    for (int position = 1; position <= count; ++position) {
        const qelvo20::client::EngineMasterDetail relation = project.MasterDetailSeq(position);
        if (!relation)
            continue;
        MasterDetailValues values;
        values.masterTable = relation.MasterTable();
        values.detailTable = relation.DetailTable();
        const int pairs = relation.FieldCount();
        for (int pair = 1; pair <= pairs; ++pair) {
            // Both lists grow together, so equal indexes belong together: pair 1 becomes
            // masterFields[0] and detailFields[0].
            values.masterFields.append(relation.MasterField(pair));
            values.detailFields.append(relation.DetailField(pair));
        }
        values.integrity = relation.EnforceReferentialIntegrity();
        values.update = relation.CascadeUpdate();
        values.cascadeDelete = relation.CascadeDelete();
        values.seq = int(relation.Seq());
        result.append(values);
    }
    return result;
}

// Overwrites all four settings, so a caller changing one must pass the current values of the
// others. True means that the relation was found.
bool ClientObjectTreeEngine::setMasterDetailFlags(const QString& master, const QString& detail,
                                                  bool integrity, bool update, bool cascadeDelete, int seq)
{
    const qelvo20::client::EngineMasterDetail relation = m_fen.Project().MasterDetailItem(master, detail);
    if (!relation)
        return false;
    relation.setEnforceReferentialIntegrity(integrity);
    relation.setCascadeUpdate(update);
    relation.setCascadeDelete(cascadeDelete);
    relation.setSeq(seq);
    return true;
}

bool ClientObjectTreeEngine::AddMasterDetail(const QString& master, const QString& detail)
{
    return m_fen.Project().AddMasterDetail(master, detail);
}

bool ClientObjectTreeEngine::deleteProjectMasterDetail(const QString& master, const QString& detail)
{
    return m_fen.Project().DeleteMasterDetail(master, detail);
}

void ClientObjectTreeEngine::CheckMasterDetailSequence()
{
    m_fen.Project().CheckMasterDetailSequence();
}

// Adds one field pair to an existing relation: AddMasterDetail has to come first, otherwise the
// result is false. A relation over two fields takes two calls.
bool ClientObjectTreeEngine::AddRelation(const QString& master, const QString& detail,
                                         const QString& masterField, const QString& detailField)
{
    const qelvo20::client::EngineMasterDetail relation = m_fen.Project().MasterDetailItem(master, detail);
    return relation && relation.AddRelation(masterField, detailField);
}

bool ClientObjectTreeEngine::LoadCustomField(const QString& table, const QString& field, const QString& sql)
{
    // A custom field changes the table's field list, so remembered names and field objects would
    // no longer fit; the three methods below drop them for the same reason.
    forgetReadings();
    return m_fen.LoadCustomField(table, field, sql);
}

bool ClientObjectTreeEngine::ChangeCustomField(const QString& table, const QString& field, const QString& sql)
{
    forgetReadings();
    return m_fen.ChangeCustomField(table, field, sql);
}

bool ClientObjectTreeEngine::RenameCustomField(const QString& table, const QString& oldName,
                                               const QString& newName)
{
    forgetReadings();
    return m_fen.RenameCustomField(table, oldName, newName);
}

bool ClientObjectTreeEngine::UnloadCustomField(const QString& table, const QString& field)
{
    forgetReadings();
    return m_fen.UnloadCustomField(table, field);
}

bool ClientObjectTreeEngine::LoadReport(const QString& name, const QString& sourceTable)
{
    forgetReadings();
    return m_fen.LoadReport(name, sourceTable);
}

bool ClientObjectTreeEngine::renameTable(const QString& oldName, const QString& newName)
{
    // The remembered answers are keyed by table name, and without this the old name would still be
    // answered inside a reading.
    forgetReadings();
    const EngineDatabase db = database();
    return db && db.Tables().Change(oldName, newName);
}

bool ClientObjectTreeEngine::CopyTableSettings(const QString& source, const QString& target,
                                               bool copyMasterDetails, bool copyEvents)
{
    // The target may get new values for many settings at once, so everything is dropped rather
    // than single entries.
    forgetReadings();
    return m_fen.CopyTableSettings(source, target, copyMasterDetails, copyEvents);
}

bool ClientObjectTreeEngine::CopyFieldSettings(const QString& sourceTable, const QString& sourceField,
                                               const QString& targetTable, const QString& targetField)
{
    forgetReadings();
    return m_fen.CopyFieldSettings(sourceTable, sourceField, targetTable, targetField);
}

QString ClientObjectTreeEngine::LoadLocale(const QString& id)
{
    forgetReadings();
    return m_fen.LoadLocale(id);
}

bool ClientObjectTreeEngine::DeleteLocale(const QString& id)
{
    forgetReadings();
    return m_fen.DeleteLocale(id);
}

} // namespace tavrin
