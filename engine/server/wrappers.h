#pragma once
// Makers of the automation objects that wrap the engine's model objects. Each gives a null pointer
// for a null model object (a collection's miss), so that callers get nil. `parent` is the anchor of
// the object the new one was reached from.

#include "wrapper.h"

namespace qelvo20::server {

com::ComPtr<IFENProject> wrapProject(const EngineStatePtr& state,
                                     const std::shared_ptr<qelvo::FENProject>& project);
com::ComPtr<IFENDatabase> wrapDatabase(const EngineStatePtr& state, const AnchorPtr& parent,
                                       const std::shared_ptr<qelvo::FENDatabase>& database);
com::ComPtr<IFENDatabases> wrapDatabases(const EngineStatePtr& state, const AnchorPtr& parent,
                                         const std::shared_ptr<qelvo::FENDatabases>& databases);
com::ComPtr<IFENTables> wrapTables(const EngineStatePtr& state, const AnchorPtr& parent,
                                   const std::shared_ptr<qelvo::FENTables>& tables);
com::ComPtr<IFENTable> wrapTable(const EngineStatePtr& state, const AnchorPtr& parent,
                                 const std::shared_ptr<qelvo::FENTable>& table);
com::ComPtr<IFENMenus> wrapMenus(const EngineStatePtr& state, const AnchorPtr& parent,
                                 const std::shared_ptr<qelvo::FENMenus>& menus);
com::ComPtr<IFENMenu> wrapMenu(const EngineStatePtr& state, const AnchorPtr& parent,
                               const std::shared_ptr<qelvo::FENMenus>& menus,
                               const std::shared_ptr<qelvo::FENMenu>& menu);
com::ComPtr<IFEControlItems> wrapControlItems(const EngineStatePtr& state, const AnchorPtr& parent,
                                              const std::shared_ptr<qelvo::FEControlItems>& items);

} // namespace qelvo20::server
