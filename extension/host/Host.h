#pragma once

// Every interface of the Cantor host that the extension uses.

#include "extension/host/DeviceInterfaces.h"
#include "extension/host/HostInterfaces.h"
#include "extension/host/HostRef.h"
#include "extension/host/ProjectInterfaces.h"
#include "extension/host/RemoteInterfaces.h"
