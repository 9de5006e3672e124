// The project and what hangs off it besides the objects of its database: the database objects
// themselves, linked databases, relationships, menu, scripts, extensions, phrases, history entries
// and output file lists.

#include "wrappers.h"

#include <algorithm>

namespace qelvo20::server {

namespace {

using qelvo::ScriptKey;

// Tells whether the very same object is in the list, by a linear search. Comparing shared_ptr
// values compares addresses, so an equal but separate object does not count. The anchors below
// rely on this: they own the item they look for, so its address cannot be reused by a later object
// while the check exists. The callers in this file exclude null before they build such a check.
template <typename T> bool holds(const std::vector<std::shared_ptr<T>>& items, const std::shared_ptr<T>& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Fills the key by position, so the order of the arguments must match the member order of
// ScriptKey. All the script methods build their keys here, which keeps lookup, adding and deleting
// in agreement.
ScriptKey scriptKey(BSTR scriptType, BSTR codeType, BSTR name, BSTR ctrlId, BSTR l1Key, BSTR l2Key)
{
    return {text(scriptType), text(codeType), text(name), text(ctrlId), text(l1Key), text(l2Key)};
}

// Joins the parts of the key for messages. Empty parts keep their separator, so the parts A, empty
// and C read "A, , C". A comma inside a part is not escaped, so the text cannot be split back into
// a key.
QString scriptText(const ScriptKey& key)
{
    return key.parts().join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- small objects

class CommitItemWrapper final : public ObjectWrapper<CommitItemWrapper, IFENCommitItem, qelvo::FENCommitItem>
{
public:
    using ObjectWrapper::ObjectWrapper;
// Each catalogue entry expands to the accessors for its type, and def and flags are ignored. PROP
// must be undefined after the include, because the next class defines it again with another
// enumeration, and redefining a macro with a different body is an error.
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::CommitProp::name)
#include "catalogue_commit.def"
#undef PROP
};

class CustomScriptWrapper final
    : public ObjectWrapper<CustomScriptWrapper, IFENCustomScript, qelvo::FENCustomScript>
{
public:
    using ObjectWrapper::ObjectWrapper;
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::CustomScriptProp::name)
#include "catalogue_customscript.def"
#undef PROP
};

class ControlItemWrapper final
    : public ObjectWrapper<ControlItemWrapper, IFEControlItem, qelvo::FEControlItem>
{
public:
    using ObjectWrapper::ObjectWrapper;
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::ControlItemProp::name)
#include "catalogue_controlitem.def"
#undef PROP
};

// Wraps a collection, so it derives from Wrapper and keeps the collection itself, where the single
// objects use ObjectWrapper and a catalogue. It has no anchor of its own but uses the one it is
// given, which then serves as the parent for the items it hands out.
class ControlItemsWrapper final : public Wrapper<ControlItemsWrapper, IFEControlItems>
{
public:
    // The items must not be null, because the methods below dereference them without a test.
    // wrapControlItems filters null out before it creates this wrapper.
    ControlItemsWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FEControlItems> items)
        : Wrapper(std::move(state), std::move(anchor)), m_items(std::move(items))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_items->Count(); });
    }
    HRESULT Item(VARIANT Index, IFEControlItem** value) override
    {
        // The lambda captures by reference, so it may use Index and this object during the call
        // but must not be kept beyond it.
        return get(value, [&] {
            const auto item = m_items->Item(keyFromComVariant(Index));
            // Declaring the result as an interface pointer gives the lambda one return type for
            // both outcomes. When nothing is found it stays empty, and that empty pointer is what
            // goes to get.
            com::ComPtr<IFEControlItem> result;
            if (item)
                result = ControlItemWrapper::create(
                    state(), memberAnchor(anchor(), item, QStringLiteral("output file")), item);
            return result;
        });
    }

private:
    // Shared ownership keeps the collection in memory for as long as a client holds this wrapper,
    // even if the engine has let go of it.
    std::shared_ptr<qelvo::FEControlItems> m_items;
};

class ExtensionWrapper final : public ObjectWrapper<ExtensionWrapper, IFENExtension, qelvo::FENExtension>
{
public:
    using ObjectWrapper::ObjectWrapper;
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::ExtensionProp::name)
#include "catalogue_extension.def"
#undef PROP
};

