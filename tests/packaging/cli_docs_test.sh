#!/usr/bin/env bash
# The vek-cli manual page and bash completion against the program itself: every command and option
# --help names is on the page, the page renders without warnings, and the completion offers exactly
# the commands, coefficient kinds and symbol names vek-cli accepts, and no option it refuses.
#   cli_docs_test.sh VEK_CLI MAN_PAGE COMPLETION
set -uo pipefail
cli=$1 man=$2 completion=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-cli-docs-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# --- manual page ---
help=$("$cli" --help)
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$man" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
  page=$(groff -man -Tutf8 -P-cbou "$man" 2>/dev/null)
else
  fail "groff is missing (scripts/setup-deps installs groff-base)"
  page=$(cat "$man")
fi
grep -q 'Â' <<<"$page" && fail "the manual page shows UTF-8 text as Latin-1 (µ as Âµ)"
for word in $(grep -o -- '--\?-[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -qF -- "$word" <<<"$page" || fail "option $word of --help is not on the manual page"
done
# The commands as the program lists them when it refuses one.
commands=$("$cli" no-such-command 2>&1 | sed -n 's/.*(expected \(.*\); see.*/\1/p' | sed 's/, / /g; s/ or / /')
[ -n "$commands" ] || fail "cannot read the command list from vek-cli's error message"
for c in $commands; do
  grep -q "^ *$c\b" <<<"$page" || fail "command $c is not on the manual page"
done

# --- bash completion ---
# complete_words WORD...: what the completion offers for the last word (may be empty).
complete_words() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=(vek-cli "$@"); COMP_CWORD=$#
    _vek_cli 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort -u | sed '/^$/d'
}
same() { # same WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1 differ: expected [$(tr '\n' ' ' <<<"$2")] got [$(tr '\n' ' ' <<<"$3")]"
}
same "commands" "$(printf '%s\n' $commands --help | sort -u)" "$(complete_words '')"
kinds=$("$cli" coeffs 2>&1 | sed -n 's/.*one of: //p' | sed 's/, /\n/g' | sort -u)
[ -n "$kinds" ] || fail "cannot read the coefficient kinds from vek-cli's error message"
same "coefficient kinds" "$kinds" "$(complete_words coeffs --kind '')"
same "kinds starting Ti" "$(grep '^Ti' <<<"$kinds")" "$(complete_words coeffs --kind Ti)"
symbols=$("$cli" calc | awk 'NF >= 2 && $1 ~ /^[0-9]+$/ { print $2 "=" }' | sort -u)
[ "$(wc -l <<<"$symbols")" -gt 100 ] || fail "cannot read the symbol names from vek-cli calc"
same "symbol names" "$symbols" "$(complete_words calc --set '')"
same "spice-run --range" "$(printf '%s\n' full max min nom)" "$(complete_words spice-run --range '')"
same "spice-export --range" "$(printf '%s\n' max min nom)" "$(complete_words spice-export --range '')"
[ -z "$(complete_words calc --set Vout =)" ] || fail "completion offers something for a --set value"

# Every option offered for a command is one the command accepts.
for c in $commands; do
  options=$(complete_words "$c" -)
  [ -n "$options" ] || fail "no options offered for $c"
  for o in $options; do
    [ "$o" = -h ] || [ "$o" = --help ] && continue
    out=$(timeout 30 "$cli" "$c" "$o" x 2>&1 </dev/null)
    if grep -q "unknown option" <<<"$out"; then fail "completion offers $o for $c, which refuses it: $out"; fi
  done
done
# And the ones it refuses are not offered.
for pair in "bode-import --set" "bode-export --json" "calc --kind" "save --csv"; do
  set -- $pair
  grep -qx -- "$2" <<<"$(complete_words "$1" -)" && fail "completion offers $2 for $1"
  grep -q "unknown option" <<<"$(timeout 30 "$cli" "$1" "$2" x 2>&1 </dev/null)" ||
    fail "test assumption: vek-cli $1 accepts $2"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
