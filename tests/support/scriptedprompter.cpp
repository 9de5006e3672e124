/*
 * Message boxes and text, file or folder dialogs draw their answers from one first-in, first-out
 * queue, so a test must queue them in the order the questions will come. A question looks only at
 * the head and takes it only if it is of the fitting type. A head of the other type stays and
 * holds back everything behind it.
 */
#include "scriptedprompter.h"

#include <stdexcept>

using tavrin::DlgButton;

void ScriptedPrompter::answerButton(DlgButton button, bool showAgain)
{
    m_answers.enqueue(ButtonAnswer{button, showAgain});
}

void ScriptedPrompter::answerText(const QString& text)
{
    // An empty text still counts as an answer here, unlike the empty optional that stands for
    // cancel.
    m_answers.enqueue(std::optional<QString>(text));
}

void ScriptedPrompter::answerCancel()
{
    m_answers.enqueue(std::optional<QString>());
}

QStringList ScriptedPrompter::messages() const
{
    QStringList texts;
    for (const Asked& question : m_asked)
        if (question.kind == Kind::Message)
            texts.append(question.message.text);
    return texts;
}

QStringList ScriptedPrompter::messages(tavrin::MsgKind kind) const
{
    QStringList texts;
    for (const Asked& question : m_asked)
        if (question.kind == Kind::Message && question.message.kind == kind)
            texts.append(question.message.text);
    return texts;
}

void ScriptedPrompter::clear()
{
    // Unused answers go too, so those meant for later steps must be queued after this call, for
    // example after startForm.
    m_answers.clear();
    m_asked.clear();
    m_unanswered = 0;
}

tavrin::MessageAnswer ScriptedPrompter::message(const tavrin::MessageRequest& request)
{
    Asked question;
    question.kind = Kind::Message;
    question.message = request;
    tavrin::MessageAnswer answer;
    answer.showAgain = request.showAgain;
    const QList<DlgButton> buttons = request.buttons.inCreationOrder();
    // With a text at the head, a two-button box leaves it there, takes the default and raises the
    // count by 1. A one-button box does use up a queued button.
    if (!m_answers.isEmpty() && std::holds_alternative<ButtonAnswer>(m_answers.head())) {
        const ButtonAnswer queued = std::get<ButtonAnswer>(m_answers.dequeue());
        // The throw comes after the dequeue and before the recording, so the answer is gone and
        // asked() lacks this box.
        if (!buttons.contains(queued.button))
            throw std::logic_error("scripted answer names a button the message box does not show");
        answer.button = queued.button;
        answer.showAgain = queued.showAgain;
    } else {
        if (buttons.size() > 1)
            ++m_unanswered;
        // Without a default button the first in creation order is taken, and Ok if the request has
        // none.
        answer.button = request.defaultButton != DlgButton::None
                            ? request.defaultButton
                            : (buttons.isEmpty() ? DlgButton::Ok : buttons.first());
    }
    question.answeredButton = answer.button;
    m_asked.append(question);
    return answer;
}

std::optional<QString> ScriptedPrompter::nextText()
{
    if (!m_answers.isEmpty() && std::holds_alternative<std::optional<QString>>(m_answers.head()))
        return std::get<std::optional<QString>>(m_answers.dequeue());
    // A queued cancel also returns nullopt, but only a missing or unfitting answer is counted.
    ++m_unanswered;
    return std::nullopt;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& caption, const QString& label,
                                                  const QString& initial)
{
    Asked question;
    question.kind = Kind::Input;
    question.caption = caption;
    question.label = label;
    question.initial = initial;
    m_asked.append(question);
    return nextText();
}

QString ScriptedPrompter::openFile(const tavrin::FileDialogRequest& request)
{
    Asked question;
    question.kind = Kind::OpenFile;
    question.file = request;
    m_asked.append(question);
    // Cancel and an empty text both reach the caller as an empty path.
    return nextText().value_or(QString());
}

QString ScriptedPrompter::saveFile(const tavrin::FileDialogRequest& request)
{
    Asked question;
    question.kind = Kind::SaveFile;
    question.file = request;
    m_asked.append(question);
    return nextText().value_or(QString());
}

QString ScriptedPrompter::selectFolder(const QString& title, const QString& startFolder)
{
    Asked question;
    question.kind = Kind::Folder;
    question.caption = title;
    question.initial = startFolder;
    m_asked.append(question);
    return nextText().value_or(QString());
}
