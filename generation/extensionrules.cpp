/*
 * Decides which packages and fields belong together, and moves setting values between engine
 * values, grid text and JSON. The column kind steers the conversions: GetProjectSettingsJson
 * writes the columns out, and LoadSettingsJson reads them back into columns the caller has already
 * set up, both passing over id and name. Colours are decimal numbers in the grid and #rrggbb text
 * outside it. The last functions prepare texts for display: questions, Markdown and the
 * description page.
 */
#include "extensionrules.h"

#include "colorconvert.h"
#include "utilities.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmark.h>

#include <memory>

namespace tavrin::extensions {

namespace {

// The product name as package.json names it: lower case, no dots or blanks.
const QString productKey = QStringLiteral("tavrin");

// Dropping empty items matters because splitting an empty list yields one empty item. Sorting goes
// by character code, capitals first: "b", "A", "", "b" becomes "A", "b".
QStringList sortedUnique(const QStringList& items)
{
    QStringList result;
    for (const QString& item : items) {
        if (!item.isEmpty() && !result.contains(item))
            result.append(item);
    }
    result.sort();
    return result;
}

QStringList splitList(const QString& list)
{
    return list.split(QLatin1Char('|'));
}

bool isBlankValue(const QVariant& value)
{
    // Zero and false are not blank, since their texts are "0" and "false".
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

QJsonValue numberValue(const QString& text, bool integer)
{
    bool ok = false;
    // A text such as "2.5" in an integer column fails the first parse and is kept as 2.5 by the
    // second. Both parses ignore the user's locale, so the decimal sign is a point.
    if (integer) {
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (ok)
            return QJsonValue(number);
    }
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        return QJsonValue(number);
    // A text that is no number stays as typed rather than being lost.
    return QJsonValue(text);
}

} // namespace

QString GetPackageType(const QJsonObject& package)
{
    // When this member is present it decides alone: a value that is not a string gives an empty
    // type, and the keywords are not consulted.
    if (package.contains(productKey))
        return package.value(productKey).toString();
    if (!package.contains(QLatin1String("keywords")) || !package.value(QLatin1String("keywords")).isArray())
        return {};
    QStringList keywords;
    for (const QJsonValue& keyword : package.value(QLatin1String("keywords")).toArray())
        keywords.append(keyword.toString().trimmed().toLower());
    if (!keywords.contains(productKey))
        return {};
    // If a package carries several kind keywords, the first in this order wins.
    for (const QString& kind : {QStringLiteral("extension"), QStringLiteral("custom view tag"),
                                QStringLiteral("custom edit tag")}) {
        if (keywords.contains(kind))
            return kind;
    }
    return {};
}

bool typeFitsMode(const QString& type, const QString& caption)
{
    // The prefix test lets a singular type fit a plural title: "custom view tag" fits "Custom View
    // Tags". The empty type is ruled out first because every string starts with the empty string.
    return !type.isEmpty() && caption.startsWith(type, Qt::CaseInsensitive);
}

QString MergeListItems(const QString& list, const QString& items)
{
    if (items.isEmpty())
        return list;
    // "c|a" merged with "b|a" gives "a|b|c".
    return sortedUnique(splitList(list) + splitList(items)).join(QLatin1Char('|'));
}

QString RemoveListItems(const QString& list, const QString& items)
{
    if (items.isEmpty())
        return list;
    QStringList result = sortedUnique(splitList(list));
    for (const QString& item : splitList(items))
        result.removeAll(item);
    return result.join(QLatin1Char('|'));
}

// The codes pair with the cases of TableKindCaption, so a new kind needs an entry in both. An
// unknown type gives 0, which is captioned "(All)".
int TableKindCode(const QString& tblType)
{
    const QString type = tblType.toUpper();
    if (type == QLatin1String("TABLE"))
        return 1;
    if (type == QLatin1String("VIEW"))
        return 2;
    if (type == QLatin1String("CUSTOMVIEW"))
        return 3;
    if (type == QLatin1String("REPORT"))
        return 4;
    if (type == QLatin1String("LINKTABLE"))
        return 6;
    return 0;
}

QString TableKindCaption(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Tables");
    case 2:
        return QStringLiteral("Views");
    case 3:
        return QStringLiteral("Custom Views");
    case 4:
        return QStringLiteral("Reports");
    case 6:
        return QStringLiteral("Linked Tables");
    default:
        return QStringLiteral("(All)");
    }
}

bool fieldFitsPackage(const QString& packageType, const QString& htmlTag, const QString& validate,
                      int dateFormat)
{
    // For time and date packages the tag must fit, and then either the validation or the date
    // format is enough. Package types are matched by prefix, so "DateTimePicker" is judged by the
    // date rules.
    const bool textual = htmlTag.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0 ||
                         htmlTag.compare(QLatin1String("HIDDEN"), Qt::CaseInsensitive) == 0;
    if (packageType.startsWith(QLatin1String("Time"), Qt::CaseInsensitive))
        return textual && (validate.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0 ||
                           dateFormat == 3 || dateFormat == 4);
    if (packageType.startsWith(QLatin1String("Date"), Qt::CaseInsensitive)) {
        // Within 0 to 17 this leaves out 3, 4 and 8; the time rule above accepts 3 and 4. A field
        // with one of these formats fits a date package only through DATE validation.
        const bool dateFormatOfDays = (dateFormat >= 0 && dateFormat <= 2) ||
                                      (dateFormat >= 5 && dateFormat <= 7) ||
                                      (dateFormat >= 9 && dateFormat <= 17);
        return textual &&
               (validate.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0 || dateFormatOfDays);
    }
    return true;
}

ColumnKind columnKindOf(const QString& attributeType)
{
    const QString type = attributeType.toUpper();
    if (type == QLatin1String("BOOLEAN"))
        return ColumnKind::Boolean;
    if (type == QLatin1String("INTEGER"))
        return ColumnKind::Integer;
    if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT"))
        return ColumnKind::Float;
    if (type == QLatin1String("COLOR"))
        return ColumnKind::Colour;
    // An unknown attribute type is treated as text, so its values pass through the conversions
    // unchanged.
    return ColumnKind::Text;
}

QVariant EngineToGridValue(const QVariant& value, const QString& type)
{
    if (isBlankValue(value))
        return {};
    if (type.compare(QLatin1String("COLOR"), Qt::CaseInsensitive) == 0) {
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        TColor colour = clNone;
        const QString text = value.toString().trimmed();
        // "#ff8000" becomes 0x0080FF and is returned as "33023". A colour name or a short form
        // such as "#f80" does not match and is returned as it came.
        if (hex.match(text).hasMatch() && HtmlToColor(text, colour))
            return QString::number(colour);
    }
    return value;
}

QVariant GridToEngineValue(const QVariant& value, ColumnKind kind)
{
    if (isBlankValue(value))
        return {};
    // Check boxes hold "True" and "False"; the engine keeps a Boolean.
    if (kind == ColumnKind::Boolean)
        return TextToBool(value.toString());
    if (kind != ColumnKind::Colour)
        return value;
    const QString text = value.toString();
    // Text already in web form is returned unchanged, so converting a colour twice gives the same
    // result as converting it once.
    if (text.startsWith(QLatin1Char('#')))
        return text;
    bool number = false;
    const qlonglong colour = text.toLongLong(&number);
    // "33023" becomes "#ff8000"; text that is neither a number nor in web form is kept as it is.
    return number ? QVariant(ColorToHtml(TColor(colour))) : value;
}

QString gridValueText(const QVariant& value, ColumnKind kind)
{
    if (isBlankValue(value))
        return {};
    if (kind == ColumnKind::Colour)
        return GridToEngineValue(value, kind).toString();
    // Going through TextToBool gives one spelling for display, whatever form the value had.
    if (kind == ColumnKind::Boolean)
        return TextToBool(value.toString()) ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QString GetProjectSettingsJson(bool hasPackage, bool enabled, const QString& packageId,
                               const QList<SettingsColumn>& columns)
{
    // The enabled flag counts only together with a package; without one, the columns are written
    // and "name" is left out.
    if (hasPackage && !enabled)
        return {};
    QJsonObject object;
    // QJsonObject sorts its members; the text keeps "name" first and the columns in their order.
    QStringList members;
    const auto add = [&members](const QString& name, const QJsonValue& value) {
        // A JSON document has an array or object at its top level, so a single value is wrapped in
        // an array and the brackets are cut off again. This leaves quoting and escaping to the
        // library: the text a"b comes out as "a\"b".
        QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        text = text.mid(1, text.size() - 2);
        members.append(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact))
                           .mid(1)
                           .chopped(1) +
                       QLatin1Char(':') + text);
    };
    if (hasPackage)
        add(QStringLiteral("name"), packageId);
    for (const SettingsColumn& column : columns) {
        // Skipping these names in any letter case keeps a column from adding a second "name"
        // beside the package id written above.
        if (column.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ||
            column.name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ||
            column.name.startsWith(QLatin1String("__")))
            continue;
        // An empty cell is no value, as in the engine.
        if (isBlankValue(column.value)) {
            // Null is written instead of leaving the member out, because LoadSettingsJson clears a
            // column on null but keeps its old value when the member is missing.
            add(column.name, QJsonValue::Null);
            continue;
        }
        const QString text = column.value.toString();
        switch (column.kind) {
        case ColumnKind::Boolean:
            add(column.name, TextToBool(text));
            break;
        case ColumnKind::Integer:
            add(column.name, numberValue(text, true));
            break;
        case ColumnKind::Float:
            add(column.name, numberValue(text, false));
            break;
        case ColumnKind::Colour:
            add(column.name, GridToEngineValue(column.value, column.kind).toString());
            break;
        case ColumnKind::Text:
            add(column.name, text);
            break;
        }
    }
    // With a package there is at least the name, so this is reached only when there is no package
    // and no column was written.
    if (members.isEmpty())
        return {};
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

void LoadSettingsJson(const QString& settings, QList<SettingsColumn>& columns)
{
    if (settings.trimmed().isEmpty())
        return;
    // Malformed text gives a null document, which is not an object, so the columns keep their
    // values in that case too.
    const QJsonDocument document = QJsonDocument::fromJson(settings.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    for (SettingsColumn& column : columns) {
        if (column.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ||
            column.name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ||
            !object.contains(column.name))
            continue;
        const QJsonValue value = object.value(column.name);
        if (value.isNull()) {
            column.value = QVariant();
        } else if (value.isBool()) {
            // Booleans take the "True" and "False" spelling of the check boxes, whatever the kind
            // of the column.
            column.value = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        } else if (column.kind == ColumnKind::Colour) {
            column.value = EngineToGridValue(value.toString(), QStringLiteral("COLOR"));
        } else if (value.isDouble()) {
            // Seventeen significant digits are enough to bring a double back unchanged when the
            // text is parsed again, and the C locale matches the parsing in numberValue.
            column.value = QLocale::c().toString(value.toDouble(), 'g', 17);
        } else {
            column.value = value.toVariant().toString();
        }
    }
}

QString settingsPackageName(const QString& settings)
{
    const QJsonDocument document = QJsonDocument::fromJson(settings.toUtf8());
    // A "name" that is not a string also gives an empty result.
    return document.isObject() ? document.object().value(QLatin1String("name")).toString() : QString();
}

QString applyColumnQuestion(const QString& column, const QString& valueText)
{
    QString quoted = valueText;
    // Inner quotation marks are doubled so that the end of the value stays recognisable: a"b is
    // shown as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // Column and value go in through a single arg call, so a "%1" inside the value is shown
    // literally and not replaced.
    return QStringLiteral("Are you sure you want to apply %1 to all rows? This action cannot be undone.")
        .arg(column + QStringLiteral("=\"") + quoted + QLatin1Char('"'));
}

QString applyRowQuestion()
{
    return QStringLiteral("Are you sure you want to apply %1 to all rows? This action cannot be undone.")
        .arg(QStringLiteral("properties of current row"));
}

// The HTML buffer comes from the C allocator and belongs to the caller, hence free as the deleter.
// A null result becomes an empty string.
QString markdownToHtml(const QByteArray& markdown)
{
    // Without CMARK_OPT_UNSAFE raw HTML and javascript: links are replaced.
    const std::unique_ptr<char, void (*)(void*)> html(
        cmark_markdown_to_html(markdown.constData(), std::size_t(markdown.size()), CMARK_OPT_DEFAULT), free);
    return html ? QString::fromUtf8(html.get()) : QString();
}

QByteArray descriptionPage(const QByteArray& styleSheet, const QString& description)
{
    // The description is inserted without escaping, so it has to be HTML already, such as the
    // result of markdownToHtml. The declared charset has to agree with the toUtf8 call.
    return QByteArrayLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>") + styleSheet +
           QByteArrayLiteral("</style></head><body style=\"font-size: .875rem; padding: .5em;\">") +
           description.toUtf8() + QByteArrayLiteral("</body></html>");
}

bool isExternalAddress(const QString& address)
{
    const QString text = address.trimmed();
    // Relative links, anchors such as "#usage" and other schemes give false.
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace tavrin::extensions
