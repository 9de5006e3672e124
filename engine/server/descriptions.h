/*
 * Builds a compile-time description for each of 21 COM interfaces in three stages. First a
 * constant table, named after the interface with the ending Members, lists the hand-written rows
 * and then, where the interface has a catalogue, the rows made by including its .def file under a
 * temporary PROP macro. QELVO20_DESCRIBE then finds the table by that name and joins it with a
 * type library name, the version and a help text into an Info object. Last, outside the namespace,
 * COM_INTERFACE_DESCRIPTION pairs the interface with its Info. A new interface has to pass through
 * all three.
 */
#pragma once
// The member descriptions of the engine's interfaces: they drive IDispatch (names, dispids, argument
// conversion) and give the type library embedded in the server. Listed in vtable order; each
// catalogue line adds its get/put pair through the same .def file the interface declares it from.

#include "qelvo20_tlb.h"

#include "platform/com/description.h"

namespace qelvo20 {

// QELVO20_DESCRIBE hands this one version to all the descriptions, so the interfaces cannot differ
// from the library or from each other.
inline constexpr com::Version interfaceVersion{libraryMajorVersion, libraryMinorVersion};

// The same two numbers serve in each interface that has GetV and SetV. They lie far above the
// hand-numbered rows, which end at 103, and a catalogue's base plus index must not land on them,
// because a dispid may stand for only one member name within an interface. Compiled clients may
// hold these numbers, so they should stay as they are.
inline constexpr DISPID dispidGetV = 500;
inline constexpr DISPID dispidSetV = 501;

// Expands to two rows without a closing comma, so the place of use supplies it. The rows must
// stand where the interface declares the two methods: first in some tables, after the hand-written
// members in others.
#define QELVO20_BY_NAME_MEMBERS(I)                                                                           \
    COM_METHOD(I, GetV, dispidGetV, "Name"), COM_METHOD(I, SetV, dispidSetV, "Name, Value")

// PROP turns each catalogue line into one row and uses only its name; type, default and flags are
// ignored here. The dispid is the base plus the property's index, so a property with index 4 gets
// base + 4, and moving lines that changes the index also changes the dispid. The expansion ends
// with its own comma, which a C++ initialiser allows after the last row. PROP is undefined
// afterwards because the next table defines it with another interface.
inline constexpr com::Member IFEControlItemMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFEControlItem),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFEControlItem, name, catalogueDispidBase + ControlItemIndex::name),
#include "catalogue_controlitem.def"
#undef PROP
};

// DISPID_VALUE is 0 and marks the default member, so a script can write items(3) instead of
// items.Item(3). A collection has no catalogue, so its table is complete as it stands.
inline constexpr com::Member IFEControlItemsMembers[] = {
    COM_PROPERTY_GET(IFEControlItems, Count, 1),
    COM_METHOD(IFEControlItems, Item, DISPID_VALUE, "Index").uiDefault(),
};

// The index enumeration is CommitIndex, without the Item of the interface name. When copying such
// a block, change the interface, the enumeration and the .def file together: a wrong enumeration
// that happens to share the property names would still compile and give wrong dispids.
inline constexpr com::Member IFENCommitItemMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFENCommitItem),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENCommitItem, name, catalogueDispidBase + CommitIndex::name),
#include "catalogue_commit.def"
#undef PROP
};

// With no members of its own beyond the by-name pair, the rest of this table comes from the
// catalogue, so a new property is added there and not here.
inline constexpr com::Member IFENCustomScriptMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFENCustomScript),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENCustomScript, name, catalogueDispidBase + CustomScriptIndex::name),
#include "catalogue_customscript.def"
#undef PROP
};

inline constexpr com::Member IFENDashboardMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFENDashboard),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENDashboard, name, catalogueDispidBase + DashboardIndex::name),
#include "catalogue_dashboard.def"
#undef PROP
};

inline constexpr com::Member IFENExtensionMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFENExtension),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENExtension, name, catalogueDispidBase + ExtensionIndex::name),
#include "catalogue_extension.def"
#undef PROP
};

// Both methods name their argument Package where other collections use Index. Callers that pass
// arguments by name depend on that spelling.
inline constexpr com::Member IFENExtensionsMembers[] = {
    COM_PROPERTY_GET(IFENExtensions, Count, 1),
    COM_METHOD(IFENExtensions, Item, DISPID_VALUE, "Package").uiDefault(),
    COM_METHOD(IFENExtensions, ExtensionExist, 2, "Package"),
};

