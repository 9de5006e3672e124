// menufixture <file.lum> <database type>: writes the project of the menu editor's and the
// relationships panel's tests: tables (one related to itself, one not loaded), relationships with
// flags, objects of other kinds, and a menu with user items, items for tables, an imported item, a chart item
// and a hidden one.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

void build(qelvo::FEN& fen, const QString& databaseType)
{
    FixtureBuilder b(fen, QStringLiteral("MenuFixture"), databaseType);
    b.table(QStringLiteral("customers"));
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("Name"), FieldKind::Text, 50);
    b.currentTable()->setTblAnonymous(72);
    b.table(QStringLiteral("Orders"));
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer);
    b.field(QStringLiteral("Odd\"Name"), FieldKind::Text, 20);
    b.table(QStringLiteral("employees"));
    b.field(QStringLiteral("EmployeeID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("ManagerID"), FieldKind::Integer);
    b.table(QStringLiteral("Archive"));
    b.currentTable()->setTblLoaded(false);
    // Objects of other kinds, some of which the relationships dialog does not offer.
    b.view(QStringLiteral("ActiveCustomers"), QStringLiteral("SELECT CustomerID FROM customers"));
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer);
    b.report(QStringLiteral("Sales"), QStringLiteral("Orders"));
    b.report(QStringLiteral("Pivot"), QStringLiteral("customers"), QStringLiteral("crosstab"));
    b.customFile(QStringLiteral("Readme"));

    b.relationship(QStringLiteral("customers"), QStringLiteral("Orders"),
                   {{QStringLiteral("CustomerID"), QStringLiteral("CustomerID")},
                    {QStringLiteral("Name"), QStringLiteral("Odd\"Name")}});
    b.relationship(QStringLiteral("employees"), QStringLiteral("employees"),
                   {{QStringLiteral("EmployeeID"), QStringLiteral("ManagerID")}});
    b.relationship(QStringLiteral("Orders"), QStringLiteral("Archive"),
                   {{QStringLiteral("OrderID"), QStringLiteral("OrderID")}});
    b.relationship(QStringLiteral("employees"), QStringLiteral("Orders"),
                   {{QStringLiteral("EmployeeID"), QStringLiteral("OrderID")}});
    const auto project = b.project();
    const auto customersOrders =
        project->MasterDetailItem(QStringLiteral("customers"), QStringLiteral("Orders"));
    customersOrders->setEnforceReferentialIntegrity(true);
    customersOrders->setCascadeDelete(true);
    project->MasterDetailItem(QStringLiteral("employees"), QStringLiteral("Orders"))->setCascadeUpdate(true);

    // The engine made an item for every object added; the menu here replaces them.
    project->menus()->clear();
    // id, text, parent, group, source, external URL, anonymous, security, URL, custom URL, level, show,
    // order, icon class, navbar
    project->AddMenu(1, QStringLiteral("Home"), -1, false, {}, {}, 8, QStringLiteral("sec"),
                     QStringLiteral("home"), true, 0, true, 100, QStringLiteral("fa-home"), true);
    project->AddMenu(3, QStringLiteral("customers"), -1, false, {}, {}, 0, {}, QStringLiteral("customers"),
                     false, 0, true, 200, {}, false);
    project->AddMenu(4, QStringLiteral("Orders"), 1, false, {}, {}, 8, {}, QStringLiteral("Orders"), false, 1,
                     true, 100, {}, false);
    project->AddMenu(5, QStringLiteral("Gone table"), 1, false, {}, {}, 8, {}, QStringLiteral("NoSuchTable"),
                     false, 1, true, 200, {}, false);
    project->AddMenu(6, QStringLiteral("Hidden"), -1, false, {}, {}, 0, {}, QStringLiteral("hidden"), true, 0,
                     false, 300, {}, false);
    project->AddMenu(9, QStringLiteral("Imported"), -1, false, QStringLiteral("other"), {}, 9, {},
                     QStringLiteral("imported"), false, 0, true, 400, {}, false);
    project->AddMenu(7, QStringLiteral("Sales chart"), -1, false, {}, {}, 8, {}, QStringLiteral("chart"),
                     false, 0, true, 500, {}, false);
    project->menus()->findId(7)->setMenuType(QStringLiteral("Chart"));
}

} // namespace

int main(int argc, char** argv)
{
    return tavrin::test::runFixtureTool(
        argc, argv, 2, "menufixture <file.lum> <database type>", [](const QStringList& arguments) {
            tavrin::test::saveFixtureProject(arguments.at(1),
                                             [&arguments](qelvo::FEN& fen) { build(fen, arguments.at(2)); });
        });
}
