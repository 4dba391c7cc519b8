#pragma once

#include "InstalledEntries.h"
#include "KnownProcesses.h"
#include "LookTies.h"
#include "ProcessCommand.h"

#include <vector>

namespace navorel {

// What identification reads in one look.
struct IdentificationLook {
    const InstalledEntries& entries;
    KnownProcesses::Look& processes;
    // None when only supported browsers are looked for: they are known by
    // their program alone.
    const LookTies* ties = nullptr;
};

// The applications whose programs a process runs, the one that fits it best
// first, as the rules in Identification.cpp find them, in their order.
std::vector<Identity> identify(const ProcessInfo& process, IdentificationLook& look);

// Whether a process may stand for an application: it runs a program, has
// not ended, and is no helper that a process of the same program started.
// For an interpreter the program is the script: a Python program started
// by another Python program is an application of its own, a second
// process of one script is its helper.
bool mayBeApplication(const ProcessInfo& process, KnownProcesses::Look& processes);

} // namespace navorel
