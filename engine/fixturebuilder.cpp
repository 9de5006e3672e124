/*
 * Builds sample projects through chained calls and compares two projects piece by piece. The
 * builder keeps a current object and a current field: adding an object replaces the first and
 * clears the second, adding a field sets the second, and the calls that follow change whichever is
 * current, so their order matters. A required step that fails throws std::logic_error with the
 * project's error text. The comparison stops at the first difference and returns its description,
 * or an empty string when it finds none.
 */
#include "fixturebuilder.h"

#include <stdexcept>

namespace qelvo {

namespace {

// The settings a new field takes from its kind. They are starting values: typeCode, lookup and the
// other field calls may replace them afterwards.
struct KindInfo
{
    int adoType;
    const char* typeName;
    int size;
    const char* editTag;
    const char* viewTag;
};

KindInfo infoOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return {3, "INTEGER", 4, "TEXT", "FORMATTED TEXT"};
    case FieldKind::BigInt:
        return {20, "BIGINT", 8, "TEXT", "FORMATTED TEXT"};
    case FieldKind::Text:
        return {202, "VARCHAR", 255, "TEXT", "FORMATTED TEXT"};
    case FieldKind::Memo:
        return {203, "TEXT", 0, "TEXTAREA", "FORMATTED TEXT"};
    case FieldKind::Boolean:
        return {11, "BOOLEAN", 1, "CHECKBOX", "FORMATTED TEXT"};
    case FieldKind::Date:
        return {133, "DATE", 10, "TEXT", "FORMATTED TEXT"};
    case FieldKind::DateTime:
        return {135, "DATETIME", 19, "TEXT", "FORMATTED TEXT"};
    case FieldKind::Decimal:
        return {131, "DECIMAL", 18, "TEXT", "FORMATTED TEXT"};
    case FieldKind::Double:
        return {5, "DOUBLE", 8, "TEXT", "FORMATTED TEXT"};
    case FieldKind::Currency:
        return {6, "MONEY", 8, "TEXT", "FORMATTED TEXT"};
    case FieldKind::Binary:
        return {205, "BLOB", 0, "FILE", "IMAGE"};
    case FieldKind::Guid:
        return {72, "GUID", 38, "TEXT", "FORMATTED TEXT"};
    }
    // Reached only for a value outside the cases above. It matches Text except for the type code,
    // 200 instead of 202.
    return {200, "VARCHAR", 255, "TEXT", "FORMATTED TEXT"};
}

// ADO field attributes: updatable and nullable.
constexpr int attributeUpdatable = 0x4;
constexpr int attributeNullable = 0x20;

} // namespace

int adoTypeOf(FieldKind kind)
{
    return infoOf(kind).adoType;
}

