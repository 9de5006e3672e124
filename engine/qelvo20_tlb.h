#pragma once
// The project engine's automation interfaces as a client sees them: the library, class and interface
// ids and the dual interfaces in vtable order, as an imported type library gives them. A client that
// links nothing but the COM runtime includes this header and creates the engine by class id:
//
//     com::ComPtr<IFEN> fen = CoFEN::Create();
//     fen->AddProj(com::BStr("Shop").get());
//     com::ComPtr<IFENProject> project;
//     fen->get_Project(project.put());
//
// The C++ names of the interfaces carry an "I" (IFEN, IFENProject ...); in the type library they are
// the default interfaces of their classes (_FEN, _FENProject ...).
//
// Conventions of every member:
// - It returns an HRESULT. A failing one means a broken call (a null result pointer, a wrong argument
//   type, an object that is no longer part of the engine's current project: QELVO20_E_DISCONNECTED);
//   the thread's error info says why. Domain failures (a file that does not load, a name that is
//   taken) succeed as calls and leave their reason in ProjErr of the project and of FEN.
// - Strings are BSTR, Booleans VARIANT_BOOL (true is -1), integers 32-bit, name-or-position keys and
//   GetV/SetV values VARIANT. The few 64-bit settings of the catalogue travel as double.
// - Collections are 1-based; a position or name that is not there gives a null object (S_OK).
// - Each catalogue line (catalogue_*.def beside this header) gives one get_/put_ pair at the end of
//   its object's interface; the same names are reachable by GetV/SetV. A put on a computed setting
//   fails with E_ACCESSDENIED.

#include "platform/com/comptr.h"
#include "platform/com/interfaces.h"
#include "platform/com/runtime.h"

#include <cstdint>

// ---------------------------------------------------------------- ids

