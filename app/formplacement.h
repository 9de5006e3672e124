#pragma once
// A window's position and size kept in the settings store under its key.

#include <QString>

class QWidget;

namespace platform {
class SettingsStore;
}

namespace tavrin {

void LoadFormPlacement(platform::SettingsStore& settings, const QString& key, QWidget& window);
void SaveFormPlacement(platform::SettingsStore& settings, const QString& key, const QWidget& window);

} // namespace tavrin
