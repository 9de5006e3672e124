#pragma once
// The kinds of project objects as the object tree, the tables grid and the
// object commands see them: the group an object goes to, its kind code in the
// project object list, its image, and the report helpers of the reports area
// that these need (report image and kind, dashboard, calendar, custom file).

#include "app/appstate.h"
#include "database/dbkinds.h"

#include <QString>
#include <QStringList>

namespace tavrin {

class ObjectTreeEngine;

// The six group captions, in the order of the tree and the tables grid.
namespace group {
inline const QString Tables = QStringLiteral("Tables");
inline const QString Views = QStringLiteral("Views");
inline const QString CustomViews = QStringLiteral("Custom Views");
inline const QString Reports = QStringLiteral("Reports");
inline const QString CustomFiles = QStringLiteral("Custom Files");
inline const QString LinkedTables = QStringLiteral("Linked Tables");
} // namespace group
const QStringList& groupCaptions();
// The image of a group by its caption; -1 for any other text.
int groupImage(const QString& caption);

// The object types as the engine keeps them in TblType.
namespace objectType {
inline const QString Table = QStringLiteral("TABLE");
inline const QString View = QStringLiteral("VIEW");
inline const QString CustomView = QStringLiteral("CUSTOMVIEW");
inline const QString Report = QStringLiteral("REPORT");
inline const QString LinkedTable = QStringLiteral("LINKTABLE");
} // namespace objectType

// What the tree needs to know of one object.
struct ObjectFacts
{
    QString type;        // TblType
    QString reportType;  // TblReportType
    QString customError; // TblCustomError
};
ObjectFacts objectFacts(ObjectTreeEngine& engine, const QString& name);

// The group caption of an object; empty for a type that has no group.
QString groupOf(const ObjectFacts& facts);
// The kind code of the project object list.
ObjectKind kindOf(const ObjectFacts& facts);
// The image of the object's node and row.
int objectImage(const ObjectFacts& facts);
// One of the five types the tree shows.
bool isKnownType(const QString& type);
// "TABLE" 1, "VIEW" 2, "CUSTOMVIEW" 3, "REPORT" 4, "LINKTABLE" 6, else 0 (exact comparison).
int GetTableKind(const QString& type);
// The group of a kind code of GetTableKind; empty for other codes.
QString groupOfTableKind(int kind);

// The kind of the loaded database (dbOther without one).
TdbType databaseKind(ObjectTreeEngine& engine);
// The identifier quotes of SQL the program writes, for the loaded database's kind (none without one).
QuotePair identifierQuotes(ObjectTreeEngine& engine);

// Report helpers: 0 or the kind of a "REPORT" object by its report type.
int GetReportImageIndex(const ObjectFacts& facts);
int GetReportType(const ObjectFacts& facts);
bool IsDashboardReport(const ObjectFacts& facts);
bool IsCalendarReport(const ObjectFacts& facts);
bool IsCustomReport(const ObjectFacts& facts);
bool IsSummaryReport(const ObjectFacts& facts);
bool IsCrosstabReport(const ObjectFacts& facts);
// A field that takes part in the crosstab report it belongs to (row, column, summary or extended search).
bool IsCrosstabField(ObjectTreeEngine& engine, const QString& table, const QString& field);
// A grouped or listed field of a summary report.
bool IsDetailSummaryField(ObjectTreeEngine& engine, const QString& table, const QString& field);
// A crosstab field that is a row heading (1-6), the column heading, or used by a value row.
bool IsCrosstabRowField(ObjectTreeEngine& engine, const QString& table, const QString& field);
bool IsCrosstabColumnField(ObjectTreeEngine& engine, const QString& table, const QString& field);
bool IsCrosstabSummaryField(ObjectTreeEngine& engine, const QString& table, const QString& field);
// A field of a crosstab report that takes no part in it.
bool IsNotCrosstabField(ObjectTreeEngine& engine, const QString& table, const QString& field);

// The display names of the kind codes 1-10 that the report dialogs append to object names; empty for
// other codes.
QString objectKindDisplayName(int code);
// One property of a field of the current table by its short name ("Caption", "RowID", "ColumnID",
// "GroupBy", "FldSrchOpr", "FldSrchOpr2", any case); the value stays as it is for another name, an
// unknown field or without a current table.
void GetFieldProperty(ObjectTreeEngine& engine, const QString& field, const QString& property,
                      QVariant& value);

} // namespace tavrin
