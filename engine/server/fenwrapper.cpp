/*
 * Puts a COM face on a qelvo::FEN engine, forwarding project, schema, script, extension, locale,
 * git and generation calls to it. A method with a result hands its out pointer and a lambda to
 * get; one without hands only a lambda to call. BSTR, VARIANT_BOOL and VARIANT arguments are
 * converted by text, flag and fromComVariant inside the lambda, so a conversion that throws takes
 * the same route as an engine call that throws. The lambdas capture by reference, so they have to
 * run before the method returns and must not be stored.
 */
#include "fenwrapper.h"

#include "platform/messagedelivery.h"

#include <cmath>

namespace qelvo20::server {

namespace {

// Builds the six-part key for both AddCustomScript and GetCustomScript, so a script is stored and
// looked up with the parts in the same order. The parts are filled by position and come from
// arguments of one type, so two swapped names here would still compile.
qelvo::ScriptKey scriptKey(BSTR scriptType, BSTR codeType, BSTR name, BSTR ctrlId, BSTR l1Key, BSTR l2Key)
{
    return {text(scriptType), text(codeType), text(name), text(ctrlId), text(l1Key), text(l2Key)};
}

// COM's true is -1, but callers in other languages may pass 1. Testing against VARIANT_FALSE takes
// -1, 1 and any other nonzero value as true; testing for equality with VARIANT_TRUE would turn a 1
// into false.
bool flag(VARIANT_BOOL value)
{
    return value != VARIANT_FALSE;
}

} // namespace

// Makes a new EngineState for this wrapper, so two FENWrapper objects do not share an engine.
// Objects handed out later, by get_Project and get_MenuList, are given this same state and so work
// on the same engine.
FENWrapper::FENWrapper() : Wrapper(std::make_shared<EngineState>(), nullptr)
{
    // Progress lines of a generation go to the window the project names in MainFormHandle, as the
    // messages a window would get; the handler lives inside the FEN it reads from.
    qelvo::FEN* engine = &fen();
    // The lambda holds the bare engine pointer and not this, so it does not depend on the wrapper
    // object. The window handle is read again for each line: if MainFormHandle changes halfway
    // through a generation, the following lines go to the new window. A project has to be there
    // whenever a line is reported, since the handle comes from it.
    engine->setProgressHandler([engine](const QString& line, bool isError) {
        platform::MessageDelivery::send(engine->Project()->MainFormHandle(), line, isError);
    });
}

// ---------------------------------------------------------------- project life cycle

HRESULT FENWrapper::get_Project(IFENProject** value)
{
    // The project is wrapped together with state(), so calls made on the returned object reach the
    // same engine as calls made here.
    return get(value, [&] { return wrapProject(state(), fen().Project()); });
}

HRESULT FENWrapper::get_ProjInit(VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().ProjInit(); });
}

// There is no out value, so the HRESULT is the caller's only sign of failure. The same goes for
// DeleteProj, UnLoadDB, BringToFront and AddCustomScript.
HRESULT FENWrapper::AddProj(BSTR Name)
{
    return call([&] { fen().AddProj(text(Name)); });
}

HRESULT FENWrapper::DeleteProj()
{
    return call([&] { fen().DeleteProj(); });
}

// Two results come back: the HRESULT tells how the COM call went, and value carries the engine's
// own answer. A caller has to look at both, here and in the other methods that return a
// VARIANT_BOOL.
HRESULT FENWrapper::Load(BSTR FileName, VARIANT_BOOL Sync, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().Load(text(FileName), flag(Sync)); });
}

HRESULT FENWrapper::Save(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().Save(text(FileName)); });
}

// Takes no file name, unlike Save; where the project is written is left to the engine.
HRESULT FENWrapper::SaveDefault(VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SaveDefault(); });
}

HRESULT FENWrapper::IsDirty(VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().IsDirty(); });
}

HRESULT FENWrapper::ImportReportProj(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().ImportReportProj(text(FileName)); });
}

