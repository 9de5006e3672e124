/*
 * Gives C++ callers typed calls on the engine's COM interfaces, one handle class per interface. A
 * named getter or setter passes its own name and a member pointer to a read or write helper. That
 * helper fetches the interface through require, makes the call with a result variable of the right
 * kind, hands the HRESULT to check and only then converts the result. The setting members are not
 * written by hand: each settings class defines PROP, includes its catalogue list and undefines
 * PROP again. The handles hold no state besides their COM pointer, so members that change the
 * engine are const too, and "current" items belong to the engine object that the copies share.
 */
#pragma once
// The project engine for the main program: small value types over the engine's interfaces that
// convert BSTR <-> QString and VARIANT <-> QVariant, turn a failing HRESULT into an EngineError
// (with the code and the engine's error text) and give a null object where the engine gives nil.
//
//     ComEngineFactory factory;                      // joins this thread to the COM runtime
//     EngineApp fen = factory.create();              // FEN by class id; throws EngineError
//     fen.AddProj("Shop");
//     EngineProject project = fen.Project();         // read again after AddProj, DeleteProj, Load
//     if (!fen.Load(file, true))
//         showError(project.ProjErr());              // domain failures are text, not exceptions
//     EngineTable table = fen.Project().DB().TableItem("Orders");
//     if (table)                                     // nil: null object, no exception
//         table.setTblCaption("Orders");
//     QVariant v = table.GetV("TblCaption");         // any catalogue name; unknown names read empty
//
// The objects are handles: copying one shares the engine object, and a handle keeps it alive. Every
// catalogue setting has a typed getter named as in the catalogue and a setter "set" + name; the
// members of the engine keep their names. Calling a member of a null handle throws EngineError
// (E_POINTER). raw() gives the interface for anything not wrapped here.

#include "objectreading.h"
#include "qelvo20_tlb.h"

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <utility>

