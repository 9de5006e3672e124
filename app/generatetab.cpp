// The Generate tab of the generation area: where the project is generated and
// what happens afterwards, every control bound to a setting of the engine.

#include "generationarea.h"

#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>
#include <stdexcept>

namespace tavrin {

namespace {

// An empty path stays empty, so it cannot turn into the root folder "/". Others get one slash
// unless they already end with one, which lets "a/b" and "a/b/" compare equal.
QString withSlash(const QString& path)
{
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

// Builds the rows from top to bottom, then connects the signals. m_tab, m_templateEdit,
// m_destEdit, m_clearFolder and m_generate are used but not created here, so they must exist
// before the call. Values come later, from TabGenerateShow().
void GenerationArea::buildGenerateTab()
{
    auto* layout = new QFormLayout(m_tab);
    // Wraps a control and its optional label in one widget that carries the row's name.
    // layoutItem() finds the row by that name, so hiding or disabling the row takes label and
    // control together.
    const auto item = [&](const char* name, const QString& caption, QWidget* control) {
        auto* row = new QWidget(m_tab);
        row->setObjectName(QString::fromLatin1(name));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        if (!caption.isEmpty())
            rowLayout->addWidget(new QLabel(caption, row));
        rowLayout->addWidget(control, 1);
        layout->addRow(row);
        return row;
    };
    // The click handler is passed as a member pointer and run inside guarded(), so an exception
    // such as the one from systemFullPath() is thrown within that call and not straight into Qt's
    // signal delivery.
    const auto folderBox = [&](QLineEdit* edit, const char* buttonName, void (GenerationArea::*click)()) {
        auto* box = new QWidget(m_tab);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(edit, 1);
        auto* button = new QToolButton(box);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setText(QStringLiteral("..."));
        boxLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, click] { form().guarded([&] { (this->*click)(); }); });
        return box;
    };
    m_appRoot = new QLineEdit(m_tab);
    m_appRoot->setObjectName(QStringLiteral("edAppRoot"));
    item("lciTemplate", tr("Template"),
         folderBox(m_templateEdit, "TemplateOpenEditButton", &GenerationArea::TemplateOpenEditButtonClick));
    // The row is built and then hidden. It still has to exist, because ExeBrowDestFolderDlg()
    // looks it up by name and asks whether it is hidden.
    item("lciAppRoot", tr("Application root folder"),
         folderBox(m_appRoot, "edAppRootButton", &GenerationArea::edAppRootButtonClick))
        ->setVisible(false);
    item("lciDestFolder", tr("Project folder"),
         folderBox(m_destEdit, "BrowEditDestFolderButton", &GenerationArea::BrowEditDestFolderButtonClick));

    // Hidden as a whole, yet TabGenerateShow() fills its controls all the same and reaches
    // lciPrefixSuffix inside it, so the group cannot simply be left out.
    auto* outputGroup = new QGroupBox(tr("Output filename"), m_tab);
    outputGroup->setObjectName(QStringLiteral("lcgOutputFilename"));
    auto* outputLayout = new QFormLayout(outputGroup);
    m_outputFileName = new QComboBox(outputGroup);
    m_outputFileName->setObjectName(QStringLiteral("cbOutputFileName"));
    // The order is a contract: the index 0 to 3 is translated to the engine's word in
    // cbOutputFileNameChange() and back in TabGenerateShow(). A new or moved entry must be changed
    // in all three places.
    m_outputFileName->addItems({tr("None"), tr("Prefix"), tr("Infix"), tr("Suffix")});
    outputLayout->addRow(m_outputFileName);
    m_outFileExt = new QLineEdit(outputGroup);
    m_outFileExt->setObjectName(QStringLiteral("EditOutFileExt"));
    auto* prefixItem = new QWidget(outputGroup);
    prefixItem->setObjectName(QStringLiteral("lciPrefixSuffix"));
    auto* prefixLayout = new QHBoxLayout(prefixItem);
    prefixLayout->setContentsMargins(0, 0, 0, 0);
    prefixLayout->addWidget(new QLabel(tr("Prefix/Infix/Suffix"), prefixItem));
    prefixLayout->addWidget(m_outFileExt, 1);
    outputLayout->addRow(prefixItem);
    layout->addRow(outputGroup);
    outputGroup->setVisible(false);

