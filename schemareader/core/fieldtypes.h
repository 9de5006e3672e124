#pragma once
// Data-set field types of the column readers. The SQLite and SQL Server readers
// classify each result column with one of these (from the live data module's
// column description) before mapping it to an ADO code, so the mapping stays
// the same whatever client library described the column.

namespace orlenta {

enum class TFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftTimeStampOffset,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftSingle,
    ftDataSet,
};

} // namespace orlenta