namespace qelvo20 {

inline constexpr GUID LIBID_qelvo20 = com::guid("{51B765B0-7F70-40AE-93FB-E4C6CB0FF322}");
inline constexpr std::uint16_t libraryMajorVersion = 1;
inline constexpr std::uint16_t libraryMinorVersion = 0;

inline constexpr CLSID CLSID_FEN = com::guid("{C823F940-AB3C-3A41-A937-3945BE21DDCA}");
inline constexpr char progIdFEN[] = "qelvo20.FEN";

// The engine's objects are classes that only the engine makes (not creatable); their ids name them
// in the type library.
inline constexpr CLSID CLSID_FENProject = com::guid("{1D03F5A0-BD44-4AA2-AA7C-260A0A5528E5}");
inline constexpr CLSID CLSID_FENDatabase = com::guid("{5B119383-DA0B-4A03-9DFD-3BA4DC12DD9B}");
inline constexpr CLSID CLSID_FENDatabases = com::guid("{302F8425-27EF-41A5-A5B1-9AA69B03D18E}");
inline constexpr CLSID CLSID_FENTables = com::guid("{2972EDF7-D35E-4A93-9FC4-6BA8E9D80EC5}");
inline constexpr CLSID CLSID_FENTable = com::guid("{01BEB061-6B5A-47BF-8E7A-224C4A7FD1E0}");
inline constexpr CLSID CLSID_FENFields = com::guid("{ADBB8D3D-67D9-4F21-A0F3-CE50B876161F}");
inline constexpr CLSID CLSID_FENField = com::guid("{B6A32555-DAB2-4356-909B-198FFF44F110}");
inline constexpr CLSID CLSID_FENCharts = com::guid("{46005505-F6EC-415F-BB30-E8350135299C}");
inline constexpr CLSID CLSID_FENChart = com::guid("{13BA5083-2A47-406D-8C3D-67667013A948}");
inline constexpr CLSID CLSID_FENMasterDetail = com::guid("{C0EF6117-C5C3-43D0-84A7-1BC7FC0F6616}");
inline constexpr CLSID CLSID_FENMenus = com::guid("{C94A4A80-0F45-486E-821E-4B585B973512}");
inline constexpr CLSID CLSID_FENMenu = com::guid("{3951935F-5D53-424F-9AFA-B24329DE7CEE}");
inline constexpr CLSID CLSID_FEControlItems = com::guid("{CE6E5593-3643-4ADD-9441-C9657F25E864}");
inline constexpr CLSID CLSID_FEControlItem = com::guid("{4FAB561F-3862-431D-9895-2CB42F3A4754}");
inline constexpr CLSID CLSID_FENExtensions = com::guid("{F1B1BD78-C16B-413C-8296-EE178505D8A1}");
inline constexpr CLSID CLSID_FENExtension = com::guid("{9007A033-D6EC-4835-8FF0-D5DDB1C4C325}");
inline constexpr CLSID CLSID_FENLanguage = com::guid("{F36E7D04-3C36-4598-9573-5E71E53D461E}");
inline constexpr CLSID CLSID_FENCustomScript = com::guid("{4A4DB050-F9E9-4487-B309-298D16824EE1}");
inline constexpr CLSID CLSID_FENDashboard = com::guid("{BC281374-4A65-421D-8D4E-E23002BEE6AB}");
inline constexpr CLSID CLSID_FENCommitItem = com::guid("{B2CFF81A-B4E0-449E-93C0-E07AD708263A}");

// A member called on an object that is no longer part of the engine's current project (a deleted
// table, a field of it, anything of a project that AddProj, DeleteProj or Load replaced).
inline constexpr HRESULT QELVO20_E_DISCONNECTED = makeHresult(0x80010108u); // RPC_E_DISCONNECTED

// Dispids: members of an interface's own from 1; the catalogue settings from catalogueDispidBase on,
// in catalogue order.
inline constexpr DISPID catalogueDispidBase = 1000;

#define PROP(name, type, def, flags) name,
namespace ProjectVariableIndex {
enum : DISPID
{
#include "catalogue_projectvariable.def"
};
} // namespace ProjectVariableIndex
namespace ProjectIndex {
enum : DISPID
{
#include "catalogue_project.def"
};
} // namespace ProjectIndex
namespace DatabaseIndex {
enum : DISPID
{
#include "catalogue_database.def"
};
} // namespace DatabaseIndex
namespace TableIndex {
enum : DISPID
{
#include "catalogue_table.def"
};
} // namespace TableIndex
namespace FieldIndex {
enum : DISPID
{
#include "catalogue_field.def"
};
} // namespace FieldIndex
namespace ChartIndex {
enum : DISPID
{
#include "catalogue_chart.def"
};
} // namespace ChartIndex
namespace MenuIndex {
enum : DISPID
{
#include "catalogue_menu.def"
};
} // namespace MenuIndex
namespace MasterDetailIndex {
enum : DISPID
{
#include "catalogue_masterdetail.def"
};
} // namespace MasterDetailIndex
namespace DashboardIndex {
enum : DISPID
{
#include "catalogue_dashboard.def"
};
} // namespace DashboardIndex
namespace CommitIndex {
enum : DISPID
{
#include "catalogue_commit.def"
};
} // namespace CommitIndex
namespace ExtensionIndex {
enum : DISPID
{
#include "catalogue_extension.def"
};
} // namespace ExtensionIndex
namespace ControlItemIndex {
enum : DISPID
{
#include "catalogue_controlitem.def"
};
} // namespace ControlItemIndex
namespace CustomScriptIndex {
enum : DISPID
{
#include "catalogue_customscript.def"
};
} // namespace CustomScriptIndex
#undef PROP

} // namespace qelvo20

// ---------------------------------------------------------------- catalogue settings

// One catalogue line: the get_/put_ pair of its type.
#define QELVO20_DECLARE_String(name)                                                                         \
    virtual HRESULT get_##name(BSTR* value) = 0;                                                             \
    virtual HRESULT put_##name(BSTR value) = 0;
