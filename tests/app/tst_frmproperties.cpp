/*
 * Fills a properties dialog through its public fields and calls FormShow(), which derives the
 * title, the pages and the variable rows from them. The fields must therefore be set before
 * FormShow() runs. The SQL and Error pages appear only when their text is not empty, while the
 * Variables page is expected for each kind of object tried here.
 */
#include "app/frmproperties.h"

#include <QDialogButtonBox>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;

class TestFrmProperties : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with pages() by name and runs pages() once for each row added here.
    void pages_data();
    void pages();
    void variableRows();
};

void TestFrmProperties::pages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("table") << "TABLE"
                           << ""
                           << "" << true;
    QTest::newRow("custom view") << "CUSTOMVIEW"
                                 << "SELECT * FROM t"
                                 << "" << true;
    QTest::newRow("view with error") << "VIEW"
                                     << "SELECT 1"
                                     << "Table not found" << true;
    QTest::newRow("report") << "REPORT"
                            << ""
                            << "" << false;
}

void TestFrmProperties::pages()
{
    QFETCH(QString, type);
    QFETCH(QString, sql);
    QFETCH(QString, error);
    QFETCH(bool, closeButton);
    TfrmProperties dialog;
    dialog.object.name = QStringLiteral("orders");
    dialog.object.tableType = type;
    dialog.SQL = sql;
    dialog.Error = error;
    dialog.FormShow();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Properties - orders"));
    QCOMPARE(dialog.isPageShown(QStringLiteral("SQL")), !sql.isEmpty());
    QCOMPARE(dialog.isPageShown(QStringLiteral("Error")), !error.isEmpty());
    QVERIFY(dialog.isPageShown(QStringLiteral("Variables")));
    // The dialog itself is never shown, so isVisible() would be false in each case; isVisibleTo()
    // tells whether the buttons would appear along with the dialog.
    QCOMPARE(dialog.DlgButtons()->isVisibleTo(&dialog), closeButton);
}

void TestFrmProperties::variableRows()
{
    TfrmProperties dialog;
    dialog.object.name = QStringLiteral("orders");
    dialog.object.variable = QStringLiteral("Orders");
    dialog.object.fields = {{QStringLiteral("id"), QStringLiteral("x_id")},
                            {QStringLiteral("total"), QStringLiteral("x_total")}};
    dialog.FormShow();
    QTreeWidget* grid = dialog.vgVariables();
    // One row for the object itself plus one for each of its two fields gives 3, with the object
    // first.
    QCOMPARE(grid->topLevelItemCount(), 3);
    QCOMPARE(grid->topLevelItem(0)->text(0), QStringLiteral("orders"));
    QCOMPARE(grid->topLevelItem(0)->text(1), QStringLiteral("Orders"));
    QCOMPARE(grid->topLevelItem(2)->text(1), QStringLiteral("x_total"));
    dialog.FormShow(); // showing again does not add rows twice
    QCOMPARE(grid->topLevelItemCount(), 3);
}

QTEST_MAIN(TestFrmProperties)
#include "tst_frmproperties.moc"
