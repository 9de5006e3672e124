#pragma once
// One entry of the project history, as GetProjectCommits lists it.

#include "fenobject.h"

namespace qelvo {

class FENCommitItem : public FENObject
{
public:
    explicit FENCommitItem(ProjectContextPtr context) : FENObject(ObjectKind::Commit, std::move(context)) {}

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, CommitProp::name)
#include "catalogue_commit.def"
#undef PROP
};

} // namespace qelvo