class ExtensionsWrapper final : public Wrapper<ExtensionsWrapper, IFENExtensions>
{
public:
    ExtensionsWrapper(EngineStatePtr state, AnchorPtr anchor,
                      std::shared_ptr<qelvo::FENExtensions> extensions)
        : Wrapper(std::move(state), std::move(anchor)), m_extensions(std::move(extensions))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_extensions->Count(); });
    }
    // Items are found by package name alone; there is no lookup by position as in the other
    // collections. An unknown name leaves the result empty.
    HRESULT Item(BSTR Package, IFENExtension** value) override
    {
        return get(value, [&] {
            const auto extension = m_extensions->Item(text(Package));
            com::ComPtr<IFENExtension> result;
            if (extension)
                result = ExtensionWrapper::create(
                    state(), memberAnchor(anchor(), extension, QStringLiteral("extension")), extension);
            return result;
        });
    }
    // Answers from the collection directly, without creating a wrapper and anchor as Item does.
    HRESULT ExtensionExist(BSTR Package, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_extensions->ExtensionExist(text(Package)); });
    }

private:
    std::shared_ptr<qelvo::FENExtensions> m_extensions;
};

class MenuWrapper final : public ObjectWrapper<MenuWrapper, IFENMenu, qelvo::FENMenu>
{
public:
    using ObjectWrapper::ObjectWrapper;
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::MenuProp::name)
#include "catalogue_menu.def"
#undef PROP
};

class MenusWrapper final : public Wrapper<MenusWrapper, IFENMenus>
{
public:
    MenusWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FENMenus> menus)
        : Wrapper(std::move(state), std::move(anchor)), m_menus(std::move(menus))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_menus->Count(); });
    }
    // Index is a position in the list, whereas DeleteMenu takes the menu's own id. With the ids
    // 10, 20 and 30, DeleteMenu(20) names the middle menu, while 20 passed here would be far
    // outside the list. The collection is passed along because the new anchor looks the menu up in
    // it.
    HRESULT Item(std::int32_t Index, IFENMenu** value) override
    {
        return get(value, [&] { return wrapMenu(state(), anchor(), m_menus, m_menus->Item(Index)); });
    }
    HRESULT DeleteMenu(std::int32_t Id, VARIANT_BOOL* value) override
    {
        // The failure text is an ordinary argument, so it is built before the deletion runs, also
        // when the deletion then succeeds. It therefore may use the arguments but nothing that the
        // operation produces.
        return work(value, QStringLiteral("There is no menu item with the id %1.").arg(Id),
                    [&] { return m_menus->DeleteMenu(Id); });
    }

private:
    std::shared_ptr<qelvo::FENMenus> m_menus;
};

class MasterDetailWrapper final
    : public ObjectWrapper<MasterDetailWrapper, IFENMasterDetail, qelvo::FENMasterDetail>
{
public:
    using ObjectWrapper::ObjectWrapper;

    // Both names go into a single arg call, which fills %1 and %2 in one pass. With chained calls,
    // a master field named "%2" would itself be replaced by the detail field's name. The one
    // message covers both an empty name and a repeated pair.
    HRESULT AddRelation(BSTR MasterField, BSTR DetailField, VARIANT_BOOL* value) override
    {
        return work(
            value,
            QStringLiteral("The field pair %1 = %2 cannot be added: a name is empty or the relationship "
                           "has the pair already.")
                .arg(text(MasterField), text(DetailField)),
            [&] { return object().AddRelation(text(MasterField), text(DetailField)); });
    }
    HRESULT get_FieldCount(std::int32_t* value) override
    {
        return get(value, [&] { return object().FieldCount(); });
    }
    // MasterField and DetailField take the same Index, so reading both at one position gives the
    // two halves of a field pair. get_FieldCount tells how many pairs there are.
    HRESULT MasterField(std::int32_t Index, BSTR* value) override
    {
        return get(value, [&] { return object().MasterField(Index); });
    }
    HRESULT DetailField(std::int32_t Index, BSTR* value) override
    {
        return get(value, [&] { return object().DetailField(Index); });
    }

#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::MasterDetailProp::name)
#include "catalogue_masterdetail.def"
#undef PROP
};

