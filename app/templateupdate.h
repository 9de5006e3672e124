#pragma once
// The background update check: the update service's reply offers a newer
// program and names the template packages; the template folder's package.json
// is completed with them and npm brings the packages up to date. The check
// runs on a worker thread of the window; every question, box and status line
// goes to the GUI thread, and the worker waits for each.
//
//   form.generation().templateUpdate().start(1);   // as the "Update Template" command

#include "database/data/proxysettings.h"
#include "prompter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin {

class TMainForm;
class GenerationArea;

// The members of the service's reply that the check uses.
struct UpdateReply
{
    bool old = false; // a newer program is available
    QString version;
    QString url;
    QStringList dependencies; // template package names, in the reply's order
};

// The reply (Base64 of a UTF-8 JSON object); nullopt when it cannot be read.
std::optional<UpdateReply> ParseUpdateReply(const QByteArray& base64);

// Only packages of the template's own scope: npm runs the install scripts of
// whatever it installs, so a name from the reply must not reach it otherwise.
bool IsTemplatePackageName(const QString& name);

// "~" + registry version + "." + minor + ".0" ("~20.7.0" for "20" and "7").
QString TemplateVersionRange(const QString& registryVersion, const QString& minorVersion);

// package.json with every missing name added to its dependencies under the
// range, formatted with an indentation of 4 and written as UTF-8. An absent
// dependencies member is an empty one; one that is not an object is left as it
// is. nullopt (and the reason) when the text is not a JSON object.
std::optional<QByteArray> MergeTemplateDependencies(const QByteArray& packageJson, const QStringList& names,
                                                    const QString& range, QString* error = nullptr);

// One status or output line as the update display shows it: npm's error prefix
// removed, a fetch line without its prefix and the registry's address.
struct UpdateStatusLine
{
    QString text;
    bool progress = false; // a passing line of the status bar, never a box
};
UpdateStatusLine ShapeUpdateStatus(const QString& line, const QString& registry);

// The address of the update service: the "UpdateServiceUrl" setting, else the publisher's.
QString UpdateServiceAddress(const QString& setting);
// An address the check may fetch from: https, or http to this machine only.
bool IsUpdateAddress(const QString& address);

class TemplateUpdate : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* DefaultServiceAddress = "https://update.tavrin.example/check";
    static constexpr const char* DefaultRegistry = "https://registry.npmjs.org/";
    static constexpr const char* InstallerName = "qelvo.exe";

    TemplateUpdate(TMainForm& form, GenerationArea& area);
    ~TemplateUpdate() override;

    // "Update Template": refused offline, ignored while a check runs.
    void dxBarBtnUpdateTemplateClick();
    // Starts a check with the tag (-1 start-up with the template update, 1 the
    // command, 0 the new-version offer only); false when one runs already or a
    // generation runs.
    bool start(int tag);
    bool running() const { return m_running; }
    // Stops a running check; the window joins its thread afterwards and then
    // forgets the run.
    void cancel();
    void forgetRun();

    // The reply's work: the offer and the template update. Runs on the check's
    // thread (or on the GUI thread, where its calls to the GUI run at once).
    void HttpDone(const QByteArray& reply);
    // One status or output line, on the GUI thread.
    void ShowUpdateTemplateStatus(const QString& message, MsgKind kind);

    // The template folder: the roaming data folder's Tavrin<year>/.
    QString templateFolder() const;

private:
    struct Snapshot; // the settings the check reads, taken on the GUI thread
    std::shared_ptr<Snapshot> takeSnapshot(int tag) const;
    void runCheck();
    // Runs body on the GUI thread and waits for it; false when the check was
    // stopped first (body then never runs).
    bool onGui(const std::function<void()>& body);
    // One status text to the display, through the GUI thread.
    void SetStatusText(const QString& text, MsgKind kind = MsgKind::Information);
    void offerNewVersion(const UpdateReply& reply);
    void updateTemplate(const UpdateReply& reply);
    // GET of the address on this thread; the body, or nullopt and the reason.
    std::optional<QByteArray> fetch(const QString& address, QString* error,
                                    const std::function<void(qint64 received, qint64 total)>& progress = {});
    bool stopped() const;

    TMainForm& m_form;
    GenerationArea& m_area;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
    std::shared_ptr<Snapshot> m_snapshot;
    QString m_registry = QString::fromLatin1(DefaultRegistry); // npm's, for the fetch lines
};

} // namespace tavrin