// ---------------------------------------------------------------- state

HRESULT FENWrapper::get_hwnd(std::int32_t* value)
{
    // The interface carries the handle as 32 bits in both directions, so the engine's value is
    // cast explicitly to the type of the out pointer.
    return get(value, [&] { return std::int32_t(fen().hwnd()); });
}

HRESULT FENWrapper::put_hwnd(std::int32_t value)
{
    return call([&] { fen().setHwnd(value); });
}

HRESULT FENWrapper::BringToFront()
{
    return call([&] { fen().BringToFront(); });
}

HRESULT FENWrapper::get_Cancelled(VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().Cancelled(); });
}

// Works both ways: VARIANT_FALSE clears the mark and any other value sets it, so a caller can
// reset it as well as raise it.
HRESULT FENWrapper::put_Cancelled(VARIANT_BOOL value)
{
    return call([&] { fen().setCancelled(flag(value)); });
}

// By COM's rules the string returned through the out pointer belongs to the caller, who releases
// it with SysFreeString. This holds for the other BSTR results too.
HRESULT FENWrapper::get_ProjErr(BSTR* value)
{
    return get(value, [&] { return fen().ProjErr(); });
}

HRESULT FENWrapper::get_ProjErrDb(BSTR* value)
{
    return get(value, [&] { return fen().ProjErrDb(); });
}

// The engine value becomes a VARIANT inside the lambda, before get writes it out. The caller owns
// the result and releases it with VariantClear.
HRESULT FENWrapper::GetV(BSTR Name, VARIANT* value)
{
    return get(value, [&] { return toComVariant(fen().GetV(text(Name))); });
}

// Value stays the caller's, as COM input arguments do; the engine is given what fromComVariant
// makes of it.
HRESULT FENWrapper::SetV(BSTR Name, VARIANT Value, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SetV(text(Name), fromComVariant(Value)); });
}

// The readVariable overloads are told apart by the out pointer alone: BSTR reads the variable as
// text, std::int32_t and double as a number, VARIANT_BOOL as a flag. Changing the pointer type at
// a call site therefore changes which reading is used, without any compiler message.
HRESULT FENWrapper::readVariable(int index, BSTR* value)
{
    return get(value, [&] { return fen().Project()->variables().text(index); });
}

// Fits variables that stay within 32 bits. A value such as 3000000000, which writeWholeVariable
// accepts, is above the limit of 2147483647 and needs the double overload.
HRESULT FENWrapper::readVariable(int index, std::int32_t* value)
{
    return get(value, [&] { return std::int32_t(fen().Project()->variables().number(index)); });
}

HRESULT FENWrapper::readVariable(int index, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().Project()->variables().flag(index); });
}

// Counterpart of writeWholeVariable: whole numbers up to 9007199254740992 in size, far beyond
// std::int32_t, come through a double unchanged.
HRESULT FENWrapper::readVariable(int index, double* value)
{
    return get(value, [&] { return double(fen().Project()->variables().number(index)); });
}

// The value is taken by copy and then moved into the variables, so the lambda may run only once; a
// second run would store a moved-from value.
HRESULT FENWrapper::writeVariable(int index, qelvo::PropValue value)
{
    return call([&] { fen().Project()->variables().setValue(index, std::move(value)); });
}

// Stores a number that arrives as a double but must be whole. Good values go on to writeVariable
// as a qint64; others are refused before the variables are touched.
HRESULT FENWrapper::writeWholeVariable(int index, double value)
{
    // The limit is 2 to the power 53, up to which a double holds every whole number exactly. So
    // 42.0 passes, 2.5 fails because trunc gives 2, and 9007199254740992 passes while the next
    // double, 9007199254740994, fails. NaN and the infinities are refused as well. The range test
    // also keeps the later cast to qint64 defined, since casting a double that does not fit is
    // undefined behaviour.
    if (!std::isfinite(value) || std::trunc(value) != value || std::abs(value) > 9007199254740992.0)
        return call([&] {
            // Thrown inside a lambda given to call, not straight from the method, so the error
            // takes the same path as one from the engine and does not leave a COM method as a C++
            // exception.
            throw com::ComError(E_INVALIDARG, QStringLiteral("A whole number is needed, not %1.").arg(value));
        });
    return writeVariable(index, qelvo::PropValue(qint64(value)));
}

