// The vertical grid: rows found by name and caption without regard to case, tags and header
// images, values that may be null, the editors by kind (bounds, read-only, masked, memo height),
// the check box's two values, and the signals of value changes and header-image clicks.

#include "widgets/verticalgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace widgets;

class TestVerticalGrid : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndLookups();
    void valuesAndSignal();
    void checkBoxValues();
    void editors_data();
    void editors();
    void headerImageClick();
};

void TestVerticalGrid::rowsAndLookups()
{
    VerticalGrid grid;
    const VerticalGridRow general = grid.addCategory(QStringLiteral("General"), QStringLiteral("General"));
    const VerticalGridRow port =
        grid.addRow(QStringLiteral("Port"), QStringLiteral("Port number"), {RowEditorKind::Spin}, general);
    const VerticalGridRow top = grid.addRow(QStringLiteral("Name"), QStringLiteral("Name"));
    VerticalGrid::setTag(port, 3);
    grid.setHeaderImage(top, 5);

    QCOMPARE(grid.findRow(QStringLiteral("PORT")), port);
    QCOMPARE(grid.findRow(QStringLiteral("general")), general);
    QCOMPARE(grid.findRowByCaption(QStringLiteral("port NUMBER")), port);
    QCOMPARE(grid.findRow(QStringLiteral("missing")), nullptr);
    QCOMPARE(grid.editorRows(), (QList<VerticalGridRow>{port, top}));
    QCOMPARE(grid.childRows(general), QList<VerticalGridRow>{port});
    QVERIFY(VerticalGrid::isCategory(general));
    QVERIFY(!VerticalGrid::isCategory(port));
    QCOMPARE(VerticalGrid::tag(port), 3);
    QCOMPARE(VerticalGrid::tag(top), 0);
    QCOMPARE(VerticalGrid::headerImage(top), 5);
    QCOMPARE(VerticalGrid::headerImage(port), -1);
    // Categories take no value.
    grid.setValue(general, QStringLiteral("x"));
    QVERIFY(!VerticalGrid::value(general).isValid());

    grid.removeRow(port);
    QCOMPARE(grid.editorRows(), QList<VerticalGridRow>{top});
    grid.clearRows();
    QVERIFY(grid.allRows().isEmpty());
}

