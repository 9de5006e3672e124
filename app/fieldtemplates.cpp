/*
 * Edits the code attached to the engine's current field: custom view and edit tags, client-side
 * events and the option template. Each handler takes the current field from the form, opens a
 * dialog or code editor, and on OK passes the result to the inspector row through postInPlace. Tag
 * and event code also goes to the engine as a script addressed by table and field name, while the
 * option template is only posted to the row. A cancel stores nothing.
 */
#include "fieldtemplates.h"

#include "eventscripts.h"
#include "frmcodeeditor.h"
#include "guards.h"
#include "mainform.h"

namespace tavrin {

FieldInspectorPort::~FieldInspectorPort() = default;
TagExtensionDialog::~TagExtensionDialog() = default;

FieldTemplates::FieldTemplates(TMainForm& form, FieldInspectorPort& inspector)
    : m_form(form), m_inspector(inspector)
{
}

// Only the event name depends on the tag: RADIO and CHECKBOX in any letter case give "click",
// every other tag, an empty one included, gives "change". The events handler compares the edited
// code with this text to tell whether it was left as offered.
QString FieldTemplates::ClientEventsDefault(const QString& htmlTag)
{
    const bool click = htmlTag.compare(QLatin1String("RADIO"), Qt::CaseInsensitive) == 0 ||
                       htmlTag.compare(QLatin1String("CHECKBOX"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("{ // keys = event types, values = handler functions\r\n\t\"") +
           (click ? QStringLiteral("click") : QStringLiteral("change")) +
           QStringLiteral("\": function(e) {\r\n\t\t// Your code\r\n\t}\r\n}");
}

void FieldTemplates::vgrViewTemplateEditPropertiesButtonClick(int button)
{
    customTag(true, button);
}

void FieldTemplates::vgrEditTemplatePropertiesButtonClick(int button)
{
    customTag(false, button);
}

// Serves both tags: view picks the property, the script key and the captions. Button 0 opens the
// extension dialog, any other button the HTML editor. The property holds the settings and the
// script holds the code, so each path writes both.
void FieldTemplates::customTag(bool view, int button)
{
    const qelvo20::client::EngineTable table = m_form.GetCurrentTable();
    const qelvo20::client::EngineField field = m_form.GetCurrentField();
    if (!table || !field)
        return;
    const QString property = view ? QStringLiteral("FldViewTemplate") : QStringLiteral("FldEditTemplate");
    const qelvo20::client::ScriptAddress key{QStringLiteral("Template"),
                                             QStringLiteral("Field"),
                                             view ? QStringLiteral("ViewTemplate")
                                                  : QStringLiteral("EditTemplate"),
                                             QString(),
                                             table.TblName(),
                                             field.FldName()};
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    if (button == 0) {
        if (!extensionDialog)
            return;
        const std::unique_ptr<TagExtensionDialog> dialog = extensionDialog();
        dialog->setCaption(view ? QObject::tr("Custom View Tags") : QObject::tr("Custom Edit Tags"));
        dialog->setSettings(field.GetV(property).toString());
        if (!dialog->Execute())
            return;
        const QString settings = dialog->settingsJson();
        m_inspector.postInPlace(settings);
        field.SetV(property, settings);
        // With empty settings the script is emptied too, so no code stays behind without its
        // settings.
        fen.AddCustomScript(key, settings.isEmpty() ? QString() : dialog->currentPackageCode());
        return;
    }
    TfrmCodeEditor editor(m_form);
    editor.SetLanguage(TpsLanguage::psHTML);
    editor.setWindowTitle(view ? QObject::tr("Custom View Tag (HTML)")
                               : QObject::tr("Custom Edit Tag (HTML)"));
    QString text = fen.GetCustomScript(key);
    // OK without a change keeps what is there (an extension's template stays its own).
    if (!editor.EditString(text) || !editor.Modified())
        return;
    // Text with content is stored as typed, next to the fixed custom settings; blank text clears
    // both the property and the script.
    if (!text.trimmed().isEmpty()) {
        field.SetV(property, CustomTemplateSettings());
        fen.AddCustomScript(key, text);
    } else {
        field.SetV(property, QString());
        fen.AddCustomScript(key, QString());
    }
    m_inspector.postInPlace(field.GetV(property).toString());
}

void FieldTemplates::vgrEventsEditPropertiesButtonClick()
{
    const qelvo20::client::EngineTable table = m_form.GetCurrentTable();
    const qelvo20::client::EngineField field = m_form.GetCurrentField();
    if (!table || !field)
        return;
    // Runs on every way out from here, so the row is repainted after a cancel as well.
    const ScopeExit repaint([this] { m_inspector.repaint(); });
    const QString defaultText = ClientEventsDefault(field.GetV(QStringLiteral("FldHtmlTag")).toString());
    const qelvo20::client::ScriptAddress key{QStringLiteral("Client"), QStringLiteral("Field"),
                                             QStringLiteral("Events"), QString(),
                                             table.TblName(),          field.FldName()};
    const qelvo20::client::EngineProject& project = m_form.state().project;
    bool exists = project.ScriptExist(key);
    QString code = exists ? project.ScriptItem(key).ScriptCode() : QString();
    // An existing but empty script is offered the default like a missing one; exists stays true,
    // so it can still be deleted below.
    if (code.isEmpty())
        code = defaultText;
    TfrmCodeEditor editor(m_form);
    editor.SetLanguage(TpsLanguage::psJavaScript);
    editor.setWindowTitle(QObject::tr("Client-side Events (JavaScript)") + QStringLiteral(" - ") +
                          field.FldName());
    if (!editor.EditString(code))
        return;
    code = code.trimmed();
    // Code that differs from the offered default in white space only counts as no code, so OK on
    // the untouched text adds no script.
    if (!DiffersBeyondWhiteSpace(code, defaultText))
        code.clear();
    m_inspector.postInPlace(code);
    // Without code an existing script is deleted; with code a missing script is added first and
    // written only if that worked. No script and no code changes nothing here.
    if (exists && code.isEmpty()) {
        project.DeleteScript(key);
    } else if (!code.isEmpty()) {
        if (!exists)
            exists = project.AddScript(key);
        if (exists)
            project.ScriptItem(key).setScriptCode(code);
    }
}

void FieldTemplates::vgrOptionTemplateEditPropertiesButtonClick()
{
    const qelvo20::client::EngineField field = m_form.GetCurrentField();
    if (!field)
        return;
    const ScopeExit repaint([this] { m_inspector.repaint(); });
    TfrmCodeEditor editor(m_form);
    editor.SetLanguage(TpsLanguage::psHTML);
    editor.setWindowTitle(QObject::tr("Option Template - ") + field.FldName());
    // The text comes from the in-place editor and not from the engine, so a value typed there is
    // what gets edited.
    QString text = m_inspector.inPlaceText();
    if (editor.EditString(text))
        m_inspector.postInPlace(text.trimmed());
}

} // namespace tavrin
