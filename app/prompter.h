#pragma once
// Every question the program puts to the user goes through a Prompter, so that
// each command can run under a test without a person: the Qt implementation
// shows real dialogs, the scripted one (tests/support) answers from a queue.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace tavrin {

class TvyMessageBoxDlg;

// The kinds of message, in the order the message box numbers them.
enum class MsgKind
{
    Warning = 0,
    Error = 1,
    Information = 2,
    Confirmation = 3,
    Custom = 4
};

// Standard buttons; the values are the modal results the buttons return.
enum class DlgButton : int
{
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 12,
    Help = 100, // runs the help handler; never a result
};

// A set of buttons as bits; the order in which the box shows them is fixed
// (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help) whatever the order here.
class DlgButtons
{
public:
    DlgButtons() = default;
    DlgButtons(std::initializer_list<DlgButton> buttons);
    bool contains(DlgButton button) const { return m_bits & bit(button); }
    bool isEmpty() const { return m_bits == 0; }
    DlgButtons& operator|=(DlgButton button);
    // The buttons present, in the order of creation.
    QList<DlgButton> inCreationOrder() const;
    bool operator==(const DlgButtons& other) const = default;

private:
    static unsigned bit(DlgButton button);
    unsigned m_bits = 0;
};

// The order in which a message box creates its buttons.
const QList<DlgButton>& buttonCreationOrder();
QString buttonTitle(DlgButton button); // "&Yes", "OK", ...

struct MessageRequest
{
    QString caption; // empty: the application title
    QString text;
    MsgKind kind = MsgKind::Information;
    DlgButtons buttons{DlgButton::Ok};
    DlgButton defaultButton = DlgButton::None; // None: the first button
    QStringList buttonTitles;                  // replaces standard titles by creation index
    bool showAgainBox = false;                 // offers "Don't show again"
    bool showAgain = true;                     // the box starts unticked when true
    bool markup = false;                       // text is rich-text mark-up
    int width = 0;                             // the box's width; 0: as the text needs
};

struct MessageAnswer
{
    DlgButton button = DlgButton::Cancel;
    bool showAgain = true; // false when the user ticked "Don't show again"
};

struct FileDialogRequest
{
    QString title;
    QString folder;   // initial folder
    QString fileName; // proposed file name
    QString filter;   // "Caption (*.a *.b);;Other (*.c)"
    QString defaultSuffix;
};

class Prompter
{
public:
    virtual ~Prompter();

    virtual MessageAnswer message(const MessageRequest& request) = 0;
    // Empty optional: cancelled.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& label,
                                            const QString& initial) = 0;
    // Empty text: cancelled.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    virtual QString selectFolder(const QString& title, const QString& startFolder) = 0;

    // Conveniences over message().
    void error(const QString& text);
    void warning(const QString& text);
    void information(const QString& text);
    DlgButton ask(const QString& text, MsgKind kind, DlgButtons buttons,
                  DlgButton defaultButton = DlgButton::None);
};

// Shows real dialogs; the message boxes are the program's own message box.
class QtPrompter : public Prompter
{
public:
    explicit QtPrompter(QWidget* parent = nullptr);
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    // The program's one message box, whose settings every plain message uses;
    // without it (or for mark-up) a box of default settings serves.
    void setMessageBox(TvyMessageBoxDlg* box) { m_box = box; }

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<QString> inputBox(const QString& caption, const QString& label,
                                    const QString& initial) override;
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString selectFolder(const QString& title, const QString& startFolder) override;

private:
    QWidget* m_parent;
    TvyMessageBoxDlg* m_box = nullptr;
};

// A box of the kind with the text and an OK button.
void showMessage(Prompter& prompter, MsgKind kind, const QString& text);

} // namespace tavrin
