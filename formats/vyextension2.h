#pragma once

#include "formats/formats_export.h"
#include "formats/numberattribute.h"

#include <QList>
#include <QString>

#include <optional>

// The extension manifest (root "vy-extension"): an extension's identity, its
// texts, packages and the settings it declares for the project, tables, charts
// and fields. The program only reads manifests.
namespace formats::vyextension2 {

// <attribute ...>: one declared setting.
struct FORMATS_EXPORT TXMLAttributeType
{
    QString name;
    QString type;                        // value kind, compared in upper case by the readers
    std::optional<QString> defaultValue; // "default"; readers test for its presence
    NumberAttribute min;                 // integer bound, read only when present
    NumberAttribute max;
    QString option;   // comma list of allowed values
    QString category; // group of the setting
    // "desc": not in the typed binding, read by name; the column caption when present.
    std::optional<QString> desc;
};
using TXMLAttributeTypeList = QList<TXMLAttributeType>;

// <chart cond="...">: chart-level settings.
struct FORMATS_EXPORT TXMLChartType
{
    QString cond;
    TXMLAttributeTypeList attributes;
};

// <field cond="...">: field-level settings.
struct FORMATS_EXPORT TXMLFieldType
{
    QString cond;
    TXMLAttributeTypeList attributes;
};

// <table cond="...">: table-level settings and the chart and field levels.
struct FORMATS_EXPORT TXMLTableType
{
    QString cond;
    TXMLAttributeTypeList attributes;
    TXMLChartType chart;
    TXMLFieldType field;
};

struct FORMATS_EXPORT TXMLDatabaseType
{
    TXMLTableType table;
};

// <project>: project-level settings and the database level.
struct FORMATS_EXPORT TXMLProjectType
{
    TXMLAttributeTypeList attributes;
    TXMLDatabaseType database;
};

// <package name=".." version=".." netcore=".."/>
struct FORMATS_EXPORT TXMLPackageType
{
    QString name;
    QString version;
    NumberAttribute netcore; // integer, read only when present
};

// <packages>: collection of "package".
struct FORMATS_EXPORT TXMLPackagesType
{
    QList<TXMLPackageType> packages;
};

// Root <vy-extension>. Missing child elements read as empty, so a manifest
// without "project" has empty settings lists.
struct FORMATS_EXPORT TXMLVyextensionType
{
    QString id; // the extensions dialog overwrites it in memory with the package id
    QString name;
    QString version;
    QString type;
    QString author;
    QString description;
    QString file;
    QString script;
    QString stylesheet;
    QString code; // child element "Code" (a "code" element is another element)
    TXMLPackagesType packages;
    TXMLProjectType project;

    // The chart options: project / database / table / chart / attribute.
    const TXMLAttributeTypeList& chartAttributes() const { return project.database.table.chart.attributes; }
    // Whether any project, table or field setting is declared.
    bool hasSettings() const;
};

inline constexpr QLatin1String RootName{"vy-extension"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLVyextensionType Loadvyextension(const QString& fileName);

// A manifest found by a folder search.
struct FORMATS_EXPORT ManifestFile
{
    QString xmlFile; // full path
    TXMLVyextensionType manifest;
};

// Every *.xml file in the folders and all their sub-folders whose root is
// "vy-extension", folder by folder; files that cannot be read, are not
// well-formed or have another root are left out without a message.
FORMATS_EXPORT QList<ManifestFile> findManifests(const QStringList& folders);

// The chart extension's manifest: the first file named "chartjs.xml" below the
// working folder's "extensions" folder, else the first below its "node_modules"
// folder; "" when there is none.
FORMATS_EXPORT QString findChartManifest(const QString& workingFolder);

} // namespace formats::vyextension2
