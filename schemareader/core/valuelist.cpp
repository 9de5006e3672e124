#include "schemareader/core/valuelist.h"

#include "schemareader/core/sqltext.h"

namespace orlenta {

QStringList splitValueList(const QString& text)
{
    QStringList items;
    if (text.isEmpty()) {
        return items;
    }
    QString current;
    bool inQuotes = false;
    for (const QChar c : text) {
        // A doubled apostrophe inside a quoted value toggles twice and so keeps
        // the item quoted.
        if (c == QLatin1Char('\'')) {
            inQuotes = !inQuotes;
        } else if (c == QLatin1Char(',') && !inQuotes) {
            items.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    items.append(current);
    return items;
}

QString QuoteValueItem(const QString& item)
{
    QString value = trimBlanksAndControls(item);
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        return value;
    }
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) {
        value = value.mid(1, value.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    }
    return QLatin1Char('"') + value.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString ParseValueList(const QString& text)
{
    QString lines;
    for (const QString& item : splitValueList(text)) {
        // Splitting takes the apostrophes off a quoted item, as a delimited
        // list does, so '"x"' is the item "x", which is kept as it stands; the
        // blanks inside the apostrophes belong to the value.
        const QString trimmed = trimBlanksAndControls(item);
        QString quoted;
        if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('\'')) &&
            trimmed.endsWith(QLatin1Char('\''))) {
            QString value =
                trimmed.mid(1, trimmed.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                quoted = value;
            else
                quoted = QLatin1Char('"') + value.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                         QLatin1Char('"');
        } else {
            quoted = QuoteValueItem(item);
        }
        lines += quoted + QLatin1Char(',') + quoted + QLatin1String("\r\n");
    }
    return lines;
}

} // namespace orlenta
