// The dialogs around the code tab on the engine of the build: the code editor
// dialog, the code repository with template rendering by the pinned renderer,
// and the field templates through a recording inspector row.

#include "app/codetabarea.h"
#include "app/enginefactory.h"
#include "app/fieldtemplates.h"
#include "app/frmcodeeditor.h"
#include "app/frmcoderepository.h"
#include "app/mainform.h"
#include "app/templaterender.h"

#include "codetabfixture.h"
#include "platform/registrystore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <csignal>
#include <sys/resource.h>

using namespace tavrin;
using qelvo20::client::ScriptAddress;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with content that is not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A posted value also becomes the in-place text, so a second button click starts from the result
// of the first. The list keeps the whole history, empty values included, which shows a cleared row
// as a post of its own.
class RecordingRow : public FieldInspectorPort
{
public:
    QString text;
    QStringList posted;
    int repaints = 0;
    QString inPlaceText() const override { return text; }
    void postInPlace(const QString& value) override
    {
        text = value;
        posted.append(value);
    }
    void repaint() override { ++repaints; }
};

// Settings passed in and settings handed back are separate fields, so a test can check what the
// dialog was opened with independently of what it returns. Execute() shows nothing and answers
// with `ok`.
class FakeExtensionDialog : public TagExtensionDialog
{
public:
    QString caption;
    QString settingsIn;
    bool ok = true;
    QString settingsOut;
    QString code;
    void setCaption(const QString& text) override { caption = text; }
    void setSettings(const QString& settings) override { settingsIn = settings; }
    bool Execute() override { return ok; }
    QString settingsJson() const override { return settingsOut; }
    QString currentPackageCode() const override { return code; }
};

} // namespace

// The engine factory, demo project and working folder are made once; the tests that need a main
// window build their own with makeForm. Modal dialogs are not shown there: the window's runDialog
// service goes to m_runDialog, which plays the user by changing the dialog and returning its
// result.
class TestCodeEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void editString_data();
    void editString();
    void editFile();
    void failedWriteKeepsTheFile();
    void textFileForms_data();
    void textFileForms();
    void listMovesAtTheEnds_data();
    void listMovesAtTheEnds();
    void globalListsFromTheProject();

    void repositoryRowsPerKind();
    void repositoryFollowsTheTree();
    void repositoryInsertsScriptAndCode();
    void descriptionKeepsRawHtmlOut();

    void renderPieces();
    void renderWithTheRenderer();
    void failingRenderShowsItsOutput();

    void clientEventsDefault();
    void clientEvents();
    void handWrittenTag();
    void extensionTag();
    void optionTemplate();

private:
    std::unique_ptr<TMainForm> makeForm();
    // The next dialog run: the code editor's text becomes the text (when given) and the answer is returned.
    void answerEditor(std::optional<QString> text, int answer);

    QString m_scratch;
    QString m_project;
    QString m_workingFolder;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    // While this is empty, a dialog is answered as cancelled.
    std::function<int(QDialog&)> m_runDialog;
    // Titles of the dialogs run since init(), in order; a title is noted before the dialog is
    // answered, so cancelled ones are in the list too.
    QStringList m_captions;
};

void TestCodeEditors::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    // A failed check leaves this function, and Qt Test then runs none of the tests, so they can
    // rely on the members set here.
    QVERIFY(!m_scratch.isEmpty());
    QVERIFY(registeredengine::registerEngine().exitCode == 0);
    m_project = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    QVERIFY(registeredengine::writeDemo(m_project).exitCode == 0);
    // The slash at the end is needed: file names are appended to this text directly.
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("work/"));
    QVERIFY(codetabfixture::copySampleWorkingFolder(m_workingFolder));
    // The renderer as the template package would bring it.
    const QString ejs = qEnvironmentVariable("TAVRIN_TEST_EJS_BIN");
    // Links the folder that contains the given path, not the path itself. Without the variable no
    // link is made, and the two tests that call the renderer skip themselves.
    if (!ejs.isEmpty())
        QFile::link(QFileInfo(ejs).absolutePath(), m_workingFolder + QStringLiteral("node_modules"));
    m_factory = std::make_unique<ComEngineFactory>();
}

