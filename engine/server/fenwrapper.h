/*
 * Exposes the engine to COM clients as one flat interface: the public operations are overrides of
 * IFEN methods that return an HRESULT and, where there is a result, hand it back through a
 * trailing pointer. They are declared here without bodies, except for the project-variable
 * accessors, which macros generate from catalogue_projectvariable.def as get_ and put_ pairs. A
 * generated getter goes to the readVariable overload that matches its COM type. A generated setter
 * converts its argument to a PropValue for writeVariable, except for Int64, which hands a double
 * to writeWholeVariable. The accessors are marked override, so a new catalogue entry also needs a
 * matching pair of methods in IFEN.
 */
#pragma once
// The application object FEN, the class that clients create by class id. Each instance is an engine
// of its own (its own project); everything reached from it shares its lock.

#include "wrappers.h"

namespace qelvo20::server {

// The overrides fill the slots that IFEN declares, so reordering the declarations here leaves the
// binary interface alone. Changing a signature on one side only stops the build, because of
// override.
class FENWrapper final : public Wrapper<FENWrapper, IFEN>
{
public:
    // Takes no arguments, whereas the wrappers in projectwrappers.cpp are handed an EngineStatePtr
    // and an anchor by whatever creates them. This object is the root, so there is nothing above
    // it to pass them in.
    FENWrapper();

    HRESULT get_Project(IFENProject** value) override;
    HRESULT get_ProjInit(VARIANT_BOOL* value) override;
    // AddProj and DeleteProj have no result pointer, so the HRESULT is all a caller learns about
    // the outcome.
    HRESULT AddProj(BSTR Name) override;
    HRESULT DeleteProj() override;
    // There are two result channels here, the HRESULT and the VARIANT_BOOL. By COM convention the
    // HRESULT is looked at first, and the out value is meaningful when that reports success.
    HRESULT Load(BSTR FileName, VARIANT_BOOL Sync, VARIANT_BOOL* value) override;
    HRESULT Save(BSTR FileName, VARIANT_BOOL* value) override;
    HRESULT SaveDefault(VARIANT_BOOL* value) override;
    HRESULT IsDirty(VARIANT_BOOL* value) override;
    HRESULT ImportReportProj(BSTR FileName, VARIANT_BOOL* value) override;

    HRESULT get_hwnd(std::int32_t* value) override;
    HRESULT put_hwnd(std::int32_t value) override;
    HRESULT BringToFront() override;
    HRESULT get_Cancelled(VARIANT_BOOL* value) override;
    HRESULT put_Cancelled(VARIANT_BOOL value) override;
    HRESULT get_ProjErr(BSTR* value) override;
    HRESULT get_ProjErrDb(BSTR* value) override;
    // GetV and SetV take the name as a string and the content as a VARIANT, so neither a misspelt
    // name nor a wrong type can be caught at compile time, unlike with the typed accessors further
    // down. By COM convention the caller clears the VARIANT it receives.
    HRESULT GetV(BSTR Name, VARIANT* value) override;
    HRESULT SetV(BSTR Name, VARIANT Value, VARIANT_BOOL* value) override;

    HRESULT get_DBCnt(std::int32_t* value) override;
    // Nineteen of the twenty inputs are BSTR, Port included, so two swapped arguments compile
    // without complaint. LoadLinkDB repeats this order exactly and SyncLinkDB puts DBID in front
    // of it, which makes DbName the first argument here but the second there. Keep the three lists
    // in step.
    HRESULT LoadDB(BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath, VARIANT_BOOL UseServerMapPath,
                   BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID, BSTR Method,
                   BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList, BSTR SslKey,
                   BSTR SslMode, VARIANT_BOOL* value) override;
    HRESULT UnLoadDB() override;
    // Takes fourteen of the LoadDB inputs in the same relative order, without DbName, the paths,
    // ConnStr and Schema. The names come back in a single BSTR, which the caller frees by COM
    // convention.
    HRESULT LoadDatabaseNames(BSTR DbType, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID, BSTR Method,
                              BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList,
                              BSTR SslKey, BSTR SslMode, BSTR* value) override;
    // CheckDB and CheckTable answer with a 32-bit number where the Sync methods answer with a
    // VARIANT_BOOL, so their result must not be compared with VARIANT_TRUE, which is -1.
    HRESULT CheckDB(std::int32_t* value) override;
    HRESULT SynchronizeDB(VARIANT_BOOL CheckLinkDb, VARIANT_BOOL* value) override;
    HRESULT CheckTable(BSTR Name, std::int32_t* value) override;
    HRESULT SyncTable(BSTR Name, VARIANT_BOOL* value) override;
    HRESULT SyncLinkTable(BSTR Name, VARIANT_BOOL* value) override;
    HRESULT SyncCustom(BSTR Name, VARIANT_BOOL* value) override;
    HRESULT SyncReport(BSTR Name, VARIANT_BOOL* value) override;
    HRESULT LoadTable(BSTR Name, VARIANT_BOOL* value) override;
    HRESULT UnLoadTable(BSTR Name, VARIANT_BOOL* value) override;
    // Answers with a BSTR, while LoadDB with the same inputs answers with a VARIANT_BOOL, so the
    // two results cannot be tested in the same way.
    HRESULT LoadLinkDB(BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath, VARIANT_BOOL UseServerMapPath,
                       BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID,
                       BSTR Method, BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList,
                       BSTR SslKey, BSTR SslMode, BSTR* value) override;
    HRESULT SyncLinkDB(BSTR DBID, BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath,
                       VARIANT_BOOL UseServerMapPath, BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port,
                       BSTR UID, BSTR Pwd, BSTR SID, BSTR Method, BSTR Url, BSTR Encoding, BSTR SslCaCert,
                       BSTR SslCert, BSTR SslCipherList, BSTR SslKey, BSTR SslMode,
                       VARIANT_BOOL* value) override;
    HRESULT UnloadLinkDB(BSTR DBID, VARIANT_BOOL* value) override;
    HRESULT LoadLinkTable(BSTR DBID, BSTR TableName, BSTR NameInProject, VARIANT_BOOL* value) override;

