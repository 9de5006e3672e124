/*
 * Asks an update service for the current program version and template packages, offers the
 * download of a newer program and brings the npm packages of the template folder up to date.
 * start() takes a snapshot of the settings and hands runCheck() to a worker, which goes through
 * fetch(), HttpDone(), offerNewVersion() and updateTemplate(). Status lines and questions go back
 * to the GUI thread through onGui(), which gives up waiting once the run is stopped. A cancel just
 * sets a flag, so the steps ask stopped() in between. m_running keeps a second run from starting,
 * and the tag decides both what is done and how the status is shown.
 */
#include "templateupdate.h"

#include "generationarea.h"
#include "mainform.h"
#include "npmproxy.h"
#include "utilities.h"

#include "platform/processrunner.h"
#include "platform/shellfolders.h"

#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>

namespace tavrin {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");

QString firstLine(const QString& text)
{
    // Cutting "a\r\nb" at the LF leaves a CR at the end, which the loop takes off along with other
    // trailing white space.
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// npm writes its errors as "npm ERR!" (up to version 9) or "npm error" (from 10).
const QRegularExpression& npmErrorLine()
{
    // With the multiline option ^ matches at the start of every line, so an error is found
    // anywhere in a longer output. The group at the end keeps a word such as "errors" from
    // matching.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*npm (ERR!|error)(\s|$))"),
                                            QRegularExpression::MultilineOption);
    return pattern;
}

QString npmNotFound()
{
    return QStringLiteral("npm not found. Please install Node.js v") +
           QString::number(GenerationArea::RequiredNodeMajor) +
           QStringLiteral(".x (with npm 8) or newer first.");
}

// The busy cursor while the worker downloads or npm runs, set and restored on
// the GUI thread without waiting there; a restore still runs after a stop.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (!m_gui)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
            Qt::QueuedConnection);
    }
    ~WaitCursor()
    {
        // The application, not the window, receives it: it outlives every window.
        if (m_gui)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QGuiApplication::restoreOverrideCursor(); },
                Qt::QueuedConnection);
    }
    // A copy would restore the cursor a second time for one setting, and override cursors are kept
    // as a stack.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // False under a plain QCoreApplication, which has no cursor. It is set before the
    // constructor's body runs and stays constant, so setting and restoring are both done or both
    // left out.
    const bool m_gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
};

} // namespace

std::optional<UpdateReply> ParseUpdateReply(const QByteArray& base64)
{
    // The abort option refuses any character outside the Base64 alphabet, so without trimmed() a
    // line break at the end of the reply would make it fail.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    UpdateReply reply;
    // Members that are absent or of another type become false, empty text or an empty list. An
    // empty JSON object is therefore a good reply that offers nothing and names no package.
    reply.old = object.value(QLatin1String("old")).toBool(false);
    reply.version = object.value(QLatin1String("version")).toString();
    reply.url = object.value(QLatin1String("url")).toString();
    for (const QJsonValue& name : object.value(QLatin1String("dependencies")).toArray())
        if (name.isString())
            reply.dependencies << name.toString();
    return reply;
}

bool IsTemplatePackageName(const QString& name)
{
    // The names come from the service and end up in package.json, from which npm installs, so
    // HttpDone() drops the whole reply when one name fails here.
    static const QRegularExpression pattern(QStringLiteral(R"(^@tavrin/[a-z0-9._-]+$)"));
    return pattern.match(name).hasMatch();
}

QString TemplateVersionRange(const QString& registryVersion, const QString& minorVersion)
{
    // "20" and "3" give "~20.3.0", which npm reads as any patch release of 20.3 but not 20.4.
    return QLatin1Char('~') + registryVersion + QLatin1Char('.') + minorVersion + QStringLiteral(".0");
}

