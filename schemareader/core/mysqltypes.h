#pragma once
// Column type codes of the MySQL client/server protocol. For MySQL columns the
// field's NativeDataType holds one of these; 247 and 248 mark ENUM and SET.

namespace orlenta {

enum MySqlWireType : int
{
    MySqlDecimal = 0,
    MySqlTiny = 1,
    MySqlShort = 2,
    MySqlLong = 3,
    MySqlFloat = 4,
    MySqlDouble = 5,
    MySqlNull = 6,
    MySqlTimestamp = 7,
    MySqlLongLong = 8,
    MySqlInt24 = 9,
    MySqlDate = 10,
    MySqlTime = 11,
    MySqlDateTime = 12,
    MySqlYear = 13,
    MySqlNewDate = 14,
    MySqlVarChar = 15,
    MySqlBit = 16,
    MySqlJson = 245,
    MySqlNewDecimal = 246,
    MySqlEnum = 247,
    MySqlSet = 248,
    MySqlTinyBlob = 249,
    MySqlMediumBlob = 250,
    MySqlLongBlob = 251,
    MySqlBlob = 252,
    MySqlVarString = 253,
    MySqlString = 254,
    MySqlGeometry = 255,
};

} // namespace orlenta
