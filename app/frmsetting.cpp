/*
 * Runs one grid-based settings dialog whose behaviour follows its window title: settingModeOf
 * turns the caption into a mode, which value changes, package searches and the checks on OK look
 * up afresh. A caller fills the grid from a definition, a language list, JSON or XML nodes, and
 * Execute then shows the dialog. The search pane exists only when an owner is given; typing in it
 * restarts a short timer, which ends in a row filter or in a registry request whose reply refills
 * the drop-down. Switching on setAllowAdd or setAllowReset clears the grid, so that comes before
 * loading rows. OK goes through FormCloseQuery, which lets the dialog close or shows a message and
 * keeps it open.
 */
#include "frmsetting.h"

#include "mainform.h"
#include "utilities.h"

#include "database/data/proxysettings.h"
#include "database/pane/databasepane.h"
#include "engine/secretkeys.h"
#include "formats/formaterror.h"
#include "formats/lang.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// Lets a TLocale travel inside a QVariant: addLocale stores one in a combo box item and
// ButtonClick takes it out again. The macro has to stand at global scope, outside the namespace,
// because it specialises a Qt template.
Q_DECLARE_METATYPE(tavrin::TLocale)

namespace tavrin {

using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

// The dialog that registered() hands out; it is not owned here. Registration sets and restores it,
// and the dialog's destructor clears it if it still points to that dialog.
TfrmSetting* registeredDialog = nullptr;

// Section of the settings store for the rows of "General" and for the right-to-left pattern; its
// key path also names the secret of the proxy password.
const QString generalSection = QStringLiteral("Settings\\General");
// The two fixed rows are looked up by these names at each use, so no row pointer is held across a
// clearing of the grid.
const QString sourceRowName = QStringLiteral("rSourceTable");
const QString targetRowName = QStringLiteral("rTargetTable");
// Starts one above Qt::UserRole because addItem stores its data argument under that role, and
// HttpGrabberDone puts the package data there.
constexpr int localeRole = Qt::UserRole + 1;
constexpr int packageRole = Qt::UserRole + 2;

bool startsWith(const QString& text, const char* prefix, Qt::CaseSensitivity sensitivity)
{
    return text.startsWith(QLatin1String(prefix), sensitivity);
}

// A drop-down of the given entries. An empty list is allowed; addFixedRows starts both table rows
// that way.
RowEditor fixedList(const QStringList& items)
{
    RowEditor editor;
    editor.kind = RowEditorKind::Combo;
    editor.items = items;
    return editor;
}

// The spelling has to match the entries of the True/False list that LoadFromFile builds, since the
// result is set as the value of such rows.
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// An OutputFolder of a custom file: a folder inside the site, never above or beside it.
bool isConfinedFolder(const QString& path)
{
    // A blank path passes, so the folder may be left empty.
    if (path.isEmpty())
        return true;
    // Matches a drive letter even without a slash after it, since "C:out" still names a place on
    // that drive.
    static const QRegularExpression drive(QStringLiteral(R"(^[A-Za-z]:)"));
    if (path.startsWith(u'/') || path.startsWith(u'\\') || drive.match(path).hasMatch())
        return false;
    // Splits at both kinds of slash and compares whole parts: "a\..\b" is refused, while
    // "v1..2/out" passes because no part is exactly "..".
    static const QRegularExpression separators(QStringLiteral(R"([\\/])"));
    for (const QString& part : path.split(separators))
        if (part == u"..")
            return false;
    return true;
}

} // namespace

// Returns the members of the outermost object in the order they are written, each with the raw
// text of its value; QJsonObject would sort them by name. {"b": 1, "a": [2, 3]} gives (b, 1) and
// then (a, [2, 3]), and a string value keeps its quotes. The text is not validated: LoadFromJson
// and loadLocaleRows parse it with QJsonDocument first.
QList<std::pair<QString, QString>> JsonMembers(const QString& json)
{
    QList<std::pair<QString, QString>> members;
    int depth = 0;
    int valueStart = -1;
    QString name;
    for (int i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (c == u'"') {
            // A string is passed over as a whole, so braces, commas and colons inside it do not
            // count as structure. A backslash also skips the character after it, which keeps an
            // escaped quote from ending the string early.
            const int start = i;
            for (++i; i < json.size() && json.at(i) != u'"'; ++i)
                if (json.at(i) == u'\\')
                    ++i;
            // Only a string directly in the outer object, with no value open, can be a member
            // name. A string that is itself a value arrives with valueStart set and is left alone.
            if (depth == 1 && valueStart < 0) {
                int next = i + 1;
                while (next < json.size() && json.at(next).isSpace())
                    ++next;
                if (next < json.size() && json.at(next) == u':') {
                    // Wrapping the quoted name in a one-element array lets the JSON parser resolve
                    // its escapes, so the name equals the key by which callers look it up in the
                    // QJsonObject.
                    const QJsonDocument key =
                        QJsonDocument::fromJson((u'[' + json.mid(start, i - start + 1) + u']').toUtf8());
                    name = key.array().at(0).toString();
                    valueStart = next + 1;
                    // Stops on the colon; the loop's own increment then moves to the first
                    // character of the value.
                    i = next;
                }
            }
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']' || (c == u',' && depth == 1)) {
            // The depth is tested before it is lowered: the "}" of the outer object closes the
            // last member at depth 1, while the end of a nested array or object is seen at depth 2
            // and closes nothing.
            if (depth == 1 && valueStart >= 0) {
                members.append({name, json.mid(valueStart, i - valueStart).trimmed()});
                valueStart = -1;
            }
            if (c != u',')
                --depth;
        }
    }
    return members;
}

// Whole captions are tried first, then prefixes, because some titles carry more text, such as
// "Calendar Report - " followed by the report's name. The captions here are untranslated literals,
// so changing a title elsewhere also changes the mode. An unknown caption gives Plain, for which
// OK makes no checks of its own.
SettingMode settingModeOf(const QString& caption)
{
    static const QHash<QString, SettingMode> exact{
        {QStringLiteral("Copy Table Settings"), SettingMode::CopyTableSettings},
        {QStringLiteral("Copy Field Settings"), SettingMode::CopyFieldSettings},
        {QStringLiteral("Languages"), SettingMode::Languages},
        {QStringLiteral("Custom File"), SettingMode::CustomFile},
        {QStringLiteral("Set Field Properties for Selected Fields"), SettingMode::SetFieldProperties},
        {QStringLiteral("Add Custom Field"), SettingMode::AddCustomField},
        {QStringLiteral("Edit Custom Field"), SettingMode::EditCustomField},
    };
    const auto found = exact.constFind(caption);
    if (found != exact.constEnd())
        return *found;
    if (startsWith(caption, "Calendar Report", Qt::CaseSensitive))
        return SettingMode::CalendarReport;
    if (startsWith(caption, "Locale", Qt::CaseInsensitive))
        return SettingMode::Locale;
    if (startsWith(caption, "npm", Qt::CaseInsensitive))
        return SettingMode::NpmPackages;
    if (startsWith(caption, "NuGet", Qt::CaseInsensitive))
        return SettingMode::NuGetPackages;
    return SettingMode::Plain;
}

