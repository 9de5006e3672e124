#pragma once
// The drop-downs of field names: the fields of a project object that pass a predicate, in the engine's
// field order, after an empty first item so that no field at all can be chosen; each item carries the
// field's type code.

#include "fieldtypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

class ObjectTreeEngine;
class ProjectObjectList;

struct FieldList
{
    QStringList names;
    QList<int> types; // the type code of each item; 0 for the empty first item
};

// What the predicates read of a field of an object.
FieldFacts readFieldFacts(ObjectTreeEngine& engine, const QString& table, const QString& field);

// The fields of a project object that pass the predicate (all of them without one); only the empty item
// for a name that is no project object, without a loaded database or without such an object. The
// current field, when there is one, is the predicates' second argument.
FieldList fieldList(ObjectTreeEngine& engine, const ProjectObjectList& objects, const QString& table,
                    FieldPredicate predicate);

} // namespace tavrin
