#include "securityarea.h"

#include "fieldsgridarea.h"
#include "mainform.h"

#include "database/dropdowncombobox.h"
#include "database/pane/databasepane.h"
#include "security/frmuserlevel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

namespace {

const QString HardCode = QStringLiteral("Hard Code");
const QString UseTable = QStringLiteral("Use Table");
const QString Both = QStringLiteral("Both");

DropDownComboBox* makeCombo(const char* name, QWidget* parent)
{
    auto* combo = new DropDownComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setMaxVisibleItems(12);
    return combo;
}

} // namespace

SecurityArea::SecurityArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabSecurity"));
    m_tab->installEventFilter(this);

    auto* hardGroup = new QGroupBox(m_tab);
    m_chkHardCode = new QCheckBox(tr("Administrator Login (Hard-coded)"), m_tab);
    m_chkHardCode->setObjectName(QStringLiteral("chkSecuHardCode"));
    m_userName = new QLineEdit(hardGroup);
    m_userName->setObjectName(QStringLiteral("EditSecuUserName"));
    m_password = new QLineEdit(hardGroup);
    m_password->setObjectName(QStringLiteral("EditSecuPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* hardForm = new QFormLayout(hardGroup);
    hardForm->addRow(tr("User Name "), m_userName);
    hardForm->addRow(tr("Password "), m_password);

    auto* tableGroup = new QGroupBox(m_tab);
    m_chkUseTbl = new QCheckBox(tr("Use Existing Table"), m_tab);
    m_chkUseTbl->setObjectName(QStringLiteral("chkSecuUseTbl"));
    m_table = makeCombo("cbSecuTbl", tableGroup);
    m_userNameField = makeCombo("cbSecuUserNameField", tableGroup);
    m_passwordField = makeCombo("cbSecuPasswordField", tableGroup);
    auto* tableForm = new QFormLayout(tableGroup);
    tableForm->addRow(tr("Table"), m_table);
    tableForm->addRow(tr("User Name Field "), m_userNameField);
    tableForm->addRow(tr("Password Field "), m_passwordField);

    m_advanced = new QPushButton(tr("Advanced"), m_tab);
    m_advanced->setObjectName(QStringLiteral("btnUserLevel"));
    m_advanced->setEnabled(false);
    m_autoLogin = new QCheckBox(tr("Remember me (Auto-login)"), m_tab);
    m_autoLogin->setObjectName(QStringLiteral("chkAutoLogin"));
    m_autoLogin->setEnabled(false);

    auto* layout = new QVBoxLayout(m_tab);
    layout->addWidget(m_chkHardCode);
    layout->addWidget(hardGroup);
    layout->addWidget(m_chkUseTbl);
    layout->addWidget(tableGroup);
    layout->addWidget(m_autoLogin);
    layout->addWidget(m_advanced, 0, Qt::AlignLeft);
    layout->addStretch(1);

    const auto project = [this] { return this->form().state().fen.Project(); };
    const auto guarded = [this](const std::function<void()>& body) { this->form().guarded(body); };
    for (QCheckBox* box : {m_chkHardCode, m_chkUseTbl})
        connect(box, &QCheckBox::clicked, this, [this, guarded] { guarded([this] { chkSecuClick(); }); });
    connect(m_autoLogin, &QCheckBox::toggled, this, [this, project, guarded](bool on) {
        if (hasProject())
            guarded([&] { project().setLoginOption(on ? QStringLiteral("AUTO") : QString()); });
    });
    connect(m_userName, &QLineEdit::textChanged, this, [this, project, guarded](const QString& text) {
        if (hasProject())
            guarded([&] { project().setSecLoginID(text); });
    });
    connect(m_password, &QLineEdit::textChanged, this, [this, project, guarded](const QString& text) {
        if (hasProject())
            guarded([&] { project().setSecPasswd(text); });
    });
    connect(m_table, &QComboBox::editTextChanged, this,
            [this, guarded](const QString& text) { guarded([&] { cbSecuTblPropertiesChange(text); }); });
    connect(m_userNameField, &QComboBox::editTextChanged, this,
            [this, project, guarded](const QString& text) {
                guarded([&] {
                    if (hasProject())
                        project().setSecLoginIDFld(text);
                    UpdateAdvancedButton();
                });
            });
    connect(m_passwordField, &QComboBox::editTextChanged, this,
            [this, project, guarded](const QString& text) {
                guarded([&] {
                    if (hasProject())
                        project().setSecPasswdFld(text);
                    UpdateAdvancedButton();
                });
            });
    m_table->setDropDownHandler([this] {
        cbSecuTblPropertiesInitPopup();
        return true;
    });
    for (DropDownComboBox* combo : {m_userNameField, m_passwordField})
        combo->setDropDownHandler([this, combo] {
            cbSecuFieldPropertiesInitPopup(combo);
            return true;
        });
    connect(m_advanced, &QPushButton::clicked, this,
            [this, guarded] { guarded([this] { btnUserLevelClick(); }); });

    // Made once for the run; every level command of the advanced dialog asks through it.
    m_userLevelDialog = new TfrmUserLevel(
        form.prompter(), [this](QDialog& dialog) { return this->form().runDialog(dialog); }, &form);
}

SecurityArea::~SecurityArea() = default;

bool SecurityArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tab && event->type() == QEvent::Show)
        form().guarded([this] { TabSecurityShow(); });
    return MainFormArea::eventFilter(watched, event);
}

