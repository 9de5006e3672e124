/*
 * Turns a folder into a ready sample in two stages: an SQL script embedded as a resource is run
 * into an SQLite file, then the engine loads that file's schema, dresses it with captions, lookups
 * and master/detail links, and saves the project. The project file is written last and its
 * presence alone marks the sample as done, so a run that failed after the database stage resumes
 * from the kept database. Each step reports failure through its return value, with the reason
 * placed in the shared error string.
 */
#include "sampleproject.h"

#include <QStandardPaths>

#include "fen.h"
#include "platform/com/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace qelvo {

namespace {

const QString databaseFileName = QStringLiteral("sample.db");
const QString projectFileName = QStringLiteral("sample.lum");

QString sampleScript(QString* error)
{
    QFile script(QStringLiteral(":/sample/sample.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The sample script is missing from the tool: %1").arg(script.errorString());
        return {};
    }
    return QString::fromUtf8(script.readAll());
}

// Makes the field a drop-down filled from another table: keyField supplies the value and
// displayField the text shown. A field that the loaded schema lacks is skipped without an error.
void setLookup(FENTable& table, const QString& field, const QString& lookupTable, const QString& keyField,
               const QString& displayField)
{
    const auto target = table.Fields()->Item(field);
    if (!target)
        return;
    target->setFldHtmlTag(QStringLiteral("SELECT"));
    target->setFldSelectType(QStringLiteral("Table"));
    target->setFldTagLnkTbl(lookupTable);
    target->setFldTagLnkFld(keyField);
    target->setFldTagLnkDisplay(displayField);
}

// Links the two tables on a column that has the same name in both. If the pair cannot be added, no
// relation is attempted.
void relate(FENProject& project, const QString& master, const QString& detail, const QString& field)
{
    if (!project.AddMasterDetail(master, detail))
        return;
    if (const auto relationship = project.MasterDetailItem(master, detail))
        relationship->AddRelation(field, field);
}

} // namespace

QString SampleProject::captionOf(const QString& name)
{
    // Skipping empty parts means leading, trailing or doubled underscores add no blanks:
    // "_unit__price" becomes "Unit price". A name of underscores only gives an empty caption.
    QStringList words = name.split(u'_', Qt::SkipEmptyParts);
    for (QString& word : words) {
        if (word.compare(u"id", Qt::CaseInsensitive) == 0)
            word = QStringLiteral("ID");
    }
    // Only the first letter of the first word changes, so "order_id" gives "Order ID" and capitals
    // elsewhere survive.
    if (!words.isEmpty() && !words.front().isEmpty())
        words.front()[0] = words.front()[0].toUpper();
    return words.join(u' ');
}

QString SampleProject::create(const QString& folder, bool rebuild, QString* error)
{
    if (folder.trimmed().isEmpty()) {
        *error = QStringLiteral("No folder was given for the sample.");
        return {};
    }
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        *error = QStringLiteral("%1 is not a folder.").arg(folder);
        return {};
    }
    // Also succeeds when the folder already exists, and creates missing parents.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the folder %1.").arg(folder);
        return {};
    }
    // Made absolute so that the returned path does not depend on the current directory.
    const QDir directory(QFileInfo(folder).absoluteFilePath());
    const QString database = directory.filePath(databaseFileName);
    QString project = directory.filePath(projectFileName);
    if (rebuild) {
        // The project goes first: if the database then cannot be removed, the next plain call
        // still finds no project and builds one. The other order could leave a project without its
        // database, which would be returned as finished.
        for (const QString& file : {project, database}) {
            if (QFileInfo::exists(file) && !QFile::remove(file)) {
                *error = QStringLiteral("Cannot remove %1 to build it again.").arg(file);
                return {};
            }
        }
    }
    if (QFileInfo::exists(project))
        return project;
    if (!QFileInfo::exists(database) && !buildDatabase(database, error))
        return {};
    if (!buildProject(database, project, error))
        return {};
    return project;
}

