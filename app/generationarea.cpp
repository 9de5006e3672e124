#include "generationarea.h"

#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include <QAction>
#include <QDir>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace tavrin {

GenerationArea::GenerationArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabGenerate"));
    m_generate = new QPushButton(tr("Generate"), m_tab);
    m_generate->setObjectName(QStringLiteral("BtnGenerate"));
    m_generate->setEnabled(false);
    auto* layout = new QFormLayout(m_tab);
    layout->addRow(m_generate);
}

GenerationArea::~GenerationArea()
{
    cancelAndJoinWorkers();
}

bool GenerationArea::CheckNodeJs()
{
    const CommandOutput result =
        form().runCommand(QStringLiteral("node"), {QStringLiteral("--version")}, QDir::homePath());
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
void GenerationArea::LoadThemeVariables() {}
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

void GenerationArea::ensureEditorPackage()
{
    const QString folder = form().state().workingFolder;
    // npm works in the working folder, which a first start has not made yet.
    if (!QDir().mkpath(folder))
        return;
    const QString package = QString::fromLatin1(EditorPackage);
    const CommandOutput listed =
        form().runCommand(QStringLiteral("npm"), {QStringLiteral("ls"), package}, folder);
    if (!listed.output.contains(QLatin1String("(empty)"), Qt::CaseInsensitive))
        return;
    OverrideCursorScope wait;
    form().runCommand(QStringLiteral("npm"),
                      {QStringLiteral("install"),
                       package + QLatin1Char('@') + QString::fromLatin1(EditorPackageVersion),
                       QStringLiteral("--loglevel"), QStringLiteral("http"), QStringLiteral("--no-fund"),
                       QStringLiteral("--audit"), QStringLiteral("false")},
                      folder, std::chrono::minutes(10));
}

void GenerationArea::startTemplateUpdate(int mark)
{
    if (!templateUpdateWork)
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
