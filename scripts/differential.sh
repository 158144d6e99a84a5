#!/usr/bin/env bash
# The differential check: the same generated inputs answered by the Linux
# build's probes (the platform stand-in) and by the Windows build's under
# Wine (Wine's own DLLs), compared line by line.
#
#   scripts/differential.sh [--family F] [--seed S] [--linux DIR] [--windows DIR] [--out DIR] [N]
#
# N inputs a family from the seeded generator (default 100000), then inputs
# made from the family's fuzz corpora. Families: variant (VariantChangeType),
# format (_snwprintf and _wtol), dom (the XML DOM's loadXML, selections,
# texts, values and attributes), registry (sequences of create, set, query,
# enumerate and delete), window (FindWindowW, SendMessageW, PostMessageW on
# generated window sets), text (GetTextExtentExPointW and DrawTextW on one
# font file, given to both probes: QTP_TEXT_FONT, default DejaVu Sans of
# fonts-dejavu-core); default all. Both builds must be built
# (default build/ and build-windows/). A disagreement that the platform's
# documentation decides for the stand-in is recognised, with the page cited,
# by tests/differential/FAMILY.departures.awk; every other disagreement fails
# the check. Inputs, answers and disagreements (documented ones with their
# citation) stay in the output folder (default build-windows/differential).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
families=(variant format dom registry window text)
seed=1 linux=$root/build windows=$root/build-windows out= count=100000
while [ $# -gt 0 ]; do
    case $1 in
        --family) families=("$2"); shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --linux) linux=$2; shift 2 ;;
        --windows) windows=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        -*) echo "differential.sh: unknown option $1" >&2; exit 2 ;;
        *) count=$1; shift ;;
    esac
done
out=${out:-$windows/differential}
mkdir -p "$out"

declare -A corpus=([variant]=variant_change [format]=wide_format [dom]="xml_dom entities color_scheme" [registry]=row_record [window]=key_script [text]="home_layout row_record")
# The text family's one font file, by its path on each side (Wine's drive Z:
# is the root of the file system).
font=${QTP_TEXT_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}
declare -A linux_arguments=([text]=$font) wine_arguments=([text]="Z:${font//\//\\}")
status=0
for family in "${families[@]}"; do
    probe=qtp-${family}_probe
    for program in "$linux/bin/qtp-differential-inputs" "$linux/bin/$probe" "$windows/bin/$probe.exe"; do
        [ -x "$program" ] || { echo "differential.sh: $program is not built" >&2; exit 2; }
    done
    dir=$out/$family
    mkdir -p "$dir"
    corpora=()
    for name in ${corpus[$family]}; do corpora+=("$root/fuzz/$name"/corpus/*); done
    "$linux/bin/qtp-differential-inputs" "$family" "$seed" "$count" "${corpora[@]}" > "$dir/inputs"
    mkdir -p "$dir/desktop"
    CE_REGISTRY_PATH=:memory: CE_DESKTOP_DIR="$dir/desktop" "$linux/bin/$probe" ${linux_arguments[$family]:-} < "$dir/inputs" > "$dir/stand-in"
    "$root/tests/windows/wine-run.sh" "$windows/wine-prefix" "$windows/bin/$probe.exe" ${wine_arguments[$family]:-} < "$dir/inputs" \
        | tr -d '\r' > "$dir/wine"
    inputs=$(wc -l < "$dir/inputs")
    for answers in stand-in wine; do
        if [ "$(wc -l < "$dir/$answers")" -ne "$inputs" ]; then
            echo "differential.sh: $family: the $answers probe answered $(wc -l < "$dir/$answers") of $inputs inputs" >&2
            status=1
            continue 2
        fi
    done
    paste "$dir/inputs" "$dir/stand-in" "$dir/wine" | awk -F'\t' '$2 != $3' > "$dir/disagreements"
    rules=(-f "$root/tests/differential/$family.departures.awk" -f "$root/tests/differential/sort_disagreements.awk")
    # Families of call sequences judge each call (call_sequences.awk).
    if grep -q calls_departure "$root/tests/differential/$family.departures.awk"; then
        rules+=(-f "$root/tests/differential/call_sequences.awk")
    fi
    awk -F'\t' -v unresolved="$dir/unresolved" -v documented="$dir/documented" "${rules[@]}" "$dir/disagreements"
    documented=$(wc -l < "$dir/documented")
    unresolved=$(wc -l < "$dir/unresolved")
    echo "$family: $inputs inputs, $unresolved disagreements, $documented documented departures of Wine"
    if [ "$unresolved" -gt 0 ]; then
        echo "input	stand-in	wine"
        head -n 20 "$dir/unresolved"
        status=1
    fi
done
exit $status