namespace qelvo20::client {

// A call the engine failed (a failing HRESULT): the code and the engine's error text.
class EngineError : public std::runtime_error
{
public:
    // The std::runtime_error base lets a general std::exception handler catch this as well, while
    // a handler for EngineError can branch on the code and show the message.
    EngineError(HRESULT code, const QString& message);
    // A failure of the caller's own (code E_FAIL), e.g. "no engine installed".
    explicit EngineError(const QString& message) : EngineError(E_FAIL, message) {}
    // E_POINTER can come from require, before the engine is reached, so this code alone does not
    // prove that the engine returned it.
    HRESULT code() const { return m_code; }
    QString message() const { return m_message; }

private:
    HRESULT m_code;
    // Kept as a QString beside the base class because what() gives narrow characters, while the
    // engine's text is Unicode.
    QString m_message;
};

// Throws EngineError for a failing HRESULT; the message is the error info the engine left on this
// thread, else the member's name and the code.
void check(HRESULT hr, const char* member);

namespace detail {

// The engine's value conversions; a value that does not convert throws EngineError.
QVariant toQVariant(const VARIANT& value, const char* member);
// The result is returned by value; the caller has to hold it in a local until the engine call is
// over, as SetV does.
com::Variant toComVariant(const QVariant& value, const char* member);

} // namespace detail

template <typename I> class EngineObject
{
public:
    using Interface = I;

    // Makes a null handle: it tests false and may be copied and compared, but a call through the
    // helpers throws in require.
    EngineObject() = default;
    // Explicit, so that a bare ComPtr does not turn into a handle unnoticed. The pointer is taken
    // by value and moved, so a caller that moves its own in passes its reference on. Derived
    // classes inherit this constructor through their using line, and objectCall relies on that.
    explicit EngineObject(com::ComPtr<I> object) : m_object(std::move(object)) {}

    bool isNull() const { return !m_object; }
    // Explicit, so a handle works in a condition but does not slip into arithmetic or into a
    // comparison of two unrelated handle types as a bool.
    explicit operator bool() const { return bool(m_object); }
    // A borrowed pointer: it adds no reference and is valid only while a handle or ComPtr holds
    // the object. For a null handle it gives null instead of throwing as require does.
    I* raw() const { return m_object.get(); }
    // The reference is to the handle's own member and ends with the handle, so copy the ComPtr
    // when the handle is a temporary.
    const com::ComPtr<I>& pointer() const { return m_object; }

    // Compares the held pointers, not the settings behind them. Being a friend inside the
    // template, it is found for derived handles too, but handles of two different interfaces do
    // not compare.
    friend bool operator==(const EngineObject& a, const EngineObject& b) { return a.m_object == b.m_object; }

protected:
    // The gate in front of the engine: the helpers take the interface from here, so a null handle
    // ends in an exception and not in a call through a null pointer.
    I* require(const char* member) const
    {
        // The member name goes into the text, so GetV on a null handle reads "GetV was called on
        // an engine object that is nil."
        if (!m_object)
            throw EngineError(
                E_POINTER,
                QStringLiteral("%1 was called on an engine object that is nil.").arg(QLatin1String(member)));
        return m_object.get();
    }

    // Runs one call: f(interface, result pointer) with a result of the given kind.
    template <typename F> void run(const char* member, F&& f) const { check(f(require(member)), member); }
    // f receives the interface and the address of the result. require is evaluated as an argument
    // of f, so for a null handle f is not entered at all.
    template <typename F> bool boolCall(const char* member, F&& f) const
    {
        // Starts as false so that a call which succeeds without writing its result still gives a
        // defined answer.
        VARIANT_BOOL result = VARIANT_FALSE;
        // check throws for a failing HRESULT before the result is looked at, so an output left by
        // a failed call is not used.
        check(f(require(member), &result), member);
        // VARIANT_BOOL is a 16-bit integer whose true is -1. Comparing with VARIANT_FALSE accepts
        // 1 as well as -1; comparing with VARIANT_TRUE would read 1 as false.
        return result != VARIANT_FALSE;
    }
    template <typename F> QString textCall(const char* member, F&& f) const
    {
        // By the COM rules the caller owns a returned string. The BStr local takes it over, so it
        // is released after the copy to QString and also when check throws.
        com::BStr result;
        check(f(require(member), result.out()), member);
        return result.toQString();
    }
    template <typename F> int intCall(const char* member, F&& f) const
    {
        // The interface uses a fixed 32-bit integer; zero is the answer if a successful call
        // leaves the result unwritten.
        std::int32_t result = 0;
        check(f(require(member), &result), member);
        return result;
    }
    template <typename F> QVariant variantCall(const char* member, F&& f) const
    {
        com::Variant result;
        check(f(require(member), result.out()), member);
        // The conversion can throw EngineError too, so a call that the engine reports as
        // successful may still end in an exception when its value has no QVariant form.
        return detail::toQVariant(result.get(), member);
    }
    // W is a handle class: it supplies the Interface type for the result pointer and the
    // constructor that takes it.
    template <typename W, typename F> W objectCall(const char* member, F&& f) const
    {
        // The engine returns an object with a reference already counted for the caller; the ComPtr
        // takes that reference and drops it if check throws.
        com::ComPtr<typename W::Interface> result;
        check(f(require(member), result.put()), member);
        // A successful call with a null result passes here unchanged and becomes a null W, which
        // is how nil reaches the caller without an exception. The move hands the reference on
        // without counting it again.
        return W(std::move(result));
    }

    // The typed catalogue settings.
    QString readText(const char* member, HRESULT (I::*getter)(BSTR*)) const
    {
        // The lambda turns a pointer to an interface method into the (interface, result) form that
        // textCall expects. The call through the member pointer is still virtual, so it reaches
        // the engine's implementation.
        return textCall(member, [getter](I* i, BSTR* r) { return (i->*getter)(r); });
    }
    void writeText(const char* member, HRESULT (I::*setter)(BSTR), const QString& value) const
    {
        // The engine only borrows an input BSTR, so the caller has to own it for the whole call.
        // This local does that and frees it afterwards.
        const com::BStr text(value);
        // Capturing by reference is fine because run calls the lambda before it returns, while
        // text and setter still exist.
        run(member, [&](I* i) { return (i->*setter)(text.get()); });
    }
    int readInteger(const char* member, HRESULT (I::*getter)(std::int32_t*)) const
    {
        return intCall(member, [getter](I* i, std::int32_t* r) { return (i->*getter)(r); });
    }
    void writeInteger(const char* member, HRESULT (I::*setter)(std::int32_t), int value) const
    {
        run(member, [&](I* i) { return (i->*setter)(value); });
    }
    // Int64 settings cross the interface as a double. A double holds whole numbers exactly up to
    // 2^53, 9007199254740992.
    qint64 readWhole(const char* member, HRESULT (I::*getter)(double*)) const
    {
        double result = 0;
        check((require(member)->*getter)(&result), member);
        // The cast cuts off a fraction toward zero: 2.9 would come back as 2.
        return qint64(result);
    }
    void writeWhole(const char* member, HRESULT (I::*setter)(double), qint64 value) const
    {
        // The counterpart of readWhole, with the same exact range: 5000000000 is beyond 32 bits
        // but passes unchanged, while 9007199254740993 is rounded to 9007199254740992.
        run(member, [&](I* i) { return (i->*setter)(double(value)); });
    }
    bool readFlag(const char* member, HRESULT (I::*getter)(VARIANT_BOOL*)) const
    {
        return boolCall(member, [getter](I* i, VARIANT_BOOL* r) { return (i->*getter)(r); });
    }
    void writeFlag(const char* member, HRESULT (I::*setter)(VARIANT_BOOL), bool value) const
    {
        // A plain cast of true would give 1, whereas the COM form of true is -1, hence the
        // conversion before the call.
        run(member, [&](I* i) { return (i->*setter)(toVariantBool(value)); });
    }

private:
    // Private, so that derived classes get at the interface through require, with its null check,
    // or visibly through raw() or pointer().
    com::ComPtr<I> m_object;
};

// Settings by name (the objects that have GetV/SetV): an unknown name reads as an invalid QVariant;
// SetV gives false when the value does not suit the setting.
template <typename I> class EngineSettingsObject : public EngineObject<I>
{
public:
    using EngineObject<I>::EngineObject;

    QVariant GetV(const QString& name) const
    {
        const com::BStr text(name);
        // The base class depends on the template parameter, so its members are looked up only when
        // written with this->; without it the name would not be found.
        return this->variantCall("GetV", [&](I* i, VARIANT* r) { return i->GetV(text.get(), r); });
    }
    // Has three outcomes: true when the setting took the value, false when the value does not suit
    // it, and an EngineError when the value cannot become a VARIANT or the call itself fails.
    bool SetV(const QString& name, const QVariant& value) const
    {
        const com::BStr text(name);
        // Converted before the call, so a value that cannot be carried throws here and the setting
        // is not touched.
        com::Variant converted = detail::toComVariant(value, "SetV");
        return this->boolCall("SetV",
                              [&](I* i, VARIANT_BOOL* r) { return i->SetV(text.get(), converted.get(), r); });
    }
};

// One catalogue line as a getter and a setter of the handle's interface I.
#define QELVO20_CLIENT_String(I, name)                                                                       \
    QString name() const                                                                                     \
    {                                                                                                        \
        return readText(#name, &I::get_##name);                                                              \
    }                                                                                                        \
    void set##name(const QString& value) const                                                               \
    {                                                                                                        \
        writeText(#name, &I::put_##name, value);                                                             \
    }
// The catalogue name is used three times: as text for error messages, in get_ and put_ to pick the
// interface methods, and as the C++ member name. A name without both methods in the interface does
// not compile. The unqualified helper calls work because the classes using the macro are not
// templates.
#define QELVO20_CLIENT_Integer(I, name)                                                                      \
    int name() const                                                                                         \
    {                                                                                                        \
        return readInteger(#name, &I::get_##name);                                                           \
    }                                                                                                        \
    void set##name(int value) const                                                                          \
    {                                                                                                        \
        writeInteger(#name, &I::put_##name, value);                                                          \
    }
// Callers see qint64, but the interface methods must take and give double; a get_ or put_ with
// another type does not match readWhole or writeWhole and fails to compile.
#define QELVO20_CLIENT_Int64(I, name)                                                                        \
    qint64 name() const                                                                                      \
    {                                                                                                        \
        return readWhole(#name, &I::get_##name);                                                             \
    }                                                                                                        \
    void set##name(qint64 value) const                                                                       \
    {                                                                                                        \
        writeWhole(#name, &I::put_##name, value);                                                            \
    }
// Callers see bool and the interface sees VARIANT_BOOL; readFlag and writeFlag do the change in
// each direction.
#define QELVO20_CLIENT_Boolean(I, name)                                                                      \
    bool name() const                                                                                        \
    {                                                                                                        \
        return readFlag(#name, &I::get_##name);                                                              \
    }                                                                                                        \
    void set##name(bool value) const                                                                         \
    {                                                                                                        \
        writeFlag(#name, &I::put_##name, value);                                                             \
    }

// ---------------------------------------------------------------- small objects

class EngineCommitItem : public EngineSettingsObject<IFENCommitItem>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
// The type column selects the macro by pasting, so a line of type Int64 expands through
// QELVO20_CLIENT_Int64, and a new type word needs a macro of its own. The default and the flags
// are ignored here. PROP is undefined after the include so that the next class can define it with
// its own interface.
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENCommitItem, name)
#include "catalogue_commit.def"
#undef PROP
};

// One script, as ScriptItem of the project returns it for a six-part ScriptAddress.
class EngineCustomScript : public EngineSettingsObject<IFENCustomScript>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENCustomScript, name)
#include "catalogue_customscript.def"
#undef PROP
};

class EngineDashboard : public EngineSettingsObject<IFENDashboard>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENDashboard, name)
#include "catalogue_dashboard.def"
#undef PROP
};

class EngineControlItem : public EngineSettingsObject<IFEControlItem>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFEControlItem, name)
#include "catalogue_controlitem.def"
#undef PROP
};

// A plain collection without GetV and SetV, hence the EngineObject base. Charts, tables and the
// project each hand one out through ControlList.
class EngineControlItems : public EngineObject<IFEControlItems>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    // By position (int) or item id (text).
    EngineControlItem Item(const QVariant& key) const;
};

