#pragma once
// The main window's find and replace dialogs of the code views. They are bound
// to one view at a time (the code tab's built-in editor unless another view
// binds them), run modally and search or replace in the bound view. Each view
// remembers its last search, so find next continues a find with a find and a
// replace with a replace, and does nothing before either.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;

namespace tavrin {

// What a view remembers of its searches.
struct CodeSearch
{
    enum class Last
    {
        None,
        Find,
        Replace,
    };
    Last last = Last::None;
    QString findText;
    QString replaceText;
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool backwards = false;
};

// The searches of one view; they live with the view.
class CodeViewSearch : public QObject
{
    Q_OBJECT
public:
    static CodeViewSearch& of(QsciScintilla* view);
    CodeSearch state;

    // Selects the next match after the selection (before it when searching
    // backwards), wrapping around the text; false when there is none.
    bool findNext();
    // Replaces the match at the selection, or the next one, and selects the
    // match after it; false when nothing was replaced.
    bool replaceNext();
    // Replaces every match as one undo step; gives the number replaced.
    int replaceAll();
    // Find next: what the last action was, again; nothing before any search.
    bool continueLast();

private:
    explicit CodeViewSearch(QsciScintilla* view);
    bool findFrom(int line, int index, bool forward, bool wrap);
    QsciScintilla* m_view;
};

class TEditFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TEditFindDialog(QWidget* parent);

    void setView(QsciScintilla* view);
    QsciScintilla* view() const;
    // Fills the boxes from what the bound view remembers.
    void loadFromView();

    QLineEdit* edFind() const { return m_find; }
    QCheckBox* chkMatchCase() const { return m_matchCase; }
    QCheckBox* chkWholeWord() const { return m_wholeWord; }
    QCheckBox* chkRegExp() const { return m_regExp; }
    QRadioButton* rbUp() const { return m_up; }
    QRadioButton* rbDown() const { return m_down; }
    QPushButton* btnFindNext() const { return m_findNext; }
    QLabel* lblStatus() const { return m_status; }

    void btnFindNextClick();

protected:
    // The boxes into the view's memory, with the action they stand for.
    CodeViewSearch* storeIntoView(CodeSearch::Last last);
    void showFound(bool found);
    QLineEdit* m_find;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QCheckBox* m_regExp;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findNext;
    QPushButton* m_cancel;
    QLabel* m_status;
    QPointer<QsciScintilla> m_view;
};

class TEditReplaceDialog : public TEditFindDialog
{
    Q_OBJECT
public:
    explicit TEditReplaceDialog(QWidget* parent);

    void loadFromView();
    QLineEdit* edReplace() const { return m_replace; }
    QPushButton* btnReplace() const { return m_replaceButton; }
    QPushButton* btnReplaceAll() const { return m_replaceAll; }

    void btnReplaceClick();
    void btnReplaceAllClick();

private:
    QLineEdit* m_replace;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAll;
};

// The two dialogs of the window and the view they are bound to.
class EditSearchDialogs : public QObject
{
    Q_OBJECT
public:
    // runDialog runs a dialog modally (the window's seam, so tests answer it).
    EditSearchDialogs(QWidget* window, std::function<int(QDialog&)> runDialog);

    TEditFindDialog* EditFindDialog() const { return m_find; }
    TEditReplaceDialog* EditReplaceDialog() const { return m_replace; }

    // Binds both dialogs and find next to a view; nullptr binds the default view.
    void bind(QsciScintilla* view);
    void setDefaultView(QsciScintilla* view);
    QsciScintilla* boundView() const;

    // The commands on the bound view.
    void find();
    void replace();
    void findNext();

private:
    TEditFindDialog* m_find;
    TEditReplaceDialog* m_replace;
    QPointer<QsciScintilla> m_default;
    QPointer<QsciScintilla> m_bound;
    std::function<int(QDialog&)> m_runDialog;
};

} // namespace tavrin
