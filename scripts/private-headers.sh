#!/bin/sh
# The rule of the folders, checked over include lines, include paths and a
# build's compile commands:
#   - the module's folders (server plugin row scheme player toolkit
#     resources) are the module's own: only the module, its unit tests
#     (tests/module), its benchmarks (bench) and its fuzz targets (fuzz)
#     include their headers; every other program reaches the module through
#     contract/ and COM. resources/resource.h, the identifiers of the
#     image's string table and bitmap, is what any loader of the DLL reads.
#   - platform/src is the platform's own: only the platform and its tests
#     (tests/platform) include its headers or put it on an include path.
#   - each source is compiled once, unless the programs built from it differ
#     by a definition that the source reads.
# Usage: scripts/private-headers.sh [BUILD_DIR]; with a build folder made
# with CMAKE_EXPORT_COMPILE_COMMANDS, its compile_commands.json is checked
# too. Prints each offence; fails when there is one.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0

git ls-files '*.h' '*.cpp' '*.c' '*.rc' | xargs awk '
    FNR == 1 {
        own = "other"
        if (FILENAME ~ /^(server|plugin|row|scheme|player|toolkit|resources)\//) own = "module"
        else if (FILENAME ~ /^(tests\/module|bench|fuzz)\//) own = "module-test"
        else if (FILENAME ~ /^(platform|tests\/platform)\//) own = "platform"
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
        header = $0
        sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        if (header == "resources/resource.h") next
        if (header ~ /^platform\/src\// && own != "platform") {
            print FILENAME ":" FNR ": includes the platform'"'"'s own " header; bad = 1
        } else if (header ~ /^(server|plugin|row|scheme|player|toolkit|resources)\// && own == "other") {
            print FILENAME ":" FNR ": includes the module'"'"'s own " header; bad = 1
        }
    }
    END { exit bad }' || status=1

# Include paths into platform/src from outside the platform and its tests.
for file in $(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' 'cmake/*.cmake'); do
    case $file in platform/* | tests/platform/*) continue ;; esac
    if grep -n 'platform/src' "$file"; then
        echo "$file: puts the platform's own folder on a program's path"
        status=1
    fi
done

# A source compiled more than once: the compile commands of each file, with
# the names of their definitions.
commands=${1:+$1/compile_commands.json}
if [ -n "$commands" ] && [ -f "$commands" ]; then
    awk '
        /"command":/ { command = $0 }
        /"file":/ {
            file = $0
            sub(/^[^:]*: *"/, "", file); sub(/",? *$/, "", file)
            names = ""
            n = split(command, words, " ")
            for (i = 1; i <= n; i++)
                if (words[i] ~ /^-D/) { name = substr(words[i], 3); sub(/=.*/, "", name); names = names " " name }
            print file "\t" names
        }' "$commands" | awk -F '\t' '
        { count[$1]++; defs[$1, count[$1]] = $2 }
        END {
            for (f in count) {
                if (count[f] < 2) continue
                split("", seen)
                for (i = 1; i <= count[f]; i++) {
                    split("", once)
                    n = split(defs[f, i], names, " ")
                    for (j = 1; j <= n; j++) if (!(names[j] in once)) { once[names[j]] = 1; seen[names[j]]++ }
                }
                differing = ""
                for (name in seen) if (seen[name] < count[f]) differing = differing " " name
                print f "\t" differing
            }
        }' | {
        bad=0
        while IFS='	' read -r file differing; do
            read_one=no
            for name in $differing; do
                if grep -qw "$name" "$file"; then read_one=yes; fi
            done
            if [ "$read_one" = no ]; then
                echo "$file: compiled more than once"
                bad=1
            fi
        done
        exit $bad
    } || status=1
fi
exit $status
