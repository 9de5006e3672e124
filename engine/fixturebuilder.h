#pragma once
// Builds projects in the engine without a database, for tests of every area:
//
//     FixtureBuilder b(fen, "Shop");
//     b.table("Customers").field("CustomerID", FieldKind::Integer).primaryKey().autoIncrement()
//      .field("Name", FieldKind::Text, 50).caption("Customer name");
//     b.table("Orders").field("OrderID", FieldKind::Integer).primaryKey()
//      .field("CustomerID", FieldKind::Integer).lookup("Customers", "CustomerID", "Name");
//     b.relationship("Customers", "Orders", {{"CustomerID", "CustomerID"}});
//     b.report("OrdersByCustomer", "Orders").chart("OrdersPerCustomer", "CustomerID", "OrderID");
//
// FixtureBuilder::buildStandardProject gives a realistic project in one call.

#include "fen.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace qelvo {

enum class FieldKind
{
    Integer,
    BigInt,
    Text,
    Memo,
    Boolean,
    Date,
    DateTime,
    Decimal,
    Double,
    Currency,
    Binary,
    Guid
};

// The ADO type code the engine keeps for a kind of field.
int adoTypeOf(FieldKind kind);

// The first difference between two projects (every stored property of every object, free settings,
// collections in order, relationships, menu, scripts, extensions, phrases, locales), or the empty
// text when they are equal. Run-time state (errors, current names, history entries) is not compared.
QString projectDifference(const FENProject& a, const FENProject& b);

class FixtureBuilder
{
public:
    // Starts a new project in the engine (AddProj) with a database of the given kind.
    explicit FixtureBuilder(FEN& fen, const QString& projectName = QStringLiteral("Fixture"),
                            const QString& databaseType = QStringLiteral("SQLITE"));

    FEN& fen() { return m_fen; }
    std::shared_ptr<FENProject> project() const { return m_fen.Project(); }
    std::shared_ptr<FENTable> currentTable() const { return m_table; }
    std::shared_ptr<FENField> currentField() const { return m_field; }

    // Objects; each becomes the current object of the calls that follow.
    FixtureBuilder& table(const QString& name);
    FixtureBuilder& view(const QString& name, const QString& sql);
    FixtureBuilder& customView(const QString& name, const QString& sql);
    // A report on a source object, taking over its fields (reportType "summary", "crosstab", ...).
    FixtureBuilder& report(const QString& name, const QString& source,
                           const QString& reportType = QStringLiteral("summary"));
    FixtureBuilder& customFile(const QString& name, const QString& caption = {});

    // Fields of the current object; each becomes the current field.
    FixtureBuilder& field(const QString& name, FieldKind kind, int size = 0);
    FixtureBuilder& primaryKey();
    FixtureBuilder& autoIncrement();
    FixtureBuilder& required();
    // A type code of its own (145 time, 304, 205, ...), with the provider's type name (empty: none, so
    // that the program describes the code), and the MySQL native type where one applies.
    FixtureBuilder& typeCode(int adoType, const QString& typeName = {}, int nativeType = 0);
    // The ADO field attribute bits (4 updatable, 8 updatability unknown).
    FixtureBuilder& attribute(int bits);
    FixtureBuilder& caption(const QString& text);
    FixtureBuilder& lookup(const QString& lookupTable, const QString& linkField, const QString& displayField);
    FixtureBuilder& customField(const QString& name, const QString& sql);

    // A chart of the current object.
    FixtureBuilder& chart(const QString& name, const QString& xField, const QString& yField,
                          int chartType = 1001);
    FixtureBuilder& relationship(const QString& master, const QString& detail,
                                 const QList<QPair<QString, QString>>& fieldPairs);

    // Customers, Products, Orders, OrderDetails and Employees, a view, a custom view, a summary report
    // with a chart, a custom file, two relationships, a lookup, a custom field, a script, a phrase, an
    // extension attribute and a customised locale.
    static void buildStandardProject(FEN& fen);

private:
    FixtureBuilder& requireBuilt(bool ok, const QString& what);

    FEN& m_fen;
    std::shared_ptr<FENTable> m_table;
    std::shared_ptr<FENField> m_field;
};

} // namespace qelvo