namespace {

// Returns the first difference between two objects as text. The property list is taken from the
// kind of a, so both must be of the same kind.
QString objectDifference(const QString& where, const FENObject& a, const FENObject& b)
{
    for (const PropDef& def : PropertyCatalogue::instance().properties(a.kind())) {
        // Properties that are not stored are left out, so a difference in them does not count.
        if (!def.isStored())
            continue;
        const PropValue va = a.bag().value(def.index);
        const PropValue vb = b.bag().value(def.index);
        // The four texts go into one arg call, so a percent sign and digit inside a value are not
        // taken for a placeholder.
        if (va != vb)
            return QStringLiteral("%1.%2: '%3' against '%4'")
                .arg(where, def.name, valueToText(va), valueToText(vb));
    }
    // Settings outside the catalogue are compared as a whole, so the message cannot say which one
    // differs.
    if (a.bag().extras() != b.bag().extras())
        return QStringLiteral("%1: free settings differ").arg(where);
    return {};
}

// Compares two lists entry by entry. Name gives the label of an entry, and Compare describes the
// first difference inside a pair. Entries are paired by position, so the same entries in another
// order count as different.
template <typename List, typename Name, typename Compare>
QString listDifference(const QString& what, const List& a, const List& b, Name name, Compare compare)
{
    // Checked first, so that the loop can index b with positions of a.
    if (a.size() != b.size())
        return QStringLiteral("%1: %2 against %3 entries").arg(what).arg(a.size()).arg(b.size());
    for (std::size_t i = 0; i < std::size_t(a.size()); ++i) {
        // Labels are compared before contents: two different objects at one place are reported as
        // such, not as a list of differing settings. Positions in the text count from 1.
        if (name(*a[i]) != name(*b[i]))
            return QStringLiteral("%1: position %2 holds %3 against %4")
                .arg(what)
                .arg(i + 1)
                .arg(name(*a[i]), name(*b[i]));
        // The path grows with each level: "object" becomes "object Orders", tableDifference makes
        // it "object Orders field", and a differing size is then reported under "object Orders
        // field OrderID.FldSize".
        QString difference = compare(QStringLiteral("%1 %2").arg(what, name(*a[i])), *a[i], *b[i]);
        if (!difference.isEmpty())
            return difference;
    }
    return {};
}

// Compares the object's own settings first, then its fields, charts and dashboard items. Each step
// runs only while nothing has been found, so the first difference is not overwritten. The control
// list and the copy-settings toggle take no part.
QString tableDifference(const QString& where, const FENTable& a, const FENTable& b)
{
    QString difference = objectDifference(where, a, b);
    if (difference.isEmpty())
        difference = listDifference(
            where + QStringLiteral(" field"), a.Fields()->items(), b.Fields()->items(),
            [](const FENField& f) { return f.FldName(); }, objectDifference);
    if (difference.isEmpty())
        difference = listDifference(
            where + QStringLiteral(" chart"), a.Charts()->items(), b.Charts()->items(),
            [](const FENChart& c) { return c.ChartName(); }, objectDifference);
    if (difference.isEmpty())
        difference = listDifference(
            where + QStringLiteral(" dashboard item"), a.dashboards(), b.dashboards(),
            [](const FENDashboard& d) { return d.Name(); }, objectDifference);
    return difference;
}

QString relationshipDifference(const QString& where, const FENMasterDetail& a, const FENMasterDetail& b)
{
    QString difference = objectDifference(where, a, b);
    if (!difference.isEmpty())
        return difference;
    // The field pairs are read through their own getters and need a comparison besides the one of
    // the properties.
    if (a.masterFields() != b.masterFields() || a.detailFields() != b.detailFields())
        return where + QStringLiteral(": field pairs differ");
    return {};
}

} // namespace

// Goes from the project's own settings to what it holds, each step running only while no
// difference is found. Control lists, history entries and the changed mark are not compared, so a
// saved and reloaded project can equal one still marked as changed.
QString projectDifference(const FENProject& a, const FENProject& b)
{
    QString difference = objectDifference(QStringLiteral("Project"), a, b);
    if (difference.isEmpty())
        difference = objectDifference(QStringLiteral("ProjectVariables"), a.variables(), b.variables());
    // Once this passes, both databases exist or neither does, so the next block may test a alone
    // and still dereference b.
    if (difference.isEmpty() && bool(a.DB()) != bool(b.DB()))
        difference = QStringLiteral("only one project has a database");
    if (difference.isEmpty() && a.DB()) {
        difference = objectDifference(QStringLiteral("Database"), *a.DB(), *b.DB());
        if (difference.isEmpty())
            difference = listDifference(
                QStringLiteral("object"), a.DB()->Tables()->items(), b.DB()->Tables()->items(),
                [](const FENTable& t) { return t.TblName(); }, tableDifference);
    }
    // Linked databases are compared by their own settings only; their objects are not visited.
    if (difference.isEmpty())
        difference = listDifference(
            QStringLiteral("linked database"), a.LINKDBS()->items(), b.LINKDBS()->items(),
            [](const FENDatabase& d) { return d.DBID(); }, objectDifference);
    if (difference.isEmpty())
        difference = listDifference(
            QStringLiteral("relationship"), a.masterDetails().items(), b.masterDetails().items(),
            [](const FENMasterDetail& m) { return m.MasterTable() + u'-' + m.DetailTable(); },
            relationshipDifference);
    if (difference.isEmpty())
        difference = listDifference(
            QStringLiteral("menu item"), a.menus()->items(), b.menus()->items(),
            [](const FENMenu& m) { return QString::number(m.MenuId()); }, objectDifference);
    // The script's keys joined with slashes serve as its label, so a message names the script in
    // full.
    if (difference.isEmpty())
        difference = listDifference(
            QStringLiteral("script"), a.scripts(), b.scripts(),
            [](const FENCustomScript& s) { return s.key().parts().join(u'/'); }, objectDifference);
    if (difference.isEmpty())
        difference = listDifference(
            QStringLiteral("extension"), a.Extensions()->items(), b.Extensions()->items(),
            [](const FENExtension& e) { return e.Name(); }, objectDifference);
    // This store and the two after it are compared whole: the message tells which store differs,
    // not which entry.
    if (difference.isEmpty() && !(a.extensionAttributes().store() == b.extensionAttributes().store()))
        difference = QStringLiteral("extension attributes differ");
    if (difference.isEmpty() && !(a.Language()->store() == b.Language()->store()))
        difference = QStringLiteral("language phrases differ");
    if (difference.isEmpty() && !(a.locales() == b.locales()))
        difference = QStringLiteral("customised locales differ");
    return difference;
}