inline constexpr com::Member IFENMenuMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFENMenu),
#define PROP(name, type, def, flags) COM_PROPERTY(IFENMenu, name, catalogueDispidBase + MenuIndex::name),
#include "catalogue_menu.def"
#undef PROP
};

// DeleteMenu has dispid 2 although it is the third row: Item holds 0, so the hand numbering runs
// on without it.
inline constexpr com::Member IFENMenusMembers[] = {
    COM_PROPERTY_GET(IFENMenus, Count, 1),
    COM_METHOD(IFENMenus, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_METHOD(IFENMenus, DeleteMenu, 2, "Id"),
};

// The hand-written members stand before GetV and SetV here, as in the interface. Putting the
// by-name pair first, as the simpler tables do, would attach the descriptions to the wrong vtable
// slots.
inline constexpr com::Member IFENMasterDetailMembers[] = {
    COM_METHOD(IFENMasterDetail, AddRelation, 1, "MasterField, DetailField"),
    COM_PROPERTY_GET(IFENMasterDetail, FieldCount, 2),
    COM_METHOD(IFENMasterDetail, MasterField, 3, "Index"),
    COM_METHOD(IFENMasterDetail, DetailField, 4, "Index"),
    QELVO20_BY_NAME_MEMBERS(IFENMasterDetail),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENMasterDetail, name, catalogueDispidBase + MasterDetailIndex::name),
#include "catalogue_masterdetail.def"
#undef PROP
};

// The ids follow a pattern over five scopes: table, field, chart, menu and project, counted from
// 0. Scope k has Get at 2k + 1, Set at 2k + 2, Has at 11 + k and Reset at 16 + k; the menu, scope
// 3, thus has 7, 8, 14 and 19. Get and Set name the language and the object, while Has and Reset
// take the attribute alone. There is no by-name pair and no catalogue.
inline constexpr com::Member IFENLanguageMembers[] = {
    COM_METHOD(IFENLanguage, GetTablePhrase, 1, "Lang, TableName, Attr"),
    COM_METHOD(IFENLanguage, SetTablePhrase, 2, "Lang, TableName, Attr, Phrase"),
    COM_METHOD(IFENLanguage, GetFieldPhrase, 3, "Lang, TableName, FieldName, Attr"),
    COM_METHOD(IFENLanguage, SetFieldPhrase, 4, "Lang, TableName, FieldName, Attr, Phrase"),
    COM_METHOD(IFENLanguage, GetChartPhrase, 5, "Lang, TableName, ChartName, Attr"),
    COM_METHOD(IFENLanguage, SetChartPhrase, 6, "Lang, TableName, ChartName, Attr, Phrase"),
    COM_METHOD(IFENLanguage, GetMenuPhrase, 7, "Lang, MenuId, Attr"),
    COM_METHOD(IFENLanguage, SetMenuPhrase, 8, "Lang, MenuId, Attr, Phrase"),
    COM_METHOD(IFENLanguage, GetProjectPhrase, 9, "Lang, Attr"),
    COM_METHOD(IFENLanguage, SetProjectPhrase, 10, "Lang, Attr, Phrase"),
    COM_METHOD(IFENLanguage, HasTablePhrase, 11, "Attr"),
    COM_METHOD(IFENLanguage, HasFieldPhrase, 12, "Attr"),
    COM_METHOD(IFENLanguage, HasChartPhrase, 13, "Attr"),
    COM_METHOD(IFENLanguage, HasMenuPhrase, 14, "Attr"),
    COM_METHOD(IFENLanguage, HasProjectPhrase, 15, "Attr"),
    COM_METHOD(IFENLanguage, ResetTablePhrase, 16, "Attr"),
    COM_METHOD(IFENLanguage, ResetFieldPhrase, 17, "Attr"),
    COM_METHOD(IFENLanguage, ResetChartPhrase, 18, "Attr"),
    COM_METHOD(IFENLanguage, ResetMenuPhrase, 19, "Attr"),
    COM_METHOD(IFENLanguage, ResetProjectPhrase, 20, "Attr"),
};