    HRESULT LoadCustomField(BSTR TableName, BSTR FieldName, BSTR SQL, VARIANT_BOOL* value) override;
    HRESULT ChangeCustomField(BSTR TableName, BSTR FieldName, BSTR SQL, VARIANT_BOOL* value) override;
    HRESULT RenameCustomField(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* value) override;
    HRESULT UnloadCustomField(BSTR TableName, BSTR FieldName, VARIANT_BOOL* value) override;
    // LoadCustomView and LoadView have identical parameter lists, so calling one in place of the
    // other is not noticed by the compiler.
    HRESULT LoadCustomView(BSTR Name, BSTR SQL, VARIANT_BOOL CopySettings, VARIANT_BOOL* value) override;
    HRESULT LoadView(BSTR Name, BSTR SQL, VARIANT_BOOL CopySettings, VARIANT_BOOL* value) override;
    HRESULT ChangeCustomViewToView(BSTR Source, BSTR Target, VARIANT_BOOL* value) override;
    HRESULT LoadReport(BSTR Name, BSTR SourceTable, VARIANT_BOOL* value) override;
    HRESULT LoadChart(BSTR ChartName, BSTR TableName, VARIANT_BOOL* value) override;
    HRESULT CopyChart(BSTR OldName, BSTR NewName, BSTR TableName, VARIANT_BOOL* value) override;
    HRESULT DeleteMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value) override;
    HRESULT CopyTableSettings(BSTR Source, BSTR Target, VARIANT_BOOL CopyMasterDetails,
                              VARIANT_BOOL CopyEvents, VARIANT_BOOL* value) override;
    HRESULT CopyFieldSettings(BSTR SourceTable, BSTR SourceField, BSTR TargetTable, BSTR TargetField,
                              VARIANT_BOOL* value) override;
    HRESULT get_MenuList(IFENMenus** value) override;

    // The first six strings are the same ones, in the same order, that projectwrappers.cpp packs
    // into a ScriptKey, with Code following them. There is no VARIANT_BOOL result, unlike
    // AddScript on the project.
    HRESULT AddCustomScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                            BSTR Code) override;
    HRESULT GetCustomScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key, BSTR L2Key,
                            BSTR* value) override;

    HRESULT AddExtension(BSTR Name, BSTR Template, BSTR ManifestFile, VARIANT_BOOL* value) override;
    // The attribute methods come in pairs for project, table, field and chart. The deeper the
    // level, the later Attribute stands: second here, third for a table, fourth for a field or a
    // chart. The field and chart pairs have the same parameter types, so mixing them up compiles.
    HRESULT GetExtProjAtt(BSTR Extension, BSTR Attribute, VARIANT* value) override;
    HRESULT SetExtProjAtt(BSTR Extension, BSTR Attribute, VARIANT Value, VARIANT_BOOL* value) override;
    HRESULT GetExtTblAtt(BSTR Extension, BSTR TableName, BSTR Attribute, VARIANT* value) override;
    HRESULT SetExtTblAtt(BSTR Extension, BSTR TableName, BSTR Attribute, VARIANT Value,
                         VARIANT_BOOL* value) override;
    HRESULT GetExtFldAtt(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Attribute,
                         VARIANT* value) override;
    HRESULT SetExtFldAtt(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Attribute, VARIANT Value,
                         VARIANT_BOOL* value) override;
    HRESULT GetExtChartAtt(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Attribute,
                           VARIANT* value) override;
    HRESULT SetExtChartAtt(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Attribute, VARIANT Value,
                           VARIANT_BOOL* value) override;

    HRESULT GetLocales(BSTR* value) override;
    HRESULT LoadLocale(BSTR Id, BSTR* value) override;
    HRESULT SaveLocale(BSTR Id, BSTR Json, VARIANT_BOOL* value) override;
    HRESULT DeleteLocale(BSTR Id, VARIANT_BOOL* value) override;
    HRESULT LoadLanguagePhrasesFromFile(BSTR FileName, VARIANT_BOOL* value) override;
    HRESULT SaveLanguagePhrasesToFile(BSTR FileName, VARIANT_BOOL* value) override;

    HRESULT GetProjectCommits(BSTR FileName, std::int32_t Max, std::int32_t* value) override;
    HRESULT ResetProjectToCommit(BSTR FileName, BSTR CommitId, VARIANT_BOOL* value) override;
    HRESULT FetchProjectFromGit(BSTR FileName, BSTR* value) override;
    HRESULT PullProjectFromGit(BSTR FileName, VARIANT_BOOL* value) override;
    HRESULT PushProjectToGit(BSTR FileName, VARIANT_BOOL* value) override;
    HRESULT SyncProjectToGit(BSTR FileName, VARIANT_BOOL* value) override;

    HRESULT GenCheck(VARIANT_BOOL* value) override;
    HRESULT GenScript(BSTR* value) override;
    HRESULT JsonToFile(BSTR FileName, VARIANT_BOOL* value) override;
    HRESULT ProjJsonToFile(BSTR FileName, VARIANT_BOOL* value) override;

    // The project variables, typed.
