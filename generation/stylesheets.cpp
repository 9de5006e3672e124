/*
 * Turns project settings into the text and argument lists needed to compile style sheets, without
 * running a tool or touching a file itself. FillThemeVariables is the centre: it finds the
 * placeholders of a template, looks their names up through the caller's callback and passes font
 * list, font size and grid rows to the formatters above it. The remaining functions are
 * independent tests and builders, callable in any order. Nothing is kept between calls except
 * constant lookup tables.
 */
#include "stylesheets.h"

#include "colorconvert.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tavrin {

namespace {

// An unset callback counts as "not present", and so does a variable that is unknown, null or only
// blanks, since all of these give empty trimmed text.
bool allPresent(const ProjectVariable& getV, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!getV || getV(QString::fromLatin1(name)).toString().trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

bool HasBootstrapThemeVariables(const ProjectVariable& getV)
{
    return allPresent(getV,
                      {"ThemeBorderColorTranslucent", "ThemeBorderRadiusXl", "ThemeFontWeightSemibold"});
}

bool HasAdminLteThemeVariables(const ProjectVariable& getV)
{
    return allPresent(
        getV, {"ThemeNavy", "ThemeOlive", "ThemeLime", "ThemeFuchsia", "ThemeMaroon", "ThemeGrayXLight"});
}

bool takesPartInScss(const QString& itemId, const QString& itemFn, bool itemGen)
{
    return itemGen && !itemId.startsWith(QLatin1Char('@')) &&
           itemFn.endsWith(QLatin1String(".scss"), Qt::CaseInsensitive) &&
           !itemFn.startsWith(QLatin1Char('_'));
}

QString GetThemeRowText(const ThemeRow* row, const QVariant& value)
{
    if (!row)
        return {};
    // Only a colour row is converted, and only if its whole text parses as an integer; a value
    // such as "red" falls through and is returned unchanged.
    if (row->tag == 1) {
        bool whole = false;
        const qlonglong number = value.toString().trimmed().toLongLong(&whole);
        if (whole && value.isValid() && !value.isNull())
            return ColorToHtml(TColor(number));
    }
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QString themeFontFamily(const QString& bodyFont)
{
    // These are CSS keywords: in quotes they would be read as the name of an actual font, so they
    // must stay bare. Entries are lower case because the lookup lowers the part first.
    static const QSet<QString> generic = {
        QStringLiteral("serif"),        QStringLiteral("sans-serif"),    QStringLiteral("monospace"),
        QStringLiteral("cursive"),      QStringLiteral("fantasy"),       QStringLiteral("system-ui"),
        QStringLiteral("ui-serif"),     QStringLiteral("ui-sans-serif"), QStringLiteral("ui-monospace"),
        QStringLiteral("ui-rounded"),   QStringLiteral("emoji"),         QStringLiteral("math"),
        QStringLiteral("fangsong"),     QStringLiteral("inherit"),       QStringLiteral("initial"),
        QStringLiteral("-apple-system")};
    QString font = bodyFont.trimmed();
    // The fallback is a Sass variable, which the "$" test below lets through unquoted so that Sass
    // still resolves it.
    if (font.isEmpty())
        font = QStringLiteral("$font-family-sans-serif");
    QStringList parts;
    for (const QString& raw : font.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const bool quoted =
            part.size() >= 2 && ((part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"'))) ||
                                 (part.startsWith(QLatin1Char('\'')) && part.endsWith(QLatin1Char('\''))));
        if (quoted || part.startsWith(QLatin1Char('$')) || generic.contains(part.toLower())) {
            parts.append(part);
            continue;
        }
        QString name = part;
        // Backslashes are doubled before quotes are escaped; in the other order the backslash
        // added for a quote would itself be doubled and the quote would end the string early.
        name.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        parts.append(QLatin1Char('"') + name + QLatin1Char('"'));
    }
    return parts.join(QLatin1String(", "));
}

QString themeFontSize(const QString& bodySize, const QLocale& locale)
{
    const QString text = bodySize.trimmed();
    bool ok = false;
    // The user's locale is tried first, so with a German locale "0,9" gives "0.9rem"; the output
    // always uses a point, as CSS requires.
    double value = locale.toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // The parser also accepts "inf" and "nan", which are no usable sizes.
    if (!ok || !std::isfinite(value))
        return QStringLiteral("0.875rem");
    return QString::number(value, 'g', 15) + QStringLiteral("rem");
}

QString FillThemeVariables(const QString& text, const ThemeValues& values)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{(\w+)\})"));
    QString result = text;
    QSet<QString> done;
    // Matching runs over the untouched input while replacements go into the copy, so the match
    // positions stay valid. One replace call handles every occurrence of a placeholder, hence the
    // set of those already done.
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString whole = match.captured(0);
        if (done.contains(whole))
            continue;
        done.insert(whole);
        const QString name = match.captured(1);
        const QVariant variable = values.projectVariable ? values.projectVariable(name) : QVariant();
        QString value;
        if (name == QLatin1String("ThemeFontFamilyBase")) {
            value = themeFontFamily(values.bodyFont);
        } else if (name == QLatin1String("ThemeFontSizeBase")) {
            value = themeFontSize(values.bodySize, values.locale);
        } else if (name.startsWith(QLatin1String("Theme"))) {
            const ThemeRow* row = nullptr;
            // The loop does not stop at the first hit, so the last of several rows with the same
            // name wins.
            for (const ThemeRow& each : values.rows)
                if (each.name == name)
                    row = &each;
            if (row) {
                value = GetThemeRowText(row, variable);
                // A blank colour would leave a Sass declaration without a value, so a keyword is
                // put in its place.
                if (name.contains(QLatin1String("Color")) && value.trimmed().isEmpty())
                    value = QStringLiteral("inherit");
            }
        } else if (variable.isValid() && !variable.isNull()) {
            value = variable.toString();
        }
        // A name with no row or no value is replaced by empty text, so the placeholder itself does
        // not stay in the output.
        result.replace(whole, value);
    }
    return result;
}

bool isRtlLanguage(const QString& languageId, const QString& pattern)
{
    const QRegularExpression expression(pattern);
    return expression.isValid() && expression.match(languageId).hasMatch();
}

QStringList sassArguments(const QString& loadPaths, const QString& source, const QString& css)
{
    QStringList arguments{QStringLiteral("--no-source-map")};
    // Empty entries are dropped: "a;;b" yields two load paths, not three.
    for (const QString& path : loadPaths.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        arguments.append(QStringLiteral("--load-path=") + path);
    arguments << source << css;
    return arguments;
}

QStringList cleanCssArguments(const QString& source, const QString& minified)
{
    return {QStringLiteral("-O1"),
            QStringLiteral("--format"),
            QStringLiteral("breakWith=lf"),
            QStringLiteral("--source-map"),
            QStringLiteral("--source-map-inline-sources"),
            source,
            QStringLiteral("--output"),
            minified};
}

QString minifiedName(const QString& css)
{
    QString base = css;
    // The test ignores case but the new ending is lower case, so "Site.CSS" becomes
    // "Site.min.css"; a name without the ending just gains it.
    if (base.endsWith(QLatin1String(".css"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".min.css");
}

} // namespace tavrin
