/*
 * Wraps the engine's COM interfaces in C++ classes that take and return Qt types. Apart from
 * ReadObjects, the wrapper methods give a helper such as intCall, textCall or objectCall the
 * member's name and a lambda that makes the COM call and fills the result pointer. Text goes in as
 * temporary BSTRs, and flags are changed to VARIANT_BOOL by vb. check turns a failed HRESULT into
 * an EngineError. Navigation starts at EngineApp and leads through its project to databases,
 * tables, fields and charts.
 */
#include "engineclient.h"

#include "variantconversion.h"

#include "platform/com/runtime.h"

namespace qelvo20::client {

namespace {

using B = com::BStr;

VARIANT_BOOL vb(bool value)
{
    // COM's true is -1, with all bits set, and not 1, so a C++ bool must not be passed on
    // unconverted.
    return toVariantBool(value);
}

} // namespace

// The base class gets the message as UTF-8 for what(); m_message keeps the QString itself.
EngineError::EngineError(HRESULT code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
{
}

// Throws for a failed HRESULT and returns for any success code, S_FALSE included. Call it on the
// same thread and before another COM call, because COM keeps error details per thread and a later
// call may replace them.
void check(HRESULT hr, const char* member)
{
    if (SUCCEEDED(hr))
        return;
    com::ErrorDetails details;
    QString message;
    // A description from the error details wins, and the member's name is then not in the message.
    // Without one, the text is built from the member and the code.
    if (com::takeErrorInfo(&details) && !details.description.isEmpty())
        message = details.description;
    else
        message = QStringLiteral("The project engine failed in %1: %2")
                      .arg(QLatin1String(member), com::hresultText(hr));
    throw EngineError(hr, message);
}

namespace detail {

// A ComError from the conversion is rethrown as an EngineError with the same code and the member's
// name in front, which tells the reader which call returned the value.
QVariant toQVariant(const VARIANT& value, const char* member)
{
    try {
        return fromComVariant(value);
    } catch (const com::ComError& e) {
        throw EngineError(e.code(), QStringLiteral("%1: %2").arg(QLatin1String(member), e.message()));
    }
}

com::Variant toComVariant(const QVariant& value, const char* member)
{
    Q_UNUSED(member);
    // The namespace is spelled out because an unqualified call would find this two-argument
    // function first and not compile.
    return qelvo20::toComVariant(value);
}

} // namespace detail

// ---------------------------------------------------------------- small objects

int EngineControlItems::Count() const
{
    // The count arrives through the out pointer; the lambda's own return value is the HRESULT,
    // which keeps a failure apart from a count of 0.
    return intCall("Count", [](IFEControlItems* i, std::int32_t* r) { return i->get_Count(r); });
}

EngineControlItem EngineControlItems::Item(const QVariant& key) const
{
    // The converted key is a named local outside the lambda, so it lives through the whole call
    // that reads it.
    com::Variant index = detail::toComVariant(key, "Item");
    return objectCall<EngineControlItem>(
        "Item", [&](IFEControlItems* i, IFEControlItem** r) { return i->Item(index.get(), r); });
}

int EngineExtensions::Count() const
{
    return intCall("Count", [](IFENExtensions* i, std::int32_t* r) { return i->get_Count(r); });
}

EngineExtension EngineExtensions::Item(const QString& package) const
{
    return objectCall<EngineExtension>(
        "Item", [&](IFENExtensions* i, IFENExtension** r) { return i->Item(B(package).get(), r); });
}

// A false result is an answer from the engine, not a failure; failures travel in the HRESULT.
bool EngineExtensions::ExtensionExist(const QString& package) const
{
    return boolCall("ExtensionExist", [&](IFENExtensions* i, VARIANT_BOOL* r) {
        return i->ExtensionExist(B(package).get(), r);
    });
}

int EngineMenus::Count() const
{
    return intCall("Count", [](IFENMenus* i, std::int32_t* r) { return i->get_Count(r); });
}

// Takes a position, whereas DeleteMenu takes a menu id. Both are plain ints, so mixing them up
// compiles and can address the wrong menu.
EngineMenu EngineMenus::Item(int position) const
{
    return objectCall<EngineMenu>("Item", [&](IFENMenus* i, IFENMenu** r) { return i->Item(position, r); });
}

bool EngineMenus::DeleteMenu(int id) const
{
    return boolCall("DeleteMenu", [&](IFENMenus* i, VARIANT_BOOL* r) { return i->DeleteMenu(id, r); });
}

// The master field comes first. Both are text, so the compiler does not notice swapped arguments.
bool EngineMasterDetail::AddRelation(const QString& masterField, const QString& detailField) const
{
    return boolCall("AddRelation", [&](IFENMasterDetail* i, VARIANT_BOOL* r) {
        return i->AddRelation(B(masterField).get(), B(detailField).get(), r);
    });
}

int EngineMasterDetail::FieldCount() const
{
    return intCall("FieldCount", [](IFENMasterDetail* i, std::int32_t* r) { return i->get_FieldCount(r); });
}

// The position goes over unchanged and without a range check here, so the engine decides what
// happens to one that is out of range.
QString EngineMasterDetail::MasterField(int position) const
{
    return textCall("MasterField", [&](IFENMasterDetail* i, BSTR* r) { return i->MasterField(position, r); });
}

QString EngineMasterDetail::DetailField(int position) const
{
    return textCall("DetailField", [&](IFENMasterDetail* i, BSTR* r) { return i->DetailField(position, r); });
}

// ---------------------------------------------------------------- language phrases

QString EngineLanguage::GetTablePhrase(const QString& lang, const QString& table,
                                       const QString& attribute) const
{
    // The three keys narrow from language to table to attribute. The phrase comes back as a BSTR
    // through r and reaches the caller as a QString.
    return textCall("GetTablePhrase", [&](IFENLanguage* i, BSTR* r) {
        return i->GetTablePhrase(B(lang).get(), B(table).get(), B(attribute).get(), r);
    });
}

// Uses run instead of boolCall: the COM member has no result beside its HRESULT, so there is no
// bool to test.
void EngineLanguage::SetTablePhrase(const QString& lang, const QString& table, const QString& attribute,
                                    const QString& phrase) const
{
    // The four BSTR temporaries live to the end of the return statement, which is after the engine
    // has returned. By COM's rules the caller owns them, so the engine must copy what it wants to
    // keep.
    run("SetTablePhrase", [&](IFENLanguage* i) {
        return i->SetTablePhrase(B(lang).get(), B(table).get(), B(attribute).get(), B(phrase).get());
    });
}

QString EngineLanguage::GetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                                       const QString& attribute) const
{
    return textCall("GetFieldPhrase", [&](IFENLanguage* i, BSTR* r) {
        return i->GetFieldPhrase(B(lang).get(), B(table).get(), B(field).get(), B(attribute).get(), r);
    });
}

void EngineLanguage::SetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                                    const QString& attribute, const QString& phrase) const
{
    // The phrase is the last of five texts. The order has to follow IFENLanguage, since the
    // compiler cannot tell one BSTR from another.
    run("SetFieldPhrase", [&](IFENLanguage* i) {
        return i->SetFieldPhrase(B(lang).get(), B(table).get(), B(field).get(), B(attribute).get(),
                                 B(phrase).get());
    });
}