// Passes phrase access through to one FENLanguage object. Reading goes through get and writing
// through call, so a setter has no success flag and the HRESULT is its whole answer. It shares the
// project's anchor, because it is created straight from the project.
class LanguageWrapper final : public Wrapper<LanguageWrapper, IFENLanguage>
{
public:
    LanguageWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FENLanguage> language)
        : Wrapper(std::move(state), std::move(anchor)), m_language(std::move(language))
    {
    }

    HRESULT GetTablePhrase(BSTR Lang, BSTR TableName, BSTR Attr, BSTR* value) override
    {
        return get(value,
                   [&] { return m_language->GetTablePhrase(text(Lang), text(TableName), text(Attr)); });
    }
    HRESULT SetTablePhrase(BSTR Lang, BSTR TableName, BSTR Attr, BSTR Phrase) override
    {
        return call(
            [&] { m_language->SetTablePhrase(text(Lang), text(TableName), text(Attr), text(Phrase)); });
    }
    HRESULT GetFieldPhrase(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Attr, BSTR* value) override
    {
        return get(value, [&] {
            return m_language->GetFieldPhrase(text(Lang), text(TableName), text(FieldName), text(Attr));
        });
    }
    HRESULT SetFieldPhrase(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Attr, BSTR Phrase) override
    {
        return call([&] {
            m_language->SetFieldPhrase(text(Lang), text(TableName), text(FieldName), text(Attr),
                                       text(Phrase));
        });
    }
    HRESULT GetChartPhrase(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Attr, BSTR* value) override
    {
        return get(value, [&] {
            return m_language->GetChartPhrase(text(Lang), text(TableName), text(ChartName), text(Attr));
        });
    }
    HRESULT SetChartPhrase(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Attr, BSTR Phrase) override
    {
        return call([&] {
            m_language->SetChartPhrase(text(Lang), text(TableName), text(ChartName), text(Attr),
                                       text(Phrase));
        });
    }
    // Menus are addressed by their numeric id, where tables, fields and charts are addressed by
    // name.
    HRESULT GetMenuPhrase(BSTR Lang, std::int32_t MenuId, BSTR Attr, BSTR* value) override
    {
        return get(value, [&] { return m_language->GetMenuPhrase(text(Lang), MenuId, text(Attr)); });
    }
    HRESULT SetMenuPhrase(BSTR Lang, std::int32_t MenuId, BSTR Attr, BSTR Phrase) override
    {
        return call([&] { m_language->SetMenuPhrase(text(Lang), MenuId, text(Attr), text(Phrase)); });
    }
    HRESULT GetProjectPhrase(BSTR Lang, BSTR Attr, BSTR* value) override
    {
        return get(value, [&] { return m_language->GetProjectPhrase(text(Lang), text(Attr)); });
    }
    HRESULT SetProjectPhrase(BSTR Lang, BSTR Attr, BSTR Phrase) override
    {
        return call([&] { m_language->SetProjectPhrase(text(Lang), text(Attr), text(Phrase)); });
    }
    // The Has methods take an attribute and nothing else, so the answer cannot be narrowed to one
    // language or one object.
    HRESULT HasTablePhrase(BSTR Attr, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_language->HasTablePhrase(text(Attr)); });
    }
    HRESULT HasFieldPhrase(BSTR Attr, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_language->HasFieldPhrase(text(Attr)); });
    }
    HRESULT HasChartPhrase(BSTR Attr, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_language->HasChartPhrase(text(Attr)); });
    }
    HRESULT HasMenuPhrase(BSTR Attr, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_language->HasMenuPhrase(text(Attr)); });
    }
    HRESULT HasProjectPhrase(BSTR Attr, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_language->HasProjectPhrase(text(Attr)); });
    }
    // The Reset methods, too, take just the attribute. A caller cannot limit them to a language or
    // a single table, so they are no substitute for setting one phrase.
    HRESULT ResetTablePhrase(BSTR Attr) override
    {
        return call([&] { m_language->ResetTablePhrase(text(Attr)); });
    }
    HRESULT ResetFieldPhrase(BSTR Attr) override
    {
        return call([&] { m_language->ResetFieldPhrase(text(Attr)); });
    }
    HRESULT ResetChartPhrase(BSTR Attr) override
    {
        return call([&] { m_language->ResetChartPhrase(text(Attr)); });
    }
    HRESULT ResetMenuPhrase(BSTR Attr) override
    {
        return call([&] { m_language->ResetMenuPhrase(text(Attr)); });
    }
    HRESULT ResetProjectPhrase(BSTR Attr) override
    {
        return call([&] { m_language->ResetProjectPhrase(text(Attr)); });
    }

