#pragma once
// Mapping of each server kind's own column type description to the ADO code
// that every column of the schema reader carries. None of these touch a
// database; the column readers and the remote-script reader call them.

#include "schemareader/core/fieldtypes.h"

#include <QString>

#include <optional>

namespace orlenta {

// A result column as the MySQL client library describes it. The length is the
// driver's full column length: it is compared with 255 and must not be cut to
// 16 bits first, or a column longer than 65535 would come out short.
int MySqlWireTypeToAdo(int wireType, bool isUnsigned, bool isBinary, qint64 length);

// A MySQL type name ("int(11)", "varchar", "blob") or a type code written as
// decimal text ("252"); unknown names give MySqlNull (6).
int MySqlTypeNameToWireType(const QString& typeName);

// A column of the remote schema script's reply, typed by name.
int RemoteFieldToAdo(const QString& typeName, qint64 size, bool isUnsigned);

int PgTypeToAdo(const QString& typeName);

// DATA_TYPE of an Oracle column with its DATA_PRECISION and DATA_SCALE (nullopt
// where the catalogue holds null).
int OracleTypeToAdo(const QString& dataType, std::optional<qint64> precision, std::optional<qint64> scale);

// The field type tells the max types apart: varchar(max) is a memo and
// nvarchar(max) a wide memo, while their declared names look alike.
int SqlServerTypeToAdo(const QString& typeName, TFieldType fieldType);

// SQL Server type codes of the data layer, 301 ("bit") to 329 ("xml").
inline constexpr int sqlServerTypeCodeFirst = 301;
inline constexpr int sqlServerTypeCodeLast = 329;
QString SqlServerTypeName(int sqlServerTypeCode);

int FieldTypeToAdo(TFieldType fieldType);

} // namespace orlenta
