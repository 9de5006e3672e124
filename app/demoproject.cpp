// tavrindemo [file.lum]: writes the demo project "demo" (a small shop with
// customers, products, orders and their details, a view, a report with a chart
// and the relationships between them) when the file is missing, and prints the
// file's path. Without an argument the file is demo.lum in the Tavrin2023
// folder of the user's documents folder. An existing file is left untouched:
// it may hold the user's own changes.

#include "fixturebuilder.h"

#include "platform/shellfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Builds the model as chains: each call such as primaryKey, required or lookup applies to the
// field named just before it. The tables come first, because the view, the report and the
// relationships after them refer to those tables and columns by name.
void buildDemo(qelvo::FEN& fen)
{
    using qelvo::FieldKind;
    qelvo::FixtureBuilder b(fen, QStringLiteral("demo"));
    b.table(QStringLiteral("Customers"))
        .caption(QStringLiteral("Customers"))
        .field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .primaryKey()
        .autoIncrement()
        .field(QStringLiteral("CompanyName"), FieldKind::Text, 80)
        .required()
        .field(QStringLiteral("ContactName"), FieldKind::Text, 60)
        .field(QStringLiteral("City"), FieldKind::Text, 40)
        .field(QStringLiteral("Active"), FieldKind::Boolean);
    b.table(QStringLiteral("Products"))
        .field(QStringLiteral("ProductID"), FieldKind::Integer)
        .primaryKey()
        .autoIncrement()
        .field(QStringLiteral("ProductName"), FieldKind::Text, 100)
        .required()
        .field(QStringLiteral("UnitPrice"), FieldKind::Currency)
        .field(QStringLiteral("Picture"), FieldKind::Binary);
    b.table(QStringLiteral("Orders"))
        .field(QStringLiteral("OrderID"), FieldKind::Integer)
        .primaryKey()
        .autoIncrement()
        .field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .lookup(QStringLiteral("Customers"), QStringLiteral("CustomerID"), QStringLiteral("CompanyName"))
        .field(QStringLiteral("OrderDate"), FieldKind::DateTime)
        .field(QStringLiteral("Freight"), FieldKind::Decimal);
    // Both fields are marked as primary key, so the key is the pair: order 1 can list products 5
    // and 7, but product 5 only once.
    b.table(QStringLiteral("OrderDetails"))
        .field(QStringLiteral("OrderID"), FieldKind::Integer)
        .primaryKey()
        .field(QStringLiteral("ProductID"), FieldKind::Integer)
        .primaryKey()
        .lookup(QStringLiteral("Products"), QStringLiteral("ProductID"), QStringLiteral("ProductName"))
        .field(QStringLiteral("Quantity"), FieldKind::Integer);
    b.view(QStringLiteral("ActiveCustomers"), QStringLiteral("SELECT * FROM Customers WHERE Active = 1"))
        .field(QStringLiteral("CustomerID"), FieldKind::Integer)
        .field(QStringLiteral("CompanyName"), FieldKind::Text, 80);
    b.report(QStringLiteral("OrdersByCustomer"), QStringLiteral("Orders"))
        .chart(QStringLiteral("OrdersPerCustomer"), QStringLiteral("CustomerID"), QStringLiteral("OrderID"));
    // The last argument is a list of column pairs, the Customers column first and the Orders
    // column second. One pair is enough here, as the link uses a single column.
    b.relationship(QStringLiteral("Customers"), QStringLiteral("Orders"),
                   {{QStringLiteral("CustomerID"), QStringLiteral("CustomerID")}});
    b.relationship(QStringLiteral("Orders"), QStringLiteral("OrderDetails"),
                   {{QStringLiteral("OrderID"), QStringLiteral("OrderID")}});
    fen.Project()->DB()->setDBPhyPath(QStringLiteral("demo.db"));
}

} // namespace

// The path goes to standard output and messages go to standard error, so a script can capture the
// path alone. The exit code is 0 when the file was written or already existed, 1 when a step
// failed and 2 for too many arguments.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream out(stdout);
    QTextStream errors(stderr);
    // The list includes the program's own name, so a size of 2 means one file was given and 3 is
    // already too many.
    if (arguments.size() > 2) {
        errors << "Usage: tavrindemo [file.lum]\n";
        return 2;
    }
    // A missing argument gives an empty string here, so no argument and an empty one both lead to
    // the default file.
    QString file = arguments.value(1);
    if (file.isEmpty()) {
        QString reason;
        const QString documents = platform::shellFolderPath(platform::ShellFolder::Documents, &reason);
        if (documents.isEmpty()) {
            errors << "tavrindemo: no documents folder: " << reason << '\n';
            return 1;
        }
        file = QDir(documents).filePath(QStringLiteral("Tavrin2023/demo.lum"));
    }
    // Made absolute before the folder is derived and the path printed: "shop.lum" started in /tmp
    // becomes /tmp/shop.lum, with /tmp as its folder.
    file = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        // mkpath creates all missing parent folders and also succeeds when the folder is already
        // there.
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            errors << "tavrindemo: cannot create the folder of " << file << '\n';
            return 1;
        }
        // Failures come in two ways: Save returns false and leaves its reason in ProjErr, while
        // exceptions end up in the catch below. Both lead to exit code 1.
        try {
            qelvo::FEN fen;
            buildDemo(fen);
            if (!fen.Save(file)) {
                errors << "tavrindemo: " << fen.ProjErr() << '\n';
                return 1;
            }
        } catch (const std::exception& failure) {
            errors << "tavrindemo: " << failure.what() << '\n';
            return 1;
        }
    }
    out << file << '\n';
    return 0;
}