std::optional<QByteArray> MergeTemplateDependencies(const QByteArray& packageJson, const QStringList& names,
                                                    const QString& range, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(packageJson, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    // QJsonObject keeps its keys sorted, so the members may come out in another order than the
    // file had; their values stay.
    QJsonObject package = document.object();
    const QJsonValue member = package.value(QLatin1String("dependencies"));
    // A missing member starts as an empty object. One of another type, such as an array, is left
    // as found and no name is added. Inside the object a name already present keeps its range, so
    // a range set by hand survives.
    if (member.isUndefined() || member.isObject()) {
        QJsonObject dependencies = member.toObject();
        for (const QString& name : names)
            if (!dependencies.contains(name))
                dependencies.insert(name, range);
        package.insert(QStringLiteral("dependencies"), dependencies);
    }
    // The indented form of the JSON writer is four spaces and never escapes "/".
    return QJsonDocument(package).toJson(QJsonDocument::Indented);
}

UpdateStatusLine ShapeUpdateStatus(const QString& line, const QString& registry)
{
    UpdateStatusLine shaped{line, false};
    // The trimmed copy serves only to recognise the kind of line; the shown text is cut from the
    // original.
    const QString trimmed = QString(line).remove(QRegularExpression(QStringLiteral(R"(^\s+)")));
    if (trimmed.startsWith(QLatin1String("npm ERR!")) || trimmed.startsWith(QLatin1String("npm error"))) {
        // Not tied to the start of the text, because updateTemplate() passes the whole output of
        // "npm outdated" as one message and the prefix has to go from each of its lines.
        static const QRegularExpression prefix(QStringLiteral(R"(npm (ERR!|error) ?)"));
        static const QRegularExpression login(
            QStringLiteral(R"(To correct this please trying logging in again with:\s*npm login[\r\n])"));
        shaped.text.remove(prefix);
        shaped.text.remove(login);
    } else if (trimmed.startsWith(QLatin1String("npm http fetch"))) {
        static const QRegularExpression prefix(QStringLiteral(R"(npm http fetch\s+)"));
        // With the registry's address ending in a slash, "npm http fetch GET 200
        // ADDRESS/@tavrin%2fcore 90ms" is cut down to "GET 200 @tavrin/core 90ms".
        shaped.text.remove(prefix);
        if (!registry.isEmpty())
            shaped.text.remove(registry, Qt::CaseInsensitive);
        shaped.text.replace(QLatin1String("%2f"), QLatin1String("/"), Qt::CaseInsensitive);
        shaped.progress = true;
    } else {
        // These are the beginnings of texts sent by updateTemplate() and offerNewVersion(), the
        // latter also with a percentage behind. If the wording changes there and not here, the
        // line counts as a message and opens a box under tag 1.
        shaped.progress = trimmed.startsWith(QLatin1String("Checking packages, please wait...")) ||
                          trimmed.startsWith(QLatin1String("Downloading new version..."));
    }
    return shaped;
}

QString UpdateServiceAddress(const QString& setting)
{
    const QString address = setting.trimmed();
    return address.isEmpty() ? QString::fromLatin1(TemplateUpdate::DefaultServiceAddress) : address;
}

bool IsUpdateAddress(const QString& address)
{
    // fetch() puts both the address it is given and the one it ends at through this test. An
    // address that carries a user name or password is refused whatever its scheme.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http only to this machine, where nobody on the way can change the reply.
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

// What the check reads of the settings and the window, taken on the GUI thread
// when it starts: the worker never touches the settings store.
struct TemplateUpdate::Snapshot
{
    // 1 is the user's command, which updates the packages whatever the settings say. With -1
    // updateOnStart decides, and with any other value HttpDone() ends after the offer.
    int tag = 0;
    bool checkNewVersion = true;
    bool updateOnStart = true;
    bool editorPackage = false; // the web editor is in use: its package belongs in the folder
    QString serviceAddress;
    QString versionText;
    QString range;
    // Ends in a slash, so file names are appended directly; empty when the roaming folder is not
    // known, which updateTemplate() reports.
    QString templateFolder;
    ProxySettings proxy;
};

// As a child of the area this object lives on the area's thread, and onGui() takes that thread as
// the one to run on.
TemplateUpdate::TemplateUpdate(TMainForm& form, GenerationArea& area)
    : QObject(&area), m_form(form), m_area(area)
{
}

TemplateUpdate::~TemplateUpdate() = default;

QString TemplateUpdate::templateFolder() const
{
    const QString roaming = platform::shellFolderPath(platform::ShellFolder::RoamingAppData);
    if (roaming.isEmpty())
        return {};
    // cleanPath drops a slash at the end, so it is added afterwards.
    return QDir::cleanPath(roaming + QStringLiteral("/Tavrin") + m_form.state().version.year) +
           QLatin1Char('/');
}

void TemplateUpdate::dxBarBtnUpdateTemplateClick()
{
    if (!m_form.IsInternetAvailable()) {
        m_form.prompter().error(QStringLiteral("Please connected to the internet before updating template."));
        return;
    }
    // The template folder must not change under a running generation.
    if (m_area.isGenerating()) {
        m_form.prompter().information(
            QStringLiteral("Generating scripts, please wait until it is completed first."));
        return;
    }
    if (!m_running)
        start(1);
}

std::shared_ptr<TemplateUpdate::Snapshot> TemplateUpdate::takeSnapshot(int tag) const
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->tag = tag;
    snapshot->checkNewVersion = TextToBool(
        m_form.readSetting(generalSection, QStringLiteral("CheckNewVersionOnStart"), QStringLiteral("True")));
    snapshot->updateOnStart = TextToBool(
        m_form.readSetting(generalSection, QStringLiteral("UpdateTemplateOnStart"), QStringLiteral("True")));
    // The editor's package is wanted only when WebView2 is there and the setting is "Default",
    // which a missing setting counts as.
    snapshot->editorPackage = m_form.IsWebView2Installed() &&
                              m_form.readSetting(generalSection, QStringLiteral("CodeEditor"),
                                                 QStringLiteral("Default")) == QLatin1String("Default");
    snapshot->serviceAddress =
        UpdateServiceAddress(m_form.readSetting(generalSection, QStringLiteral("UpdateServiceUrl")));
    const VersionGroup& version = m_form.state().version;
    snapshot->versionText = version.versionText;
    snapshot->range = TemplateVersionRange(version.major, version.minor);
    snapshot->templateFolder = templateFolder();
    snapshot->proxy = m_area.readProxySettings();
    return snapshot;
}

bool TemplateUpdate::start(int tag)
{
    // Refused during a generation too, since that works with the template folder this run would
    // change.
    if (m_running || m_area.isGenerating())
        return false;
    // Everything the worker reads is set before it starts. The registry goes back to the default
    // because an earlier run may have left another one, and a cancel left over from that run would
    // stop this one at once.
    m_snapshot = takeSnapshot(tag);
    m_registry = QString::fromLatin1(DefaultRegistry);
    m_cancel = false;
    m_running = true;
    m_area.setTemplateUpdateMark(tag);
    QThread* thread = m_area.startWorker([this] { runCheck(); },
                                         [this] {
                                             m_running = false;
                                             m_area.setTemplateUpdateMark(0);
                                         });
    thread->setObjectName(QStringLiteral("UpdateCheckThread"));
    return true;
}

void TemplateUpdate::cancel()
{
    // Nothing is interrupted here: fetch() and onGui() look at the flag about every 50 ms, and the
    // npm runs are given its address.
    m_cancel = true;
}

void TemplateUpdate::forgetRun()
{
    // Lets start() accept a new run; the flag for cancelling, the snapshot and the area's mark
    // stay as they are.
    m_running = false;
}

bool TemplateUpdate::stopped() const
{
    // The interruption is asked of the calling thread, so it tells of the worker only when the
    // worker itself calls.
    return m_cancel.load() || QThread::currentThread()->isInterruptionRequested();
}

bool TemplateUpdate::onGui(const std::function<void()>& body)
{
    // On the GUI thread the body runs directly: queued, it would wait for the very thread that is
    // blocked in the loop below.
    if (QThread::currentThread() == thread()) {
        m_form.guarded(body);
        return true;
    }
    struct Call
    {
        QMutex lock;
        bool abandoned = false;
        QSemaphore done;
    };
    // Shared, because the queued call may come up after the worker has left this method, and it
    // must still find the abandoned flag.
    auto call = std::make_shared<Call>();
    // body refers to the worker's own variables: once the worker has given up
    // waiting it must never run.
    QMetaObject::invokeMethod(
        this,
        [this, call, body] {
            // Held for as long as body runs. A worker that wants to give up meanwhile has to wait
            // at the same lock, so its variables stay alive until body is through.
            QMutexLocker lock(&call->lock);
            if (call->abandoned)
                return;
            // A failure is shown there; the worker goes on either way.
            m_form.guarded(body);
            call->done.release();
        },
        Qt::QueuedConnection);
    // The short wait lets a stop be noticed while the GUI thread is busy or about to end.
    while (!call->done.tryAcquire(1, 50)) {
        if (!stopped())
            continue;
        QMutexLocker lock(&call->lock);
        // With the lock taken, body has either finished or not begun. If it finished after the
        // wait ran out, the call counts as done; otherwise abandoned keeps it from ever running.
        // So false means that nothing was done.
        if (call->done.tryAcquire())
            return true;
        call->abandoned = true;
        return false;
    }
    return true;
}

void TemplateUpdate::SetStatusText(const QString& text, MsgKind kind)
{
    // The text can be captured by reference because onGui() returns only when the call has run or
    // can no longer run.
    onGui([this, &text, kind] { ShowUpdateTemplateStatus(text, kind); });
}

void TemplateUpdate::ShowUpdateTemplateStatus(const QString& message, MsgKind kind)
{
    const UpdateStatusLine line = ShapeUpdateStatus(message, m_registry);
    if (line.text.trimmed().isEmpty())
        return;
    // The mark is read from the area when the line arrives, not from the snapshot. Under 1,
    // progress goes to the status panel and other lines clear the panel and open a box. Under -1,
    // or when the command runner's mark is -1, every line goes to the panel. Otherwise the line is
    // dropped.
    const int tag = m_area.templateUpdateMark();
    if (tag == 1) {
        if (line.progress) {
            m_form.setStatusPanel(4, firstLine(line.text), -1);
            return;
        }
        m_form.setStatusPanel(4, QString(), -1);
        MessageRequest request;
        request.text = line.text.trimmed();
        request.kind = kind;
        request.buttons = {DlgButton::Ok};
        request.showAgainBox = false;
        request.width = 300;
        m_form.prompter().message(request);
    } else if (tag == -1 || m_area.commandRunnerMark() == -1) {
        m_form.setStatusPanel(4, firstLine(line.text), -1);
        m_form.timer(QStringLiteral("Timer1"))->start();
    }
}

std::optional<QByteArray> TemplateUpdate::fetch(const QString& address, QString* error,
                                                const std::function<void(qint64, qint64)>& progress)
{
    if (!IsUpdateAddress(address)) {
        *error = QStringLiteral("%1 is not an https address.").arg(address);
        return std::nullopt;
    }
    // Made in this method so that it belongs to the calling thread, whose local event loop below
    // serves it.
    QNetworkAccessManager network;
    network.setProxy(ApplyProxySettings(m_snapshot->proxy));
    QNetworkRequest request{QUrl(address)};
    // This policy refuses a step from https to http but follows one from http to http, so the
    // address reached is tested again after the loop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    QTimer watch;
    // abort() makes the reply finish with an error, and that signal ends the loop. A stop
    // therefore looks like a failed download, which is why the callers ask stopped() before they
    // report the error.
    QObject::connect(&watch, &QTimer::timeout, &loop, [this, reply] {
        if (stopped())
            reply->abort();
    });
    watch.start(50);
    // A reply that has already finished sends no further signal, and the loop would then never
    // end.
    if (!reply->isFinished())
        loop.exec();
    std::optional<QByteArray> body;
    const QString reached = reply->url().toString(QUrl::FullyEncoded);
    if (reply->error() != QNetworkReply::NoError)
        *error = reply->errorString();
    else if (!IsUpdateAddress(reached)) // a redirection may not lead off https either
        *error = QStringLiteral("%1 is not an https address.").arg(reached);
    else
        body = reply->readAll();
    delete reply;
    return body;
}

void TemplateUpdate::runCheck()
{
    QUrl address(m_snapshot->serviceAddress);
    // Starting from the address keeps a query that the setting already has; the version is added
    // to it.
    QUrlQuery query(address);
    query.addQueryItem(QStringLiteral("version"), m_snapshot->versionText);
    address.setQuery(query);
    QString error;
    const std::optional<QByteArray> reply = fetch(address.toString(QUrl::FullyEncoded), &error);
    if (stopped())
        return;
    if (!reply) {
        // Without the service there is no offer and no new package name, but
        // the packages the folder names can still be brought up to date.
        SetStatusText(QStringLiteral("The update service cannot be reached: ") + error, MsgKind::Error);
        HttpDone(QByteArray("e30=")); // {}
        return;
    }
    HttpDone(*reply);
}

void TemplateUpdate::HttpDone(const QByteArray& reply)
{
    // Called on the GUI thread outside a run: the settings as they are now.
    if (!m_running && QThread::currentThread() == thread())
        m_snapshot = takeSnapshot(m_area.templateUpdateMark());
    // Empty when no run has started yet and the call comes from another thread, where the settings
    // are not read.
    if (!m_snapshot)
        return;
    const std::optional<UpdateReply> parsed = ParseUpdateReply(reply);
    if (!parsed) {
        SetStatusText(QStringLiteral("Response cannot be parsed."), MsgKind::Error);
        return;
    }
    // All names are tested before anything is offered or written, so one bad name leaves both the
    // program and the folder as they were.
    for (const QString& name : parsed->dependencies) {
        if (!IsTemplatePackageName(name)) {
            SetStatusText(QStringLiteral("Response names a package that is not a template package: ") + name,
                          MsgKind::Error);
            return;
        }
    }
    offerNewVersion(*parsed);
    if (stopped())
        return;
    const int tag = m_snapshot->tag;
    if ((tag == -1 && m_snapshot->updateOnStart) || tag == 1)
        updateTemplate(*parsed);
}

void TemplateUpdate::offerNewVersion(const UpdateReply& reply)
{
    if (!m_snapshot->checkNewVersion || !reply.old || reply.version.isEmpty() || reply.url.isEmpty())
        return;
    // The program never starts what it downloads: the user installs it.
    DlgButton answer = DlgButton::Cancel;
    // The answer starts as Cancel, so a stop before the question or a failure while it is shown
    // counts as a refusal.
    if (!onGui([this, &answer, &reply] {
            answer = m_form.prompter().ask(QStringLiteral("Tavrin v") + reply.version +
                                               QStringLiteral(" is released, do you want to download now?"),
                                           MsgKind::Confirmation, {DlgButton::Ok, DlgButton::Cancel});
        }) ||
        answer != DlgButton::Ok)
        return;
    const auto failed = [this](const QString& why) {
        onGui([this, &why] {
            m_form.prompter().error(QStringLiteral("Failed to download new version: ") + why);
        });
    };
    QString folderError;
    const QString downloads = platform::shellFolderPath(platform::ShellFolder::Downloads, &folderError);
    if (downloads.isEmpty()) {
        failed(folderError);
        return;
    }
    // The file name is fixed in the program and not taken from the address, so the reply has no
    // influence on where the download is stored.
    const QString target = QDir(downloads).filePath(QString::fromLatin1(InstallerName));
    SetStatusText(QStringLiteral("Downloading new version..."));
    QString error;
    // Kept in an optional so that the cursor is put back right after the download, before any of
    // the boxes below opens.
    std::optional<WaitCursor> wait(std::in_place);
    const std::optional<QByteArray> body = fetch(reply.url, &error, [this](qint64 received, qint64 total) {
        // Without a known size the total is not positive and no percentage is shown. 512 of 2048
        // bytes give 25%.
        if (total > 0)
            SetStatusText(QStringLiteral("Downloading new version... ") +
                          QString::number(received * 100 / total) + QLatin1Char('%'));
    });
    wait.reset();
    if (stopped())
        return;
    if (!body) {
        failed(error);
        return;
    }
    // A file of that name is replaced only by a whole download.
    QSaveFile file(target);
    // The tests run from left to right, so a short write never reaches commit(), and QSaveFile
    // then throws its temporary file away and leaves an existing installer as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*body) != body->size() || !file.commit()) {
        failed(file.errorString());
        return;
    }
    onGui([this, &target] {
        m_form.prompter().information(QStringLiteral("The new version is downloaded at ") +
                                      QDir::toNativeSeparators(target) + QStringLiteral(", please install."));
    });
}

