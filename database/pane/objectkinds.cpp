/*
 * Turns the type, report type and custom error texts that the engine holds for an object into its
 * group caption, kind code, image and report tests. A caller fetches the three texts once with
 * objectFacts and hands the struct to functions that compare them exactly and ask the engine
 * nothing more. The field helpers take the engine itself and read each setting by name when
 * called. Kind codes are plain numbers shared between functions: GetTableKind gives 1 to 4 and 6,
 * GetReportType gives 5 and 7 to 10, and both give 0 for no match.
 */
#include "objectkinds.h"

#include "app/utilities.h"

#include "objecttreeengine.h"
#include "objecttreeimages.h"

namespace tavrin {

namespace {

const QString summary = QStringLiteral("summary");
const QString crosstab = QStringLiteral("crosstab");
const QString dashboard = QStringLiteral("dashboard");
const QString calendar = QStringLiteral("calendar");
const QString custom = QStringLiteral("custom");

bool isReport(const ObjectFacts& facts)
{
    return facts.type == objectType::Report;
}

} // namespace

const QStringList& groupCaptions()
{
    static const QStringList captions{group::Tables,  group::Views,       group::CustomViews,
                                      group::Reports, group::CustomFiles, group::LinkedTables};
    return captions;
}

int groupImage(const QString& caption)
{
    // Entry n is the image of caption n in groupCaptions, so both lists must change together; a
    // caption added only there would index past the end here. "Reports" is at position 3 and so
    // gets ReportsGroup.
    static const int images[] = {image::TablesGroup,  image::ViewsGroup,       image::CustomViewsGroup,
                                 image::ReportsGroup, image::CustomFilesGroup, image::LinkedTablesGroup};
    const qsizetype index = groupCaptions().indexOf(caption);
    return index < 0 ? -1 : images[index];
}

// Makes three separate engine reads. An object the engine does not know gives three empty texts,
// which then match no type and lead to an empty group and the Other image.
ObjectFacts objectFacts(ObjectTreeEngine& engine, const QString& name)
{
    return {engine.tableText(name, QStringLiteral("TblType")),
            engine.tableText(name, QStringLiteral("TblReportType")),
            engine.tableText(name, QStringLiteral("TblCustomError"))};
}

QString groupOf(const ObjectFacts& facts)
{
    if (facts.type == objectType::Table)
        return group::Tables;
    if (facts.type == objectType::View)
        return group::Views;
    if (facts.type == objectType::CustomView)
        return group::CustomViews;
    // A custom file is stored as a report, and only its report type moves it to a group of its
    // own.
    if (facts.type == objectType::Report)
        return facts.reportType == custom ? group::CustomFiles : group::Reports;
    if (facts.type == objectType::LinkedTable)
        return group::LinkedTables;
    return {};
}

ObjectKind kindOf(const ObjectFacts& facts)
{
    if (facts.type == objectType::Table)
        return ObjectKind::Table;
    if (facts.type == objectType::View)
        return ObjectKind::View;
    if (facts.type == objectType::CustomView)
        return ObjectKind::CustomView;
    if (facts.type == objectType::LinkedTable)
        return ObjectKind::LinkedTable;
    // The number from GetReportType is cast as it is, so the ObjectKind values must stay equal to
    // its codes. A report with an unknown report type becomes the enum value 0 here and does not
    // reach the last return.
    if (facts.type == objectType::Report)
        return ObjectKind(GetReportType(facts));
    return ObjectKind::Other;
}

int objectImage(const ObjectFacts& facts)
{
    if (facts.type == objectType::Table)
        return image::Table;
    if (facts.type == objectType::View)
        return image::View;
    if (facts.type == objectType::CustomView)
        return facts.customError.isEmpty() ? image::CustomView : image::CustomViewError;
    if (facts.type == objectType::Report)
        return GetReportImageIndex(facts);
    if (facts.type == objectType::LinkedTable)
        return image::LinkedTable;
    return image::Other;
}

bool isKnownType(const QString& type)
{
    return GetTableKind(type) != 0;
}

int GetTableKind(const QString& type)
{
    if (type == objectType::Table)
        return 1;
    if (type == objectType::View)
        return 2;
    if (type == objectType::CustomView)
        return 3;
    if (type == objectType::Report)
        return 4;
    // Code 5 is left out because it belongs to custom files, which are told apart by report type
    // in GetReportType and not by object type.
    if (type == objectType::LinkedTable)
        return 6;
    return 0;
}

// The report codes 5 and 7 to 10 give an empty text here. Code 4 gives Reports even for a custom
// file, because the number alone does not carry the report type that groupOf looks at.
QString groupOfTableKind(int kind)
{
    switch (kind) {
    case 1:
        return group::Tables;
    case 2:
        return group::Views;
    case 3:
        return group::CustomViews;
    case 4:
        return group::Reports;
    case 6:
        return group::LinkedTables;
    default:
        return {};
    }
}

TdbType databaseKind(ObjectTreeEngine& engine)
{
    // Both tests come before the reads below, so databaseValue is asked only when a database is
    // there.
    if (engine.DBCnt() < 1 || !engine.hasDatabase())
        return TdbType::dbOther;
    const DbKindFacts facts{QString(), true, engine.databaseValue(QStringLiteral("DBType")),
                            engine.databaseValue(QStringLiteral("DBDBMSName"))};
    return GetDbType(facts);
}

QuotePair identifierQuotes(ObjectTreeEngine& engine)
{
    return GetSQLQuote(databaseKind(engine));
}

int GetReportImageIndex(const ObjectFacts& facts)
{
    if (!isReport(facts))
        return image::Other;
    // Only summary and crosstab reports have an error image; the other report types keep one image
    // whether or not they carry an error text.
    const bool failed = !facts.customError.isEmpty();
    if (facts.reportType == summary)
        return failed ? image::SummaryReportError : image::SummaryReport;
    if (facts.reportType == crosstab)
        return failed ? image::CrosstabReportError : image::CrosstabReport;
    if (facts.reportType == dashboard)
        return image::DashboardReport;
    if (facts.reportType == calendar)
        return image::CalendarReport;
    if (facts.reportType == custom)
        return image::CustomFile;
    return image::Other;
}

// The codes fill the gaps that GetTableKind leaves and match the positions in
// objectKindDisplayName: a crosstab report gives 8, which is the eighth name there.
int GetReportType(const ObjectFacts& facts)
{
    if (!isReport(facts))
        return 0;
    if (facts.reportType == summary)
        return 7;
    if (facts.reportType == crosstab)
        return 8;
    if (facts.reportType == dashboard)
        return 9;
    if (facts.reportType == calendar)
        return 10;
    if (facts.reportType == custom)
        return 5;
    return 0;
}

bool IsDashboardReport(const ObjectFacts& facts)
{
    return isReport(facts) && facts.reportType == dashboard;
}

bool IsCalendarReport(const ObjectFacts& facts)
{
    return isReport(facts) && facts.reportType == calendar;
}

bool IsCustomReport(const ObjectFacts& facts)
{
    return isReport(facts) && facts.reportType == custom;
}

bool IsSummaryReport(const ObjectFacts& facts)
{
    return GetReportType(facts) == 7;
}

bool IsCrosstabReport(const ObjectFacts& facts)
{
    return GetReportType(facts) == 8;
}

namespace {

QVariant fieldSetting(ObjectTreeEngine& engine, const QString& table, const QString& field, const char* name)
{
    // A missing object, field or setting ends up as an invalid value, which reads as 0 or as empty
    // text. The numeric tests of the callers then fail without a separate check.
    return engine.fieldValue(table, field, QString::fromLatin1(name)).value_or(QVariant());
}

bool fieldFlag(ObjectTreeEngine& engine, const QString& table, const QString& field, const char* name)
{
    const QVariant value = fieldSetting(engine, table, field, name);
    // The engine may answer with a real boolean or with text, so only other types go through
    // TextToBool.
    return value.typeId() == QMetaType::Bool ? value.toBool() : TextToBool(value.toString());
}

} // namespace

bool IsCrosstabField(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    // The value of FldName is not used: reading it only shows whether the field exists.
    if (!IsCrosstabReport(objectFacts(engine, table)) ||
        !engine.fieldValue(table, field, QStringLiteral("FldName")))
        return false;
    const int row = fieldSetting(engine, table, field, "FldRowID").toInt();
    // One comparison tests the range 1 to 6. Row 6 gives 5 and passes, while row 0 wraps round to
    // the largest unsigned value and fails, as negative rows do.
    if (unsigned(row) - 1U < 6U)
        return true;
    if (fieldSetting(engine, table, field, "FldColumnID").toInt() == 1)
        return true;
    if (fieldSetting(engine, table, field, "FldSummaryID").toInt() > 0)
        return true;
    // Reached only by a field with no row, column or summary role, so a field used for extended
    // search alone still counts as part of the crosstab.
    return fieldFlag(engine, table, field, "FldExtendedBasicSearch");
}

bool IsDetailSummaryField(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    if (engine.tableText(table, QStringLiteral("TblReportType")) != summary ||
        !engine.fieldValue(table, field, QStringLiteral("FldName")))
        return false;
    // Either condition is enough; a missing group setting reads as 0 and leaves the decision to
    // the list flag.
    return fieldSetting(engine, table, field, "FldGroupBy").toInt() > 0 ||
           fieldFlag(engine, table, field, "FldList");
}

bool IsCrosstabRowField(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    // The row range is tested again because IsCrosstabField also accepts other roles: a field with
    // row 0 and column 1 passes the first test but is no row field.
    return IsCrosstabField(engine, table, field) &&
           unsigned(fieldSetting(engine, table, field, "FldRowID").toInt()) - 1U < 6U;
}

bool IsCrosstabColumnField(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    return IsCrosstabField(engine, table, field) &&
           fieldSetting(engine, table, field, "FldColumnID").toInt() == 1;
}

bool IsCrosstabSummaryField(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    // The roles do not exclude each other, so a field with row 2 and summary 1 is both a row and a
    // summary field.
    return IsCrosstabField(engine, table, field) &&
           fieldSetting(engine, table, field, "FldSummaryID").toInt() > 0;
}

bool IsNotCrosstabField(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    // The report test keeps fields of other objects out, as IsCrosstabField is false for them too.
    // A field name that does not exist in a crosstab report gives true.
    return IsCrosstabReport(objectFacts(engine, table)) && !IsCrosstabField(engine, table, field);
}

QString objectKindDisplayName(int code)
{
    static const QStringList names{QStringLiteral("Table"),       QStringLiteral("View"),
                                   QStringLiteral("Custom View"), QStringLiteral("Report"),
                                   QStringLiteral("Custom File"), QStringLiteral("Linked Table"),
                                   QStringLiteral("Summary"),     QStringLiteral("Crosstab"),
                                   QStringLiteral("Dashboard"),   QStringLiteral("Calendar")};
    // Codes start at 1 and positions at 0, so 10 reads position 9, "Calendar", while 0 and 11 are
    // stopped by the range test.
    return code >= 1 && code <= names.size() ? names.at(code - 1) : QString();
}

void GetFieldProperty(ObjectTreeEngine& engine, const QString& field, const QString& property,
                      QVariant& value)
{
    const QString table = engine.currentTableName();
    if (table.isEmpty() || !engine.fieldValue(table, field, QStringLiteral("FldName")))
        return;
    // Reading a field by name leaves the current field where it is.
    static const QList<std::pair<QString, const char*>> names{
        {QStringLiteral("Caption"), "FldCaption"},    {QStringLiteral("RowID"), "FldRowID"},
        {QStringLiteral("ColumnID"), "FldColumnID"},  {QStringLiteral("GroupBy"), "FldGroupBy"},
        {QStringLiteral("FldSrchOpr"), "FldSrchOpr"}, {QStringLiteral("FldSrchOpr2"), "FldSrchOpr2"}};
    for (const auto& [name, member] : names) {
        if (property.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant read = fieldSetting(engine, table, field, member);
        // The comparison can be exact because name is the spelling from the list above, even when
        // the caller wrote "rowid".
        const bool integer = name == QLatin1String("RowID") || name == QLatin1String("ColumnID") ||
                             name == QLatin1String("GroupBy");
        // The result type depends only on the property: an int for these three and text for the
        // rest. A setting that is missing overwrites value with 0 or empty text.
        value = integer ? QVariant(read.toInt()) : QVariant(read.toString());
        return;
    }
}

} // namespace tavrin