// Qt Test calls this before each test function and each of its data rows, so no answer, title,
// message or setting carries over from one to the next.
void TestCodeEditors::init()
{
    m_prompter.clear();
    m_runDialog = nullptr;
    m_captions.clear();
    codetabfixture::resetSettings(m_workingFolder);
}

std::unique_ptr<TMainForm> TestCodeEditors::makeForm()
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = m_factory.get();
    // Reads m_runDialog when a dialog is run, not when the window is made, so a test can give one
    // window a new answer before each click.
    services.runDialog = [this](QDialog& dialog) {
        m_captions.append(dialog.windowTitle());
        return m_runDialog ? m_runDialog(dialog) : int(QDialog::Rejected);
    };
    auto form = codetabfixture::openWindow(services, m_project, m_scratch);
    // The table comes before the field, since the field is looked up in the current table. Orders
    // and OrderDate are also the names in the script addresses of the field template tests.
    form->currentSelection()->selectTable(QStringLiteral("Orders"));
    form->currentSelection()->selectField(QStringLiteral("OrderDate"));
    // Drops what was reported while the window opened, so that a test can compare the whole
    // message list with its own expectation.
    m_prompter.clear();
    return form;
}

void TestCodeEditors::answerEditor(std::optional<QString> text, int answer)
{
    // The answer stays in force until it is replaced or init() clears it. Text and answer are
    // captured by value because the function runs after this call has returned. No text means that
    // the user typed nothing, which is not the same as an empty text. When a text is given, the
    // dialog must have a child named "smEditor", as the pointer is used unchecked.
    m_runDialog = [text, answer](QDialog& dialog) {
        if (text)
            dialog.findChild<QsciScintilla*>(QStringLiteral("smEditor"))->setText(*text);
        return answer;
    };
}

// ---------------------------------------------------------------- code editor dialog

void TestCodeEditors::editString_data()
{
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("after");
    QTest::newRow("OK with a change") << std::optional<QString>(QStringLiteral("new"))
                                      << int(QDialog::Accepted) << true << QStringLiteral("new");
    // OK counts as success even when nothing was typed; the result tells how the dialog was
    // closed, not whether the text changed.
    QTest::newRow("OK without a change")
        << std::optional<QString>() << int(QDialog::Accepted) << true << QStringLiteral("old");
    QTest::newRow("Cancel after a change") << std::optional<QString>(QStringLiteral("new"))
                                           << int(QDialog::Rejected) << false << QStringLiteral("old");
}

void TestCodeEditors::editString()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QString, after);
    auto form = makeForm();
    TfrmCodeEditor editor(*form);
    editor.SetLanguage(TpsLanguage::psJavaScript);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Client-side Events (JavaScript)"));
    QVERIFY(!editor.pcCodeEdit()->isTabVisible(1));
    answerEditor(typed, answer);
    QString text = QStringLiteral("old");
    // The text is passed by reference and is the second result: it takes the editor's content on
    // OK and must still be "old" after Cancel.
    QCOMPARE(editor.EditString(text), result);
    QCOMPARE(text, after);
}

