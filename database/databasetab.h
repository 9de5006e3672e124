#pragma once
// The controls of the Database tab and their layout per database kind. The tab
// itself knows nothing of the engine: DatabaseArea reads and fills it, checks
// it and runs its commands. Each control and layout item carries its name as
// its object name; a layout item is the row of one control with its caption.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrin {

class DropDownComboBox;

class DatabaseTab : public QWidget
{
    Q_OBJECT
public:
    explicit DatabaseTab(QWidget* parent = nullptr);

    QComboBox* cbDbType() const { return m_dbType; }
    DropDownComboBox* FileOpenEdit() const { return m_fileOpenEdit; }
    QToolButton* FileOpenEditButton() const { return m_fileOpenButton; }
    QLineEdit* edMappath() const { return m_mappath; }
    DropDownComboBox* cbDbServer() const { return m_dbServer; }
    QLineEdit* edDbPort() const { return m_dbPort; }
    DropDownComboBox* edDSN() const { return m_dsn; }
    QToolButton* BtnODBC() const { return m_odbcButton; }
    QLineEdit* edOracleServiceName() const { return m_oracleServiceName; }
    QLineEdit* edUID() const { return m_uid; }
    QLineEdit* edPWD() const { return m_pwd; }
    QCheckBox* chkURLConnect() const { return m_urlConnect; }
    DropDownComboBox* edConnectUrl() const { return m_connectUrl; }
    QPushButton* btnTestURL() const { return m_testUrl; }
    DropDownComboBox* cbDbName() const { return m_dbName; }
    DropDownComboBox* cbSchema() const { return m_schema; }
    QPushButton* btnConnectOptions() const { return m_connectOptions; }
    QLineEdit* edSslCaCert() const { return m_sslCaCert; }
    QLineEdit* edSslCert() const { return m_sslCert; }
    QLineEdit* edSslKey() const { return m_sslKey; }
    QLineEdit* edSslCipherList() const { return m_sslCipherList; }
    QComboBox* cbSslMode() const { return m_sslMode; }
    QCheckBox* chkDynamicLoad() const { return m_dynamicLoad; }
    QPushButton* BtnConnect() const { return m_connect; }

    // A layout item or group by name ("lciServer", "lcgConnectOptions", ...);
    // null for an unknown name.
    QWidget* layoutItem(const QString& name) const { return m_items.value(name); }
    // Whether the item is set to show (whatever the window's own visibility).
    bool itemShown(const QString& name) const;
    QString itemCaption(const QString& name) const;
    QStringList layoutItemNames() const { return m_items.keys(); }

    // The kinds of the kind box, first selected; an empty list leaves no kind.
    void setDatabaseKinds(const QStringList& kinds);
    QString selectedKind() const;
    // Selects the kind with this exact text; false (nothing selected) when it is not offered.
    bool selectKind(const QString& kind);

    // Lays the tab out for the selected kind; runs whenever the kind changes.
    // focusFirstEditor: the window is active, so the kind's first editor takes the focus.
    void cbDbTypeChange(bool focusFirstEditor);
    void chkURLConnectChange();
    void btnConnectOptionsClick();
    // The editor a user fills first for the selected kind; null without a kind.
    QWidget* firstEditor() const;

signals:
    // The kind box changed its selection (by the user or by code).
    void kindChanged();

private:
    QWidget* addItem(const QString& name, const QString& caption, QWidget* control,
                     QWidget* parent = nullptr);
    void setShown(const QString& name, bool shown);

    QComboBox* m_dbType;
    DropDownComboBox* m_fileOpenEdit;
    QToolButton* m_fileOpenButton;
    QLineEdit* m_mappath;
    DropDownComboBox* m_dbServer;
    QLineEdit* m_dbPort;
    DropDownComboBox* m_dsn;
    QToolButton* m_odbcButton;
    QLineEdit* m_oracleServiceName;
    QLineEdit* m_uid;
    QLineEdit* m_pwd;
    QCheckBox* m_urlConnect;
    DropDownComboBox* m_connectUrl;
    QPushButton* m_testUrl;
    DropDownComboBox* m_dbName;
    DropDownComboBox* m_schema;
    QPushButton* m_connectOptions;
    QGroupBox* m_connectOptionsGroup;
    QLineEdit* m_sslCaCert;
    QLineEdit* m_sslCert;
    QLineEdit* m_sslKey;
    QLineEdit* m_sslCipherList;
    QComboBox* m_sslMode;
    QCheckBox* m_dynamicLoad;
    QPushButton* m_connect;

    QHash<QString, QWidget*> m_items;
    QHash<QString, QLabel*> m_captions;
};

// Replaces the items of a combo box; an editable box keeps the text typed in it.
void replaceComboItems(QComboBox* box, const QStringList& items);

} // namespace tavrin