// ---------------------------------------------------------------- set-up

TfrmSetting::TfrmSetting(TMainForm& form, QWidget* owner) : QDialog(owner ? owner : &form), m_form(form)
{
    setObjectName(QStringLiteral("frmSetting"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(534, 466);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splSetting"));
    m_splitter->setChildrenCollapsible(false);
    // Without an owner none of the search widgets is created. LoadFromFile, Timer1Timer and
    // switchMode can run in that case too and therefore test the pointer before using it.
    if (owner) {
        m_searchPane = new QWidget;
        m_searchPane->setObjectName(QStringLiteral("spSearch"));
        m_searchPane->setFixedHeight(29);
        m_searchLabel = new QLabel(tr("Search"), m_searchPane);
        m_search = new QComboBox(m_searchPane);
        m_search->setObjectName(QStringLiteral("edSearch"));
        m_search->setEditable(true);
        // Keeps Enter from adding the typed text as an item; the list should hold only locales or
        // search hits, whose item data is read later.
        m_search->setInsertPolicy(QComboBox::NoInsert);
        m_search->setMaxVisibleItems(10);
        m_button = new QPushButton(tr("Clear"), m_searchPane);
        m_button->setObjectName(QStringLiteral("Button"));
        m_button->setEnabled(false);
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press this one and
        // clear the search or add a package.
        m_button->setAutoDefault(false);
        auto* searchLayout = new QHBoxLayout(m_searchPane);
        searchLayout->setContentsMargins(2, 2, 2, 2);
        searchLayout->addWidget(m_searchLabel);
        searchLayout->addWidget(m_search, 1);
        searchLayout->addWidget(m_button);
        m_splitter->addWidget(m_searchPane);
        // textEdited reports typing only, not text set by code. HttpGrabberDone can therefore put
        // the typed text back without starting another search, while ButtonClick has to call
        // edSearchKeyUp itself.
        connect(m_search->lineEdit(), &QLineEdit::textEdited, this,
                [this] { m_form.guarded([this] { edSearchKeyUp(); }); });
        connect(m_search, &QComboBox::activated, this,
                [this] { m_form.guarded([this] { edSearchSelect(); }); });
        connect(m_button, &QPushButton::clicked, this, [this] { m_form.guarded([this] { ButtonClick(); }); });
    }
    auto* settingPane = new QWidget;
    settingPane->setObjectName(QStringLiteral("spSetting"));
    m_grid = new VerticalGrid(settingPane);
    m_grid->setObjectName(QStringLiteral("vgSetting"));
    m_grid->setHeaderWidth(250);
    // Is 1 while the rows carry check images and 0 otherwise; LoadFromFile sets it at its end and
    // valueChanged reads it.
    m_grid->setProperty("Tag", 0);
    const QStyle* style = this->style();
    // The images are told apart by position, so the empty third icon holds a place and keeps those
    // after it from moving up.
    m_grid->setImages({style->standardIcon(QStyle::SP_DialogCancelButton),
                       style->standardIcon(QStyle::SP_DialogApplyButton), QIcon(),
                       style->standardIcon(QStyle::SP_FileIcon), style->standardIcon(QStyle::SP_DirIcon),
                       style->standardIcon(QStyle::SP_MessageBoxInformation)});
    auto* settingLayout = new QVBoxLayout(settingPane);
    settingLayout->setContentsMargins(0, 0, 0, 0);
    settingLayout->addWidget(m_grid);
    m_splitter->addWidget(settingPane);

    m_buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttons->setObjectName(QStringLiteral("DlgButtons"));
    // OK goes to the dialog's own accept, which runs the checks first; Cancel goes straight to
    // reject and checks nothing.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TfrmSetting::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this,
            [this] { m_form.guarded([this] { HelpClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_buttons);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("SettingsPopupMenu"));
    // The action comes from the main form, and addAction does not take ownership of it. If the
    // form has no such command, the menu stays empty.
    if (QAction* remove = m_form.command(QStringLiteral("dxBarBtnDeleteSetting")))
        m_popup->addAction(remove);
    // Worked out at each opening, because focus and mode may have changed since the last one.
    // Deleting is offered only in add mode and on a setting row, not on a category.
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        const VerticalGridRow row = m_grid->focusedRow();
        for (QAction* action : m_popup->actions())
            action->setEnabled(m_allowAdd && row && !VerticalGrid::isCategory(row));
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area this signal gives its position relative to the viewport, so the mapping
    // starts there; starting from the grid's outer edge would shift the menu.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { m_popup->popup(m_grid->viewport()->mapToGlobal(position)); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // Each keystroke restarts the single-shot timer, so a burst of typing leads to one search, 200
    // ms after the last key.
    m_timer->setInterval(200);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { m_form.guarded([this] { Timer1Timer(); }); });

    m_http = new QNetworkAccessManager(this);
    m_http->setObjectName(QStringLiteral("HttpGrabber"));

    connect(m_grid, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* row) {
        // A failure while the check images follow an edit must not stop the edit.
        try {
            valueChanged(row);
        } catch (const std::exception&) {
        }
    });
    connect(m_grid, &VerticalGrid::headerImageClicked, this, &TfrmSetting::vgSettingHeaderClick);

    addFixedRows();
}

TfrmSetting::~TfrmSetting()
{
    if (m_reply) {
        // The order matters: abort emits finished at once, and a connection still in place would
        // run HttpGrabberDone on a dialog that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    // Override cursors are stacked for the whole application. One set by a search that never
    // reported back has to be taken off here, or the wait cursor would outlive the dialog.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    if (registeredDialog == this)
        registeredDialog = nullptr;
}

void TfrmSetting::addFixedRows()
{
    // The captions are translated but the names are not, and it is the names by which rSourceTable
    // and rTargetTable find the rows. The drop-downs start without entries.
    for (const auto& [name, caption] :
         {std::pair{sourceRowName, tr("Source table")}, std::pair{targetRowName, tr("Target table")}}) {
        widgets::RowEditor editor = fixedList({});
        editor.dropDownRows = 20;
        const VerticalGridRow row = m_grid->addRow(name, caption, editor);
        m_grid->setHeaderImage(row, settingImage::Table);
    }
}

// Searches the grid at each call, so it finds nothing once the row has been removed, as
// LoadFromFiles does for a language list.
VerticalGridRow TfrmSetting::rSourceTable() const
{
    return m_grid->findRow(sourceRowName);
}

VerticalGridRow TfrmSetting::rTargetTable() const
{
    return m_grid->findRow(targetRowName);
}

void TfrmSetting::clearRows()
{
    m_grid->clearRows();
}

namespace {

// Switching a mode on starts the grid afresh and gives the search box's button its task.
void switchMode(bool& flag, bool allow, VerticalGrid& grid, QPushButton* button, const QString& caption,
                bool enabled)
{
    // Switching off only lowers the flag: rows, button text and button state stay as they are.
    flag = allow;
    if (!allow)
        return;
    grid.clearRows();
    // Null in a dialog made without the search pane.
    if (button) {
        button->setText(caption);
        button->setEnabled(enabled);
    }
}

} // namespace

// The button can be used at once, since a package name may be typed without searching first.
void TfrmSetting::setAllowAdd(bool allow)
{
    switchMode(m_allowAdd, allow, *m_grid, m_button, tr("Add"), true);
}

// The button starts disabled; edSearchSelect enables it once a locale with a customized version is
// picked.
void TfrmSetting::setAllowReset(bool allow)
{
    switchMode(m_allowReset, allow, *m_grid, m_button, tr("Reset"), false);
}

bool TfrmSetting::Execute()
{
    m_grid->setFocus();
    return m_form.runDialog(*this) == QDialog::Accepted;
}

void TfrmSetting::HelpClick()
{
    m_form.OpenHelpFile(Help);
}

// Asked for anew at each use. The result can be null, so callers test it before reading the
// project.
ObjectTreeEngine* TfrmSetting::engine() const
{
    return DatabasePane::of(m_form).engine();
}

// The object's fields with an empty entry first (GetFld); only the empty entry without a loaded
// database or such an object.
QStringList TfrmSetting::fieldList(const QString& table) const
{
    // The list has at least this empty entry, which lets a drop-down be set back to nothing.
    // Callers that need real fields only skip it, as targetTableChanged does with mid(1).
    QStringList list{QString()};
    ObjectTreeEngine* fen = engine();
    if (table.isEmpty() || !fen || fen->DBCnt() <= 0 || !m_form.state().projectObjects.contains(table) ||
        !fen->tableExists(table))
        return list;
    return list + fen->fieldNames(table);
}

// ---------------------------------------------------------------- loading

void TfrmSetting::LoadFromFile(const QString& FileName, bool UseCheckbox)
{
    using namespace formats::settings;
    // The argument may be the XML itself or the name of a file: text that begins with "<?xml",
    // after blanks and in any letter case, is read directly. Reading comes before the clearing
    // below, so an exception thrown here leaves the present rows in place.
    const TXMLVysettingType definition =
        FileName.trimmed().startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive) ? Getvysetting(FileName)
                                                                                   : Loadvysetting(FileName);
    clearRows();
    if (m_search)
        m_search->clear();
    // Tells valueChanged that values now come from loading and not from the user, so it leaves the
    // check images alone. The guard lowers the flag on an exception too; otherwise later edits
    // would no longer tick their rows.
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    m_grid->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { m_grid->setUpdatesEnabled(true); });
    // Headings appear only when there are several sections; the rows of a single section are added
    // with a null category.
    const bool categories = definition.sections.size() > 1;
    for (const TXMLSectionType& section : definition.sections) {
        if (m_grid->findRow(section.name))
            continue;
        VerticalGridRow category = nullptr;
        if (categories) {
            // The heading's row name loses blanks and hyphens while its caption keeps them:
            // "Multi-page Forms" is named "MultipageForms".
            QString name = section.name;
            name.remove(u' ').remove(u'-');
            category = m_grid->addCategory(name, section.name);
        }
        for (const TXMLSettingType& setting : section.settings) {
            // Of two settings with the same id the first one wins, even across sections, since
            // findRow already finds it.
            if (setting.isHidden() || m_grid->findRow(setting.id))
                continue;
            RowEditor editor;
            int tag = settingTag::Other;
            const QString type = setting.type.toUpper();
            // A list of options takes precedence over the type: a BOOLEAN with options becomes a
            // drop-down of those and keeps the tag Other.
            if (!setting.options.isEmpty()) {
                editor = fixedList(CommaTextToList(setting.options));
            } else if (type == u"BOOLEAN") {
                tag = settingTag::Boolean;
                // With check images a Boolean needs a third state, "not chosen". The list can stay
                // without a value, which valueChanged shows as unchecked, and "False" remains a
                // choice of its own.
                editor = UseCheckbox ? fixedList({QStringLiteral("True"), QStringLiteral("False")})
                                     : RowEditor{RowEditorKind::CheckBox};
            } else if (type == u"INTEGER") {
                tag = settingTag::Integer;
                editor.kind = RowEditorKind::Spin;
                // Without a limit in the definition the editor keeps its default one. A fraction
                // is cut off: 2.5 becomes 2.
                if (const std::optional<double> minimum = setting.min.optionalDouble())
                    editor.minimum = int(*minimum);
                if (const std::optional<double> maximum = setting.max.optionalDouble())
                    editor.maximum = int(*maximum);
            } else if (type == u"FONT") {
                editor.kind = RowEditorKind::Font;
            } else if (type == u"MEMO") {
                editor.kind = RowEditorKind::Memo;
            } else {
                // Only rows that end up here, images and types not named above, take over the
                // read-only flag of the definition.
                if (type == u"IMAGE")
                    tag = settingTag::Image;
                editor.readOnly = setting.isReadOnly();
            }
            // Comes after the choice by type because it has to override it. Two of the ids are
            // masked in the General section only, GitPassword in any section.
            if ((section.name == u"General" &&
                 (setting.id == u"TeamEncryptionKey" || setting.id == u"ProxyPassword")) ||
                setting.id == u"GitPassword")
                editor.kind = RowEditorKind::Masked;
            const VerticalGridRow row = m_grid->addRow(setting.id, setting.name, editor, category);
            VerticalGrid::setTag(row, tag);
            // Has to come before setValueFor, but does not get ticked by it: m_loading is set, so
            // the row stays unchecked even when it receives a value.
            if (UseCheckbox)
                m_grid->setHeaderImage(row, settingImage::Unchecked);
            setValueFor(section.name, setting, row, UseCheckbox);
        }
    }
    m_grid->setProperty("Tag", UseCheckbox ? 1 : 0);
}

