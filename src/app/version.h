// The program's version, printed by --version.
#pragma once

constexpr const char *LUMBREL_VERSION = "0.3.0";
