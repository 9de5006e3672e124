#pragma once
// The rules of the extensions dialog that need no widget: which packages a mode lists, the script
// and style-sheet lists, object kinds, the date and time filter of field rows, value conversions
// between the engine and the settings grids, the settings JSON of the tag modes and the package
// description page.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

namespace tavrin::extensions {

// The dialog's mode titles; the extensions mode is the first.
inline const QString ExtensionsCaption = QStringLiteral("Extensions");
inline const QString CustomViewTagsCaption = QStringLiteral("Custom View Tags");
inline const QString CustomEditTagsCaption = QStringLiteral("Custom Edit Tags");

// The package type from a parsed package.json: the product member, else the product keyword with the
// kind keyword; empty when the package is none of ours.
QString GetPackageType(const QJsonObject& package);
// Whether a package type is listed in a mode: the mode's title begins with it (letter case ignored).
bool typeFitsMode(const QString& type, const QString& caption);

// "|"-separated lists: the union, sorted, without duplicates and empty items; the first list less the
// items of the second, sorted and without duplicates. An empty second list leaves the first unchanged.
QString MergeListItems(const QString& list, const QString& items);
QString RemoveListItems(const QString& list, const QString& items);

// Object kinds as the settings grids show them.
int TableKindCode(const QString& tblType);
QString TableKindCaption(int code);

// Whether a field is listed for a package of this type: "Time..." packages list text or hidden fields
// of time values, "Date..." packages those of date values, other packages every field.
bool fieldFitsPackage(const QString& packageType, const QString& htmlTag, const QString& validate,
                      int dateFormat);

// How a settings column holds its values.
enum class ColumnKind
{
    Text,
    Boolean,
    Integer,
    Float,
    Colour,
};
ColumnKind columnKindOf(const QString& attributeType);

// Engine value to grid value: empty gives null; a COLOR "#RRGGBB" gives the colour number as text.
QVariant EngineToGridValue(const QVariant& value, const QString& type);
// Grid value to engine value: a colour column's number becomes "#rrggbb".
QVariant GridToEngineValue(const QVariant& value, ColumnKind kind);
// A grid value as text (a colour in the form #rrggbb).
QString gridValueText(const QVariant& value, ColumnKind kind);

// One column of the project settings row.
struct SettingsColumn
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    QVariant value; // invalid: null
};

// The settings JSON of a package: empty for a listed, disabled package; else "name" with the package id
// (when one is listed) and one member per column (not "id", "name" or "__..."); no members: empty.
QString GetProjectSettingsJson(bool hasPackage, bool enabled, const QString& packageId,
                               const QList<SettingsColumn>& columns);
// The members of a settings JSON text that name a column (not "id" or "name"), as grid values; the
// columns keep their values when the text is blank or no object.
void LoadSettingsJson(const QString& settings, QList<SettingsColumn>& columns);
// The "name" member of a settings JSON text; empty when there is none.
QString settingsPackageName(const QString& settings);

// The confirmation of the apply-to-all commands for a column and its value, or the whole row.
QString applyColumnQuestion(const QString& column, const QString& valueText);
QString applyRowQuestion();

// README Markdown as HTML; raw HTML in the text is left out, so a package cannot run script in the
// description page.
QString markdownToHtml(const QByteArray& markdown);
// The description page of a package: the reboot style sheet and the description in the body.
QByteArray descriptionPage(const QByteArray& styleSheet, const QString& description);
// Addresses that leave the description page for the user's browser.
bool isExternalAddress(const QString& address);

} // namespace tavrin::extensions