// Starts a new project in fen and gives it a database at once, because the calls that add objects
// go through DB(). The path is derived from the project name: "Shop" gives "Shop.db".
FixtureBuilder::FixtureBuilder(FEN& fen, const QString& projectName, const QString& databaseType) : m_fen(fen)
{
    m_fen.AddProj(projectName);
    const auto database = m_fen.Project()->createDatabase();
    database->setDBName(projectName);
    database->setDBType(databaseType);
    database->setDBPhyPath(projectName + QStringLiteral(".db"));
    database->setDBQuoteS(QStringLiteral("\""));
    database->setDBQuoteE(QStringLiteral("\""));
}

// Takes the result of a step that has already run and throws when it failed, so a fixture stops at
// the broken step instead of going on half built. The closing text is the project error standing
// at that moment; the checks for a current object or field set none themselves.
FixtureBuilder& FixtureBuilder::requireBuilt(bool ok, const QString& what)
{
    if (!ok)
        throw std::logic_error(
            QStringLiteral("Fixture: %1 failed: %2").arg(what, m_fen.ProjErr()).toStdString());
    return *this;
}

FixtureBuilder& FixtureBuilder::table(const QString& name)
{
    m_table = m_fen.Project()->DB()->addTable(name, QStringLiteral("TABLE"));
    // Without this, a caption call right after would change the last field of the previous object.
    m_field.reset();
    return requireBuilt(m_table != nullptr, QStringLiteral("table ") + name);
}

FixtureBuilder& FixtureBuilder::view(const QString& name, const QString& sql)
{
    // Fixtures have no database to read the columns from: the object alone, its fields added after.
    m_table = m_fen.Project()->DB()->addTable(name, QStringLiteral("VIEW"));
    // Throws on null, so the lines below have an object to work on.
    requireBuilt(m_table != nullptr, QStringLiteral("view ") + name);
    m_table->setTblSQL(sql);
    m_field.reset();
    return *this;
}

FixtureBuilder& FixtureBuilder::customView(const QString& name, const QString& sql)
{
    m_table = m_fen.Project()->DB()->addTable(name, QStringLiteral("CUSTOMVIEW"));
    // A blank SQL text is refused here too, whereas view takes its text unchecked.
    requireBuilt(m_table != nullptr && !sql.trimmed().isEmpty(), QStringLiteral("custom view ") + name);
    m_table->setTblCustomSQL(sql);
    m_field.reset();
    return *this;
}

FixtureBuilder& FixtureBuilder::report(const QString& name, const QString& source, const QString& reportType)
{
    // LoadReport only tells whether it worked, so the new object is then fetched by its name to
    // become the current one.
    requireBuilt(m_fen.LoadReport(name, source), QStringLiteral("report ") + name);
    m_table = m_fen.Project()->table(name);
    m_table->setTblReportType(reportType);
    m_field.reset();
    return *this;
}

FixtureBuilder& FixtureBuilder::customFile(const QString& name, const QString& caption)
{
    // Made through the same call as a report; the report type set below is what marks it as a
    // custom file.
    requireBuilt(m_fen.LoadReport(name, QString()), QStringLiteral("custom file ") + name);
    m_table = m_fen.Project()->table(name);
    m_table->setTblReportType(QStringLiteral("custom"));
    // An empty caption falls back to the name.
    m_table->setTblCaption(caption.isEmpty() ? name : caption);
    m_table->setIncludeFiles(true);
    m_field.reset();
    return *this;
}