QString EngineLanguage::GetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                                       const QString& attribute) const
{
    return textCall("GetChartPhrase", [&](IFENLanguage* i, BSTR* r) {
        return i->GetChartPhrase(B(lang).get(), B(table).get(), B(chart).get(), B(attribute).get(), r);
    });
}

void EngineLanguage::SetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                                    const QString& attribute, const QString& phrase) const
{
    // Same order as in SetFieldPhrase, with the chart name in the field's place; a field name
    // passed here would compile just as well.
    run("SetChartPhrase", [&](IFENLanguage* i) {
        return i->SetChartPhrase(B(lang).get(), B(table).get(), B(chart).get(), B(attribute).get(),
                                 B(phrase).get());
    });
}

// A menu is named by its numeric id and not by text, so the id goes by value between the two
// BSTRs.
QString EngineLanguage::GetMenuPhrase(const QString& lang, int menuId, const QString& attribute) const
{
    return textCall("GetMenuPhrase", [&](IFENLanguage* i, BSTR* r) {
        return i->GetMenuPhrase(B(lang).get(), menuId, B(attribute).get(), r);
    });
}

void EngineLanguage::SetMenuPhrase(const QString& lang, int menuId, const QString& attribute,
                                   const QString& phrase) const
{
    run("SetMenuPhrase", [&](IFENLanguage* i) {
        return i->SetMenuPhrase(B(lang).get(), menuId, B(attribute).get(), B(phrase).get());
    });
}

QString EngineLanguage::GetProjectPhrase(const QString& lang, const QString& attribute) const
{
    return textCall("GetProjectPhrase", [&](IFENLanguage* i, BSTR* r) {
        return i->GetProjectPhrase(B(lang).get(), B(attribute).get(), r);
    });
}

void EngineLanguage::SetProjectPhrase(const QString& lang, const QString& attribute,
                                      const QString& phrase) const
{
    run("SetProjectPhrase", [&](IFENLanguage* i) {
        return i->SetProjectPhrase(B(lang).get(), B(attribute).get(), B(phrase).get());
    });
}

// Asks about an attribute alone, without a language or a table, so the answer cannot be tied to
// one table's phrase.
bool EngineLanguage::HasTablePhrase(const QString& attribute) const
{
    return boolCall("HasTablePhrase", [&](IFENLanguage* i, VARIANT_BOOL* r) {
        return i->HasTablePhrase(B(attribute).get(), r);
    });
}

bool EngineLanguage::HasFieldPhrase(const QString& attribute) const
{
    return boolCall("HasFieldPhrase", [&](IFENLanguage* i, VARIANT_BOOL* r) {
        return i->HasFieldPhrase(B(attribute).get(), r);
    });
}

bool EngineLanguage::HasChartPhrase(const QString& attribute) const
{
    return boolCall("HasChartPhrase", [&](IFENLanguage* i, VARIANT_BOOL* r) {
        return i->HasChartPhrase(B(attribute).get(), r);
    });
}

bool EngineLanguage::HasMenuPhrase(const QString& attribute) const
{
    return boolCall("HasMenuPhrase", [&](IFENLanguage* i, VARIANT_BOOL* r) {
        return i->HasMenuPhrase(B(attribute).get(), r);
    });
}

bool EngineLanguage::HasProjectPhrase(const QString& attribute) const
{
    return boolCall("HasProjectPhrase", [&](IFENLanguage* i, VARIANT_BOOL* r) {
        return i->HasProjectPhrase(B(attribute).get(), r);
    });
}

// Takes the attribute only. The reset cannot be limited to one language or table through this
// call, and no result comes back to say whether anything changed.
void EngineLanguage::ResetTablePhrase(const QString& attribute) const
{
    run("ResetTablePhrase", [&](IFENLanguage* i) { return i->ResetTablePhrase(B(attribute).get()); });
}

void EngineLanguage::ResetFieldPhrase(const QString& attribute) const
{
    run("ResetFieldPhrase", [&](IFENLanguage* i) { return i->ResetFieldPhrase(B(attribute).get()); });
}

void EngineLanguage::ResetChartPhrase(const QString& attribute) const
{
    run("ResetChartPhrase", [&](IFENLanguage* i) { return i->ResetChartPhrase(B(attribute).get()); });
}

void EngineLanguage::ResetMenuPhrase(const QString& attribute) const
{
    run("ResetMenuPhrase", [&](IFENLanguage* i) { return i->ResetMenuPhrase(B(attribute).get()); });
}

void EngineLanguage::ResetProjectPhrase(const QString& attribute) const
{
    run("ResetProjectPhrase", [&](IFENLanguage* i) { return i->ResetProjectPhrase(B(attribute).get()); });
}

// ---------------------------------------------------------------- fields, charts, tables

int EngineFields::Count() const
{
    return intCall("Count", [](IFENFields* i, std::int32_t* r) { return i->get_Count(r); });
}

// Seq takes a position and Item a VARIANT key. A number given to Item travels as a typed value
// that the engine interprets itself, so the two are not interchangeable.
EngineField EngineFields::Seq(int position) const
{
    return objectCall<EngineField>("Seq", [&](IFENFields* i, IFENField** r) { return i->Seq(position, r); });
}

EngineField EngineFields::Item(const QVariant& key) const
{
    com::Variant index = detail::toComVariant(key, "Item");
    return objectCall<EngineField>("Item",
                                   [&](IFENFields* i, IFENField** r) { return i->Item(index.get(), r); });
}

