/*
 * Splits a raw output line into display text, font, error flag and an optional percentage. Escape
 * sequences are removed before the wording is judged, so patterns anchored to the start or end of
 * the line see the visible text. A caller's kind of error, success or warning decides the font;
 * otherwise the wording does.
 */
#include "consoleline.h"

#include <QRegularExpression>

namespace tavrin {

namespace {

bool matchesErrorPattern(const QString& line)
{
    // These patterns respect letter case, unlike the ones in classifyConsoleLine. A stack line
    // ending in "main.js:12:5)" matches the fifth.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(^\[?(Eval|Internal|Syntax|Range|Reference|Type|URI)Error)")),
        QRegularExpression(QStringLiteral(R"(^Error:\s)")),
        QRegularExpression(QStringLiteral(R"(error\sCS\d{4})")),
        QRegularExpression(QStringLiteral(R"(^MSBUILD\s:\serror)")),
        QRegularExpression(QStringLiteral(R"(\.js:\d+:\d+\)?($|,))")),
        QRegularExpression(QStringLiteral(R"(\(<anonymous>\)$)")),
    };
    for (const QRegularExpression& pattern : patterns)
        if (pattern.match(line).hasMatch())
            return true;
    return false;
}

} // namespace

ConsoleLine classifyConsoleLine(const QString& text, TFontType kind)
{
    static const QRegularExpression percentPattern(QStringLiteral("\\x1b\\[32m(\\d+)%\\x1b\\[0m"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colourPattern(QStringLiteral("\\x1B\\[\\d+(;\\d+)?m"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression warningPattern(QStringLiteral(R"(^Warning:\s)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    ConsoleLine result;
    QString line = text;
    // This has to come before the colour codes are removed, because the percentage is recognised
    // by the codes around it.
    const QRegularExpressionMatch percent = percentPattern.match(line);
    if (percent.hasMatch()) {
        line.replace(percent.captured(0), QString());
        bool fits = false;
        const qlonglong value = percent.captured(1).toLongLong(&fits);
        // Digits too many for a number are a full bar.
        result.percent = fits ? int(qBound(qlonglong(0), value, qlonglong(100))) : 100;
    }
    line.remove(colourPattern);
    // Trailing white space goes; leading white space keeps stack lines indented.
    qsizetype end = line.size();
    // A carriage return counts as white space and goes too; left in place, it would defeat the
    // patterns that end in $.
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    // A line holding just a percentage leaves here with percent set and append false, so it
    // carries progress but no text.
    if (line.isEmpty())
        return result;
    result.append = true;
    switch (kind) {
    case TFontType::ftError:
        result.text = QStringLiteral("Error: ") + line;
        result.font = TFontType::ftError;
        result.setsError = true;
        return result;
    case TFontType::ftSuccess:
        result.text = line;
        result.font = TFontType::ftSuccess;
        return result;
    default:
        break;
    }
    result.text = line;
    // Warnings are tested first, so "Warning: error CS1234" keeps the warning font and does not
    // set the error flag.
    if (kind == TFontType::ftWarning || warningPattern.match(line).hasMatch()) {
        result.font = TFontType::ftWarning;
    } else if (matchesErrorPattern(line)) {
        result.font = TFontType::ftError;
        result.setsError = true;
    } else {
        result.font = TFontType::ftNormal;
    }
    return result;
}

} // namespace tavrin
