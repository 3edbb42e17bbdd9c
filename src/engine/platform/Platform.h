#pragma once

// The only code that talks to the operating system. Everything else is
// written against Qt and the standard library. Each idea has a header of
// its own; this one brings in all those that callers use together.
//
// Every operation of the layer that takes a path refuses one holding a NUL
// character: no system call could see more than the part before it, so
// such a path names nothing (it is missing, cannot be listed, read, written
// or made).

#include "engine/platform/ByteSizeText.h"
#include "engine/platform/DirectoryListing.h"
#include "engine/platform/FileNameCodec.h"
#include "engine/platform/FileReading.h"
#include "engine/platform/FileReplacement.h"
#include "engine/platform/FileSystemEdits.h"
#include "engine/platform/HardwareProfile.h"
#include "engine/platform/Memory.h"
#include "engine/platform/MountTable.h"
#include "engine/platform/PathQueries.h"
#include "engine/platform/ThreadPriority.h"
