#pragma once
// The Tools menu's commands that edit settings outside the grids: the
// template's advanced settings, the NuGet and npm package lists, the global
// scripts and style sheets, and which Tools items are usable when it opens.

#include <QString>

namespace tavrin {

class TMainForm;

// The setting definition the advanced settings come from: "ConfigFile" (with
// %NAME% environment variables expanded) only while "GitPath" is empty, else
// src/settings.xml of the working folder.
QString AdvancedSettingsFile(const QString& gitPath, const QString& configFile, const QString& workingFolder);

void dxBarBtnCustomSettingsClick(TMainForm& form);
void dxBarBtnAddPackageClick(TMainForm& form);
void dxBarBtnNpmPackagesClick(TMainForm& form);
void dxBarBtnScriptsClick(TMainForm& form);
void ToolsMenuPopup(TMainForm& form);

// Connects the commands above to the window.
void connectToolsCommands(TMainForm& form);

} // namespace tavrin
