#pragma once
// The code of one field edited from the field inspectors: the custom view and
// edit tags (from a template extension or written by hand), the client-side
// events and the option template.

#include <QString>

#include <functional>
#include <memory>

namespace tavrin {

class TMainForm;

// The inspector row whose button was pressed: its in-place editor.
class FieldInspectorPort
{
public:
    virtual ~FieldInspectorPort();
    virtual QString inPlaceText() const = 0;
    // Sets the in-place editor's value and posts it (the inspector stores it).
    virtual void postInPlace(const QString& value) = 0;
    virtual void repaint() = 0;
};

// The extension dialog in its tag modes.
class TagExtensionDialog
{
public:
    virtual ~TagExtensionDialog();
    virtual void setCaption(const QString& caption) = 0;
    virtual void setSettings(const QString& settings) = 0;
    virtual bool Execute() = 0;
    virtual QString settingsJson() const = 0;
    // The "Code" of the dialog's current package row.
    virtual QString currentPackageCode() const = 0;
};

class FieldTemplates
{
public:
    FieldTemplates(TMainForm& form, FieldInspectorPort& inspector);

    // Makes the extension dialog; without one the template extension button stays off.
    std::function<std::unique_ptr<TagExtensionDialog>()> extensionDialog;
    bool extensionButtonEnabled() const { return bool(extensionDialog); }

    void vgrViewTemplateEditPropertiesButtonClick(int button);
    void vgrEditTemplatePropertiesButtonClick(int button);
    void vgrEventsEditPropertiesButtonClick();
    void vgrOptionTemplateEditPropertiesButtonClick();

    // The text offered for new client events: a "click" handler for radio
    // buttons and check boxes, a "change" handler otherwise.
    static QString ClientEventsDefault(const QString& htmlTag);
    static QString CustomTemplateSettings()
    {
        return QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}");
    }

private:
    void customTag(bool view, int button);

    TMainForm& m_form;
    FieldInspectorPort& m_inspector;
};

} // namespace tavrin