bool SecurityArea::hasProject() const
{
    return form().state().hasFen() && bool(form().state().fen.Project());
}

void SecurityArea::TabSecurityShow()
{
    if (!hasProject())
        return;
    const auto project = form().state().fen.Project();
    const QString type = project.SecType();
    m_chkHardCode->setChecked(type == HardCode || type == Both);
    m_chkUseTbl->setChecked(type == UseTable || type == Both);
    chkSecuClick();
    m_userName->setText(project.SecLoginID());
    m_password->setText(project.SecPasswd());
    m_table->setEditText(project.SecTbl());
    m_userNameField->setEditText(project.SecLoginIDFld());
    m_passwordField->setEditText(project.SecPasswdFld());
    m_autoLogin->setChecked(project.LoginOption().contains(QStringLiteral("AUTO"), Qt::CaseInsensitive));
}

void SecurityArea::chkSecuClick()
{
    UpdateAdvancedButton();
    const bool hard = m_chkHardCode->isChecked();
    const bool table = m_chkUseTbl->isChecked();
    if (hasProject())
        form().state().fen.Project().setSecType(hard && table ? Both
                                                : hard        ? HardCode
                                                : table       ? UseTable
                                                              : QStringLiteral("None"));
    m_autoLogin->setEnabled(hard || table);
}

void SecurityArea::cbSecuTblPropertiesChange(const QString& text)
{
    if (hasProject()) {
        const auto project = form().state().fen.Project();
        if (text != project.SecTbl()) {
            m_userNameField->setEditText(QString());
            project.setSecLoginIDFld(QString());
            m_passwordField->setEditText(QString());
            project.setSecPasswdFld(QString());
            project.setSecTbl(text);
        }
    }
    UpdateAdvancedButton();
}

void SecurityArea::UpdateAdvancedButton()
{
    const bool table = m_chkUseTbl->isChecked() && !m_table->currentText().isEmpty() &&
                       !m_userNameField->currentText().isEmpty() && !m_passwordField->currentText().isEmpty();
    const bool hard =
        m_chkHardCode->isChecked() && !m_userName->text().isEmpty() && !m_password->text().isEmpty();
    m_advanced->setEnabled(table || hard);
}

void SecurityArea::cbSecuTblPropertiesInitPopup()
{
    if (!form().state().hasProject() && form().state().projectObjects.count() == 0)
        return;
    QStringList items{QString()};
    const QString loaded = DatabasePane::of(form()).LoadedTables(false);
    if (!loaded.isEmpty())
        items += loaded.split(QStringLiteral("\r\n"));
    const QString text = m_table->currentText();
    const QSignalBlocker block(m_table);
    m_table->clear();
    m_table->addItems(items);
    m_table->setEditText(text);
}

void SecurityArea::cbSecuFieldPropertiesInitPopup(DropDownComboBox* combo)
{
    const QString table = m_table->currentText();
    if (table.isEmpty())
        return;
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(form().fieldsGrid().GetFld(table, nullptr).names);
    combo->setEditText(text);
}

} // namespace tavrin
