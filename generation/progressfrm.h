#pragma once
// The progress window of a generation: a bar, a coloured read-only console and
// one button that cancels the run or closes the window. Lines come from the
// engine (through a message receiver whose handle the engine is given), from
// the command runner and from the run itself.

#include "consoleline.h"

#include <QStringList>
#include <QTextCharFormat>
#include <QWidget>

class QProgressBar;
class QPushButton;
class QTextEdit;

namespace platform {
class MessageReceiver;
}

namespace tavrin {

class CommandRunner;
class TMainForm;

class TProgressForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* StateKey = "ProgressForm";

    TProgressForm(TMainForm& form, CommandRunner& runner);
    ~TProgressForm() override;

    // The handle the engine sends its progress lines to.
    qint64 messageHandle() const;

    void SetProgress(int APercent);
    void AddMessageToConsole(const QString& AText, TFontType AFontType);
    // The runner's line waiting in ConsoleMessage, as a normal line.
    void AddMessageToConsole();
    void btnCancelClick();

    QProgressBar* ProgressBar1() const { return m_bar; }
    QTextEdit* Memo1() const { return m_memo; }
    QPushButton* btnCancel() const { return m_cancel; }
    // The lines shown, as appended, with their colours.
    const QStringList& lines() const { return m_lines; }
    const QList<TFontType>& lineFonts() const { return m_fonts; }

    // The colours of the four kinds of line.
    QTextCharFormat ErrorFont;
    QTextCharFormat SuccessFont;
    QTextCharFormat NormalFont;
    QTextCharFormat WarningFont;
    QString ConsoleMessage;
    bool HasError = false;
    bool Aborted = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void saveState();

    TMainForm& m_form;
    CommandRunner& m_runner;
    platform::MessageReceiver* m_receiver;
    QProgressBar* m_bar;
    QTextEdit* m_memo;
    QPushButton* m_cancel;
    QStringList m_lines;
    QList<TFontType> m_fonts;
};

} // namespace tavrin
