#pragma once
// One generation of the open project: the checks, the output dialog, the
// engine's generation script, Node.js on the template's core script, the style
// sheets and the result. It runs on the GUI thread and keeps the event loop
// alive while it waits; questions go through the window's Prompter.

#include "consoleline.h"

#include "platform/processrunner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace tavrin {

class GenerationArea;
class TMainForm;

// Ends a run without a message box (a cancel, or No to the missing-theme
// question).
struct SilentAbort
{
};

class GenerationRun : public QObject
{
    Q_OBJECT
public:
    // Settings of the style-sheet step.
    static constexpr const char* DefaultRtlLanguagePattern = "^(ar|fa|he|iw|ug|ur)";

    GenerationRun(TMainForm& form, GenerationArea& area);
    ~GenerationRun() override;

    // The whole run; withDialog shows the output selection dialog first.
    // Failures before the progress window are message boxes; a silent abort
    // is swallowed; any other exception is thrown after the closing step.
    void BtnGenerateClick(bool withDialog);
    bool isRunning() const { return m_running; }

    // The Node.js command line: options, the core script and the script.
    static QStringList nodeArguments(const QString& maxOldSpaceSize, bool exposeGc, const QString& coreScript,
                                     const QString& generationScript);
    // The core script: <GitPath>/syscode/functions.js when GitPath is set,
    // else the template package's script in the working folder.
    static QString coreScriptPath(const QString& gitPath, const QString& workingFolder);

    // How long the window stays after a run without errors (ms).
    int closeDelayMs = 2000;
    // The browse step's polls for the started site: how many, and how far apart (ms).
    int browsePolls = 20;
    int browsePollMs = 3000;
    // The process of the site the last browse step started (0: none); it runs
    // in a process group of its own and outlives the run.
    qint64 sitePid = 0;

private:
    void runSteps(bool withDialog);
    bool checkUploadFolder();
    bool checkSecurity();
    void readViewDefinitions();
    // Steps 13 to 28; true when the run went through building without stopping.
    bool generateAfterProgressWindow();
    void deleteStaleProjectFiles();
    void clearProjectFolder(const QString& folder);
    bool publishFolderCheck();
    bool BuildAndPublish();
    void browseStep();
    void styleSheetStep();
    bool CompileScss(const QString& source, bool compress, bool itemRtl, const QString& loadPaths,
                     const QString& css);
    void compileSpecial(const QString& id, const QString& sourceFile, const QString& loadPath);
    bool EnsureThemeVariables();
    void WriteThemeVariablesScss();
    void ConfirmMissingTheme();
    void CheckGenerationCancelled();
    bool GetProjectVarBool(const QString& name, bool fallback) const;
    void console(const QString& line, TFontType font);
    bool consoleHasError() const;
    // Runs a program to its end on a worker while the event loop goes on;
    // merged: both output channels in stdOut, in writing order.
    platform::ProcessResult captureAlive(const QString& program, const QStringList& arguments,
                                         const QString& folder, bool merged = false);
    QString toolPath(const QString& tool) const;
    void focusControl(const char* name);
    void showPage(const char* pageControl, const char* page);

    TMainForm& m_form;
    GenerationArea& m_area;
    bool m_running = false;
    enum class ThemeAnswer
    {
        NotAsked,
        Yes,
        No
    } m_themeAnswer = ThemeAnswer::NotAsked;
    bool m_rtl = false;
    bool m_variablesWritten = false;
    QString m_scriptFolder;
    std::unique_ptr<QTemporaryDir> m_private; // the variables file and the source copies
};

} // namespace tavrin