// Only a bool comes back, not the field; Item and Seq are the calls that return an EngineField.
bool EngineFields::SetItem(const QString& name) const
{
    return boolCall("SetItem", [&](IFENFields* i, VARIANT_BOOL* r) { return i->SetItem(B(name).get(), r); });
}

// The text given to textCall is the COM property's name, without the get_ prefix of its getter, so
// messages built from it show the property.
QString EngineFields::curName() const
{
    return textCall("curName", [](IFENFields* i, BSTR* r) { return i->get_curName(r); });
}

bool EngineFields::FieldExist(const QString& name) const
{
    return boolCall("FieldExist",
                    [&](IFENFields* i, VARIANT_BOOL* r) { return i->FieldExist(B(name).get(), r); });
}

EngineControlItems EngineChart::ControlList() const
{
    // The lambda captures nothing, since a property getter needs only the interface and the out
    // pointer. The template argument names the wrapper class that comes back.
    return objectCall<EngineControlItems>(
        "ControlList", [](IFENChart* i, IFEControlItems** r) { return i->get_ControlList(r); });
}

int EngineCharts::Count() const
{
    return intCall("Count", [](IFENCharts* i, std::int32_t* r) { return i->get_Count(r); });
}

EngineChart EngineCharts::Seq(int position) const
{
    return objectCall<EngineChart>("Seq", [&](IFENCharts* i, IFENChart** r) { return i->Seq(position, r); });
}

EngineChart EngineCharts::Item(const QVariant& key) const
{
    com::Variant index = detail::toComVariant(key, "Item");
    return objectCall<EngineChart>("Item",
                                   [&](IFENCharts* i, IFENChart** r) { return i->Item(index.get(), r); });
}

QString EngineCharts::curName() const
{
    return textCall("curName", [](IFENCharts* i, BSTR* r) { return i->get_curName(r); });
}

// Needs the table name although it is called on a chart collection, and the table comes before the
// chart. EngineApp::LoadChart takes them the other way round.
bool EngineCharts::Delete(const QString& table, const QString& chart) const
{
    return boolCall("Delete", [&](IFENCharts* i, VARIANT_BOOL* r) {
        return i->Delete(B(table).get(), B(chart).get(), r);
    });
}

// The order is table, old name, new name; EngineApp::CopyChart puts the table last instead.
bool EngineCharts::Change(const QString& table, const QString& oldName, const QString& newName) const
{
    return boolCall("Change", [&](IFENCharts* i, VARIANT_BOOL* r) {
        return i->Change(B(table).get(), B(oldName).get(), B(newName).get(), r);
    });
}

bool EngineCharts::ChartExist(const QString& name) const
{
    return boolCall("ChartExist",
                    [&](IFENCharts* i, VARIANT_BOOL* r) { return i->ChartExist(B(name).get(), r); });
}

EngineFields EngineTable::Fields() const
{
    // Nothing is kept here, so each call asks the engine again. A loop over many fields does
    // better to hold on to the returned EngineFields.
    return objectCall<EngineFields>("Fields", [](IFENTable* i, IFENFields** r) { return i->get_Fields(r); });
}

EngineCharts EngineTable::Charts() const
{
    return objectCall<EngineCharts>("Charts", [](IFENTable* i, IFENCharts** r) { return i->get_Charts(r); });
}

// Charts and the project have a ControlList as well; the shared IFEControlItems type lets one
// wrapper, EngineControlItems, serve all three.
EngineControlItems EngineTable::ControlList() const
{
    return objectCall<EngineControlItems>(
        "ControlList", [](IFENTable* i, IFEControlItems** r) { return i->get_ControlList(r); });
}

// Dashboards have no collection object like Fields and Charts: count, item, add and delete are
// members of the table itself.
int EngineTable::DashboardCount() const
{
    return intCall("DashboardCount", [](IFENTable* i, std::int32_t* r) { return i->get_DashboardCount(r); });
}

EngineDashboard EngineTable::DashboardItem(int position) const
{
    return objectCall<EngineDashboard>(
        "DashboardItem", [&](IFENTable* i, IFENDashboard** r) { return i->DashboardItem(position, r); });
}

bool EngineTable::AddDashboard(const QString& name, const QString& type, const QString& table,
                               const QString& chart, int width, int height) const
{
    // Four texts come first, then width and height, and the result pointer last. The numbers are
    // handed over unchanged, so their units and limits are the engine's matter.
    return boolCall("AddDashboard", [&](IFENTable* i, VARIANT_BOOL* r) {
        return i->AddDashboard(B(name).get(), B(type).get(), B(table).get(), B(chart).get(), width, height,
                               r);
    });
}

// Removes by position and not by name, so positions read earlier may no longer fit once this has
// succeeded.
bool EngineTable::DeleteDashboard(int position) const
{
    return boolCall("DeleteDashboard",
                    [&](IFENTable* i, VARIANT_BOOL* r) { return i->DeleteDashboard(position, r); });
}

int EngineTables::Count() const
{
    return intCall("Count", [](IFENTables* i, std::int32_t* r) { return i->get_Count(r); });
}

EngineTable EngineTables::Seq(int position) const
{
    return objectCall<EngineTable>("Seq", [&](IFENTables* i, IFENTable** r) { return i->Seq(position, r); });
}

// Reads a list of objects in one call through a second interface that the engine may or may not
// have. An empty optional means IFENObjectReading is not offered and the caller needs another way
// to read; an empty list means the call succeeded and returned nothing. A failed read throws
// through check.
std::optional<QList<ObjectReading>> EngineTables::ReadObjects(const ObjectReadingRequest& request) const
{
    require("ReadObjects");
    const com::ComPtr<IFENObjectReading> reading = pointer().as<IFENObjectReading>();
    if (!reading)
        return std::nullopt;
    QList<ObjectReading> objects;
    // The request and the list go over as pointers to C++ types, not COM types, so client and
    // engine must agree on their layout and share one process.
    check(reading->ReadObjects(&request, &objects), "ReadObjects");
    return objects;
}

EngineTable EngineTables::Item(const QVariant& key) const
{
    com::Variant index = detail::toComVariant(key, "Item");
    return objectCall<EngineTable>("Item",
                                   [&](IFENTables* i, IFENTable** r) { return i->Item(index.get(), r); });
}

// Returns no table, so a caller that needs the EngineTable still has to call Item or Seq.
bool EngineTables::SetItem(const QString& name) const
{
    return boolCall("SetItem", [&](IFENTables* i, VARIANT_BOOL* r) { return i->SetItem(B(name).get(), r); });
}