// Picks the starting value by section: General from the settings store, Project and Locale from
// the engine, Convert from the definition's default. For another section, and on each early
// return, the row is left without a value.
void TfrmSetting::setValueFor(const QString& section, const formats::settings::TXMLSettingType& setting,
                              VerticalGridRow row, bool useCheckbox)
{
    const QString type = setting.type.toUpper();
    const bool boolean = type == u"BOOLEAN";
    // A default of "False" or "0" reads as false in every mode.
    const auto defaultValue = [&]() -> QVariant {
        // An invalid QVariant, not an empty string, because valueChanged tells a chosen row from
        // an unchosen one by whether its value is valid.
        if (setting.value.isEmpty())
            return {};
        return boolean ? QVariant(boolText(TextToBool(setting.value))) : QVariant(setting.value);
    };
    if (section == u"General") {
        platform::SettingsStore& store = m_form.settings();
        if (type == u"INTEGER" || type == u"DOUBLE" || type == u"FLOAT") {
            // Never written means no value, whatever the definition's default.
            if (!store.valueExists(generalSection, setting.id))
                return;
            // Stored text that is not a number is passed over: "12a" makes the conversion fail and
            // the row stays empty instead of showing 0.
            bool ok = false;
            const QString text = store.readString(generalSection, setting.id);
            const QVariant number =
                type == u"INTEGER" ? QVariant(text.toInt(&ok)) : QVariant(text.toDouble(&ok));
            if (ok)
                m_grid->setValue(row, number);
            return;
        }
        // The key is looked up by the project's file name without its folder, so with no project
        // open there is nothing to look up.
        if (setting.id == u"TeamEncryptionKey") {
            const QString projectFile = m_form.state().projectFile;
            if (projectFile.isEmpty())
                return;
            QString key;
            try {
                key = qelvo::TeamKeys::read(platform::SecretStore::instance(), store.registry(),
                                            QFileInfo(projectFile).fileName());
            } catch (const platform::SecretStoreError&) {
                return; // an unreachable store shows no key rather than stopping the dialog
            }
            if (!key.isEmpty())
                m_grid->setValue(row, key);
            return;
        }
        if (setting.id == u"ProxyPassword") {
            // Kept in the secret store only, as the data module reads it.
            try {
                // The secret's name is derived from the key path of the section. Having no stored
                // password and being unable to reach the store look the same here: the row stays
                // empty.
                const QString secret = ProxyPasswordSecretName(store.keyPath(generalSection));
                if (const std::optional<QString> password = platform::SecretStore::instance().read(secret))
                    m_grid->setValue(row, *password);
            } catch (const platform::SecretStoreError&) {
            }
            return;
        }
        // The definition's default serves as the fallback of the read. Booleans are brought to
        // "True" or "False", whatever spelling was stored.
        const QString text = store.readString(generalSection, setting.id, setting.value);
        if (!text.isEmpty())
            m_grid->setValue(row, boolean ? boolText(TextToBool(text)) : text);
        return;
    }
    if (section == u"Project" || section == u"Locale") {
        // Without an engine the setting counts as unset, and the branches below treat it like an
        // empty project value.
        ObjectTreeEngine* fen = engine();
        const QString text = fen ? fen->GetV(setting.id).toString() : QString();
        if (boolean && !useCheckbox) {
            // The check box shows the project's value; an unset one is unticked.
            m_grid->setValue(row, boolText(TextToBool(text)));
        } else if (!text.isEmpty()) {
            m_grid->setValue(row, boolean ? boolText(TextToBool(text)) : text);
        } else {
            // An unset setting takes the definition's default, or no value where that is empty as
            // well.
            m_grid->setValue(row, defaultValue());
        }
        return;
    }
    if (section == u"Convert")
        m_grid->setValue(row, defaultValue());
}

