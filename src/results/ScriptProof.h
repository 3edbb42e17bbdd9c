#pragma once

#include <QStringList>

namespace qv {

// The proof that a cleanup script runs before each deletion, as functions
// for its header: the kept folder is still a folder and another one,
// neither lies inside the other through links or mounts, and the kept
// folder holds every entry of the deleted one at the same relative path
// with the same size. A deletion that is not proved is skipped with a
// message naming why and the first entries concerned, and counted in
// `skipped`. With `ignoresNoise` the noise names that the scanner leaves
// out are left out of the last test.

/// The bash form's functions, ending in `delete_redundant REMOVE KEEP`.
QStringList bashProof(bool ignoresNoise);

/// The PowerShell form's functions, the same proof with robocopy's list-only
/// mode, ending in `Remove-QuorvelRedundant REMOVE KEEP`.
QStringList powerShellProof(bool ignoresNoise);

} // namespace qv
