/*
 * Edits a string or a text file in a modal Scintilla dialog and hands the text back after OK.
 * EditString and EditFile follow one path: load the text into the code editor, clear its undo
 * history and modified state, run the dialog through the main form, then read the text back if it
 * was changed. For files, ReadTextFileForm records encoding, byte order mark and line breaks, and
 * WriteTextFileForm uses that record to restore them. Two further pages list global scripts and
 * style sheets, one per line; FormShow fills them from the project when they are visible, and
 * their toolbars move or delete the cursor line.
 */
#include "frmcodeeditor.h"

#include "formplacement.h"
#include "mainform.h"
#include "utilities.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrin {

namespace {

const QString placementKey = QStringLiteral("frmCssEditor");

// The gutter flag picks one of two set-ups: the code page gets line numbers, tab indentation and a
// highlighted caret line, while the list pages get margins of zero width and look like plain text
// boxes.
QsciScintilla* makeEditor(QWidget* parent, const char* name, bool gutter)
{
    auto* editor = new QsciScintilla(parent);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setUtf8(true);
    if (gutter) {
        editor->setMarginLineNumbers(0, true);
        // The string is a measure, not content: the margin becomes as wide as five digits in the
        // current font.
        editor->setMarginWidth(0, QStringLiteral("00000"));
        editor->setIndentationsUseTabs(true);
        editor->setAutoIndent(true);
        editor->setCaretLineVisible(true);
        editor->setTabWidth(4);
        editor->setAutoCompletionSource(QsciScintilla::AcsNone);
    } else {
        editor->setMarginWidth(0, 0);
        editor->setMarginWidth(1, 0);
        editor->setIndentationsUseTabs(false);
    }
    ScaleFontByScreenDpi(editor);
    return editor;
}

} // namespace

// A byte order mark settles the encoding. Without one the bytes are tried as UTF-8, the default in
// TextFileForm, and if that fails they are read as Latin-1, where each byte maps to one character,
// so reading cannot fail.
TextFileForm ReadTextFileForm(const QByteArray& bytes)
{
    TextFileForm form;
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        form.encoding = *bom;
        form.byteOrderMark = true;
    }
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // held for a next call. The bytes of "caf" followed by 0xE9 are such a case: the UTF-8 attempt
    // fails and the Latin-1 reading gives "café". ConvertInitialBom keeps the mark in the decoded
    // text, where it is removed below.
    QStringDecoder decoder(form.encoding, form.byteOrderMark ? QStringConverter::Flag::ConvertInitialBom
                                                             : QStringConverter::Flag::Stateless);
    form.text = decoder.decode(bytes);
    if (decoder.hasError() && !form.byteOrderMark) {
        // Not UTF-8: read (and written back) as 8-bit text.
        form.encoding = QStringConverter::Latin1;
        form.text = QString::fromLatin1(bytes);
    }
    // The mark lives in the byteOrderMark flag, not in the text. Left in, it would be an invisible
    // character in the editor, and the encoder would write a second one in front of it.
    if (form.byteOrderMark && form.text.startsWith(QChar(0xFEFF)))
        form.text.remove(0, 1);
    // One CRLF anywhere is enough to treat the file as CRLF, so a file with mixed breaks gets CRLF
    // throughout once a change is saved.
    form.crlf = form.text.contains(QLatin1String("\r\n"));
    return form;
}

