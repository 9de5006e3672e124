/*
 * Finds and replaces text in QScintilla editors, with a Find dialog, a Replace dialog built on top
 * of it, and a command that repeats the last search without a dialog. The search text and options
 * live in a CodeViewSearch attached to each editor, so each editor keeps its own.
 * EditSearchDialogs picks the editor, gives it to a dialog, has the dialog load that state and
 * then runs it. The dialog's buttons write the fields back to the state before they search, which
 * is what the repeat command later relies on.
 */
#include "editsearchdialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace tavrin {

// ---------------------------------------------------------------- one view

CodeViewSearch::CodeViewSearch(QsciScintilla* view) : QObject(view), m_view(view)
{
    setObjectName(QStringLiteral("CodeViewSearch"));
}

// Looks for the helper among the editor's direct children and creates it on the first request. As
// a child of the editor it is deleted along with it, so callers need not free it.
CodeViewSearch& CodeViewSearch::of(QsciScintilla* view)
{
    if (auto* search = view->findChild<CodeViewSearch*>(QString(), Qt::FindDirectChildrenOnly))
        return *search;
    return *new CodeViewSearch(view);
}

// Runs one search from the given position with the stored options; empty search text counts as not
// found. A match becomes the editor's selection, which is how findNext and replaceNext know where
// to go on.
bool CodeViewSearch::findFrom(int line, int index, bool forward, bool wrap)
{
    if (state.findText.isEmpty())
        return false;
    // C++11 expressions: the syntax users know from other editors.
    return m_view->findFirst(state.findText, state.regularExpression, state.matchCase, state.wholeWord, wrap,
                             forward, line, index, true, false, state.regularExpression);
}

namespace {

// The selection's ends, or the cursor twice when nothing is selected.
struct Range
{
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
};

Range selectionOf(const QsciScintilla& view)
{
    Range range;
    view.getSelection(&range.lineFrom, &range.indexFrom, &range.lineTo, &range.indexTo);
    // QScintilla gives -1 for all four values when nothing is selected; the cursor then serves as
    // an empty range.
    if (range.lineFrom < 0) {
        view.getCursorPosition(&range.lineFrom, &range.indexFrom);
        range.lineTo = range.lineFrom;
        range.indexTo = range.indexFrom;
    }
    return range;
}

// A child widget of the dialog under its name.
template <class Widget, class... Arguments> Widget* named(const char* name, Arguments&&... arguments)
{
    // The arguments go to the widget's constructor unchanged, so the caller has to include the
    // parent among them.
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Starts at the far end of the selection in the search direction, so the current match is not
// found again. In "abab" with the first "ab" selected, a forward search starts at index 2 and
// selects 2 to 4. The search wraps around the end of the text.
bool CodeViewSearch::findNext()
{
    const Range range = selectionOf(*m_view);
    return state.backwards ? findFrom(range.lineFrom, range.indexFrom, false, true)
                           : findFrom(range.lineTo, range.indexTo, true, true);
}

// Replaces one match and moves to the next. If the selection is not a match, the search goes on to
// the nearest one in the search direction and replaces that.
bool CodeViewSearch::replaceNext()
{
    // The match under the selection counts, so the search starts at its near end.
    const Range range = selectionOf(*m_view);
    const bool found = state.backwards ? findFrom(range.lineTo, range.indexTo, false, true)
                                       : findFrom(range.lineFrom, range.indexFrom, true, true);
    if (!found)
        return false;
    m_view->replace(state.replaceText);
    // Only selects the next match for the user to see. Its result is ignored, since true here
    // means that a replacement was made.
    m_view->findNext();
    return true;
}

// Replaces from the top of the text to its end, whatever direction is set, and returns the number
// of replacements. The search does not wrap and goes on behind each inserted text: replacing "a"
// with "aa" in "aba" gives "aabaa" and a count of 2.
int CodeViewSearch::replaceAll()
{
    if (state.findText.isEmpty())
        return 0;
    int count = 0;
    // Groups all replacements, so that a single undo takes them back together.
    m_view->beginUndoAction();
    bool found = m_view->findFirst(state.findText, state.regularExpression, state.matchCase, state.wholeWord,
                                   false, true, 0, 0, false, false, state.regularExpression);
    // An expression that matches nothing but a position would never move on.
    const int most = int(m_view->length()) + 1;
    while (found && count < most) {
        // Has to be read before the replacement, which changes the selection.
        const bool empty = !m_view->hasSelectedText();
        m_view->replace(state.replaceText);
        ++count;
        if (empty)
            break;
        found = m_view->findNext();
    }
    m_view->endUndoAction();
    return count;
}

// Repeats whatever the last dialog button did in this editor, by the value that storeIntoView left
// in state.last. Before any dialog search it does nothing and returns false.
bool CodeViewSearch::continueLast()
{
    switch (state.last) {
    case CodeSearch::Last::None:
        return false;
    case CodeSearch::Last::Find:
        return findNext();
    case CodeSearch::Last::Replace:
        return replaceNext();
    }
    return false;
}

// ---------------------------------------------------------------- dialogs

TEditFindDialog::TEditFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditFindDialog"));
    setWindowTitle(tr("Find"));
    m_find = named<QLineEdit>("edFind", this);
    m_matchCase = named<QCheckBox>("chkMatchCase", tr("Match case"), this);
    m_wholeWord = named<QCheckBox>("chkWholeWord", tr("Match whole word only"), this);
    m_regExp = named<QCheckBox>("chkRegExp", tr("Regular expression"), this);
    auto* direction = new QGroupBox(tr("Direction"), this);
    m_up = named<QRadioButton>("rbUp", tr("Up"), direction);
    m_down = named<QRadioButton>("rbDown", tr("Down"), direction);
    m_down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    m_findNext = named<QPushButton>("btnFindNext", tr("Find Next"), this);
    m_findNext->setDefault(true);
    m_cancel = named<QPushButton>("btnCancel", tr("Cancel"), this);
    m_status = named<QLabel>("lblStatus", this);

    auto* grid = new QGridLayout(this);
    auto* findLabel = new QLabel(tr("Find what:"), this);
    findLabel->setBuddy(m_find);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWord);
    options->addWidget(m_regExp);
    // Row 1 is left empty on purpose: the Replace dialog puts its own label and text box there.
    grid->addLayout(options, 2, 0, 1, 2);
    grid->addWidget(direction, 3, 0, 1, 2);
    grid->addWidget(m_status, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    // The name lets the Replace dialog find this column and add its buttons to it.
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 5, 1);

