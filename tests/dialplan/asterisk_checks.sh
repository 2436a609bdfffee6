#!/usr/bin/env bash
# Hands the dialplans we write for today's Asterisk to the tools that judge them: the
# dialplan linter (lint) or a real Asterisk that loads them and takes calls (asterisk).
# Usage: asterisk_checks.sh lint|asterisk|calls|samples VOCARA_CLI RANDOM_DIALPLANS SOURCE_DIR VOCARA_AGI
# The tools are found through VOCARA_ASTERISKLINT (the linter's "run") and
# VOCARA_ASTERISK_CHECK (check_dialplan.sh); without them the check is skipped (exit 77).
set -euo pipefail

mode=$1
cli=$2
generator=$3
source_dir=$4
agi=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The golden files, the samples and random flows, all written for today's Asterisk.
prepare() {
    local count=$1 sample
    cp "$source_dir"/tests/dialplan/golden/*_modern*.conf "$work/"
    for sample in "$source_dir"/assets/Samples/Flows/*.qfl "$source_dir"/assets/Samples/Flows/*.conf; do
        local name
        name=$(basename "${sample%.*}")
        # 1 is a flow with errors, written all the same.
        "$cli" export "$sample" -o "$work/sample-$name.conf" --dialect modern 2>/dev/null || (($? == 1))
    done
    mkdir "$work/random"
    "$generator" "$work/random" "$count"
}

lint() {
    [[ -n ${VOCARA_ASTERISKLINT:-} && -x ${VOCARA_ASTERISKLINT:-} ]] || {
        echo "VOCARA_ASTERISKLINT names no linter: skipped"
        exit 77
    }
    # The shared copy holds some of the linter's links as files naming their target; a
    # private copy with real links is what the linter's loader can import.
    local linter=$work/linter
    cp -r "$(dirname "$VOCARA_ASTERISKLINT")" "$linter"
    chmod -R u+w "$linter"
    find "$linter" -type f -name '*.py' -size -200c | while read -r file; do
        local target
        target=$(head -c 200 "$file")
        if [[ $target == *.py && $target != *[[:space:]]* && -f "$(dirname "$file")/$target" ]]; then
            ln -sf "$target" "$file"
        fi
    done
    prepare 200
    local failed=0 file report
    for file in "$work"/*.conf "$work"/random/*.conf; do
        # [general] and [globals] belong to the extensions.conf that includes our file.
        report=$(ALINT_IGNORE=H_DP_GENERAL_MISPLACED,H_DP_GLOBALS_MISPLACED \
            "$linter/run" dialplan-check "$file" 2>&1 || true)
        # A transfer goes to a context of the PBX, outside the file: the one jump allowed
        # to name a context the file does not have.
        report=$(awk '!/E_DP_GOTO_NOCONTEXT/ || /goto to context-/' <<<"$report")
        if [[ -n $report ]]; then
            echo "$report"
            failed=1
        fi
    done
    echo "linted $(ls "$work"/*.conf "$work"/random/*.conf | wc -l) dialplans"
    return $failed
}

# Loads FILE into a private Asterisk: no WARNING or ERROR line.
loads() {
    local file=$1 output
    if ! output=$("$VOCARA_ASTERISK_CHECK" "$file" 2>&1); then
        echo "$output" | sed -n '/=== Load warnings/,/=== Registered/p'
        echo "$(basename "$file") did not load cleanly"
        return 1
    fi
    if ! sed -n '/=== Applications used but not registered/,/===/p' <<<"$output" | grep -qx '(none)'; then
        echo "$output" | sed -n '/=== Applications used/,/===/p'
        echo "$(basename "$file") names applications Asterisk does not have"
        return 1
    fi
}

# A call into the sample's menu pressing KEYS; the walk must have executed PATTERN.
walk() {
    local keys=$1 pattern=$2 output
    output=$(CALL_WAIT=${CALL_WAIT:-10} CALL_APP=SendDTMF CALL_DATA=$keys "$VOCARA_ASTERISK_CHECK" \
        "${walk_file:-$work/walk/pin-menu.conf}" pin-menu-setting 2>&1 || true)
    if ! grep -qE "$pattern" <<<"$output"; then
        echo "$output" | sed -n '/=== Call/,$p'
        echo "pressing $keys never reached: $pattern"
        return 1
    fi
    walked=$output
}

# The sample menu with its prompts in a folder of ours (the throw-away Asterisk has no sounds,
# and a Read whose prompt is missing ends the call): short silences in the sample's names.
prepare_walk() {
    mkdir -p "$work/sounds/Waves"
    python3 - "$work/sounds/Waves" <<'PY'
import sys, wave
for name in ("menu", "enter_pin"):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(b"\0\0" * 2400)
PY
    "$cli" extract "$source_dir/assets/Samples/Flows/pin-menu.conf" -o "$work/walk.qfl"
    sed -i "s|name=\"SoundFilePath\" default=\"[^\"]*\"|name=\"SoundFilePath\" default=\"$work/sounds/\"|" \
        "$work/walk.qfl"
    "$cli" export "$work/walk.qfl" -o "$work/walk/pin-menu.conf" --dialect modern 2>/dev/null || (($? == 1))
    # The same with its prompts missing on the server.
    mkdir -p "$work/silent" "$work/no-sounds"
    sed "s|name=\"SoundFilePath\" default=\"[^\"]*\"|name=\"SoundFilePath\" default=\"$work/no-sounds/\"|" \
        "$work/walk.qfl" >"$work/silent.qfl"
    "$cli" export "$work/silent.qfl" -o "$work/silent/pin-menu.conf" --dialect modern 2>/dev/null || (($? == 1))
}

# A deploy bundle of the sample menu, installed as its note says, in the real Asterisk: the
# prompts it packed from the designer's 22 kHz stereo waves play without a warning.
bundle_in_asterisk() {
    local dir=$work/bundle name output
    mkdir -p "$dir/flow/Waves"
    sed "s|name=\"SoundFilePath\" default=\"[^\"]*\"|name=\"SoundFilePath\" default=\"$dir/root/snd/\"|" \
        "$work/walk.qfl" >"$dir/flow/pin-menu.qfl"
    for name in welcome menu enter_pin goodbye welcome_back; do
        sox -n -r 22050 -b 16 -c 2 "$dir/flow/Waves/$name.wav" synth 0.3 sine 440
    done
    "$cli" deploy "$dir/flow/pin-menu.qfl" -o "$dir/out" >/dev/null 2>&1 || (($? == 1))
    # files/ holds the prompts named by a full path: here all under $dir/root.
    cp -r "$dir/out/files/." /
    output=$(CALL_APP=SendDTMF CALL_DATA=wwwwww1wwww "$VOCARA_ASTERISK_CHECK" "$dir/out/pin-menu.conf" \
        pin-menu-setting 2>&1 || true)
    if ! grep -q "Playing '$dir/root/snd/Waves/menu" <<<"$output" ||
        ! grep -q "Playing '$dir/root/snd/Waves/enter_pin" <<<"$output" ||
        grep -E 'WARNING' <<<"$output" | grep -qF "$dir/root/snd"; then
        echo "$output" | sed -n '/=== Call/,$p'
        echo "the deploy bundle's prompts did not play in Asterisk"
        return 1
    fi
}

# Our AGI script in the real Asterisk, called as the dialplan calls QENStar: a PIN looked up
# in a SQLite data source through ODBC, then speech of the balance that the next Playback finds.
agi_in_asterisk() {
    local dir=$work/agi output
    mkdir -p "$dir/speech"
    python3 - "$dir/bank.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE accounts (pin TEXT, balance INTEGER)")
db.execute("INSERT INTO accounts VALUES ('1234', 42)")
db.commit()
PY
    printf '[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n' >"$dir/odbcinst.ini"
    printf '[vocara_bank]\nDriver=SQLite3\nDatabase=%s\n' "$dir/bank.db" >"$dir/odbc.ini"
    printf '# The speech folder of the dialplan\nSpeechFolder = %s/speech/\n' "$dir" >"$dir/agi.conf"
    cat >"$dir/agi-check.conf" <<EOF
[agi-check]
exten => s,1,Answer()
exten => s,n,AGI($agi,DB E vocara_bank ivr  \"SELECT balance FROM accounts WHERE pin = '1234'\" balance)
exten => s,n,Verbose(1,AGI-CHECK db=\${QENStarResult} balance=\${balance})
exten => s,n,AGI($agi,TTS 'your balance is \${balance}' qenfilename)
exten => s,n,Verbose(1,AGI-CHECK speech=\${QENStarResult})
exten => s,n,Playback($dir/speech/\${qenfilename})
exten => s,n,Hangup()
EOF
    output=$(ODBCSYSINI=$dir ODBCINI=$dir/odbc.ini VOCARA_AGI_CONF=$dir/agi.conf \
        VOCARA_REGISTRY_DIR=$dir/registry "$VOCARA_ASTERISK_CHECK" "$dir/agi-check.conf" agi-check 2>&1 || true)
    if ! grep -q 'AGI-CHECK db=1 balance=42' <<<"$output" ||
        ! grep -q 'AGI-CHECK speech=1' <<<"$output" ||
        ! grep -q "Playing '$dir/speech/qen-" <<<"$output" ||
        grep -qiE 'WARNING.*(file|playback|format)' <<<"$output"; then
        echo "$output" | sed -n '/=== Call/,$p'
        echo "vocara-agi did not answer the dialplan as the simulator would"
        return 1
    fi
    echo "vocara-agi: a PIN looked up through ODBC and its balance spoken, in Asterisk"
}

asterisk() {
    [[ -n ${VOCARA_ASTERISK_CHECK:-} && -x ${VOCARA_ASTERISK_CHECK:-} ]] || {
        echo "VOCARA_ASTERISK_CHECK names no Asterisk check: skipped"
        exit 77
    }
    local failed=0
    if [[ -n $agi ]]; then
        agi_in_asterisk || failed=1
    fi
    prepare 20
    mkdir "$work/walk"
    prepare_walk
    bundle_in_asterisk || failed=1
    local file
    for file in "$work"/*.conf "$work"/random/*.conf; do
        loads "$file" || failed=1
    done
    # Every sample side by side in one Asterisk: each flow's contexts are named after it.
    mkdir "$work/together"
    printf '#include "%s"\n' "$work"/sample-*.conf >"$work/together/samples.conf"
    loads "$work/together/samples.conf" || failed=1
    # The sample's menu: 2 says goodbye, so does silence, 0 goes to the operator, 1 asks for
    # the PIN that the server-side script looks up in the data source the node names.
    walk wwwwww2wwww 'Executing \[2@pin-menu-MainMenu_2:[0-9]+\] Playback\(.*"Waves/goodbye"\)' ||
        failed=1
    walk wwwwww0wwww 'Executing \[0@pin-menu-MainMenu_2:[0-9]+\] Goto\(.*"operators,100,1"\)' ||
        failed=1
    walk wwwwwwwwwwwwwwwwwwwwww 'Executing \[t@pin-menu-MainMenu_2:[0-9]+\] Playback\(.*"Waves/goodbye"\)' ||
        failed=1
    walk wwwwww1wwww1234#wwwwww 'Executing \[s@pin-menu-EnterPin:[0-9]+\] Playback\(.*"Waves/welcome_back"\)' ||
        failed=1
    local argument="QENStar called with 1 argument(s): [DB E bank ivr  \"SELECT balance FROM accounts WHERE pin = '1234'\" balance]"
    if ! grep -qF "$argument" <<<"${walked:-}"; then
        echo "${walked:-}" | sed -n '/QENStar stub log/,$p'
        echo "the script did not receive: $argument"
        failed=1
    fi
    # Prompts the server does not have: the menu and the PIN read still take the keys.
    walk_file=$work/silent/pin-menu.conf walk wwwwww1wwww1234#wwwwww \
        'Executing \[s@pin-menu-EnterPin:[0-9]+\] AGI\(' || failed=1
    # The delimiter alone is an empty answer, as in the simulator: the PIN is looked up.
    walk wwwwww1wwww#wwwwww 'Executing \[s@pin-menu-EnterPin:[0-9]+\] AGI\(' || failed=1
    # Digits, then silence: the time-out branch (here empty, so the call ends), as in the
    # simulator; the digits do not become the PIN.
    CALL_WAIT=20 walk "wwwwww1wwww12$(printf 'w%.0s' {1..26})" \
        'Executing \[t@pin-menu-EnterPin:[0-9]+\] Hangup\(' || failed=1
    if grep -qE 'Executing \[s@pin-menu-EnterPin:[0-9]+\] AGI' <<<"$walked"; then
        echo "digits then silence looked the PIN up"
        failed=1
    fi
    return $failed
}

# The nodes a call runs, as cells "ROW,COLUMN" in order: through the simulator (among the nodes
# the dialplan reports) and through Asterisk (call tracking's BranchToIVRNode events).
tracked_cells() {
    grep -o 'BranchToIVRNode,Node: [0-9]*\\,[0-9]*' "$1" | sed -E 's/.*: ([0-9]+)\\,([0-9]+)/\2,\1/' | sort -u
}
simulated_path() {
    local flow=$1 script=$2
    VOCARA_AUDIO=null "$cli" simulate "$flow" --time-scale 0 --caller "$script" --path \
        --odbcini "$work/odbc/odbc.ini" 2>/dev/null | grep -xE '[0-9]+,[0-9]+' |
        grep -xFf <(tracked_cells "$flow") || true
}
# Keys as the simulator's script says them, sent by SendDTMF: a second before each key (the
# flows' menus wait two, their reads three), five for a time-out ("T"), a second after the last.
asterisk_path() {
    local flow=$1 script=$2 context=$3 keys=w token seconds=1
    local IFS=,
    for token in $script; do
        if [[ $token == T ]]; then
            keys+=wwwwwwwwww
            seconds=$((seconds + 5))
        else
            keys+=ww$token
            seconds=$((seconds + 1))
        fi
    done
    keys+=ww
    # Time to spare after the last key: a loaded machine (a build beside the tests) is slow to
    # reach the node a last time-out leads to.
    CALL_WAIT=$((seconds + 8)) CALL_APP=SendDTMF CALL_DATA=$keys "$VOCARA_ASTERISK_CHECK" "$flow" \
        "$context" 2>&1 | grep 'Executing \[.*UserEvent(' |
        grep -o 'BranchToIVRNode,Node: [0-9]*\\,[0-9]*' |
        sed -E 's/.*: ([0-9]+)\\,([0-9]+)/\2,\1/' || true
}

# The same callers through the simulator and through Asterisk, on the sample menu and on
# random flows made for calls (VOCARA_CALL_FLOWS of them, 6 unless set): the node paths must
# be equal.
calls() {
    [[ -n ${VOCARA_ASTERISK_CHECK:-} && -x ${VOCARA_ASTERISK_CHECK:-} ]] || {
        echo "VOCARA_ASTERISK_CHECK names no Asterisk check: skipped"
        exit 77
    }
    mkdir -p "$work/walk" "$work/calls" "$work/odbc"
    prepare_walk
    # The sample's PIN is looked up in a data source the simulator has too (the dialplan's
    # script answers every lookup).
    python3 - "$work/odbc/bank.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE accounts (pin TEXT, balance INTEGER)")
db.execute("INSERT INTO accounts VALUES ('1234', 42)")
db.commit()
PY
    printf '[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n' >"$work/odbc/odbcinst.ini"
    printf '[bank]\nDriver=SQLite3\nDatabase=%s\n' "$work/odbc/bank.db" >"$work/odbc/odbc.ini"
    "$generator" "$work/calls" "${VOCARA_CALL_FLOWS:-6}" calls
    local runs=() flow script
    # The sample: each key of the menu but the operator's (a transfer leaves the flow, which
    # the simulator cannot follow), silence, a PIN, the delimiter alone, digits then silence.
    for script in 2 T 1,1,2,3,4,# 1,# 1,1,2,T 1,T 9; do
        runs+=("$work/walk/pin-menu.conf|$script")
    done
    for flow in "$work/calls"/*.conf; do
        for script in 1,T 2,1,# 3,T,2 T,1,2,3,T; do
            runs+=("$flow|$script")
        done
    done
    local equal=0 run simulated dialled context
    for run in "${runs[@]}"; do
        flow=${run%%|*}
        script=${run#*|}
        context="$(basename "${flow%.conf}")-setting"
        simulated=$(simulated_path "$flow" "$script")
        dialled=$(asterisk_path "$flow" "$script" "$context")
        if [[ $simulated == "$dialled" ]]; then
            equal=$((equal + 1))
        else
            echo "$(basename "$flow") with $script: the simulator ran"
            echo "  $(tr '\n' ' ' <<<"$simulated")"
            echo "Asterisk ran"
            echo "  $(tr '\n' ' ' <<<"$dialled")"
        fi
    done
    echo "calls: $equal of ${#runs[@]} took the same path in the simulator and in Asterisk"
    ((equal == ${#runs[@]}))
}

# The samples' own test calls with `vocara-cli test --asterisk`: each call through the simulator
# and through a private Asterisk that the command starts from the binary must take one path.
samples() {
    [[ -n ${VOCARA_ASTERISK_CHECK:-} && -x ${VOCARA_ASTERISK_CHECK:-} ]] || {
        echo "VOCARA_ASTERISK_CHECK names no Asterisk check: skipped"
        exit 77
    }
    local binary samples failed=0 flow
    binary=$("$(dirname "$VOCARA_ASTERISK_CHECK")/setup" | tail -n 1)
    samples=$(dirname "$(dirname "$cli")")/share/vocara/Samples/Flows
    cp -r "$samples" "$work/samples"
    mkdir -p "$work/user" "$work/registry"
    for flow in menu.qfl pin-menu.conf; do
        VOCARA_USER_DIR=$work/user VOCARA_REGISTRY_DIR=$work/registry \
            "$cli" test "$work/samples/$flow" "$work/samples/${flow%.*}.test.yaml" \
            --asterisk "$binary" || failed=1
    done
    return $failed
}

case $mode in
lint) lint ;;
asterisk) asterisk ;;
calls) calls ;;
samples) samples ;;
*)
    echo "usage: $0 lint|asterisk|calls|samples VOCARA_CLI RANDOM_DIALPLANS SOURCE_DIR [VOCARA_AGI]" >&2
    exit 2
    ;;
esac