private:
    // Set once at creation and dereferenced without a test in each method, so it must not be null.
    std::shared_ptr<qelvo::FENLanguage> m_language;
};

// ---------------------------------------------------------------- databases

class DatabaseWrapper final : public ObjectWrapper<DatabaseWrapper, IFENDatabase, qelvo::FENDatabase>
{
public:
    using ObjectWrapper::ObjectWrapper;

    // The collection and the single tables are all given this database's anchor as their parent,
    // so the chain of a table runs through its database to the project.
    HRESULT get_Tables(IFENTables** value) override
    {
        return get(value, [&] { return wrapTables(state(), anchor(), object().Tables()); });
    }
    // Index may be a name or a number, since it arrives as a VARIANT, and keyFromComVariant turns
    // it into the lookup key. TableSeq takes a plain number instead.
    HRESULT TableItem(VARIANT Index, IFENTable** value) override
    {
        return get(value, [&] {
            return wrapTable(state(), anchor(), object().TableItem(keyFromComVariant(Index)));
        });
    }
    HRESULT TableSeq(std::int32_t Index, IFENTable** value) override
    {
        return get(value, [&] { return wrapTable(state(), anchor(), object().TableSeq(Index)); });
    }
    HRESULT get_TableCount(std::int32_t* value) override
    {
        return get(value, [&] { return object().TableCount(); });
    }
    // Converts with fromComVariant, not with keyFromComVariant as TableItem does, so a change to
    // the key conversion does not reach this check.
    HRESULT TableLoaded(VARIANT Name, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return object().TableLoaded(fromComVariant(Name)); });
    }

#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::DatabaseProp::name)
#include "catalogue_database.def"
#undef PROP
};

class DatabasesWrapper final : public Wrapper<DatabasesWrapper, IFENDatabases>
{
public:
    // Expects a non-null collection, which wrapDatabases guarantees by testing before it creates
    // this wrapper.
    DatabasesWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FENDatabases> databases)
        : Wrapper(std::move(state), std::move(anchor)), m_databases(std::move(databases))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_databases->Count(); });
    }
    HRESULT Seq(std::int32_t Index, IFENDatabase** value) override
    {
        return get(value, [&] { return wrapDatabase(state(), anchor(), m_databases->Seq(Index)); });
    }
    // Both lookups go through wrapDatabase, which turns a database that is not found into an empty
    // result and picks the anchor that suits a linked database or the project's own.
    HRESULT Item(VARIANT Index, IFENDatabase** value) override
    {
        return get(value, [&] {
            return wrapDatabase(state(), anchor(), m_databases->Item(keyFromComVariant(Index)));
        });
    }

private:
    std::shared_ptr<qelvo::FENDatabases> m_databases;
};

// ---------------------------------------------------------------- project

class ProjectWrapper final : public ObjectWrapper<ProjectWrapper, IFENProject, qelvo::FENProject>
{
public:
    using ObjectWrapper::ObjectWrapper;

    HRESULT get_DB(IFENDatabase** value) override
    {
        return get(value, [&] { return wrapDatabase(state(), anchor(), object().DB()); });
    }
    HRESULT get_LINKDBS(IFENDatabases** value) override
    {
        return get(value, [&] { return wrapDatabases(state(), anchor(), object().LINKDBS()); });
    }
    // Language and extensions live directly under the project, so they get the project's anchor
    // unchanged. There is no membership check of their own.
    HRESULT get_Language(IFENLanguage** value) override
    {
        return get(value, [&] { return LanguageWrapper::create(state(), anchor(), object().Language()); });
    }
    HRESULT get_Extensions(IFENExtensions** value) override
    {
        return get(value,
                   [&] { return ExtensionsWrapper::create(state(), anchor(), object().Extensions()); });
    }
    HRESULT get_ControlList(IFEControlItems** value) override
    {
        return get(value, [&] { return wrapControlItems(state(), anchor(), object().ControlList()); });
    }
    HRESULT CommitItem(std::int32_t Index, IFENCommitItem** value) override
    {
        return get(value, [&] {
            com::ComPtr<IFENCommitItem> result;
            // History entries are values of the last listing: attached as long as the project is.
            if (const auto item = object().CommitItem(Index))
                result = CommitItemWrapper::create(state(), anchor(), item);
            return result;
        });
    }
    HRESULT get_CommitCount(std::int32_t* value) override
    {
        return get(value, [&] { return object().commitCount(); });
    }