void TestCodeEditors::editFile()
{
    auto form = makeForm();
    TfrmCodeEditor editor(*form);
    // A path of blanks is refused silently, while the name of a missing file below is refused with
    // an error message.
    QVERIFY(!editor.EditFile(QStringLiteral("   ")));
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(!editor.EditFile(m_scratch + QStringLiteral("/none.css")));
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{QStringLiteral("File does not exist.")});

    // A file in UTF-16 with CR LF line breaks is written back in its own form.
    const QString file = m_scratch + QStringLiteral("/site.css");
    TextFileForm original{QStringLiteral("body {\r\n}\r\n"), QStringConverter::Utf16LE, true, true};
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(WriteTextFileForm(original));
    }
    // The ä is there because plain ASCII would not show whether characters beyond it survive the
    // way through the editor and back to UTF-16.
    answerEditor(QStringLiteral("p {\r\n}\r\nä\r\n"), QDialog::Accepted);
    QVERIFY(editor.EditFile(file));
    TextFileForm written = ReadTextFileForm(fileBytes(file));
    QCOMPARE(written.text, QStringLiteral("p {\r\n}\r\nä\r\n"));
    QCOMPARE(written.encoding, QStringConverter::Utf16LE);
    QVERIFY(written.byteOrderMark);
    // Cancel leaves the file as it is.
    const QByteArray before = fileBytes(file);
    answerEditor(QStringLiteral("gone"), QDialog::Rejected);
    QVERIFY(!editor.EditFile(file));
    QCOMPARE(fileBytes(file), before);
}

void TestCodeEditors::failedWriteKeepsTheFile()
{
    // The size limit of the process stops the write half way even for root.
    auto form = makeForm();
    TfrmCodeEditor editor(*form);
    const QString folder = m_scratch + QStringLiteral("/failedwrite");
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/site.css");
    const QByteArray original("body {\r\n}\r\n");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(original);
    }
    // 65536 characters, far more than the 4096 bytes allowed below, so the write is bound to hit
    // the limit.
    answerEditor(QString(64 * 1024, QLatin1Char('x')), QDialog::Accepted);
    rlimit limit{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    const rlimit before = limit;
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
    // Ignored, it lets the write fail with an ordinary error, which the editor has to turn into an
    // exception.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    bool failed = false;
    // The exception is caught and only noted, so that the old limit and handler are put back
    // before the checks. A failing QVERIFY returns at once and would otherwise leave the small
    // limit in force for the tests that follow.
    try {
        editor.EditFile(file);
    } catch (const std::exception& error) {
        failed = QString::fromUtf8(error.what()).startsWith(QStringLiteral("Cannot write"));
    }
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    QVERIFY(failed);
    QCOMPARE(fileBytes(file), original);
    // Hidden files are listed too: a failed write must leave neither a changed original nor a
    // half-written helper file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site.css")});
}

void TestCodeEditors::textFileForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("crlf");
    QTest::newRow("UTF-8 LF") << QByteArray("a\nä\n") << QStringLiteral("a\nä\n") << false;
    // The literal is in two pieces because a hex escape takes in the hex digits that follow it:
    // written together, the "a" would become part of the last escape.
    QTest::newRow("UTF-8 BOM CR LF") << QByteArray("\xEF\xBB\xBF"
                                                   "a\r\nb")
                                     << QStringLiteral("a\r\nb") << true;
    // The byte E9 followed by a line break is not valid UTF-8, so the text has to be read as
    // 8-bit, where that byte is é.
    QTest::newRow("8-bit") << QByteArray("caf\xE9\n") << QStringLiteral("café\n") << false;
}

void TestCodeEditors::textFileForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, crlf);
    const TextFileForm form = ReadTextFileForm(bytes);
    QCOMPARE(form.text, text);
    QCOMPARE(form.crlf, crlf);
    // The round trip has to give the same bytes, which holds only if encoding, byte order mark and
    // line breaks were all kept in the form.
    QCOMPARE(WriteTextFileForm(form), bytes);
}

void TestCodeEditors::listMovesAtTheEnds_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    QTest::newRow("down on the last")
        << 2 << QStringLiteral("dxBarBtnMovedown") << QStringLiteral("a\nb\nc") << 2;
    QTest::newRow("up on the first") << 0 << QStringLiteral("dxBarBtnMoveUp") << QStringLiteral("a\nb\nc")
                                     << 0;
    QTest::newRow("down") << 0 << QStringLiteral("dxBarBtnMovedown") << QStringLiteral("b\na\nc") << 1;
    QTest::newRow("up") << 2 << QStringLiteral("dxBarBtnMoveUp") << QStringLiteral("a\nc\nb") << 1;
    QTest::newRow("delete") << 1 << QStringLiteral("dxBarBtnDelete") << QStringLiteral("a\nc") << 1;
}