FixtureBuilder& FixtureBuilder::field(const QString& name, FieldKind kind, int size)
{
    // Tested before the call below, which would otherwise go through a null pointer when no object
    // has been added yet.
    requireBuilt(m_table != nullptr, QStringLiteral("field ") + name + QStringLiteral(" (no object)"));
    m_field = m_table->addField(name);
    // addField gives null for a blank name or one the object already has, so a repeated field
    // stops the fixture.
    requireBuilt(m_field != nullptr, QStringLiteral("field ") + name);
    const KindInfo info = infoOf(kind);
    m_field->setFldType(info.adoType);
    m_field->setFldTypeName(QString::fromLatin1(info.typeName));
    // A size of zero or less takes the default of the kind: Text with 80 stays 80, with 0 it
    // becomes 255.
    m_field->setFldSize(size > 0 ? size : info.size);
    // A field starts with both bits, 0x4 | 0x20 = 0x24; primaryKey and required take the nullable
    // bit away again.
    m_field->setFldAttribute(attributeUpdatable | attributeNullable);
    m_field->setFldHtmlTag(QString::fromLatin1(info.editTag));
    m_field->setFldViewTag(QString::fromLatin1(info.viewTag));
    m_field->setFldCaption(name);
    return *this;
}

// Can be called for several fields of one object, which then share the key. Unlike required, it
// leaves FldRequired alone.
FixtureBuilder& FixtureBuilder::primaryKey()
{
    requireBuilt(m_field != nullptr, QStringLiteral("primary key (no field)"));
    m_field->setFldIsPrimaryKey(true);
    m_field->setFldReq(true);
    // Clears one bit and keeps the others: 0x24 becomes 0x4.
    m_field->setFldAttribute(m_field->FldAttribute() & ~attributeNullable);
    return *this;
}

FixtureBuilder& FixtureBuilder::autoIncrement()
{
    requireBuilt(m_field != nullptr, QStringLiteral("auto-increment (no field)"));
    m_field->setFldAutoIncrement(true);
    // Replaces the whole set, so the field is neither updatable nor nullable. The order with
    // primaryKey does not matter, as that call only clears a bit and 0 stays 0.
    m_field->setFldAttribute(0);
    m_field->setFldAdd(false);
    m_field->setFldEdit(false);
    return *this;
}

// Replaces the type settings that field took from the kind; size and tags stay as they were.
FixtureBuilder& FixtureBuilder::typeCode(int adoType, const QString& typeName, int nativeType)
{
    requireBuilt(m_field != nullptr, QStringLiteral("type code (no field)"));
    m_field->setFldType(adoType);
    m_field->setFldTypeName(typeName);
    m_field->setNativeDataType(nativeType);
    return *this;
}

FixtureBuilder& FixtureBuilder::attribute(int bits)
{
    requireBuilt(m_field != nullptr, QStringLiteral("attribute (no field)"));
    // Overwrites the bits instead of adding to them, so it undoes what field, primaryKey or
    // autoIncrement set before it.
    m_field->setFldAttribute(bits);
    return *this;
}

FixtureBuilder& FixtureBuilder::required()
{
    requireBuilt(m_field != nullptr, QStringLiteral("required (no field)"));
    m_field->setFldReq(true);
    m_field->setFldRequired(true);
    // Only the nullable bit goes; an updatable field stays updatable.
    m_field->setFldAttribute(m_field->FldAttribute() & ~attributeNullable);
    return *this;
}

FixtureBuilder& FixtureBuilder::caption(const QString& text)
{
    // The current field comes before the current object. Straight after table the caption goes to
    // the object, after field to that field. With neither set, nothing happens and nothing is
    // thrown.
    if (m_field)
        m_field->setFldCaption(text);
    else if (m_table)
        m_table->setTblCaption(text);
    return *this;
}

