#pragma once

#include <QString>
#include <memory>

#include "platform/base/MemoryBlock.h"

namespace rb {

// The few sysctl entries the program reads, answered from CurrentSystemInfo():
//   "hw.cpufamily"       4 bytes, little endian: the CPU family value (see CpuFamily.h)
//   "hw.optional.x86_64" 4 bytes, little endian: 1 when the processor runs 64-bit code, else 0

// The MIB of `name` (two 32-bit integers, as sysctl's are); nullptr for an unknown name.
std::shared_ptr<MemoryBlock> SystemControlNameToMIBMBS(const QString& name);

// The value of the entry `mib` names; nullptr for a nil or unknown MIB and when the machine
// cannot answer.
std::shared_ptr<MemoryBlock> SystemControlMBS(const std::shared_ptr<MemoryBlock>& mib);

}  // namespace rb