QString EngineTables::curName() const
{
    return textCall("curName", [](IFENTables* i, BSTR* r) { return i->get_curName(r); });
}

// Old name first, then new. EngineCharts::Change has a table name in front of these two, so its
// argument list cannot be reused here.
bool EngineTables::Change(const QString& oldName, const QString& newName) const
{
    return boolCall("Change", [&](IFENTables* i, VARIANT_BOOL* r) {
        return i->Change(B(oldName).get(), B(newName).get(), r);
    });
}

bool EngineTables::Delete(const QString& name) const
{
    return boolCall("Delete", [&](IFENTables* i, VARIANT_BOOL* r) { return i->Delete(B(name).get(), r); });
}

// ---------------------------------------------------------------- databases

EngineTables EngineDatabase::Tables() const
{
    // Gives the collection object. TableItem and TableSeq reach a table from the database in one
    // COM call where going through this collection takes two.
    return objectCall<EngineTables>("Tables",
                                    [](IFENDatabase* i, IFENTables** r) { return i->get_Tables(r); });
}

EngineTable EngineDatabase::TableItem(const QVariant& key) const
{
    com::Variant index = detail::toComVariant(key, "TableItem");
    return objectCall<EngineTable>(
        "TableItem", [&](IFENDatabase* i, IFENTable** r) { return i->TableItem(index.get(), r); });
}

// Reads by position without building a VARIANT; with TableCount it allows a loop over the tables
// without fetching the collection.
EngineTable EngineDatabase::TableSeq(int position) const
{
    return objectCall<EngineTable>("TableSeq",
                                   [&](IFENDatabase* i, IFENTable** r) { return i->TableSeq(position, r); });
}

int EngineDatabase::TableCount() const
{
    return intCall("TableCount", [](IFENDatabase* i, std::int32_t* r) { return i->get_TableCount(r); });
}

bool EngineDatabase::TableLoaded(const QString& name) const
{
    // The engine wants a VARIANT here too, but the key is known to be text, so it is made straight
    // from the QString and the QVariant conversion is not needed.
    com::Variant key(name);
    return boolCall("TableLoaded",
                    [&](IFENDatabase* i, VARIANT_BOOL* r) { return i->TableLoaded(key.get(), r); });
}

int EngineDatabases::Count() const
{
    return intCall("Count", [](IFENDatabases* i, std::int32_t* r) { return i->get_Count(r); });
}

EngineDatabase EngineDatabases::Seq(int position) const
{
    return objectCall<EngineDatabase>(
        "Seq", [&](IFENDatabases* i, IFENDatabase** r) { return i->Seq(position, r); });
}

EngineDatabase EngineDatabases::Item(const QVariant& key) const
{
    com::Variant index = detail::toComVariant(key, "Item");
    return objectCall<EngineDatabase>(
        "Item", [&](IFENDatabases* i, IFENDatabase** r) { return i->Item(index.get(), r); });
}

// ---------------------------------------------------------------- project

EngineDatabase EngineProject::DB() const
{
    // DB is a single database and LINKDBS a collection, so reaching one linked database takes a
    // further Seq or Item call.
    return objectCall<EngineDatabase>("DB", [](IFENProject* i, IFENDatabase** r) { return i->get_DB(r); });
}

EngineDatabases EngineProject::LINKDBS() const
{
    return objectCall<EngineDatabases>("LINKDBS",
                                       [](IFENProject* i, IFENDatabases** r) { return i->get_LINKDBS(r); });
}

EngineLanguage EngineProject::Language() const
{
    return objectCall<EngineLanguage>("Language",
                                      [](IFENProject* i, IFENLanguage** r) { return i->get_Language(r); });
}

EngineExtensions EngineProject::Extensions() const
{
    return objectCall<EngineExtensions>(
        "Extensions", [](IFENProject* i, IFENExtensions** r) { return i->get_Extensions(r); });
}

EngineControlItems EngineProject::ControlList() const
{
    return objectCall<EngineControlItems>(
        "ControlList", [](IFENProject* i, IFEControlItems** r) { return i->get_ControlList(r); });
}

// Reads one commit by position, with CommitCount as the number to loop over.
// EngineApp::GetProjectCommits is a separate call that returns just a number.
EngineCommitItem EngineProject::CommitItem(int position) const
{
    return objectCall<EngineCommitItem>(
        "CommitItem", [&](IFENProject* i, IFENCommitItem** r) { return i->CommitItem(position, r); });
}

int EngineProject::CommitCount() const
{
    return intCall("CommitCount", [](IFENProject* i, std::int32_t* r) { return i->get_CommitCount(r); });
}

int EngineProject::MasterDetailCount() const
{
    return intCall("MasterDetailCount",
                   [](IFENProject* i, std::int32_t* r) { return i->get_MasterDetailCount(r); });
}

// Goes by position, while MasterDetailItem goes by the two names. Both give the same wrapper, on
// which AddRelation and the field readers work.
EngineMasterDetail EngineProject::MasterDetailSeq(int position) const
{
    return objectCall<EngineMasterDetail>("MasterDetailSeq", [&](IFENProject* i, IFENMasterDetail** r) {
        return i->MasterDetailSeq(position, r);
    });
}

// The pair is ordered, master first, so swapped names ask for a different relation.
EngineMasterDetail EngineProject::MasterDetailItem(const QString& master, const QString& detail) const
{
    return objectCall<EngineMasterDetail>("MasterDetailItem", [&](IFENProject* i, IFENMasterDetail** r) {
        return i->MasterDetailItem(B(master).get(), B(detail).get(), r);
    });
}

// Takes only the two table names; field pairs are added on the relation object with
// EngineMasterDetail::AddRelation.
bool EngineProject::AddMasterDetail(const QString& master, const QString& detail) const
{
    return boolCall("AddMasterDetail", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->AddMasterDetail(B(master).get(), B(detail).get(), r);
    });
}

// EngineApp has a DeleteMasterDetail with the same arguments that calls IFEN; this one goes to
// IFENProject.
bool EngineProject::DeleteMasterDetail(const QString& master, const QString& detail) const
{
    return boolCall("DeleteMasterDetail", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->DeleteMasterDetail(B(master).get(), B(detail).get(), r);
    });
}

void EngineProject::CheckMasterDetailSequence() const
{
    run("CheckMasterDetailSequence", [](IFENProject* i) { return i->CheckMasterDetailSequence(); });
}

