#pragma once
#include <string>

// A stable non-negative number of this machine, in decimal: derived from the
// machine id (/etc/machine-id, else the D-Bus copy of it, else the host name),
// the same on every run.
std::string machineNumber();

// The number for one machine id text (exposed for tests).
std::string machineNumberFor(const std::string& machineId);
