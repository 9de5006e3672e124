// The server of the schema reader library: its five classes, the type library
// built from their descriptions, and the four exports.

#include "orlenta_tlb.h"
#include "vysql.h"
#include "vysqlcollection.h"
#include "vysqlfield.h"
#include "vysqltable.h"

#include "platform/com/automation.h"

namespace orlenta {
namespace {

constexpr com::Version coclassVersion{18, 0};

constexpr com::CoclassDesc vySQLTablesClass = com::describeCoclass<TvySQLTables>(
    "vySQLTables", CLASS_vySQLTables, coclassVersion, "vySQLTables Object", IvySQLTablesInfo);
constexpr com::CoclassDesc vySQLTableClass = com::describeCoclass<TvySQLTable>(
    "vySQLTable", CLASS_vySQLTable, coclassVersion, "vySQLTable Object", IvySQLTableInfo);
constexpr com::CoclassDesc vySQLFieldsClass = com::describeCoclass<TvySQLFields>(
    "vySQLFields", CLASS_vySQLFields, coclassVersion, "vySQLFields Object", IvySQLFieldsInfo);
constexpr com::CoclassDesc vySQLFieldClass = com::describeCoclass<TvySQLField>(
    "vySQLField", CLASS_vySQLField, coclassVersion, "vySQLField Object", IvySQLFieldInfo);
constexpr com::CoclassDesc vySQLClass =
    com::describeCoclass<TvySQL>("vySQL", CLASS_vySQL, OrlentaLibraryVersion, "vySQL Object", IvySQLInfo);

// Each interface is followed in the type library by the class it is the
// default interface of: IvySQLTables, vySQLTables, IvySQLTable, vySQLTable...
constexpr const com::InterfaceDesc* orlentaInterfaces[] = {&IvySQLTablesInfo, &IvySQLTableInfo,
                                                           &IvySQLFieldsInfo, &IvySQLFieldInfo, &IvySQLInfo};
constexpr const com::CoclassDesc* orlentaClasses[] = {&vySQLTablesClass, &vySQLTableClass, &vySQLFieldsClass,
                                                      &vySQLFieldClass, &vySQLClass};

constexpr com::TypeLibDesc orlentaLibrary =
    com::describeTypeLib("Orlenta", LIBID_Orlenta, OrlentaLibraryVersion, OrlentaLibraryLcid,
                         "Norvane SQL Library", orlentaInterfaces, orlentaClasses);

} // namespace
} // namespace orlenta

COM_SERVER(orlenta::orlentaLibrary)
