// The project engine's server library: the creatable class FEN, the engine's other classes (made only
// by the engine), the type library built from their descriptions, and the four exports.

#include "fenwrapper.h"

#include "platform/com/automation.h"

namespace qelvo20::server {
namespace {

// Describes the engine's type library entirely in compile-time constants and hands the result to
// the COM server macro. FEN gets its entry from describeCoclass, with its wrapper type and ProgID,
// while the remaining classes get theirs from engineClass, which takes neither. The two arrays
// collect the addresses of the interface and class descriptions, and describeTypeLib joins them
// into engineLibrary. A new class therefore needs its own constant and an entry in each array
// before COM_SERVER can publish it.
constexpr com::Version classVersion{libraryMajorVersion, libraryMinorVersion};

constexpr com::CoclassDesc fenClass = com::describeCoclass<FENWrapper>(
    "FEN", CLSID_FEN, classVersion, "The project engine", IFENInfo, progIdFEN);

// A class that only the engine makes: listed in the type library, not registered for creation.
constexpr com::CoclassDesc engineClass(std::string_view name, const CLSID& clsid, std::string_view help,
                                       const com::InterfaceDesc& defaultInterface)
{
    com::CoclassDesc d;
    d.name = name;
    d.clsid = clsid;
    d.version = classVersion;
    d.help = help;
    // The descriptor keeps the address, not a copy, so the argument must be an object with static
    // storage. With a temporary, the constexpr constants below would have no valid constant
    // initializer.
    d.defaultInterface = &defaultInterface;
    // Zero leaves out TYPEFLAG_FCANCREATE, so tools that read the type library do not offer the
    // class for creation with New.
    d.typeFlags = 0;
    return d;
}

constexpr com::CoclassDesc projectClass =
    engineClass("FENProject", CLSID_FENProject, "A project", IFENProjectInfo);
constexpr com::CoclassDesc databaseClass =
    engineClass("FENDatabase", CLSID_FENDatabase, "A database of a project", IFENDatabaseInfo);
constexpr com::CoclassDesc databasesClass =
    engineClass("FENDatabases", CLSID_FENDatabases, "Linked databases", IFENDatabasesInfo);
constexpr com::CoclassDesc tablesClass =
    engineClass("FENTables", CLSID_FENTables, "The objects of a database", IFENTablesInfo);
constexpr com::CoclassDesc tableClass =
    engineClass("FENTable", CLSID_FENTable, "An object of a database", IFENTableInfo);
constexpr com::CoclassDesc fieldsClass =
    engineClass("FENFields", CLSID_FENFields, "The fields of an object", IFENFieldsInfo);
constexpr com::CoclassDesc fieldClass = engineClass("FENField", CLSID_FENField, "A field", IFENFieldInfo);
constexpr com::CoclassDesc chartsClass =
    engineClass("FENCharts", CLSID_FENCharts, "The charts of an object", IFENChartsInfo);
constexpr com::CoclassDesc chartClass = engineClass("FENChart", CLSID_FENChart, "A chart", IFENChartInfo);
constexpr com::CoclassDesc masterDetailClass = engineClass(
    "FENMasterDetail", CLSID_FENMasterDetail, "A master/detail relationship", IFENMasterDetailInfo);
constexpr com::CoclassDesc menusClass = engineClass("FENMenus", CLSID_FENMenus, "Menu items", IFENMenusInfo);
constexpr com::CoclassDesc menuClass = engineClass("FENMenu", CLSID_FENMenu, "A menu item", IFENMenuInfo);
// The two control item classes begin with FE rather than FEN, in class name, CLSID and interface
// alike.
constexpr com::CoclassDesc controlItemsClass =
    engineClass("FEControlItems", CLSID_FEControlItems, "Output files", IFEControlItemsInfo);
constexpr com::CoclassDesc controlItemClass =
    engineClass("FEControlItem", CLSID_FEControlItem, "An output file", IFEControlItemInfo);
constexpr com::CoclassDesc extensionsClass =
    engineClass("FENExtensions", CLSID_FENExtensions, "Template extensions", IFENExtensionsInfo);
constexpr com::CoclassDesc extensionClass =
    engineClass("FENExtension", CLSID_FENExtension, "A template extension", IFENExtensionInfo);
constexpr com::CoclassDesc languageClass =
    engineClass("FENLanguage", CLSID_FENLanguage, "Phrases in further languages", IFENLanguageInfo);
constexpr com::CoclassDesc customScriptClass =
    engineClass("FENCustomScript", CLSID_FENCustomScript, "A custom script", IFENCustomScriptInfo);
constexpr com::CoclassDesc dashboardClass =
    engineClass("FENDashboard", CLSID_FENDashboard, "A dashboard item", IFENDashboardInfo);
constexpr com::CoclassDesc commitItemClass =
    engineClass("FENCommitItem", CLSID_FENCommitItem, "A history entry", IFENCommitItemInfo);

// Holds the default interface of each class in engineClasses, in the same order: the fifth entry
// here, IFENTablesInfo, belongs to the fifth class there, tablesClass. IFENObjectReading, which
// the tables wrapper also implements, is not listed, so the type library does not describe it.
constexpr const com::InterfaceDesc* engineInterfaces[] = {
    &IFENInfo,           &IFENProjectInfo,     &IFENDatabaseInfo,     &IFENDatabasesInfo,
    &IFENTablesInfo,     &IFENTableInfo,       &IFENFieldsInfo,       &IFENFieldInfo,
    &IFENChartsInfo,     &IFENChartInfo,       &IFENMasterDetailInfo, &IFENMenusInfo,
    &IFENMenuInfo,       &IFEControlItemsInfo, &IFEControlItemInfo,   &IFENExtensionsInfo,
    &IFENExtensionInfo,  &IFENLanguageInfo,    &IFENCustomScriptInfo, &IFENDashboardInfo,
    &IFENCommitItemInfo,
};
constexpr const com::CoclassDesc* engineClasses[] = {
    &fenClass,          &projectClass,   &databaseClass, &databasesClass,    &tablesClass,
    &tableClass,        &fieldsClass,    &fieldClass,    &chartsClass,       &chartClass,
    &masterDetailClass, &menusClass,     &menuClass,     &controlItemsClass, &controlItemClass,
    &extensionsClass,   &extensionClass, &languageClass, &customScriptClass, &dashboardClass,
    &commitItemClass,
};

// The library takes the same classVersion constant as its classes, so the two cannot drift apart
// when the version is raised.
constexpr com::TypeLibDesc engineLibrary = com::describeTypeLib(
    "qelvo20", LIBID_qelvo20, classVersion, 0, "Project engine library", engineInterfaces, engineClasses);

} // namespace
} // namespace qelvo20::server

// Stands outside the namespaces and so needs the qualified name. The unnamed namespace does not
// get in the way, because its members are visible through the enclosing namespace within this
// source file.
COM_SERVER(qelvo20::server::engineLibrary)
