#pragma once

#include "formats/formaterror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <functional>
#include <optional>

namespace formatstest {

// The sample working folder: the layout of a template's working folder, with
// broken and foreign files placed where the scans must skip them.
inline QString sampleWorkFolder()
{
    const QString source = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
    return source.isEmpty() ? QString() : QDir(source).filePath(QStringLiteral("tests/data/formats/work"));
}

inline QString sample(const QString& relativePath)
{
    return QDir(sampleWorkFolder()).filePath(relativePath);
}

// Runs f and returns the FormatError it threw, nullopt when it threw none.
inline std::optional<formats::FormatError> formatErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const formats::FormatError& error) {
        return error;
    }
    return std::nullopt;
}

// Writes text (UTF-8) to folder/relativePath, creating the folders on the way.
inline QString writeFile(const QString& folder, const QString& relativePath, const QByteArray& text)
{
    const QString path = QDir(folder).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write test fixture %s", qPrintable(path));
    return path;
}

} // namespace formatstest

Q_DECLARE_METATYPE(formats::FormatError::Kind)

#define REQUIRE_SAMPLES()                                                                                    \
    do {                                                                                                     \
        if (formatstest::sampleWorkFolder().isEmpty())                                                       \
            QFAIL("TAVRIN_SOURCE_DIR is not set; run the test through ctest");                               \
    } while (false)
