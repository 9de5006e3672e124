#pragma once
// The languages of the generated site: which of the template's language files the
// project uses ("Languages"), the default language and "Multi-language" on the
// general options page, and the customised locales ("Locale Settings").

#include "frmsetting.h"

#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace tavrin {

class TMainForm;

// Customised locales first, then by id (ordinal, letter case counts).
void sortLocales(QList<TLocale>& locales);

// The locale dialog's rows as one JSON object in grid order: a null value is null, a check box
// 1 or 0, a number row a number, any other row its text; the empty text when there are no rows.
QString localeJson(const widgets::VerticalGrid& grid);

class LanguageCommands : public QObject
{
    Q_OBJECT
public:
    // Puts "Multi-language" and "Default language" into the given row of the general options page.
    LanguageCommands(TMainForm& form, QWidget* generalOptions, QHBoxLayout* row);

    QCheckBox* chkMultiLang() const { return m_multiLanguage; }
    QComboBox* cbDefLang() const { return m_defaultLanguage; }
    QToolButton* cbDefLangButton() const { return m_languagesButton; }

    // "Languages" (also the drop-down's button).
    void dxBarBtnLangClick();
    void cbDefLangButtonClick() { dxBarBtnLangClick(); }
    // The drop-down's list is about to open: its items are made again.
    void cbDefLangDropDown();
    void cbDefLangChange();
    void SelectDefaultLanguage();
    void chkMultiLangPropertiesChange();
    // "Locale Settings".
    void dxBarBtnLocaleClick();

    // The general options page shows: the check box without its handler, then the default.
    void loadFromProject();

private:
    bool hasProject() const;
    // The drop-down's items from the language files; the item of `selectFile` (without case)
    // becomes current without running the change handler.
    void fillItems(const QString& selectFile);

    TMainForm& m_form;
    QWidget* m_generalOptions;
    QCheckBox* m_multiLanguage;
    QComboBox* m_defaultLanguage;
    QToolButton* m_languagesButton;
    bool m_filling = false;
};

} // namespace tavrin