int EngineProject::MenuCount() const
{
    return intCall("MenuCount", [](IFENProject* i, std::int32_t* r) { return i->get_MenuCount(r); });
}

// MenuItem goes by position while MenuHasId goes by id, so an id that MenuHasId confirms is not a
// valid argument here by itself.
EngineMenu EngineProject::MenuItem(int position) const
{
    return objectCall<EngineMenu>("MenuItem",
                                  [&](IFENProject* i, IFENMenu** r) { return i->MenuItem(position, r); });
}

bool EngineProject::MenuHasId(int id) const
{
    return boolCall("MenuHasId", [&](IFENProject* i, VARIANT_BOOL* r) { return i->MenuHasId(id, r); });
}

// Spreads a MenuValues over fifteen separate arguments in the order IFENProject expects. group,
// customUrl, show and navbar are flags and pass through vb; anonymous looks like one but is sent
// as it is, like the numbers id, parentId, level and displayOrder.
bool EngineProject::AddMenu(const MenuValues& m) const
{
    return boolCall("AddMenu", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->AddMenu(m.id, B(m.text).get(), m.parentId, vb(m.group), B(m.source).get(),
                          B(m.extUrl).get(), m.anonymous, B(m.security).get(), B(m.url).get(),
                          vb(m.customUrl), m.level, vb(m.show), m.displayOrder, B(m.iconClass).get(),
                          vb(m.navbar), r);
    });
}

// Sends the same fifteen values in the same order as AddMenu. There is no way to send only the
// changed ones, so a default left in MenuValues goes over as well; fill the whole struct first. A
// new menu value must be added to both calls.
bool EngineProject::ChangeMenu(const MenuValues& m) const
{
    return boolCall("ChangeMenu", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->ChangeMenu(m.id, B(m.text).get(), m.parentId, vb(m.group), B(m.source).get(),
                             B(m.extUrl).get(), m.anonymous, B(m.security).get(), B(m.url).get(),
                             vb(m.customUrl), m.level, vb(m.show), m.displayOrder, B(m.iconClass).get(),
                             vb(m.navbar), r);
    });
}

// A script is addressed by six texts in a fixed order: scriptType, codeType, name, ctrlId, l1Key,
// l2Key. Parts that are empty are still sent, so the engine gets all six each time.
bool EngineProject::ScriptExist(const ScriptAddress& k) const
{
    return boolCall("ScriptExist", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->ScriptExist(B(k.scriptType).get(), B(k.codeType).get(), B(k.name).get(), B(k.ctrlId).get(),
                              B(k.l1Key).get(), B(k.l2Key).get(), r);
    });
}

// Takes the same address as ScriptExist but returns the object, so ask ScriptExist first when the
// script may be missing.
EngineCustomScript EngineProject::ScriptItem(const ScriptAddress& k) const
{
    return objectCall<EngineCustomScript>("ScriptItem", [&](IFENProject* i, IFENCustomScript** r) {
        return i->ScriptItem(B(k.scriptType).get(), B(k.codeType).get(), B(k.name).get(), B(k.ctrlId).get(),
                             B(k.l1Key).get(), B(k.l2Key).get(), r);
    });
}

// Only the address is passed, no code; EngineApp::AddCustomScript takes the same six parts plus
// the code.
bool EngineProject::AddScript(const ScriptAddress& k) const
{
    return boolCall("AddScript", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->AddScript(B(k.scriptType).get(), B(k.codeType).get(), B(k.name).get(), B(k.ctrlId).get(),
                            B(k.l1Key).get(), B(k.l2Key).get(), r);
    });
}

// Six methods send this address, four here and two on EngineApp; a change to ScriptAddress has to
// reach them all.
bool EngineProject::DeleteScript(const ScriptAddress& k) const
{
    return boolCall("DeleteScript", [&](IFENProject* i, VARIANT_BOOL* r) {
        return i->DeleteScript(B(k.scriptType).get(), B(k.codeType).get(), B(k.name).get(), B(k.ctrlId).get(),
                               B(k.l1Key).get(), B(k.l2Key).get(), r);
    });
}

// ---------------------------------------------------------------- application object

EngineProject EngineApp::Project() const
{
    // The root of the object tree: databases, phrases, extensions and scripts are reached through
    // the EngineProject returned here.
    return objectCall<EngineProject>("Project", [](IFEN* i, IFENProject** r) { return i->get_Project(r); });
}

bool EngineApp::ProjInit() const
{
    return boolCall("ProjInit", [](IFEN* i, VARIANT_BOOL* r) { return i->get_ProjInit(r); });
}

void EngineApp::AddProj(const QString& name) const
{
    run("AddProj", [&](IFEN* i) { return i->AddProj(B(name).get()); });
}

void EngineApp::DeleteProj() const
{
    run("DeleteProj", [](IFEN* i) { return i->DeleteProj(); });
}

// Two kinds of bad outcome reach the caller: an exception for a failed HRESULT, and false when the
// call ran but the engine said no. Handle both.
bool EngineApp::Load(const QString& file, bool sync) const
{
    return boolCall("Load", [&](IFEN* i, VARIANT_BOOL* r) { return i->Load(B(file).get(), vb(sync), r); });
}

bool EngineApp::Save(const QString& file) const
{
    return boolCall("Save", [&](IFEN* i, VARIANT_BOOL* r) { return i->Save(B(file).get(), r); });
}

// Takes no path, unlike Save, so the target is settled by the engine.
bool EngineApp::SaveDefault() const
{
    return boolCall("SaveDefault", [](IFEN* i, VARIANT_BOOL* r) { return i->SaveDefault(r); });
}

bool EngineApp::IsDirty() const
{
    return boolCall("IsDirty", [](IFEN* i, VARIANT_BOOL* r) { return i->IsDirty(r); });
}

bool EngineApp::ImportReportProj(const QString& file) const
{
    return boolCall("ImportReportProj",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->ImportReportProj(B(file).get(), r); });
}

int EngineApp::hwnd() const
{
    return intCall("hwnd", [](IFEN* i, std::int32_t* r) { return i->get_hwnd(r); });
}

void EngineApp::sethwnd(int handle) const
{
    // The member is named hwnd, without put_, so an error text names the property just as the
    // getter does.
    run("hwnd", [&](IFEN* i) { return i->put_hwnd(handle); });
}

void EngineApp::BringToFront() const
{
    run("BringToFront", [](IFEN* i) { return i->BringToFront(); });
}