    m_lowercase = new QCheckBox(tr("Lowercase routes"), m_tab);
    m_lowercase->setObjectName(QStringLiteral("chkbxLowercase"));
    item("lciLowerCase", {}, m_lowercase);
    m_startPage = new QLineEdit(m_tab);
    m_startPage->setObjectName(QStringLiteral("edStartPage"));
    item("lciStartPage", tr("Start page"), m_startPage);
    item("lciClearFolder", {}, m_clearFolder);
    m_publish = new QCheckBox(tr("Publish"), m_tab);
    m_publish->setObjectName(QStringLiteral("chkPublish"));
    item("lciPublish", {}, m_publish);
    m_restore = new QCheckBox(tr("Composer update"), m_tab);
    m_restore->setObjectName(QStringLiteral("chkRestore"));
    item("lciRestore", {}, m_restore)->setVisible(false);

    auto* servers = new QWidget(m_tab);
    servers->setObjectName(QStringLiteral("rgWebServer"));
    auto* serversLayout = new QHBoxLayout(servers);
    serversLayout->setContentsMargins(0, 0, 0, 0);
    m_webServer = new QButtonGroup(servers);
    for (const QString& caption : {tr("HTTP.sys"), tr("Other")}) {
        auto* radio = new QRadioButton(caption, servers);
        // The group's size is read before the button is added, so the ids run from 0: HTTP.sys
        // gets 0 and Other gets 1. The engine's TestWebServer is this id plus one.
        m_webServer->addButton(radio, int(m_webServer->buttons().size()));
        serversLayout->addWidget(radio);
    }
    // Gives the group a checked button from the start. The group is not connected yet, so this
    // writes nothing to the engine.
    m_webServer->button(0)->setChecked(true);
    item("lciTestingWebServer", tr("Testing web server"), servers);
    m_browse = new QCheckBox(tr("Browse after generation"), m_tab);
    m_browse->setObjectName(QStringLiteral("chkbxBrowse"));
    item("lciBrowseAfterGen", {}, m_browse);
    m_testingUrl = new QLineEdit(m_tab);
    m_testingUrl->setObjectName(QStringLiteral("edTestingURL"));
    item("lciTestingURL", tr("Testing root URL"), m_testingUrl);
    item("lciBtnGenerate", {}, m_generate);

    const auto guardedSlot = [this](void (GenerationArea::*handler)()) {
        return [this, handler] { form().guarded([&] { (this->*handler)(); }); };
    };
    // Connected last, so that nothing set while building reaches a handler. From here on a change
    // made by code fires these signals just as typing does, which is why TabGenerateShow() works
    // under m_quiet.
    connect(m_templateEdit, &QLineEdit::textChanged, this,
            guardedSlot(&GenerationArea::TemplateOpenEditChange));
    connect(m_destEdit, &QLineEdit::textChanged, this,
            guardedSlot(&GenerationArea::BrowEditDestFolderChange));
    connect(m_outFileExt, &QLineEdit::textChanged, this, guardedSlot(&GenerationArea::EditOutFileExtChange));
    connect(m_outputFileName, &QComboBox::currentIndexChanged, this,
            guardedSlot(&GenerationArea::cbOutputFileNameChange));
    connect(m_lowercase, &QCheckBox::toggled, this, guardedSlot(&GenerationArea::chkbxLowercaseClick));
    connect(m_startPage, &QLineEdit::textChanged, this, guardedSlot(&GenerationArea::edStartPageChange));
    connect(m_clearFolder, &QCheckBox::toggled, this, guardedSlot(&GenerationArea::chkClearFolderClick));
    connect(m_publish, &QCheckBox::toggled, this, guardedSlot(&GenerationArea::chkPublishClick));
    // Moving from one radio button to the other emits this signal twice, once for the button going
    // off and once for the one going on. Acting on the second alone stores the choice once.
    connect(m_webServer, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            form().guarded([&] { rgWebServerChange(); });
    });
    connect(m_browse, &QCheckBox::toggled, this, guardedSlot(&GenerationArea::chkbxBrowseClick));
    connect(m_testingUrl, &QLineEdit::textChanged, this, guardedSlot(&GenerationArea::edTestingURLChange));
}

// The search is recursive, so it also finds rows nested in a group box. An unknown name gives
// null, and the callers use the result without a test, so a renamed row must be renamed in them
// too.
QWidget* GenerationArea::layoutItem(const QString& name) const
{
    return m_tab->findChild<QWidget*>(name);
}

// checkedId() is -1 when no button is checked; that counts as the first server.
int GenerationArea::rgWebServerIndex() const
{
    return std::max(0, m_webServer->checkedId());
}

// An index without a button leaves the choice as it was.
void GenerationArea::setRgWebServerIndex(int index)
{
    if (QAbstractButton* button = m_webServer->button(index))
        button->setChecked(true);
}