inline constexpr com::Member IFENFieldMembers[] = {
    QELVO20_BY_NAME_MEMBERS(IFENField),
#define PROP(name, type, def, flags) COM_PROPERTY(IFENField, name, catalogueDispidBase + FieldIndex::name),
#include "catalogue_field.def"
#undef PROP
};

// Rows follow the vtable, not the ids: Item is third with dispid 0, between Seq with 2 and SetItem
// with 3. Sorting the rows by number would break the match with the interface.
inline constexpr com::Member IFENFieldsMembers[] = {
    COM_PROPERTY_GET(IFENFields, Count, 1),
    COM_METHOD(IFENFields, Seq, 2, "Index"),
    COM_METHOD(IFENFields, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_METHOD(IFENFields, SetItem, 3, "Name"),
    COM_PROPERTY_GET(IFENFields, curName, 4),
    COM_METHOD(IFENFields, FieldExist, 5, "Name"),
};

// ControlList takes dispid 1 ahead of the by-name pair; catalogue properties are numbered from
// their own base, so they leave the low numbers to such rows.
inline constexpr com::Member IFENChartMembers[] = {
    COM_PROPERTY_GET(IFENChart, ControlList, 1),
    QELVO20_BY_NAME_MEMBERS(IFENChart),
#define PROP(name, type, def, flags) COM_PROPERTY(IFENChart, name, catalogueDispidBase + ChartIndex::name),
#include "catalogue_chart.def"
#undef PROP
};

// An id has meaning only within its interface: curName is 3 here but 4 in the fields and tables
// collections, so a number looked up on one must not be used on another.
inline constexpr com::Member IFENChartsMembers[] = {
    COM_PROPERTY_GET(IFENCharts, Count, 1),
    COM_METHOD(IFENCharts, Seq, 2, "Index"),
    COM_METHOD(IFENCharts, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_PROPERTY_GET(IFENCharts, curName, 3),
    COM_METHOD(IFENCharts, Delete, 4, "TableName, ChartName"),
    COM_METHOD(IFENCharts, Change, 5, "TableName, OldName, NewName"),
    COM_METHOD(IFENCharts, ChartExist, 6, "Name"),
};

// The hand-written rows use 1 to 7 without a gap, so another one would take 8. In the table it
// still has to go where the interface declares it.
inline constexpr com::Member IFENTableMembers[] = {
    COM_PROPERTY_GET(IFENTable, Fields, 1),
    COM_PROPERTY_GET(IFENTable, Charts, 2),
    COM_PROPERTY_GET(IFENTable, ControlList, 3),
    COM_PROPERTY_GET(IFENTable, DashboardCount, 4),
    COM_METHOD(IFENTable, DashboardItem, 5, "Index"),
    COM_METHOD(IFENTable, AddDashboard, 6, "Name, Type, TableName, ChartName, Width, Height"),
    COM_METHOD(IFENTable, DeleteDashboard, 7, "Index"),
    QELVO20_BY_NAME_MEMBERS(IFENTable),
#define PROP(name, type, def, flags) COM_PROPERTY(IFENTable, name, catalogueDispidBase + TableIndex::name),
#include "catalogue_table.def"
#undef PROP
};

// Change and Delete have one argument fewer than in the charts collection, where the table must be
// named as well.
inline constexpr com::Member IFENTablesMembers[] = {
    COM_PROPERTY_GET(IFENTables, Count, 1),
    COM_METHOD(IFENTables, Seq, 2, "Index"),
    COM_METHOD(IFENTables, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_METHOD(IFENTables, SetItem, 3, "Name"),
    COM_PROPERTY_GET(IFENTables, curName, 4),
    COM_METHOD(IFENTables, Change, 5, "OldName, NewName"),
    COM_METHOD(IFENTables, Delete, 6, "Name"),
};

// Some lines hold two rows. They count from left to right and then down: Tables, TableItem,
// TableSeq, TableCount, TableLoaded, then GetV and SetV.
inline constexpr com::Member IFENDatabaseMembers[] = {
    COM_PROPERTY_GET(IFENDatabase, Tables, 1),        COM_METHOD(IFENDatabase, TableItem, 2, "Index"),
    COM_METHOD(IFENDatabase, TableSeq, 3, "Index"),   COM_PROPERTY_GET(IFENDatabase, TableCount, 4),
    COM_METHOD(IFENDatabase, TableLoaded, 5, "Name"), QELVO20_BY_NAME_MEMBERS(IFENDatabase),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENDatabase, name, catalogueDispidBase + DatabaseIndex::name),
#include "catalogue_database.def"
#undef PROP
};

inline constexpr com::Member IFENDatabasesMembers[] = {
    COM_PROPERTY_GET(IFENDatabases, Count, 1),
    COM_METHOD(IFENDatabases, Seq, 2, "Index"),
    COM_METHOD(IFENDatabases, Item, DISPID_VALUE, "Index").uiDefault(),
};

// Shared by the four script methods of the project and by GetCustomScript of the application
// object. Names belong to parameters by position, so changing the order here changes all five.
inline constexpr std::string_view scriptKeyParams = "ScriptType, CodeType, Name, CtrlID, L1Key, L2Key";
// Adjacent literals are joined as they stand, so the comma and space at the end of the first are
// needed; without them Url and CustomUrl would become one name. The list has 15 names, for adding
// and for changing a menu alike.
inline constexpr std::string_view menuParams =
    "Id, Text, ParentId, Group, Source, ExtUrl, Anonymous, Security, Url, "
    "CustomUrl, Level, Show, DisplayOrder, IconClass, Navbar";

// Ids 1 to 22 run without a gap in row order. CheckMasterDetailSequence has no name list because
// it takes no arguments.
inline constexpr com::Member IFENProjectMembers[] = {
    COM_PROPERTY_GET(IFENProject, DB, 1),
    COM_PROPERTY_GET(IFENProject, LINKDBS, 2),
    COM_PROPERTY_GET(IFENProject, Language, 3),
    COM_PROPERTY_GET(IFENProject, Extensions, 4),
    COM_PROPERTY_GET(IFENProject, ControlList, 5),
    COM_METHOD(IFENProject, CommitItem, 6, "Index"),
    COM_PROPERTY_GET(IFENProject, CommitCount, 7),
    COM_PROPERTY_GET(IFENProject, MasterDetailCount, 8),
    COM_METHOD(IFENProject, MasterDetailSeq, 9, "Index"),
    COM_METHOD(IFENProject, MasterDetailItem, 10, "Master, Detail"),
    COM_METHOD(IFENProject, AddMasterDetail, 11, "Master, Detail"),
    COM_METHOD(IFENProject, DeleteMasterDetail, 12, "Master, Detail"),
    COM_METHOD(IFENProject, CheckMasterDetailSequence, 13),
    COM_PROPERTY_GET(IFENProject, MenuCount, 14),
    COM_METHOD(IFENProject, MenuItem, 15, "Index"),
    COM_METHOD(IFENProject, MenuHasId, 16, "Id"),
    COM_METHOD(IFENProject, AddMenu, 17, menuParams),
    COM_METHOD(IFENProject, ChangeMenu, 18, menuParams),
    COM_METHOD(IFENProject, ScriptExist, 19, scriptKeyParams),
    COM_METHOD(IFENProject, ScriptItem, 20, scriptKeyParams),
    COM_METHOD(IFENProject, AddScript, 21, scriptKeyParams),
    COM_METHOD(IFENProject, DeleteScript, 22, scriptKeyParams),
    QELVO20_BY_NAME_MEMBERS(IFENProject),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFENProject, name, catalogueDispidBase + ProjectIndex::name),
#include "catalogue_project.def"
#undef PROP
};

// Twenty names, used by LoadDB and also by LoadLinkDB, which therefore takes no DBID.
inline constexpr std::string_view databaseParams =
    "DbName, DbType, Path, PhyPath, UseServerMapPath, ConnStr, Schema, Host, Port, UID, Pwd, SID, Method, "
    "Url, "
    "Encoding, SslCaCert, SslCert, SslCipherList, SslKey, SslMode";
// The same twenty names with DBID in front, 21 in all, for SyncLinkDB. A connection setting added
// to one list has to be added to the other at the same position.
inline constexpr std::string_view linkDatabaseParams =
    "DBID, DbName, DbType, Path, PhyPath, UseServerMapPath, ConnStr, Schema, Host, Port, UID, Pwd, SID, "
    "Method, "
    "Url, Encoding, SslCaCert, SslCert, SslCipherList, SslKey, SslMode";
// Fourteen of the twenty names: the database name, the two paths, UseServerMapPath, ConnStr and
// Schema are left out.
inline constexpr std::string_view databaseNamesParams =
    "DbType, Host, Port, UID, Pwd, SID, Method, Url, Encoding, "
    "SslCaCert, SslCert, SslCipherList, SslKey, SslMode";
// The six names of scriptKeyParams with Code at the end. It is written out in full, so a change to
// the key has to be made in both.
inline constexpr std::string_view customScriptParams =
    "ScriptType, CodeType, Name, CtrlID, L1Key, L2Key, Code";

// Ids are grouped, with gaps between the groups: 1 to 14, 20 to 36, 40 to 53, 60, 70, 80, 90 and
// 100 onwards. A new method can take a free number in its group without renumbering others. Id and
// vtable position are different things: hwnd is readable and writable, so it fills two slots under
// the single id 10, and BringToFront with id 11 is the twelfth method. The by-name pair stands
// after ProjErrDb, as the interface declares it.
inline constexpr com::Member IFENMembers[] = {
    COM_PROPERTY_GET(IFEN, Project, 1),
    COM_PROPERTY_GET(IFEN, ProjInit, 2),
    COM_METHOD(IFEN, AddProj, 3, "Name"),
    COM_METHOD(IFEN, DeleteProj, 4),
    COM_METHOD(IFEN, Load, 5, "FileName, Sync"),
    COM_METHOD(IFEN, Save, 6, "FileName"),
    COM_METHOD(IFEN, SaveDefault, 7),
    COM_METHOD(IFEN, IsDirty, 8),
    COM_METHOD(IFEN, ImportReportProj, 9, "FileName"),
    COM_PROPERTY(IFEN, hwnd, 10),
    COM_METHOD(IFEN, BringToFront, 11),
    COM_PROPERTY(IFEN, Cancelled, 12),
    COM_PROPERTY_GET(IFEN, ProjErr, 13),
    COM_PROPERTY_GET(IFEN, ProjErrDb, 14),
    QELVO20_BY_NAME_MEMBERS(IFEN),
    COM_PROPERTY_GET(IFEN, DBCnt, 20),
    COM_METHOD(IFEN, LoadDB, 21, databaseParams),
    COM_METHOD(IFEN, UnLoadDB, 22),
    COM_METHOD(IFEN, LoadDatabaseNames, 23, databaseNamesParams),
    COM_METHOD(IFEN, CheckDB, 24),
    COM_METHOD(IFEN, SynchronizeDB, 25, "CheckLinkDb"),
    COM_METHOD(IFEN, CheckTable, 26, "Name"),
    COM_METHOD(IFEN, SyncTable, 27, "Name"),
    COM_METHOD(IFEN, SyncLinkTable, 28, "Name"),
    COM_METHOD(IFEN, SyncCustom, 29, "Name"),
    COM_METHOD(IFEN, SyncReport, 30, "Name"),
    COM_METHOD(IFEN, LoadTable, 31, "Name"),
    COM_METHOD(IFEN, UnLoadTable, 32, "Name"),
    COM_METHOD(IFEN, LoadLinkDB, 33, databaseParams),
    COM_METHOD(IFEN, SyncLinkDB, 34, linkDatabaseParams),
    COM_METHOD(IFEN, UnloadLinkDB, 35, "DBID"),
    COM_METHOD(IFEN, LoadLinkTable, 36, "DBID, TableName, NameInProject"),
    COM_METHOD(IFEN, LoadCustomField, 40, "TableName, FieldName, SQL"),
    COM_METHOD(IFEN, ChangeCustomField, 41, "TableName, FieldName, SQL"),
    COM_METHOD(IFEN, RenameCustomField, 42, "TableName, OldName, NewName"),
    COM_METHOD(IFEN, UnloadCustomField, 43, "TableName, FieldName"),
    COM_METHOD(IFEN, LoadCustomView, 44, "Name, SQL, CopySettings"),
    COM_METHOD(IFEN, LoadView, 45, "Name, SQL, CopySettings"),
    COM_METHOD(IFEN, ChangeCustomViewToView, 46, "Source, Target"),
    COM_METHOD(IFEN, LoadReport, 47, "Name, SourceTable"),
    COM_METHOD(IFEN, LoadChart, 48, "ChartName, TableName"),
    COM_METHOD(IFEN, CopyChart, 49, "OldName, NewName, TableName"),
    COM_METHOD(IFEN, DeleteMasterDetail, 50, "Master, Detail"),
    COM_METHOD(IFEN, CopyTableSettings, 51, "Source, Target, CopyMasterDetails, CopyEvents"),
    COM_METHOD(IFEN, CopyFieldSettings, 52, "SourceTable, SourceField, TargetTable, TargetField"),
    COM_PROPERTY_GET(IFEN, MenuList, 53),
    COM_METHOD(IFEN, AddCustomScript, 60, customScriptParams),
    COM_METHOD(IFEN, GetCustomScript, 61, scriptKeyParams),
    COM_METHOD(IFEN, AddExtension, 70, "Name, Template, ManifestFile"),
    COM_METHOD(IFEN, GetExtProjAtt, 71, "Extension, Attribute"),
    COM_METHOD(IFEN, SetExtProjAtt, 72, "Extension, Attribute, Value"),
    COM_METHOD(IFEN, GetExtTblAtt, 73, "Extension, TableName, Attribute"),
    COM_METHOD(IFEN, SetExtTblAtt, 74, "Extension, TableName, Attribute, Value"),
    COM_METHOD(IFEN, GetExtFldAtt, 75, "Extension, TableName, FieldName, Attribute"),
    COM_METHOD(IFEN, SetExtFldAtt, 76, "Extension, TableName, FieldName, Attribute, Value"),
    COM_METHOD(IFEN, GetExtChartAtt, 77, "Extension, TableName, ChartName, Attribute"),
    COM_METHOD(IFEN, SetExtChartAtt, 78, "Extension, TableName, ChartName, Attribute, Value"),
    COM_METHOD(IFEN, GetLocales, 80),
    COM_METHOD(IFEN, LoadLocale, 81, "Id"),
    COM_METHOD(IFEN, SaveLocale, 82, "Id, Json"),
    COM_METHOD(IFEN, DeleteLocale, 83, "Id"),
    COM_METHOD(IFEN, LoadLanguagePhrasesFromFile, 84, "FileName"),
    COM_METHOD(IFEN, SaveLanguagePhrasesToFile, 85, "FileName"),
    COM_METHOD(IFEN, GetProjectCommits, 90, "FileName, Max"),
    COM_METHOD(IFEN, ResetProjectToCommit, 91, "FileName, CommitId"),
    COM_METHOD(IFEN, FetchProjectFromGit, 92, "FileName"),
    COM_METHOD(IFEN, PullProjectFromGit, 93, "FileName"),
    COM_METHOD(IFEN, PushProjectToGit, 94, "FileName"),
    COM_METHOD(IFEN, SyncProjectToGit, 95, "FileName"),
    COM_METHOD(IFEN, GenCheck, 100),
    COM_METHOD(IFEN, GenScript, 101),
    COM_METHOD(IFEN, JsonToFile, 102, "FileName"),
    COM_METHOD(IFEN, ProjJsonToFile, 103, "FileName"),
#define PROP(name, type, def, flags)                                                                         \
    COM_PROPERTY(IFEN, name, catalogueDispidBase + ProjectVariableIndex::name),
#include "catalogue_projectvariable.def"
#undef PROP
};

#undef QELVO20_BY_NAME_MEMBERS

// Pastes the interface name into two others: IFENTable becomes IFENTableInfo, built from
// IFENTableMembers. The table must therefore be defined above and follow this naming exactly, or
// the line does not compile. The template argument ties the description to the C++ interface type.
#define QELVO20_DESCRIBE(I, typeLibName, help)                                                               \
    inline constexpr com::InterfaceDesc I##Info =                                                            \
        com::describeInterface<I>(typeLibName, interfaceVersion, help, I##Members);

QELVO20_DESCRIBE(IFEN, "_FEN", "The project engine's application object")
QELVO20_DESCRIBE(IFENProject, "_FENProject", "A project of the engine")
QELVO20_DESCRIBE(IFENDatabase, "_FENDatabase", "The project's database or a linked database")
QELVO20_DESCRIBE(IFENDatabases, "_FENDatabases", "The linked databases of a project")
QELVO20_DESCRIBE(IFENTables, "_FENTables", "The objects of a database")
QELVO20_DESCRIBE(IFENTable, "_FENTable", "A table, view, custom view, report, custom file or linked table")
QELVO20_DESCRIBE(IFENFields, "_FENFields", "The fields of an object")
QELVO20_DESCRIBE(IFENField, "_FENField", "A field of an object")
QELVO20_DESCRIBE(IFENCharts, "_FENCharts", "The charts of an object")
QELVO20_DESCRIBE(IFENChart, "_FENChart", "A chart of an object")
QELVO20_DESCRIBE(IFENMasterDetail, "_FENMasterDetail", "A master/detail relationship")
QELVO20_DESCRIBE(IFENMenus, "_FENMenus", "The menu items of the generated site")
QELVO20_DESCRIBE(IFENMenu, "_FENMenu", "A menu item of the generated site")
QELVO20_DESCRIBE(IFEControlItems, "_FEControlItems", "Output files of the generation")
QELVO20_DESCRIBE(IFEControlItem, "_FEControlItem", "An output file of the generation")
QELVO20_DESCRIBE(IFENExtensions, "_FENExtensions", "The template extensions of a project")
QELVO20_DESCRIBE(IFENExtension, "_FENExtension", "A template extension of a project")
QELVO20_DESCRIBE(IFENLanguage, "_FENLanguage", "The phrases of a project in further languages")
QELVO20_DESCRIBE(IFENCustomScript, "_FENCustomScript", "A custom script of a project")
QELVO20_DESCRIBE(IFENDashboard, "_FENDashboard", "An item of a dashboard report")
QELVO20_DESCRIBE(IFENCommitItem, "_FENCommitItem", "An entry of the project history")

#undef QELVO20_DESCRIBE

} // namespace qelvo20

// The namespace is closed by now, so each Info object is named with its qualifier. These lines
// must follow the QELVO20_DESCRIBE block, which defines the objects they refer to, and there is
// one for each of its 21 entries in the same order, which makes a forgotten interface easy to
// spot.
COM_INTERFACE_DESCRIPTION(IFEN, qelvo20::IFENInfo);
COM_INTERFACE_DESCRIPTION(IFENProject, qelvo20::IFENProjectInfo);
COM_INTERFACE_DESCRIPTION(IFENDatabase, qelvo20::IFENDatabaseInfo);
COM_INTERFACE_DESCRIPTION(IFENDatabases, qelvo20::IFENDatabasesInfo);
COM_INTERFACE_DESCRIPTION(IFENTables, qelvo20::IFENTablesInfo);
COM_INTERFACE_DESCRIPTION(IFENTable, qelvo20::IFENTableInfo);
COM_INTERFACE_DESCRIPTION(IFENFields, qelvo20::IFENFieldsInfo);
COM_INTERFACE_DESCRIPTION(IFENField, qelvo20::IFENFieldInfo);
COM_INTERFACE_DESCRIPTION(IFENCharts, qelvo20::IFENChartsInfo);
COM_INTERFACE_DESCRIPTION(IFENChart, qelvo20::IFENChartInfo);
COM_INTERFACE_DESCRIPTION(IFENMasterDetail, qelvo20::IFENMasterDetailInfo);
COM_INTERFACE_DESCRIPTION(IFENMenus, qelvo20::IFENMenusInfo);
COM_INTERFACE_DESCRIPTION(IFENMenu, qelvo20::IFENMenuInfo);
COM_INTERFACE_DESCRIPTION(IFEControlItems, qelvo20::IFEControlItemsInfo);
COM_INTERFACE_DESCRIPTION(IFEControlItem, qelvo20::IFEControlItemInfo);
COM_INTERFACE_DESCRIPTION(IFENExtensions, qelvo20::IFENExtensionsInfo);
COM_INTERFACE_DESCRIPTION(IFENExtension, qelvo20::IFENExtensionInfo);
COM_INTERFACE_DESCRIPTION(IFENLanguage, qelvo20::IFENLanguageInfo);
COM_INTERFACE_DESCRIPTION(IFENCustomScript, qelvo20::IFENCustomScriptInfo);
COM_INTERFACE_DESCRIPTION(IFENDashboard, qelvo20::IFENDashboardInfo);
COM_INTERFACE_DESCRIPTION(IFENCommitItem, qelvo20::IFENCommitItemInfo);