    HRESULT get_MasterDetailCount(std::int32_t* value) override
    {
        return get(value, [&] { return object().MasterDetailCount(); });
    }
    // Finding by position and finding by the two table names both end in wrapMasterDetail, so a
    // relationship gets the same kind of anchor whichever way it was reached.
    HRESULT MasterDetailSeq(std::int32_t Index, IFENMasterDetail** value) override
    {
        return get(value, [&] { return wrapMasterDetail(object().MasterDetailSeq(Index)); });
    }
    HRESULT MasterDetailItem(BSTR Master, BSTR Detail, IFENMasterDetail** value) override
    {
        return get(value,
                   [&] { return wrapMasterDetail(object().MasterDetailItem(text(Master), text(Detail))); });
    }
    // The message names both causes of a refusal, since the boolean result cannot tell an empty
    // name from an existing relationship. The names are inserted in one arg call, so a "%2" inside
    // a table name is left as it is.
    HRESULT AddMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value) override
    {
        return work(
            value,
            QStringLiteral("The relationship between \"%1\" and \"%2\" cannot be added: a name is empty "
                           "or it exists already.")
                .arg(text(Master), text(Detail)),
            [&] { return object().AddMasterDetail(text(Master), text(Detail)); });
    }
    HRESULT DeleteMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value) override
    {
        return work(value,
                    QStringLiteral("There is no relationship between \"%1\" and \"%2\".")
                        .arg(text(Master), text(Detail)),
                    [&] { return object().DeleteMasterDetail(text(Master), text(Detail)); });
    }
    HRESULT CheckMasterDetailSequence() override
    {
        return call([&] { object().CheckMasterDetailSequence(); });
    }

    HRESULT get_MenuCount(std::int32_t* value) override
    {
        return get(value, [&] { return object().MenuCount(); });
    }
    // Asks the project for both the menu and the list it belongs to, because wrapMenu needs the
    // list to check later whether the menu is still in it.
    HRESULT MenuItem(std::int32_t Index, IFENMenu** value) override
    {
        return get(value,
                   [&] { return wrapMenu(state(), anchor(), object().menus(), object().MenuItem(Index)); });
    }
    HRESULT MenuHasId(std::int32_t Id, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return object().MenuHasId(Id); });
    }
    // Several neighbouring parameters share a type, such as Level and DisplayOrder around Show,
    // and the call below passes them by position, so the order must match the engine's method.
    // Anonymous stays a number, while Group, CustomUrl, Show and Navbar become bool by comparison
    // with VARIANT_FALSE, so that 1 as well as -1 means true.
    HRESULT AddMenu(std::int32_t Id, BSTR Text, std::int32_t ParentId, VARIANT_BOOL Group, BSTR Source,
                    BSTR ExtUrl, std::int32_t Anonymous, BSTR Security, BSTR Url, VARIANT_BOOL CustomUrl,
                    std::int32_t Level, VARIANT_BOOL Show, std::int32_t DisplayOrder, BSTR IconClass,
                    VARIANT_BOOL Navbar, VARIANT_BOOL* value) override
    {
        return work(value, QStringLiteral("The menu item %1 cannot be added: the id is taken.").arg(Id), [&] {
            return object().AddMenu(Id, text(Text), ParentId, Group != VARIANT_FALSE, text(Source),
                                    text(ExtUrl), Anonymous, text(Security), text(Url),
                                    CustomUrl != VARIANT_FALSE, Level, Show != VARIANT_FALSE, DisplayOrder,
                                    text(IconClass), Navbar != VARIANT_FALSE);
        });
    }
    // Takes the same fifteen values as AddMenu. All of them are passed on and none can be marked
    // as unchanged, so a caller who wants to alter one value has to supply the current ones for
    // the rest. Here the id must exist, where AddMenu needs it to be free.
    HRESULT ChangeMenu(std::int32_t Id, BSTR Text, std::int32_t ParentId, VARIANT_BOOL Group, BSTR Source,
                       BSTR ExtUrl, std::int32_t Anonymous, BSTR Security, BSTR Url, VARIANT_BOOL CustomUrl,
                       std::int32_t Level, VARIANT_BOOL Show, std::int32_t DisplayOrder, BSTR IconClass,
                       VARIANT_BOOL Navbar, VARIANT_BOOL* value) override
    {
        return work(value, QStringLiteral("There is no menu item with the id %1.").arg(Id), [&] {
            return object().ChangeMenu(Id, text(Text), ParentId, Group != VARIANT_FALSE, text(Source),
                                       text(ExtUrl), Anonymous, text(Security), text(Url),
                                       CustomUrl != VARIANT_FALSE, Level, Show != VARIANT_FALSE, DisplayOrder,
                                       text(IconClass), Navbar != VARIANT_FALSE);
        });
    }

    HRESULT ScriptExist(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                        VARIANT_BOOL* value) override
    {
        return get(value, [&] {
            return object().ScriptExist(scriptKey(ScriptType, CodeType, Name, CtrlID, L1Key, L2Key));
        });
    }
    // Looks the script up by its full key and gives the wrapper an anchor that can tell later
    // whether the project still has this script. If there is none, the result stays empty and no
    // anchor is built.
    HRESULT ScriptItem(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                       IFENCustomScript** value) override
    {
        return get(value, [&] {
            com::ComPtr<IFENCustomScript> result;
            const auto script =
                object().ScriptItem(scriptKey(ScriptType, CodeType, Name, CtrlID, L1Key, L2Key));
            if (script) {
                // The shared pointer, not this wrapper, goes into the check below. A client may
                // release the project wrapper and keep the script, and a captured this would then
                // dangle.
                const auto project = objectPointer();
                // Both lambdas outlive this call, so they capture by value. The check reads the
                // script list afresh each time: once the script has been taken out it fails, and
                // it goes on failing if a new object with the same key is put in. The description
                // is put together when it is asked for, from the key as it is then.
                auto scriptAnchor = std::make_shared<const Anchor>(
                    anchor(), [project, script] { return holds(project->scripts(), script); },
                    [script] { return QStringLiteral("script (%1)").arg(scriptText(script->key())); });
                result = CustomScriptWrapper::create(state(), std::move(scriptAnchor), script);
            }
            return result;
        });
    }
    HRESULT AddScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                      VARIANT_BOOL* value) override
    {
        // The key is built ahead of work because both the message and the operation need it. At
        // this point nothing but the arguments is used, not the project.
        const ScriptKey key = scriptKey(ScriptType, CodeType, Name, CtrlID, L1Key, L2Key);
        return work(value, QStringLiteral("The script (%1) exists already.").arg(scriptText(key)),
                    [&] { return object().AddScript(key); });
    }
    // Wrappers that a client still holds for the script are not touched here. Their anchors notice
    // by themselves as soon as the project's script list no longer has the object.
    HRESULT DeleteScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                         VARIANT_BOOL* value) override
    {
        const ScriptKey key = scriptKey(ScriptType, CodeType, Name, CtrlID, L1Key, L2Key);
        return work(value, QStringLiteral("There is no script (%1).").arg(scriptText(key)),
                    [&] { return object().DeleteScript(key); });
    }