// Copies the engine's project into the controls. With store set, the defaults filled in on the way
// (template, destination, web server) are written back to the project; without it the engine is
// left unchanged. Does nothing until a project is set up.
void GenerationArea::TabGenerateShow(bool store)
{
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!fen || !fen.ProjInit())
        return;
    const qelvo20::client::EngineProject project = fen.Project();
    // Filling the controls must not run their change handlers into the engine:
    // only the defaults below are stored, and only when asked to.
    m_quiet = true;
    // Lifts the mute on every way out, exceptions included. Otherwise the handlers would stay
    // silent and later edits would be lost.
    const auto loud = qScopeGuard([this] { m_quiet = false; });
    // 1, 2.
    QString templateFolder = project.Template();
    // A project without a template falls back to the one in the settings. Variables are expanded
    // after that, so both sources may contain %NAME% parts.
    if (templateFolder.isEmpty())
        templateFolder = form().readSetting(QStringLiteral("Settings\\Project"), QStringLiteral("Template"));
    if (templateFolder.contains(QLatin1Char('%')))
        templateFolder = ExpandEnvironmentStrings(templateFolder);
    if (store && templateFolder != project.Template())
        project.setTemplate(templateFolder);
    // 3.
    m_templateEdit->setText(templateFolder);
    m_destEdit->setText(project.Destination());
    // 4.
    const QString defaultFolder = form().GetDocumentsFolder() + QStringLiteral("WebSites");
    // An empty destination, or the bare default folder, is replaced by a subfolder for the open
    // project. The comparison ignores case and a trailing slash: with a project named shop, both
    // ".../WebSites" and ".../websites/" become ".../WebSites/shop/". Any other destination is
    // kept.
    const QString destination = project.Destination();
    const bool projectOpen = !form().state().projectName.trimmed().isEmpty();
    if (destination.isEmpty() || withSlash(destination).toUpper() == withSlash(defaultFolder).toUpper()) {
        m_destEdit->setText(withSlash(defaultFolder) +
                            (projectOpen ? form().state().projectName + QLatin1Char('/') : QString()));
        if (store)
            project.setDestination(m_destEdit->text());
    }
    // 5.
    const QString type = project.GetV(QStringLiteral("OutputNameType")).toString();
    // "Original", an empty value and any unknown word all select the first entry.
    const int index = type == QLatin1String("Prefix")   ? 1
                      : type == QLatin1String("Infix")  ? 2
                      : type == QLatin1String("Suffix") ? 3
                                                        : 0;
    m_outputFileName->setCurrentIndex(index);
    // Set here as well as in the change handler, because setCurrentIndex() emits no signal when
    // the index stays the same.
    layoutItem(QStringLiteral("lciPrefixSuffix"))->setEnabled(index > 0);
    if (index > 0)
        m_outFileExt->setText(project.GetV(QStringLiteral("OutputNameExt")).toString());
    m_lowercase->setChecked(project.GetV(QStringLiteral("OutputNameLCase")).toBool());
    // 6.
    for (const char* name : {"lciBrowseAfterGen", "lciClearFolder", "lciTestingWebServer", "lciPublish"})
        layoutItem(QString::fromLatin1(name))->setEnabled(projectOpen);
    // 7.
    const int server = project.GetV(QStringLiteral("TestWebServer")).toInt();
    // The engine counts servers from 1 and the buttons from 0, so 2 checks button 1. Any value
    // other than 1 or 2 falls back to button 0.
    setRgWebServerIndex(server == 1 || server == 2 ? server - 1 : 0);
    // The mute is lifted for this one call when storing, so that the normalised choice reaches the
    // project: a TestWebServer of 0 checks button 0 and is written back as 1. It is set again at
    // once for the controls still to be filled.
    m_quiet = !store;
    rgWebServerChange();
    m_quiet = true;
    // 8.
    m_publish->setChecked(project.GetV(QStringLiteral("Publish")).toBool());
    // This value belongs to the engine object and not to the project, as in chkClearFolderClick(),
    // and is read as text.
    m_clearFolder->setChecked(TextToBool(fen.GetV(QStringLiteral("ClearFolder")).toString()));
    m_browse->setChecked(project.GetV(QStringLiteral("AutoBrowse")).toBool());
    m_testingUrl->setText(project.GetV(QStringLiteral("AutoBrowseURL")).toString());
    m_startPage->setText(project.GetV(QStringLiteral("StartPage")).toString());
    // Needed because the muted handlers leave before they update the testing URL row.
    enableTestingUrl();
    // 9.
    m_generate->setEnabled(fen.DBCnt() > 0);
}

