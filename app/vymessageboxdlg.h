#pragma once
// The program's own message box: caption, icon by message kind, message text
// (plain, formatted with arguments, or mark-up in a scrolling panel), a row of
// buttons with optional custom titles and an optional "Don't show again" box
// whose state the caller reads back.

#include "prompter.h"

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTextBrowser>
#include <QVariantList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavrin {

// Scrolling text panel for mark-up messages: word wrap, its own vertical
// scroll bar, read-only, steps of two pixels.
class TvyTextScrollPanel : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TvyTextScrollPanel(QWidget* parent = nullptr);
};

// The dialog one Execute builds; kept as a class of its own so that tests can
// inspect and drive it without running it modally.
class TvyMessageBoxForm : public QDialog
{
    Q_OBJECT
public:
    explicit TvyMessageBoxForm(QWidget* parent = nullptr);

    const QList<QPushButton*>& buttons() const { return m_buttons; }
    QPushButton* buttonFor(DlgButton kind) const;
    QCheckBox* showAgainCheck() const { return m_showAgainCheck; }
    QLabel* messageLabel() const { return m_messageLabel; }
    TvyTextScrollPanel* textPanel() const { return m_textPanel; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QPushButton* defaultButton() const { return m_default; }
    int contentWidth() const { return m_contentWidth; }

private:
    friend class TvyMessageBoxDlg;
    QList<QPushButton*> m_buttons;
    QList<DlgButton> m_kinds;
    QCheckBox* m_showAgainCheck = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    TvyTextScrollPanel* m_textPanel = nullptr;
    QPushButton* m_default = nullptr;
    int m_contentWidth = 0;
};

class TvyMessageBoxDlg : public QObject
{
    Q_OBJECT
public:
    explicit TvyMessageBoxDlg(QObject* owner = nullptr);

    // Properties with their defaults.
    QString CaptionTitle;
    QStringList ButtonTitles;
    QStringList Hints; // first for the message, then one per button
    bool ShowHints = false;
    DlgButtons Buttons{DlgButton::Ok};
    MsgKind DlgType = MsgKind::Custom;
    int BoxWidth = 0;
    int BoxHeight = 0;
    bool ShowAgain = true;
    bool ShowAgainBox = false;
    bool HTMLViewer = false;
    QFont MessageFont;
    QFont ButtonFont;
    int MessageSpacing = 5;
    std::function<void()> OnHelpClick;

    // Kind -1 takes DlgType; an empty set takes Buttons; defaultButton is the
    // 0-based index, in creation order, of the button that gets the focus.
    // Arguments format the text in plain mode only; a format error throws.
    int Execute(const QString& caption, const QString& messageTxt, const QVariantList& arguments,
                DlgButtons buttons, int kind, int defaultButton = 0);
    void ShowMessage(const QString& messageTxt);
    void ShowMessageFmt(const QString& msg, const QVariantList& arguments);
    int MessageDlg(const QString& msg, MsgKind type, DlgButtons buttons);
    // Windows-style flags: buttons in the low nibble, icon in 0xF0, default in 0xF00.
    int MessageBox(const QString& text, const QString& caption, unsigned flags = 0);
    int MessageBox(const QString& text, unsigned flags = 0);

    // Builds the dialog Execute would run, without running it.
    TvyMessageBoxForm* createForm(const QString& caption, const QString& messageTxt,
                                  const QVariantList& arguments, DlgButtons buttons, int kind,
                                  int defaultButton, QWidget* parent = nullptr);

    // Translates Windows message-box flags.
    static DlgButtons buttonsFromFlags(unsigned flags);
    static int defaultIndexFromFlags(unsigned flags);
    MsgKind kindFromFlags(unsigned flags) const;
};

} // namespace tavrin
