#pragma once
// A Prompter for tests: answers from a queue and records every question.
// A message box with a single button needs no queued answer; any other
// question that finds the queue empty is answered with its default (the
// default button, or cancel for inputs and file dialogs) and counted in
// unanswered(), so a test can tell that the command asked more than expected.

#include "app/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <variant>

class ScriptedPrompter : public tavrin::Prompter
{
public:
    enum class Kind
    {
        Message,
        Input,
        OpenFile,
        SaveFile,
        Folder
    };

    struct Asked
    {
        Kind kind = Kind::Message;
        tavrin::MessageRequest message; // Message
        QString caption;                // Input, Folder title
        QString label;                  // Input
        QString initial;                // Input text, Folder start
        tavrin::FileDialogRequest file; // OpenFile, SaveFile
        tavrin::DlgButton answeredButton = tavrin::DlgButton::None;
    };

    // Queues the answer to the next message box.
    void answerButton(tavrin::DlgButton button, bool showAgain = true);
    // Queues the answer to the next input box or file or folder dialog.
    void answerText(const QString& text);
    // Queues a cancel of the next input box or file or folder dialog.
    void answerCancel();

    const QList<Asked>& asked() const { return m_asked; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    // The message boxes of one kind.
    QStringList messages(tavrin::MsgKind kind) const;
    int unanswered() const { return m_unanswered; }
    int pending() const { return int(m_answers.size()); }
    void clear();

    tavrin::MessageAnswer message(const tavrin::MessageRequest& request) override;
    std::optional<QString> inputBox(const QString& caption, const QString& label,
                                    const QString& initial) override;
    QString openFile(const tavrin::FileDialogRequest& request) override;
    QString saveFile(const tavrin::FileDialogRequest& request) override;
    QString selectFolder(const QString& title, const QString& startFolder) override;

private:
    struct ButtonAnswer
    {
        tavrin::DlgButton button;
        bool showAgain;
    };
    using Answer = std::variant<ButtonAnswer, std::optional<QString>>;
    std::optional<QString> nextText();

    QQueue<Answer> m_answers;
    QList<Asked> m_asked;
    int m_unanswered = 0;
};
