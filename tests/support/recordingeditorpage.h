#pragma once
// A web code editor page that records the statements it is given and sends
// the messages a test hands it, in place of a browser.

#include "widgets/codeeditorpage.h"

#include <QStringList>
#include <QUrl>

class RecordingEditorPage : public tavrin::CodeEditorPage
{
public:
    bool initialised = true; // false: the browser engine is still starting
    QString error;           // a start-up failure of the browser engine
    bool made = false;
    QString nodeModules;
    QStringList statements;

    bool loaderInitialised() const override { return initialised; }
    QString loaderError() const override { return error; }
    bool created() const override { return made; }
    void create(QWidget*, const QString& folder, const QString&) override
    {
        made = true;
        nodeModules = folder;
    }
    void runScript(const QString& statement) override { statements.append(statement); }
    void send(const QString& json) { emit messageReceived(json); }
};