FixtureBuilder& FixtureBuilder::lookup(const QString& lookupTable, const QString& linkField,
                                       const QString& displayField)
{
    requireBuilt(m_field != nullptr, QStringLiteral("lookup (no field)"));
    // Takes the place of the edit tag that field chose from the kind. The names below are not
    // checked here, so a misspelt table or field would go unnoticed.
    m_field->setFldHtmlTag(QStringLiteral("SELECT"));
    m_field->setFldSelectType(QStringLiteral("Table"));
    m_field->setFldTagLnkTbl(lookupTable);
    m_field->setFldTagLnkFld(linkField);
    m_field->setFldTagLnkDisplay(displayField);
    return *this;
}

FixtureBuilder& FixtureBuilder::customField(const QString& name, const QString& sql)
{
    requireBuilt(m_table != nullptr, QStringLiteral("custom field ") + name + QStringLiteral(" (no object)"));
    requireBuilt(m_fen.LoadCustomField(m_table->TblName(), name, sql),
                 QStringLiteral("custom field ") + name);
    // The new field becomes the current one, so that further calls in the chain change it and not
    // the field before it.
    m_field = m_table->Fields()->find(name);
    return *this;
}

FixtureBuilder& FixtureBuilder::chart(const QString& name, const QString& xField, const QString& yField,
                                      int chartType)
{
    requireBuilt(m_table != nullptr, QStringLiteral("chart ") + name + QStringLiteral(" (no object)"));
    // LoadChart finds the object by name, and the chart is then looked up in the current object.
    // The current field is left as it was.
    requireBuilt(m_fen.LoadChart(name, m_table->TblName()), QStringLiteral("chart ") + name);
    const auto created = m_table->Charts()->find(name);
    created->setChartType(chartType);
    created->setChartXFldName(xField);
    created->setChartYFldName(yField);
    // The field names double as the axis titles.
    created->setChartXAxisName(xField);
    created->setChartYAxisName(yField);
    return *this;
}

// Works by names alone and leaves the current object and field untouched. In each pair the
// master's field comes first, then the detail's.
FixtureBuilder& FixtureBuilder::relationship(const QString& master, const QString& detail,
                                             const QList<QPair<QString, QString>>& fieldPairs)
{
    const auto project = m_fen.Project();
    requireBuilt(project->AddMasterDetail(master, detail),
                 QStringLiteral("relationship %1 - %2").arg(master, detail));
    const auto created = project->MasterDetailItem(master, detail);
    for (const auto& [masterField, detailField] : fieldPairs)
        created->AddRelation(masterField, detailField);
    created->setEnforceReferentialIntegrity(true);
    return *this;
}