QByteArray WriteTextFileForm(const TextFileForm& form)
{
    QString text = form.text;
    // Lines typed in the editor follow the file's own line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The text holds bare LF by now. "a\r\nb\nc" has become "a\nb\nc" and turns into "a\r\nb\r\nc"
    // here; without the first step its existing CRLF would end up as "\r\r\n".
    if (form.crlf)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QStringEncoder encoder(form.encoding, form.byteOrderMark ? QStringConverter::Flag::WriteBom
                                                             : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

TfrmCodeEditor::TfrmCodeEditor(TMainForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(QStringLiteral("frmCssEditor"));
    setWindowTitle(tr("Code Editor"));
    setMinimumSize(750, 500);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcCodeEdit"));
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { width: 180px; }"));

    auto* codePage = new QWidget;
    m_smEditor = makeEditor(codePage, "smEditor", true);
    auto* codeLayout = new QVBoxLayout(codePage);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->addWidget(m_smEditor);
    m_pages->addTab(codePage, tr("Code"));

    // Builds one list page and returns its editor. The page has no parent yet; it is reachable as
    // the editor's parentWidget(), through which the addTab calls below hand it to the tab widget.
    const auto listPage = [this](const char* editorName, const QString& barCaption,
                                 std::array<const char*, 3> names) -> QsciScintilla* {
        auto* page = new QWidget;
        QsciScintilla* editor = makeEditor(page, editorName, false);
        auto* bar = new QToolBar(barCaption, page);
        bar->setOrientation(Qt::Vertical);
        const auto add = [this, bar, editor](const char* name, const QString& caption,
                                             std::function<void()> work) {
            auto* action = bar->addAction(caption);
            action->setObjectName(QString::fromLatin1(name));
            connect(action, &QAction::triggered, this, [this, work] { m_form.guarded(work); });
            m_actions.append(action);
            (void)editor;
        };
        add(names[0], tr("Move up"), [editor] { MoveLine(*editor, -1); });
        add(names[1], tr("Move down"), [editor] { MoveLine(*editor, +1); });
        add(names[2], tr("Delete"), [editor] { DeleteLine(*editor); });
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor, 1);
        layout->addWidget(bar);
        return editor;
    };
    // The order of the addTab calls matters: these pages become tabs 1 and 2, the numbers
    // setListPagesVisible and FormShow use.
    m_smScript = listPage("smScript", tr("Script"), {"dxBarBtnMoveUp", "dxBarBtnMovedown", "dxBarBtnDelete"});
    m_pages->addTab(m_smScript->parentWidget(), tr("Scripts (Global)"));
    m_smStylesheet = listPage("smStylesheet", tr("Stylesheet"),
                              {"dxBarBtnCssMoveUp", "dxBarBtnCssMoveDown", "dxBarBtnCssDelete"});
    m_pages->addTab(m_smStylesheet->parentWidget(), tr("Stylesheets (Global)"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("DialogButtons"));
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Ok)->setDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (onHelp)
            m_form.guarded(onHelp);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);

    // This is only the initial handler. The button looks at onHelp on each click, so a caller may
    // replace it later or empty it to make Help do nothing.
    onHelp = [this] { m_form.OpenHelpFile(QString()); };
    setListPagesVisible(false);
    SetLanguage(TpsLanguage::psHTML);
    LoadFormPlacement(m_form.settings(), placementKey, *this);
}

TfrmCodeEditor::~TfrmCodeEditor() = default;

