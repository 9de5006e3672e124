#pragma once
// The template's language files and which of them the project uses.

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

class TMainForm;

struct TLangProp
{
    QString Id;      // the id of the file's document element
    QString Desc;    // not filled here
    QString XmlFile; // the file name without folder
    bool Selected = false;
};

// The *.xml files directly in the working folder's "languages" folder, sorted
// without regard to case. None: an error box and an empty list. A single file
// becomes the project's selection and default.
QList<TLangProp> GetLanguageFiles(TMainForm& form);

// The ids of the *.xml language files of a folder, in file-name order; nothing is asked or written.
QStringList LanguageIds(const QString& folder);

} // namespace tavrin