// ---------------------------------------------------------------- schema and databases

HRESULT FENWrapper::get_DBCnt(std::int32_t* value)
{
    return get(value, [&] { return fen().DBCnt(); });
}

// Twenty arguments go on by position, and all but UseServerMapPath are strings, so the compiler
// cannot notice two in the wrong order. LoadLinkDB takes the same list and SyncLinkDB takes it
// after a DBID; a new connection setting has to be put at the same place in the declaration and in
// the forwarded call.
HRESULT FENWrapper::LoadDB(BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath, VARIANT_BOOL UseServerMapPath,
                           BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID,
                           BSTR Method, BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert,
                           BSTR SslCipherList, BSTR SslKey, BSTR SslMode, VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().LoadDB(text(DbName), text(DbType), text(Path), text(PhyPath), flag(UseServerMapPath),
                            text(ConnStr), text(Schema), text(Host), text(Port), text(UID), text(Pwd),
                            text(SID), text(Method), text(Url), text(Encoding), text(SslCaCert),
                            text(SslCert), text(SslCipherList), text(SslKey), text(SslMode));
    });
}

HRESULT FENWrapper::UnLoadDB()
{
    return call([&] { fen().UnLoadDB(); });
}

// Takes the connection settings without DbName, Path, PhyPath, UseServerMapPath, ConnStr and
// Schema, so its argument positions do not match those of LoadDB.
HRESULT FENWrapper::LoadDatabaseNames(BSTR DbType, BSTR Host, BSTR Port, BSTR UID, BSTR Pwd, BSTR SID,
                                      BSTR Method, BSTR Url, BSTR Encoding, BSTR SslCaCert, BSTR SslCert,
                                      BSTR SslCipherList, BSTR SslKey, BSTR SslMode, BSTR* value)
{
    return get(value, [&] {
        return fen().LoadDatabaseNames(text(DbType), text(Host), text(Port), text(UID), text(Pwd), text(SID),
                                       text(Method), text(Url), text(Encoding), text(SslCaCert),
                                       text(SslCert), text(SslCipherList), text(SslKey), text(SslMode));
    });
}

// The engine's number is passed on unchanged, as in CheckTable, and not reduced to a yes or no.
HRESULT FENWrapper::CheckDB(std::int32_t* value)
{
    return get(value, [&] { return fen().CheckDB(); });
}

HRESULT FENWrapper::SynchronizeDB(VARIANT_BOOL CheckLinkDb, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SynchronizeDB(flag(CheckLinkDb)); });
}

HRESULT FENWrapper::CheckTable(BSTR Name, std::int32_t* value)
{
    return get(value, [&] { return fen().CheckTable(text(Name)); });
}

HRESULT FENWrapper::SyncTable(BSTR Name, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SyncTable(text(Name)); });
}

HRESULT FENWrapper::SyncLinkTable(BSTR Name, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SyncLinkTable(text(Name)); });
}

HRESULT FENWrapper::SyncCustom(BSTR Name, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SyncCustom(text(Name)); });
}

HRESULT FENWrapper::SyncReport(BSTR Name, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SyncReport(text(Name)); });
}

HRESULT FENWrapper::LoadTable(BSTR Name, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadTable(text(Name)); });
}

HRESULT FENWrapper::UnLoadTable(BSTR Name, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().UnLoadTable(text(Name)); });
}

