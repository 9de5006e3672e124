/*
 * Ties the language controls and the two language dialogs to the engine's project. fillItems
 * rebuilds the drop-down from the template's language files; SelectDefaultLanguage calls it and
 * then writes a fitting default back, after the page loads, the multi-language box is ticked or
 * the file selection changes. m_filling is shared by the rebuild and cbDefLangChange, so that
 * items coming and going are not stored as the user's choice. For locales, the JSON file supplies
 * the entries, the engine replaces those already customised, and localeJson turns the edited rows
 * back into text for SaveLocale.
 */
#include "languagecommands.h"

#include "mainform.h"
#include "utilities.h"

#include "database/dropdowncombobox.h"
#include "formats/formaterror.h"
#include "formats/lang.h"
#include "platform/delimitedtext.h"
#include "widgets/verticalgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace tavrin {

using widgets::RowEditorKind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

// Must lie between AppState::FirstShowAgainId and LastShowAgainId, since ShowAgainMessage throws
// out_of_range for other numbers.
constexpr int multiLanguageNotice = 33;

// The editor kind, not the type held in the variant, decides what kind of JSON value a row
// becomes.
QJsonValue rowJsonValue(VerticalGridRow row)
{
    const QVariant value = VerticalGrid::value(row);
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (VerticalGrid::editor(row).kind) {
    case RowEditorKind::CheckBox:
        // The comparison keeps the case: only the exact text "True" gives 1, while "true" or an
        // empty text gives 0.
        return VerticalGrid::valueText(row) == QLatin1String("True") ? 1 : 0;
    case RowEditorKind::Spin:
    case RowEditorKind::Float: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return number;
        // A number row whose value does not convert, such as "12px", keeps its text, so nothing
        // the user typed is lost.
        return VerticalGrid::valueText(row);
    }
    default:
        return VerticalGrid::valueText(row);
    }
}

} // namespace

void sortLocales(QList<TLocale>& locales)
{
    // With a customised "fr" beside plain "en" and "de" the order becomes fr, de, en. Equal
    // entries keep their former order because the sort is stable.
    std::stable_sort(locales.begin(), locales.end(), [](const TLocale& a, const TLocale& b) {
        if (a.Customized != b.Customized)
            return a.Customized;
        return a.Id < b.Id;
    });
}

QString localeJson(const VerticalGrid& grid)
{
    // Written by hand: the object keeps the grid's order, which QJsonObject would sort.
    QStringList members;
    // A ticked box "a" followed by an unset row "b" gives {"a":1,"b":null}. Names go through
    // JsonValueText as values do, so that they are written as JSON strings.
    for (VerticalGridRow row : grid.editorRows())
        members << JsonValueText(VerticalGrid::rowName(row)) + u':' + JsonValueText(rowJsonValue(row));
    return members.isEmpty() ? QString() : u'{' + members.join(u',') + u'}';
}

// The options page is the QObject parent, so this object and its connections go with the page. The
// form is held by reference and must outlive it.
LanguageCommands::LanguageCommands(TMainForm& form, QWidget* generalOptions, QHBoxLayout* row)
    : QObject(generalOptions), m_form(form), m_generalOptions(generalOptions)
{
    m_multiLanguage = new QCheckBox(tr("Multi-language"));
    m_multiLanguage->setObjectName(QStringLiteral("chkMultiLang"));
    auto* label = new QLabel(tr("Default language"));
    label->setObjectName(QStringLiteral("lbDefLang"));
    // The items are made again each time the list opens.
    auto* defaultLanguage = new DropDownComboBox;
    defaultLanguage->setDropDownHandler([this] {
        m_form.guarded([this] { cbDefLangDropDown(); });
        return true;
    });
    m_defaultLanguage = defaultLanguage;
    m_defaultLanguage->setObjectName(QStringLiteral("cbDefLang"));
    m_defaultLanguage->setMinimumWidth(200);
    label->setBuddy(m_defaultLanguage);
    m_languagesButton = new QToolButton;
    m_languagesButton->setObjectName(QStringLiteral("cbDefLangButton"));
    m_languagesButton->setText(QStringLiteral("..."));
    m_languagesButton->setToolTip(tr("Languages"));
    row->addWidget(m_multiLanguage);
    row->addSpacing(16);
    row->addWidget(label);
    row->addWidget(m_defaultLanguage);
    row->addWidget(m_languagesButton);
    row->addStretch(1);

    connect(m_multiLanguage, &QCheckBox::toggled, this,
            [this] { m_form.guarded([this] { chkMultiLangPropertiesChange(); }); });
    // currentIndexChanged also fires when code moves the index. SelectDefaultLanguage relies on
    // that, and fillItems has to suppress its effect with m_filling.
    connect(m_defaultLanguage, &QComboBox::currentIndexChanged, this,
            [this] { m_form.guarded([this] { cbDefLangChange(); }); });
    connect(m_languagesButton, &QToolButton::clicked, this,
            [this] { m_form.guarded([this] { cbDefLangButtonClick(); }); });
}