void TestCodeEditors::listMovesAtTheEnds()
{
    QFETCH(int, line);
    QFETCH(QString, command);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    auto form = makeForm();
    TfrmCodeEditor editor(*form);
    editor.smScript()->setText(QStringLiteral("a\nb\nc"));
    editor.smScript()->setCursorPosition(line, 0);
    editor.action(command)->trigger();
    QCOMPARE(editor.smScript()->text(), after);
    int at = 0, index = 0;
    editor.smScript()->getCursorPosition(&at, &index);
    QCOMPARE(at, cursor);
    // The style-sheet bar works on its own page only.
    QCOMPARE(editor.smStylesheet()->text(), QString());
}

void TestCodeEditors::globalListsFromTheProject()
{
    auto form = makeForm();
    // Stored as one text with "|" between the names; the editor page shows one name per line.
    form->state().project.SetV(QStringLiteral("JavaScripts"), QStringLiteral("a.js|b.js"));
    form->state().project.SetV(QStringLiteral("StyleSheets"), QString());
    TfrmCodeEditor editor(*form);
    editor.setListPagesVisible(true);
    // With the first page hidden, the page in front has to be the one at index 1, which is checked
    // at the end.
    editor.pcCodeEdit()->setTabVisible(0, false);
    editor.FormShow();
    QCOMPARE(editor.smScript()->text(), QStringLiteral("a.js\nb.js"));
    QCOMPARE(editor.smStylesheet()->text(), QString());
    // Filling the editor from the project is not a change by the user, so the text must not count
    // as modified.
    QVERIFY(!editor.smScript()->isModified());
    QCOMPARE(editor.pcCodeEdit()->currentIndex(), 1);
}

// ---------------------------------------------------------------- code repository

void TestCodeEditors::repositoryRowsPerKind()
{
    auto form = makeForm();
    form->codeTab().dxBarBtnCodeRepositoryClick();
    TfrmCodeRepository* window = form->codeTab().codeRepository();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Code Repository"));
    // Odd letter case counts; foreign roots, broken files and sub-folders do not.
    QStringList plain;
    for (const auto& row : window->rows())
        plain.append(row.Name);
    // Sorted so that the names compare without regard to the order of the rows; the IDs are
    // checked on the window's own list.
    plain.sort();
    QCOMPARE(plain, (QStringList{"Audit", "Write to log"}));
    QCOMPARE(window->rows().first().ID, 0);
    QCOMPARE(window->rows().last().ID, 1);
    QVERIFY(!window->pcExt()->isTabVisible(2));
    window->kindMessage(2);
    QCOMPARE(window->rows().size(), 1);
    QCOMPARE(window->rows().first().Name, QStringLiteral("Page header"));
    // IDs begin at 0 again for the newly loaded kind: they number the rows of the current list,
    // not those of the whole repository.
    QCOMPARE(window->rows().first().ID, 0);
    window->close();
}