// Adds one tick-box row for each language file that can be read, captioned with the language's own
// name and ticked according to Selected. FormCloseQuery later asks for at least one ticked row.
void TfrmSetting::LoadFromFiles(const QList<TLangProp>& files)
{
    Help = QStringLiteral("tools.html#lang");
    // The source and target rows belong to the copying and calendar dialogs, not to a language list.
    for (const VerticalGridRow fixed : {rSourceTable(), rTargetTable()})
        if (fixed)
            m_grid->removeRow(fixed);
    const QString folder = QDir(m_form.state().workingFolder).filePath(QStringLiteral("languages"));
    for (int i = 0; i < files.size(); ++i) {
        formats::lang::TXMLVylanguageType language;
        try {
            language = formats::lang::Loadvylanguage(QDir(folder).filePath(files.at(i).XmlFile));
        } catch (const formats::FormatError&) {
            // A skipped file still uses up its number, because the row name is the position in the
            // list: with three files and the second unreadable, the rows are "_0" and "_2".
            continue;
        }
        const VerticalGridRow row =
            m_grid->addRow(QStringLiteral("_%1").arg(i), language.name, RowEditor{RowEditorKind::CheckBox});
        m_grid->setHeaderImage(row, settingImage::Language);
        m_grid->setValue(row, boolText(files.at(i).Selected));
    }
}