bool EngineApp::Cancelled() const
{
    return boolCall("Cancelled", [](IFEN* i, VARIANT_BOOL* r) { return i->get_Cancelled(r); });
}

// The flag can be written as well as read, which lets the client change what Cancelled reports;
// the bool passes through vb on the way in.
void EngineApp::setCancelled(bool cancelled) const
{
    run("Cancelled", [&](IFEN* i) { return i->put_Cancelled(vb(cancelled)); });
}

QString EngineApp::ProjErr() const
{
    return textCall("ProjErr", [](IFEN* i, BSTR* r) { return i->get_ProjErr(r); });
}

// A separate property from ProjErr. Neither wrapper adds the other's text, so a full report needs
// both.
QString EngineApp::ProjErrDb() const
{
    return textCall("ProjErrDb", [](IFEN* i, BSTR* r) { return i->get_ProjErrDb(r); });
}

int EngineApp::DBCnt() const
{
    return intCall("DBCnt", [](IFEN* i, std::int32_t* r) { return i->get_DBCnt(r); });
}

// Passes all twenty connection settings by position, from dbName to sslMode. Nineteen are texts,
// so a swapped pair compiles unnoticed; useServerMapPath, in fifth place, is the one flag.
bool EngineApp::LoadDB(const DatabaseConnection& c) const
{
    return boolCall("LoadDB", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadDB(B(c.dbName).get(), B(c.dbType).get(), B(c.path).get(), B(c.phyPath).get(),
                         vb(c.useServerMapPath), B(c.connStr).get(), B(c.schema).get(), B(c.host).get(),
                         B(c.port).get(), B(c.uid).get(), B(c.pwd).get(), B(c.sid).get(), B(c.method).get(),
                         B(c.url).get(), B(c.encoding).get(), B(c.sslCaCert).get(), B(c.sslCert).get(),
                         B(c.sslCipherList).get(), B(c.sslKey).get(), B(c.sslMode).get(), r);
    });
}

void EngineApp::UnLoadDB() const
{
    run("UnLoadDB", [](IFEN* i) { return i->UnLoadDB(); });
}

// Sends fourteen of the settings and leaves out dbName, path, phyPath, useServerMapPath, connStr
// and schema, so values set there have no effect. The answer is one text, not a list.
QString EngineApp::LoadDatabaseNames(const DatabaseConnection& c) const
{
    return textCall("LoadDatabaseNames", [&](IFEN* i, BSTR* r) {
        return i->LoadDatabaseNames(B(c.dbType).get(), B(c.host).get(), B(c.port).get(), B(c.uid).get(),
                                    B(c.pwd).get(), B(c.sid).get(), B(c.method).get(), B(c.url).get(),
                                    B(c.encoding).get(), B(c.sslCaCert).get(), B(c.sslCert).get(),
                                    B(c.sslCipherList).get(), B(c.sslKey).get(), B(c.sslMode).get(), r);
    });
}

// The int is the engine's answer and not an HRESULT; SynchronizeDB, by contrast, answers with a
// bool.
int EngineApp::CheckDB() const
{
    return intCall("CheckDB", [](IFEN* i, std::int32_t* r) { return i->CheckDB(r); });
}

bool EngineApp::SynchronizeDB(bool checkLinkDb) const
{
    return boolCall("SynchronizeDB",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->SynchronizeDB(vb(checkLinkDb), r); });
}

// Returns a number and not a flag, while SyncTable for the same name returns a bool.
int EngineApp::CheckTable(const QString& name) const
{
    return intCall("CheckTable", [&](IFEN* i, std::int32_t* r) { return i->CheckTable(B(name).get(), r); });
}

bool EngineApp::SyncTable(const QString& name) const
{
    return boolCall("SyncTable", [&](IFEN* i, VARIANT_BOOL* r) { return i->SyncTable(B(name).get(), r); });
}

// The four Sync calls that take a single name differ only in the member they reach, so the caller
// has to know what kind of table the name stands for.
bool EngineApp::SyncLinkTable(const QString& name) const
{
    return boolCall("SyncLinkTable",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->SyncLinkTable(B(name).get(), r); });
}

bool EngineApp::SyncCustom(const QString& name) const
{
    return boolCall("SyncCustom", [&](IFEN* i, VARIANT_BOOL* r) { return i->SyncCustom(B(name).get(), r); });
}

bool EngineApp::SyncReport(const QString& name) const
{
    return boolCall("SyncReport", [&](IFEN* i, VARIANT_BOOL* r) { return i->SyncReport(B(name).get(), r); });
}

bool EngineApp::LoadTable(const QString& name) const
{
    return boolCall("LoadTable", [&](IFEN* i, VARIANT_BOOL* r) { return i->LoadTable(B(name).get(), r); });
}

bool EngineApp::UnLoadTable(const QString& name) const
{
    return boolCall("UnLoadTable",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->UnLoadTable(B(name).get(), r); });
}

// Takes the same twenty settings in the same order as LoadDB, but the result is text and not a
// bool, so it needs a different test.
QString EngineApp::LoadLinkDB(const DatabaseConnection& c) const
{
    return textCall("LoadLinkDB", [&](IFEN* i, BSTR* r) {
        return i->LoadLinkDB(B(c.dbName).get(), B(c.dbType).get(), B(c.path).get(), B(c.phyPath).get(),
                             vb(c.useServerMapPath), B(c.connStr).get(), B(c.schema).get(), B(c.host).get(),
                             B(c.port).get(), B(c.uid).get(), B(c.pwd).get(), B(c.sid).get(),
                             B(c.method).get(), B(c.url).get(), B(c.encoding).get(), B(c.sslCaCert).get(),
                             B(c.sslCert).get(), B(c.sslCipherList).get(), B(c.sslKey).get(),
                             B(c.sslMode).get(), r);
    });
}

// The linked database's id goes first, followed by the twenty settings of LoadLinkDB. A setting
// added to DatabaseConnection has to be carried through LoadDB, LoadLinkDB and this call alike.
bool EngineApp::SyncLinkDB(const QString& dbId, const DatabaseConnection& c) const
{
    return boolCall("SyncLinkDB", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->SyncLinkDB(B(dbId).get(), B(c.dbName).get(), B(c.dbType).get(), B(c.path).get(),
                             B(c.phyPath).get(), vb(c.useServerMapPath), B(c.connStr).get(),
                             B(c.schema).get(), B(c.host).get(), B(c.port).get(), B(c.uid).get(),
                             B(c.pwd).get(), B(c.sid).get(), B(c.method).get(), B(c.url).get(),
                             B(c.encoding).get(), B(c.sslCaCert).get(), B(c.sslCert).get(),
                             B(c.sslCipherList).get(), B(c.sslKey).get(), B(c.sslMode).get(), r);
    });
}