// Has the arguments of LoadDB but answers with a string, so its result cannot be tested as a
// VARIANT_BOOL the way LoadDB's can.
HRESULT FENWrapper::LoadLinkDB(BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath,
                               VARIANT_BOOL UseServerMapPath, BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port,
                               BSTR UID, BSTR Pwd, BSTR SID, BSTR Method, BSTR Url, BSTR Encoding,
                               BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList, BSTR SslKey, BSTR SslMode,
                               BSTR* value)
{
    return get(value, [&] {
        return fen().LoadLinkDB(text(DbName), text(DbType), text(Path), text(PhyPath), flag(UseServerMapPath),
                                text(ConnStr), text(Schema), text(Host), text(Port), text(UID), text(Pwd),
                                text(SID), text(Method), text(Url), text(Encoding), text(SslCaCert),
                                text(SslCert), text(SslCipherList), text(SslKey), text(SslMode));
    });
}

HRESULT FENWrapper::SyncLinkDB(BSTR DBID, BSTR DbName, BSTR DbType, BSTR Path, BSTR PhyPath,
                               VARIANT_BOOL UseServerMapPath, BSTR ConnStr, BSTR Schema, BSTR Host, BSTR Port,
                               BSTR UID, BSTR Pwd, BSTR SID, BSTR Method, BSTR Url, BSTR Encoding,
                               BSTR SslCaCert, BSTR SslCert, BSTR SslCipherList, BSTR SslKey, BSTR SslMode,
                               VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().SyncLinkDB(text(DBID), text(DbName), text(DbType), text(Path), text(PhyPath),
                                flag(UseServerMapPath), text(ConnStr), text(Schema), text(Host), text(Port),
                                text(UID), text(Pwd), text(SID), text(Method), text(Url), text(Encoding),
                                text(SslCaCert), text(SslCert), text(SslCipherList), text(SslKey),
                                text(SslMode));
    });
}

HRESULT FENWrapper::UnloadLinkDB(BSTR DBID, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().UnloadLinkDB(text(DBID)); });
}

HRESULT FENWrapper::LoadLinkTable(BSTR DBID, BSTR TableName, BSTR NameInProject, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadLinkTable(text(DBID), text(TableName), text(NameInProject)); });
}

// ---------------------------------------------------------------- custom objects

HRESULT FENWrapper::LoadCustomField(BSTR TableName, BSTR FieldName, BSTR SQL, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadCustomField(text(TableName), text(FieldName), text(SQL)); });
}

HRESULT FENWrapper::ChangeCustomField(BSTR TableName, BSTR FieldName, BSTR SQL, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().ChangeCustomField(text(TableName), text(FieldName), text(SQL)); });
}

// The third string is the new name here but SQL in LoadCustomField and ChangeCustomField. The
// signatures are otherwise alike, so calling the wrong one compiles.
HRESULT FENWrapper::RenameCustomField(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().RenameCustomField(text(TableName), text(OldName), text(NewName)); });
}

HRESULT FENWrapper::UnloadCustomField(BSTR TableName, BSTR FieldName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().UnloadCustomField(text(TableName), text(FieldName)); });
}

HRESULT FENWrapper::LoadCustomView(BSTR Name, BSTR SQL, VARIANT_BOOL CopySettings, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadCustomView(text(Name), text(SQL), flag(CopySettings)); });
}

HRESULT FENWrapper::LoadView(BSTR Name, BSTR SQL, VARIANT_BOOL CopySettings, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadView(text(Name), text(SQL), flag(CopySettings)); });
}

HRESULT FENWrapper::ChangeCustomViewToView(BSTR Source, BSTR Target, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().ChangeCustomViewToView(text(Source), text(Target)); });
}

HRESULT FENWrapper::LoadReport(BSTR Name, BSTR SourceTable, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadReport(text(Name), text(SourceTable)); });
}

// The chart comes before the table here, while GetExtChartAtt and SetExtChartAtt take the table
// first. Both are strings, so a mix-up shows only at run time.
HRESULT FENWrapper::LoadChart(BSTR ChartName, BSTR TableName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadChart(text(ChartName), text(TableName)); });
}

