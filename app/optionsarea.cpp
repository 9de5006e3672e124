#include "optionsarea.h"

#include "mainform.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrin {

OptionsArea::OptionsArea(TMainForm& form) : MainFormArea(form)
{
    m_asp = new QWidget;
    m_asp->setObjectName(QStringLiteral("TabASP"));
    m_options = new QTabWidget(m_asp);
    m_options->setObjectName(QStringLiteral("pcOptions"));
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("TabASPGeneralOptions"));
    m_options->addTab(general, tr("General Options"));
    m_emailSettings = new QWidget;
    m_emailSettings->setObjectName(QStringLiteral("TabEmailSettings"));
    m_fromEmail = new QLineEdit(m_emailSettings);
    m_fromEmail->setObjectName(QStringLiteral("edFromEmail"));
    auto* emailLayout = new QFormLayout(m_emailSettings);
    emailLayout->addRow(tr("Sender email"), m_fromEmail);
    m_options->addTab(m_emailSettings, tr("Email Settings"));
    connect(m_fromEmail, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (this->form().state().hasFen())
            this->form().guarded([&] { this->form().state().fen.Project().setSecSenderEmail(text); });
    });
    auto* aspLayout = new QVBoxLayout(m_asp);
    aspLayout->setContentsMargins(0, 0, 0, 0);
    aspLayout->addWidget(m_options);

    m_html = new QWidget;
    m_html->setObjectName(QStringLiteral("TabHTML"));
    m_htmlPages = new QTabWidget(m_html);
    m_htmlPages->setObjectName(QStringLiteral("pcHTML"));
    auto* htmlGeneral = new QWidget;
    htmlGeneral->setObjectName(QStringLiteral("TabHTMLGeneral"));
    m_htmlPages->addTab(htmlGeneral, tr("General"));
    auto* htmlLayout = new QVBoxLayout(m_html);
    htmlLayout->setContentsMargins(0, 0, 0, 0);
    htmlLayout->addWidget(m_htmlPages);
}

void OptionsArea::TabASPShow()
{
    if (form().state().hasFen() && form().state().fen.Project())
        m_fromEmail->setText(form().state().fen.Project().SecSenderEmail());
}

void OptionsArea::RefreshPreview()
{
    if (!form().state().hasEngine())
        return;
    form().timer(QStringLiteral("Timer5"))->start();
}

} // namespace tavrin