void TestVerticalGrid::valuesAndSignal()
{
    VerticalGrid grid;
    const VerticalGridRow row = grid.addRow(QStringLiteral("Caption"), QStringLiteral("Caption"));
    QSignalSpy changed(&grid, &VerticalGrid::valueChanged);
    QVERIFY(!VerticalGrid::value(row).isValid());
    grid.setValue(row, QStringLiteral("Orders"));
    grid.setValue(row, QStringLiteral("Orders"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(VerticalGrid::valueText(row), QStringLiteral("Orders"));
    QCOMPARE(row->text(1), QStringLiteral("Orders"));
    // Null is a value of its own: an empty text is not null.
    grid.setValue(row, QString(""));
    QCOMPARE(changed.count(), 2);
    grid.setValue(row, QVariant());
    QCOMPARE(changed.count(), 3);
    QVERIFY(!VerticalGrid::value(row).isValid());

    // Del clears the focused row, unless it is read-only.
    grid.setValue(row, QStringLiteral("x"));
    grid.setCurrentItem(row, 0);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QVERIFY(!VerticalGrid::value(row).isValid());
    RowEditor locked;
    locked.readOnly = true;
    grid.setEditor(row, locked);
    grid.setValue(row, QStringLiteral("x"));
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(VerticalGrid::valueText(row), QStringLiteral("x"));
}

void TestVerticalGrid::checkBoxValues()
{
    VerticalGrid grid;
    const VerticalGridRow row =
        grid.addRow(QStringLiteral("Flag"), QStringLiteral("Flag"), {RowEditorKind::CheckBox});
    QCOMPARE(row->checkState(1), Qt::Unchecked); // null shows unchecked
    grid.setValue(row, QStringLiteral("True"));
    QCOMPARE(row->checkState(1), Qt::Checked);
    // A click on the box posts the unchecked value at once.
    row->setCheckState(1, Qt::Unchecked);
    QCOMPARE(VerticalGrid::value(row), QVariant(QStringLiteral("False")));
    row->setCheckState(1, Qt::Checked);
    QCOMPARE(VerticalGrid::value(row), QVariant(QStringLiteral("True")));
}

void TestVerticalGrid::editors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << int(RowEditorKind::Text) << false << "a"
                          << "b" << QVariant(QStringLiteral("b")) << "b";
    QTest::newRow("read-only text keeps its value") << int(RowEditorKind::Text) << true << "a"
                                                    << "b" << QVariant(QStringLiteral("a")) << "a";
    QTest::newRow("spin clamps to its bounds") << int(RowEditorKind::Spin) << false << "5"
                                               << "500" << QVariant(10) << "10";
    QTest::newRow("combo takes an item") << int(RowEditorKind::Combo) << false << ""
                                         << "Two" << QVariant(QStringLiteral("Two")) << "Two";
    QTest::newRow("masked shows dots")
        << int(RowEditorKind::Masked) << false << ""
        << "key" << QVariant(QStringLiteral("key")) << QString(3, QChar(0x25CF));
    QTest::newRow("memo") << int(RowEditorKind::Memo) << false << ""
                          << "a\nb" << QVariant(QStringLiteral("a\nb")) << "a\nb";
}

void TestVerticalGrid::editors()
{
    QFETCH(int, kind);
    QFETCH(bool, readOnly);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    VerticalGrid grid;
    grid.resize(400, 300);
    grid.show();
    RowEditor editor{RowEditorKind(kind)};
    editor.readOnly = readOnly;
    editor.minimum = 1;
    editor.maximum = 10;
    editor.items = {QStringLiteral("One"), QStringLiteral("Two")};
    const VerticalGridRow row = grid.addRow(QStringLiteral("r"), QStringLiteral("Row"), editor);
    grid.setValue(row, stored);
    if (editor.kind == RowEditorKind::Memo)
        QCOMPARE(row->sizeHint(1).height(), VerticalGrid::MemoHeight);

    grid.focusRow(row, true);
    QWidget* open = grid.indexWidget(grid.currentIndex());
    if (!open)
        open = grid.viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (editor.readOnly) {
        QVERIFY(!(row->flags() & Qt::ItemIsEditable));
    } else {
        QVERIFY(open);
        if (auto* spin = qobject_cast<QSpinBox*>(open)) {
            QCOMPARE(spin->minimum(), 1);
            QCOMPARE(spin->maximum(), 10);
            spin->setValue(typed.toInt());
        } else if (auto* combo = qobject_cast<QComboBox*>(open)) {
            QCOMPARE(combo->count(), 2);
            combo->setCurrentText(typed);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(open)) {
            memo->setPlainText(typed);
        } else if (auto* line = qobject_cast<QLineEdit*>(open)) {
            QCOMPARE(line->echoMode(),
                     editor.kind == RowEditorKind::Masked ? QLineEdit::Password : QLineEdit::Normal);
            line->setText(typed);
        }
        grid.closeInPlaceEditor();
    }
    QCOMPARE(VerticalGrid::value(row), expected);
    QCOMPARE(row->text(1), shown);
}

void TestVerticalGrid::headerImageClick()
{
    VerticalGrid grid;
    grid.setImages({QIcon(), QIcon()});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const VerticalGridRow plain = grid.addRow(QStringLiteral("a"), QStringLiteral("No image"));
    const VerticalGridRow boxed = grid.addRow(QStringLiteral("b"), QStringLiteral("With image"));
    grid.setHeaderImage(boxed, 0);
    QSignalSpy clicked(&grid, &VerticalGrid::headerImageClicked);
    for (const VerticalGridRow row : {plain, boxed}) {
        const QRect rect = grid.visualItemRect(row);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
    }
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<QTreeWidgetItem*>(), boxed);
}

QTEST_MAIN(TestVerticalGrid)
#include "tst_verticalgrid.moc"