// Adds the members below the rows already there, without clearing them. Blank text, invalid JSON
// and JSON that is not an object add nothing.
void TfrmSetting::LoadFromJson(const QString& Json)
{
    if (Json.trimmed().isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(Json.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    // The order and the raw text come from JsonMembers, the decoded strings from the parsed
    // object. A string is thus shown without quotes, while a number such as 1.50 keeps the way it
    // was written.
    for (const auto& [name, text] : JsonMembers(Json)) {
        const QJsonValue member = object.value(name);
        const VerticalGridRow row = m_grid->addRow(QString(), name);
        m_grid->setValue(row, member.isString() ? member.toString() : text);
    }
}

// Adds one row per node, named by its "id" and captioned by its "desc". With a TableName the row
// is a drop-down of that table's fields, otherwise a plain editor with the project's value.
// TargetRow, when given, becomes the parent of the new rows.
void TfrmSetting::LoadFromNodes(const QList<QDomElement>& NodeList, VerticalGridRow TargetRow)
{
    const QStringList fields = TableName.isEmpty() ? QStringList() : fieldList(TableName);
    // A calendar report keeps its source and target rows, since the rest of that mode works with
    // them.
    if (!startsWith(windowTitle(), "Calendar Report", Qt::CaseSensitive))
        clearRows();
    ObjectTreeEngine* fen = engine();
    for (const QDomElement& node : NodeList) {
        const QString name = node.attribute(QStringLiteral("id"));
        const VerticalGridRow row =
            m_grid->addRow(name, node.attribute(QStringLiteral("desc")),
                           TableName.isEmpty() ? RowEditor{} : fixedList(fields), TargetRow);
        m_grid->setHeaderImage(row, settingImage::Field);
        if (!TableName.isEmpty()) {
            // Rows under a target row get no stored value here; sourceTableChanged fills the
            // children of the target row by matching names.
            if (TargetRow || !fen)
                continue;
            // A mapping to a field the table no longer has shows empty; the caller's write on OK
            // clears it, so that Cancel leaves the project as it was.
            const QString stored = fen->GetV(name).toString();
            if (fields.contains(stored))
                m_grid->setValue(row, stored);
        } else if (fen) {
            // A setting the project does not hold stays an invalid value and does not turn into an
            // empty string.
            const QVariant stored = fen->GetV(name);
            m_grid->setValue(row, stored.isValid() ? QVariant(stored.toString()) : QVariant());
        }
    }
}

// Adds to the rows present, so both callers clear the grid first. The member name serves as row
// name and caption. Null gives a row without a value, arrays and objects appear as their JSON
// text, and text that is no object, such as an empty string, adds nothing.
void TfrmSetting::loadLocaleRows(const QString& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    // A number or a Boolean keeps an editor of its kind, so that OK writes it back as a number
    // rather than as text.
    for (const auto& [name, text] : JsonMembers(json)) {
        const QJsonValue member = object.value(name);
        RowEditor editor;
        QVariant value;
        if (member.isBool()) {
            editor.kind = RowEditorKind::CheckBox;
            value = boolText(member.toBool());
        } else if (member.isDouble()) {
            editor.kind = RowEditorKind::Float;
            value = member.toDouble();
        } else if (!member.isNull()) {
            value = member.isString() ? member.toString() : text;
        }
        const VerticalGridRow row = m_grid->addRow(name, name, editor);
        m_grid->setValue(row, value);
    }
}

// ---------------------------------------------------------------- modes

void TfrmSetting::valueChanged(VerticalGridRow row)
{
    // Lets the check image follow an edit: a valid value ticks the row and an invalid one unticks
    // it. Rows with another image, such as a field or table, are left alone.
    if (m_grid->property("Tag").toInt() == 1 && !m_loading) {
        const int image = VerticalGrid::headerImage(row);
        if (image == settingImage::Unchecked || image == settingImage::Checked)
            m_grid->setHeaderImage(row, VerticalGrid::value(row).isValid() ? settingImage::Checked
                                                                           : settingImage::Unchecked);
    }
    // Copy Table Settings also has the two table rows but nothing below them to rebuild, so only
    // these two modes react to a change of table.
    const SettingMode mode = settingModeOf(windowTitle());
    if (mode != SettingMode::CopyFieldSettings && mode != SettingMode::CalendarReport)
        return;
    if (row == rTargetTable())
        targetTableChanged();
    else if (row == rSourceTable())
        sourceTableChanged();
}

// In a calendar report the target row holds the report's name, and only the title follows it; the
// fixed prefix has to stay, since settingModeOf knows the mode by it. When copying fields, the
// rows below the target are rebuilt, one per field of the chosen table.
void TfrmSetting::targetTableChanged()
{
    const VerticalGridRow target = rTargetTable();
    const QString value = VerticalGrid::valueText(target);
    if (settingModeOf(windowTitle()) == SettingMode::CalendarReport) {
        setWindowTitle(QStringLiteral("Calendar Report - ") + value);
        return;
    }
    // Done before the test for an empty value, so clearing the target table also removes its field
    // rows.
    for (VerticalGridRow child : m_grid->childRows(target))
        m_grid->removeRow(child);
    if (value.isEmpty())
        return;
    for (const QString& field : fieldList(value).mid(1)) {
        const VerticalGridRow row = m_grid->addRow(QString(), field, {}, target);
        m_grid->setHeaderImage(row, settingImage::Field);
    }
    // The new rows have neither a list nor a value yet; this gives them both if a source table is
    // already chosen.
    sourceTableChanged();
}

// Gives each row below the target a drop-down of the source table's fields and preselects the one
// with the same name, ignoring letter case. Without a source table the rows stay as they are.
void TfrmSetting::sourceTableChanged()
{
    const QString source = VerticalGrid::valueText(rSourceTable());
    if (source.isEmpty())
        return;
    const QStringList fields = fieldList(source);
    const bool calendar = settingModeOf(windowTitle()) == SettingMode::CalendarReport;
    // Calendar rows are matched by what is left of their name: "CalendarStartDateField" becomes
    // "Start" and "CalendarTitleField" becomes "Title". "CalendarDateField" leaves nothing and
    // therefore matches no field, as empty entries are skipped below.
    static const QRegularExpression calendarAffixes(QStringLiteral("(^Calendar|(Date)?Field$)"));
    for (VerticalGridRow child : m_grid->childRows(rTargetTable())) {
        // Cleared before the new list is set, so a field of the previous source table does not
        // stay behind when nothing matches.
        m_grid->setValue(child, QVariant());
        m_grid->setEditor(child, fixedList(fields));
        QString wanted = calendar ? VerticalGrid::rowName(child) : VerticalGrid::caption(child);
        if (calendar)
            wanted.remove(calendarAffixes);
        for (const QString& field : fields) {
            if (!field.isEmpty() && field.compare(wanted, Qt::CaseInsensitive) == 0) {
                m_grid->setValue(child, field);
                break;
            }
        }
    }
}

// Ticks or unticks a row without touching its value. Only rows inside a category react; for a
// top-level row the parent is null.
void TfrmSetting::vgSettingHeaderClick(VerticalGridRow row)
{
    QTreeWidgetItem* parent = row->parent();
    if (!parent || !VerticalGrid::isCategory(parent))
        return;
    const int image = VerticalGrid::headerImage(row);
    if (image == settingImage::Unchecked)
        m_grid->setHeaderImage(row, settingImage::Checked);
    else if (image == settingImage::Checked)
        m_grid->setHeaderImage(row, settingImage::Unchecked);
}

// ---------------------------------------------------------------- search box

void TfrmSetting::edSearchKeyUp()
{
    // In the locale dialog the entry is picked from the list and edSearchSelect loads it, so
    // typing starts nothing.
    if (!startsWith(windowTitle(), "Locale", Qt::CaseInsensitive))
        m_timer->start();
}

// Decides what the typed text is for: in add mode it goes to the package registry, in reset mode
// nothing happens, and otherwise it filters the rows.
void TfrmSetting::Timer1Timer()
{
    m_timer->stop();
    if (!m_search)
        return;
    const QString text = m_search->currentText().trimmed();
    if (packagesearch::isPathText(text))
        return;
    if (m_allowAdd) {
        startPackageSearch(text);
        return;
    }
    if (m_allowReset)
        return;
    m_button->setEnabled(false);
    // Closed before filtering, because the row being edited may be one of those about to be
    // hidden.
    m_grid->closeInPlaceEditor();
    filterRows(text);
    m_button->setEnabled(true);
}

// Finds the text anywhere in the caption, ignoring letter case: "pass" keeps "Proxy Password"
// visible. Rows are only hidden, so their values stay, and an empty text shows them all again.
void TfrmSetting::filterRows(const QString& text)
{
    for (VerticalGridRow row : m_grid->editorRows())
        m_grid->setRowVisible(row, text.isEmpty() ||
                                       VerticalGrid::caption(row).contains(text, Qt::CaseInsensitive));
}

// The one button has three tasks: adding a package, resetting a locale to its default, or clearing
// the search text.
void TfrmSetting::ButtonClick()
{
    if (m_allowAdd || m_allowReset) {
        const QString text = m_search->currentText().trimmed();
        if (VerticalGridRow row = text.isEmpty() ? nullptr : m_grid->findRowByCaption(text);
            row && m_allowAdd) {
            // A package already in the grid is focused instead of added a second time. This works
            // because addPackage uses the package name as the caption.
            m_grid->focusRow(row);
            return;
        }
        if (m_allowAdd) {
            addPackage(text);
            return;
        }
        if (!startsWith(windowTitle(), "locale", Qt::CaseInsensitive) || m_search->currentIndex() < 0 ||
            text.isEmpty())
            return;
        const int index = m_search->currentIndex();
        TLocale entry = m_search->itemData(index, localeRole).value<TLocale>();
        clearRows();
        ObjectTreeEngine* fen = engine();
        // Asks for deletion only when the project holds a customized version; the item is changed
        // only if the deletion succeeds.
        if (fen && !fen->LoadLocale(text).isEmpty() && fen->DeleteLocale(text)) {
            entry.Json = entry.Default;
            entry.Customized = false;
            // The entry is a copy taken from the item's data, so the reset has to be written back.
            // Clearing the font role takes away the bold type that addLocale gave to a customized
            // locale.
            m_search->setItemData(index, QVariant::fromValue(entry), localeRole);
            m_search->setItemData(index, QVariant(), Qt::FontRole);
            m_button->setEnabled(false);
        }
        loadLocaleRows(entry.Default);
        return;
    }
    // Setting the text from code does not emit textEdited, so the timer is started by hand; when
    // it fires with empty text, all rows come back.
    m_search->setEditText(QString());
    edSearchKeyUp();
    m_grid->setFocus();
}

// Needs a dialog made with an owner, since it writes to the search box directly. The whole entry
// goes into the item's data because ButtonClick later needs its default text; bold type marks a
// customized locale.
void TfrmSetting::addLocale(const TLocale& entry)
{
    m_search->addItem(entry.Id);
    const int index = m_search->count() - 1;
    m_search->setItemData(index, QVariant::fromValue(entry), localeRole);
    if (entry.Customized) {
        QFont bold = m_search->font();
        bold.setBold(true);
        m_search->setItemData(index, bold, Qt::FontRole);
    }
}

void TfrmSetting::edSearchSelect()
{
    // In add mode, picking a package changes nothing in the grid until the button is pressed.
    if (!m_allowReset || m_search->currentIndex() < 0)
        return;
    clearRows();
    const QString id = m_search->currentText();
    ObjectTreeEngine* fen = engine();
    // The project's customized version takes precedence. Without one, the defaults come from the
    // file in the working folder, and the button stays disabled because there is nothing to reset.
    const QString customized = fen ? fen->LoadLocale(id) : QString();
    if (!customized.isEmpty()) {
        loadLocaleRows(customized);
        m_button->setEnabled(true);
    } else {
        QFile file(QDir(m_form.state().workingFolder).filePath(QStringLiteral("src/locales.json")));
        QString defaults;
        if (file.open(QIODevice::ReadOnly)) {
            // The file has one member per locale. JsonMembers returns that member's value as raw
            // JSON text, which loadLocaleRows can parse in turn.
            for (const auto& [name, text] : JsonMembers(QString::fromUtf8(file.readAll())))
                if (name == id)
                    defaults = text;
        }
        loadLocaleRows(defaults);
        m_button->setEnabled(false);
    }
    // Turns the grid round for languages written from right to left. With the default pattern
    // "he-IL" does so and "en-US" does not. A stored pattern that is not a valid expression counts
    // as no match.
    const QRegularExpression rtl(m_form.settings().readString(
        generalSection, QStringLiteral("RtlLanguagePattern"), QStringLiteral("^(ar|fa|he|iw|ug|ur)")));
    m_grid->setLayoutDirection(rtl.isValid() && rtl.match(id).hasMatch() ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------- package search

void TfrmSetting::startPackageSearch(const QString& text)
{
    const SettingMode mode = settingModeOf(windowTitle());
    if (mode != SettingMode::NpmPackages && mode != SettingMode::NuGetPackages)
        return;
    m_button->setEnabled(false);
    if (!m_form.IsInternetAvailable())
        return;
    // A newer search replaces the running one. The old reply is disconnected before abort, which
    // emits finished at once; otherwise HttpGrabberDone would run for it and end the wait state
    // while the new search is starting.
    if (m_reply) {
        QNetworkReply* previous = m_reply;
        m_reply = nullptr;
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
    }
    const PackageRegistry registry =
        mode == SettingMode::NpmPackages ? PackageRegistry::Npm : PackageRegistry::NuGet;
    QNetworkRequest request(
        packagesearch::requestUrl(registry, packagesearch::baseAddress(m_form.settings(), registry), text));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(packagesearch::UserAgent));
    // A stalled transfer ends with an error after 15 seconds, and finished still fires, so the
    // cursor and the button are restored.
    request.setTransferTimeout(15000);
    // Set once, however many searches replace one another: a replaced reply never reaches
    // HttpGrabberDone, so only one restore follows.
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    m_reply = m_http->get(request);
    // Kept on the reply so that the answer is read in the format of the registry it was asked
    // from.
    m_reply->setProperty("registry", int(registry));
    // The handler needs the reply it belongs to, and m_reply may have moved on to another one by
    // then.
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { HttpGrabberDone(reply); });
}

bool TfrmSetting::searchRunning() const
{
    return !m_reply.isNull();
}

void TfrmSetting::HttpGrabberDone(QNetworkReply* reply)
{
    // Deleted later and not at once, because this runs inside a signal of that same reply.
    reply->deleteLater();
    if (reply == m_reply)
        m_reply = nullptr;
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    // Comes before the test for errors, so the button is usable again after a failed search as
    // well.
    m_button->setEnabled(true);
    if (reply->error() != QNetworkReply::NoError)
        return;
    const auto registry = PackageRegistry(reply->property("registry").toInt());
    const PackageReply read = packagesearch::readReply(registry, reply->readAll());
    // Without a readable list of hits the drop-down keeps what it had.
    if (!read.hits)
        return;
    const QString typed = m_search->currentText();
    {
        // Clearing the box also wipes the typed text, and the first item added to an empty box
        // becomes the current one. Hence the selection is undone and the typed text put back last,
        // with the box's signals held back meanwhile.
        QSignalBlocker block(m_search);
        m_search->clear();
        for (const PackageHit& hit : *read.hits)
            m_search->addItem(hit.name, hit.data);
        m_search->setCurrentIndex(-1);
        m_search->setEditText(typed);
    }
    if (isVisible())
        m_search->showPopup();
}

// Adds a row with the package name as caption and its version, if known, as value. Name and
// version are both checked first, so a refused entry leaves the grid unchanged.
void TfrmSetting::addPackage(const QString& text)
{
    if (text.isEmpty())
        return;
    const SettingMode mode = settingModeOf(windowTitle());
    if (mode != SettingMode::NpmPackages && mode != SettingMode::NuGetPackages)
        return;
    const PackageRegistry registry =
        mode == SettingMode::NpmPackages ? PackageRegistry::Npm : PackageRegistry::NuGet;
    if (!packagesearch::isValidName(registry, text)) {
        m_form.prompter().error(tr("'%1' is not a valid package name.").arg(text));
        return;
    }
    QString version;
    // Compares the whole name but ignores letter case. A name that is not among the hits gets no
    // version.
    const int chosen = m_search->findText(text, Qt::MatchFixedString);
    if (chosen >= 0) {
        const QVariant data = m_search->itemData(chosen);
        if (registry == PackageRegistry::NuGet) {
            // A NuGet hit carries its version as plain text, an npm hit a map with a "version"
            // entry. For npm a caret is put in front, which accepts later compatible releases:
            // 4.17.21 becomes ^4.17.21.
            version = data.toString();
        } else if (data.isValid()) {
            const QString found = data.toMap().value(QStringLiteral("version")).toString();
            if (!found.isEmpty())
                version = QStringLiteral("^") + found;
        }
    }
    if (!packagesearch::isValidVersion(registry, version)) {
        m_form.prompter().error(tr("'%1' is not a valid version of %2.").arg(version, text));
        return;
    }
    const VerticalGridRow row = m_grid->addRow(QString(), text);
    if (!version.isEmpty())
        m_grid->setValue(row, version);
    m_grid->focusRow(row);
}

// ---------------------------------------------------------------- checks on OK

void TfrmSetting::accept()
{
    // Starts as false, so if a check ends in an exception that guarded handles, the dialog stays
    // open.
    bool allowed = false;
    m_form.guarded([this, &allowed] { allowed = FormCloseQuery(); });
    if (allowed)
        QDialog::accept();
}

// Returns false in every case, so that a check can report and stop in one statement. A null row
// means that there is no single row to point to, and only the message appears.
bool TfrmSetting::refuse(const QString& message, VerticalGridRow row, bool openEditor)
{
    m_form.prompter().error(message);
    if (row)
        m_grid->focusRow(row, openEditor);
    return false;
}

bool TfrmSetting::FormCloseQuery()
{
    // Comes before any value is read, so that the checks do not run while a row is still being
    // edited.
    m_grid->closeInPlaceEditor();
    if ((m_allowAdd || m_allowReset) && m_search) {
        if (VerticalGridRow row = m_grid->findRowByCaption(m_search->currentText().trimmed()))
            m_grid->focusRow(row);
    }
    switch (settingModeOf(windowTitle())) {
    case SettingMode::CopyTableSettings:
    case SettingMode::CopyFieldSettings: {
        // Empty tables are tested before equal ones; otherwise two empty rows would be reported as
        // the same table.
        const QString source = VerticalGrid::valueText(rSourceTable());
        const QString target = VerticalGrid::valueText(rTargetTable());
        if (source.isEmpty())
            return refuse(tr("Missing source table."), rSourceTable());
        if (target.isEmpty())
            return refuse(tr("Missing target table."), rTargetTable());
        if (source == target)
            return refuse(tr("Source table and target table should not be the same table."), rSourceTable());
        return true;
    }
    case SettingMode::Languages: {
        for (VerticalGridRow row : m_grid->editorRows())
            if (TextToBool(VerticalGrid::valueText(row)))
                return true;
        return refuse(tr("No languages are selected."), nullptr);
    }
    case SettingMode::CustomFile:
        return checkCustomFile();
    case SettingMode::SetFieldProperties: {
        // Notes whether the grid has check images at all. With some but none ticked, OK is
        // refused; a grid without them passes, as there is nothing to tick.
        bool any = false;
        for (VerticalGridRow row : m_grid->editorRows()) {
            const int image = VerticalGrid::headerImage(row);
            if (image == settingImage::Checked)
                return true;
            any = any || image == settingImage::Unchecked;
        }
        return any ? refuse(tr("No field properties are selected."), nullptr) : true;
    }
    case SettingMode::AddCustomField:
        return checkAddCustomField();
    case SettingMode::EditCustomField:
        return checkEditCustomField();
    case SettingMode::CalendarReport:
        return checkCalendarReport();
    // Locales, packages and plain dialogs close without further checks.
    default:
        return true;
    }
}

bool TfrmSetting::checkCustomFile()
{
    const VerticalGridRow nameRow = m_grid->findRow(QStringLiteral("FileName"));
    const QString name = nameRow ? VerticalGrid::valueText(nameRow).trimmed() : QString();
    // Here \w stands for ASCII letters, digits and "_" only, as Unicode matching is not switched
    // on. Slashes are refused, so the name cannot contain a folder, and an empty name fails too.
    // The second pattern catches names such as "..", which the first lets through; ".htaccess"
    // passes both.
    static const QRegularExpression allowed(QStringLiteral(R"(^[\w\-\. ]+$)"));
    static const QRegularExpression dotsOnly(QStringLiteral(R"(^[. ]+$)"));
    if (!allowed.match(name).hasMatch() || dotsOnly.match(name).hasMatch())
        return refuse(tr("Invalid file name. Please use alphanumeric characters only."), nameRow);
    if (ObjectTreeEngine* fen = engine(); fen && fen->hasDatabase()) {
        const QString current = fen->currentTableName();
        // With a non-zero Tag, the current table's own name is accepted in any letter case;
        // without this the loop below would find the table itself and report a duplicate.
        const bool keepsOwnName = Tag != 0 && name.compare(current, Qt::CaseInsensitive) == 0;
        if (!keepsOwnName) {
            m_form.SetBookmark();
            // Restores the position on every way out, including the refusal inside the loop.
            const auto restore = qScopeGuard([this] { m_form.GotoBookmark(); });
            const int count = fen->tableCount();
            // Positions count from 1 up to and including the table count; a position without a
            // name is passed over.
            for (int position = 1; position <= count; ++position) {
                const std::optional<QString> other = fen->tableNameAt(position);
                if (other && other->compare(name, Qt::CaseInsensitive) == 0)
                    return refuse(tr("File name already exists."), nameRow);
            }
        }
    }
    const VerticalGridRow pathRow = m_grid->findRow(QStringLiteral("OutputFolder"));
    if (pathRow && !isConfinedFolder(VerticalGrid::valueText(pathRow).trimmed()))
        return refuse(
            tr("Invalid path. Please enter a folder relative to the site, without \"..\", a drive or a "
               "leading \"/\"."),
            pathRow);
    return true;
}

namespace {

// The name rules of a custom field: the engine takes letters, digits and "_" only.
QString customFieldNameProblem(const QString& name, const QStringList& fields, const QString& ownName)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (name.isEmpty())
        return QObject::tr("Please enter field name.");
    if (!allowed.match(name).hasMatch())
        return QObject::tr("Invalid field name. Please use alphanumeric characters only.");
    // When editing, the field's own name is not a duplicate, even with changed letter case. This
    // comes after the character test, so an own name that breaks the rule is still reported.
    if (!ownName.isEmpty() && name.compare(ownName, Qt::CaseInsensitive) == 0)
        return {};
    for (const QString& field : fields)
        if (!field.isEmpty() && field.compare(name, Qt::CaseInsensitive) == 0)
            return QObject::tr("Field '%1' already exists.").arg(name);
    return {};
}

// An empty expression becomes two single quotes, the empty string of SQL, so that the engine is
// given an expression in any case.
QString expressionOf(const VerticalGrid& grid)
{
    const VerticalGridRow row = grid.findRow(QStringLiteral("FldSQL"));
    const QString sql = row ? VerticalGrid::valueText(row).trimmed() : QString();
    return sql.isEmpty() ? QStringLiteral("''") : sql;
}

} // namespace

// Does more than check: after the name has passed, it asks the engine to load the field while the
// dialog is still open, so a failure can be shown and corrected there.
bool TfrmSetting::checkAddCustomField()
{
    ObjectTreeEngine* fen = engine();
    const QString table = fen && fen->DBCnt() > 0 ? fen->currentTableName() : QString();
    const VerticalGridRow nameRow = m_grid->findRow(QStringLiteral("FldName"));
    const QString name = nameRow ? VerticalGrid::valueText(nameRow).trimmed() : QString();
    const QString problem = customFieldNameProblem(name, fieldList(table), {});
    if (!problem.isEmpty())
        return refuse(problem, nameRow);
    // Without a loaded table there is nothing to try the field on, and OK closes the dialog once
    // the name is in order.
    if (!fen || !fen->tableExists(table))
        return true;
    if (fen->LoadCustomField(fen->tableText(table, QStringLiteral("TblName")), name, expressionOf(*m_grid)))
        return true;
    return refuse(tr("Failed to add Custom Field.") + QStringLiteral("\r\n") + fen->ProjErr().trimmed(),
                  nameRow);
}

bool TfrmSetting::checkEditCustomField()
{
    ObjectTreeEngine* fen = engine();
    const QString table = fen && fen->DBCnt() > 0 ? fen->currentTableName() : QString();
    const QString field = fen && fen->tableExists(table) ? fen->currentFieldName(table) : QString();
    // The field name is empty whenever the engine is missing, so testing it first keeps the second
    // condition from using a null engine.
    if (field.isEmpty() || !fen->fieldValue(table, field, QStringLiteral("FldName")))
        return true;
    const VerticalGridRow nameRow = m_grid->findRow(QStringLiteral("FldName"));
    const QString name = nameRow ? VerticalGrid::valueText(nameRow).trimmed() : QString();
    const QString problem = customFieldNameProblem(name, fieldList(table), field);
    if (!problem.isEmpty())
        return refuse(problem, nameRow);
    const QString sql = expressionOf(*m_grid);
    // An unchanged expression needs no call to the engine, and OK closes the dialog.
    if (sql == fen->fieldValue(table, field, QStringLiteral("FldSQL"))->toString())
        return true;
    // Only the expression is passed on, under the field's present name; a new name has merely been
    // checked here.
    if (fen->ChangeCustomField(fen->tableText(table, QStringLiteral("TblName")), field, sql))
        return true;
    return refuse(tr("Failed to edit Custom Field.") + QStringLiteral("\r\n") + fen->ProjErr().trimmed(),
                  m_grid->findRow(QStringLiteral("FldSQL")));
}

// Tests from the general to the particular: source table, report name, then the single fields.
// Each refusal also opens the editor of its row, so the user can answer at once.
bool TfrmSetting::checkCalendarReport()
{
    const QString source = VerticalGrid::valueText(rSourceTable()).trimmed();
    if (source.isEmpty())
        return refuse(tr("Please select Source Table"), rSourceTable(), true);
    ObjectTreeEngine* fen = engine();
    if (!fen || !fen->tableExists(source))
        return refuse(tr("Table '%1' not found").arg(source), rSourceTable(), true);
    const QString name = VerticalGrid::valueText(rTargetTable()).trimmed();
    if (name.isEmpty())
        return refuse(tr("Please enter Calendar Report Name"), rTargetTable(), true);
    // As in the other report dialogs; changing only the letter case of the own name is a rename.
    if (name.compare(ReportName, Qt::CaseInsensitive) != 0 && m_form.state().projectObjects.contains(name))
        return refuse(QLatin1Char('"') + name + tr("\" already exists."), rTargetTable(), true);
    // Only the first five rows of the grid must be filled in, and later ones may stay empty. A
    // shorter grid is tested as far as it goes.
    const QList<VerticalGridRow> rows = m_grid->allRows();
    for (int i = 0; i < qMin(5, int(rows.size())); ++i)
        if (VerticalGrid::valueText(rows.at(i)).trimmed().isEmpty())
            return refuse(tr("Please select %1 field").arg(VerticalGrid::caption(rows.at(i))), rows.at(i),
                          true);
    return true;
}

// ---------------------------------------------------------------- registration

TfrmSetting* TfrmSetting::registered()
{
    // Null while no dialog is registered.
    return registeredDialog;
}

// Registers a dialog for the lifetime of this object and remembers the one before it, so
// registrations can be nested: after A and then B, the end of B brings back A. They have to end in
// reverse order, and the earlier dialog must still exist at that point.
TfrmSetting::Registration::Registration(TfrmSetting* dialog) : m_previous(registeredDialog)
{
    registeredDialog = dialog;
}

TfrmSetting::Registration::~Registration()
{
    registeredDialog = m_previous;
}

} // namespace tavrin