#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::ProjectProp::name)
#include "catalogue_project.def"
#undef PROP

private:
    // The one place where relationships are wrapped. It ties the wrapper to the list of
    // relationships in the project, as ScriptItem does for scripts.
    com::ComPtr<IFENMasterDetail>
    wrapMasterDetail(const std::shared_ptr<qelvo::FENMasterDetail>& relationship) const
    {
        com::ComPtr<IFENMasterDetail> result;
        if (!relationship)
            return result;
        const auto project = objectPointer();
        // The check compares objects, not table names. If the relationship between Orders and
        // Details is deleted and added again as a new object, a wrapper for the old one stays
        // detached. Captures are by value because the anchor outlasts this call; they also keep
        // the table names readable for the description after a deletion.
        auto relationshipAnchor = std::make_shared<const Anchor>(
            anchor(),
            [project, relationship] { return holds(project->masterDetails().items(), relationship); },
            [relationship] {
                return QStringLiteral("relationship between \"%1\" and \"%2\"")
                    .arg(relationship->MasterTable(), relationship->DetailTable());
            });
        return MasterDetailWrapper::create(state(), std::move(relationshipAnchor), relationship);
    }
};

} // namespace

// Starts the chain of anchors: it takes no parent, unlike the functions below, and gets its anchor
// from projectAnchor. It has no path for a null project, so the caller must pass a real one.
com::ComPtr<IFENProject> wrapProject(const EngineStatePtr& state,
                                     const std::shared_ptr<qelvo::FENProject>& project)
{
    return ProjectWrapper::create(state, projectAnchor(state, project), project);
}