class EngineExtension : public EngineSettingsObject<IFENExtension>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENExtension, name)
#include "catalogue_extension.def"
#undef PROP
};

class EngineExtensions : public EngineObject<IFENExtensions>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    // The key is the package text; unlike the control items there is no access by position here.
    EngineExtension Item(const QString& package) const;
    bool ExtensionExist(const QString& package) const;
};

class EngineMenu : public EngineSettingsObject<IFENMenu>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENMenu, name)
#include "catalogue_menu.def"
#undef PROP
};

class EngineMenus : public EngineObject<IFENMenus>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    // Takes a position, while DeleteMenu below takes a menu id. Both are int, so the compiler does
    // not notice a mix-up.
    EngineMenu Item(int position) const;
    bool DeleteMenu(int id) const;
};

class EngineMasterDetail : public EngineSettingsObject<IFENMasterDetail>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
    // The two field names go in as a pair; MasterField and DetailField read the sides back
    // separately by position.
    bool AddRelation(const QString& masterField, const QString& detailField) const;
    int FieldCount() const;
    QString MasterField(int position) const;
    QString DetailField(int position) const;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENMasterDetail, name)
#include "catalogue_masterdetail.def"
#undef PROP
};

// Phrases are addressed by language first, then by the names down to the object, then by
// attribute. There are five kinds, for tables, fields, charts, menus and the project, and each has
// Get, Set, Has and Reset.
class EngineLanguage : public EngineObject<IFENLanguage>
{
public:
    using EngineObject::EngineObject;
    QString GetTablePhrase(const QString& lang, const QString& table, const QString& attribute) const;
    void SetTablePhrase(const QString& lang, const QString& table, const QString& attribute,
                        const QString& phrase) const;
    QString GetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                           const QString& attribute) const;
    void SetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                        const QString& attribute, const QString& phrase) const;
    QString GetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                           const QString& attribute) const;
    void SetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                        const QString& attribute, const QString& phrase) const;
    // A menu is addressed by its id, not by its position in the menu collection.
    QString GetMenuPhrase(const QString& lang, int menuId, const QString& attribute) const;
    void SetMenuPhrase(const QString& lang, int menuId, const QString& attribute,
                       const QString& phrase) const;
    QString GetProjectPhrase(const QString& lang, const QString& attribute) const;
    void SetProjectPhrase(const QString& lang, const QString& attribute, const QString& phrase) const;
    // The Has members take only the attribute, so the question is not about a particular language
    // or object.
    bool HasTablePhrase(const QString& attribute) const;
    bool HasFieldPhrase(const QString& attribute) const;
    bool HasChartPhrase(const QString& attribute) const;
    bool HasMenuPhrase(const QString& attribute) const;
    bool HasProjectPhrase(const QString& attribute) const;
    // Takes neither a language nor a table, so a call cannot be narrowed to one of them; to change
    // a single phrase use SetTablePhrase.
    void ResetTablePhrase(const QString& attribute) const;
    void ResetFieldPhrase(const QString& attribute) const;
    void ResetChartPhrase(const QString& attribute) const;
    void ResetMenuPhrase(const QString& attribute) const;
    void ResetProjectPhrase(const QString& attribute) const;
};