HRESULT FENWrapper::CopyChart(BSTR OldName, BSTR NewName, BSTR TableName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().CopyChart(text(OldName), text(NewName), text(TableName)); });
}

HRESULT FENWrapper::DeleteMasterDetail(BSTR Master, BSTR Detail, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().DeleteMasterDetail(text(Master), text(Detail)); });
}

// The source comes before the target, as in CopyFieldSettings and ChangeCustomViewToView; swapping
// them would reverse the direction of the copy.
HRESULT FENWrapper::CopyTableSettings(BSTR Source, BSTR Target, VARIANT_BOOL CopyMasterDetails,
                                      VARIANT_BOOL CopyEvents, VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().CopyTableSettings(text(Source), text(Target), flag(CopyMasterDetails), flag(CopyEvents));
    });
}

HRESULT FENWrapper::CopyFieldSettings(BSTR SourceTable, BSTR SourceField, BSTR TargetTable, BSTR TargetField,
                                      VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().CopyFieldSettings(text(SourceTable), text(SourceField), text(TargetTable),
                                       text(TargetField));
    });
}

HRESULT FENWrapper::get_MenuList(IFENMenus** value)
{
    return get(value, [&] {
        // Read once into a local, so the anchor and the menus are sure to come from the same
        // project.
        const auto project = fen().Project();
        return wrapMenus(state(), projectAnchor(state(), project), project->menus());
    });
}

// ---------------------------------------------------------------- scripts

HRESULT FENWrapper::AddCustomScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key,
                                    BSTR L2Key, BSTR Code)
{
    return call([&] {
        // Code is not part of the key. Reading the script back through GetCustomScript takes the
        // six key parts only.
        const qelvo::ScriptKey key = scriptKey(ScriptType, CodeType, Name, CtrlID, L1Key, L2Key);
        fen().AddCustomScript(key.scriptType, key.codeType, key.name, key.ctrlId, key.l1Key, key.l2Key,
                              text(Code));
    });
}

HRESULT FENWrapper::GetCustomScript(BSTR ScriptType, BSTR CodeType, BSTR Name, BSTR CtrlID, BSTR L1Key,
                                    BSTR L2Key, BSTR* value)
{
    return get(value, [&] {
        const qelvo::ScriptKey key = scriptKey(ScriptType, CodeType, Name, CtrlID, L1Key, L2Key);
        return fen().GetCustomScript(key.scriptType, key.codeType, key.name, key.ctrlId, key.l1Key,
                                     key.l2Key);
    });
}

// ---------------------------------------------------------------- extensions

HRESULT FENWrapper::AddExtension(BSTR Name, BSTR Template, BSTR ManifestFile, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().AddExtension(text(Name), text(Template), text(ManifestFile)); });
}

// Attributes are addressed by extension and then by ever narrower owners: the project here, a
// table in GetExtTblAtt, a field or chart of a table in GetExtFldAtt and GetExtChartAtt. Each
// getter has a setter with the same address followed by the value.
HRESULT FENWrapper::GetExtProjAtt(BSTR Extension, BSTR Attribute, VARIANT* value)
{
    return get(value, [&] { return toComVariant(fen().GetExtProjAtt(text(Extension), text(Attribute))); });
}

HRESULT FENWrapper::SetExtProjAtt(BSTR Extension, BSTR Attribute, VARIANT Value, VARIANT_BOOL* value)
{
    return get(value,
               [&] { return fen().SetExtProjAtt(text(Extension), text(Attribute), fromComVariant(Value)); });
}

HRESULT FENWrapper::GetExtTblAtt(BSTR Extension, BSTR TableName, BSTR Attribute, VARIANT* value)
{
    return get(value, [&] {
        return toComVariant(fen().GetExtTblAtt(text(Extension), text(TableName), text(Attribute)));
    });
}

HRESULT FENWrapper::SetExtTblAtt(BSTR Extension, BSTR TableName, BSTR Attribute, VARIANT Value,
                                 VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().SetExtTblAtt(text(Extension), text(TableName), text(Attribute), fromComVariant(Value));
    });
}