bool EngineApp::UnloadLinkDB(const QString& dbId) const
{
    return boolCall("UnloadLinkDB",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->UnloadLinkDB(B(dbId).get(), r); });
}

// The name inside the linked database comes before the name in the project; the two may differ,
// and exchanging them would still compile.
bool EngineApp::LoadLinkTable(const QString& dbId, const QString& tableInLinkedDb,
                              const QString& nameInProject) const
{
    return boolCall("LoadLinkTable", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadLinkTable(B(dbId).get(), B(tableInLinkedDb).get(), B(nameInProject).get(), r);
    });
}

// LoadCustomField and ChangeCustomField take the same three texts in the same order; only the
// member called tells them apart.
bool EngineApp::LoadCustomField(const QString& table, const QString& field, const QString& sql) const
{
    return boolCall("LoadCustomField", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadCustomField(B(table).get(), B(field).get(), B(sql).get(), r);
    });
}

bool EngineApp::ChangeCustomField(const QString& table, const QString& field, const QString& sql) const
{
    return boolCall("ChangeCustomField", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->ChangeCustomField(B(table).get(), B(field).get(), B(sql).get(), r);
    });
}

// The third text is a name here, where ChangeCustomField has the sql, so the two calls are easily
// mixed up.
bool EngineApp::RenameCustomField(const QString& table, const QString& oldName, const QString& newName) const
{
    return boolCall("RenameCustomField", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->RenameCustomField(B(table).get(), B(oldName).get(), B(newName).get(), r);
    });
}

bool EngineApp::UnloadCustomField(const QString& table, const QString& field) const
{
    return boolCall("UnloadCustomField", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->UnloadCustomField(B(table).get(), B(field).get(), r);
    });
}

// copySettings goes last and through vb. LoadView has the very same arguments, so the choice
// between the two lies in the member called and not in the data.
bool EngineApp::LoadCustomView(const QString& name, const QString& sql, bool copySettings) const
{
    return boolCall("LoadCustomView", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadCustomView(B(name).get(), B(sql).get(), vb(copySettings), r);
    });
}

bool EngineApp::LoadView(const QString& name, const QString& sql, bool copySettings) const
{
    return boolCall("LoadView", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadView(B(name).get(), B(sql).get(), vb(copySettings), r);
    });
}

// Source first, then target. No sql is passed, only the two names.
bool EngineApp::ChangeCustomViewToView(const QString& source, const QString& target) const
{
    return boolCall("ChangeCustomViewToView", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->ChangeCustomViewToView(B(source).get(), B(target).get(), r);
    });
}

bool EngineApp::LoadReport(const QString& name, const QString& sourceTable) const
{
    return boolCall("LoadReport", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadReport(B(name).get(), B(sourceTable).get(), r);
    });
}

bool EngineApp::LoadChart(const QString& chart, const QString& table) const
{
    return boolCall("LoadChart", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadChart(B(chart).get(), B(table).get(), r);
    });
}

// One table is given for both charts, so this call cannot name a different table for the copy.
bool EngineApp::CopyChart(const QString& oldChart, const QString& newChart, const QString& table) const
{
    return boolCall("CopyChart", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->CopyChart(B(oldChart).get(), B(newChart).get(), B(table).get(), r);
    });
}

bool EngineApp::DeleteMasterDetail(const QString& master, const QString& detail) const
{
    return boolCall("DeleteMasterDetail", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->DeleteMasterDetail(B(master).get(), B(detail).get(), r);
    });
}

// The two flags stand side by side and have the same type, with copyMasterDetails first, so a swap
// at the call site is silent.
bool EngineApp::CopyTableSettings(const QString& source, const QString& target, bool copyMasterDetails,
                                  bool copyEvents) const
{
    return boolCall("CopyTableSettings", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->CopyTableSettings(B(source).get(), B(target).get(), vb(copyMasterDetails), vb(copyEvents),
                                    r);
    });
}

// The texts go as table and field of the source, then table and field of the target, so a copy can
// stay within one table or cross to another.
bool EngineApp::CopyFieldSettings(const QString& sourceTable, const QString& sourceField,
                                  const QString& targetTable, const QString& targetField) const
{
    return boolCall("CopyFieldSettings", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->CopyFieldSettings(B(sourceTable).get(), B(sourceField).get(), B(targetTable).get(),
                                    B(targetField).get(), r);
    });
}

EngineMenus EngineApp::MenuList() const
{
    return objectCall<EngineMenus>("MenuList", [](IFEN* i, IFENMenus** r) { return i->get_MenuList(r); });
}

// Sends the six-part address followed by the code and returns nothing; EngineProject::AddScript
// has no code argument but answers with a bool.
void EngineApp::AddCustomScript(const ScriptAddress& k, const QString& code) const
{
    run("AddCustomScript", [&](IFEN* i) {
        return i->AddCustomScript(B(k.scriptType).get(), B(k.codeType).get(), B(k.name).get(),
                                  B(k.ctrlId).get(), B(k.l1Key).get(), B(k.l2Key).get(), B(code).get());
    });
}

// Returns text and not an object; EngineProject::ScriptItem gives the object for the same address.
QString EngineApp::GetCustomScript(const ScriptAddress& k) const
{
    return textCall("GetCustomScript", [&](IFEN* i, BSTR* r) {
        return i->GetCustomScript(B(k.scriptType).get(), B(k.codeType).get(), B(k.name).get(),
                                  B(k.ctrlId).get(), B(k.l1Key).get(), B(k.l2Key).get(), r);
    });
}

bool EngineApp::AddExtension(const QString& name, const QString& templateName,
                             const QString& manifestFile) const
{
    return boolCall("AddExtension", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->AddExtension(B(name).get(), B(templateName).get(), B(manifestFile).get(), r);
    });
}

// The attribute's type is not fixed, so the value comes back as a QVariant and the caller has to
// look at its type before using it.
QVariant EngineApp::GetExtProjAtt(const QString& extension, const QString& attribute) const
{
    return variantCall("GetExtProjAtt", [&](IFEN* i, VARIANT* r) {
        return i->GetExtProjAtt(B(extension).get(), B(attribute).get(), r);
    });
}

