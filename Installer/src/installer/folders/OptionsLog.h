#pragma once

// Log lines of the options unit name "Options" as their source file, whichever file of
// this folder writes them: support staff search the run logs for that tag.

#include "Installer/src/installer/logging/log.h"

#define PV_OPTIONS_LOG_IN(function, severity, parts)                                                   \
  ::Log::Statement(::Log::Module::Installer, ::Log::Level::severity, "Options", __LINE__, (function), \
                   [&](::Log::Message& pvLogMessage) { pvLogMessage << parts; })
#define PV_OPTIONS_LOG(severity, parts) PV_OPTIONS_LOG_IN(__func__, severity, parts)