    connect(m_findNext, &QPushButton::clicked, this, &TEditFindDialog::btnFindNextClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // An edit makes the last result out of date, so the message is cleared, and an empty text
    // cannot be searched for.
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_findNext->setEnabled(!text.isEmpty());
        m_status->clear();
    });
}

void TEditFindDialog::setView(QsciScintilla* view)
{
    m_view = view;
}

QsciScintilla* TEditFindDialog::view() const
{
    return m_view;
}

// Fills the fields from the editor's stored state. It needs setView first; without an editor only
// the status line is cleared.
void TEditFindDialog::loadFromView()
{
    m_status->clear();
    if (!m_view)
        return;
    const CodeSearch& state = CodeViewSearch::of(m_view).state;
    // A selection within one line is what the user wants to find.
    const QString selected = m_view->selectedText();
    // With "bar" stored, a selected "foo" is offered as the text to find, but a selection over two
    // lines is passed over and "bar" appears.
    m_find->setText(!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) ? selected : state.findText);
    m_find->selectAll();
    // Set here as well, because textChanged is not emitted when the new text equals the old one.
    m_findNext->setEnabled(!m_find->text().isEmpty());
    m_matchCase->setChecked(state.matchCase);
    m_wholeWord->setChecked(state.wholeWord);
    m_regExp->setChecked(state.regularExpression);
    (state.backwards ? m_up : m_down)->setChecked(true);
}

// Writes the fields into the editor's state and returns its search object, or null with nothing
// stored when there is no editor or no text. The replacement text is not covered; the Replace
// dialog adds it afterwards.
CodeViewSearch* TEditFindDialog::storeIntoView(CodeSearch::Last last)
{
    if (!m_view || m_find->text().isEmpty())
        return nullptr;
    CodeViewSearch& search = CodeViewSearch::of(m_view);
    search.state.last = last;
    search.state.findText = m_find->text();
    search.state.matchCase = m_matchCase->isChecked();
    search.state.wholeWord = m_wholeWord->isChecked();
    search.state.regularExpression = m_regExp->isChecked();
    search.state.backwards = m_up->isChecked();
    return &search;
}

