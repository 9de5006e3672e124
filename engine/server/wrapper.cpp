#include "wrapper.h"

namespace qelvo20::server {

AnchorPtr projectAnchor(const EngineStatePtr& state, const std::shared_ptr<qelvo::FENProject>& project)
{
    // The engine state holds every anchor's wrapper, so a plain pointer to its FEN stays valid.
    const qelvo::FEN* fen = &state->fen;
    return std::make_shared<const Anchor>(
        nullptr, [fen, project] { return fen->Project() == project; },
        [project] {
            const QString name = project->ProjName();
            return name.isEmpty() ? QStringLiteral("project") : QStringLiteral("project \"%1\"").arg(name);
        });
}

AnchorPtr memberAnchor(const AnchorPtr& parent, const std::shared_ptr<qelvo::FENObject>& object,
                       const QString& kindName)
{
    // A collection lets go of a member (owner null) when the member is deleted.
    return std::make_shared<const Anchor>(
        parent, [object] { return object->owner() != nullptr; },
        [object, kindName] { return QStringLiteral("%1 \"%2\"").arg(kindName, object->keyText()); });
}

} // namespace qelvo20::server
