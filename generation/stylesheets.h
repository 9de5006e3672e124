#pragma once
// The pure rules of the style-sheet step: which control items are compiled,
// how the theme variables fill the variables file, and the tools' arguments.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tavrin {

// The ids of the two special style sheets, compiled from the working folder.
inline constexpr const char* BootstrapScssId = "@bootstrapscss";
inline constexpr const char* AdminLteScssId = "@adminltescss";

// One row of the theme grid: the variable's name, its caption and its kind
// (1 colour, 2 image, 0 anything else).
struct ThemeRow
{
    QString name;
    QString caption;
    int tag = 0;
};

// Whether the project holds the Bootstrap and the AdminLTE sets of theme
// variables (each variable's value, as trimmed text, not empty).
using ProjectVariable = std::function<QVariant(const QString&)>;
bool HasBootstrapThemeVariables(const ProjectVariable& getV);
bool HasAdminLteThemeVariables(const ProjectVariable& getV);

// Whether an output file is one of the site's own style sheets to compile: a
// generated .scss file whose id does not begin with "@" and whose name does
// not begin with "_" (a partial).
bool takesPartInScss(const QString& itemId, const QString& itemFn, bool itemGen);

// The value of a theme row as the variables file shows it: a colour row holding
// a whole number becomes "#rrggbb"; no row gives an empty text.
QString GetThemeRowText(const ThemeRow* row, const QVariant& value);

// The font list for $font-family-base: each part trimmed; a family name in
// double quotes, a variable or a generic family keyword as it is.
QString themeFontFamily(const QString& bodyFont);
// The base font size: a number in the locale's or the C format, with "rem";
// otherwise 0.875rem.
QString themeFontSize(const QString& bodySize, const QLocale& locale);

struct ThemeValues
{
    QList<ThemeRow> rows;
    std::function<QVariant(const QString&)> projectVariable; // FEN.GetV
    QString bodyFont;
    QString bodySize;
    QLocale locale;
};

// Replaces every {Name} placeholder of the text by its value.
QString FillThemeVariables(const QString& text, const ThemeValues& values);

// Whether a language id is right-to-left by the pattern (an invalid pattern
// matches nothing).
bool isRtlLanguage(const QString& languageId, const QString& pattern);

// The tools' argument lists.
QStringList sassArguments(const QString& loadPaths, const QString& source, const QString& css);
QStringList cleanCssArguments(const QString& source, const QString& minified);
// "x.css" -> "x.min.css"; "x.rtl.css" -> "x.rtl.min.css".
QString minifiedName(const QString& css);

} // namespace tavrin
