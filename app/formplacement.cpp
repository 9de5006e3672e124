/*
 * Stores a window's Qt geometry as one binary value per key under the current user's registry root
 * and restores it from there.
 */
#include "formplacement.h"

#include "platform/settingsstore.h"

#include <QWidget>

namespace tavrin {

namespace {
const QString placementValue = QStringLiteral("Placement");
}

void LoadFormPlacement(platform::SettingsStore& settings, const QString& key, QWidget& window)
{
    const QByteArray placement =
        settings.registry().readBinary(platform::RegRoot::CurrentUser, settings.keyPath(key), placementValue);
    // With nothing stored, the window keeps the size its caller gave it before this call.
    if (!placement.isEmpty())
        window.restoreGeometry(placement);
}

void SaveFormPlacement(platform::SettingsStore& settings, const QString& key, const QWidget& window)
{
    settings.registry().writeBinary(platform::RegRoot::CurrentUser, settings.keyPath(key), placementValue,
                                    window.saveGeometry());
}

} // namespace tavrin
