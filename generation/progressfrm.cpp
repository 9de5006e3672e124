/*
 * Shows the output of a generation and lets the user stop it or close the window. Received and
 * direct lines meet in AddMessageToConsole, where classifyConsoleLine decides whether a line moves
 * the bar, is printed or counts as an error. Appending a line processes pending events, so a click
 * or another message can be handled before the call returns. The cancel button reads the runner's
 * state and Aborted to choose between stopping and closing.
 */
#include "progressfrm.h"

#include "commandrunner.h"
#include "generationarea.h"
#include "mainform.h"
#include "platform/messagedelivery.h"
#include "windowstate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavrin {

TProgressForm::TProgressForm(TMainForm& form, CommandRunner& runner)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_form(form), m_runner(runner), m_receiver(new platform::MessageReceiver(this))
{
    setObjectName(QStringLiteral("ProgressForm"));
    setMinimumSize(600, 450);
    auto* layout = new QVBoxLayout(this);
    m_memo = new QTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QTextEdit::NoWrap);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->clear();
    ErrorFont.setForeground(QColor(255, 0, 0));     // clRed
    SuccessFont.setForeground(QColor(0, 128, 0));   // clGreen
    NormalFont.setForeground(QColor(0, 0, 0));      // clBlack
    WarningFont.setForeground(QColor(128, 128, 0)); // clOlive
    layout->addWidget(m_memo, 1);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_form.guarded([this] { btnCancelClick(); }); });
    connect(m_receiver, &platform::MessageReceiver::messageReceived, this,
            [this](const QString& text, bool isError) {
                // The text ends at a NUL, as a message block's would.
                const qsizetype nul = text.indexOf(QChar(0));
                // Text such as "done", a NUL and leftovers is shown as "done".
                AddMessageToConsole(nul < 0 ? text : text.left(nul),
                                    isError ? TFontType::ftError : TFontType::ftNormal);
            });
    restoreWindowState(m_form, *this, QString::fromLatin1(StateKey));
}

// The place is kept when the window closes; the window may outlive the settings store.
TProgressForm::~TProgressForm() = default;

qint64 TProgressForm::messageHandle() const
{
    return m_receiver->handle();
}

void TProgressForm::SetProgress(int APercent)
{
    // Out-of-range values are clamped, so 120 becomes 100 and -5 becomes 0. Only 100 reaches the
    // SetNoProgress call; 99 does not.
    const int percent = qBound(0, APercent, 100);
    m_bar->setValue(percent);
    if (percent > 99)
        m_form.generation().SetNoProgress();
}

void TProgressForm::AddMessageToConsole(const QString& AText, TFontType AFontType)
{
    const ConsoleLine line = classifyConsoleLine(AText, AFontType);
    // The bar is updated before the append test, so a line that carries only a percentage still
    // counts.
    if (line.percent)
        SetProgress(*line.percent);
    if (!line.append)
        return;
    // The flag stays set when later lines succeed; nothing in this class clears it.
    if (line.setsError)
        HasError = true;
    // A separate cursor writes at the end of the document, wherever the reader has clicked or
    // selected text.
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat& format = line.font == TFontType::ftError     ? ErrorFont
                                    : line.font == TFontType::ftSuccess ? SuccessFont
                                    : line.font == TFontType::ftWarning ? WarningFont
                                                                        : NormalFont;
    cursor.insertText(line.text + QLatin1Char('\n'), format);
    // Both lists grow together, so the same index gives a line and its colour.
    m_lines.append(line.text);
    m_fonts.append(line.font);
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
    // Keeps the window painted and the button usable during a run. It comes last because a nested
    // call may append another line, and the lists must already agree by then.
    QCoreApplication::processEvents();
}

void TProgressForm::AddMessageToConsole()
{
    if (ConsoleMessage.isEmpty())
        return;
    // The text is taken and cleared first, because the call below processes events. Clearing
    // afterwards could wipe a line stored in the meantime, or let a nested call print this one
    // twice.
    const QString text = ConsoleMessage;
    ConsoleMessage.clear();
    AddMessageToConsole(text, TFontType::ftNormal);
}

void TProgressForm::btnCancelClick()
{
    if (Aborted) {
        close();
        return;
    }
    // The messages below process events, so the disabled button keeps a second click from entering
    // this method again.
    m_cancel->setEnabled(false);
    if (m_form.state().fen)
        m_form.state().fen.setCancelled(true);
    if (m_runner.OneThreadIsRunning()) {
        // The child and its process group are ended; the runner's worker stops
        // forwarding and finishes on its own.
        if (m_runner.terminate())
            AddMessageToConsole(QStringLiteral("Generation aborted by user."), TFontType::ftError);
        else
            AddMessageToConsole(QStringLiteral("Failed to abort generation."), TFontType::ftError);
        m_cancel->setText(tr("Close"));
        m_cancel->setEnabled(true);
        // Set whether or not the runner could be ended, so the next click closes the window in
        // both cases.
        Aborted = true;
        return;
    }
    if (m_runner.Terminated()) {
        close();
        return;
    }
    // With no command running and the runner not terminated, the request is only recorded here and
    // the window stays open.
    Aborted = true;
}

void TProgressForm::saveState()
{
    saveWindowState(m_form, *this, QString::fromLatin1(StateKey));
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // The place is stored while the window is still visible. Accepting the event does not delete
    // the object, so its lines and flags can be read after closing.
    saveState();
    hide();
    event->accept();
}

void TProgressForm::keyPressEvent(QKeyEvent* event)
{
    // The window has no close box; Escape does not close it either.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavrin
