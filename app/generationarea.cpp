#include "generationarea.h"
#include "backgroundcommands.h"

#include "commandrunner.h"
#include "formats/formaterror.h"
#include "formats/vytheme.h"
#include "generaterun.h"
#include "guards.h"
#include "mainform.h"
#include "progressfrm.h"
#include "stylesheets.h"
#include "utilities.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

namespace tavrin {

GenerationArea::GenerationArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabGenerate"));
    m_generate = new QPushButton(tr("Generate"), m_tab);
    m_generate->setObjectName(QStringLiteral("BtnGenerate"));
    m_generate->setEnabled(false);
    m_templateEdit = new QLineEdit(m_tab);
    m_templateEdit->setObjectName(QStringLiteral("TemplateOpenEdit"));
    m_destEdit = new QLineEdit(m_tab);
    m_destEdit->setObjectName(QStringLiteral("BrowEditDestFolder"));
    m_clearFolder = new QCheckBox(tr("Clear project folder first"), m_tab);
    m_clearFolder->setObjectName(QStringLiteral("chkClearFolder"));
    m_vgTheme = new QTreeWidget(m_tab);
    m_vgTheme->setObjectName(QStringLiteral("vgTheme"));
    m_vgTheme->setHeaderLabels({tr("Theme variable"), tr("Name")});
    m_vgTheme->setRootIsDecorated(false);
    m_vgTheme->header()->setStretchLastSection(true);
    buildGenerateTab();
    connect(m_generate, &QPushButton::clicked, this,
            [this] { this->form().guarded([this] { BtnGenerateClick(true); }); });
    m_runner = new CommandRunner(
        form.processRunner(),
        [this](const QString& line) {
            if (m_progressForm) {
                m_progressForm->ConsoleMessage = line;
                m_progressForm->AddMessageToConsole();
            } else {
                // The template update's display takes these lines once it exists.
                this->form().setStatusPanel(4, line, -1);
            }
        },
        this);
    m_run = new GenerationRun(form, *this);
}

GenerationArea::~GenerationArea()
{
    cancelAndJoinWorkers();
    delete m_progressForm;
    m_progressForm = nullptr;
}

void GenerationArea::setProgressForm(TProgressForm* progress)
{
    if (m_progressForm == progress)
        return;
    TProgressForm* old = m_progressForm;
    m_progressForm = progress;
    // Never called from inside the old window's own handlers, so it can go at once.
    if (old && old->isVisible())
        old->close();
    delete old;
}

bool GenerationArea::isGenerating() const
{
    return m_run->isRunning();
}

void GenerationArea::BtnGenerateClick(bool withDialog)
{
    m_run->BtnGenerateClick(withDialog);
}

void GenerationArea::dxBarBtnGenerateAllClick()
{
    if (isGenerating()) {
        m_run->BtnGenerateClick(false); // tells the user a run is going on
        return;
    }
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!fen)
        return;
    fen.SetV(QStringLiteral("GenAll"), true);
    try {
        form().pcMain()->setCurrentWidget(form().tsSettings());
        form().PageControl2()->setCurrentWidget(m_tab);
        m_run->BtnGenerateClick(false);
    } catch (...) {
        // Started from a command, a failed run shows nothing more.
    }
    fen.SetV(QStringLiteral("GenAll"), false);
}

void GenerationArea::dxBarBtnGenerateLastClick()
{
    form().pcMain()->setCurrentWidget(form().tsSettings());
    form().PageControl2()->setCurrentWidget(m_tab);
    try {
        m_run->BtnGenerateClick(false);
    } catch (...) {
    }
}

void GenerationArea::connectCommands()
{
    const auto whenSetUp = [this](void (GenerationArea::*command)()) {
        return [this, command] {
            const qelvo20::client::EngineApp& fen = form().state().fen;
            if (fen && fen.ProjInit())
                (this->*command)();
        };
    };
    form().setCommandHandler(QStringLiteral("dxBarBtnGenerateAll"),
                             whenSetUp(&GenerationArea::dxBarBtnGenerateAllClick));
    form().setCommandHandler(QStringLiteral("dxBarBtnGenerateLast"),
                             whenSetUp(&GenerationArea::dxBarBtnGenerateLastClick));
    connect(form().PageControl2(), &QTabWidget::currentChanged, this, [this] {
        if (form().PageControl2()->currentWidget() == m_tab)
            form().guarded([this] { TabGenerateShow(); });
    });
    // F3 on the object tree or the tables grid: the object's properties. Bound
    // to those two only, so that F3 in a code view stays its find next.
    for (const char* name : {"TreeView1", "tlTables"}) {
        QWidget* host = form().findChild<QWidget*>(QString::fromLatin1(name));
        if (!host)
            continue;
        auto* properties =
            new QShortcut(QKeySequence(Qt::Key_F3), host, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        properties->setObjectName(QStringLiteral("FormShortCutF3"));
        connect(properties, &QShortcut::activated, this, [this] {
            if (QAction* command = form().command(QStringLiteral("dxBarBtnProperties"));
                command && command->isEnabled())
                command->trigger();
        });
    }
}

void GenerationArea::LoadGenerateTab()
{
    TabGenerateShow(false);
}

QString GenerationArea::FillThemeVariables(const QString& text) const
{
    ThemeValues values;
    values.rows = m_themeRows;
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (fen) {
        values.projectVariable = [&fen](const QString& name) { return fen.GetV(name); };
        const qelvo20::client::EngineProject project = fen.Project();
        values.bodyFont = project.BodyFont();
        values.bodySize = project.BodySize();
    }
    values.locale = QLocale();
    return tavrin::FillThemeVariables(text, values);
}

bool GenerationArea::CheckNodeJs(const CommandOutput& result)
{
    static const QRegularExpression versionPattern(QStringLiteral(R"((\d+)\.(\d+)\.(\d+))"));
    const QRegularExpressionMatch match = versionPattern.match(result.output);
    const QString major = QString::number(RequiredNodeMajor);
    // There is no installer to run for the user on this system: a missing or
    // old Node.js ends the program after the message, as a declined offer does.
    if (!result.started || result.timedOut || !match.hasMatch()) {
        form().prompter().error(QStringLiteral("Node.js not found, please download and install Node.js v") +
                                major + QStringLiteral(".x (or newer) first."));
        form().exitProgram(0);
        return false;
    }
    const int found =
        MakeVersionInt(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), 0);
    if (found < MakeVersionInt(RequiredNodeMajor, RequiredNodeMinor, 0, 0)) {
        form().prompter().error(QStringLiteral("Node.js >= ") + major +
                                QStringLiteral(" is required, please download and install Node.js first."));
        form().exitProgram(0);
        return false;
    }
    return true;
}

// The proxy, theme and git steps read the project and the template's theme
// files; the generation work gives them their bodies.
void GenerationArea::SetNpmProxy() {}
void GenerationArea::LoadThemeVariables()
{
    // The rows of the theme grid: name, caption and kind of every variable of
    // the template's theme definition. Editing them comes with the theme editor.
    m_themeRows.clear();
    m_vgTheme->clear();
    const QString file = form().state().workingFolder + QStringLiteral("themes/theme.xml");
    if (!QFileInfo::exists(file))
        return;
    const formats::vytheme::TXMLVythemeType definition = formats::vytheme::Loadvytheme(file);
    for (const formats::vytheme::TXMLCategoryType& category : definition.categories) {
        for (const formats::vytheme::TXMLStyleType& style : category.styles) {
            const QString type = style.type.toUpper();
            ThemeRow row{style.id, style.name,
                         type == QLatin1String("COLOR")   ? 1
                         : type == QLatin1String("IMAGE") ? 2
                                                          : 0};
            m_themeRows.append(row);
            auto* item = new QTreeWidgetItem(m_vgTheme, {row.caption, row.name});
            item->setData(0, Qt::UserRole, row.tag);
        }
    }
}
void GenerationArea::LoadThemeList() {}

void GenerationArea::ApplyGitSettings()
{
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!fen)
        return;
    const auto text = [&fen](const char* name) { return fen.GetV(QString::fromLatin1(name)).toString(); };
    if (text("GitRemoteUrl").isEmpty() || text("GitUserName").isEmpty() || text("GitPassword").isEmpty())
        return;
    form().menu(QStringLiteral("GitMenu"))->setEnabled(true);
    form().statusPanel(0).widget->setVisible(true);
    if (!fetchProjectFromGit())
        return;
    QTimer* fetchTimer = form().timer(QStringLiteral("FetchTimer"));
    if (TextToBool(text("GitAutoFetch")) && !fetchTimer->isActive()) {
        int seconds = fen.GetV(QStringLiteral("GitAutoFetchPeriod")).toInt();
        if (seconds <= 0)
            seconds = 180;
        fetchTimer->setInterval(seconds * 1000);
        fetchTimer->start();
    }
}

void GenerationArea::FetchTimerTimer()
{
    const AppState& state = form().state();
    QTimer* fetchTimer = form().timer(QStringLiteral("FetchTimer"));
    if (!state.fen || !form().statusPanel(0).widget->isVisible() || state.projectFile.isEmpty() ||
        !TextToBool(state.fen.GetV(QStringLiteral("GitAutoFetch")).toString())) {
        fetchTimer->stop();
        return;
    }
    fetchProjectFromGit();
}

bool GenerationArea::fetchProjectFromGit()
{
    const qelvo20::client::EngineApp& fen = form().state().fen;
    const QString result = fen.FetchProjectFromGit(form().state().projectFile);
    const QString reason = fen.ProjErr().trimmed();
    if (!reason.isEmpty()) {
        // The remote commands stay off, and say why, instead of failing again
        // on every tick: an engine without remote support, or a remote it
        // cannot reach with the project's settings.
        form().timer(QStringLiteral("FetchTimer"))->stop();
        form().setStatusPanel(0, QString(), -1);
        form().statusPanel(0).widget->setToolTip(reason);
        for (const char* name : {"dxBarBtnGitFetch", "dxBarBtnGitPull", "dxBarBtnGitPush", "dxBarBtnGitSync"})
            if (QAction* command = form().command(QString::fromLatin1(name))) {
                command->setToolTip(reason);
                command->setStatusTip(reason);
            }
        return false;
    }
    form().statusPanel(0).widget->setToolTip(tr("Synchronize Changes"));
    form().setStatusPanel(0, result, result.isEmpty() ? -1 : 128);
    return true;
}

QString GenerationArea::editorPackageTarball()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tavrin-editor-") +
           QString::fromLatin1(EditorPackageVersion) + QStringLiteral(".tgz");
}

void GenerationArea::ensureEditorPackage(BackgroundCommands& commands, std::function<void()> done)
{
    const QString folder = form().state().workingFolder;
    // npm works in the working folder, which a first start has not made yet.
    if (!QDir().mkpath(folder)) {
        done();
        return;
    }
    const QString package = QString::fromLatin1(EditorPackage);
    commands.run(
        QStringLiteral("npm"), {QStringLiteral("ls"), package}, folder, std::chrono::seconds(60),
        [this, &commands, folder, done = std::move(done)](const CommandOutput& listed) {
            QString tarball;
            form().guarded([&] {
                if (!listed.output.contains(QLatin1String("(empty)"), Qt::CaseInsensitive))
                    return;
                // Our own package, packed beside the program: a package of that name from
                // the public registry could be anyone's.
                if (!QFileInfo(editorPackageTarball()).isFile()) {
                    form().prompter().error(tr("The code editor package %1 is missing.")
                                                .arg(QDir::toNativeSeparators(editorPackageTarball())));
                    return;
                }
                tarball = editorPackageTarball();
            });
            if (tarball.isEmpty()) {
                done();
                return;
            }
            auto wait = std::make_shared<OverrideCursorScope>();
            commands.run(QStringLiteral("npm"),
                         {QStringLiteral("install"), tarball, QStringLiteral("--loglevel"),
                          QStringLiteral("http"), QStringLiteral("--no-fund"), QStringLiteral("--audit"),
                          QStringLiteral("false")},
                         folder, std::chrono::minutes(10), [wait, done](const CommandOutput&) mutable {
                             wait.reset();
                             done();
                         });
        });
}

void GenerationArea::startTemplateUpdate(int mark)
{
    // The template folder must not change under a running generation.
    if (!templateUpdateWork || isGenerating())
        return;
    m_templateUpdateMark = mark;
    startWorker(templateUpdateWork, [this] { m_templateUpdateMark = 0; });
}

QThread* GenerationArea::startWorker(const std::function<void()>& work, const std::function<void()>& finished)
{
    QThread* thread = QThread::create([work] {
        try {
            work();
        } catch (...) {
            // A worker reports its own failures through the GUI thread; an
            // escaped exception must not end the program.
        }
    });
    m_workers.append(thread);
    connect(thread, &QThread::finished, this, [this, thread, finished] {
        // A worker already joined and freed by cancelAndJoinWorkers is no
        // longer in the list; its pointer is only compared, never used.
        if (m_workers.removeAll(thread) == 0)
            return;
        thread->deleteLater();
        if (finished)
            finished();
    });
    thread->start();
    return thread;
}

int GenerationArea::runningWorkers() const
{
    int running = 0;
    for (QThread* thread : m_workers)
        if (thread->isRunning())
            ++running;
    return running;
}

void GenerationArea::cancelAndJoinWorkers()
{
    const QList<QThread*> workers = m_workers;
    for (QThread* thread : workers)
        thread->requestInterruption();
    for (QThread* thread : workers)
        thread->wait();
    for (QThread* thread : workers) {
        m_workers.removeAll(thread);
        thread->disconnect(this);
        delete thread;
    }
    m_templateUpdateMark = 0;
}

} // namespace tavrin