bool LanguageCommands::hasProject() const
{
    // hasFen comes first because Project() is called on fen itself.
    return m_form.state().hasFen() && !m_form.state().fen.Project().isNull();
}

// ---------------------------------------------------------------- languages

void LanguageCommands::dxBarBtnLangClick()
{
    if (!hasProject())
        return;
    const QList<TLangProp> files = GetLanguageFiles(m_form);
    if (files.isEmpty())
        return; // GetLanguageFiles said where none were found
    TfrmSetting dialog(m_form, nullptr);
    dialog.setWindowTitle(QStringLiteral("Languages"));
    dialog.setSizeGripEnabled(false);
    dialog.LoadFromFiles(files);
    if (!dialog.Execute())
        return;
    QStringList selection;
    // A row's name carries the position of its file: "_2" with a true value selects files.at(2).
    // Rows named otherwise give -1 and are passed over, and a position beyond the list is ignored.
    for (VerticalGridRow row : dialog.vgSetting()->editorRows()) {
        const QString name = VerticalGrid::rowName(row);
        bool ok = false;
        const int position = name.startsWith(u'_') ? name.mid(1).toInt(&ok) : -1;
        if (ok && position >= 0 && position < files.size() && TextToBool(VerticalGrid::valueText(row)))
            selection << files.at(position).XmlFile;
    }
    const qelvo20::client::EngineProject project = m_form.state().fen.Project();
    project.setLanguageFiles(platform::joinDelimited(selection));
    // With nothing selected the default becomes none rather than a language the site does not have.
    if (project.MultiLanguage() && !selection.contains(project.DefaultLanguageFile(), Qt::CaseInsensitive))
        project.setDefaultLanguageFile(selection.value(0));
    // A hidden page needs no refresh here, as loadFromProject fills the drop-down when the page
    // shows.
    if (m_generalOptions->isVisible())
        SelectDefaultLanguage();
}

void LanguageCommands::fillItems(const QString& selectFile)
{
    m_filling = true;
    // Resets the flag on every way out, an exception from the engine included; a flag left set
    // would make cbDefLangChange ignore the user's choices from then on.
    const auto done = qScopeGuard([this] { m_filling = false; });
    m_defaultLanguage->clear();
    if (!hasProject())
        return;
    const QList<TLangProp> files = GetLanguageFiles(m_form);
    const bool multiLanguage = m_form.state().fen.Project().MultiLanguage();
    const QString folder = QDir(m_form.state().workingFolder).filePath(QStringLiteral("languages"));
    for (const TLangProp& file : files) {
        // With multi-language on, only the files ticked in the Languages dialog can be the
        // default; with it off, every readable file is offered.
        if (multiLanguage && !file.Selected)
            continue;
        formats::lang::TXMLVylanguageType language;
        try {
            language = formats::lang::Loadvylanguage(QDir(folder).filePath(file.XmlFile));
        } catch (const formats::FormatError&) {
            continue; // an unreadable file offers no language
        }
        m_defaultLanguage->addItem(language.name, file.XmlFile);
        if (file.XmlFile.compare(selectFile, Qt::CaseInsensitive) == 0)
            m_defaultLanguage->setCurrentIndex(m_defaultLanguage->count() - 1);
    }
    // QComboBox makes the first item added to an empty list current by itself. If the wanted file
    // is not offered, that accidental choice is undone, so that index -1 tells
    // SelectDefaultLanguage that nothing matched.
    if (m_defaultLanguage->currentIndex() >= 0 &&
        m_defaultLanguage->currentData().toString().compare(selectFile, Qt::CaseInsensitive) != 0)
        m_defaultLanguage->setCurrentIndex(-1);
}

void LanguageCommands::cbDefLangDropDown()
{
    // Without a project fillItems stops after clearing, so the list opens empty.
    fillItems(hasProject() ? m_form.state().fen.Project().DefaultLanguageFile() : QString());
}

// Stores the chosen file as the project's default. Index -1 is ignored, so an emptied list does
// not erase the stored default.
void LanguageCommands::cbDefLangChange()
{
    if (m_filling || !hasProject() || m_defaultLanguage->currentIndex() < 0)
        return;
    m_form.state().fen.Project().setDefaultLanguageFile(m_defaultLanguage->currentData().toString());
}