// ---------------------------------------------------------------- fields, charts, tables

class EngineField : public EngineSettingsObject<IFENField>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENField, name)
#include "catalogue_field.def"
#undef PROP
};

class EngineFields : public EngineObject<IFENFields>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    // Positions run from 1 to Count, so three fields are Seq(1), Seq(2) and Seq(3). A position can
    // give nil, so test the handle before using it.
    EngineField Seq(int position) const;
    // By position (int) or name (text); the current field stays.
    EngineField Item(const QVariant& key) const;
    // Moves the current field that curName reports. That state is in the engine's collection, so
    // other handles to the same collection see the change.
    bool SetItem(const QString& name) const;
    QString curName() const;
    bool FieldExist(const QString& name) const;
};

class EngineChart : public EngineSettingsObject<IFENChart>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
    EngineControlItems ControlList() const;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENChart, name)
#include "catalogue_chart.def"
#undef PROP
};

// Differs from the field and table collections: there is no SetItem, and Item itself moves the
// current chart. Looking a chart up just to read it therefore changes curName.
class EngineCharts : public EngineObject<IFENCharts>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    EngineChart Seq(int position) const;
    // Makes the chart found the current one.
    EngineChart Item(const QVariant& key) const;
    QString curName() const;
    // Needs the table name as well, even though the collection is reached from a table; Change
    // below does the same.
    bool Delete(const QString& table, const QString& chart) const;
    bool Change(const QString& table, const QString& oldName, const QString& newName) const;
    bool ChartExist(const QString& name) const;
};