HRESULT FENWrapper::GetExtFldAtt(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Attribute,
                                 VARIANT* value)
{
    return get(value, [&] {
        return toComVariant(
            fen().GetExtFldAtt(text(Extension), text(TableName), text(FieldName), text(Attribute)));
    });
}

HRESULT FENWrapper::SetExtFldAtt(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Attribute,
                                 VARIANT Value, VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().SetExtFldAtt(text(Extension), text(TableName), text(FieldName), text(Attribute),
                                  fromComVariant(Value));
    });
}

HRESULT FENWrapper::GetExtChartAtt(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Attribute,
                                   VARIANT* value)
{
    return get(value, [&] {
        return toComVariant(
            fen().GetExtChartAtt(text(Extension), text(TableName), text(ChartName), text(Attribute)));
    });
}

HRESULT FENWrapper::SetExtChartAtt(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Attribute,
                                   VARIANT Value, VARIANT_BOOL* value)
{
    return get(value, [&] {
        return fen().SetExtChartAtt(text(Extension), text(TableName), text(ChartName), text(Attribute),
                                    fromComVariant(Value));
    });
}

// ---------------------------------------------------------------- locales and phrases

HRESULT FENWrapper::GetLocales(BSTR* value)
{
    return get(value, [&] { return fen().GetLocales(); });
}

HRESULT FENWrapper::LoadLocale(BSTR Id, BSTR* value)
{
    return get(value, [&] { return fen().LoadLocale(text(Id)); });
}

// Json is handed on as plain text; it is not parsed or checked at this level.
HRESULT FENWrapper::SaveLocale(BSTR Id, BSTR Json, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SaveLocale(text(Id), text(Json)); });
}

HRESULT FENWrapper::DeleteLocale(BSTR Id, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().DeleteLocale(text(Id)); });
}

HRESULT FENWrapper::LoadLanguagePhrasesFromFile(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().LoadLanguagePhrasesFromFile(text(FileName)); });
}

HRESULT FENWrapper::SaveLanguagePhrasesToFile(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SaveLanguagePhrasesToFile(text(FileName)); });
}

// ---------------------------------------------------------------- history and git

HRESULT FENWrapper::GetProjectCommits(BSTR FileName, std::int32_t Max, std::int32_t* value)
{
    return get(value, [&] { return fen().GetProjectCommits(text(FileName), Max); });
}

HRESULT FENWrapper::ResetProjectToCommit(BSTR FileName, BSTR CommitId, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().ResetProjectToCommit(text(FileName), text(CommitId)); });
}

// Answers with a string, whereas the pull, push and sync calls below answer with a VARIANT_BOOL.
HRESULT FENWrapper::FetchProjectFromGit(BSTR FileName, BSTR* value)
{
    return get(value, [&] { return fen().FetchProjectFromGit(text(FileName)); });
}

HRESULT FENWrapper::PullProjectFromGit(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().PullProjectFromGit(text(FileName)); });
}

HRESULT FENWrapper::PushProjectToGit(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().PushProjectToGit(text(FileName)); });
}

HRESULT FENWrapper::SyncProjectToGit(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().SyncProjectToGit(text(FileName)); });
}

// ---------------------------------------------------------------- generation

HRESULT FENWrapper::GenCheck(VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().GenCheck(); });
}

// The script comes back as one string through value. Progress lines do not: they go out through
// the handler set in the constructor, so a caller who wants them needs MainFormHandle set
// beforehand.
HRESULT FENWrapper::GenScript(BSTR* value)
{
    return get(value, [&] { return fen().GenScript(); });
}

HRESULT FENWrapper::JsonToFile(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().JsonToFile(text(FileName)); });
}

HRESULT FENWrapper::ProjJsonToFile(BSTR FileName, VARIANT_BOOL* value)
{
    return get(value, [&] { return fen().ProjJsonToFile(text(FileName)); });
}

} // namespace qelvo20::server
