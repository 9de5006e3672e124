/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "databaseengine.h"

namespace tavrin {

DatabaseEngine::~DatabaseEngine() = default;

} // namespace tavrin