void LanguageCommands::SelectDefaultLanguage()
{
    if (!hasProject())
        return;
    const qelvo20::client::EngineProject project = m_form.state().fen.Project();
    // The rebuild stores nothing itself; the cases below decide what the project gets.
    fillItems(project.DefaultLanguageFile());
    // The stored default is not on offer, so the first item takes its place. m_filling is false
    // again by now, which lets the handler store it.
    if (m_defaultLanguage->currentIndex() < 0 && m_defaultLanguage->count() > 0) {
        m_defaultLanguage->setCurrentIndex(0); // runs the change handler
        return;
    }
    // The match ignored letter case, so storing it again gives the project the spelling used in
    // the file list. With no items at all and multi-language off, the stored default stays as it
    // is.
    if (m_defaultLanguage->currentIndex() >= 0)
        cbDefLangChange();
    else if (project.MultiLanguage())
        project.setDefaultLanguageFile(QString()); // no selected language to be the default
}

void LanguageCommands::chkMultiLangPropertiesChange()
{
    if (!hasProject())
        return;
    const qelvo20::client::EngineProject project = m_form.state().fen.Project();
    if (!m_multiLanguage->isChecked()) {
        // Only the switch is turned off; the code page, the charset and the default language keep
        // their values.
        project.setMultiLanguage(false);
        return;
    }
    project.setMultiLanguage(true);
    // 65001 is the Windows code page number of UTF-8, so it has to agree with the charset set
    // next.
    project.setCodePage(65001);
    project.setCharSet(QStringLiteral("utf-8"));
    m_form.ShowAgainMessage(
        multiLanguageNotice, MsgKind::Information,
        QStringLiteral("Note that data stored in your database must be in unicode or utf-8 "
                       "for multi-language to work properly.\r\n"
                       "Project charset must be 'utf-8'.\r\n\r\n"
                       "To select languages, click Tools->Languages."));
    // Comes after setMultiLanguage(true), because fillItems reads that switch from the project to
    // leave out unselected files.
    SelectDefaultLanguage();
}

void LanguageCommands::loadFromProject()
{
    if (!hasProject())
        return;
    {
        // Without the blocker, showing a multi-language project would run the check box handler,
        // which sets the code page and charset anew and may bring up the notice.
        const QSignalBlocker detached(m_multiLanguage);
        m_multiLanguage->setChecked(m_form.state().fen.Project().MultiLanguage());
    }
    SelectDefaultLanguage();
}

// ---------------------------------------------------------------- locales

void LanguageCommands::dxBarBtnLocaleClick()
{
    if (!hasProject())
        return;
    const QString path = QDir(m_form.state().workingFolder).filePath(QStringLiteral("src/locales.json"));
    if (!QFileInfo::exists(path)) {
        m_form.prompter().error(QStringLiteral("File ") + path + QStringLiteral(" not found."));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_form.prompter().error(QStringLiteral("Failed to read ") + path + QStringLiteral(": ") +
                                file.errorString());
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QJsonParseError parseError;
    // This parse only checks that the text is one JSON object. The entries are read from the same
    // text by JsonMembers below.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // False for broken JSON and also for valid JSON of another kind, such as an array. The parse
    // error tells the two apart for the message.
    if (!document.isObject()) {
        m_form.prompter().error(QStringLiteral("File %1 is not a JSON object of locales: %2.")
                                    .arg(path, parseError.error == QJsonParseError::NoError
                                                   ? QStringLiteral("another kind of value")
                                                   : parseError.errorString()));
        return;
    }

    TfrmSetting dialog(m_form, &m_form);
    dialog.setWindowTitle(QStringLiteral("Locale Settings"));
    dialog.Help = QStringLiteral("tools.html?id=locale");
    dialog.setAllowReset(true);

    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    const QStringList customized = platform::splitDelimited(fen.GetLocales());
    QList<TLocale> locales;
    for (const auto& [id, json] : JsonMembers(text)) {
        TLocale locale;
        locale.Id = id;
        // Default keeps the file's own text even where Json is replaced below by the customised
        // version.
        locale.Default = json;
        locale.Json = json;
        if (customized.contains(id, Qt::CaseInsensitive)) {
            locale.Json = fen.LoadLocale(id);
            locale.Customized = true;
        }
        locales.append(locale);
    }
    sortLocales(locales);
    for (const TLocale& locale : std::as_const(locales))
        dialog.addLocale(locale);
    // No locale is preselected, so closing the dialog with OK straight away leaves an empty id and
    // stores nothing.
    dialog.edSearch()->setCurrentIndex(-1);
    if (!dialog.Execute())
        return;
    const QString id = dialog.edSearch()->currentText();
    // Nothing chosen: there is no locale to store the rows for.
    if (!fen.ProjInit() || id.trimmed().isEmpty())
        return;
    if (!fen.SaveLocale(id, localeJson(*dialog.vgSetting())))
        m_form.prompter().error(fen.Project().ProjErr().trimmed());
}

} // namespace tavrin
