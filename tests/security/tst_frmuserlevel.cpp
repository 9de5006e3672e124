// The user level name dialog, driven while its runner holds it.

#include "security/frmuserlevel.h"
#include "security/userlevels.h"

#include "scriptedprompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest/QTest>

using namespace tavrin;
using namespace tavrin::security;

// Runs the dialog without a user. Its constructor takes a callable that stands in for the modal
// loop: Execute passes it the dialog, the callable edits the controls and closes or refuses, and
// what it returns decides the outcome. The tests then compare Execute's return value, the name and
// permission it was given by reference, and the messages the prompter collected.
class TestFrmUserLevel : public QObject
{
    Q_OBJECT
private slots:
    void closeCheck_data();
    void closeCheck();
    void okReturnsNameAndBoxesKeepingOtherBits();
    void cancelChangesNothing();
};

void TestFrmUserLevel::closeCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("inUse");
    QTest::addColumn<bool>("checkExist");
    QTest::addColumn<QString>("error"); // empty: accepted
    const QStringList used{"Default", "Sales"};
    QTest::newRow("blank") << "  " << used << true << "Name is blank.";
    QTest::newRow("comma") << "a,b" << used << true << "Please use alphanumeric characters only.";
    // Refused although the duplicate check is off for this row, so the character rule does not
    // depend on checkExist.
    QTest::newRow("semicolon") << "a;b" << used << false << "Please use alphanumeric characters only.";
    QTest::newRow("blank inside accepted") << "a b" << used << true << "";
    QTest::newRow("used, other case") << "SALES" << used << true << "User level \"SALES\" already exists.";
    // The surrounding blanks are dropped before comparing, and the message quotes the trimmed
    // "Sales".
    QTest::newRow("used, blanks around")
        << " Sales " << used << true << "User level \"Sales\" already exists.";
    QTest::newRow("administrator") << "ADMINISTRATOR" << used << true
                                   << "User level \"ADMINISTRATOR\" already exists.";
    // The fixed level names are reserved in themselves: with an empty list of names in use,
    // "anonymous" is still refused.
    QTest::newRow("anonymous without names in use")
        << "anonymous" << QStringList() << true << "User level \"anonymous\" already exists.";
    QTest::newRow("default without names in use")
        << "Default" << QStringList() << true << "User level \"Default\" already exists.";
    QTest::newRow("no duplicate check") << "Sales" << used << false << "";
}

void TestFrmUserLevel::closeCheck()
{
    QFETCH(QString, name);
    QFETCH(QStringList, inUse);
    QFETCH(bool, checkExist);
    QFETCH(QString, error);
    ScriptedPrompter prompter;
    TfrmUserLevel dialog(prompter, [&](QDialog& d) {
        // The runner returns result() after accept() instead of a fixed Accepted, so a name
        // refused while accepting reaches Execute as a refusal.
        static_cast<TfrmUserLevel&>(d).edDesc()->setText(name);
        d.accept();
        return d.result();
    });
    dialog.UserLevels = inUse;
    QString desc;
    int permit = 0;
    QCOMPARE(dialog.Execute(desc, permit, checkExist), error.isEmpty());
    QCOMPARE(prompter.messages(), error.isEmpty() ? QStringList() : QStringList{error});
    // On a refusal desc must still hold its initial empty string.
    QCOMPARE(desc, error.isEmpty() ? name : QString());
}

void TestFrmUserLevel::okReturnsNameAndBoxesKeepingOtherBits()
{
    ScriptedPrompter prompter;
    TfrmUserLevel dialog(prompter, [](QDialog& d) {
        auto& level = static_cast<TfrmUserLevel&>(d);
        // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which a lambda
        // returning int cannot contain. The inner void lambda takes that return, so the dialog is
        // still filled in and closed after a failed check.
        [&] {
            QCOMPARE(level.windowTitle(), QStringLiteral("User Level"));
            QVERIFY(level.permissionBox(PermAdd)->isChecked());
            QVERIFY(!level.permissionBox(PermList)->isChecked());
            QCOMPARE(level.edDesc()->text(), QStringLiteral("Sales"));
        }();
        level.permissionBox(PermAdd)->setChecked(false);
        level.permissionBox(PermList)->setChecked(true);
        level.permissionBox(PermLookup)->setChecked(true);
        level.edDesc()->setText(QStringLiteral("Sales team"));
        d.accept();
        return d.result();
    });
    QString desc = QStringLiteral("Sales");
    // Add has a box and is unticked above; Export and Import have none. The result must lose Add,
    // gain List and Lookup, and carry Export and Import over.
    int permit = PermAdd | PermExport | PermImport;
    QVERIFY(dialog.Execute(desc, permit, true));
    QCOMPARE(desc, QStringLiteral("Sales team"));
    QCOMPARE(permit, PermList | PermLookup | PermExport | PermImport);
}

void TestFrmUserLevel::cancelChangesNothing()
{
    ScriptedPrompter prompter;
    // The name is edited before the dialog is rejected, so the test would notice an edit that is
    // written back without OK.
    TfrmUserLevel dialog(prompter, [](QDialog& d) {
        static_cast<TfrmUserLevel&>(d).edDesc()->setText(QStringLiteral("Other"));
        return int(QDialog::Rejected);
    });
    QString desc = QStringLiteral("Sales");
    int permit = 13;
    QVERIFY(!dialog.Execute(desc, permit, true));
    QCOMPARE(desc, QStringLiteral("Sales"));
    QCOMPARE(permit, 13);
}

QTEST_MAIN(TestFrmUserLevel)
#include "tst_frmuserlevel.moc"
