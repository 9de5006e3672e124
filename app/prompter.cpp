/*
 * Puts messages, questions and the choice of files, folders and text before the user. The Prompter
 * helpers pack their arguments into a MessageRequest and pass it to message(), which QtPrompter
 * answers with a TvyMessageBoxDlg form. Button sets are kept as bits whose places come from one
 * fixed list, and the same list gives the index of the default button. The calls run modally, and
 * a cancelled file, folder or text dialog comes back as an empty string or nullopt.
 */
#include "prompter.h"

#include "vymessageboxdlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

#include <memory>

namespace tavrin {

// A button's place here is its bit number in DlgButtons and decides its order in a message. A
// button that is not listed cannot be part of a set.
const QList<DlgButton>& buttonCreationOrder()
{
    static const QList<DlgButton> order{DlgButton::Yes,    DlgButton::No,    DlgButton::Ok,
                                        DlgButton::Cancel, DlgButton::Abort, DlgButton::Retry,
                                        DlgButton::Ignore, DlgButton::All,   DlgButton::Help};
    return order;
}

// The ampersand marks the access key. None has no title and gives an empty string.
QString buttonTitle(DlgButton button)
{
    switch (button) {
    case DlgButton::Yes:
        return QStringLiteral("&Yes");
    case DlgButton::No:
        return QStringLiteral("&No");
    case DlgButton::Ok:
        return QStringLiteral("OK");
    case DlgButton::Cancel:
        return QStringLiteral("Cancel");
    case DlgButton::Abort:
        return QStringLiteral("Abort");
    case DlgButton::Retry:
        return QStringLiteral("&Retry");
    case DlgButton::Ignore:
        return QStringLiteral("&Ignore");
    case DlgButton::All:
        return QStringLiteral("&All");
    case DlgButton::Help:
        return QStringLiteral("&Help");
    case DlgButton::None:
        break;
    }
    return {};
}

DlgButtons::DlgButtons(std::initializer_list<DlgButton> buttons)
{
    for (DlgButton button : buttons)
        *this |= button;
}

// Yes is at place 0 and gives 1, No gives 2, Ok 4 and Cancel 8. None is not in the list and gives
// 0, so adding it changes nothing.
unsigned DlgButtons::bit(DlgButton button)
{
    const qsizetype index = buttonCreationOrder().indexOf(button);
    return index < 0 ? 0u : (1u << index);
}

DlgButtons& DlgButtons::operator|=(DlgButton button)
{
    m_bits |= bit(button);
    return *this;
}

// The order in which a set was written is lost: both {Cancel, Ok} and {Ok, Cancel} give Ok,
// Cancel.
QList<DlgButton> DlgButtons::inCreationOrder() const
{
    QList<DlgButton> result;
    for (DlgButton button : buttonCreationOrder())
        if (contains(button))
            result.append(button);
    return result;
}

Prompter::~Prompter() = default;

void Prompter::error(const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MsgKind::Error;
    message(request);
}

void Prompter::warning(const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MsgKind::Warning;
    message(request);
}

void Prompter::information(const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MsgKind::Information;
    message(request);
}

DlgButton Prompter::ask(const QString& text, MsgKind kind, DlgButtons buttons, DlgButton defaultButton)
{
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return message(request).button;
}

QtPrompter::QtPrompter(QWidget* parent) : m_parent(parent) {}

MessageAnswer QtPrompter::message(const MessageRequest& request)
{
    TvyMessageBoxDlg temporary;
    // A request with markup gets a box of its own even when a shared one is set.
    TvyMessageBoxDlg& box = (m_box && !request.markup) ? *m_box : temporary;
    // The request's own choices apply to this message only.
    struct Restore
    {
        // The box reference must stay the first member, because the initialisers after it read
        // from it. The destructor also runs when an exception leaves the function, and the form,
        // created later, is destroyed before the values are put back.
        TvyMessageBoxDlg& box;
        QStringList titles = box.ButtonTitles;
        bool showAgainBox = box.ShowAgainBox;
        bool showAgain = box.ShowAgain;
        bool markup = box.HTMLViewer;
        int width = box.BoxWidth;
        ~Restore()
        {
            box.BoxWidth = width;
            box.ButtonTitles = titles;
            box.ShowAgainBox = showAgainBox;
            box.ShowAgain = showAgain;
            box.HTMLViewer = markup;
        }
    } restore{box};
    box.ButtonTitles = request.buttonTitles;
    box.ShowAgainBox = request.showAgainBox;
    box.ShowAgain = request.showAgain;
    box.HTMLViewer = request.markup;
    // A width of 0 or less keeps the box's own width.
    if (request.width > 0)
        box.BoxWidth = request.width;
    // The index counts only the buttons of this request: Cancel as default in {Ok, Cancel} gives
    // 1. Without a default it is the first button.
    const int defaultIndex = request.defaultButton == DlgButton::None
                                 ? 0
                                 : int(request.buttons.inCreationOrder().indexOf(request.defaultButton));
    std::unique_ptr<TvyMessageBoxForm> form(box.createForm(request.caption, request.text, {}, request.buttons,
                                                           int(request.kind), defaultIndex, m_parent));
    MessageAnswer answer;
    // The form must end with the value of the pressed button as its result code, since that number
    // is cast straight back.
    answer.button = DlgButton(form->exec());
    // Must be read before the function ends, when Restore puts the earlier value back.
    answer.showAgain = box.ShowAgain;
    return answer;
}

std::optional<QString> QtPrompter::inputBox(const QString& caption, const QString& label,
                                            const QString& initial)
{
    // Tells an empty text that was confirmed from a cancelled dialog; only the latter gives
    // nullopt.
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtPrompter::openFile(const FileDialogRequest& request)
{
    // A given file name is joined to the folder, so the dialog opens there with the name filled
    // in.
    return QFileDialog::getOpenFileName(
        m_parent, request.title,
        request.fileName.isEmpty() ? request.folder : QDir(request.folder).filePath(request.fileName),
        request.filter);
}

QString QtPrompter::saveFile(const FileDialogRequest& request)
{
    QFileDialog dialog(m_parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the commands ask their own question
    // Completes a name typed without a suffix.
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtPrompter::selectFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_parent, title, startFolder);
}

void showMessage(Prompter& prompter, MsgKind kind, const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    prompter.message(request);
}

} // namespace tavrin