#define QELVO20_DECLARE_Integer(name)                                                                        \
    virtual HRESULT get_##name(std::int32_t* value) = 0;                                                     \
    virtual HRESULT put_##name(std::int32_t value) = 0;
#define QELVO20_DECLARE_Int64(name)                                                                          \
    virtual HRESULT get_##name(double* value) = 0;                                                           \
    virtual HRESULT put_##name(double value) = 0;
#define QELVO20_DECLARE_Boolean(name)                                                                        \
    virtual HRESULT get_##name(VARIANT_BOOL* value) = 0;                                                     \
    virtual HRESULT put_##name(VARIANT_BOOL value) = 0;

// Settings by name: an unknown name reads as an empty VARIANT; SetV gives false when the value does
// not suit the setting or the setting cannot be written.
#define QELVO20_DECLARE_BY_NAME                                                                              \
    virtual HRESULT GetV(BSTR Name, VARIANT* value) = 0;                                                     \
    virtual HRESULT SetV(BSTR Name, VARIANT Value, VARIANT_BOOL* value) = 0;

// ---------------------------------------------------------------- interfaces

struct IFEControlItem : IDispatch
{
    static constexpr IID iid = com::guid("{557D0C45-A85D-4829-8DAC-99DEAEF0B92A}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_controlitem.def"
#undef PROP
};

struct IFEControlItems : IDispatch
{
    static constexpr IID iid = com::guid("{2D17283B-3C96-4D27-98B5-1EA33B7D5F14}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    // By position or item id.
    virtual HRESULT Item(VARIANT Index, IFEControlItem** value) = 0;
};

struct IFENCommitItem : IDispatch
{
    static constexpr IID iid = com::guid("{09884185-97F6-4437-A84A-3DDD393FE7EE}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_commit.def"
#undef PROP
};

struct IFENCustomScript : IDispatch
{
    static constexpr IID iid = com::guid("{DC783611-D0FE-4A04-8B36-2B9C882C5A81}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_customscript.def"
#undef PROP
};

struct IFENDashboard : IDispatch
{
    static constexpr IID iid = com::guid("{A5B15AA2-B0DB-412F-A86C-053CD4FA423B}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_dashboard.def"
#undef PROP
};

struct IFENExtension : IDispatch
{
    static constexpr IID iid = com::guid("{2B8F54F0-BB19-4C90-B4BC-69D2441AB741}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_extension.def"
#undef PROP
};

struct IFENExtensions : IDispatch
{
    static constexpr IID iid = com::guid("{A6060BED-FE6E-46F6-B92C-56ACF5F3CDE7}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    virtual HRESULT Item(BSTR Package, IFENExtension** value) = 0;
    virtual HRESULT ExtensionExist(BSTR Package, VARIANT_BOOL* value) = 0;
};

struct IFENMenu : IDispatch
{
    static constexpr IID iid = com::guid("{2917134B-708D-410F-A403-6B8D4CF72F90}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_menu.def"
#undef PROP
};

struct IFENMenus : IDispatch
{
    static constexpr IID iid = com::guid("{C4EAC894-F08B-4248-B3E1-FFFC00CE394C}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    virtual HRESULT Item(std::int32_t Index, IFENMenu** value) = 0;
    virtual HRESULT DeleteMenu(std::int32_t Id, VARIANT_BOOL* value) = 0;
};

struct IFENMasterDetail : IDispatch
{
    static constexpr IID iid = com::guid("{D11212C8-F11F-4510-A6E8-DAD63CBBA5D1}");
    virtual HRESULT AddRelation(BSTR MasterField, BSTR DetailField, VARIANT_BOOL* value) = 0;
    virtual HRESULT get_FieldCount(std::int32_t* value) = 0;
    virtual HRESULT MasterField(std::int32_t Index, BSTR* value) = 0;
    virtual HRESULT DetailField(std::int32_t Index, BSTR* value) = 0;
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_masterdetail.def"
#undef PROP
};

struct IFENLanguage : IDispatch
{
    static constexpr IID iid = com::guid("{13CF97BE-9D10-4C08-917E-30975AB05260}");
    virtual HRESULT GetTablePhrase(BSTR Lang, BSTR TableName, BSTR Attr, BSTR* value) = 0;
    virtual HRESULT SetTablePhrase(BSTR Lang, BSTR TableName, BSTR Attr, BSTR Phrase) = 0;
    virtual HRESULT GetFieldPhrase(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Attr, BSTR* value) = 0;
    virtual HRESULT SetFieldPhrase(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Attr, BSTR Phrase) = 0;
    virtual HRESULT GetChartPhrase(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Attr, BSTR* value) = 0;
    virtual HRESULT SetChartPhrase(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Attr, BSTR Phrase) = 0;
    virtual HRESULT GetMenuPhrase(BSTR Lang, std::int32_t MenuId, BSTR Attr, BSTR* value) = 0;
    virtual HRESULT SetMenuPhrase(BSTR Lang, std::int32_t MenuId, BSTR Attr, BSTR Phrase) = 0;
    virtual HRESULT GetProjectPhrase(BSTR Lang, BSTR Attr, BSTR* value) = 0;
    virtual HRESULT SetProjectPhrase(BSTR Lang, BSTR Attr, BSTR Phrase) = 0;
    virtual HRESULT HasTablePhrase(BSTR Attr, VARIANT_BOOL* value) = 0;
    virtual HRESULT HasFieldPhrase(BSTR Attr, VARIANT_BOOL* value) = 0;
    virtual HRESULT HasChartPhrase(BSTR Attr, VARIANT_BOOL* value) = 0;
    virtual HRESULT HasMenuPhrase(BSTR Attr, VARIANT_BOOL* value) = 0;
    virtual HRESULT HasProjectPhrase(BSTR Attr, VARIANT_BOOL* value) = 0;
    virtual HRESULT ResetTablePhrase(BSTR Attr) = 0;
    virtual HRESULT ResetFieldPhrase(BSTR Attr) = 0;
    virtual HRESULT ResetChartPhrase(BSTR Attr) = 0;
    virtual HRESULT ResetMenuPhrase(BSTR Attr) = 0;
    virtual HRESULT ResetProjectPhrase(BSTR Attr) = 0;
};

struct IFENField : IDispatch
{
    static constexpr IID iid = com::guid("{CA79A0D9-F7CC-4265-B49B-627460C967F5}");
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_field.def"
#undef PROP
};

struct IFENFields : IDispatch
{
    static constexpr IID iid = com::guid("{DA783793-4810-4279-AD35-8251920F6F14}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    virtual HRESULT Seq(std::int32_t Index, IFENField** value) = 0;
    // A number is a position, a text a name; the current field stays as it is.
    virtual HRESULT Item(VARIANT Index, IFENField** value) = 0;
    virtual HRESULT SetItem(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT get_curName(BSTR* value) = 0;
    virtual HRESULT FieldExist(BSTR Name, VARIANT_BOOL* value) = 0;
};

struct IFENChart : IDispatch
{
    static constexpr IID iid = com::guid("{3C654EDC-8DDF-4C3E-AEB6-0D7179EFE4CF}");
    virtual HRESULT get_ControlList(IFEControlItems** value) = 0;
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_chart.def"
#undef PROP
};

struct IFENCharts : IDispatch
{
    static constexpr IID iid = com::guid("{586C5C7D-2BFD-4AE8-85A0-C7D017026B5F}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    // In ascending ChartSeq.
    virtual HRESULT Seq(std::int32_t Index, IFENChart** value) = 0;
    // Unlike the tables' and fields' Item, this makes the chart found the current one.
    virtual HRESULT Item(VARIANT Index, IFENChart** value) = 0;
    virtual HRESULT get_curName(BSTR* value) = 0;
    virtual HRESULT Delete(BSTR TableName, BSTR ChartName, VARIANT_BOOL* value) = 0;
    virtual HRESULT Change(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* value) = 0;
    virtual HRESULT ChartExist(BSTR Name, VARIANT_BOOL* value) = 0;
};

struct IFENTable : IDispatch
{
    static constexpr IID iid = com::guid("{4DC9023D-107E-4A99-80D7-DC3C939F7B3C}");
    virtual HRESULT get_Fields(IFENFields** value) = 0;
    virtual HRESULT get_Charts(IFENCharts** value) = 0;
    virtual HRESULT get_ControlList(IFEControlItems** value) = 0;
    virtual HRESULT get_DashboardCount(std::int32_t* value) = 0;
    virtual HRESULT DashboardItem(std::int32_t Index, IFENDashboard** value) = 0;
    virtual HRESULT AddDashboard(BSTR Name, BSTR Type, BSTR TableName, BSTR ChartName, std::int32_t Width,
                                 std::int32_t Height, VARIANT_BOOL* value) = 0;
    virtual HRESULT DeleteDashboard(std::int32_t Index, VARIANT_BOOL* value) = 0;
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_table.def"
#undef PROP
};

struct IFENTables : IDispatch
{
    static constexpr IID iid = com::guid("{7D62AF10-D612-454D-8A8E-85D6485A9224}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    // In ascending TblSeq.
    virtual HRESULT Seq(std::int32_t Index, IFENTable** value) = 0;
    // A number is a position, a text a name; the current table stays as it is.
    virtual HRESULT Item(VARIANT Index, IFENTable** value) = 0;
    virtual HRESULT SetItem(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT get_curName(BSTR* value) = 0;
    virtual HRESULT Change(BSTR OldName, BSTR NewName, VARIANT_BOOL* value) = 0;
    virtual HRESULT Delete(BSTR Name, VARIANT_BOOL* value) = 0;
};

// The project's database and each linked database (which has its DBID).
struct IFENDatabase : IDispatch
{
    static constexpr IID iid = com::guid("{610FDDF0-4142-4211-A2F4-CF0BCB254394}");
    virtual HRESULT get_Tables(IFENTables** value) = 0;
    virtual HRESULT TableItem(VARIANT Index, IFENTable** value) = 0;
    virtual HRESULT TableSeq(std::int32_t Index, IFENTable** value) = 0;
    virtual HRESULT get_TableCount(std::int32_t* value) = 0;
    virtual HRESULT TableLoaded(VARIANT Name, VARIANT_BOOL* value) = 0;
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_database.def"
#undef PROP
};

struct IFENDatabases : IDispatch
{
    static constexpr IID iid = com::guid("{246FC1C7-D42E-426A-9EB5-8A860A9DE579}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    virtual HRESULT Seq(std::int32_t Index, IFENDatabase** value) = 0;
    // By position or DBID.
    virtual HRESULT Item(VARIANT Index, IFENDatabase** value) = 0;
};

struct IFENProject : IDispatch
{
    static constexpr IID iid = com::guid("{205AA7E1-8C6B-450F-821B-382E67387E19}");
    // Null until a schema is loaded.
    virtual HRESULT get_DB(IFENDatabase** value) = 0;
    virtual HRESULT get_LINKDBS(IFENDatabases** value) = 0;
    virtual HRESULT get_Language(IFENLanguage** value) = 0;
    virtual HRESULT get_Extensions(IFENExtensions** value) = 0;
    virtual HRESULT get_ControlList(IFEControlItems** value) = 0;
    // The entries GetProjectCommits listed last, 1-based.
    virtual HRESULT CommitItem(std::int32_t Index, IFENCommitItem** value) = 0;
    virtual HRESULT get_CommitCount(std::int32_t* value) = 0;
    virtual HRESULT get_MasterDetailCount(std::int32_t* value) = 0;
    virtual HRESULT MasterDetailSeq(std::int32_t Index, IFENMasterDetail** value) = 0;
    virtual HRESULT MasterDetailItem(BSTR Master, BSTR Detail, IFENMasterDetail** value) = 0;
    virtual HRESULT AddMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value) = 0;
    virtual HRESULT DeleteMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value) = 0;
    virtual HRESULT CheckMasterDetailSequence() = 0;
    virtual HRESULT get_MenuCount(std::int32_t* value) = 0;
    virtual HRESULT MenuItem(std::int32_t Index, IFENMenu** value) = 0;
    virtual HRESULT MenuHasId(std::int32_t Id, VARIANT_BOOL* value) = 0;
    virtual HRESULT AddMenu(std::int32_t Id, BSTR Text, std::int32_t ParentId, VARIANT_BOOL Group,
                            BSTR Source, BSTR ExtUrl, std::int32_t Anonymous, BSTR Security, BSTR Url,
                            VARIANT_BOOL CustomUrl, std::int32_t Level, VARIANT_BOOL Show,
                            std::int32_t DisplayOrder, BSTR IconClass, VARIANT_BOOL Navbar,
                            VARIANT_BOOL* value) = 0;
    virtual HRESULT ChangeMenu(std::int32_t Id, BSTR Text, std::int32_t ParentId, VARIANT_BOOL Group,
                               BSTR Source, BSTR ExtUrl, std::int32_t Anonymous, BSTR Security, BSTR Url,
                               VARIANT_BOOL CustomUrl, std::int32_t Level, VARIANT_BOOL Show,
                               std::int32_t DisplayOrder, BSTR IconClass, VARIANT_BOOL Navbar,
                               VARIANT_BOOL* value) = 0;
    // Scripts by their six keys.
    virtual HRESULT ScriptExist(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key,
                                BSTR L2Key, VARIANT_BOOL* value) = 0;
    virtual HRESULT ScriptItem(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                               IFENCustomScript** value) = 0;
    virtual HRESULT AddScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                              VARIANT_BOOL* value) = 0;
    virtual HRESULT DeleteScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key,
                                 BSTR L2Key, VARIANT_BOOL* value) = 0;
    QELVO20_DECLARE_BY_NAME
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_project.def"
#undef PROP
};

// The application object.
struct IFEN : IDispatch
{
    static constexpr IID iid = com::guid("{30B06FB7-C960-378D-803E-83787DE7F96E}");

    // Project life cycle. AddProj, DeleteProj and a successful Load replace the project object: read
    // Project again after them.
    virtual HRESULT get_Project(IFENProject** value) = 0;
    virtual HRESULT get_ProjInit(VARIANT_BOOL* value) = 0;
    virtual HRESULT AddProj(BSTR Name) = 0;
    virtual HRESULT DeleteProj() = 0;
    virtual HRESULT Load(BSTR FileName, VARIANT_BOOL Sync, VARIANT_BOOL* value) = 0;
    virtual HRESULT Save(BSTR FileName, VARIANT_BOOL* value) = 0;
    virtual HRESULT SaveDefault(VARIANT_BOOL* value) = 0;
    virtual HRESULT IsDirty(VARIANT_BOOL* value) = 0;
    virtual HRESULT ImportReportProj(BSTR FileName, VARIANT_BOOL* value) = 0;

    // State.
    virtual HRESULT get_hwnd(std::int32_t* value) = 0;
    virtual HRESULT put_hwnd(std::int32_t value) = 0;
    virtual HRESULT BringToFront() = 0;
    virtual HRESULT get_Cancelled(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Cancelled(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ProjErr(BSTR* value) = 0;
    virtual HRESULT get_ProjErrDb(BSTR* value) = 0;
    // Project variables, and the project's own settings, by name.
    QELVO20_DECLARE_BY_NAME

    // Schema and databases.
    virtual HRESULT get_DBCnt(std::int32_t* value) = 0;
    virtual HRESULT LoadDB(BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath, VARIANT_BOOL UseServerMapPath,
                           BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID,
                           BSTR Method, BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert,
                           BSTR SslCipherList, BSTR SslKey, BSTR SslMode, VARIANT_BOOL* value) = 0;
    virtual HRESULT UnLoadDB() = 0;
    virtual HRESULT LoadDatabaseNames(BSTR DbType, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID,
                                      BSTR Method, BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert,
                                      BSTR SslCipherList, BSTR SslKey, BSTR SslMode, BSTR* value) = 0;
    virtual HRESULT CheckDB(std::int32_t* value) = 0;
    virtual HRESULT SynchronizeDB(VARIANT_BOOL CheckLinkDb, VARIANT_BOOL* value) = 0;
    virtual HRESULT CheckTable(BSTR Name, std::int32_t* value) = 0;
    virtual HRESULT SyncTable(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT SyncLinkTable(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT SyncCustom(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT SyncReport(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadTable(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT UnLoadTable(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadLinkDB(BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath,
                               VARIANT_BOOL UseServerMapPath, BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port,
                               BSTR UID, BSTR Pwd, BSTR SID, BSTR Method, BSTR Url, BSTR Encoding,
                               BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList, BSTR SslKey, BSTR SslMode,
                               BSTR* value) = 0;
    virtual HRESULT SyncLinkDB(BSTR DBID, BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath,
                               VARIANT_BOOL UseServerMapPath, BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port,
                               BSTR UID, BSTR Pwd, BSTR SID, BSTR Method, BSTR Url, BSTR Encoding,
                               BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList, BSTR SslKey, BSTR SslMode,
                               VARIANT_BOOL* value) = 0;
    virtual HRESULT UnloadLinkDB(BSTR DBID, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadLinkTable(BSTR DBID, BSTR TableName, BSTR NameInProject, VARIANT_BOOL* value) = 0;

    // Custom objects.
    virtual HRESULT LoadCustomField(BSTR TableName, BSTR FieldName, BSTR SQL, VARIANT_BOOL* value) = 0;
    virtual HRESULT ChangeCustomField(BSTR TableName, BSTR FieldName, BSTR SQL, VARIANT_BOOL* value) = 0;
    virtual HRESULT RenameCustomField(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* value) = 0;
    virtual HRESULT UnloadCustomField(BSTR TableName, BSTR FieldName, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadCustomView(BSTR Name, BSTR SQL, VARIANT_BOOL CopySettings, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadView(BSTR Name, BSTR SQL, VARIANT_BOOL CopySettings, VARIANT_BOOL* value) = 0;
    virtual HRESULT ChangeCustomViewToView(BSTR Source, BSTR Target, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadReport(BSTR Name, BSTR SourceTable, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadChart(BSTR ChartName, BSTR TableName, VARIANT_BOOL* value) = 0;
    virtual HRESULT CopyChart(BSTR OldName, BSTR NewName, BSTR TableName, VARIANT_BOOL* value) = 0;
    virtual HRESULT DeleteMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value) = 0;
    virtual HRESULT CopyTableSettings(BSTR Source, BSTR Target, VARIANT_BOOL CopyMasterDetails,
                                      VARIANT_BOOL CopyEvents, VARIANT_BOOL* value) = 0;
    virtual HRESULT CopyFieldSettings(BSTR SourceTable, BSTR SourceField, BSTR TargetTable, BSTR TargetField,
                                      VARIANT_BOOL* value) = 0;
    virtual HRESULT get_MenuList(IFENMenus** value) = 0;

    // Scripts by their six keys.
    virtual HRESULT AddCustomScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key,
                                    BSTR L2Key, BSTR Code) = 0;
    virtual HRESULT GetCustomScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key,
                                    BSTR L2Key, BSTR* value) = 0;

    // Extensions; an empty or null value means "not set".
    virtual HRESULT AddExtension(BSTR Name, BSTR Template, BSTR ManifestFile, VARIANT_BOOL* value) = 0;
    virtual HRESULT GetExtProjAtt(BSTR Extension, BSTR Attribute, VARIANT* value) = 0;
    virtual HRESULT SetExtProjAtt(BSTR Extension, BSTR Attribute, VARIANT Value, VARIANT_BOOL* value) = 0;
    virtual HRESULT GetExtTblAtt(BSTR Extension, BSTR TableName, BSTR Attribute, VARIANT* value) = 0;
    virtual HRESULT SetExtTblAtt(BSTR Extension, BSTR TableName, BSTR Attribute, VARIANT Value,
                                 VARIANT_BOOL* value) = 0;
    virtual HRESULT GetExtFldAtt(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Attribute,
                                 VARIANT* value) = 0;
    virtual HRESULT SetExtFldAtt(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Attribute,
                                 VARIANT Value, VARIANT_BOOL* value) = 0;
    virtual HRESULT GetExtChartAtt(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Attribute,
                                   VARIANT* value) = 0;
    virtual HRESULT SetExtChartAtt(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Attribute,
                                   VARIANT Value, VARIANT_BOOL* value) = 0;

    // Locales and language phrase files.
    virtual HRESULT GetLocales(BSTR* value) = 0;
    virtual HRESULT LoadLocale(BSTR Id, BSTR* value) = 0;
    virtual HRESULT SaveLocale(BSTR Id, BSTR Json, VARIANT_BOOL* value) = 0;
    virtual HRESULT DeleteLocale(BSTR Id, VARIANT_BOOL* value) = 0;
    virtual HRESULT LoadLanguagePhrasesFromFile(BSTR FileName, VARIANT_BOOL* value) = 0;
    virtual HRESULT SaveLanguagePhrasesToFile(BSTR FileName, VARIANT_BOOL* value) = 0;

    // History and git, each for the project file given.
    virtual HRESULT GetProjectCommits(BSTR FileName, std::int32_t Max, std::int32_t* value) = 0;
    virtual HRESULT ResetProjectToCommit(BSTR FileName, BSTR CommitId, VARIANT_BOOL* value) = 0;
    virtual HRESULT FetchProjectFromGit(BSTR FileName, BSTR* value) = 0;
    virtual HRESULT PullProjectFromGit(BSTR FileName, VARIANT_BOOL* value) = 0;
    virtual HRESULT PushProjectToGit(BSTR FileName, VARIANT_BOOL* value) = 0;
    virtual HRESULT SyncProjectToGit(BSTR FileName, VARIANT_BOOL* value) = 0;

    // Generation.
    virtual HRESULT GenCheck(VARIANT_BOOL* value) = 0;
    virtual HRESULT GenScript(BSTR* value) = 0;
    virtual HRESULT JsonToFile(BSTR FileName, VARIANT_BOOL* value) = 0;
    virtual HRESULT ProjJsonToFile(BSTR FileName, VARIANT_BOOL* value) = 0;

    // Project variables, typed.
#define PROP(name, type, def, flags) QELVO20_DECLARE_##type(name)
#include "catalogue_projectvariable.def"
#undef PROP
};

#undef QELVO20_DECLARE_BY_NAME
#undef QELVO20_DECLARE_String
#undef QELVO20_DECLARE_Integer
#undef QELVO20_DECLARE_Int64
#undef QELVO20_DECLARE_Boolean

// ---------------------------------------------------------------- creator

// Makes the application object by class id through the COM runtime, so the engine must be
// registered (regsvr libqelvo20.so) and the thread initialised (CoInitializeEx). A failure throws
// com::ComError with its HRESULT.
struct CoFEN
{
    static com::ComPtr<IFEN> Create() { return com::createInstance<IFEN>(qelvo20::CLSID_FEN); }
};
