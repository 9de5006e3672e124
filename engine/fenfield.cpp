/*
 * Derives identifiers from field names and tells the project when a field is removed or renamed.
 */
#include "fenfield.h"

#include "fenproject.h"
#include "fentable.h"

namespace qelvo {

QString identifierFromName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name)
        result.append(c.isLetterOrNumber() || c == u'_' ? c : QChar(u'_'));
    // The empty test must come first, as front() needs a character. "Order Date" gives
    // "Order_Date", "2nd" gives "_2nd" and an empty name gives "_".
    if (result.isEmpty() || result.front().isDigit())
        result.prepend(u'_');
    return result;
}

FENField::FENField(ProjectContextPtr context) : FENObject(ObjectKind::Field, std::move(context)) {}

PropValue FENField::computedValue(int index) const
{
    // A field named "2nd" gets "x__2nd", the second underscore coming from identifierFromName.
    if (index == FieldProp::FldParm)
        return QStringLiteral("x_") + identifierFromName(FldName());
    return FENObject::computedValue(index);
}

FENFields::FENFields(ProjectContextPtr context)
    : NamedCollection<FENField>(FieldProp::FldSeq), m_context(std::move(context))
{
}

bool FENFields::remove(const QString& name)
{
    const Ptr field = take(name);
    if (!field)
        return false;
    if (m_context) {
        m_context->markChanged();
        // The change is already marked when the owning table is gone; only the notice to the
        // project needs its name.
        const auto owner = table();
        if (m_context->project && owner)
            m_context->project->fieldRemoved(owner->TblName(), field->FldName());
    }
    return true;
}

void FENFields::renamed(const QString& oldName, const QString& newName)
{
    const auto owner = table();
    if (m_context && m_context->project && owner)
        m_context->project->fieldRenamed(owner->TblName(), oldName, newName);
}

} // namespace qelvo