// Fills fen with a project that uses every field kind infoOf lists, along with tables, a view, a
// custom view, a report and a custom file. Later parts refer to earlier ones by name, so renaming
// an object or field here means changing its lookups, relationships, security settings, script,
// phrases and extension attributes too.
void FixtureBuilder::buildStandardProject(FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("Shop"));
    b.table(QStringLiteral("Customers"))
        .caption(QStringLiteral("Our customers"))
        .field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .primaryKey()
        .autoIncrement()
        .field(QStringLiteral("CompanyName"), FieldKind::Text, 80)
        .required()
        .field(QStringLiteral("Contact Name"), FieldKind::Text, 60)
        .field(QStringLiteral("Notes"), FieldKind::Memo)
        .field(QStringLiteral("Active"), FieldKind::Boolean)
        .field(QStringLiteral("Since"), FieldKind::Date);
    b.table(QStringLiteral("Products"))
        .field(QStringLiteral("ProductID"), FieldKind::Integer)
        .primaryKey()
        .autoIncrement()
        .field(QStringLiteral("ProductName"), FieldKind::Text, 100)
        .field(QStringLiteral("UnitPrice"), FieldKind::Currency)
        .field(QStringLiteral("Weight"), FieldKind::Double)
        .field(QStringLiteral("Picture"), FieldKind::Binary)
        .field(QStringLiteral("Code"), FieldKind::Guid);
    // CustomerID stores the key of a customer and shows CompanyName through the lookup. The custom
    // field comes after OrderDate, which its SQL uses.
    b.table(QStringLiteral("Orders"))
        .field(QStringLiteral("OrderID"), FieldKind::BigInt)
        .primaryKey()
        .field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .lookup(QStringLiteral("Customers"), QStringLiteral("CustomerID"), QStringLiteral("CompanyName"))
        .field(QStringLiteral("OrderDate"), FieldKind::DateTime)
        .field(QStringLiteral("Freight"), FieldKind::Decimal)
        .customField(QStringLiteral("OrderYear"), QStringLiteral("strftime('%Y', OrderDate)"));
    // Two fields are marked as key, so TblKey reads OrderID,ProductID. The second is also a
    // lookup, which leaves its key settings in place.
    b.table(QStringLiteral("OrderDetails"))
        .field(QStringLiteral("OrderID"), FieldKind::BigInt)
        .primaryKey()
        .field(QStringLiteral("ProductID"), FieldKind::Integer)
        .primaryKey()
        .lookup(QStringLiteral("Products"), QStringLiteral("ProductID"), QStringLiteral("ProductName"))
        .field(QStringLiteral("Quantity"), FieldKind::Integer)
        .field(QStringLiteral("Discount"), FieldKind::Double);
    // The key is not auto-increment, so it keeps the attribute 0x4. LastName and Password are the
    // fields the security settings below refer to.
    b.table(QStringLiteral("Employees"))
        .field(QStringLiteral("EmployeeID"), FieldKind::Integer)
        .primaryKey()
        .field(QStringLiteral("LastName"), FieldKind::Text, 40)
        .field(QStringLiteral("Photo"), FieldKind::Binary)
        .field(QStringLiteral("Password"), FieldKind::Text, 64);
    b.view(QStringLiteral("ActiveCustomers"), QStringLiteral("SELECT * FROM Customers WHERE Active = 1"));
    // The fields are listed by hand; they are not derived from the SQL text.
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .field(QStringLiteral("CompanyName"), FieldKind::Text, 80);
    b.customView(QStringLiteral("CustomerOrders"),
                 QStringLiteral("SELECT c.CompanyName, o.OrderDate\nFROM Customers c\n  JOIN Orders o ON "
                                "o.CustomerID = c.CustomerID"));
    b.field(QStringLiteral("CompanyName"), FieldKind::Text, 80)
        .field(QStringLiteral("OrderDate"), FieldKind::DateTime);
    // The chart belongs to the report, not to the Orders table, which is why the extension setting
    // below gives the report's name with it.
    b.report(QStringLiteral("OrdersByCustomer"), QStringLiteral("Orders"))
        .chart(QStringLiteral("OrdersPerCustomer"), QStringLiteral("CustomerID"), QStringLiteral("OrderID"));
    b.customFile(QStringLiteral("About"), QStringLiteral("About us"));
    b.relationship(QStringLiteral("Customers"), QStringLiteral("Orders"),
                   {{QStringLiteral("CustomerID"), QStringLiteral("CustomerID")}});
    // Orders is the detail of Customers and the master here, so the two relationships form a chain
    // of three levels.
    b.relationship(QStringLiteral("Orders"), QStringLiteral("OrderDetails"),
                   {{QStringLiteral("OrderID"), QStringLiteral("OrderID")}});

    const auto project = fen.Project();
    project->setSecType(QStringLiteral("Use Table"));
    project->setSecTbl(QStringLiteral("Employees"));
    project->setSecLoginIDFld(QStringLiteral("LastName"));
    project->setSecPasswdFld(QStringLiteral("Password"));
    project->setJavaScripts(QStringLiteral("js/a.js|js/b.js"));
    project->setNpmPackages(QStringLiteral("{\"chart.js\":\"^4.0.0\"}"));
    fen.AddCustomScript(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Row_Inserting"),
                        QString(), QStringLiteral("Orders"), QString(),
                        QStringLiteral("// Before an order is added\nreturn true;"));
    project->Language()->SetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("Customers"),
                                        QStringLiteral("TblCaption"), QStringLiteral("Nos clients"));
    fen.SetExtChartAtt(QStringLiteral("@tavrin/chartjs"), QStringLiteral("OrdersByCustomer"),
                       QStringLiteral("OrdersPerCustomer"), QStringLiteral("legend.display"), QVariant(true));
    fen.SaveLocale(QStringLiteral("fr-FR"), QStringLiteral("{\"decimal_point\":\",\"}"));
    // Stays last: the steps above mark the project as changed, and the finished fixture is meant
    // to start out unchanged.
    project->markClean();
}

} // namespace qelvo