// Wraps either kind of database and chooses the anchor by kind, because the two are removed in
// different ways. A null database gives an empty result, so callers can pass the outcome of a
// lookup straight in.
com::ComPtr<IFENDatabase> wrapDatabase(const EngineStatePtr& state, const AnchorPtr& parent,
                                       const std::shared_ptr<qelvo::FENDatabase>& database)
{
    com::ComPtr<IFENDatabase> result;
    if (!database)
        return result;
    AnchorPtr databaseAnchor;
    // A linked database is one member among several, so its anchor comes from memberAnchor. The
    // project's own database is in no list and is compared with the current one instead.
    if (database->isLinked()) {
        databaseAnchor = memberAnchor(parent, database, QStringLiteral("linked database"));
    } else {
        // The project's own database goes with UnLoadDB (or a new schema).
        const qelvo::FEN* fen = &state->fen;
        // Asks the engine for its current project and database at each check, so loading another
        // schema detaches wrappers of the old database even though they keep it in memory. The fen
        // pointer does not own anything: it points into the engine state and is valid while that
        // state exists, so the state must outlive this anchor.
        databaseAnchor = std::make_shared<const Anchor>(
            parent, [fen, database] { return fen->Project()->DB() == database; },
            [database] { return QStringLiteral("database \"%1\"").arg(database->DBName()); });
    }
    return DatabaseWrapper::create(state, std::move(databaseAnchor), database);
}

// The collection gets the parent's anchor as it stands, since it has no membership of its own to
// check. Its databases receive their own anchors when they are fetched. A null collection yields
// an empty pointer, and so it is for the menus and the output files below.
com::ComPtr<IFENDatabases> wrapDatabases(const EngineStatePtr& state, const AnchorPtr& parent,
                                         const std::shared_ptr<qelvo::FENDatabases>& databases)
{
    com::ComPtr<IFENDatabases> result;
    if (databases)
        result = DatabasesWrapper::create(state, parent, databases);
    return result;
}

com::ComPtr<IFENMenus> wrapMenus(const EngineStatePtr& state, const AnchorPtr& parent,
                                 const std::shared_ptr<qelvo::FENMenus>& menus)
{
    com::ComPtr<IFENMenus> result;
    if (menus)
        result = MenusWrapper::create(state, parent, menus);
    return result;
}

// Needs the list as well as the menu, because a menu alone cannot tell whether it has been
// deleted. A null menu returns early, before any anchor exists, so holds is never asked about a
// null item from here.
com::ComPtr<IFENMenu> wrapMenu(const EngineStatePtr& state, const AnchorPtr& parent,
                               const std::shared_ptr<qelvo::FENMenus>& menus,
                               const std::shared_ptr<qelvo::FENMenu>& menu)
{
    com::ComPtr<IFENMenu> result;
    if (!menu)
        return result;
    // The anchor owns both the list and the menu, so the check and the description work even after
    // the menu has been deleted and the collection wrapper released. The id in the description is
    // read when the text is needed, so it shows the menu's id at that time.
    auto menuAnchor = std::make_shared<const Anchor>(
        parent, [menus, menu] { return holds(menus->items(), menu); },
        [menu] { return QStringLiteral("menu item %1").arg(menu->MenuId()); });
    return MenuWrapper::create(state, std::move(menuAnchor), menu);
}

// Passes the parent's anchor through to the list. The entries get anchors of their own in
// ControlItemsWrapper::Item, with this one as their parent.
com::ComPtr<IFEControlItems> wrapControlItems(const EngineStatePtr& state, const AnchorPtr& parent,
                                              const std::shared_ptr<qelvo::FEControlItems>& items)
{
    com::ComPtr<IFEControlItems> result;
    if (items)
        result = ControlItemsWrapper::create(state, parent, items);
    return result;
}

} // namespace qelvo20::server
