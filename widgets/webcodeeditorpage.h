#pragma once
// The code editor page in a QtWebEngine browser. Part of the web view plugin
// (libtavrin_webview.so); the program reaches it through webview.h only.

#include "codeeditorpage.h"

#include <QVariant>

namespace tavrin {

// Registers our scheme with the browser engine (once; before its first page)
// and lets it run as root without its sandbox.
void registerEditorScheme();

// The page in a QtWebEngine browser.
class WebCodeEditorPage : public CodeEditorPage
{
    Q_OBJECT
public:
    explicit WebCodeEditorPage(QObject* parent = nullptr);
    ~WebCodeEditorPage() override;
    bool loaderInitialised() const override { return true; }
    QString loaderError() const override { return {}; }
    bool created() const override;
    void create(QWidget* host, const QString& nodeModules, const QString& packagePath) override;
    void runScript(const QString& statement) override;
    // Runs a statement and hands its value to the callback (for checks on the page).
    void evaluate(const QString& statement, const std::function<void(const QVariant&)>& callback);
    QWidget* view() const;

private:
    struct Parts;
    Parts* m_parts = nullptr;
};

} // namespace tavrin