// The row is usable when a project is open, AutoBrowse is on and the server is Other (2), or when
// the server row is hidden and there is nothing to choose. It reads the project, not the controls,
// so changes must be stored before the call.
void GenerationArea::enableTestingUrl()
{
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!fen || !fen.ProjInit())
        return;
    const qelvo20::client::EngineProject project = fen.Project();
    const bool projectOpen = !form().state().projectName.trimmed().isEmpty();
    // isHidden() tells the row's own state and not that of its parents, so the answer also holds
    // while the tab is not on screen.
    const bool serverHidden = layoutItem(QStringLiteral("lciTestingWebServer"))->isHidden();
    layoutItem(QStringLiteral("lciTestingURL"))
        ->setEnabled(projectOpen && project.GetV(QStringLiteral("AutoBrowse")).toBool() &&
                     (serverHidden || project.GetV(QStringLiteral("TestWebServer")).toInt() == 2));
}

namespace {

// The project of the window, when one is set up; the handlers write nothing otherwise.
std::optional<qelvo20::client::EngineProject> boundProject(const TMainForm& form, bool quiet)
{
    const qelvo20::client::EngineApp& fen = form.state().fen;
    // The order matters: ProjInit() is asked only once fen is known to be set. Handlers take the
    // empty result as the sign to write nothing.
    if (quiet || !fen || !fen.ProjInit())
        return std::nullopt;
    return fen.Project();
}

} // namespace

void GenerationArea::TemplateOpenEditChange()
{
    if (const auto project = boundProject(form(), m_quiet))
        project->setTemplate(m_templateEdit->text());
}

// One box feeds two engine values, the destination and AppRootFolder, which therefore change
// together when the user edits it.
void GenerationArea::BrowEditDestFolderChange()
{
    if (const auto project = boundProject(form(), m_quiet)) {
        project->setDestination(m_destEdit->text());
        project->SetV(QStringLiteral("AppRootFolder"), m_destEdit->text());
    }
}

// Stores the text on each change unless it holds a character that is not allowed in a file name.
// Then the last stored value comes back: typing * after "_gen" shows the message and restores
// "_gen".
void GenerationArea::EditOutFileExtChange()
{
    const auto project = boundProject(form(), m_quiet);
    if (!project)
        return;
    static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|])"));
    if (m_outFileExt->text().contains(forbidden)) {
        form().prompter().error(QStringLiteral("Prefix/Infix/Suffix cannot contain \\ / : * ? \" < > |"));
        // Without the blocker, restoring the text would run this handler again from within itself.
        const QSignalBlocker quiet(m_outFileExt);
        m_outFileExt->setText(project->GetV(QStringLiteral("OutputNameExt")).toString());
        m_outFileExt->setCursorPosition(int(m_outFileExt->text().size()));
        return;
    }
    project->SetV(QStringLiteral("OutputNameExt"), m_outFileExt->text());
}

// The row is enabled or disabled even while muted; only the write depends on the project. The
// words stored are fixed and untranslated, and the entry shown as None is stored as "Original".
// The range test covers the index -1 of a box with no selection.
void GenerationArea::cbOutputFileNameChange()
{
    const int index = m_outputFileName->currentIndex();
    layoutItem(QStringLiteral("lciPrefixSuffix"))->setEnabled(index > 0);
    static const char* const types[] = {"Original", "Prefix", "Infix", "Suffix"};
    if (const auto project = boundProject(form(), m_quiet); project && index >= 0 && index < 4)
        project->SetV(QStringLiteral("OutputNameType"), QString::fromLatin1(types[index]));
}

void GenerationArea::chkbxLowercaseClick()
{
    if (const auto project = boundProject(form(), m_quiet))
        project->SetV(QStringLiteral("OutputNameLCase"), m_lowercase->isChecked());
}

void GenerationArea::edStartPageChange()
{
    if (const auto project = boundProject(form(), m_quiet))
        project->SetV(QStringLiteral("StartPage"), m_startPage->text());
}

// The project serves here only as the test for whether writing is allowed; the value goes to the
// engine object itself.
void GenerationArea::chkClearFolderClick()
{
    // An integer, not a Boolean, so that the project file keeps 1 or 0.
    if (boundProject(form(), m_quiet))
        form().state().fen.SetV(QStringLiteral("ClearFolder"), m_clearFolder->isChecked() ? 1 : 0);
}

void GenerationArea::chkPublishClick()
{
    if (const auto project = boundProject(form(), m_quiet))
        project->SetV(QStringLiteral("Publish"), m_publish->isChecked());
}