void TEditFindDialog::showFound(bool found)
{
    if (found)
        m_status->clear();
    else
        m_status->setText(tr("Cannot find \"%1\".").arg(m_find->text()));
}

void TEditFindDialog::btnFindNextClick()
{
    if (CodeViewSearch* search = storeIntoView(CodeSearch::Last::Find))
        showFound(search->findNext());
}

TEditReplaceDialog::TEditReplaceDialog(QWidget* parent) : TEditFindDialog(parent)
{
    setObjectName(QStringLiteral("EditReplaceDialog"));
    setWindowTitle(tr("Replace"));
    m_replace = named<QLineEdit>("edReplace", this);
    m_replaceButton = named<QPushButton>("btnReplace", tr("Replace"), this);
    m_replaceAll = named<QPushButton>("btnReplaceAll", tr("Replace All"), this);
    // The cast relies on the base constructor, which has already installed a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* replaceLabel = new QLabel(tr("Replace with:"), this);
    replaceLabel->setBuddy(m_replace);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    if (auto* buttons = findChild<QVBoxLayout*>(QStringLiteral("buttons"))) {
        // Inserted behind Find Next at index 0, which gives the order Find Next, Replace, Replace
        // All, Cancel.
        buttons->insertWidget(1, m_replaceButton);
        buttons->insertWidget(2, m_replaceAll);
    }
    connect(m_replaceButton, &QPushButton::clicked, this, &TEditReplaceDialog::btnReplaceClick);
    connect(m_replaceAll, &QPushButton::clicked, this, &TEditReplaceDialog::btnReplaceAllClick);
    const auto enable = [this] {
        m_replaceButton->setEnabled(!m_find->text().isEmpty());
        m_replaceAll->setEnabled(!m_find->text().isEmpty());
    };
    connect(m_find, &QLineEdit::textChanged, this, enable);
    // No change signal has come yet, so this first call sets the buttons to match the empty text
    // box.
    enable();
}

void TEditReplaceDialog::loadFromView()
{
    TEditFindDialog::loadFromView();
    if (m_view)
        m_replace->setText(CodeViewSearch::of(m_view).state.replaceText);
}

void TEditReplaceDialog::btnReplaceClick()
{
    if (CodeViewSearch* search = storeIntoView(CodeSearch::Last::Replace)) {
        // Must be set before replaceNext, which reads the replacement text from the state.
        search->state.replaceText = m_replace->text();
        showFound(search->replaceNext());
    }
}

void TEditReplaceDialog::btnReplaceAllClick()
{
    if (CodeViewSearch* search = storeIntoView(CodeSearch::Last::Replace)) {
        search->state.replaceText = m_replace->text();
        const int count = search->replaceAll();
        // Zero replacements are reported as "cannot find", like a failed search.
        if (count == 0)
            showFound(false);
        else
            m_status->setText(tr("%n occurrence(s) replaced.", nullptr, count));
    }
}

// ---------------------------------------------------------------- binding

EditSearchDialogs::EditSearchDialogs(QWidget* window, std::function<int(QDialog&)> runDialog)
    : QObject(window), m_find(new TEditFindDialog(window)), m_replace(new TEditReplaceDialog(window)),
      m_runDialog(std::move(runDialog))
{
}

void EditSearchDialogs::setDefaultView(QsciScintilla* view)
{
    m_default = view;
}

void EditSearchDialogs::bind(QsciScintilla* view)
{
    m_bound = view;
}

QsciScintilla* EditSearchDialogs::boundView() const
{
    // A bound editor takes priority; binding null returns to the default one.
    return m_bound ? m_bound.data() : m_default.data();
}

// The editor is set before the fields are loaded, because loading reads from it. With no editor at
// all, no dialog opens.
void EditSearchDialogs::find()
{
    QsciScintilla* view = boundView();
    if (!view)
        return;
    m_find->setView(view);
    m_find->loadFromView();
    m_runDialog(*m_find);
}

void EditSearchDialogs::replace()
{
    QsciScintilla* view = boundView();
    // A read-only editor can be searched through find, but the Replace dialog does not open for
    // it.
    if (!view || view->isReadOnly())
        return;
    m_replace->setView(view);
    m_replace->loadFromView();
    m_runDialog(*m_replace);
}

void EditSearchDialogs::findNext()
{
    if (QsciScintilla* view = boundView())
        CodeViewSearch::of(view).continueLast();
}

} // namespace tavrin