void TemplateUpdate::updateTemplate(const UpdateReply& reply)
{
    const QString folder = m_snapshot->templateFolder;
    SetStatusText(QStringLiteral("Checking packages, please wait..."));
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        SetStatusText(
            QStringLiteral("Cannot create the template folder %1.").arg(QDir::toNativeSeparators(folder)),
            MsgKind::Error);
        return;
    }
    platform::ProcessRunner& runner = m_form.processRunner();
    // Each of these commands runs in the template folder, since npm works on the package.json it
    // finds there, and ends after ten minutes or on a cancel.
    const auto npm = [this, &runner, &folder](const QStringList& arguments,
                                              const platform::ProcessRunner::Environment& environment) {
        return CaptureCommandOutput(runner, QStringLiteral("npm"), arguments, folder,
                                    std::chrono::minutes(10), &m_cancel, environment);
    };
    // Done before the commands below that ask the registry, so that they already find the proxy.
    m_area.applyNpmProxy(m_snapshot->proxy,
                         [&npm](const QStringList& arguments) { return npm(arguments, {}); });
    if (stopped())
        return;

    // package.json names every package of the reply; a file that cannot be read is left alone.
    const QString packageFile = folder + QStringLiteral("package.json");
    // Without a file the merge starts from an empty object, so the first run creates package.json.
    QByteArray text("{}");
    if (QFile::exists(packageFile)) {
        QFile file(packageFile);
        if (!file.open(QIODevice::ReadOnly)) {
            SetStatusText(QStringLiteral("Cannot read %1: %2")
                              .arg(QDir::toNativeSeparators(packageFile), file.errorString()),
                          MsgKind::Error);
            return;
        }
        text = file.readAll();
    }
    QStringList names = reply.dependencies;
    if (m_snapshot->editorPackage)
        names << QString::fromLatin1(GenerationArea::EditorPackage);
    QString error;
    const std::optional<QByteArray> merged =
        MergeTemplateDependencies(text, names, m_snapshot->range, &error);
    if (!merged) {
        SetStatusText(
            QStringLiteral("%1 cannot be parsed: %2").arg(QDir::toNativeSeparators(packageFile), error),
            MsgKind::Error);
        return;
    }
    // The file must be in place before npm runs, because "outdated" compares what package.json
    // names with what is installed.
    QSaveFile file(packageFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(*merged) != merged->size() || !file.commit()) {
        SetStatusText(QStringLiteral("Cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(packageFile), file.errorString()),
                      MsgKind::Error);
        return;
    }

    const platform::ProcessRunner::Environment environment = m_area.childEnvironment(QStringLiteral("npm"));
    const CommandOutput outdated = npm({QStringLiteral("outdated")}, environment);
    if (stopped())
        return;
    // Asked after stopped(), so that a command that never started because of a cancel is not
    // reported as a missing npm.
    if (!outdated.started) {
        SetStatusText(npmNotFound(), MsgKind::Error);
        return;
    }
    // npm ends "outdated" with 1 whenever something is outdated, so only its error lines tell a failure.
    if (outdated.output.contains(npmErrorLine())) {
        SetStatusText(outdated.output, MsgKind::Error);
        return;
    }
    if (outdated.output.trimmed().isEmpty()) {
        SetStatusText(QStringLiteral("Packages are up-to-date"));
        return;
    }
    // npm writes MISSING for a package that package.json names but the folder lacks. One such
    // entry is enough to choose "install" for the whole folder; otherwise the installed ones are
    // updated.
    const QString command = outdated.output.contains(QLatin1String("MISSING"), Qt::CaseInsensitive)
                                ? QStringLiteral("install")
                                : QStringLiteral("update");
    // The fetch lines name the registry npm uses, which the status shows without.
    QString registry = npm({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("registry")}, {})
                           .output.trimmed();
    // An answer that is not an address, such as an error text, gives way to the default. The slash
    // at the end matters because ShapeUpdateStatus() cuts exactly this text out and would
    // otherwise leave a slash before the package name.
    if (!registry.startsWith(QLatin1String("http")))
        registry = QString::fromLatin1(DefaultRegistry);
    else if (!registry.endsWith(QLatin1Char('/')))
        registry += QLatin1Char('/');
    // ShowUpdateTemplateStatus() reads m_registry on the GUI thread, so it is set there too, and
    // before the first fetch line arrives.
    onGui([this, &registry] { m_registry = registry; });
    const WaitCursor wait;
    // The log level "http" makes npm write a line per request, which arrives here one by one and
    // becomes the progress text. No time limit is set, so a long installation ends by itself or
    // through m_cancel.
    const platform::ProcessResult result = runner.stream(
        QStringLiteral("npm"),
        {command, QStringLiteral("--loglevel"), QStringLiteral("http"), QStringLiteral("--no-fund"),
         QStringLiteral("--audit"), QStringLiteral("false")},
        folder, platform::ProcessRunner::NoTimeout,
        [this](const QString& line, bool) { SetStatusText(line); }, &m_cancel, environment);
    // Only a run that could not start is reported here; what npm itself says has already gone
    // through SetStatusText() line by line.
    if (!result.started && !stopped())
        SetStatusText(npmNotFound(), MsgKind::Error);
}

} // namespace tavrin