class EngineTable : public EngineSettingsObject<IFENTable>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
    EngineFields Fields() const;
    EngineCharts Charts() const;
    EngineControlItems ControlList() const;
    int DashboardCount() const;
    EngineDashboard DashboardItem(int position) const;
    // Reports only success; the new dashboard has to be fetched with DashboardItem, which goes by
    // position and not by name.
    bool AddDashboard(const QString& name, const QString& type, const QString& table, const QString& chart,
                      int width, int height) const;
    bool DeleteDashboard(int position) const;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENTable, name)
#include "catalogue_table.def"
#undef PROP
};

class EngineTables : public EngineObject<IFENTables>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    // Counts from 1 to Count like the fields, and may give nil for a position.
    EngineTable Seq(int position) const;
    // By position (int) or name (text); the current table stays.
    EngineTable Item(const QVariant& key) const;
    // The explicit way to change the current table; Item finds a table without this side effect.
    bool SetItem(const QString& name) const;
    QString curName() const;
    bool Change(const QString& oldName, const QString& newName) const;
    bool Delete(const QString& name) const;
    // Chosen settings of the objects and their fields in one call (objectreading.h); nullopt when the
    // engine does not offer it, so that the caller reads them one by one.
    std::optional<QList<ObjectReading>> ReadObjects(const ObjectReadingRequest& request) const;
};

// ---------------------------------------------------------------- databases and project

class EngineDatabase : public EngineSettingsObject<IFENDatabase>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
    EngineTables Tables() const;
    // By position (int) or name (text), without making the object current.
    EngineTable TableItem(const QVariant& key) const;
    // Reaches a table by position directly from the database, without taking a Tables handle
    // first.
    EngineTable TableSeq(int position) const;
    int TableCount() const;
    bool TableLoaded(const QString& name) const;
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENDatabase, name)
#include "catalogue_database.def"
#undef PROP
};

class EngineDatabases : public EngineObject<IFENDatabases>
{
public:
    using EngineObject::EngineObject;
    int Count() const;
    EngineDatabase Seq(int position) const;
    // By position (int) or DBID (text).
    EngineDatabase Item(const QVariant& key) const;
};

// The six keys of a custom script.
struct ScriptAddress
{
    // All six are QStrings, so swapped values compile. Fill them by name, and keep the declaration
    // order, since a brace-initialised address is filled by position.
    QString scriptType;
    QString codeType;
    QString name;
    QString ctrlId;
    QString l1Key;
    QString l2Key;
};

// The fifteen values of a menu item (AddMenu, ChangeMenu).
struct MenuValues
{
    int id = 0;
    QString text;
    // Not 0 like the default id, so an item left at its defaults does not name itself as its
    // parent.
    int parentId = -1;
    bool group = false;
    QString source;
    QString extUrl;
    int anonymous = 8;
    QString security;
    QString url;
    // This and show start as true, the other two flags as false. A caller that sets only a few
    // members sends these defaults along.
    bool customUrl = true;
    int level = 0;
    bool show = true;
    int displayOrder = 0;
    QString iconClass;
    bool navbar = false;
};

