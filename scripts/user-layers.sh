#!/bin/sh
# The window services (platform/src/user) in layers that only look down: a
# file includes headers of its own layer or of those below, never above;
# the wire's two halves share only the packets. Prints each offence; fails
# when there is one, or when a file of the folder is in no layer.
set -eu
dir=$(cd "$(dirname "$0")/.." && pwd)/platform/src/user
layers='
1 process_stamp
2 desktop_folder entry_format
3 running_threads process_watch
4 desktop_listing
5 window_table
6 queue
7 queue_registry procedure_call
8 current_queue
9 wire wire_records wire_send wire_receive listener
10 windows messages find message_wait desktop_directory
'
layer_of() {
    echo "$layers" | awk -v name="$1" '{ for (i = 2; i <= NF; i++) if ($i == name) print $1 }'
}
status=0
for file in "$dir"/*.h "$dir"/*.cpp; do
    stem=$(basename "$file"); stem=${stem%.*}
    own=$(layer_of "$stem")
    if [ -z "$own" ]; then echo "$stem: in no layer"; status=1; continue; fi
    for used in $(sed -n 's|^#include "\(user/\)\{0,1\}\([a-z_]*\)\.h".*|\2|p' "$file"); do
        theirs=$(layer_of "$used")
        [ -n "$theirs" ] || continue  # another service's header
        if [ "$theirs" -gt "$own" ]; then echo "$stem (layer $own) includes $used (layer $theirs)"; status=1; fi
        case $stem:$used in
            wire_send:wire_receive | wire_receive:wire_send | listener:wire_send)
                echo "$stem includes $used: the halves share only the packets"; status=1 ;;
        esac
    done
done
exit $status
