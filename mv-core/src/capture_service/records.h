#pragma once

// The records passed between the application, the capture service thread
// and the captures it runs. All of them own their contents; requests and
// events are moved between threads, never shared. Only the stop flag inside
// ServiceSettings is shared.

#include "mv-core/src/capture_service/events.h"
#include "mv-core/src/capture_service/outcomes.h"
#include "mv-core/src/capture_service/requests.h"
#include "mv-core/src/capture_service/settings.h"