#define PROP(name, type, def, flags) QELVO20_FEN_VARIABLE_##type(name, qelvo::ProjectVariableProp::name)
// PROP pastes the catalogue's type word onto the macro prefix, so an entry of type String lands
// here, and its def and flags are dropped. A type without a matching macro below does not compile.
// The definition order does not matter, because macros expand where the catalogue is included,
// after all of them exist.
#define QELVO20_FEN_VARIABLE_String(name, index)                                                             \
    HRESULT get_##name(BSTR* value) override                                                                 \
    {                                                                                                        \
        return readVariable(index, value);                                                                   \
    }                                                                                                        \
    HRESULT put_##name(BSTR value) override                                                                  \
    {                                                                                                        \
        return writeVariable(index, qelvo::PropValue(text(value)));                                          \
    }
// The setter widens the 32-bit argument to qint64 before building the PropValue, so the value is
// passed on as a 64-bit integer. Each 32-bit value survives the widening unchanged.
#define QELVO20_FEN_VARIABLE_Integer(name, index)                                                            \
    HRESULT get_##name(std::int32_t* value) override                                                         \
    {                                                                                                        \
        return readVariable(index, value);                                                                   \
    }                                                                                                        \
    HRESULT put_##name(std::int32_t value) override                                                          \
    {                                                                                                        \
        return writeVariable(index, qelvo::PropValue(qint64(value)));                                        \
    }
// Comparing with VARIANT_FALSE, which is 0, accepts any nonzero value as true. A client that
// passes 1 gets the same result as one that passes VARIANT_TRUE, which is -1; a comparison with
// VARIANT_TRUE would turn that 1 into false.
#define QELVO20_FEN_VARIABLE_Boolean(name, index)                                                            \
    HRESULT get_##name(VARIANT_BOOL* value) override                                                         \
    {                                                                                                        \
        return readVariable(index, value);                                                                   \
    }                                                                                                        \
    HRESULT put_##name(VARIANT_BOOL value) override                                                          \
    {                                                                                                        \
        return writeVariable(index, qelvo::PropValue(value != VARIANT_FALSE));                               \
    }
// 64-bit values cross the interface as double, which holds whole numbers exactly up to 2^53, or
// 9007199254740992. The next one, 9007199254740993, has no double of its own and would arrive as a
// neighbour.
#define QELVO20_FEN_VARIABLE_Int64(name, index)                                                              \
    HRESULT get_##name(double* value) override                                                               \
    {                                                                                                        \
        return readVariable(index, value);                                                                   \
    }                                                                                                        \
    HRESULT put_##name(double value) override                                                                \
    {                                                                                                        \
        return writeWholeVariable(index, value);                                                             \
    }
#include "catalogue_projectvariable.def"
#undef PROP
#undef QELVO20_FEN_VARIABLE_String
#undef QELVO20_FEN_VARIABLE_Integer
#undef QELVO20_FEN_VARIABLE_Boolean
#undef QELVO20_FEN_VARIABLE_Int64

private:
    // The four overloads are picked by the pointer type of the generated getter, so the
    // catalogue's type word decides the conversion and no type needs to be passed.
    HRESULT readVariable(int index, BSTR* value);
    HRESULT readVariable(int index, std::int32_t* value);
    // VARIANT_BOOL is a 16-bit integer type, so its pointer differs from the std::int32_t pointer
    // above and the two overloads stay unambiguous.
    HRESULT readVariable(int index, VARIANT_BOOL* value);
    HRESULT readVariable(int index, double* value);
    HRESULT writeVariable(int index, qelvo::PropValue value);
    // Named apart from writeVariable because a double can hold values with no qint64 equivalent,
    // such as 2.5, NaN or 1e300. In C++ a plain cast of an out-of-range double to an integer is
    // undefined.
    HRESULT writeWholeVariable(int index, double value);
};

} // namespace qelvo20::server
