#pragma once
// The whole COM runtime for clients and servers.

#include "automation.h"
#include "bstr.h"
#include "comptr.h"
#include "comtypes.h"
#include "description.h"
#include "dispatchclient.h"
#include "enumvariant.h"
#include "interfaces.h"
#include "runtime.h"
#include "typelib.h"
#include "variant.h"
