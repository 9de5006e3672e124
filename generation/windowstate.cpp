/*
 * Carries a window's geometry between Qt's binary form and the settings store, using Base64 so
 * that the bytes survive as plain text.
 */
#include "windowstate.h"

#include "mainform.h"

#include <QWidget>

namespace tavrin {

namespace {
const QString valueName = QStringLiteral("Geometry");
}

void restoreWindowState(const TMainForm& form, QWidget& window, const QString& key)
{
    const QByteArray stored = QByteArray::fromBase64(form.readSetting(key, valueName).toLatin1());
    // With nothing stored yet, the window keeps the geometry it already has.
    if (!stored.isEmpty())
        window.restoreGeometry(stored);
}

void saveWindowState(TMainForm& form, const QWidget& window, const QString& key)
{
    try {
        form.writeSetting(key, valueName, QString::fromLatin1(window.saveGeometry().toBase64()));
    } catch (const std::exception&) {
        // A store that cannot be written loses only the window's place.
    }
}

} // namespace tavrin
