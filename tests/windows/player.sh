# The stand-in player of the Wine checks, sourced by them: Wine's shell
# knows no :QTPLAYER, so the player is started before the emulator, and the
# emulator closes it at its end.
#   start_player WINE-RUN PREFIX PLAYER-EXE LOG OUTPUT
#       starts it and waits until its log says "started"; fails, with the
#       player's own words, when it ends first (another window of the
#       player's title on the prefix's desktop makes it refuse) or when it
#       is not up within the bound.
#   stop_player
#       waits a while for it to end (nothing checked depends on it), and
#       ends it when it is still there.
# The bounds are far above the few seconds that Wine takes to start a
# program on a loaded machine; a wait ends as soon as its condition holds.
player_bound=${QTP_WINE_PLAYER_BOUND:-180}
player_pid=

start_player() {
    local log=$4 output=$5
    "$1" "$2" "$3" --quiet --log "$log" >"$output" 2>&1 &
    player_pid=$!
    local deadline=$((SECONDS + player_bound))
    until grep -q started "$log" 2>/dev/null; do
        if ! kill -0 "$player_pid" 2>/dev/null; then
            echo "the player ended before it was up: $(cat "$output")"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "the player was not up within $player_bound s: $(cat "$output")"
            stop_player
            return 1
        fi
        sleep 0.1
    done
}

stop_player() {
    [ -n "$player_pid" ] || return 0
    local deadline=$((SECONDS + 30))
    while kill -0 "$player_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    kill "$player_pid" 2>/dev/null
    wait "$player_pid" 2>/dev/null
    player_pid=
}
