#!/usr/bin/env bash
# Checks the Windows DLL's resource directory: the bitmap 101 of the row's
# icon and the string-table blocks that hold string ids 6 to 20 (block 1:
# ids 0-15, block 2: ids 16-31), as windres compiled them from the script.
set -euo pipefail
objdump=$1
dll=$2
dump=$("$objdump" -p "$dll")
# The resource tree as "type/name" pairs of decimal ids, one a line: the
# first level of entries gives the type, the second the name.
pairs=$(awk '
  /Resource Directory section/ {r=1; next}
  r && /Resources start at/ {r=0}
  r && /Entry: ID:/ {
    column = index($0, "Entry:")
    if (!(column in level)) level[column] = ++levels
    if (level[column] == 1) type = $4
    else if (level[column] == 2) print type, $4
  }' <<<"$dump" | while read -r type name; do printf '%d/%d\n' "${type%,}" "${name%,}"; done)
for wanted in 2/101 6/1 6/2; do
  grep -qx "$wanted" <<<"$pairs" || { echo "missing resource type/name $wanted; found:"; echo "$pairs"; exit 1; }
done
echo "resources: $(tr '\n' ' ' <<<"$pairs")"
