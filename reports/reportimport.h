#pragma once
// The options of importing a report project of the sibling generator: which options a project's
// version is offered, read from the project file's text and the template's option definition.

#include <QString>

namespace tavrin {

class TMainForm;

// The major version of a report project: the first Version attribute's value up to its first
// "." ("12.0.7" and "12" give "12"); empty when the text has none.
QString reportProjectMajorVersion(const QString& projectText);

// The option definition without the two options that only projects of major version 12 have
// ("UpdateReportProject", "ReportProjectFolder").
QString withoutVersion12Options(const QString& definition);

// Shows the options of importing the report project (caption: the verb, " Rondel Project") from
// the template's src/convert.xml and stores the confirmed ones as project variables; true on OK.
// Without a readable definition the error is shown and nothing is stored.
bool runReportImportOptions(TMainForm& form, const QString& verb, const QString& file);

} // namespace tavrin