QAction* TfrmCodeEditor::action(const QString& name) const
{
    for (QAction* action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TfrmCodeEditor::setListPagesVisible(bool visible)
{
    m_pages->setTabVisible(1, visible);
    m_pages->setTabVisible(2, visible);
}

void TfrmCodeEditor::SetLanguage(TpsLanguage language)
{
    m_language = language;
    // Each enumerator assigns a lexer in the switch, which the setFont call relies on. A new
    // language needs a case of its own or a place in the HTML group.
    QsciLexer* lexer = nullptr;
    switch (language) {
    case TpsLanguage::psCSS:
        setWindowTitle(tr("CSS"));
        lexer = new QsciLexerCSS(m_smEditor);
        break;
    case TpsLanguage::psJavaScript:
        setWindowTitle(tr("Client-side Events (JavaScript)"));
        lexer = new QsciLexerJavaScript(m_smEditor);
        break;
    case TpsLanguage::psVBScript:
    case TpsLanguage::psPHP:
    case TpsLanguage::psHTML:
        setWindowTitle(tr("HTML"));
        lexer = new QsciLexerHTML(m_smEditor);
        break;
    }
    // A lexer brings its own fonts, so the editor's font is copied to it before it takes over the
    // styling.
    lexer->setFont(m_smEditor->font());
    // The old lexer is deleted only after the editor has switched to the new one, so the editor
    // does not point at a dead object in between. On the first call there is none, and deleting
    // null does nothing.
    QsciLexer* previous = m_smEditor->lexer();
    m_smEditor->setLexer(lexer);
    delete previous;
}

// Covers the code page alone; changes on the two list pages do not count.
bool TfrmCodeEditor::Modified() const
{
    return m_smEditor->isModified();
}

int TfrmCodeEditor::runModal()
{
    return m_form.runDialog(*this);
}

bool TfrmCodeEditor::EditString(QString& text)
{
    m_smEditor->clear();
    m_smEditor->setText(text);
    // Loading must not be undoable, or the user could undo back past the text that was passed in.
    // Clearing the modified state afterwards makes this text the reference, so undoing all edits
    // counts as no change.
    m_smEditor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    m_smEditor->setModified(false);
    if (runModal() != QDialog::Accepted)
        return false;
    if (m_smEditor->isModified())
        text = m_smEditor->text();
    return true;
}

// A file that exists but cannot be read or written raises std::runtime_error, unlike the blank and
// missing names, which return false.
bool TfrmCodeEditor::EditFile(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        return false;
    if (!QFileInfo(fileName).isFile()) {
        m_form.prompter().error(tr("File does not exist."));
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(tr("Cannot read %1: %2").arg(fileName, file.errorString()).toStdString());
    TextFileForm form = ReadTextFileForm(file.readAll());
    file.close();
    m_smEditor->clear();
    // Makes Enter insert the kind of break the file already uses.
    m_smEditor->setEolMode(form.crlf ? QsciScintilla::EolWindows : QsciScintilla::EolUnix);
    m_smEditor->setText(form.text);
    m_smEditor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    m_smEditor->setModified(false);
    if (runModal() != QDialog::Accepted)
        return false;
    // OK without a change leaves the file untouched, so mixed line breaks survive in that case.
    if (m_smEditor->isModified()) {
        form.text = m_smEditor->text();
        // Written whole or not at all: a failed write leaves the file as it was.
        QSaveFile out(fileName);
        const QByteArray bytes = WriteTextFileForm(form);
        // A short write counts as a failure too. Until commit succeeds the bytes sit in a
        // temporary file, which QSaveFile discards when the exception destroys it.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error(
                tr("Cannot write %1: %2").arg(fileName, out.errorString()).toStdString());
    }
    return true;
}

// The project keeps each list as one string with "|" between entries, so "a.js|b.js" shows as two
// lines. A null project gives empty lists. Because this runs on each show event, the list pages
// are reloaded from the project each time.
void TfrmCodeEditor::FormShow()
{
    if (m_pages->isTabVisible(1)) {
        const qelvo20::client::EngineProject& project = m_form.state().project;
        const QString scripts =
            project.isNull() ? QString() : project.GetV(QStringLiteral("JavaScripts")).toString();
        const QString sheets =
            project.isNull() ? QString() : project.GetV(QStringLiteral("StyleSheets")).toString();
        m_smScript->setText(scripts.split(QLatin1Char('|')).join(QLatin1Char('\n')));
        m_smStylesheet->setText(sheets.split(QLatin1Char('|')).join(QLatin1Char('\n')));
        m_smScript->setModified(false);
        m_smStylesheet->setModified(false);
    }
    if (m_pages->isTabVisible(0))
        m_pages->setCurrentIndex(0);
    else if (m_pages->isTabVisible(1))
        m_pages->setCurrentIndex(1);
}

void TfrmCodeEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_form.guarded([this] { FormShow(); });
}

// OK, Cancel and closing the window all end in done, so saving the placement here covers each of
// them.
void TfrmCodeEditor::done(int result)
{
    SaveFormPlacement(m_form.settings(), placementKey, *this);
    QDialog::done(result);
}

namespace {

// Changes the lines of a list editor around its cursor line: the change gives
// the line and column the cursor goes to, or nothing to leave the text as it is.
void changeLines(
    QsciScintilla& editor,
    const std::function<std::optional<std::pair<int, int>>(QStringList&, int line, int index)>& change)
{
    int line = 0;
    int index = 0;
    editor.getCursorPosition(&line, &index);
    // A trailing line break yields an empty last entry: "a\nb\n" splits into three lines, and that
    // empty line can be moved or deleted like the others.
    QStringList lines = editor.text().split(QLatin1Char('\n'));
    if (line < 0 || line >= lines.size())
        return;
    const std::optional<std::pair<int, int>> cursor = change(lines, line, index);
    if (!cursor)
        return;
    editor.setText(lines.join(QLatin1Char('\n')));
    editor.setCursorPosition(cursor->first, cursor->second);
    editor.setModified(true);
}

} // namespace

void TfrmCodeEditor::MoveLine(QsciScintilla& editor, int delta)
{
    changeLines(editor,
                [delta](QStringList& lines, int line, int index) -> std::optional<std::pair<int, int>> {
                    const int target = std::clamp(line + delta, 0, int(lines.size()) - 1);
                    if (target == line)
                        return std::nullopt;
                    lines.move(line, target);
                    return std::pair{target, index};
                });
}

void TfrmCodeEditor::DeleteLine(QsciScintilla& editor)
{
    changeLines(editor, [](QStringList& lines, int line, int) -> std::optional<std::pair<int, int>> {
        lines.removeAt(line);
        return std::pair{std::min(line, int(lines.size()) - 1), 0};
    });
}

} // namespace tavrin
