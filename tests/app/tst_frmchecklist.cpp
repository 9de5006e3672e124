/*
 * Drives a check-list dialog through the two menu commands that act on whichever dialog is
 * registered at the moment. The commands take no argument, so a scoped Registration is what links
 * them to a dialog: while it lives they change the boxes, and without it they leave them alone.
 * The last test uses the same dialog as a plain list of tab-separated lines.
 */
#include "app/frmchecklist.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;

class TestFrmCheckList : public QObject
{
    Q_OBJECT
private slots:
    void selectAllAndUnselectAll();
    void unregisteredDialogIgnoresCommands();
    void popupMenuReachesRegisteredDialog();
    void historyListLines();
};

void TestFrmCheckList::selectAllAndUnselectAll()
{
    TfrmCheckList dialog;
    dialog.addGroup(QStringLiteral("Fields"));
    dialog.addItem(QStringLiteral("id"), true);
    dialog.addItem(QStringLiteral("name"));
    dialog.addItem(QStringLiteral("locked"), false, false);
    // The heading counts as a row, so the three items have the indexes 1 to 3.
    QCOMPARE(dialog.count(), 4);
    QVERIFY(dialog.anyChecked());

    TfrmCheckList::Registration registration(&dialog);
    miSelectAllClick();
    QVERIFY(!dialog.isChecked(0)); // a group heading has no check box
    QVERIFY(dialog.isChecked(1));
    QVERIFY(dialog.isChecked(2));
    // Select All also ticks this row, which was added with false as its third argument.
    QVERIFY(dialog.isChecked(3));

    miUnselectAllClick();
    for (int i = 0; i < dialog.count(); ++i)
        QVERIFY(!dialog.isChecked(i));
    QVERIFY(!dialog.anyChecked());
    // The lookup ignores case: "NAME" finds "name" at index 2.
    QCOMPARE(dialog.indexOf(QStringLiteral("NAME")), 2);
    QCOMPARE(dialog.indexOf(QStringLiteral("missing")), -1);
}

void TestFrmCheckList::unregisteredDialogIgnoresCommands()
{
    TfrmCheckList dialog;
    dialog.addItem(QStringLiteral("id"), true);
    dialog.addItem(QStringLiteral("name"));
    QVERIFY(TfrmCheckList::registered() == nullptr);
    miSelectAllClick();
    QVERIFY(!dialog.isChecked(1));
    miUnselectAllClick();
    QVERIFY(dialog.isChecked(0));
}

void TestFrmCheckList::popupMenuReachesRegisteredDialog()
{
    TfrmCheckList dialog;
    dialog.addItem(QStringLiteral("a"));
    dialog.addItem(QStringLiteral("b"));
    const QList<QAction*> actions = dialog.CheckListPopupMenu()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Select All"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Unselect All"));
    {
        // The inner braces end the registration before the second action is triggered; that action
        // still fires but reaches no dialog.
        TfrmCheckList::Registration registration(&dialog);
        actions.at(0)->trigger();
        QVERIFY(dialog.isChecked(0) && dialog.isChecked(1));
    }
    QVERIFY(TfrmCheckList::registered() == nullptr);
    actions.at(1)->trigger();
    QVERIFY(dialog.isChecked(0) && dialog.isChecked(1));
}

void TestFrmCheckList::historyListLines()
{
    TfrmCheckList dialog;
    dialog.showList();
    dialog.addLine(QStringLiteral("Added orders\t2023-05-01 10:00\t3"));
    dialog.addLine(QStringLiteral("First\t2023-04-01 09:00\t1"));
    QCOMPARE(dialog.lineCount(), 2);
    QCOMPARE(dialog.selectedLine(), -1);
    dialog.selectLine(1);
    QCOMPARE(dialog.selectedLine(), 1);
    // Each tab starts a new column, so column 2 holds the third part of the line.
    QCOMPARE(dialog.ItemList2()->topLevelItem(0)->text(2), QStringLiteral("3"));
}

QTEST_MAIN(TestFrmCheckList)
#include "tst_frmchecklist.moc"