bool SampleProject::buildDatabase(const QString& file, QString* error)
{
    const QString script = sampleScript(error);
    if (script.isEmpty())
        return false;
    // Built under another name and renamed when complete, so that sample.db is never half made.
    const QString partial = file + QStringLiteral(".part");
    // A leftover from an interrupted run would be opened as it is, and the script would run on top
    // of its tables.
    QFile::remove(partial);
    sqlite3* connection = nullptr;
    const QByteArray path = QFile::encodeName(partial);
    int result =
        sqlite3_open_v2(path.constData(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        char* message = nullptr;
        // Runs every statement in the script, stopping at the first that fails. SQLite allocates
        // the message, so it must be released with sqlite3_free.
        result = sqlite3_exec(connection, script.toUtf8().constData(), nullptr, nullptr, &message);
        if (result != SQLITE_OK) {
            *error =
                QStringLiteral("The sample database could not be built: %1").arg(QString::fromUtf8(message));
            sqlite3_free(message);
        }
    } else {
        *error = QStringLiteral("Cannot create %1: %2")
                     .arg(partial, QString::fromUtf8(sqlite3_errmsg(connection)));
    }
    // Needed after a failed open too, since SQLite usually hands back a handle even then. It comes
    // after the error text is read from the connection and before the file is renamed or removed.
    sqlite3_close(connection);
    if (result != SQLITE_OK) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so this relies on create() calling only when the database
    // file is absent.
    if (!QFile::rename(partial, file)) {
        *error = QStringLiteral("Cannot rename %1 to %2.").arg(partial, file);
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool SampleProject::buildProject(const QString& database, const QString& project, QString* error)
{
    // The engine creates the schema reader through the COM runtime, which needs this thread in an
    // apartment.
    const com::ApartmentScope apartment;
    FEN fen;
    fen.AddProj(QStringLiteral("Sample"));
    if (!fen.LoadDB(QFileInfo(database).fileName().toUpper(), QStringLiteral("SQLITE"), databaseFileName,
                    database, false, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {})) {
        *error = QStringLiteral("The sample database could not be loaded: %1").arg(fen.ProjErr());
        return false;
    }
    const auto sample = fen.Project();
    // Replaces raw schema names with readable captions, for example "order_lines" with "Order
    // lines"; the names themselves stay, and the lookups below still find tables and fields by
    // them.
    for (const auto& table : sample->DB()->Tables()->items()) {
        table->setTblCaption(captionOf(table->TblName()));
        for (const auto& field : table->Fields()->items())
            field->setFldCaption(captionOf(field->FldName()));
    }
    if (const auto orders = sample->table(QStringLiteral("orders"))) {
        setLookup(*orders, QStringLiteral("customer_id"), QStringLiteral("customers"),
                  QStringLiteral("customer_id"), QStringLiteral("name"));
        if (const auto status = orders->Fields()->Item(QStringLiteral("status"))) {
            status->setFldHtmlTag(QStringLiteral("SELECT"));
            status->setFldSelectType(QStringLiteral("Values"));
            // One choice per line, ended by CR LF: the quoted value, a comma, then its quoted
            // label.
            status->setFldTagValues(
                QStringLiteral("\"new\",\"New\"\r\n\"paid\",\"Paid\"\r\n\"shipped\",\"Shipped\"\r\n"
                               "\"cancelled\",\"Cancelled\"\r\n"));
        }
    }
    if (const auto lines = sample->table(QStringLiteral("order_lines")))
        setLookup(*lines, QStringLiteral("product_id"), QStringLiteral("products"),
                  QStringLiteral("product_id"), QStringLiteral("name"));
    // The two links form a chain, customers to orders to order_lines, with orders as detail in the
    // first and master in the second.
    relate(*sample, QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("customer_id"));
    relate(*sample, QStringLiteral("orders"), QStringLiteral("order_lines"), QStringLiteral("order_id"));
    // The template folder that the run command installs into the working folder.
    sample->setTemplate(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Tavrin2023/templates/aspnetcore"));
    if (!fen.Save(project)) {
        *error = fen.ProjErr();
        return false;
    }
    return true;
}

} // namespace qelvo
