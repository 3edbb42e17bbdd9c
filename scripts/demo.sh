#!/usr/bin/env bash
# Builds a small pair of sample backup folders in a temporary directory and
# compares them with quorvel-cli, so that a first run shows real results.
#
#   DriveA/Photos      == DriveB/Photos-from-laptop  (exact duplicate, other name)
#   DriveA/Documents   <  DriveB/Documents           (A is an out-of-date subset)
#   DriveA/Music       <> DriveB/Music               (changed on both sides)
#   plus .DS_Store, Thumbs.db, desktop.ini and ._ files, which are ignored.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 <path to quorvel-cli>" >&2
    exit 2
fi
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"

demo="$(mktemp -d -t quorvel-demo.XXXXXX)"
trap 'rm -rf "$demo"' EXIT

# file <path> <size in bytes>
file() {
    mkdir -p "$(dirname "$demo/$1")"
    head -c "$2" /dev/zero > "$demo/$1"
}

for root in DriveA/Photos DriveB/Photos-from-laptop; do
    file "$root/2023/beach.jpg" 48000
    file "$root/2023/harbour.jpg" 52000
    file "$root/2024/forest.jpg" 61000
done

for root in DriveA DriveB; do
    file "$root/Documents/letter.odt" 12000
    file "$root/Documents/cv.pdf" 30000
    file "$root/Documents/taxes-2023.pdf" 45000
done
file DriveB/Documents/taxes-2024.pdf 47000

for track in 01 02 04 05; do
    file "DriveA/Music/track$track.flac" $((10#$track * 10000))
    file "DriveB/Music/track$track.flac" $((10#$track * 10000))
done
file DriveA/Music/track03.flac 30000
file DriveB/Music/track03.flac 31500
file DriveA/Music/track06.flac 60000
file DriveB/Music/track07.flac 70000

file DriveA/.DS_Store 6148
file DriveA/Photos/Thumbs.db 4096
file DriveB/desktop.ini 282
file DriveB/Photos-from-laptop/2023/._beach.jpg 4096

cd "$demo"
args='{"path_a":"DriveA","path_b":"DriveB"}'
fields="summary.exact_duplicates,summary.source_b_supersets,summary.diverged,summary.reclaimable_bytes"
fields="$fields,matches.category,matches.similarity,matches.folder_a_path,matches.folder_b_path"

echo "Sample backups in $demo (removed when the demo ends)."
echo
echo "\$ cd $demo"
echo "\$ quorvel-cli agent run scan_compare --json '$args'"
"$cli" agent run scan_compare --json "$args" 2>&1
echo
echo "The same analysis, only the fields a reader needs first:"
echo "\$ quorvel-cli agent run scan_compare --json '$args' --fields $fields"
"$cli" agent run scan_compare --json "$args" --fields "$fields" 2>&1
