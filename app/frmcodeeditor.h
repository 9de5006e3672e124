#pragma once
// The modal code editor: a piece of code or a text file on the "Code" page,
// and the project's global script and style-sheet lists on two pages the
// caller makes visible.

#include <QDialog>
#include <QStringConverter>

#include <functional>

class QAction;
class QsciScintilla;
class QTabWidget;

namespace tavrin {

class TMainForm;

enum class TpsLanguage
{
    psCSS,
    psVBScript,
    psPHP,
    psHTML,
    psJavaScript,
};

class TfrmCodeEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCodeEditor(TMainForm& form, QWidget* parent = nullptr);
    ~TfrmCodeEditor() override;

    void SetLanguage(TpsLanguage language);
    TpsLanguage Language() const { return m_language; }
    // True on OK; the text takes the edited text only on OK with a change.
    bool EditString(QString& text);
    // False for a blank name and for a missing file ("File does not exist.");
    // otherwise the file is edited and, on OK with a change, written back
    // whole (in its own encoding and line breaks) or not at all. True on OK.
    bool EditFile(const QString& fileName);
    bool Modified() const;

    QTabWidget* pcCodeEdit() const { return m_pages; }
    QsciScintilla* smEditor() const { return m_smEditor; }
    QsciScintilla* smScript() const { return m_smScript; }
    QsciScintilla* smStylesheet() const { return m_smStylesheet; }
    QAction* action(const QString& name) const;
    // The two list pages are shown only when the caller asks for them.
    void setListPagesVisible(bool visible);

    void FormShow();
    // Moves the cursor line by delta lines (kept within the text) or deletes it.
    static void MoveLine(QsciScintilla& editor, int delta);
    static void DeleteLine(QsciScintilla& editor);

    // What "Help" does (the program's help).
    std::function<void()> onHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    int runModal();

    TMainForm& m_form;
    TpsLanguage m_language = TpsLanguage::psHTML;
    QTabWidget* m_pages;
    QsciScintilla* m_smEditor;
    QsciScintilla* m_smScript;
    QsciScintilla* m_smStylesheet;
    QList<QAction*> m_actions;
};

// A text file as read for editing: its text and how to write it back.
struct TextFileForm
{
    QString text;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool byteOrderMark = false;
    bool crlf = false;
};
TextFileForm ReadTextFileForm(const QByteArray& bytes);
QByteArray WriteTextFileForm(const TextFileForm& form);

} // namespace tavrin