bool EngineApp::SetExtProjAtt(const QString& extension, const QString& attribute, const QVariant& value) const
{
    // The value is converted ahead of the call and kept in a local, so the VARIANT stays valid
    // while the engine reads it.
    com::Variant converted = detail::toComVariant(value, "SetExtProjAtt");
    return boolCall("SetExtProjAtt", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->SetExtProjAtt(B(extension).get(), B(attribute).get(), converted.get(), r);
    });
}

// The extension attributes come on four levels: project, table, field and chart. Each level below
// the project adds its names between extension and attribute.
QVariant EngineApp::GetExtTblAtt(const QString& extension, const QString& table,
                                 const QString& attribute) const
{
    return variantCall("GetExtTblAtt", [&](IFEN* i, VARIANT* r) {
        return i->GetExtTblAtt(B(extension).get(), B(table).get(), B(attribute).get(), r);
    });
}

bool EngineApp::SetExtTblAtt(const QString& extension, const QString& table, const QString& attribute,
                             const QVariant& value) const
{
    com::Variant converted = detail::toComVariant(value, "SetExtTblAtt");
    return boolCall("SetExtTblAtt", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->SetExtTblAtt(B(extension).get(), B(table).get(), B(attribute).get(), converted.get(), r);
    });
}

QVariant EngineApp::GetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                                 const QString& attribute) const
{
    return variantCall("GetExtFldAtt", [&](IFEN* i, VARIANT* r) {
        return i->GetExtFldAtt(B(extension).get(), B(table).get(), B(field).get(), B(attribute).get(), r);
    });
}

bool EngineApp::SetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                             const QString& attribute, const QVariant& value) const
{
    com::Variant converted = detail::toComVariant(value, "SetExtFldAtt");
    return boolCall("SetExtFldAtt", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->SetExtFldAtt(B(extension).get(), B(table).get(), B(field).get(), B(attribute).get(),
                               converted.get(), r);
    });
}

// Same number and type of arguments as GetExtFldAtt, with a chart name in third place; a field
// name given here compiles too.
QVariant EngineApp::GetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                                   const QString& attribute) const
{
    return variantCall("GetExtChartAtt", [&](IFEN* i, VARIANT* r) {
        return i->GetExtChartAtt(B(extension).get(), B(table).get(), B(chart).get(), B(attribute).get(), r);
    });
}

bool EngineApp::SetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                               const QString& attribute, const QVariant& value) const
{
    com::Variant converted = detail::toComVariant(value, "SetExtChartAtt");
    return boolCall("SetExtChartAtt", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->SetExtChartAtt(B(extension).get(), B(table).get(), B(chart).get(), B(attribute).get(),
                                 converted.get(), r);
    });
}

// The locales come back as one text, which is neither split nor parsed here.
QString EngineApp::GetLocales() const
{
    return textCall("GetLocales", [](IFEN* i, BSTR* r) { return i->GetLocales(r); });
}

QString EngineApp::LoadLocale(const QString& id) const
{
    return textCall("LoadLocale", [&](IFEN* i, BSTR* r) { return i->LoadLocale(B(id).get(), r); });
}

// The json is passed on as it is, without a check of its syntax on this side.
bool EngineApp::SaveLocale(const QString& id, const QString& json) const
{
    return boolCall("SaveLocale",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->SaveLocale(B(id).get(), B(json).get(), r); });
}

bool EngineApp::DeleteLocale(const QString& id) const
{
    return boolCall("DeleteLocale",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->DeleteLocale(B(id).get(), r); });
}

bool EngineApp::LoadLanguagePhrasesFromFile(const QString& file) const
{
    return boolCall("LoadLanguagePhrasesFromFile", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->LoadLanguagePhrasesFromFile(B(file).get(), r);
    });
}

bool EngineApp::SaveLanguagePhrasesToFile(const QString& file) const
{
    return boolCall("SaveLanguagePhrasesToFile",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->SaveLanguagePhrasesToFile(B(file).get(), r); });
}

// max is handed over unchanged, so the meaning of 0 or a negative number is up to the engine.
int EngineApp::GetProjectCommits(const QString& file, int max) const
{
    return intCall("GetProjectCommits",
                   [&](IFEN* i, std::int32_t* r) { return i->GetProjectCommits(B(file).get(), max, r); });
}

// Takes the commit's text id, not the position used by EngineProject::CommitItem.
bool EngineApp::ResetProjectToCommit(const QString& file, const QString& commitId) const
{
    return boolCall("ResetProjectToCommit", [&](IFEN* i, VARIANT_BOOL* r) {
        return i->ResetProjectToCommit(B(file).get(), B(commitId).get(), r);
    });
}

// Returns text, while the pull, push and sync calls return a bool, so its result needs another
// kind of test.
QString EngineApp::FetchProjectFromGit(const QString& file) const
{
    return textCall("FetchProjectFromGit",
                    [&](IFEN* i, BSTR* r) { return i->FetchProjectFromGit(B(file).get(), r); });
}

bool EngineApp::PullProjectFromGit(const QString& file) const
{
    return boolCall("PullProjectFromGit",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->PullProjectFromGit(B(file).get(), r); });
}

bool EngineApp::PushProjectToGit(const QString& file) const
{
    return boolCall("PushProjectToGit",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->PushProjectToGit(B(file).get(), r); });
}

bool EngineApp::SyncProjectToGit(const QString& file) const
{
    return boolCall("SyncProjectToGit",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->SyncProjectToGit(B(file).get(), r); });
}

// GenCheck answers yes or no and GenScript gives a text. Neither takes arguments, so both depend
// on what the engine already holds.
bool EngineApp::GenCheck() const
{
    return boolCall("GenCheck", [](IFEN* i, VARIANT_BOOL* r) { return i->GenCheck(r); });
}

QString EngineApp::GenScript() const
{
    return textCall("GenScript", [](IFEN* i, BSTR* r) { return i->GenScript(r); });
}

bool EngineApp::JsonToFile(const QString& path) const
{
    return boolCall("JsonToFile", [&](IFEN* i, VARIANT_BOOL* r) { return i->JsonToFile(B(path).get(), r); });
}

// Differs from JsonToFile only in the member called; both want a target path and answer with a
// bool.
bool EngineApp::ProjJsonToFile(const QString& path) const
{
    return boolCall("ProjJsonToFile",
                    [&](IFEN* i, VARIANT_BOOL* r) { return i->ProjJsonToFile(B(path).get(), r); });
}

} // namespace qelvo20::client