class EngineProject : public EngineSettingsObject<IFENProject>
{
public:
    using EngineSettingsObject::EngineSettingsObject;
    // Nil until a schema is loaded.
    EngineDatabase DB() const;
    EngineDatabases LINKDBS() const;
    EngineLanguage Language() const;
    EngineExtensions Extensions() const;
    EngineControlItems ControlList() const;
    EngineCommitItem CommitItem(int position) const;
    int CommitCount() const;

    int MasterDetailCount() const;
    EngineMasterDetail MasterDetailSeq(int position) const;
    // Finds a pair by the names of its two tables, where MasterDetailSeq goes by position.
    EngineMasterDetail MasterDetailItem(const QString& master, const QString& detail) const;
    bool AddMasterDetail(const QString& master, const QString& detail) const;
    bool DeleteMasterDetail(const QString& master, const QString& detail) const;
    void CheckMasterDetailSequence() const;

    int MenuCount() const;
    EngineMenu MenuItem(int position) const;
    // Tests an id, while MenuItem above takes a position; the two numbers are not interchangeable.
    bool MenuHasId(int id) const;
    bool AddMenu(const MenuValues& values) const;
    // The struct has no mark for "leave as is", so members not filled in are handed over with
    // their defaults. To change one value, copy the others from the existing item first.
    bool ChangeMenu(const MenuValues& values) const;

    bool ScriptExist(const ScriptAddress& key) const;
    EngineCustomScript ScriptItem(const ScriptAddress& key) const;
    // Takes the address alone, without code. AddCustomScript of the application object takes the
    // address and the code together.
    bool AddScript(const ScriptAddress& key) const;
    bool DeleteScript(const ScriptAddress& key) const;

#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFENProject, name)
#include "catalogue_project.def"
#undef PROP
};

// The connection values of LoadDB, LoadLinkDB and SyncLinkDB (and, without the first ones,
// LoadDatabaseNames).
struct DatabaseConnection
{
    QString dbName;
    QString dbType;
    QString path;
    QString phyPath;
    // The only member that needs an initialiser: a QString starts empty by itself, but a bool
    // would be left undefined in a default-initialised struct.
    bool useServerMapPath = false;
    QString connStr;
    QString schema;
    QString host;
    QString port;
    QString uid;
    QString pwd;
    QString sid;
    QString method;
    QString url;
    QString encoding;
    QString sslCaCert;
    QString sslCert;
    QString sslCipherList;
    QString sslKey;
    QString sslMode;
};

// The application object FEN.
class EngineApp : public EngineSettingsObject<IFEN>
{
public:
    using EngineSettingsObject::EngineSettingsObject;

    // Project life cycle; AddProj, DeleteProj and a successful Load replace the project object.
    EngineProject Project() const;
    bool ProjInit() const;
    // A project handle taken before this call keeps the replaced object alive and goes on
    // referring to it, and so do table and field handles reached through it. Take them all again
    // from Project().
    void AddProj(const QString& name) const;
    void DeleteProj() const;
    bool Load(const QString& file, bool sync) const;
    bool Save(const QString& file) const;
    bool SaveDefault() const;
    bool IsDirty() const;
    bool ImportReportProj(const QString& file) const;

    // An int is enough even in a 64-bit process, because Windows window handles have only 32
    // significant bits; widen the value with sign extension to get an HWND back.
    int hwnd() const;
    // The lower-case h follows the rule "set" + member name.
    void sethwnd(int handle) const;
    void BringToFront() const;
    bool Cancelled() const;
    void setCancelled(bool cancelled) const;
    QString ProjErr() const;
    QString ProjErrDb() const;

