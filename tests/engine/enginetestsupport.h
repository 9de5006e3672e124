#pragma once
// Shared helpers of the engine tests: an engine whose secrets use a store in the test's own folder.

#include "fen.h"
#include "platform/secretstore.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace enginetest {

// A secret store and key provider of their own; two of them stand for two users or computers.
struct KeyRing
{
    explicit KeyRing(const QString& folder)
        : store(platform::SecretStore::openFileStore(folder)),
          provider(std::make_shared<qelvo::DefaultSecretKeyProvider>(store.get()))
    {
    }
    std::unique_ptr<platform::SecretStore> store;
    std::shared_ptr<qelvo::DefaultSecretKeyProvider> provider;
};

inline QString scratchFolder()
{
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    return scratch.isEmpty() ? QDir::tempPath() : scratch;
}

} // namespace enginetest