void TestCodeEditors::repositoryFollowsTheTree()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    tab.dxBarBtnCodeRepositoryClick();
    TfrmCodeRepository* window = tab.codeRepository();
    // Later checks compare with this number, so loads made while the window opened do not matter.
    const int loads = window->loadCount();
    const auto selectLeaf = [&tab](const QString& group, const QString& name) {
        // A leaf is found by its own text and by that of the item three levels up, which keeps
        // equal names in other groups apart. The name is compared first, so the three parent steps
        // are taken only from items with the leaf's name.
        for (QTreeWidgetItemIterator it(tab.tvEvents()); *it; ++it)
            if ((*it)->text(0) == name && (*it)->parent()->parent()->parent()->text(0) == group)
                tab.tvEvents()->setCurrentItem(*it);
    };
    selectLeaf(QStringLiteral("Client Scripts"), QStringLiteral("Startup"));
    // The window follows the tree through the event loop, so the new kind may arrive a little
    // later; QTRY_COMPARE keeps processing events until it does.
    QTRY_COMPARE(window->kind(), 1);
    QCOMPARE(window->loadCount(), loads + 1);
    QCOMPARE(window->rows().first().Name, QStringLiteral("Alert on load"));
    selectLeaf(QStringLiteral("Server Events"), QStringLiteral("Page_Loading"));
    selectLeaf(QStringLiteral("Client Scripts"), QStringLiteral("Startup"));
    // A waiting comparison would not help here: the kind is 1 before the two changes and 1 after
    // them, so it would pass at once. The fixed wait gives both changes time to be handled before
    // the loads are counted.
    QTest::qWait(50);
    QCOMPARE(window->kind(), 1);
    // Server and back: two reloads; the same kind again: none.
    QCOMPARE(window->loadCount(), loads + 3);
    // Kind 1 is already shown and 7 has no list, so neither message may cause a load.
    window->kindMessage(1);
    window->kindMessage(7);
    QCOMPARE(window->loadCount(), loads + 3);
    // A second click shows the same window.
    window->hide();
    tab.dxBarBtnCodeRepositoryClick();
    QCOMPARE(tab.codeRepository(), window);
    QVERIFY(window->isVisible());
}

void TestCodeEditors::repositoryInsertsScriptAndCode()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    for (QTreeWidgetItemIterator it(tab.tvEvents()); *it; ++it)
        if ((*it)->text(0) == QLatin1String("Startup"))
            tab.tvEvents()->setCurrentItem(*it);
    // Emptied first, so that the text compared below is just what the repository inserted.
    tab.smEvent()->setText(QString());
    tab.dxBarBtnCodeRepositoryClick();
    TfrmCodeRepository* window = tab.codeRepository();
    QTRY_COMPARE(window->kind(), 1);
    QVERIFY(window->selectRow(0));
    window->addButton()->click();
    // The entry's script part comes first and its code follows on the next line. The clipboard
    // gets the same text, and the window stays open for further entries.
    QCOMPARE(tab.smEvent()->text(), QStringLiteral("// runs before the code\nalert(\"Loaded\");"));
    QCOMPARE(QApplication::clipboard()->text(), tab.smEvent()->text());
    QCOMPARE(form->PageControl1()->currentWidget(), tab.TabEvents());
    QVERIFY(window->isVisible());
}