    int DBCnt() const;
    bool LoadDB(const DatabaseConnection& connection) const;
    void UnLoadDB() const;
    // Names separated by CRLF.
    QString LoadDatabaseNames(const DatabaseConnection& connection) const;
    int CheckDB() const;
    bool SynchronizeDB(bool checkLinkDb) const;
    int CheckTable(const QString& name) const;
    bool SyncTable(const QString& name) const;
    bool SyncLinkTable(const QString& name) const;
    bool SyncCustom(const QString& name) const;
    bool SyncReport(const QString& name) const;
    bool LoadTable(const QString& name) const;
    bool UnLoadTable(const QString& name) const;
    // The new DBID; empty on failure.
    QString LoadLinkDB(const DatabaseConnection& connection) const;
    // Needs the DBID that LoadLinkDB returned and the connection values as well, so the caller has
    // to keep or rebuild both.
    bool SyncLinkDB(const QString& dbId, const DatabaseConnection& connection) const;
    bool UnloadLinkDB(const QString& dbId) const;
    bool LoadLinkTable(const QString& dbId, const QString& tableInLinkedDb,
                       const QString& nameInProject) const;

    bool LoadCustomField(const QString& table, const QString& field, const QString& sql) const;
    // Replaces the SQL under an unchanged name; a new name goes through RenameCustomField instead.
    bool ChangeCustomField(const QString& table, const QString& field, const QString& sql) const;
    bool RenameCustomField(const QString& table, const QString& oldName, const QString& newName) const;
    bool UnloadCustomField(const QString& table, const QString& field) const;
    bool LoadCustomView(const QString& name, const QString& sql, bool copySettings) const;
    bool LoadView(const QString& name, const QString& sql, bool copySettings) const;
    bool ChangeCustomViewToView(const QString& source, const QString& target) const;
    bool LoadReport(const QString& name, const QString& sourceTable) const;
    bool LoadChart(const QString& chart, const QString& table) const;
    bool CopyChart(const QString& oldChart, const QString& newChart, const QString& table) const;
    bool DeleteMasterDetail(const QString& master, const QString& detail) const;
    bool CopyTableSettings(const QString& source, const QString& target, bool copyMasterDetails,
                           bool copyEvents) const;
    bool CopyFieldSettings(const QString& sourceTable, const QString& sourceField, const QString& targetTable,
                           const QString& targetField) const;
    EngineMenus MenuList() const;

    // Returns nothing, so an EngineError is the only sign of failure the caller gets;
    // GetCustomScript with the same address reads the code back.
    void AddCustomScript(const ScriptAddress& key, const QString& code) const;
    QString GetCustomScript(const ScriptAddress& key) const;

    bool AddExtension(const QString& name, const QString& templateName, const QString& manifestFile) const;
    // Extension attributes; an invalid QVariant is "not set".
    QVariant GetExtProjAtt(const QString& extension, const QString& attribute) const;
    // The attribute pairs differ only in how far they narrow the target: the project here, then a
    // table, a field of a table and a chart of a table.
    bool SetExtProjAtt(const QString& extension, const QString& attribute, const QVariant& value) const;
    QVariant GetExtTblAtt(const QString& extension, const QString& table, const QString& attribute) const;
    bool SetExtTblAtt(const QString& extension, const QString& table, const QString& attribute,
                      const QVariant& value) const;
    QVariant GetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                          const QString& attribute) const;
    bool SetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                      const QString& attribute, const QVariant& value) const;
    QVariant GetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                            const QString& attribute) const;
    bool SetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                        const QString& attribute, const QVariant& value) const;

    QString GetLocales() const;
    QString LoadLocale(const QString& id) const;
    bool SaveLocale(const QString& id, const QString& json) const;
    bool DeleteLocale(const QString& id) const;
    bool LoadLanguagePhrasesFromFile(const QString& file) const;
    bool SaveLanguagePhrasesToFile(const QString& file) const;

    int GetProjectCommits(const QString& file, int max) const;
    bool ResetProjectToCommit(const QString& file, const QString& commitId) const;
    // Gives text where the pull, push and sync members give a bool, so its result cannot be tested
    // as success in the same way.
    QString FetchProjectFromGit(const QString& file) const;
    bool PullProjectFromGit(const QString& file) const;
    bool PushProjectToGit(const QString& file) const;
    bool SyncProjectToGit(const QString& file) const;

    bool GenCheck() const;
    QString GenScript() const;
    bool JsonToFile(const QString& path) const;
    bool ProjJsonToFile(const QString& path) const;

    // Project variables, typed.
#define PROP(name, type, def, flags) QELVO20_CLIENT_##type(IFEN, name)
#include "catalogue_projectvariable.def"
#undef PROP
};

#undef QELVO20_CLIENT_String
#undef QELVO20_CLIENT_Integer
#undef QELVO20_CLIENT_Int64
#undef QELVO20_CLIENT_Boolean

} // namespace qelvo20::client
