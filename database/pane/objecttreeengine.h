#pragma once
// What the Database pane and the object tree commands ask of the project
// engine. Objects are found by name every time, never kept between calls, as
// the engine's own callers do; a name the engine does not know reads as "no
// such object" (nullopt or false). The engine's client stands behind it in the
// program (ClientObjectTreeEngine); tests may put a recording layer in front.
//
// Domain failures come back through ProjErr (empty means success); a broken
// call throws.

#include "app/bookmarks.h"

#include "engine/client/engineclient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tavrin {

// One master/detail relationship of the project.
struct MasterDetailPair
{
    QString masterTable;
    QString detailTable;
};

// One menu item of the generated site: the fifteen values that AddMenu and ChangeMenu take, and its
// MenuType.
struct MenuItemValues : qelvo20::client::MenuValues
{
    QString type;
};

// One master/detail relationship with its field pairs and flags.
struct MasterDetailValues
{
    QString masterTable;
    QString detailTable;
    QStringList masterFields;
    QStringList detailFields;
    bool integrity = false;
    bool update = false;
    bool cascadeDelete = false;
    int seq = 0;
};

class ObjectTreeEngine
{
public:
    virtual ~ObjectTreeEngine();

    // FEN
    virtual int DBCnt() = 0;
    // Project variables by name; an unknown name reads as an invalid QVariant.
    virtual QVariant GetV(const QString& name) = 0;
    virtual bool SetV(const QString& name, const QVariant& value) = 0;
    virtual bool LoadTable(const QString& name) = 0;
    virtual bool UnLoadTable(const QString& name) = 0;
    virtual bool SyncReport(const QString& name) = 0;
    virtual bool DeleteMasterDetail(const QString& master, const QString& detail) = 0;

    // FENProject
    virtual bool ProjInit() = 0;
    virtual QString ProjErr() = 0;
    // FENProject.Extensions.ExtensionExist.
    virtual bool extensionExists(const QString& name) = 0;
    virtual bool DynamicLoadDB() = 0;
    // MasterDetailSeq from 1 to MasterDetailCount.
    virtual QList<MasterDetailPair> masterDetails() = 0;

    // FENProject.DB
    virtual bool hasDatabase() = 0;
    virtual QString databaseValue(const QString& name) = 0;
    // Tables.Count, and the name of the object at a 1-based position of Tables.Seq (nullopt: none there).
    virtual int tableCount() = 0;
    virtual std::optional<QString> tableNameAt(int position) = 0;
    // TableItem by name is not nil.
    virtual bool tableExists(const QString& name) = 0;
    virtual bool TableLoaded(const QString& name) = 0;
    // Tables.Delete.
    virtual bool deleteTable(const QString& name) = 0;
    // Tables.curName; empty when there is no current table.
    virtual QString currentTableName() = 0;
    // Tables.SetItem.
    virtual void setCurrentTable(const QString& name) = 0;

    // Settings of an object by name (FENTable.GetV/SetV); nullopt when there is no such object.
    virtual std::optional<QVariant> tableValue(const QString& table, const QString& property) = 0;
    virtual bool setTableValue(const QString& table, const QString& property, const QVariant& value) = 0;

    // The object's fields in the engine's field order (Fields.Seq from 1 to Count); empty for an unknown
    // object.
    virtual QStringList fieldNames(const QString& table) = 0;
    virtual std::optional<QVariant> fieldValue(const QString& table, const QString& field,
                                               const QString& property) = 0;
    // FENField.SetV of a field by name; false when there is no such field or the engine refuses the value.
    virtual bool setFieldValue(const QString& table, const QString& field, const QString& property,
                               const QVariant& value) = 0;
    // Fields.curName of the object; empty when none.
    virtual QString currentFieldName(const QString& table) = 0;
    virtual void setCurrentField(const QString& table, const QString& field) = 0;