void TestCodeEditors::descriptionKeepsRawHtmlOut()
{
    // Bold text becomes a font-weight style, which shows that the description was really
    // formatted, while tags typed into it must not come through as tags.
    const QString html = TfrmCodeRepository::DescriptionHtml(
        QStringLiteral("Some **bold** text <script>alert(1)</script> <img src=x onerror=y>"));
    QVERIFY(html.contains(QStringLiteral("font-weight")));
    QVERIFY(!html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    QVERIFY(!html.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
}

// ---------------------------------------------------------------- rendering

void TestCodeEditors::renderPieces()
{
    // The "=" tag of EJS escapes HTML and the "-" tag does not, so changing one into the other
    // lets markup through. The table name is put in at the same time; with an empty name, as in
    // the next check, the placeholders stay.
    QCOMPARE(PrepareTemplateCode(QStringLiteral("<#= a #>{TblName}<#=b#>"), QStringLiteral("Orders")),
             QStringLiteral("<#- a #>Orders<#-b#>"));
    QCOMPARE(PrepareTemplateCode(QStringLiteral("{TblName}{tblname}"), QString()),
             QStringLiteral("{TblName}{tblname}"));
    // Blank lines are removed at the start and in the middle, those made of spaces included, while
    // the CR LF after the second tag is kept.
    QCOMPARE(TidyRenderedText(QStringLiteral("\n\n<a>\n\n  \n\n<b>\r\nc")), QStringLiteral("<a>\n<b>\r\nc"));
    // PROJ is the name under which templates reach their data, and "#" replaces the usual "%" in
    // the tags, as the templates in these tests are written.
    QCOMPARE(RenderArguments(QStringLiteral("t.ejs"), QStringLiteral("d.json"), QStringLiteral("o.html")),
             (QStringList{"--no", "ejs", "t.ejs", "-l", "PROJ", "-m", "#", "-f", "d.json", "-o", "o.html"}));
    auto form = makeForm();
    // "Other" is not a type that gets rendered, so the result is empty; the two tests below use
    // "json" and "ProjJson".
    QCOMPARE(RenderTemplate(*form, QStringLiteral("<#= 1 #>"), QStringLiteral("Other")), QString());
}

void TestCodeEditors::renderWithTheRenderer()
{
    if (qEnvironmentVariableIsEmpty("TAVRIN_TEST_EJS_BIN"))
        QSKIP("The pinned renderer is not installed (scripts/test.sh installs it).");
    auto form = makeForm();
    // One template for several rules: the blank lines have to go, '<b>' has to come out unescaped,
    // and the table name arrives both by placeholder and through PROJ. The last part gives "true"
    // only when SecPasswd is missing from the data handed to the template.
    const QString code =
        QStringLiteral("\n\n<h1><#= '<b>' #></h1>\n\n  \n\n<p>{TblName}:<#= PROJ.Table.TblName #>"
                       ":<#= PROJ.Project.SecPasswd === undefined #></p>");
    QCOMPARE(RenderTemplate(*form, code, QStringLiteral("json")),
             QStringLiteral("<h1><b></h1>\n<p>Orders:Orders:true</p>"));
    QCOMPARE(m_prompter.messages(), QStringList());
    // The engine's AppFolder has to be the working folder after a render.
    QCOMPARE(form->state().fen.GetV(QStringLiteral("AppFolder")).toString(), m_workingFolder);
}

void TestCodeEditors::failingRenderShowsItsOutput()
{
    if (qEnvironmentVariableIsEmpty("TAVRIN_TEST_EJS_BIN"))
        QSKIP("The pinned renderer is not installed (scripts/test.sh installs it).");
    auto form = makeForm();
    // The unfinished "if" is no valid script, so the renderer fails; the caller gets an empty text
    // and one error message.
    QCOMPARE(RenderTemplate(*form, QStringLiteral("<# if ( #>"), QStringLiteral("ProjJson")), QString());
    const QStringList errors = m_prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    // The fixed first line with its line break has 33 characters, so more than 40 means that the
    // renderer's own output follows it.
    QVERIFY2(errors.first().startsWith(QStringLiteral("Failed to render template file.\r\n")) &&
                 errors.first().size() > 40,
             qPrintable(errors.first()));
}

// ---------------------------------------------------------------- field templates

void TestCodeEditors::clientEventsDefault()
{
    // The control type decides the suggested event: "click" for check boxes and radio buttons,
    // "change" for a text box. The type is accepted in capitals and in small letters.
    QCOMPARE(FieldTemplates::ClientEventsDefault(QStringLiteral("CHECKBOX")),
             QStringLiteral(
                 "{ // keys = event types, values = handler functions\r\n\t\"click\": function(e) {\r\n\t\t"
                 "// Your code\r\n\t}\r\n}"));
    QVERIFY(
        FieldTemplates::ClientEventsDefault(QStringLiteral("radio")).contains(QStringLiteral("\"click\"")));
    QVERIFY(
        FieldTemplates::ClientEventsDefault(QStringLiteral("TEXT")).contains(QStringLiteral("\"change\"")));
}

void TestCodeEditors::clientEvents()
{
    auto form = makeForm();
    RecordingRow row;
    FieldTemplates templates(*form, row);
    const ScriptAddress key{"Client", "Field", "Events", "", "Orders", "OrderDate"};
    const qelvo20::client::EngineProject& project = form->state().project;
    QString shown;
    // Notes what the editor was opened with before typing, since the dialog and its text are gone
    // when the click returns.
    m_runDialog = [&shown](QDialog& dialog) {
        shown = dialog.findChild<QsciScintilla*>(QStringLiteral("smEditor"))->text();
        dialog.findChild<QsciScintilla*>(QStringLiteral("smEditor"))
            ->setText(QStringLiteral("  {click: go}  "));
        return int(QDialog::Accepted);
    };
    templates.vgrEventsEditPropertiesButtonClick();
    // No script is stored for the field yet, so the editor opens with the default for a text box.
    QCOMPARE(shown, FieldTemplates::ClientEventsDefault(QStringLiteral("TEXT")));
    QCOMPARE(m_captions.last(), QStringLiteral("Client-side Events (JavaScript) - OrderDate"));
    // The blanks typed around the code are cut off, in the stored script and in the row alike.
    QCOMPARE(project.ScriptItem(key).ScriptCode(), QStringLiteral("{click: go}"));
    QCOMPARE(row.posted.last(), QStringLiteral("{click: go}"));
    // The default again, spaced otherwise: the script goes.
    answerEditor(
        QStringLiteral("{ // keys = event types, values = handler functions\n\"change\": function(e) {\n"
                       "// Your code\n}}"),
        QDialog::Accepted);
    templates.vgrEventsEditPropertiesButtonClick();
    QVERIFY(!project.ScriptExist(key));
    QCOMPARE(row.posted.last(), QString());
    // One repaint for each of the two clicks, the one that stores and the one that removes.
    QCOMPARE(row.repaints, 2);
}

void TestCodeEditors::handWrittenTag()
{
    auto form = makeForm();
    RecordingRow row;
    FieldTemplates templates(*form, row);
    const ScriptAddress key{"Template", "Field", "EditTemplate", "", "Orders", "OrderDate"};
    const qelvo20::client::EngineField field = form->GetCurrentField();
    const qelvo20::client::EngineApp& fen = form->state().fen;
    // Set only to be compared at the end of the test: the same dialog also edits the global lists,
    // and a cancelled tag must not write them.
    form->state().project.SetV(QStringLiteral("JavaScripts"), QStringLiteral("keep.js"));

    answerEditor(QStringLiteral("<input>"), QDialog::Accepted);
    // Button 1 opens the editor for a tag written by hand; button 0, used in the extension test,
    // opens the extension dialog.
    templates.vgrEditTemplatePropertiesButtonClick(1);
    QCOMPARE(m_captions.last(), QStringLiteral("Custom Edit Tag (HTML)"));
    // The field holds just a marker that the tag is a custom one; the tag itself is stored as a
    // custom script under the key.
    QCOMPARE(field.GetV(QStringLiteral("FldEditTemplate")).toString(),
             QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}"));
    QCOMPARE(fen.GetCustomScript(key), QStringLiteral("<input>"));
    QCOMPARE(row.posted, QStringList{FieldTemplates::CustomTemplateSettings()});

    // OK without a change writes nothing (an extension's settings would stay).
    field.SetV(QStringLiteral("FldEditTemplate"), QStringLiteral("{\"id\":\"ext\"}"));
    answerEditor(std::nullopt, QDialog::Accepted);
    templates.vgrEditTemplatePropertiesButtonClick(1);
    QCOMPARE(field.GetV(QStringLiteral("FldEditTemplate")).toString(), QStringLiteral("{\"id\":\"ext\"}"));

    // Cleared: no template, an empty code.
    answerEditor(QStringLiteral("  \n"), QDialog::Accepted);
    templates.vgrEditTemplatePropertiesButtonClick(1);
    QCOMPARE(field.GetV(QStringLiteral("FldEditTemplate")).toString(), QString());
    QCOMPARE(fen.GetCustomScript(key), QString());
    QCOMPARE(row.posted.last(), QString());
    // Cancel of the view tag changes nothing, the global lists included.
    answerEditor(QStringLiteral("<b>"), QDialog::Rejected);
    templates.vgrViewTemplateEditPropertiesButtonClick(1);
    QCOMPARE(field.GetV(QStringLiteral("FldViewTemplate")).toString(), QString());
    QCOMPARE(form->state().project.GetV(QStringLiteral("JavaScripts")).toString(), QStringLiteral("keep.js"));
}

void TestCodeEditors::extensionTag()
{
    auto form = makeForm();
    RecordingRow row;
    FieldTemplates templates(*form, row);
    // Without a function that makes the dialog there is nothing to open, so the button stays
    // disabled until one is set below.
    QVERIFY(!templates.extensionButtonEnabled());
    // What the dialogs were given, kept past their end.
    struct Given
    {
        QString caption;
        QString settings;
    };
    QList<Given> given;
    QString nextSettings = QStringLiteral("{\"id\":\"map\"}");
    class Dialog : public FakeExtensionDialog
    {
    public:
        explicit Dialog(QList<Given>& log) : m_log(log) {}
        // The entry is written when the dialog is destroyed, so reading the last one after a click
        // also relies on the click having ended its dialog.
        ~Dialog() override { m_log.append({caption, settingsIn}); }

    private:
        QList<Given>& m_log;
    };
    // Makes a new dialog for each click and reads nextSettings at that moment, so the test can
    // change the answer between two clicks.
    templates.extensionDialog = [&given, &nextSettings] {
        auto dialog = std::make_unique<Dialog>(given);
        dialog->settingsOut = nextSettings;
        dialog->code = QStringLiteral("<map/>");
        return dialog;
    };
    QVERIFY(templates.extensionButtonEnabled());
    const ScriptAddress key{"Template", "Field", "ViewTemplate", "", "Orders", "OrderDate"};
    templates.vgrViewTemplateEditPropertiesButtonClick(0);
    QCOMPARE(given.last().caption, QStringLiteral("Custom View Tags"));
    QCOMPARE(form->GetCurrentField().GetV(QStringLiteral("FldViewTemplate")).toString(), nextSettings);
    QCOMPARE(form->state().fen.GetCustomScript(key), QStringLiteral("<map/>"));
    // No template chosen: an empty code is still written.
    nextSettings.clear();
    templates.vgrViewTemplateEditPropertiesButtonClick(0);
    // The second dialog was opened with the settings stored by the first. It returns no settings,
    // and its "<map/>" is then not kept as code: an empty code replaces the old one.
    QCOMPARE(given.last().settings, QStringLiteral("{\"id\":\"map\"}"));
    QCOMPARE(form->state().fen.GetCustomScript(key), QString());
    QCOMPARE(row.posted, (QStringList{QStringLiteral("{\"id\":\"map\"}"), QString()}));
}

void TestCodeEditors::optionTemplate()
{
    auto form = makeForm();
    RecordingRow row;
    // The editor has to start from the text in the row, not from the field's stored value, so that
    // an entry still being typed is not lost.
    row.text = QStringLiteral("<option>");
    FieldTemplates templates(*form, row);
    QString shown;
    m_runDialog = [&shown](QDialog& dialog) {
        auto* editor = dialog.findChild<QsciScintilla*>(QStringLiteral("smEditor"));
        shown = editor->text();
        editor->setText(QStringLiteral("  <label>{{x}}</label>\n"));
        return int(QDialog::Accepted);
    };
    templates.vgrOptionTemplateEditPropertiesButtonClick();
    QCOMPARE(shown, QStringLiteral("<option>"));
    QCOMPARE(m_captions.last(), QStringLiteral("Option Template - OrderDate"));
    // Blanks and the line break around the typed template are cut off before it goes to the row,
    // and it is posted once.
    QCOMPARE(row.posted, QStringList{QStringLiteral("<label>{{x}}</label>")});
    QCOMPARE(row.repaints, 1);
}

// The tests open real windows and use the clipboard, so they need the full application object and
// not the variant without a GUI.
QTEST_MAIN(TestCodeEditors)
#include "tst_codeeditors.moc"
