#pragma once
// Whether the machine is connected to a network: it has a working route that
// leaves the machine. Routes through the loopback interface, to the machine's
// own addresses, rejecting routes and IPv6 link-local and multicast routes
// (present on every interface that is merely up) do not count.

#include "platform_export.h"

#include <QString>

namespace platform {

// Reads /proc/net/route and /proc/net/ipv6_route.
PLATFORM_EXPORT bool hasNetworkRoute();

// The decision on the text of those two files (either may be empty).
PLATFORM_EXPORT bool hasNetworkRoute(const QString& ipv4Routes, const QString& ipv6Routes);

} // namespace platform