    // The menu of the generated site (FENProject.MenuItem from 1 to MenuCount; FEN.MenuList).
    virtual QList<MenuItemValues> menuItems() = 0;
    virtual QList<MenuItemValues> menuList() = 0;
    // FEN.MenuList.DeleteMenu.
    virtual bool DeleteMenu(int id) = 0;
    virtual bool MenuHasId(int id) = 0;
    virtual bool AddMenu(const MenuItemValues& values) = 0;
    virtual bool ChangeMenu(const MenuItemValues& values) = 0;
    // A property of the project object (FENProject.GetV), such as ChartMenuItems or MultiLanguage.
    virtual QVariant projectValue(const QString& name) = 0;
    // FENProject.SetV; false when the engine refuses the value.
    virtual bool setProjectValue(const QString& name, const QVariant& value) = 0;

    // The relationships with their fields and flags, MasterDetailSeq from 1 to MasterDetailCount.
    virtual QList<MasterDetailValues> masterDetailItems() = 0;
    // MasterDetailItem(master, detail): writes the three flags and Seq; false when there is none.
    virtual bool setMasterDetailFlags(const QString& master, const QString& detail, bool integrity,
                                      bool update, bool cascadeDelete, int seq) = 0;
    // FENProject.AddMasterDetail, DeleteMasterDetail and CheckMasterDetailSequence.
    virtual bool AddMasterDetail(const QString& master, const QString& detail) = 0;
    virtual bool deleteProjectMasterDetail(const QString& master, const QString& detail) = 0;
    virtual void CheckMasterDetailSequence() = 0;
    // AddRelation on MasterDetailItem(master, detail); false when there is no such relationship.
    virtual bool AddRelation(const QString& master, const QString& detail, const QString& masterField,
                             const QString& detailField) = 0;

    // Custom fields, custom files, copies and locales (FEN); false or empty with ProjErr on refusal.
    virtual bool LoadCustomField(const QString& table, const QString& field, const QString& sql) = 0;
    virtual bool ChangeCustomField(const QString& table, const QString& field, const QString& sql) = 0;
    virtual bool RenameCustomField(const QString& table, const QString& oldName, const QString& newName) = 0;
    virtual bool UnloadCustomField(const QString& table, const QString& field) = 0;
    virtual bool LoadReport(const QString& name, const QString& sourceTable) = 0;
    // Tables.Change.
    virtual bool renameTable(const QString& oldName, const QString& newName) = 0;
    virtual bool CopyTableSettings(const QString& source, const QString& target, bool copyMasterDetails,
                                   bool copyEvents) = 0;
    virtual bool CopyFieldSettings(const QString& sourceTable, const QString& sourceField,
                                   const QString& targetTable, const QString& targetField) = 0;
    virtual QString LoadLocale(const QString& id) = 0;
    virtual bool DeleteLocale(const QString& id) = 0;

    // Conveniences over tableValue.
    QString tableText(const QString& table, const QString& property);
    bool tableFlag(const QString& table, const QString& property);

    // Between these (see ReadingScope) the caller changes nothing, so an engine may answer a field
    // name list or value it was asked for already from memory instead of asking the project again.
    virtual void beginReading() {}
    virtual void endReading() {}
    // Within a reading scope: the caller is about to ask these settings of the named objects (all
    // objects when none is named) and of their fields, and their field lists; an engine may fetch
    // them at once. Asking for anything else still works.
    virtual void readAhead(const QStringList& objects, const QStringList& objectSettings,
                           const QStringList& fieldSettings)
    {
        Q_UNUSED(objects);
        Q_UNUSED(objectSettings);
        Q_UNUSED(fieldSettings);
    }
};

// Reading a whole project into a tree asks for the same field values over and over (the tree, the
// grid row, its sort text); within the scope each is fetched from the project once.
class ReadingScope
{
public:
    explicit ReadingScope(ObjectTreeEngine& engine) : m_engine(engine) { m_engine.beginReading(); }
    ~ReadingScope() { m_engine.endReading(); }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    ObjectTreeEngine& m_engine;
};

// The engine's current table and field, for the bookmark stack.
class EngineSelection : public CurrentSelection
{
public:
    explicit EngineSelection(ObjectTreeEngine& engine) : m_engine(engine) {}
    std::optional<QString> currentTableName() const override;
    QString currentFieldName() const override;
    void selectTable(const QString& name) override;
    void selectField(const QString& name) override;

private:
    ObjectTreeEngine& m_engine;
};

} // namespace tavrin