// Runs both from the radio buttons and directly from TabGenerateShow(), which calls
// enableTestingUrl() afterwards and so lets that method settle the testing URL row.
void GenerationArea::rgWebServerChange()
{
    const auto project = boundProject(form(), m_quiet);
    if (!project)
        return;
    const int index = rgWebServerIndex();
    project->SetV(QStringLiteral("TestWebServer"), index + 1);
    const bool projectOpen = !form().state().projectName.trimmed().isEmpty();
    layoutItem(QStringLiteral("lciTestingURL"))
        ->setEnabled(projectOpen && index == 1 && project->GetV(QStringLiteral("AutoBrowse")).toBool());
}

void GenerationArea::chkbxBrowseClick()
{
    const auto project = boundProject(form(), m_quiet);
    if (!project)
        return;
    // Stored first, because enableTestingUrl() reads AutoBrowse back from the project.
    project->SetV(QStringLiteral("AutoBrowse"), m_browse->isChecked());
    enableTestingUrl();
}

// Outer blanks are dropped from the stored value but stay in the box, so the cursor is not
// disturbed while typing.
void GenerationArea::edTestingURLChange()
{
    if (const auto project = boundProject(form(), m_quiet))
        project->SetV(QStringLiteral("AutoBrowseURL"), m_testingUrl->text().trimmed());
}

void GenerationArea::TemplateOpenEditButtonClick()
{
    TemplateSource1Click();
}

void GenerationArea::TemplateSource1Click()
{
    // The box's text is stored again after the dialog, whether or not a folder was chosen. This
    // write does not depend on textChanged, which is not emitted when the text stays the same.
    ExeBrowDestFolderDlg(m_templateEdit);
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (fen && fen.ProjInit())
        fen.Project().setTemplate(m_templateEdit->text());
}

// Storing is left to BrowEditDestFolderChange(), which the box's text signal runs.
void GenerationArea::BrowEditDestFolderButtonClick()
{
    ExeBrowDestFolderDlg(m_destEdit);
}

void GenerationArea::edAppRootButtonClick()
{
    ExeBrowDestFolderDlg(m_appRoot);
}

namespace {

// The full form of a path the system accepts; throws for one it rejects (a
// NUL character, a name or a path longer than the file system allows).
QString systemFullPath(const QString& path)
{
    // A relative path is completed from the current folder. The folder need not exist.
    const QString full = QFileInfo(path).absoluteFilePath();
    const QByteArray encoded = QFile::encodeName(full);
    // Lengths are measured in encoded bytes, not characters, since the system's limits are in
    // bytes: a name of 130 "é" takes 260 bytes in UTF-8 and exceeds a NAME_MAX of 255. PATH_MAX
    // includes the closing NUL, hence < here and <= for the names.
    bool accepted = !path.contains(QChar(0)) && encoded.size() < PATH_MAX;
    for (const QString& name : full.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        accepted = accepted && QFile::encodeName(name).size() <= NAME_MAX;
    if (!accepted)
        throw std::runtime_error(
            QStringLiteral("\"%1\" is not a valid folder name.").arg(path).toStdString());
    return full;
}

} // namespace

// The box passed in decides the title and the starting folder, and receives the choice. A start
// left empty names no folder to begin in.
void GenerationArea::ExeBrowDestFolderDlg(QLineEdit* sender)
{
    QString title = QStringLiteral("Select folder");
    QString start;
    if (sender == m_destEdit) {
        title = QStringLiteral("Select project folder");
        // The application root serves as the start only when its row is shown and the folder
        // exists.
        if (!layoutItem(QStringLiteral("lciAppRoot"))->isHidden() && QFileInfo(m_appRoot->text()).isDir())
            start = m_appRoot->text();
    } else if (sender == m_templateEdit) {
        title = QStringLiteral("Select template folder");
        QString text = m_templateEdit->text();
        // Trailing slashes go first, so that absolutePath() takes the template folder as the last
        // name and yields its parent: "/srv/templates/web//" starts the dialog in
        // "/srv/templates". The size test keeps a lone "/" intact.
        while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
            text.chop(1);
        // An unacceptable path throws here, before the dialog opens, and the box keeps its text.
        if (!text.isEmpty())
            start = QFileInfo(systemFullPath(text)).absolutePath();
    }
    const QString chosen = form().prompter().selectFolder(title, start);
    // An empty result leaves the box untouched, so no change handler runs.
    if (chosen.isEmpty() || !sender)
        return;
    // The box's change handler runs through its text signal.
    sender->setText(chosen);
}

} // namespace tavrin
