// OpenSSL frees its global state from an exit handler unless told otherwise.
// The threads Qt's network access runs its connections on report themselves
// finished before their thread-local destructors have run, so a process can
// reach that exit handler while such a thread is still ending: the handler
// retires the thread-local key first, and the ending thread's own OpenSSL state
// (its error queue, its random generators) is then never freed. Without the
// exit handler every thread frees its own state as it ends, and the global
// state stays reachable until the process is gone.
//
// This runs as the library loads, before anything else can start OpenSSL: the
// first initialisation decides whether the exit handler is registered.

#include <QtGlobal>

#include <openssl/crypto.h>

namespace {

void initialiseOpenSslWithoutExitHandler()
{
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(initialiseOpenSslWithoutExitHandler)
