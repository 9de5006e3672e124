/*
 * Turns an extension manifest into nested plain structures and searches folder trees for
 * manifests. One helper reads the "attribute" lists of the project, table, chart and field levels,
 * so a setting has the same properties at each level. A missing element gives an empty reader,
 * which lets the loader walk down the nesting without tests. The two searches differ:
 * findManifests loads what it finds, while findChartManifest goes by file name alone.
 */
#include "formats/vyextension2.h"

#include "formats/folderscan.h"
#include "formats/formaterror.h"
#include "formats/xmlreader.h"

#include <QDir>

namespace formats::vyextension2 {

namespace {

// Takes direct children only, so a table's list does not pick up the settings nested in its chart
// or field.
TXMLAttributeTypeList readAttributes(const ElementReader& parent)
{
    TXMLAttributeTypeList result;
    for (const ElementReader& element : parent.children(QStringLiteral("attribute"))) {
        TXMLAttributeType attribute;
        attribute.name = element.text(QStringLiteral("name"));
        attribute.type = element.text(QStringLiteral("type"));
        // An absent "default" stays nullopt, while default="" gives a present, empty string;
        // "desc" below works the same way.
        attribute.defaultValue = element.optionalText(QStringLiteral("default"));
        attribute.min = element.number(QStringLiteral("min"));
        attribute.max = element.number(QStringLiteral("max"));
        attribute.option = element.text(QStringLiteral("option"));
        attribute.category = element.text(QStringLiteral("category"));
        attribute.desc = element.optionalText(QStringLiteral("desc"));
        result.append(attribute);
    }
    return result;
}

TXMLTableType readTable(const ElementReader& element)
{
    TXMLTableType result;
    result.cond = element.text(QStringLiteral("cond"));
    result.attributes = readAttributes(element);
    // Only the first "chart" and the first "field" child count; further ones are ignored.
    const ElementReader chart = element.child(QStringLiteral("chart"));
    result.chart.cond = chart.text(QStringLiteral("cond"));
    result.chart.attributes = readAttributes(chart);
    const ElementReader field = element.child(QStringLiteral("field"));
    result.field.cond = field.text(QStringLiteral("cond"));
    result.field.attributes = readAttributes(field);
    return result;
}

} // namespace

// Chart settings are not counted, so a manifest that declares nothing but chart attributes gives
// false.
bool TXMLVyextensionType::hasSettings() const
{
    return !project.attributes.isEmpty() || !project.database.table.attributes.isEmpty() ||
           !project.database.table.field.attributes.isEmpty();
}

TXMLVyextensionType Loadvyextension(const QString& fileName)
{
    const ElementReader root = ElementReader::root(openXmlFile(fileName), RootName, fileName);
    TXMLVyextensionType result;
    result.id = root.text(QStringLiteral("id"));
    result.name = root.text(QStringLiteral("name"));
    result.version = root.text(QStringLiteral("version"));
    result.type = root.text(QStringLiteral("type"));
    result.author = root.text(QStringLiteral("author"));
    result.description = root.childText(QStringLiteral("description"));
    result.file = root.childText(QStringLiteral("file"));
    result.script = root.childText(QStringLiteral("script"));
    result.stylesheet = root.childText(QStringLiteral("stylesheet"));
    result.code = root.childText(QStringLiteral("Code"));
    // The loop runs over the list that children() returns by value. The temporary reader from
    // child() may be gone by then, as each entry holds its own element handle.
    for (const ElementReader& element :
         root.child(QStringLiteral("packages")).children(QStringLiteral("package"))) {
        TXMLPackageType package;
        package.name = element.text(QStringLiteral("name"));
        package.version = element.text(QStringLiteral("version"));
        package.netcore = element.number(QStringLiteral("netcore"));
        result.packages.packages.append(package);
    }
    const ElementReader project = root.child(QStringLiteral("project"));
    result.project.attributes = readAttributes(project);
    // If "database" is missing, the second child() call starts from an empty reader and returns
    // another, so the table ends up with empty lists.
    result.project.database.table =
        readTable(project.child(QStringLiteral("database")).child(QStringLiteral("table")));
    return result;
}

QList<ManifestFile> findManifests(const QStringList& folders)
{
    QList<ManifestFile> result;
    // Nothing removes duplicates, so a manifest lying below two of the given folders is listed
    // once for each.
    for (const QString& folder : folders) {
        for (const QString& path : xmlFilesBelow(folder)) {
            try {
                result.append(ManifestFile{path, Loadvyextension(path)});
            } catch (const FormatError&) {
                // Package folders hold other XML files too; only manifests are listed.
            }
        }
    }
    return result;
}

QString findChartManifest(const QString& workingFolder)
{
    if (workingFolder.isEmpty())
        return {};
    const QDir working(workingFolder);
    for (const QString& folder : {QStringLiteral("extensions"), QStringLiteral("node_modules")}) {
        // The root element is not looked at here, so loading the returned path can still fail with
        // FormatError.
        const QStringList found = filesNamedBelow(working.filePath(folder), QStringLiteral("chartjs.xml"));
        if (!found.isEmpty())
            return found.first();
    }
    return {};
}

} // namespace formats::vyextension2
