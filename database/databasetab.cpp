/*
 * Builds the form for the connection settings and shows the rows that fit the selected database
 * type. addItem wraps each control in a named row and records it in m_items and m_captions, and
 * the rest of the class shows, hides and relabels rows through those names. A change of type only
 * emits kindChanged; cbDbTypeChange is the call that then brings the rows in line, and it must run
 * after the selection is made. The URL check box and the options button refine what the type
 * allows.
 */
#include "databasetab.h"

#include "dbkinds.h"
#include "dropdowncombobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrin {

namespace {

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// NoInsert keeps typed text out of the drop-down list when Enter is pressed; the list holds only
// what code puts there.
DropDownComboBox* editableBox(const QString& name, QWidget* parent)
{
    auto* box = new DropDownComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QToolButton* fileButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    return button;
}

// An editor with its button on one row.
QWidget* withButton(QWidget* editor, QToolButton* button)
{
    // The row has no parent yet; addItem gives it one when the row is passed in as its control.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    editor->setParent(row);
    button->setParent(row);
    layout->addWidget(editor, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

// Swaps the list without losing what the user typed. Filling an empty box makes Qt select the
// first item and overwrite the edit text, so the text is saved first, the selection is cleared and
// the text put back: "shop" stays even if the new list lacks it. A box that cannot be edited ends
// on its first item. The box's own signals are blocked meanwhile.
void replaceComboItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

// Rows appear in the order they are added here. Only the options group starts hidden; the rows for
// all types are present until cbDbTypeChange is first called.
DatabaseTab::DatabaseTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabDatabase"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("lcDataSource"));

    m_dbType = new QComboBox(this);
    m_dbType->setObjectName(QStringLiteral("cbDbType"));
    m_dbType->setEditable(false);
    layout->addWidget(addItem(QStringLiteral("lciDbType"), tr("Database type"), m_dbType));

    m_fileOpenEdit = editableBox(QStringLiteral("FileOpenEdit"), this);
    m_fileOpenButton = fileButton(QStringLiteral("FileOpenEditButton"), this);
    // The member keeps pointing at the editor itself, while the row holds the wrapper with editor
    // and button.
    layout->addWidget(addItem(QStringLiteral("lciDbFile"), tr("Database file"),
                              withButton(m_fileOpenEdit, m_fileOpenButton)));

    auto* dbPathGroup = new QWidget(this);
    dbPathGroup->setObjectName(QStringLiteral("lcgDbPath"));
    // Groups and the hint label are not made by addItem, so they are entered by hand; otherwise
    // setShown and itemShown would not find them.
    m_items.insert(dbPathGroup->objectName(), dbPathGroup);
    auto* dbPathLayout = new QHBoxLayout(dbPathGroup);
    dbPathLayout->setContentsMargins(0, 0, 0, 0);
    m_mappath = lineEdit(QStringLiteral("edMappath"), this);
    m_mappath->setMouseTracking(true);
    dbPathLayout->addWidget(addItem(QStringLiteral("lciDbPath"), tr("Database path"), m_mappath, dbPathGroup),
                            1);
    auto* hint = new QLabel(tr("(relative to application root)"), dbPathGroup);
    hint->setObjectName(QStringLiteral("lciDbPathHint"));
    m_items.insert(hint->objectName(), hint);
    dbPathLayout->addWidget(hint);
    layout->addWidget(dbPathGroup);

    m_dbServer = editableBox(QStringLiteral("cbDbServer"), this);
    layout->addWidget(addItem(QStringLiteral("lciServer"), tr("Server"), m_dbServer));
    m_dbPort = lineEdit(QStringLiteral("edDbPort"), this);
    layout->addWidget(addItem(QStringLiteral("lciPort"), tr("Port (if not default)"), m_dbPort));

    m_dsn = editableBox(QStringLiteral("edDSN"), this);
    m_odbcButton = fileButton(QStringLiteral("BtnODBC"), this);
    m_odbcButton->setToolTip(tr("ODBC data sources"));
    layout->addWidget(addItem(QStringLiteral("lciDSN"), tr("System DSN"), withButton(m_dsn, m_odbcButton)));

    m_oracleServiceName = lineEdit(QStringLiteral("edOracleServiceName"), this);
    layout->addWidget(addItem(QStringLiteral("lciOracleServiceName"), tr("TNS name"), m_oracleServiceName));

    m_uid = lineEdit(QStringLiteral("edUID"), this);
    layout->addWidget(addItem(QStringLiteral("lciUserId"), tr("Username"), m_uid));
    m_pwd = lineEdit(QStringLiteral("edPWD"), this);
    m_pwd->setEchoMode(QLineEdit::Password);
    layout->addWidget(addItem(QStringLiteral("lciPassword"), tr("Password"), m_pwd));

    m_urlConnect = new QCheckBox(tr("URL"), this);
    m_urlConnect->setObjectName(QStringLiteral("chkURLConnect"));
    layout->addWidget(addItem(QStringLiteral("lciConnectMethod"), tr("Connection method"), m_urlConnect));

    auto* urlGroup = new QWidget(this);
    urlGroup->setObjectName(QStringLiteral("lcgPHPURLConnect"));
    m_items.insert(urlGroup->objectName(), urlGroup);
    auto* urlLayout = new QHBoxLayout(urlGroup);
    urlLayout->setContentsMargins(0, 0, 0, 0);
    m_connectUrl = editableBox(QStringLiteral("edConnectUrl"), this);
    urlLayout->addWidget(addItem(QStringLiteral("lciPHPDbURL"), tr("URL"), m_connectUrl, urlGroup), 1);
    m_testUrl = new QPushButton(tr("Test"), this);
    m_testUrl->setObjectName(QStringLiteral("btnTestURL"));
    urlLayout->addWidget(addItem(QStringLiteral("lciConnectTestUrl"), tr("Test URL"), m_testUrl, urlGroup));
    // The button already says what it does, so its caption is hidden, but the text stays available
    // through itemCaption.
    m_captions.value(QStringLiteral("lciConnectTestUrl"))->hide();
    layout->addWidget(urlGroup);

    m_dbName = editableBox(QStringLiteral("cbDbName"), this);
    layout->addWidget(addItem(QStringLiteral("lciDbName"), tr("Database"), m_dbName));
    m_schema = editableBox(QStringLiteral("cbSchema"), this);
    layout->addWidget(addItem(QStringLiteral("lciSchema"), tr("Schema"), m_schema));

    m_connectOptions = new QPushButton(tr("Connection options"), this);
    m_connectOptions->setObjectName(QStringLiteral("btnConnectOptions"));
    layout->addWidget(addItem(QStringLiteral("lciConnectOptions"), QString(), m_connectOptions));

    m_connectOptionsGroup = new QGroupBox(tr("Connection options"), this);
    m_connectOptionsGroup->setObjectName(QStringLiteral("lcgConnectOptions"));
    m_items.insert(m_connectOptionsGroup->objectName(), m_connectOptionsGroup);
    auto* optionsLayout = new QVBoxLayout(m_connectOptionsGroup);
    m_sslCaCert = lineEdit(QStringLiteral("edSslCaCert"), this);
    m_sslCert = lineEdit(QStringLiteral("edSslCert"), this);
    m_sslKey = lineEdit(QStringLiteral("edSslKey"), this);
    m_sslCipherList = lineEdit(QStringLiteral("edSslCipherList"), this);
    m_sslMode = new QComboBox(this);
    m_sslMode->setObjectName(QStringLiteral("cbSslMode"));
    m_sslMode->setEditable(false);
    // The button's name comes from its editor, as in "edSslCaCertButton", so the editor must have
    // its object name before this is called.
    const auto fileItem = [this](QLineEdit* editor) {
        QToolButton* button = fileButton(editor->objectName() + QStringLiteral("Button"), this);
        return withButton(editor, button);
    };
    optionsLayout->addWidget(addItem(QStringLiteral("lciSslCaCert"), tr("CA certificate file"),
                                     fileItem(m_sslCaCert), m_connectOptionsGroup));
    optionsLayout->addWidget(addItem(QStringLiteral("lciSslCert"), tr("Certificate file"),
                                     fileItem(m_sslCert), m_connectOptionsGroup));
    optionsLayout->addWidget(
        addItem(QStringLiteral("lciSslKey"), tr("Key file"), fileItem(m_sslKey), m_connectOptionsGroup));
    optionsLayout->addWidget(
        addItem(QStringLiteral("lciSslCipherList"), tr("Ciphers"), m_sslCipherList, m_connectOptionsGroup));
    optionsLayout->addWidget(
        addItem(QStringLiteral("lciSslMode"), tr("Mode"), m_sslMode, m_connectOptionsGroup));
    m_connectOptionsGroup->hide();
    layout->addWidget(m_connectOptionsGroup);

    m_dynamicLoad = new QCheckBox(tr("Load tables dynamically"), this);
    m_dynamicLoad->setObjectName(QStringLiteral("chkDynamicLoad"));
    layout->addWidget(addItem(QStringLiteral("lciLoadTable"), QString(), m_dynamicLoad));

    m_connect = new QPushButton(tr("Connect"), this);
    m_connect->setObjectName(QStringLiteral("BtnConnect"));
    layout->addWidget(addItem(QStringLiteral("lciBtnConnect"), QString(), m_connect));
    // The stretch takes the spare height, so the rows stay together at the top when some are
    // hidden.
    layout->addStretch(1);

    connect(m_dbType, &QComboBox::currentIndexChanged, this, [this] { emit kindChanged(); });
    // toggled also fires when code changes the check box, so the URL rows follow loaded settings
    // as well as clicks.
    connect(m_urlConnect, &QCheckBox::toggled, this, [this] { chkURLConnectChange(); });
    connect(m_connectOptions, &QPushButton::clicked, this, [this] { btnConnectOptionsClick(); });
}

// Without a parent the row belongs to the tab itself. The caller still has to put the returned row
// into a layout. Names must be unique, since a second row of the same name would replace the first
// in both maps.
QWidget* DatabaseTab::addItem(const QString& name, const QString& caption, QWidget* control, QWidget* parent)
{
    auto* item = new QWidget(parent ? parent : this);
    item->setObjectName(name);
    auto* layout = new QVBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, item);
    label->setObjectName(name + QStringLiteral("Caption"));
    // An empty caption takes no space, yet its label is still created and recorded, so every row
    // made here has an entry in m_captions.
    label->setVisible(!caption.isEmpty());
    label->setBuddy(control);
    layout->addWidget(label);
    control->setParent(item);
    layout->addWidget(control);
    m_items.insert(name, item);
    m_captions.insert(name, label);
    return item;
}

bool DatabaseTab::itemShown(const QString& name) const
{
    const QWidget* item = m_items.value(name);
    // isHidden looks at the row's own flag. isVisible would be false for every row while the
    // window is not on screen. A row inside a hidden group can therefore still count as shown.
    return item && !item->isHidden();
}

QString DatabaseTab::itemCaption(const QString& name) const
{
    const QLabel* label = m_captions.value(name);
    return label ? label->text() : QString();
}

void DatabaseTab::setShown(const QString& name, bool shown)
{
    // A name that is not recorded is ignored.
    if (QWidget* item = m_items.value(name))
        item->setHidden(!shown);
}

void DatabaseTab::setDatabaseKinds(const QStringList& kinds)
{
    {
        // Clearing, filling and selecting could each report a change, so the box is silenced and
        // one kindChanged is sent afterwards, even when the same type ends up selected.
        const QSignalBlocker blocker(m_dbType);
        m_dbType->clear();
        m_dbType->addItems(kinds);
        m_dbType->setCurrentIndex(kinds.isEmpty() ? -1 : 0);
    }
    emit kindChanged();
}

QString DatabaseTab::selectedKind() const
{
    return m_dbType->currentIndex() < 0 ? QString() : m_dbType->currentText();
}

// Selects a type by its exact, case-sensitive text. An unknown one gives index -1, which clears
// the selection and returns false. kindChanged is sent during the call if the index really
// changes; if the type is already selected, nothing is sent.
bool DatabaseTab::selectKind(const QString& kind)
{
    const int index = m_dbType->findText(kind, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == m_dbType->currentIndex())
        return index >= 0;
    m_dbType->setCurrentIndex(index);
    return index >= 0;
}

// Sets the rows from the selected type. With nothing selected all the flags are false, so the
// server, file and DSN rows are hidden, but user and password remain because only SQLite hides
// them.
void DatabaseTab::cbDbTypeChange(bool focusFirstEditor)
{
    const QString kind = selectedKind();
    const bool mssql = kind == dbkind::MSSQL;
    const bool mysql = kind == dbkind::MySQL;
    const bool postgres = kind == dbkind::PostgreSQL;
    const bool oracle = kind == dbkind::Oracle;
    const bool sqlite = kind == dbkind::SQLite;
    const bool odbc = kind == dbkind::ODBC;
    const bool server = mssql || mysql || postgres;

    setShown(QStringLiteral("lciDbFile"), sqlite);
    setShown(QStringLiteral("lcgDbPath"), sqlite);
    setShown(QStringLiteral("lciServer"), server);
    setShown(QStringLiteral("lciPort"), server);
    setShown(QStringLiteral("lciDbName"), server);
    setShown(QStringLiteral("lciDSN"), odbc);
    setShown(QStringLiteral("lciOracleServiceName"), oracle);
    setShown(QStringLiteral("lciUserId"), !sqlite);
    setShown(QStringLiteral("lciPassword"), !sqlite);
    setShown(QStringLiteral("lciSchema"), mssql || postgres || oracle);
    setShown(QStringLiteral("lciConnectMethod"), mysql || postgres);
    setShown(QStringLiteral("lciConnectOptions"), mysql || postgres);
    // The options group is only ever closed here, not opened. A group the user opened stays open
    // when switching between MySQL and PostgreSQL.
    if (!mysql && !postgres)
        setShown(QStringLiteral("lcgConnectOptions"), false);

    // This reads whether lciConnectMethod is shown, so it has to come after that row was set
    // above.
    chkURLConnectChange();

    if (focusFirstEditor) {
        QWidget* editor = firstEditor();
        // isVisibleTo asks whether the editor would show once the window does, so focus can be
        // given before the window is on screen.
        if (editor && editor->isEnabled() && editor->isVisibleTo(window()))
            editor->setFocus();
    }

    if (mysql || postgres) {
        m_captions.value(QStringLiteral("lciSslCaCert"))->setText(tr("CA certificate file"));
        m_captions.value(QStringLiteral("lciSslCert"))->setText(tr("Certificate file"));
        m_captions.value(QStringLiteral("lciSslCipherList"))->setText(tr("Ciphers"));
        m_captions.value(QStringLiteral("lciSslMode"))->setText(tr("Mode"));
        // This sets the row's own flag and does not open the group around it.
        setShown(QStringLiteral("lciSslKey"), true);
        setShown(QStringLiteral("lciSslMode"), true);
        // The modes differ by type, so the list is rebuilt on every call and the first entry is
        // selected again: "None" for MySQL, "Disable" for PostgreSQL. A stored mode must be
        // selected after this call, or it is lost.
        m_sslMode->clear();
        if (mysql)
            m_sslMode->addItems({QStringLiteral("None"), QStringLiteral("Preferred"),
                                 QStringLiteral("Prefered"), QStringLiteral("Required"),
                                 QStringLiteral("VerifyCA"), QStringLiteral("VerifyFull")});
        else
            m_sslMode->addItems({QStringLiteral("Disable"), QStringLiteral("Allow"), QStringLiteral("Prefer"),
                                 QStringLiteral("Require"), QStringLiteral("VerifyCA"),
                                 QStringLiteral("VerifyFull")});
    }
}

void DatabaseTab::chkURLConnectChange()
{
    // The check mark alone is not enough. If it is set under MySQL and the type changes to Oracle,
    // the URL rows disappear but the mark stays, so they return with MySQL.
    const bool shown = itemShown(QStringLiteral("lciConnectMethod")) && m_urlConnect->isChecked();
    setShown(QStringLiteral("lciPHPDbURL"), shown);
    setShown(QStringLiteral("lcgPHPURLConnect"), shown);
}

void DatabaseTab::btnConnectOptionsClick()
{
    // Testing isHidden makes the toggle work even while the tab itself is not on screen.
    m_connectOptionsGroup->setHidden(!m_connectOptionsGroup->isHidden());
}

// Each editor returned must be in a row that cbDbTypeChange shows for the same type, or it will
// not get the focus. Other types, or none selected, give null, which the caller checks.
QWidget* DatabaseTab::firstEditor() const
{
    const QString kind = selectedKind();
    if (kind == dbkind::SQLite)
        return m_fileOpenEdit;
    if (kind == dbkind::MSSQL || kind == dbkind::MySQL || kind == dbkind::PostgreSQL)
        return m_dbServer;
    if (kind == dbkind::Oracle)
        return m_oracleServiceName;
    if (kind == dbkind::ODBC)
        return m_dsn;
    return nullptr;
}

} // namespace tavrin
