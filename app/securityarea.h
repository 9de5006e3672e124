#pragma once
// The security tab: how users of the generated site log in (a hard-coded administrator, a user
// table, or both, with auto-login), and its "Advanced" command, which runs the advanced security
// dialog over the project's user levels, user-ID fields and login options. The tab keeps nothing:
// it reads the project when shown and writes each change at once.

#include "mainformarea.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tavrin {

class DropDownComboBox;
class TfrmAdvSecu;
class TfrmUserLevel;

class SecurityArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit SecurityArea(TMainForm& form);
    ~SecurityArea() override;

    QWidget* TabSecurity() const { return m_tab; }
    QCheckBox* chkSecuHardCode() const { return m_chkHardCode; }
    QCheckBox* chkSecuUseTbl() const { return m_chkUseTbl; }
    QLineEdit* EditSecuUserName() const { return m_userName; }
    QLineEdit* EditSecuPwd() const { return m_password; }
    DropDownComboBox* cbSecuTbl() const { return m_table; }
    DropDownComboBox* cbSecuUserNameField() const { return m_userNameField; }
    DropDownComboBox* cbSecuPasswordField() const { return m_passwordField; }
    QPushButton* btnUserLevel() const { return m_advanced; }
    QCheckBox* chkAutoLogin() const { return m_autoLogin; }
    // The user level name dialog, made once for the whole run.
    TfrmUserLevel& frmUserLevel() const { return *m_userLevelDialog; }

    // Handlers.
    void TabSecurityShow();
    void chkSecuClick(); // both check boxes
    void cbSecuTblPropertiesChange(const QString& text);
    void UpdateAdvancedButton();
    void cbSecuTblPropertiesInitPopup();
    void cbSecuFieldPropertiesInitPopup(DropDownComboBox* combo);
    // "Advanced": the advanced security dialog filled from the project and written back on OK.
    void btnUserLevelClick();
    // Sets FldRequired of the field when the table and field exist and it is not set yet.
    void SetFieldRequired(const QString& tableName, const QString& fieldName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasProject() const;
    void fillAdvancedDialog(TfrmAdvSecu& dialog);
    void writeAdvancedDialog(TfrmAdvSecu& dialog);
    void followUpWarnings();

    QWidget* m_tab;
    QCheckBox* m_chkHardCode;
    QCheckBox* m_chkUseTbl;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    DropDownComboBox* m_table;
    DropDownComboBox* m_userNameField;
    DropDownComboBox* m_passwordField;
    QPushButton* m_advanced;
    QCheckBox* m_autoLogin;
    TfrmUserLevel* m_userLevelDialog;
};

} // namespace tavrin
